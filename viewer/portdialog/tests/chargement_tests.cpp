// The dialog's load, activation, OK, cancel and closing, and the "LPT" command around it.
#include "lpt_fixture.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"

using namespace lpt_test;

// The load fills the profile list with 41 entries, with index 0 meaning no profile. It also sets
// FACTEUR_ACCELERATION to 600 and leaves both input-init buttons disabled.
TEST_F(PortDialog, LoadFillsListsAndCaptions) {
    EXPECT_EQ(L().tab("Tab1").tab_caption(0), "axes");
    EXPECT_EQ(liste("listf").list_count(), 41);
    EXPECT_EQ(liste("listf").list(0), "Aucun profil");
    EXPECT_EQ(liste("listf").list(4), "Ulvard P01");
    EXPECT_EQ(liste("listf").list(31), "Ulvard P28");
    EXPECT_EQ(liste("listf").list(40), "Kestrin5 535");
    EXPECT_EQ(liste("l_nax").list(3), "5 axes");
    EXPECT_EQ(liste("TYP_C").list(5), "5 : XYZAC pièce A, axe C");
    EXPECT_EQ(liste("l525", 1).list_index(), 3);
    EXPECT_EQ(L().control("OPT_SIMUL").caption(), "SIMULATEUR DÉMO");
    EXPECT_EQ(L().control("in_etic", 9).caption(), " (pince)");
    EXPECT_EQ(D().FACTEUR_ACCELERATION, 600);
    EXPECT_FALSE(L().control("bt_in_auto").enabled());
    EXPECT_FALSE(L().control("bt_init_in").enabled());
    EXPECT_EQ(L().control("bt_init_in").caption(), "INIT Ulvard");
}

TEST_F(PortDialog, ActivationShowsTheStoredValues) {
    // TYPE_PORT 4 selects the fifth port entry. INTERFACE_P9 25.4 with FACTEUR_UNITE 25.4 shows as
    // 25.4 / 25.4 = 1 in the "0.00" form of MASQUE_COTE. Rotary A shows 1500 as an integer.
    reglages.TYPE_PORT = 4;
    reglages.TEMPO_MAGASIN = 2.5f;
    reglages.INTERFACE_P9 = 25.4f;
    reglages.FACTEUR_UNITE = 25.4f;
    reglages.MASQUE_COTE = "0.00";
    reglages.VITESSE_MAXI_A = 1500;
    liste("LST_A").set_list_index(0);
    etat_fenetre.REDESSIN_DEMANDE = -1;
    struct Cas {
        int chargeur, mode;
        const char* legende;
    };
    // Row 8's caption follows the L_OPT28 and L_mode combos of the configuration window. Loader 4
    // gives "M04 outil" in mode 5. With loader 0, mode 1 also gives it, mode 3 gives "OUT
    // Impulsions" and mode 6 marks the row unusable.
    for (Cas c : {Cas{4, 5, "M04 outil"},
                  {0, 1, "M04 outil"},
                  {0, 3, "OUT Impulsions"},
                  {0, 6, "(non utilisable)"}}) {
        ombrix::test::config_fenetre().combo("L_OPT28").set_list_index(c.chargeur);
        ombrix::test::config_fenetre().combo("L_mode").set_list_index(c.mode);
        // Each show runs the activation again, which reads the combos and clears the
        // REDESSIN_DEMANDE set to -1 above.
        L().show();
        EXPECT_EQ(L().control("in_etic", 8).caption(), c.legende) << c.chargeur << " " << c.mode;
        L().hide();
    }
    EXPECT_EQ(liste("pport").list_count(), 5);
    EXPECT_EQ(liste("pport").list_index(), 4);
    EXPECT_EQ(liste("pport").list(4), "Port COM rs232 / USB");
    EXPECT_EQ(L().text("param", 24).text(), "2.5");
    EXPECT_EQ(L().text("param", 9).text(), "1.00") << "a length in the current unit";
    EXPECT_EQ(L().text("param", 5).text(), "1500") << "a rotary axis as a plain integer";
    EXPECT_EQ(L().control("OPT_PALIER").fore_color(), qb_color(12));
    EXPECT_EQ(etat_fenetre.REDESSIN_DEMANDE, 0);

    // 0x10001 keeps only its low 16 bits, which are 1, so the list shows entry 1.
    reglages.TYPE_PORT = 0x10001;  // the list takes the low 16 bits
    L().show();
    EXPECT_EQ(liste("pport").list_index(), 1);
    L().hide();
}

