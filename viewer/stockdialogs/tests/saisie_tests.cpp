// The stock dialog's boxes and keys, the tool-gauge grid and the kinematics list.
#include "fixture_brut.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"

namespace test_brut {

namespace {

// Typing into param(2) copies the text to its mirror param(22) and stores the number in
// job.ETENDUE_Z at once; writing into param(22) copies back and stores the same way.
TEST_F(DialogueBrut, MirroredBoxesStoreAsTheyAreTyped) {
    p(2).set_focus();
    B().type_text("12");
    EXPECT_EQ(t(22), "12");
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 12);
    p(22).set_text("7");
    EXPECT_EQ(t(2), "7");
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 7);
    // Plate: param(6) and param(21) follow each other; vice: only ETAU_Z follows.
    p(6).set_text("9");
    EXPECT_EQ(t(21), "9");
    EXPECT_FLOAT_EQ(reglages.MARTYR_Z, 9);
    // With opt_etau set, param(21) stores into ETAU_Z, and param(6) neither follows param(21) nor
    // stores into MARTYR_Z.
    B().option("opt_etau", 1).set_value(true);
    p(21).set_text("25");
    EXPECT_FLOAT_EQ(reglages.ETAU_Z, 25);
    EXPECT_EQ(t(6), "9");
    p(6).set_text("3");
    EXPECT_FLOAT_EQ(reglages.MARTYR_Z, 9) << "nothing stored from param(6) with the vice";
    // The typed value is multiplied by FACTEUR_UNITE before storing: "2" becomes 2 × 25.4 = 50.8.
    reglages.FACTEUR_UNITE = 25.4f;
    p(21).set_text("2");
    EXPECT_FLOAT_EQ(reglages.ETAU_Z, 50.8f);
}

TEST_F(DialogueBrut, LeavingABoxRewritesItsNumber) {
    struct Cas {
        const char* tape;
        const char* attendu;
    };
    // Each case pairs what is typed with what the box shows after the focus leaves: empty gives
    // "0", a comma becomes a point, "1e3" shows as "1.3", and leading and trailing zeros are
    // dropped from "007.50".
    for (Cas c : {Cas{"", "0"}, {"12,5", "12.5"}, {"1e3", "1.3"}, {"007.50", "7.5"}}) {
        p(12).set_focus();
        // Focusing a box marks an entry in progress and selects its whole text; focusing the
        // picture ends the entry.
        EXPECT_TRUE(D().saisie_en_cours());
        EXPECT_EQ(p(12).sel_length(), p(12).length()) << "the whole text is selected";
        p(12).set_text(c.tape);
        p(14).set_focus();
        EXPECT_EQ(t(12), c.attendu) << c.tape;
    }
    B().picture("ima_opom").set_focus();
    EXPECT_FALSE(D().saisie_en_cours());
}

TEST_F(DialogueBrut, ReloadBoxesAnswerOkPlusUntilADoubleClick) {
    // Resetting the answer first means the checks below see only what these boxes set.
    D().etat().retour = RetourDialogue::aucun;
    p(25).set_text("3");
    p(3).set_text("4");
    EXPECT_EQ(D().etat().retour, RetourDialogue::ok_relire);
    p(27).set_text("1");
    EXPECT_EQ(D().etat().retour, RetourDialogue::ok_relire);
    // A double-click answers with the box's text, which is rewritten first, so "1,25" shows as
    // "1.25"; a plain number leaves the answer at aucun, while "ok+" maps to ok_relire.
    p(3).set_text("1,25");
    p(3).user_dbl_click();
    EXPECT_EQ(D().etat().retour, RetourDialogue::aucun)
        << "the double-click answers with the box's text";
    EXPECT_EQ(t(3), "1.25");
    p(3).set_text("ok+");
    p(3).user_dbl_click();
    EXPECT_EQ(D().etat().retour, RetourDialogue::ok_relire) << "a text that is an answer";
}

