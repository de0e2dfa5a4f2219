// The stock dialog's life: loading, opening through "JAUGE", storing on "Poursuivre" (in
// millimetres and inches), cancelling, the close box, the clearance timer, the layout by
// machine configuration and the clamping options.
#include "fixture_brut.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/brut.hpp"

namespace test_brut {

namespace {

// Checks the form as it stands once loaded, before any opening through "JAUGE": the grid's size
// and row labels, the kinematics list, two tooltips and the scale mode.
TEST_F(DialogueBrut, LoadingBuildsTheGridTheListAndTheTips) {
    FlexGrid& g = B().grid("GRILL");
    // Seventeen rows: rows 1 to 16 carry the labels T1 to T16, checked below, so row 0 comes
    // before them.
    EXPECT_EQ(g.rows(), 17);
    EXPECT_EQ(g.cols(), 3);
    EXPECT_EQ(g.top(), 116);
    EXPECT_EQ(g.text_matrix(1, 0), "T1");
    EXPECT_EQ(g.text_matrix(16, 0), "T16");
    EXPECT_EQ(g.col_width(0), 3100);
    EXPECT_EQ(g.col_width(2), 1100);
    EXPECT_EQ(g.row_height(16), 310);
    ComboBox& l = B().combo("TYP_C");
    // ASSERT ends the test on a wrong count, so list(7) below is never read past the end of a
    // shorter list.
    ASSERT_EQ(l.list_count(), 8);
    EXPECT_EQ(l.list(7), "7 : butée C");
    EXPECT_EQ(l.list_index(), 0);
    // p(k) is the fixture's shortcut for the "param" text box at index k.
    EXPECT_EQ(p(28).tool_tip(), "Z OM/Table LASER ou Z caméra");
    EXPECT_EQ(p(32).tool_tip(), "Focale LASER");
    EXPECT_EQ(B().scale_mode(), ScaleMode::Pixels);
    // Missing elements of the sparse arrays are simply absent.
    EXPECT_EQ(B().find("trf", 0), nullptr);
    EXPECT_EQ(B().find("etic", 2), nullptr);
}

// Opens through "JAUGE", reads every box from 0 to 34, then cancels, so that the test sees only
// how stored values are displayed: two decimals, with the Y sign applied.
TEST_F(DialogueBrut, OpeningFillsTheBoxesFromTheStoredValues) {
    // Comma operators chain the assignments in one statement, here and in the lines below.
    job.ETENDUE_X = 120, job.ETENDUE_Y = 60, job.ETENDUE_Z = 12.5f;
    reglages.BRUT_P3 = 7, reglages.BRUT_P4 = 5, reglages.BRUT_P13 = 5, reglages.BRUT_P12 = 25.4f,
    reglages.BRUT_P24 = 100;
    reglages.OFFSET_CAMERA_X = 1.5f, reglages.OFFSET_CUTTER_Y = -2;
    reglages.MARTYR_Z = 8, reglages.ETAU_Z = 30;
    reglages.SENS_Y = -1;
    reglages.BRUT_P34 = reglages.BRUT_P33 = 0;
    APPLIQUER_BRUT(ombrix::test::formes(),
                   job);  // as the settings reader leaves it: Z_PIECE from the plate
    std::map<int, std::string> vu;
    // The script runs while the dialog is shown; it copies each box's text by index, then cancels
    // so that nothing read is written back.
    jauge([&](Form& f) {
        for (int k = 0; k <= 34; ++k) vu[k] = f.text("param", k).text();
        f.button("annuler").user_click();
    });
    // Box 1 holds the X extent and box 0 the Y extent, the reverse of their order in the job.
    EXPECT_EQ(vu[1], "120.00");
    EXPECT_EQ(vu[0], "60.00");
    EXPECT_EQ(vu[2], "12.50");
    // Box 22 shows the same 12.50 as box 2, the Z extent.
    EXPECT_EQ(vu[22], "12.50");
    EXPECT_EQ(vu[3], "7.00");
    EXPECT_EQ(vu[4], "-5.00") << "Y values show with the orientation sign";
    // BRUT_P13 also takes the sign from SENS_Y = -1, so box 13 shows 5 as -5, like box 4.
    EXPECT_EQ(vu[13], "-5.00");
    EXPECT_EQ(vu[25], "1.50");
    EXPECT_EQ(vu[26], "-2.00");
    EXPECT_EQ(vu[6], "8.00");
    EXPECT_EQ(vu[24], "100.00");
    // Exactly one modal session ran: jauge queues one script and the host plays it once.
    EXPECT_EQ(modal_.log.size(), 1u);
}

// Runs the same typing once in millimetres (factor 1) and once in inches (factor 25.4); each value
// is stored as typed times the factor, e.g. "2" in box 12 becomes 2 × 25.4 = 50.8.
TEST_F(DialogueBrut, PoursuivreStoresTheBoxesInMillimetresAndInches) {
    for (float facteur : {1.0f, 25.4f}) {
        reglages.FACTEUR_UNITE = facteur;
        reglages.SENS_Y = -1;
        // Both start at 3 so that the expectations below show them reset to 0, even with
        // OPT_CONSIGNE ticked and 9 typed in box 33.
        reglages.BRUT_P33 = reglages.BRUT_P34 = 3;
        jauge([](Form& f) {
            f.text("param", 12).set_text("2");
            // Typed as -5 but stored as +5 (times the factor): with SENS_Y = -1 the displayed sign
            // is removed on storing.
            f.text("param", 13).set_text("-5");
            f.text("param", 1).set_text("10");
            f.text("param", 25).set_text("0.5");
            f.text("param", 32).set_text("1");
            f.check("OPT_CONSIGNE").set_checked(true);
            f.text("param", 33).set_text("9");
            f.button("quitter").user_click();
        });
        // SCOPED_TRACE tags any failure below with the factor of the current pass.
        SCOPED_TRACE(facteur);
        EXPECT_FLOAT_EQ(reglages.BRUT_P12, 2 * facteur);
        EXPECT_FLOAT_EQ(reglages.BRUT_P13, 5 * facteur);
        EXPECT_FLOAT_EQ(job.ETENDUE_X, 10 * facteur);
        EXPECT_FLOAT_EQ(reglages.OFFSET_CAMERA_X, 0.5f * facteur);
        EXPECT_FLOAT_EQ(reglages.BRUT_P32, facteur);
        EXPECT_EQ(reglages.BRUT_P33, 0);
        EXPECT_EQ(reglages.BRUT_P34, 0);
        EXPECT_EQ(D().etat().retour, RetourDialogue::ok_relire)
            << "a camera offset changed: the job is read again";
    }
    // Shown back in inches on the next opening.
    std::string vu;
    // After the loop FACTEUR_UNITE is still 25.4 and BRUT_P12 is 50.8, so the box shows 50.8 /
    // 25.4 = 2.00.
    jauge([&](Form& f) {
        vu = f.text("param", 12).text();
        f.button("quitter").user_click();
    });
    EXPECT_EQ(vu, "2.00");
    // Nothing is typed in this pass, so the result is plain ok rather than ok_relire.
    EXPECT_EQ(D().etat().retour, RetourDialogue::ok);
    // dir_ is the fixture's own program folder, so the saved file lands there and not in a shared
    // one.
    EXPECT_TRUE(fs::exists(dir_ / "PILOTES" / "SET" / "PARLO.SET")) << "the settings file is saved";
}

// Cancel gives back the values held before opening; the close box instead stores the boxes, as
// "Poursuivre" does.
TEST_F(DialogueBrut, CancelRestoresTheSettingsAndTheCloseBoxValidates) {
    reglages.BRUT_P12 = 10, reglages.MARTYR_Z = 8;
    jauge([](Form& f) {
        f.text("param", 12).set_text("99");
        f.text("param", 6).set_text("33");  // stored at once while typed
        f.button("annuler").user_click();
    });
    // aucun is the result of a cancel, so the caller acts on nothing.
    EXPECT_EQ(D().etat().retour, RetourDialogue::aucun);
    EXPECT_FLOAT_EQ(reglages.BRUT_P12, 10);
    EXPECT_FLOAT_EQ(reglages.MARTYR_Z, 8) << "the backup brings the typed plate height back";

    jauge([](Form& f) {
        f.text("param", 12).set_text("99");
        // user_close plays the close box: the dialog answers ok and box 12's 99 is stored.
        f.user_close();
    });
    EXPECT_EQ(D().etat().retour, RetourDialogue::ok);
    EXPECT_FLOAT_EQ(reglages.BRUT_P12, 99);
    EXPECT_TRUE(B().loaded()) << "closing only hides the dialog";
    EXPECT_FALSE(B().visible());
}

// Each case gives the kinematics index, whether the cylinder is ticked, and the BRUT_BERCEAU value
// expected: index 0 refuses the cradle, index 3 keeps it (-1) only without the cylinder.
TEST_F(DialogueBrut, CradleIsKeptOnlyWithAKinematicsTypeAndWithoutCylinder) {
    struct Cas {
        int type;
        bool cylindre;
        int16_t attendu;
    };
    for (Cas c : {Cas{0, false, 0}, Cas{3, true, 0}, Cas{3, false, -1}}) {
        // The kinematics is chosen on the port dialog's list; the stock dialog reads it from
        // there.
        ombrix::test::lptav_fenetre().combo("TYP_C").set_list_index(c.type);
        jauge([&](Form& f) {
            f.check("OPT_BERCEAU").set_checked(true);
            f.check("OPT_REVOL").set_checked(c.cylindre);
            f.button("quitter").user_click();
        });
        EXPECT_EQ(reglages.BRUT_BERCEAU, c.attendu) << c.type << " " << c.cylindre;
        // MODE_REVOL ends nonzero exactly when the cylinder box was ticked.
        EXPECT_EQ(job.MODE_REVOL != 0, c.cylindre);
    }
}

// With MODE_MACHINE at -1, "Poursuivre" sets ORIGINE_X and ORIGINE_Y to zero.
TEST_F(DialogueBrut, FloatingOriginClearsTheOriginOnPoursuivre) {
    reglages.MODE_MACHINE = -1;
    reglages.BRUT_P3 = 12;
    jauge([](Form& f) { f.button("quitter").user_click(); });
    EXPECT_EQ(reglages.ORIGINE_X, 0);
    EXPECT_EQ(reglages.ORIGINE_Y, 0);
}

// Each tick of the timer recomputes the clearance warning on PARAM0 and DANGER_DEG, then the
// origin warning on box 23 and DANGER_OMOP.
TEST_F(DialogueBrut, TimerWarnsWhenTheClearanceDoesNotFit) {
    reglages.BRUT_P24 = 100, reglages.CONFIG_P16 = 1;
    // Boxes 21 and 22 are set directly, without opening the dialog, so the ticks read these texts.
    p(21).set_text("4");
    p(22).set_text("50");
    Label& p0 = B().label("PARAM0");
    Image& danger = B().image("DANGER_DEG");
    reglages.Z_DEGAGEMENT = 50;
    // Z_DEGAGEMENT = 50 does not fit: the label turns yellow on red and the danger image is shown.
    B().timer("tim").tick();
    EXPECT_EQ(p0.caption(), "Z deg = 50");
    EXPECT_EQ(p0.back_color(), rgb(255, 0, 0));
    EXPECT_EQ(p0.fore_color(), rgb(255, 255, 0));
    EXPECT_TRUE(danger.visible());
    B().timer("tim").tick();
    EXPECT_FALSE(danger.visible()) << "blinks over two ticks";
    reglages.Z_DEGAGEMENT = 45;  // 45 is not less than 45
    B().timer("tim").tick();
    // Once the clearance fits, the label goes back to green on white and the danger image stays
    // hidden.
    EXPECT_EQ(p0.back_color(), rgb(255, 255, 255));
    EXPECT_EQ(p0.fore_color(), rgb(0, 128, 0));
    EXPECT_FALSE(danger.visible());

    // The origin check on param(23), in millimetres whatever the display unit.
    struct Cas {
        float z;
        bool alerte;
    };
    // With box 23 at 10, a clearance of 9 raises no alert and 9.5 does; the limit lies between the
    // two.
    for (Cas c : {Cas{9, false}, Cas{9.5f, true}}) {
        p(23).set_text("10");
        reglages.Z_DEGAGEMENT = c.z;
        B().timer("tim").tick();
        EXPECT_EQ(p(23).back_color() == rgb(255, 0, 0), c.alerte) << c.z;
        EXPECT_EQ(B().image("DANGER_OMOP").visible(), c.alerte);
    }
    // MODE_MACHINE = -1 turns off the origin check even while the 9.5 clearance of the last case
    // is still set.
    reglages.MODE_MACHINE = -1;
    B().timer("tim").tick();
    EXPECT_EQ(p(23).back_color(), rgb(255, 255, 255)) << "never red with the floating origin";
    EXPECT_FALSE(B().image("DANGER_OMOP").visible());
}

// The timer is off while the dialog is only loaded, on while it is shown, and off again on
// deactivation.
TEST_F(DialogueBrut, TimerRunsOnlyWhileTheDialogIsActive) {
    Timer& tim = B().timer("tim");
    EXPECT_FALSE(tim.enabled());
    bool actif = false;
    jauge([&](Form& f) {
        // Read inside the script, which is the only time the dialog is shown.
        actif = tim.enabled();
        f.button("quitter").user_click();
    });
    EXPECT_TRUE(actif);
    // Fires the form's deactivate handler directly, without a modal session.
    B().on.deactivate();
    EXPECT_FALSE(tim.enabled());
}

// --- Layout by machine configuration ------------------------------------------------------

struct Machine {
    const char* nom;
    // L, C and M map to job.MODE_TOUR, job.MODE_CUT3D and reglages.MODE_MACHINE, each set to -1
    // when true.
    bool L, C, M, R, P;
};

// For each machine configuration, ENEB lays the form out again, and the test checks captions,
// positions, visibility and enabled state against the flags.
TEST_F(DialogueBrut, LayoutFollowsTheJobAndTheOrigin) {
    for (Machine c : {Machine{"plain", 0, 0, 0, 0, 0},
                      {"lathe OM", 1, 0, 0, 0, 0},
                      {"lathe OP", 1, 0, 1, 0, 0},
                      {"plain OP", 0, 0, 1, 0, 0},
                      {"cutter", 0, 1, 0, 0, 0}}) {
        SCOPED_TRACE(c.nom);
        job.MODE_TOUR = c.L ? -1 : 0, job.MODE_CUT3D = c.C ? -1 : 0,
        reglages.MODE_MACHINE = c.M ? -1 : 0;
        // ENEB applies the layout straight away, with no opening through "JAUGE".
        D().ENEB();
        Form& f = B();
        // The index defaults to -1 for controls that are not part of an array.
        auto vis = [&](const char* n, int i = -1) { return f.control(n, i).visible(); };
        auto act = [&](const char* n, int i = -1) { return f.control(n, i).enabled(); };
        Label& l8 = f.label("Label3", 8);
        // Lathe with the floating origin gives " PDD/Oprg", any other floating origin " PDD/OP",
        // and the rest " PDD/OM"; e.g. "plain OP" gets " PDD/OP".
        const char* suffixe = c.L ? (c.M ? " PDD/Oprg" : " PDD/OM") : (c.M ? " PDD/OP" : " PDD/OM");
        EXPECT_EQ(l8.caption(), TXT(2866) + suffixe) << "catalogue text 2866, then the origin pair";
        // The label sits at 120 on lathe jobs and 279 otherwise; boxes 13 and 14 follow it, 3
        // units higher.
        EXPECT_EQ(l8.top(), c.L ? 120 : 279);
        EXPECT_EQ(p(13).top(), l8.top() - 3);
        EXPECT_EQ(p(14).top(), l8.top() - 3);
        EXPECT_EQ(vis("Ligne3"), !c.L);
        EXPECT_EQ(vis("bticono", 5), c.L);
        EXPECT_EQ(vis("Label3", 1), !c.L && !c.M);
        EXPECT_EQ(vis("zjauge"), !c.L && !c.C && !c.M);
        EXPECT_EQ(vis("param", 0), !c.L);
        EXPECT_EQ(vis("opt_etau", 1), !c.L);
        EXPECT_EQ(act("opt_etau", 1), !c.L);
        EXPECT_EQ(vis("param", 23), !c.M);
        EXPECT_EQ(vis("Label3", 2), !c.C);
        EXPECT_EQ(vis("param", 3), !c.C);
        EXPECT_EQ(vis("param", 29), !c.L && !c.C);
        EXPECT_EQ(vis("ima_opom"), !c.L && !c.C);
        // Boxes 5, 7 and 8 are hidden in all five configurations.
        for (int k : {5, 7, 8}) EXPECT_FALSE(vis("param", k));
        for (const char* n : {"param", "Label3"}) {
            // Pairs box 4 with Label3(2); both are disabled under the floating origin.
            int i = std::string(n) == "param" ? 4 : 2;
            EXPECT_EQ(act(n, i), !c.M);
        }
        EXPECT_EQ(act("param", 9), !c.M && !c.L);
        EXPECT_EQ(act("vc"), !c.M);
        EXPECT_FALSE(act("param", 7));
        EXPECT_EQ(f.caption(), "Jauges");
        EXPECT_EQ(f.label("Label3", 1).caption(), "Position du palpeur / OM");
        EXPECT_EQ(f.label("etic", 0).caption(), "X") << "no axis name: the column keeps its letter";
        EXPECT_EQ(f.check("OPT_Y").caption(), "Y");
        if (c.L) {
            // On lathe jobs the first clamping option takes the caption of Label3(2).
            EXPECT_EQ(f.option("opt_etau", 0).caption(), f.label("Label3", 2).caption());
        }
    }
}

// R sets job.MODE_REVOL and P reglages.MODE_PLAT; i3 to i18 are the expected italics of boxes 3,
// 4, 29 and 18, and l2 and l9 those of two labels.
TEST_F(DialogueBrut, ItalicsAndColoursOfTheOriginBoxes) {
    struct Cas {
        const char* nom;
        bool R, P;
        bool i3, i4, i29, i18, l2, l9;
    };
    for (Cas c : {Cas{"plain", 0, 0, 0, 0, 1, 1, 0, 1}, Cas{"rotary", 1, 0, 1, 1, 0, 0, 1, 0},
                  Cas{"flat", 0, 1, 0, 1, 1, 0, 0, 0}}) {
        SCOPED_TRACE(c.nom);
        job.MODE_REVOL = c.R ? -1 : 0, reglages.MODE_PLAT = c.P ? -1 : 0;
        D().ENEB();
        const std::pair<int, bool> boites[] = {{3, c.i3}, {4, c.i4}, {29, c.i29}, {18, c.i18}};
        for (auto [k, it] : boites) {
            EXPECT_EQ(p(k).font().italic, it) << k;
            // An italic box also gets grey text; every other box gets yellow text.
            EXPECT_EQ(p(k).fore_color(), it ? rgb(192, 192, 192) : rgb(255, 255, 0)) << k;
        }
        EXPECT_EQ(B().label("Label3", 2).font().italic, c.l2);
        EXPECT_EQ(B().label("Label3", 9).font().italic, c.l9);
        EXPECT_EQ(B().check("OPT_REVOL").checked(), c.R);
    }
}

TEST_F(DialogueBrut, LayoutDetails) {
    // Vice: param(21) shows the vice height, param(6) still the plate.
    reglages.MARTYR_Z = 8, reglages.ETAU_Z = 30;
    // The vice option is set before ENEB so that the layout reads it.
    B().option("opt_etau", 1).set_value(true);
    D().ENEB();
    EXPECT_EQ(t(6), "8.00");
    EXPECT_EQ(t(21), "30.00");
    // Inch mode.
    reglages.FACTEUR_UNITE = 25.4f;
    reglages.BRUT_P12 = 50.8f;
    D().ENEB();
    // 50.8 mm shown under factor 25.4 gives 2.00.
    EXPECT_EQ(t(12), "2.00");
    // Factor back to 1 so that the remaining steps run in millimetres.
    reglages.FACTEUR_UNITE = 1;
    // The cradle box and the driver-file option.
    for (int16_t berceau : {0, -1}) {
        reglages.BRUT_BERCEAU = berceau;
        ombrix::test::lptav_fenetre().combo("TYP_C").set_list_index(2);
        D().ENEB();
        EXPECT_EQ(B().check("OPT_BERCEAU").checked(), berceau != 0);
        // Box 17 is enabled only while BRUT_BERCEAU is nonzero.
        EXPECT_EQ(p(17).enabled(), berceau != 0);
    }
    B().check("OPT_SAVE_AUTO").set_value(1);
    // Ticking the settings dialog's OPT(34) makes ENEB disable OPT_SAVE_AUTO.
    ombrix::test::config_fenetre().check("OPT", 34).set_checked(true);
    D().ENEB();
    EXPECT_FALSE(B().check("OPT_SAVE_AUTO").enabled());
    EXPECT_EQ(B().check("OPT_SAVE_AUTO").value(), 1) << "its tick is not touched";
    EXPECT_EQ(B().combo("TYP_C").list_index(), 2)
        << "the kinematics list follows the port dialog's";
    // A kinematics index the list does not hold: that step alone is skipped.
    echecs_attendus_ = {"brut_disposition.cpp: no kinematics type"};
    // -1 is no selection on the port dialog's list; ENEB fails that step alone (expected in
    // echecs_attendus_), keeps its own index 2 and still refills box 1 from ETENDUE_X over the
    // typed "x".
    ombrix::test::lptav_fenetre().combo("TYP_C").set_list_index(-1);
    B().text("param", 1).set_text("x");
    job.ETENDUE_X = 5;
    D().ENEB();
    EXPECT_EQ(B().combo("TYP_C").list_index(), 2);
    EXPECT_EQ(t(1), "5.00");
}

// --- Clamping options --------------------------------------------------------------------

TEST_F(DialogueBrut, SwitchingToTheViceShowsItsHeightAndOrigins) {
    // Plate 8, vice 30, BRUT_P24 100 and stock 20: the numbers behind the origin shown in box 23
    // below.
    reglages.MARTYR_Z = 8, reglages.ETAU_Z = 30, reglages.BRUT_P24 = 100, job.ETENDUE_Z = 20;
    APPLIQUER_BRUT(ombrix::test::formes(), job);
    D().ENEB();
    EXPECT_EQ(p(21).back_color(), rgb(85, 70, 45));
    // user_click runs the option's click handler, which recolours box 21 and refills boxes 21 and
    // 23.
    B().option("opt_etau", 1).user_click();
    EXPECT_EQ(p(21).back_color(), rgb(255, 0, 0));
    EXPECT_EQ(t(21), "30.00");
    EXPECT_EQ(t(23), "50.00") << "100 - 20 - 30";
    // On the vice, boxes 9, 10 and 12 turn bold and enabled, while box 3 and Label3(2) are
    // disabled.
    for (int k : {9, 10, 12}) {
        EXPECT_TRUE(p(k).font().bold) << k;
        EXPECT_TRUE(p(k).enabled()) << k;
    }
    EXPECT_FALSE(p(3).enabled());
    EXPECT_FALSE(p(3).font().bold);
    EXPECT_FALSE(B().label("Label3", 2).enabled());

    // With the floating origin the click changes no weight nor state, but redisplays.
    reglages.MODE_MACHINE = -1;
    reglages.ETAU_Z = 30;
    // Back on the plate: 10 - 20 - 8 = -18 in box 23, with box 21 showing the plate again.
    reglages.BRUT_P24 = 10;  // less than the stock plus the support: the rest is negative
    B().option("opt_etau", 0).user_click();
    // Still bold from the vice click above: under the floating origin the click leaves weights
    // alone.
    EXPECT_TRUE(p(9).font().bold);
    EXPECT_EQ(t(21), "8.00");
    EXPECT_EQ(t(23), "-18.00");
    EXPECT_EQ(p(21).back_color(), rgb(85, 70, 45));
}

TEST_F(DialogueBrut, SupportHeightTakesTheDisplayPrecision) {
    reglages.MARTYR_Z = 12.3456f;
    APPLIQUER_BRUT(ombrix::test::formes(), job);
    // AFFICHER_MARTYR rounds the support height to two decimals and writes it back: 12.3456
    // becomes 12.35 in boxes 21 and 6 and in MARTYR_Z.
    D().AFFICHER_MARTYR();
    EXPECT_EQ(t(21), "12.35");
    EXPECT_EQ(t(6), "12.35");
    EXPECT_FLOAT_EQ(reglages.MARTYR_Z, 12.35f);
}

TEST_F(DialogueBrut, CradleConsigneAndCylinderClicks) {
    ombrix::test::lptav_fenetre().combo("TYP_C").set_list_index(0);
    // The tick goes through, but kinematics index 0 refuses the cradle: BRUT_BERCEAU stays 0 and
    // box 17 stays disabled.
    B().check("OPT_BERCEAU").user_click();
    EXPECT_TRUE(B().check("OPT_BERCEAU").checked());
    EXPECT_EQ(reglages.BRUT_BERCEAU, 0) << "refused on the plain machine";
    EXPECT_FALSE(p(17).enabled());
    ombrix::test::lptav_fenetre().combo("TYP_C").set_list_index(4);
    // The box is already ticked from the click above, so the first click clears it and the second
    // ticks it under index 4, which accepts.
    B().check("OPT_BERCEAU").user_click();  // cleared
    B().check("OPT_BERCEAU").user_click();  // ticked again
    EXPECT_EQ(reglages.BRUT_BERCEAU, -1);
    EXPECT_TRUE(p(17).enabled());

    // Ticking OPT_CONSIGNE enables boxes 33 and 34; clearing it disables box 33 again.
    B().check("OPT_CONSIGNE").set_checked(true);
    EXPECT_TRUE(p(33).enabled());
    EXPECT_TRUE(p(34).enabled());
    B().check("OPT_CONSIGNE").set_checked(false);
    EXPECT_FALSE(p(33).enabled());

    // Ticking then clearing the cylinder still answers "ok+"; cancelling keeps the mode.
    jauge([](Form& f) {
        f.check("OPT_REVOL").user_click();
        f.check("OPT_REVOL").user_click();
        f.button("quitter").user_click();
    });
    // ok_relire even though the two clicks leave the cylinder tick as it was.
    EXPECT_EQ(D().etat().retour, RetourDialogue::ok_relire);
    jauge([](Form& f) {
        f.check("OPT_REVOL").user_click();
        f.button("annuler").user_click();
    });
    EXPECT_NE(job.MODE_REVOL, 0);
}

// IMASET moves the focus to ima_opom only once DEMARRAGE is 0 and the picture is shown.
TEST_F(DialogueBrut, ImasetNeedsTheShownPictureAndTheReadyWindow) {
    p(3).set_focus();
    etat_fenetre.DEMARRAGE = -1;
    D().IMASET();
    EXPECT_TRUE(p(3).has_focus()) << "main window still starting";
    etat_fenetre.DEMARRAGE = 0;
    job.MODE_TOUR = -1;
    // ENEB must run first so that the lathe layout hides the picture before IMASET looks at it.
    D().ENEB();
    p(3).set_focus();
    D().IMASET();
    EXPECT_TRUE(p(3).has_focus()) << "picture hidden on lathe jobs";
    job.MODE_TOUR = 0;
    D().ENEB();
    D().IMASET();
    EXPECT_TRUE(B().picture("ima_opom").has_focus());
}

TEST_F(DialogueBrut, OriginPictureDrawsThePlateOrTheVice) {
    reglages.COULEUR_MARTYR = 12;  // red in the palette
    D().ENEB();
    PictureBox& ima = B().picture("ima_opom");
    // The client size in pixels; the ASSERT keeps the sampled points at x = 12, 14 and w - 14
    // inside the picture.
    const int w = ima.client_px_w(), h = ima.client_px_h();
    ASSERT_GT(w, 40);
    // The plate spans the width just above the table.
    EXPECT_EQ(ima.point(w / 2, h - 15), int64_t(rgb(255, 0, 0)));
    EXPECT_EQ(ima.point(12, h - 15), int64_t(rgb(255, 0, 0)));
    // 5 pixels up is the table, 15 pixels up the plate.
    EXPECT_EQ(ima.point(w / 2, h - 5), int64_t(rgb(128, 128, 128))) << "the table";
    // The colour is changed before the vice click, so the plate drawn on the way back must use the
    // new one.
    reglages.COULEUR_MARTYR = 9;  // blue
    B().option("opt_etau", 1).user_click();
    // No plate: the stock's foot sits lower, between two jaws.
    EXPECT_EQ(ima.point(14, h - 25), int64_t(rgb(255, 0, 0))) << "left jaw";
    EXPECT_EQ(ima.point(w - 14, h - 25), int64_t(rgb(255, 0, 0))) << "right jaw";
    // With the vice drawn, the spot the plate used does not show the new plate colour.
    EXPECT_NE(ima.point(w / 2, h - 15), int64_t(rgb(0, 0, 255)));
    B().option("opt_etau", 0).user_click();
    EXPECT_EQ(ima.point(w / 2, h - 15), int64_t(rgb(0, 0, 255)))
        << "the plate in its palette colour";
}

// The settings record reads and writes the window's own dialog, and only while it lives:
// a "BRUT" line read after it has gone fails as a step.
TEST_F(DialogueBrut, SettingsRecordReachesTheDialogOfTheWindowWhileItLives) {
    // brut_param reads box 1 through the settings record, reaching the dialog of the window.
    B().text("param", 1).set_text("123");
    EXPECT_EQ(controles::brut_param(ombrix::test::formes(), 1), "123");
    // Writing through the record under "BRUT" lands in the dialog's box 0.
    ombrix::test::formes().set_texte("BRUT", "param", 0, "45");
    EXPECT_EQ(t(0), "45");
    // Destroying the dialog: looking up "BRUT" now throws StepError, and suite::step catches it
    // and returns false, recording the failed step that echecs_attendus_ declares.
    brut_.reset();
    EXPECT_THROW(ombrix::test::voisins_factices().formes().par_nom("BRUT"), suite::StepError);
    EXPECT_FALSE(suite::step([] { (void)controles::brut_param(ombrix::test::formes(), 1); }));
    echecs_attendus_ = {"brut_tests.cpp: the window has no stock dialog"};
}

}  // namespace

}  // namespace test_brut
