// Opening, activation, closing and keys of the settings dialog, and the "SET" command
// around it.
#include "fixture.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/catalogue.hpp"

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"

#include <set>
#include "ombrix/palette.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "suite/numbers.hpp"
#include "suite/textfile.hpp"

using namespace ombrix;
using namespace ombrix::test;
using namespace suite::forms;

namespace {

std::string executer_set() {
    std::string reponse;
    bool garder = false;
    EXECUTER_COMMANDE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                      "SET", reponse, garder);
    return reponse;
}

TEST_F(ConfigTest, LoadFillsTheListsAndCaptions) {
    EXPECT_EQ(C().combo("CAM_FREQ").text(), "0.30 s");
    EXPECT_EQ(C().combo("LST_NB").text(), "2");
    EXPECT_EQ(C().combo("list_p").list_count(), 5);
    EXPECT_EQ(C().combo("list_pm").list(0), TXT(3116) + "(palpeur mobile)");
    EXPECT_EQ(C().combo("param4").list_count(), 9);
    EXPECT_EQ(C().tab("Tab1").tabs(), 9);
    EXPECT_EQ(C().tab("Tab1").tab_caption(0), "Options");
    EXPECT_EQ(C().tab("Tab1").tab_caption(2), "Limites CN");
    EXPECT_EQ(C().tab("Tab1").tab_caption(6), "DESIGN");
    EXPECT_EQ(C().label("Label3", 14).caption(), "Courses");
    EXPECT_EQ(C().label("Label3", 6).caption(), "Avance manuelle rapide : (<- -> + shift)");
    EXPECT_EQ(C().button("quitter").caption(), "&Poursuivre");
    EXPECT_EQ(C().check("OPT", 12).caption(), "Temporisé (T_ON/T_OFF)");
    EXPECT_EQ(C().control("THM", 3).tool_tip(),
              "Clic gauche = Ouvrir ce thème : Clic droit = Enregistrer dans ce thème");
    EXPECT_EQ(C().control("IMA_ROT").left(), 0);
    EXPECT_TRUE(C().key_preview);
}

// Only the four frames and the two buttons lie in the client area.
TEST_F(ConfigTest, WindowShowsOnlyTheDisplayPreferences) {
    std::set<std::string> dedans;
    for (Control* c : C().controls()) {
        if (c->container() != &C() || c->kind() == Kind::CommonDialog || !c->visible()) continue;
        if (c->left() < 9540 && c->left() + c->width() > 0) dedans.insert(c->display_name());
    }
    EXPECT_EQ(dedans, (std::set<std::string>{"Frame4", "Frame2", "Frame14", "Frame12", "quitter",
                                             "annuler"}));
    EXPECT_EQ(C().check("OPT", 93).container()->name(), "Frame4");
    EXPECT_EQ(C().button("bt_fond", 7).container()->name(), "Frame14");
    EXPECT_EQ(C().check("OPT_Z").container()->name(), "Frame12");
    EXPECT_GE(C().tab("Tab1").left(), 9540);
}

TEST_F(ConfigTest, ActivationPaintsColoursAndTakesTheFingerprint) {
    reglages.COULEUR_FOND_VUES = 0x123456;
    reglages.COULEUR_FILAIRE_2D = 0;  // not one of the 2D wireframe colours: becomes 14
    reglages.COULEUR_BRUT_2D = 10;
    reglages.MODE_MACHINE = -1;
    reglages.PCO_SUR_OM = -1;
    reglages.POSITION_PCO = 2;
    etat_fenetre.MARQUE_REDESSIN = -1;
    reglages.UNITE_AVANCE = "mm/s";
    C().check("OPT", 41).set_checked(true);
    C().show();
    EXPECT_EQ(C().button("bt_fond", 4).back_color(), 0x123456u);
    EXPECT_EQ(reglages.COULEUR_FILAIRE_2D, 14);
    EXPECT_EQ(C().button("bt_fond", 7).back_color(), Color(uint32_t(COULEUR_INDICE(14))));
    EXPECT_EQ(C().button("bt_fond", 8).back_color(), Color(uint32_t(COULEUR_INDICE(10))));
    EXPECT_TRUE(C().option("affrel", 4).value())
        << "no tool change at the origin with a floating origin";
    EXPECT_TRUE(C().option("pos_mag", 2).value());
    EXPECT_EQ(etat_fenetre.MARQUE_REDESSIN, 0);
    EXPECT_EQ(C().label("eticu").caption(), "mm/s");
    EXPECT_EQ(C().check("OPT", 8).caption(), "V maxi en Z+");
    EXPECT_EQ(C().check("INV_OMA").caption(), "inv. ");
    // Fingerprint taken before the wireframe colour was corrected, a ticked box counting -1.
    EXPECT_EQ(
        reglages.EMPREINTE_AFFICHAGE,
        float(reglages.COULEUR_SURFACE_USINEE + reglages.COULEUR_MARTYR +
              reglages.COULEUR_FILAIRE_3D + 10 + reglages.COULEUR_SURFACE_NON_USINEE + 0 - 1));
}