TEST_F(DialogueBrut, EnterAppliesAndRedisplaysEscOnlyLeaves) {
    // The values are set before ENEB lays the dialog out from them.
    reglages.MARTYR_Z = 6, reglages.BRUT_P24 = 80, job.ETENDUE_Z = 10;
    D().ENEB();
    p(12).set_focus();
    // Changing MARTYR_Z after the layout shows that Enter redisplays from the current settings,
    // with two decimals.
    reglages.MARTYR_Z = 4;  // as a settings change would leave it
    // A result of 0 means the key was consumed; Enter then moves the focus to the picture.
    EXPECT_EQ(B().type_key(key::Return, 0, 13), 0) << "Enter is swallowed";
    EXPECT_EQ(t(21), "4.00");
    EXPECT_EQ(t(23), "66.00");
    EXPECT_TRUE(B().picture("ima_opom").has_focus());
    p(12).set_focus();
    p(12).set_text("5");
    B().type_key(key::Escape, 0, 27);
    EXPECT_EQ(t(12), "5") << "Esc in a box keeps its text";
    EXPECT_TRUE(B().picture("ima_opom").has_focus());
    EXPECT_TRUE(B().loaded());
    // On a lathe job the picture is hidden: the box keeps the focus.
    job.MODE_TOUR = -1;
    D().ENEB();
    p(3).set_focus();
    B().type_key(key::Return, 0, 13);
    EXPECT_TRUE(p(3).has_focus());
}

TEST_F(DialogueBrut, DialogKeys) {
    D().ENEB();
    // F1 is swallowed outside the boxes, not inside.
    B().picture("ima_opom").set_focus();
    // F1 returns 0 when the focus is outside the boxes and is passed through when a box has it.
    EXPECT_EQ(B().type_key(key::F1), 0);
    p(3).set_focus();
    EXPECT_EQ(B().type_key(key::F1), key::F1);
    // A key released in a box only records the key.
    etat_fenetre.TOUCHE_RELACHEE = 0;
    B().key_up(key::A, 1);
    EXPECT_EQ(etat_fenetre.TOUCHE_RELACHEE, key::A);
    EXPECT_TRUE(p(3).has_focus());
    B().key_up(key::A, 0);
    // Esc outside the boxes hides the dialog.
    jauge([](Form& f) {
        f.picture("ima_opom").set_focus();
        f.text("param", 12).set_text("77");
        f.type_key(key::Escape, 0, 27);
    });
    EXPECT_FALSE(B().visible());
    EXPECT_TRUE(modal_.log.size() == 1) << "the dialog was closed by the key, not left open";
    // The character alone runs the continue action.
    B().show();
    p(12).set_text("66");
    B().picture("ima_opom").set_focus();
    // A key_press with character 27 on the picture is cleared to 0, stores param(12)'s 66 into
    // BRUT_P12 and answers ok.
    int16_t a = 27;
    B().on.key_press(a);
    EXPECT_EQ(a, 0);
    EXPECT_FLOAT_EQ(reglages.BRUT_P12, 66);
    EXPECT_EQ(D().etat().retour, RetourDialogue::ok);
}

// --- Tool-gauge grid -----------------------------------------------------------------------

