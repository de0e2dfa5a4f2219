// Kinematics and interface options, and the refresh rules they drive.
#include "lpt_fixture.hpp"
#include "ombrix/types_rendu.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"

using namespace lpt_test;

// Selecting TYP_C is expected to zero the render kinematics type, REVOL_CINEMATIQUE and
// DECALAGE_VUE set just below. LST_A and LST_C keep index 3, and both the settings record and its
// saved image hold the new index 5.
TEST_F(PortDialog, KinematicsTypeIsKeptButNotApplied) {
    liste("LST_A").set_list_index(3);
    liste("LST_C").set_list_index(3);
    rendu_.etat.choix.TYPE_CINEMATIQUE = 4;
    reglages.REVOL_CINEMATIQUE = -1;
    etat_fenetre.DECALAGE_VUE = 12;
    liste("TYP_C").set_list_index(5);
    EXPECT_EQ(rendu_.etat.choix.TYPE_CINEMATIQUE, 0);
    EXPECT_EQ(reglages.REVOL_CINEMATIQUE, 0);
    EXPECT_EQ(etat_fenetre.DECALAGE_VUE, 0);
    EXPECT_EQ(reglages.TYPE_AXE_C, 5) << "the settings record keeps the index";
    EXPECT_EQ(liste("LST_A").list_index(), 3);
    EXPECT_EQ(liste("LST_C").list_index(), 3);
    auto img = image_reglages(ombrix::test::voisins_factices());
    EXPECT_EQ(suite::val(img[400]), 5) << "line 401 saves the entry";
}

// At l_nax index 2 the OPT_2Z box is hidden and ticking it leaves Z2_ACTIF at 0. Moving to index 3
// applies the tick already in the box as -1, and unticking brings back 0.
TEST_F(PortDialog, SecondZNeedsFiveAxes) {
    liste("l_nax").set_list_index(2);
    L().check("OPT_2Z").set_checked(true);
    EXPECT_EQ(reglages.Z2_ACTIF, 0);
    EXPECT_FALSE(L().control("OPT_2Z").visible());
    liste("l_nax").set_list_index(3);
    EXPECT_EQ(reglages.Z2_ACTIF, -1) << "without a click";
    L().check("OPT_2Z").set_checked(false);
    EXPECT_EQ(reglages.Z2_ACTIF, 0);
}

TEST_F(PortDialog, SimulatorMicroVectorsAndEnter) {
    L().show();
    L().check("OPT_SIMUL").set_checked(true);
    // Entry 0 reads catalogue text 1807, so ticking OPT_SIMUL both selects and names the simulator
    // entry; unticking returns to index 4.
    EXPECT_EQ(liste("pport").list_index(), 0);
    EXPECT_EQ(liste("pport").list(0), "Simulateur (démo)");
    L().check("OPT_SIMUL").set_checked(false);
    EXPECT_EQ(liste("pport").list_index(), 4);
    EXPECT_EQ(reglages.TYPE_PORT, 0) << "the choice is shown, not stored";

    // Ticking then unticking OPT_IL greys param 13–14 and etic 6–7; ticking again enables etic 7.
    L().check("OPT_IL").set_checked(true);
    L().check("OPT_IL").set_checked(false);
    for (int i : {13, 14}) EXPECT_FALSE(L().control("param", i).enabled());
    for (int i : {6, 7}) EXPECT_FALSE(L().control("etic", i).enabled());
    L().check("OPT_IL").set_checked(true);
    EXPECT_TRUE(L().control("etic", 7).enabled());

    // key_press gives back what is left of the key after the dialog's handler: 0 when Enter (13)
    // is swallowed, as in param(4), and 13 when it passes, as in param(6).
    L().text("param", 4).set_focus();
    EXPECT_EQ(L().key_press(13), 0) << "Enter is ignored in param(4)";
    L().text("param", 6).set_focus();
    EXPECT_EQ(L().key_press(13), 13);
    L().hide();
}

TEST_F(PortDialog, LaserRedirectionFollowsTheSpindleRow) {
    // With OPT_OUT_LASER ticked, in_pin(6) at index 0 disables the check and OUT_LASER(0). Index 2
    // enables the check and a bold OUT_LASER(1). Unticking then disables OUT_LASER(1) but leaves
    // it bold.
    L().check("OPT_OUT_LASER").set_checked(true);
    liste("in_pin", 6).set_list_index(0);
    EXPECT_FALSE(L().control("OPT_OUT_LASER").enabled());
    EXPECT_FALSE(L().control("OUT_LASER", 0).enabled());
    liste("in_pin", 6).set_list_index(2);
    EXPECT_TRUE(L().control("OPT_OUT_LASER").enabled());
    EXPECT_TRUE(L().control("OUT_LASER", 1).enabled());
    EXPECT_TRUE(L().control("OUT_LASER", 1).font().bold);
    L().check("OPT_OUT_LASER").set_checked(false);
    EXPECT_FALSE(L().control("OUT_LASER", 1).enabled());
    EXPECT_TRUE(L().control("OUT_LASER", 1).font().bold);
}

TEST_F(PortDialog, ParabolicAccelerationGreysItsFields) {
    L().check("OPT_G_PARAB").set_checked(true);
    EXPECT_TRUE(L().control("GAIN_G").enabled());
    L().check("OPT_G_PARAB").set_checked(false);
    for (const char* n : {"Label4", "Label7", "SEUIL_G", "GAIN_G", "FCT_ACC", "T_FILTRE"})
        EXPECT_FALSE(L().control(n).enabled()) << n;
}