TEST_F(PortDialog, OkStoresTheFieldsAndSaves) {
    reglages.FACTEUR_UNITE = 25.4f;
    // The script runs inside the modal dialog and closes it with OK.
    modal_.scripts.push_back([](Form& f) {
        f.text("param", 24).set_text("3");
        f.text("param", 9).set_text("2");
        f.text("mmpas").set_text("0.01");
        f.text("param", 11).set_text("0.02");
        f.button("quitter").user_click();
    });
    EXPECT_EQ(repondus_.montrer_modal("lptav"), RetourDialogue::ok);
    EXPECT_FALSE(L().visible());
    EXPECT_FLOAT_EQ(reglages.TEMPO_MAGASIN, 3);
    // Lengths are typed in the current unit and stored times FACTEUR_UNITE, so 2 × 25.4 = 50.8.
    // FACTEUR_Y is 0.5, the ratio of X's 0.01 to Y's 0.02.
    EXPECT_FLOAT_EQ(reglages.INTERFACE_P9, 50.8f);
    EXPECT_FLOAT_EQ(reglages.FACTEUR_Y, 0.5f) << "the axis factors are recomputed";
    EXPECT_TRUE(fs::exists(fichier_reglages()));
}

// Under the French locale that QApplication gives the program, resolutions and speeds
// keep their decimals.
TEST_F(PortDialog, OkKeepsDecimalsUnderTheFrenchLocale) {
    // The test is skipped where the French locale is not installed. A comma and a dot are both
    // read as the decimal separator.
    SUITE_USE_LOCALE_OR_SKIP("fr_FR.UTF-8");
    modal_.scripts.push_back([](Form& f) {
        f.text("param", 24).set_text("2.5");
        f.text("param", 9).set_text("0,75");
        f.text("mmpas").set_text("0.02");
        f.button("quitter").user_click();
    });
    EXPECT_EQ(repondus_.montrer_modal("lptav"), RetourDialogue::ok);
    EXPECT_FLOAT_EQ(reglages.TEMPO_MAGASIN, 2.5f);
    EXPECT_FLOAT_EQ(reglages.INTERFACE_P9, 0.75f);
    EXPECT_FLOAT_EQ(reglages.FACTEUR_REF, 0.02f);
}

// Each way out only hides the window. Cancel returns aucun, and Escape (key code 27) hides it. The
// close box is refused and returns false, yet the window still ends up hidden and stays loaded
// with its text, and no settings file is written.
TEST_F(PortDialog, CancelEscapeAndCloseBoxOnlyHide) {
    config_opt_sur_demande();
    modal_.scripts.push_back([](Form& f) { f.button("annuler").user_click(); });
    EXPECT_EQ(repondus_.montrer_modal("lptav"), RetourDialogue::aucun);
    EXPECT_FALSE(L().visible());
    L().show();
    // F1 returns 0 and leaves the window shown.
    EXPECT_EQ(L().type_key(key::F1), 0) << "F1 is swallowed";
    EXPECT_TRUE(L().visible());
    EXPECT_EQ(L().type_key(key::Escape, 0, 27), 0);
    EXPECT_FALSE(L().visible());
    L().show();
    L().text("param", 6).set_text("kept");
    EXPECT_FALSE(L().user_close());
    EXPECT_FALSE(L().visible());
    EXPECT_TRUE(L().loaded());
    EXPECT_EQ(&L(), &ombrix::test::lptav_fenetre()) << "the same window, never unloaded";
    EXPECT_EQ(L().text("param", 6).text(), "kept");
    EXPECT_FALSE(fs::exists(fichier_reglages()));
}

