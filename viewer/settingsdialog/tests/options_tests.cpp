// View buttons, check boxes, option groups and lists, the tool-change position and the
// macro help.
#include "fixture.hpp"

#include <filesystem>

#include "ombrix/types_rendu.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/voisins.hpp"
#include "suite/textfile.hpp"

using namespace ombrix;
using namespace ombrix::test;
using namespace suite::forms;

namespace {

// Adds to the shared fixture a count of the redraw requests the dialog sends to the fake window,
// so tests can check how many redraws a view change asks for.
class Options : public ConfigTest {
protected:
    // The base setup runs first, so the dialog, the windows and the fake neighbours exist before
    // the hook is installed on them.
    void SetUp() override {
        ConfigTest::SetUp();
        // Each redraw the dialog asks of the window.
        ombrix::test::voisins_factices().sur_demander = [this](Demande d) {
            // Only redraw requests are counted; any other request passes unnoticed.
            if (d == Demande::redessin) ++redessins;
        };
    }
    // Starts at 0 for each test; a test may set it back to 0 to count from a later point.
    int redessins = 0;
};

// During start-up the plan button only sets the view flags and presses SSom: the view stays
// visible and nothing is redrawn. After start-up, the 3D press and then the plan press hide the
// view and ask for two redraws between them.
TEST_F(Options, PlanViewDuringStartUpTouchesOnlyTheFlags) {
    echecs_attendus_.assign(1, kSansMenuPres);
    etat_fenetre.DEMARRAGE = -1;
    rendu_.vue().set_visible(true);
    C().button("bt_bout_2d").set_value(true);
    EXPECT_FALSE(rendu_.etat.choix.MODES_VUES.trois_d());
    EXPECT_TRUE(rendu_.etat.choix.MODES_VUES.deux_d());
    EXPECT_FALSE(rendu_.etat.choix.MODES_VUES.iso());
    EXPECT_TRUE(C().button("SSom").value());
    EXPECT_TRUE(rendu_.vue().visible());
    EXPECT_EQ(redessins, 0);
    etat_fenetre.DEMARRAGE = 0;
    C().button("BT_v3D").set_value(true);
    C().button("bt_bout_2d").set_value(true);
    EXPECT_FALSE(rendu_.vue().visible());
    EXPECT_EQ(redessins, 2);
}

// Unlike the plan view, the isometric view still resets mouse mode 11 to 0 and asks for one redraw
// during start-up.
TEST_F(Options, IsometricViewDuringStartUpStillFitsAndCentres) {
    etat_fenetre.DEMARRAGE = -1;
    etat_fenetre.MODE_SOURIS = 11;
    C().button("bt3diso").set_value(true);
    EXPECT_TRUE(rendu_.etat.choix.MODES_VUES.iso());
    EXPECT_EQ(etat_fenetre.MODE_SOURIS, 0);
    EXPECT_EQ(redessins, 1) << "CENTRAGE asks for a redraw";
}

TEST_F(Options, ThreeDViewButtons) {
    rendu_.pres().add<Menu>("mnu_choix_vue_pan");
    C().button("BT_v3D").set_value(true);
    EXPECT_TRUE(rendu_.etat.choix.MODES_VUES.trois_d());
    EXPECT_FALSE(rendu_.etat.choix.MODES_VUES.filaire());
    EXPECT_EQ(etat_fenetre.REDESSIN_DEMANDE, -1);
    EXPECT_TRUE(rendu_.pres().menu("mnu_choix_vue_pan").enabled());
    EXPECT_EQ(redessins, 1);
    // The button comes up (another of its group goes down): its click carries False.
    rendu_.etat.choix.MODES_VUES.vues_2d(false);
    C().button("BT_v3D").set_value(false);
    EXPECT_FALSE(rendu_.etat.choix.MODES_VUES.trois_d());
    EXPECT_FALSE(rendu_.pres().menu("mnu_choix_vue_pan").enabled());
}

// The first SSiso press of the dialog's life asks for 4 redraws. Once another view has been
// chosen, a later press asks for only 2. Three missing-menu steps are expected along the way.
TEST_F(Options, FirstPressWithoutSimulationRunsTwice) {
    echecs_attendus_.assign(3, kSansMenuPres);
    C().button("SSiso").set_value(true);
    EXPECT_TRUE(rendu_.etat.choix.MODES_VUES.filaire());
    EXPECT_EQ(redessins, 4) << "the first press of the dialog's life";
    C().button("BT_v3D").set_value(true);
    // Reset so that only the second SSiso press is counted.
    redessins = 0;
    C().button("SSiso").set_value(true);
    EXPECT_EQ(redessins, 2);
}

// While RETOUR_PALETTE is -1 the 3D press keeps the camera distance of 123. Once it is 0, going
// through the plan view and back to 3D changes the distance.
TEST_F(Options, ThreeDViewAfterThePaletteKeepsTheCamera) {
    echecs_attendus_.assign(2, kSansMenuPres);
    rendu_.etat.camera.VUE_DISTANCE = 123;
    reglages.RETOUR_PALETTE = -1;
    job.ETENDUE_X = 50;
    C().button("BT_v3D").set_value(true);
    EXPECT_EQ(rendu_.etat.camera.VUE_DISTANCE, 123);
    reglages.RETOUR_PALETTE = 0;
    C().button("bt_bout_2d").set_value(true);
    C().button("BT_v3D").set_value(true);
    EXPECT_NE(rendu_.etat.camera.VUE_DISTANCE, 123);
}

// REDESSIN_CONFIG is reset before each box, so each of the five boxes is shown to set it on its
// own. Afterwards MODE_3D_DEGRADE is -1 and no redraw was asked at once.
TEST_F(Options, ViewOptionBoxesAskForARedrawAfterTheDialog) {
    for (const char* n : {"OPT_COUPE_X", "OPT_COUPE_Y", "OPT_HD", "OPT_TRANS", "OPT_SD"}) {
        etat_fenetre.REDESSIN_CONFIG = 0;
        C().check(n).user_click();
        EXPECT_EQ(etat_fenetre.REDESSIN_CONFIG, -1) << n;
    }
    EXPECT_EQ(rendu_.etat.choix.MODE_3D_DEGRADE, -1);
    EXPECT_EQ(redessins, 0) << "nothing redrawn at once";
}

// Ticking OPT_Z from the 3D view sets the 2D flag without pressing the plan button. Unticking it
// after returning to 3D still leaves the 2D flag set.
TEST_F(Options, ZBoxSwitchesToThePlanView) {
    echecs_attendus_.assign(1, kSansMenuPres);
    C().button("BT_v3D").set_value(true);
    C().check("OPT_Z").set_value(1);
    EXPECT_TRUE(rendu_.etat.choix.MODES_VUES.deux_d());
    EXPECT_FALSE(C().button("bt_bout_2d").value()) << "the button itself is not pressed";
    C().button("BT_v3D").set_value(true);
    C().check("OPT_Z").set_value(0);
    EXPECT_TRUE(rendu_.etat.choix.MODES_VUES.deux_d());
}

// Unticking OPT 8 disables param 22 and OPT 30 but keeps OPT 30's tick. The other boxes write
// their settings fields as -1 or mark a redraw.
TEST_F(Options, AnyBoxRefreshesTheCopiesAndRules) {
    C().check("OPT", 8).set_checked(true);
    C().check("OPT", 30).set_checked(true);
    C().check("OPT", 8).set_checked(false);
    EXPECT_FALSE(C().text("param", 22).enabled());
    EXPECT_FALSE(C().check("OPT", 30).enabled());
    EXPECT_TRUE(C().check("OPT", 30).checked());
    C().check("OPT", 6).set_checked(false);
    EXPECT_FALSE(C().check("OPT", 74).enabled());
    C().check("OPT", 5).set_checked(true);
    EXPECT_EQ(reglages.DEGAGER_AU_PLUS_HAUT, -1);
    C().check("OPT", 66).set_checked(true);
    EXPECT_EQ(reglages.VUE_2D_COTE_A_COTE, -1);
    C().check("OPT", 60).set_checked(true);
    EXPECT_EQ(etat_fenetre.REDESSIN_CONFIG, -1);
}

// The redraw mark is set only while DIALOGUE_OUVERT is -1, that is, while "SET" has the dialog
// open.
TEST_F(Options, RedrawRequestsOnlyWhileTheSettingsAreOpen) {
    C().check("OPT", 2).set_checked(true);
    EXPECT_EQ(etat_fenetre.MARQUE_REDESSIN, 0);
    etat_fenetre.DIALOGUE_OUVERT = -1;
    C().check("OPT", 2).set_checked(false);
    EXPECT_EQ(etat_fenetre.MARQUE_REDESSIN, -1);
}

// Boxes 65 and 91 call the main window only once start-up is over: nothing during start-up, then
// one call each.
TEST_F(Options, MainWindowCallsWaitForTheEndOfStartUp) {
    int varip = 0, images = 0;
    ombrix::test::voisins_factices().sur_varip_ena = [&] { ++varip; };
    ombrix::test::voisins_factices().sur_load_images = [&] { ++images; };
    etat_fenetre.DEMARRAGE = -1;
    C().check("OPT", 65).set_checked(true);
    C().check("OPT", 91).set_checked(true);
    EXPECT_EQ(varip + images, 0);
    etat_fenetre.DEMARRAGE = 0;
    C().check("OPT", 65).set_checked(false);
    C().check("OPT", 91).set_checked(false);
    EXPECT_EQ(varip, 1);
    EXPECT_EQ(images, 1);
}

// Ticking box 83 empties an existing trace file. Unticking it hands that same path once to the
// neighbour's text viewer.
TEST_F(Options, DebugTraceFile) {
    std::vector<std::string> montres;
    voisinage_.sur_montrer_texte = [&](const std::string& p) { montres.push_back(p); };
    const std::string chemin = config::chemin_fichier_debug();
    ASSERT_TRUE(suite::write_text_lines(chemin, {"ancien"}));
    C().check("OPT", 83).set_checked(true);
    EXPECT_EQ(std::filesystem::file_size(chemin), 0u) << "an older trace is emptied";
    C().check("OPT", 83).set_checked(false);
    EXPECT_EQ(montres, std::vector<std::string>{chemin});
    EXPECT_EQ(std::filesystem::file_size(chemin), 0u);
}

// opt_edit mirrors its tick into OPTION_EDITEUR_ISO as -1 or 0 and enables opt_reo only when
// ticked.
TEST_F(Options, IsoEditorBox) {
    C().check("opt_edit").set_checked(false);
    EXPECT_EQ(reglages.OPTION_EDITEUR_ISO, 0);
    EXPECT_FALSE(C().check("opt_reo").enabled());
    C().check("opt_edit").set_checked(true);
    EXPECT_EQ(reglages.OPTION_EDITEUR_ISO, -1);
    EXPECT_TRUE(C().check("opt_reo").enabled());
}

// Outside "SET", the fixed origin keeps the origins and the end-of-job choice. The floating origin
// zeroes both origins, selects affrel 4 and clears PCO_SUR_OM. Inside "SET", the fixed origin also
// selects opt_fin 0, disables param 21 and marks a redraw; opt_fin 5 enables param 21 again.
TEST_F(Options, OriginChoice) {
    C().option("affrel", 3).set_value(true);
    reglages.ORIGINE_X = reglages.ORIGINE_Y = 5;
    C().option("opt_OM", 0).set_value(true);
    EXPECT_EQ(reglages.MODE_MACHINE, 0);
    EXPECT_EQ(reglages.ORIGINE_X, 5);
    EXPECT_TRUE(C().option("affrel", 3).value());
    EXPECT_TRUE(C().option("opt_fin", 1).value()) << "outside SET the end of job stays";
    C().option("opt_OM", 1).set_value(true);
    EXPECT_EQ(reglages.MODE_MACHINE, -1);
    EXPECT_EQ(reglages.ORIGINE_X, 0);
    EXPECT_EQ(reglages.ORIGINE_Y, 0);
    EXPECT_TRUE(C().option("affrel", 4).value());
    EXPECT_EQ(reglages.PCO_SUR_OM, 0);
    etat_fenetre.DIALOGUE_OUVERT = -1;
    C().option("opt_OM", 0).set_value(true);
    EXPECT_TRUE(C().option("opt_fin", 0).value());
    EXPECT_FALSE(C().text("param", 21).enabled());
    EXPECT_EQ(etat_fenetre.MARQUE_REDESSIN, -1);
    C().option("opt_fin", 5).set_value(true);
    EXPECT_TRUE(C().text("param", 21).enabled());
}

// Loader type 4 shows param 59 and hides L_VAL, label 53 and CACHE_CT; type 0 reverses this.
// Firing the greyed list's got_focus event directly clears the whole pos_mag group.
TEST_F(Options, ChangerList) {
    C().combo("L_OPT28").set_list_index(4);
    EXPECT_EQ(reglages.TYPE_CHARGEUR, 4);
    EXPECT_FALSE(C().combo("L_VAL").visible());
    EXPECT_FALSE(C().label("Label3", 53).visible());
    EXPECT_TRUE(C().text("param", 59).visible());
    EXPECT_FALSE(C().control("CACHE_CT").visible());
    C().combo("L_OPT28").set_list_index(0);
    EXPECT_TRUE(C().control("CACHE_CT").visible());
    EXPECT_FALSE(C().text("param", 59).visible());
    EXPECT_TRUE(C().combo("L_mode").visible());
    C().option("pos_mag", 2).set_value(true);
    C().combo("L_OPT28").on.got_focus();  // the list is greyed here: its event directly
    for (int k = 0; k <= 7; ++k) EXPECT_FALSE(C().option("pos_mag", k).value());
}

// Sides 1 and 3 move the line and the shape of the diagram. Side 5 is stored, but the shape stays
// where side 3 put it.
TEST_F(Options, MagazineSideMovesTheDiagram) {
    C().option("pos_mag", 1).set_value(true);
    EXPECT_EQ(reglages.POSITION_PCO, 1);
    EXPECT_EQ(C().line("LPST").x1(), 8);
    EXPECT_EQ(C().shape("Shape1").left(), 7.2);
    C().option("pos_mag", 3).set_value(true);
    EXPECT_EQ(C().line("LPST").y2(), 2);
    EXPECT_EQ(C().shape("Shape1").top(), 0.5);
    C().option("pos_mag", 5).set_value(true);
    EXPECT_EQ(reglages.POSITION_PCO, 5);
    EXPECT_EQ(C().shape("Shape1").top(), 0.5) << "the diagram stays";
}

// Each group or list writes the chosen index straight into its settings field, 0 included.
TEST_F(Options, GroupsAndListsKeepTheirSharedValues) {
    C().option("XYZA", 1).set_value(true);
    EXPECT_EQ(reglages.ORDRE_AXES, 1);
    C().image("Picture4", 2).user_click();
    EXPECT_EQ(reglages.PLACEMENT, 2);
    C().combo("L_mode").set_list_index(5);
    EXPECT_EQ(reglages.MODE_SORTIES_CHARGEUR, 5);
    C().combo("list_pm").set_list_index(1);
    EXPECT_EQ(reglages.PALPEUR_FIXE, 1);
    C().combo("list_pm").set_list_index(0);
    EXPECT_EQ(reglages.PALPEUR_FIXE, 0) << "the mobile probe";
}

// affrel 3 sets PCO_SUR_OM to -1 and 4 sets it to 0, marking a redraw only once "SET" has the
// dialog open. Each Command1 click shows the same macro help message, which begins with the macro
// list.
TEST_F(Options, ToolChangePositionAndMacroHelp) {
    C().option("affrel", 3).set_value(true);
    EXPECT_EQ(reglages.PCO_SUR_OM, -1);
    C().option("affrel", 4).set_value(true);
    EXPECT_EQ(reglages.PCO_SUR_OM, 0);
    EXPECT_EQ(etat_fenetre.MARQUE_REDESSIN, 0);
    etat_fenetre.DIALOGUE_OUVERT = -1;
    C().option("affrel", 2).set_value(true);
    EXPECT_EQ(etat_fenetre.MARQUE_REDESSIN, -1);
    C().button("Command1").user_click();
    C().button("Command1").user_click();
    auto m = host_.messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], m[1]);
    EXPECT_EQ(
        m[0].rfind("MACROS disponibles...:\n\r\n\rBON BOFF P1ON P1OFF P2ON P2OFF MOTON MOTOFF\n\r",
                   0),
        0u);
    EXPECT_NE(m[0].find("(ex: T5=tempo 5s, O3=chtg outil n°3)"), std::string::npos);
}

}  // namespace