TEST_F(ConfigTest, WireframeColoursThatStay) {
    for (int k : {3, 9, 10, 11, 13, 14, 15}) {
        reglages.COULEUR_FILAIRE_2D = k;
        C().hide();
        C().show();
        EXPECT_EQ(reglages.COULEUR_FILAIRE_2D, k);
        C().hide();
        activate(ombrix::test::Pres());
    }
    reglages.COULEUR_FILAIRE_2D = 12;
    C().show();
    EXPECT_EQ(reglages.COULEUR_FILAIRE_2D, 14);
}

TEST_F(ConfigTest, MagazineSideOutsideItsRangeLeavesNoneSelected) {
    echecs_attendus_ = {"config_dialogue.cpp: no control pos_mag(9) on config"};
    C().option("pos_mag", 1).set_value(true);
    reglages.POSITION_PCO = 9;
    C().show();
    for (int k = 0; k <= 7; ++k) EXPECT_FALSE(C().option("pos_mag", k).value()) << k;
}

TEST_F(ConfigTest, ReturningFromThePaletteEditorDoesNotActivateAgain) {
    C().show();
    const float empreinte = reglages.EMPREINTE_AFFICHAGE;
    voisinage_.sur_editer_palette = [](int16_t) {
        reglages.COULEUR_EDITEE = 0x0000FF;
        // The editor closes: the dialog becomes the active form again.
        activate(ombrix::test::Pres());
        activate(ombrix::test::config_fenetre());
    };
    C().button("bt_fond", 4).user_click();
    EXPECT_EQ(C().button("bt_fond", 4).back_color(), 0x0000FFu);
    EXPECT_EQ(reglages.COULEUR_FOND_VUES, 0x0000FF);
    EXPECT_EQ(reglages.EMPREINTE_AFFICHAGE, empreinte);
    EXPECT_EQ(reglages.RETOUR_PALETTE, 0);
}

// "SET" shows the dialog between a backup and a restore: "Poursuivre" keeps and saves.
TEST_F(ConfigTest, PoursuivreAnswersOkStoresAndSaves) {
    modal_.scripts.push_back([this](Form& f) {
        EXPECT_EQ(etat_fenetre.DIALOGUE_OUVERT, -1);
        f.text("param", 5).set_text("400");
        f.text("param", 9).set_text("2500");
        f.button("quitter").user_click();
    });
    executer_set();
    EXPECT_EQ(repondus_.retour, RetourDialogue::ok);
    EXPECT_FALSE(C().visible());
    EXPECT_EQ(reglages.VALEUR_333, 400.0f);
    EXPECT_EQ(reglages.CONFIG_P9, 2500);
    auto lignes = suite::read_text_lines(fichier_reglages());
    ASSERT_TRUE(lignes);
    EXPECT_EQ(lignes->size(), 581u);
    EXPECT_EQ(C().text("param", 5).text(), "400");
}

TEST_F(ConfigTest, OptionThirtyFourForbidsTheSave) {
    C().check("OPT", 34).set_checked(true);
    modal_.scripts.push_back([](Form& f) { f.button("quitter").user_click(); });
    executer_set();
    EXPECT_EQ(repondus_.retour, RetourDialogue::ok);
    EXPECT_FALSE(std::filesystem::exists(fichier_reglages()));
}

// "Annuler", the close box and Escape leave no answer: "SET" restores the backup.
TEST_F(ConfigTest, WaysOutWithoutAnswerRestoreTheSettings) {
    const std::function<void(Form&)> sorties[] = {
        [](Form& f) { f.button("annuler").user_click(); },
        [](Form& f) { EXPECT_FALSE(f.user_close()); },
        [](Form& f) { f.type_key(27, 0, 27); },
    };
    for (const auto& sortie : sorties) {
        modal_.scripts.push_back([&](Form& f) {
            f.check("OPT", 9).set_checked(true);
            sortie(f);
            EXPECT_FALSE(f.visible());
        });
        executer_set();
        EXPECT_EQ(repondus_.retour, RetourDialogue::aucun);
        EXPECT_FALSE(C().check("OPT", 9).checked());
        EXPECT_TRUE(C().loaded());
        EXPECT_FALSE(std::filesystem::exists(fichier_reglages()));
    }
    EXPECT_TRUE(modal_.log.size() == 3 && modal_.log[2] == "modal: config") << modal_.log.size();
}

// With a floating origin "Poursuivre" checks the Z "+" travel against the clearance, then
// holds the travel at 0: the clearance is the same when those settings are read back, by
// a cancelled dialog or at the next start, as right after "Poursuivre".
TEST_F(ConfigTest, FloatingOriginClearanceIsKeptWhenTheSettingsAreReadBack) {
    ASSERT_TRUE(C().option("opt_OM", 1).value()) << "the design's floating origin";
    reglages.MODE_MACHINE = -1;
    modal_.scripts.push_back([](Form& f) {
        f.text("param", 7).set_text("5");
        f.text("param", 51).set_text("20");
        f.button("quitter").user_click();
    });
    executer_set();
    ASSERT_EQ(repondus_.retour, RetourDialogue::ok);
    ASSERT_EQ(reglages.LIMITE_Z_PLUS, 0.0f);
    EXPECT_EQ(reglages.Z_DEGAGEMENT, 5.0f);
    modal_.scripts.push_back([](Form& f) { f.button("annuler").user_click(); });
    executer_set();
    EXPECT_EQ(reglages.Z_DEGAGEMENT, 5.0f) << "after a cancelled dialog";
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier_reglages(), false);
    EXPECT_EQ(reglages.Z_DEGAGEMENT, 5.0f) << "at the next start";
}