TEST_F(DialogueBrut, GridEditAndNavigation) {
    // The grid is visible only on lathe jobs.
    job.MODE_TOUR = -1;
    jauge([](Form& f) {
        FlexGrid& g = f.grid("GRILL");
        TextBox& tt = f.text("TT");
        EXPECT_TRUE(g.visible());
        EXPECT_EQ(g.text_matrix(0, 0), "Jauges OUTILs");
        EXPECT_EQ(g.text_matrix(0, 1), "DEC X");
        // Showing selects row 16, column 0, a label cell, so text typed into TT changes no cell.
        EXPECT_EQ(g.row(), 16);
        EXPECT_EQ(g.col(), 0);
        EXPECT_FALSE(f.check("OPT_AUTO_Z").visible());
        // Typing before a value cell is chosen changes no cell.
        tt.set_text("x");
        EXPECT_EQ(g.text_matrix(16, 0), "T16");
        // Clicking a value cell gives the editor TT the focus, and typing then writes through to
        // that cell.
        g.user_click_cell(16, 2);
        EXPECT_TRUE(tt.has_focus());
        f.type_text("3.5");
        EXPECT_EQ(g.text_matrix(16, 2), "3.5");
        struct Pas {
            int16_t touche;
            int ligne, colonne;
        };
        // Each step is a key and the cell it should select: Return wraps from row 16 to row 1,
        // column 1, then moves to column 2; Up from row 1 wraps to row 16; Left and Right stay in
        // column 2.
        for (Pas s : {Pas{key::Return, 1, 1},
                      {key::Return, 1, 2},
                      {key::Down, 2, 2},
                      {key::Up, 1, 2},
                      {key::Up, 16, 2},
                      {key::Left, 16, 2},
                      {key::Right, 16, 2}}) {
            EXPECT_EQ(f.type_key(s.touche), 0);
            EXPECT_EQ(g.row(), s.ligne) << s.touche;
            EXPECT_EQ(g.col(), s.colonne) << s.touche;
            // After each move the editor holds the selected cell's text, fully selected.
            EXPECT_EQ(tt.text(), g.text());
            EXPECT_EQ(tt.sel_length(), tt.length());
        }
        EXPECT_EQ(tt.text(), "3.5");
        EXPECT_TRUE(f.enabled());
        // Editing the grid leaves both this form and Pres enabled.
        EXPECT_TRUE(ombrix::test::Pres().enabled());
        g.user_click_cell(5, 2);
        f.type_key(key::Down);
        EXPECT_EQ(g.row(), 6);
        f.button("quitter").user_click();
    });
    // The cells outlive the showing.
    EXPECT_EQ(B().grid("GRILL").text_matrix(16, 2), "3.5");
}

TEST_F(DialogueBrut, GridOutsideLatheJobs) {
    // The test clicks the grid this job hides, which no user can: the editor, hidden with
    // it, refuses the focus at both clicks.
    echecs_attendus_.assign(2, "brut_grille.cpp: TT cannot take the focus now");
    jauge([](Form& f) {
        FlexGrid& g = f.grid("GRILL");
        EXPECT_FALSE(g.visible());
        g.user_click_cell(3, 2);
        TextBox& tt = f.text("TT");
        f.type_text("9");
        EXPECT_EQ(g.text_matrix(3, 2), "") << "column 2 takes text on lathe jobs only";
        f.type_key(key::Down);
        EXPECT_EQ(g.row(), 3) << "arrow keys only select the text";
        EXPECT_EQ(tt.sel_length(), tt.length());
        // Column 1 takes text even off lathe jobs.
        g.user_click_cell(3, 1);
        tt.set_text("4");
        EXPECT_EQ(g.text_matrix(3, 1), "4");
        f.button("annuler").user_click();
    });
}

// --- Kinematics list -----------------------------------------------------------------------

TEST_F(DialogueBrut, KinematicsListFollowsIntoThePortDialog) {
    jauge([](Form& f) {
        // Only focusing the list, with no change of choice, is enough to ask for a reread.
        f.combo("TYP_C").set_focus();
        f.button("quitter").user_click();
    });
    EXPECT_EQ(D().etat().retour, RetourDialogue::ok_relire)
        << "entering the list asks for the job to be read again";
    jauge([](Form& f) {
        // The choice is copied to the port dialog's TYP_C list and to reglages.TYPE_AXE_C.
        f.combo("TYP_C").set_list_index(3);
        f.button("quitter").user_click();
    });
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("TYP_C").list_index(), 3);
    EXPECT_EQ(reglages.TYPE_AXE_C, 3);
    // The next layout takes the port dialog's choice back.
    ombrix::test::lptav_fenetre().combo("TYP_C").set_list_index(5);
    // ENEB takes its list index from the port dialog, so the 5 set there shows here.
    D().ENEB();
    EXPECT_EQ(B().combo("TYP_C").list_index(), 5);
}

}  // namespace

}  // namespace test_brut
