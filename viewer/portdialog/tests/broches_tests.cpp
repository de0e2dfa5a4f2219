// Output pins, output functions and their masks, input functions, and the refresh's
// emphasis of assigned rows.
#include "lpt_fixture.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"

using namespace lpt_test;

TEST_F(PortDialog, PinListsHaveTheirEntries) {
    struct Cas {
        const char* nom;
        int index;
        int entrees;
    };
    // Input rows 0 and 14 list 15 entries; rows 15, 18, 6 and 19 list 11; row 12 lists 12; and
    // output rows 0 and 7 list 12.
    for (Cas c : {Cas{"in_pin", 0, 15},
                  {"in_pin", 14, 15},
                  {"in_pin", 15, 11},
                  {"in_pin", 18, 11},
                  {"in_pin", 6, 11},
                  {"in_pin", 19, 11},
                  {"in_pin", 12, 12},
                  {"out_pin", 0, 12},
                  {"out_pin", 7, 12}})
        EXPECT_EQ(liste(c.nom, c.index).list_count(), c.entrees) << c.nom << "(" << c.index << ")";
    EXPECT_EQ(liste("in_pin", 0).list(10), "PUL C");
    EXPECT_EQ(liste("in_pin", 0).list(14), "OUT10 3");
    EXPECT_EQ(liste("in_pin", 6).list(0), "(aucune)");
    EXPECT_EQ(liste("in_pin", 10).list(9), "OUT9");
    EXPECT_EQ(liste("in_pin", 12).list(11), "---");
    EXPECT_EQ(liste("out_pin", 3).list(1), "IN 1");
    EXPECT_EQ(liste("out_pin", 3).list(11), "---");
    // Checking "OUT A B C actives" later renames nothing.
    L().check("opt_master").set_checked(true);
    // Names are set when the lists are filled, so checking the box afterwards leaves "OUT9" as it
    // was.
    EXPECT_EQ(liste("in_pin", 10).list(9), "OUT9");
}

TEST_F(PortDialog, OutputNamesFollowTheMasterBoxAtFilling) {
    liste("in_pin", 6).set_list_index(3);
    liste("out_pin", 2).set_list_index(5);
    L().check("opt_master").set_checked(true);
    // Refilling with the box checked names the outputs OUTA, OUTB and OUTC, and keeps each row's
    // selection and the mask it set.
    D().REMPLIR_LISTES_BROCHES();
    EXPECT_EQ(liste("in_pin", 10).list(8), "OUTA");
    EXPECT_EQ(liste("in_pin", 10).list(9), "OUTB");
    EXPECT_EQ(liste("in_pin", 19).list(10), "OUTC");
    EXPECT_EQ(liste("in_pin", 6).list_index(), 3) << "selections survive the filling";
    EXPECT_EQ(liste("out_pin", 2).list_index(), 5);
    EXPECT_EQ(reglages.MASQUE_SORTIE_M03, 4);
}

TEST_F(PortDialog, FunctionRowsSetMasksAndEnableTheirFields) {
    struct Cas {
        int entree;
        int32_t masque;
        bool actif;
    };
    // Entry n sets bit n - 1 of the mask: 3 gives 4, 1 gives 1 and 10 gives 512. Entry 0 means no
    // output: mask 0, the field disabled and the row label not bold.
    for (Cas c : {Cas{3, 4, true}, {1, 1, true}, {10, 512, true}, {0, 0, false}}) {
        liste("in_pin", 6).set_list_index(c.entree);
        liste("in_pin", 8).set_list_index(c.entree);
        EXPECT_EQ(reglages.MASQUE_SORTIE_M03, c.masque) << c.entree;
        EXPECT_EQ(reglages.MASQUE_SORTIE_M04, c.masque) << c.entree;
        EXPECT_EQ(L().control("persoTXT3").enabled(), c.actif);
        EXPECT_EQ(L().control("in_etic", 6).font().bold, c.actif)
            << "emphasis follows the assignment";
    }
    // Rows 7 and 11 each enable their own text field while entry 2 is chosen, and disable it again
    // at entry 0.
    for (int i : {7, 11}) {
        const char* champ = i == 7 ? "persoTXT1" : "persoTXT2";
        liste("in_pin", i).set_list_index(2);
        EXPECT_TRUE(L().control(champ).enabled());
        liste("in_pin", i).set_list_index(0);
        EXPECT_FALSE(L().control(champ).enabled());
    }
    liste("in_pin", 12).set_list_index(11);
    EXPECT_TRUE(L().control("persoalim").enabled()) << "\"---\" counts as assigned";
    EXPECT_TRUE(L().control("personoalim").enabled());
}

TEST_F(PortDialog, MagazineDelayFollowsRowEightAndOutputMode) {
    // Row 8 is set to 0 and then 2, so each mode sees a fresh change. The delay shows in every
    // mode except 2 and 3.
    for (int mode = 0; mode <= 7; ++mode) {
        ombrix::test::config_fenetre().combo("L_mode").set_list_index(mode);
        liste("in_pin", 8).set_list_index(0);
        liste("in_pin", 8).set_list_index(2);
        bool voir = mode != 2 && mode != 3;
        EXPECT_EQ(L().control("etic", 18).visible(), voir) << mode;
        EXPECT_EQ(L().control("param", 24).visible(), voir) << mode;
    }
    liste("in_pin", 8).set_list_index(0);
    EXPECT_FALSE(L().control("param", 24).visible());
}