// A first start writes the settings file when it closes; at the next start, opening the
// dialog and cancelling it gives the record back byte for byte. The counter format has a
// text from the start, so the boxes it formats keep their decimals, and system colours
// are written as the signed numbers the suite's programs read (then read as black).
TEST_F(ConfigTest, CancelAfterAFirstStartGivesTheRecordBackByteForByte) {
    for (bool entete : {true, false})
        LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier_reglages(), entete);
    EXPECT_EQ(C().combo("param4").text(), "0.00");
    ASSERT_TRUE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), fichier_reglages()));
    const auto premier = suite::read_text_lines(fichier_reglages()).value();
    EXPECT_EQ(premier[8 - 1], "-2147483633 ");
    EXPECT_EQ(premier[112 - 1], "-2147483630 ");
    for (bool entete : {true, false})
        LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier_reglages(), entete);
    EXPECT_EQ(C().button("bt_fond", 0).back_color(), 0u) << "a system colour reads as black";
    const std::vector<std::string> avant = image_reglages(ombrix::test::voisins_factices());
    for (int n : {110, 116, 299, 301}) EXPECT_NE(avant[std::size_t(n - 1)], "") << "line " << n;
    EXPECT_EQ(avant[299 - 1], "1024.00");
    modal_.scripts.push_back([](Form& f) { f.button("annuler").user_click(); });
    executer_set();
    const std::vector<std::string> apres = image_reglages(ombrix::test::voisins_factices());
    for (std::size_t i = 0; i < avant.size(); ++i)
        EXPECT_EQ(apres[i], avant[i]) << "line " << i + 1;
}

// Lines 110 and 116 are the boxes' texts: the bounds that the read puts on the values
// show in the boxes and so in the file.
TEST_F(ConfigTest, ClampedApproachLinesAreWrittenClamped) {
    for (bool entete : {true, false})
        LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier_reglages(), entete);
    auto lignes = image_reglages(ombrix::test::voisins_factices());
    lignes[110 - 1] = "55.00";
    lignes[116 - 1] = "9999.00";
    ASSERT_TRUE(suite::write_text_lines(fichier_reglages(), lignes));
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier_reglages(), false);
    EXPECT_EQ(reglages.PRE_AVANCE_LENTE, 20.0f);
    EXPECT_EQ(reglages.APPROCHE_PALPEUR, reglages.COURSE_Z);
    const auto img = image_reglages(ombrix::test::voisins_factices());
    EXPECT_EQ(img[110 - 1], "20.00");
    EXPECT_EQ(img[116 - 1], suite::format_mask(reglages.COURSE_Z, "0.00"));
    // A value inside its bounds is only formatted, as every read formats it.
    lignes[110 - 1] = "12.5";
    ASSERT_TRUE(suite::write_text_lines(fichier_reglages(), lignes));
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier_reglages(), false);
    EXPECT_EQ(image_reglages(ombrix::test::voisins_factices())[110 - 1], "12.50");
}

TEST_F(ConfigTest, ATravelOf333EndsTheProgramBeforeTheDialogShows) {
    int fin = 0;
    ombrix::test::voisins_factices().sur_fin_immediate = [&] { ++fin; };
    reglages.VALEUR_333 = 333;
    modal_.scripts.push_back([](Form& f) {
        f.text("param", 5).set_text("333");
        f.button("quitter").user_click();
    });
    executer_set();
    EXPECT_EQ(fin, 2) << "when filled, and again after Poursuivre";
    ASSERT_FALSE(host_.messages().empty());
    EXPECT_EQ(host_.messages()[0],
              "Milvan doit fermer pour préserver sa config...\n\rOuvrez Milvan à nouveau pour "
              "retrouver votre travail.");
}

TEST_F(ConfigTest, KeysF1EnterAndEscape) {
    C().show();
    auto& boite = C().text("param", 7);
    boite.set_focus();
    boite.select_all();
    EXPECT_EQ(C().type_key(112), 0) << "F1 is swallowed";
    EXPECT_TRUE(C().visible());
    C().type_key(13, 0, 13);
    EXPECT_EQ(boite.text(), "5") << "Enter reaches no box";
    EXPECT_TRUE(C().visible());
    C().type_key(27, 0, 27);
    EXPECT_FALSE(C().visible());
}

TEST_F(ConfigTest, TabSwitchRefreshes) {
    job.MODE_TOUR = -1;
    C().tab("Tab1").set_tab(3);
    EXPECT_EQ(C().label("Label3", 5).caption(), "[Dégagement] [Hauteur MANDRIN]");
}

}  // namespace