// The command works on a backup. Cancelling reads the backup back, so row 6, its mask and the
// speed fields return to what they held before, and garder comes back true.
TEST_F(PortDialog, LptCommandRestoresOnCancelAndCapsTheSpeed) {
    config_opt_sur_demande();
    liste("l_nax").set_list_index(1);
    L().text("param", 2).set_text("3000");
    L().text("param", 1).set_text("3000");
    L().text("param", 0).set_text("3000");
    liste("in_pin", 6).set_list_index(2);
    reglages.VITESSE_CONSIGNE = 2500.5f;
    modal_.scripts.push_back([](Form& f) {
        f.combo("in_pin", 6).set_list_index(5);
        f.text("param", 2).set_text("1000");
        f.text("param", 1).set_text("1000");
        f.text("param", 0).set_text("1000");
        f.button("annuler").user_click();
    });
    std::string rep;
    bool garder = false;
    EXECUTER_COMMANDE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                      "LPT", rep, garder);
    EXPECT_TRUE(garder);
    EXPECT_EQ(liste("in_pin", 6).list_index(), 2) << "the backup is read back";
    EXPECT_EQ(reglages.MASQUE_SORTIE_M03, 2);
    EXPECT_EQ(L().text("param", 2).text(), "3000");
    EXPECT_EQ(etat_fenetre.DIALOGUE_OUVERT, -1) << "LPT leaves the flag set";
    // 2500.5 rounds half to even, giving 2500, and the current speed follows.
    EXPECT_FLOAT_EQ(reglages.VITESSE_CONSIGNE, 2500) << "rounded half to even";
    EXPECT_EQ(reglages.VITESSE_COURANTE, 2500);

    // OK with a maximum below the set speed: both speeds drop to the maximum.
    modal_.scripts.push_back([](Form& f) {
        f.text("param", 2).set_text("1200");
        f.text("param", 1).set_text("1200");
        f.text("param", 0).set_text("1200");
        f.button("quitter").user_click();
    });
    // The set speed of 2500 is above the new maximum of 1200, so OK lowers both the set and the
    // current speed to 1200.
    reglages.VITESSE_CONSIGNE = 2500;
    EXECUTER_COMMANDE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                      "LPT", rep, garder);
    EXPECT_EQ(repondus_.retour, RetourDialogue::ok);
    EXPECT_FLOAT_EQ(reglages.VITESSE_MAXI, 1200);
    EXPECT_FLOAT_EQ(reglages.VITESSE_CONSIGNE, 1200);
    EXPECT_EQ(reglages.VITESSE_COURANTE, 1200);
    EXPECT_EQ(L().text("param", 2).text(), "1200") << "a second opening shows the kept values";
}

TEST_F(PortDialog, SettingsRoundTripThroughTheDialog) {
    liste("l_nax").set_list_index(3);
    liste("LST_C").set_list_index(3);
    liste("in_pin", 6).set_list_index(4);
    liste("in_pin", 15).set_list_index(10);
    liste("out_pin", 7).set_list_index(11);
    liste("listf").set_list_index(33);
    reglages.CURSEUR_VITESSE_AXE = {100, 110, 120, 130, 140, 150};
    reglages.VITESSE_AXE = {10, 11, 12, 13, 14, 15};
    reglages.CURSEUR_ACCEL_AXE = {5, 6, 7, 8, 9, 10};
    reglages.AXE_CHOISI = 2;
    // The first read settles values that the file keeps in another form; from then on
    // a read gives back what was written.
    lire_reglages_image(ombrix::test::voisins_factices(),
                        image_reglages(ombrix::test::voisins_factices()));
    // Axis 2 is the saved ramp axis. Selecting it again during the read writes no ramp to other
    // down axes, so axis 3 keeps 130, 13 and 8.
    EXPECT_EQ(reglages.CURSEUR_VITESSE_AXE[3], 130)
        << "selecting the saved axis again overwrites no other ramp";
    EXPECT_EQ(reglages.VITESSE_AXE[3], 13);
    EXPECT_EQ(reglages.CURSEUR_ACCEL_AXE[3], 8);
    // avant is written after that first read and apres after a second read; line n of an image is
    // element n - 1.
    auto avant = image_reglages(ombrix::test::voisins_factices());
    lire_reglages_image(ombrix::test::voisins_factices(), avant);
    auto apres = image_reglages(ombrix::test::voisins_factices());
    // The lines that hold the interface group.
    for (auto [de, a] : {std::pair{140, 140},
                         {197, 296},
                         {332, 374},
                         {400, 401},
                         {429, 438},
                         {446, 488},
                         {547, 551}})
        for (int n = de; n <= a; ++n)
            EXPECT_EQ(apres[std::size_t(n - 1)], avant[std::size_t(n - 1)]) << "line " << n;
    EXPECT_EQ(liste("in_pin", 15).list_index(), 10);
    EXPECT_EQ(liste("listf").list_index(), 33);
    EXPECT_EQ(reglages.MASQUE_SORTIE_M03, 8);
    // 120 is CURSEUR_VITESSE_AXE[2], which the slider shows once axis 2's button is selected
    // again.
    EXPECT_EQ(L().slider("vite").value(), 120) << "the saved ramp axis is selected again";
}