TEST_F(PortDialog, ResetClearsEveryPinRowOnly) {
    for (int i : {0, 5, 13, 18}) liste("in_pin", i).set_list_index(4);
    liste("in_pin", 6).set_list_index(2);
    // OUTGEN 3 clears rows 0 to 5 and 13 to 18. It leaves function row 6 and its mask as they
    // were; entry 2 gives a mask of 2.
    L().button("OUTGEN", 3).user_click();
    for (int i : {0, 1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18})
        EXPECT_EQ(liste("in_pin", i).list_index(), 0) << i;
    EXPECT_EQ(liste("in_pin", 6).list_index(), 2);
    EXPECT_EQ(reglages.MASQUE_SORTIE_M03, 2);
    L().button("OUTGEN", 0).user_click();  // out of use: nothing happens
    EXPECT_EQ(liste("in_pin", 6).list_index(), 2);
}

// The power delay fields follow whichever came last, the opt_alim box or a row 12 click.
TEST_F(PortDialog, PowerDelaysFollowTheLaterOfTheTwoClicks) {
    liste("in_pin", 12).set_list_index(3);
    L().check("opt_alim").set_checked(true);
    L().check("opt_alim").set_checked(false);
    EXPECT_FALSE(L().control("persoalim").enabled())
        << "unchecked wins although row 12 is assigned";
    EXPECT_FALSE(L().control("in_etic", 15).enabled());
    liste("in_pin", 12).set_list_index(4);
    EXPECT_TRUE(L().control("persoalim").enabled()) << "a later row click enables them again";
    // Selecting tab 1 applies the unchecked box again, which disables the fields even though row
    // 12 is assigned.
    L().tab("Tab1").set_tab(1);
    EXPECT_FALSE(L().control("persoalim").enabled())
        << "selecting the outputs page applies the box";
    EXPECT_FALSE(L().control("in_etic", 14).enabled());
}

TEST_F(PortDialog, InversionBoxesAreStoredAsTheyAre) {
    L().check("in_inv", 1).set_value(-1);
    L().check("in_inv", 9).set_value(-1);
    L().check("out_inv", 4).set_value(-1);
    // The image is taken with the three boxes at -1, and the boxes are then cleared. Reading the
    // image puts -1 back, while box 3, never set, stays 0.
    auto img = image_reglages(ombrix::test::voisins_factices());
    L().check("in_inv", 1).set_value(0);
    L().check("in_inv", 9).set_value(0);
    L().check("out_inv", 4).set_value(0);
    lire_reglages_image(ombrix::test::voisins_factices(), img);
    EXPECT_EQ(L().check("in_inv", 1).value(), -1);
    EXPECT_EQ(L().check("in_inv", 9).value(), -1);
    EXPECT_EQ(L().check("in_inv", 3).value(), 0);
    EXPECT_EQ(L().check("out_inv", 4).value(), -1);
}

TEST_F(PortDialog, InputRowsAndNone) {
    liste("out_pin", 2).set_list_index(11);
    EXPECT_TRUE(L().control("out_etic", 2).font().bold) << "\"---\" counts as assigned";
    EXPECT_TRUE(L().control("out_etic", 2).enabled());
    liste("out_pin", 5).set_list_index(3);
    // The "aucune" button resets all eight output rows to entry 0, which removes the bold and
    // disables each row label.
    L().button("aucune").user_click();
    for (int i = 0; i <= 7; ++i) {
        EXPECT_EQ(liste("out_pin", i).list_index(), 0) << i;
        EXPECT_FALSE(L().control("out_etic", i).font().bold) << i;
        EXPECT_FALSE(L().control("out_etic", i).enabled()) << i;
    }
    // Clicking the e_IN label sets its caption to "---" whatever it showed before.
    L().label("e_IN").set_caption("IN 3");
    L().label("e_IN").user_click();
    EXPECT_EQ(L().label("e_IN").caption(), "---");
}

TEST_F(PortDialog, ToolProbeAsksForARedrawOnlyInsideTheCommand) {
    liste("out_pin", 4).set_list_index(2);
    EXPECT_EQ(etat_fenetre.REDESSIN_DEMANDE, 0) << "at start-up, before any LPT or SET command";
    // The script runs while the modal dialog is up. Changing row 4 there is what leaves
    // REDESSIN_DEMANDE at -1 after the command.
    modal_.scripts.push_back([this](Form& f) {
        EXPECT_EQ(etat_fenetre.REDESSIN_DEMANDE, 0) << "the activation clears it";
        f.combo("out_pin", 4).set_list_index(6);
        f.button("quitter").user_click();
    });
    config_opt_sur_demande();
    std::string rep;
    bool garder = false;
    EXECUTER_COMMANDE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                      "LPT", rep, garder);
    EXPECT_EQ(etat_fenetre.REDESSIN_DEMANDE, -1);
    EXPECT_EQ(liste("out_pin", 4).list_index(), 6);
}