TEST_F(PortDialog, RefreshHidesRowsWhileTheInterfaceIsActive) {
    // ETAT_INTERFACE 3 hides in_pin 0..5 and 13..18, forme, l525(1) and OUTGEN(1), and keeps
    // in_pin(6), in_inv(0) and OUTGEN(3). The caption ends in catalogue text 3274; 0 restores the
    // rows and the text 2051 caption.
    reglages.ETAT_INTERFACE = 3;
    D().RAFRAICHIR_LPT();
    for (int i = 0; i <= 5; ++i) EXPECT_FALSE(L().control("in_pin", i).visible()) << i;
    EXPECT_TRUE(L().control("in_pin", 6).visible());
    EXPECT_EQ(L().caption(), " : actif");
    for (int i = 13; i <= 18; ++i) EXPECT_FALSE(L().control("in_pin", i).visible()) << i;
    EXPECT_FALSE(L().control("forme").visible());
    EXPECT_FALSE(L().control("l525", 1).visible());
    EXPECT_TRUE(L().control("in_inv", 0).visible());
    EXPECT_FALSE(L().control("OUTGEN", 1).visible());
    EXPECT_TRUE(L().control("OUTGEN", 3).visible());

    reglages.ETAT_INTERFACE = 0;
    D().RAFRAICHIR_LPT();
    for (int i = 0; i <= 5; ++i) EXPECT_TRUE(L().control("in_pin", i).visible()) << i;
    EXPECT_EQ(L().caption(), "Interface LPT");
}

TEST_F(PortDialog, LatheModeHidesTheRotaryInputsAndThinsZ) {
    D().RAFRAICHIR_LPT();
    EXPECT_TRUE(L().control("out_etic", 6).visible());
    EXPECT_TRUE(L().control("Etiquette5").font().bold);
    // Lathe mode with a title hides out_etic 6 and 7, unbolds Etiquette5 and blanks out_etic(1).
    // The CUT3D mode that follows still hides out_etic(7) but shows Y there.
    job_.MODE_TOUR = -1;
    job_.LIGNE_TITRE = "TOUR 2D";
    D().RAFRAICHIR_LPT();
    EXPECT_FALSE(L().control("out_etic", 6).visible());
    EXPECT_FALSE(L().control("out_etic", 7).visible());
    EXPECT_FALSE(L().control("Etiquette5").font().bold);
    EXPECT_EQ(L().control("out_etic", 1).caption(), "");
    job_.MODE_TOUR = 0;
    job_.MODE_CUT3D = -1;
    job_.LIGNE_TITRE.clear();
    D().RAFRAICHIR_LPT();
    EXPECT_FALSE(L().control("out_etic", 7).visible());
    EXPECT_EQ(L().control("out_etic", 1).caption(), "Y");
}

TEST_F(PortDialog, CalibrationClearsTheInterfaceStatus) {
    // With the on-request option unticked, a calibration that succeeds writes the settings file,
    // which the end of the test checks.
    config_opt_sur_demande(false);
    reglages.ETAT_INTERFACE = 2;
    // A zero VITESSE_MAXI stops the calibration with one message, catalogue text 2188 followed by
    // the maximum. The status is left alone and no file is written.
    reglages.VITESSE_MAXI = 0;
    L().button("LPT").user_click();
    EXPECT_EQ(reglages.ETAT_INTERFACE, 2);
    ASSERT_EQ(host_.messages().size(), 1u);
    EXPECT_EQ(host_.messages()[0], "Calibrage impossible\n\rV maxi = 0 !");
    EXPECT_FALSE(fs::exists(fichier_reglages()));

    reglages.VITESSE_MAXI = 3000;
    // 1234.5 lies exactly halfway, so the expected 1234 rather than 1235 shows which way the
    // rounding goes.
    reglages.VITESSE_CONSIGNE = 1234.5f;
    etat_fenetre.DRAPEAU_CLAVIER = 1;
    L().button("LPT").user_click();
    EXPECT_EQ(reglages.ETAT_INTERFACE, 0);
    EXPECT_EQ(etat_fenetre.DRAPEAU_CLAVIER, 0);
    EXPECT_FLOAT_EQ(reglages.VITESSE_CONSIGNE, 1234) << "half to even";
    EXPECT_TRUE(L().control("LPT").enabled());
    EXPECT_TRUE(L().control("in_pin", 3).visible());
    EXPECT_EQ(L().caption(), "Interface LPT");
    EXPECT_TRUE(fs::exists(fichier_reglages())) << "saved unless saving is on request";
}

TEST_F(PortDialog, StoredProfileSelectsItsEntry) {
    // TearDown compares the recorded failed steps with this list, so index 41 must log exactly
    // this one failure.
    echecs_attendus_ = {"reglages_fichier.cpp: list index 41 outside listf (41 entries)"};
    for (int k : {0, 17, 40}) {
        lire_ligne_reglages(ombrix::test::voisins_factices(), 259, std::to_string(k));
        EXPECT_EQ(liste("listf").list_index(), k);
        EXPECT_FALSE(L().control("bt_in_auto").enabled());
        EXPECT_FALSE(L().control("bt_init_in").enabled());
    }
    lire_ligne_reglages(ombrix::test::voisins_factices(), 259, "41");
    EXPECT_EQ(liste("listf").list_index(), 40) << "an index past the list leaves the selection";
}
