// Number boxes: what a change does at once, the duplication fill buttons and total.
#include "fixture.hpp"

#include "ombrix/types_rendu.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"

using namespace ombrix;
using namespace ombrix::test;
using namespace suite::forms;

namespace {

// Sets the text of param(k), which runs that box's change handler.
void boite(int k, const std::string& t) {
    ombrix::test::config_fenetre().text("param", k).set_text(t);
}
std::string lue(int k) { return ombrix::test::config_fenetre().text("param", k).text(); }

TEST_F(ConfigTest, SmoothingFactorRoundedAndBounded) {
    struct Cas {
        const char* texte;
        int16_t facteur;
    };
    for (Cas k : {Cas{"2.5", 2}, Cas{"3.5", 3}, Cas{"-1", 0}, Cas{"", 0}, Cas{"1,5", 2}}) {
        boite(61, "9");
        boite(61, k.texte);
        EXPECT_EQ(reglages.FACTEUR_LISSAGE, k.facteur) << k.texte;
    }
    // Box 75 sets the renderer's table margin; "3" is expected to store 0.8.
    rendu_.etat.choix.MARGE_TABLE = 0;
    boite(75, "3");
    EXPECT_FLOAT_EQ(rendu_.etat.choix.MARGE_TABLE, 0.8f);
}

// Any text in param(58), a lone blank included, greys the preset orders XYZA(0..4) and the
// inversion check. Only an empty box enables them again.
TEST_F(ConfigTest, CustomAxisSequenceGreysThePresetOrders) {
    boite(58, "Z");
    for (int k = 0; k <= 4; ++k) EXPECT_FALSE(C().option("XYZA", k).enabled()) << k;
    EXPECT_FALSE(C().check("Opt_INV_xyz").enabled());
    boite(58, " ");
    EXPECT_FALSE(C().option("XYZA", 0).enabled()) << "a blank is text";
    boite(58, "");
    for (int k = 0; k <= 4; ++k) EXPECT_TRUE(C().option("XYZA", k).enabled()) << k;
    EXPECT_TRUE(C().check("Opt_INV_xyz").enabled());
}

// The box rewrites its own text: 5 becomes 1.0 and 0.1 becomes 0.2, and the comma in 0,25 is shown
// as a point.
TEST_F(ConfigTest, SmoothingResolutionBoundedInTheBox) {
    boite(27, "5");
    EXPECT_EQ(lue(27), "1.0");
    boite(27, "0,25");
    EXPECT_EQ(lue(27), "0.25");
    boite(27, "0.1");
    EXPECT_EQ(lue(27), "0.2");
}

// Box 5 sets no redraw mark while no dialog is open. With DIALOGUE_OUVERT set, only the first list
// of boxes asks for a redraw.
TEST_F(ConfigTest, BoxesThatAskForARedrawWhileTheSettingsAreOpen) {
    boite(5, "300");
    EXPECT_EQ(etat_fenetre.MARQUE_REDESSIN, 0);
    etat_fenetre.DIALOGUE_OUVERT = -1;
    for (int k : {0, 3, 5, 8, 29, 37, 62}) {
        etat_fenetre.MARQUE_REDESSIN = 0;
        boite(k, "7" + std::to_string(k));
        EXPECT_EQ(etat_fenetre.MARQUE_REDESSIN, -1) << k;
    }
    for (int k : {4, 9, 28, 38, 61}) {
        etat_fenetre.MARQUE_REDESSIN = 0;
        boite(k, "7" + std::to_string(k));
        EXPECT_EQ(etat_fenetre.MARQUE_REDESSIN, 0) << k;
    }
}

// SS_CUT(1) sets the blade index to 1, and boxes 93 and 94 give its X and Y offsets.
TEST_F(ConfigTest, CutterOffsetsFollowTheirBoxes) {
    C().option("SS_CUT", 1).set_value(true);
    boite(93, "1.5");
    boite(94, "-2");
    EXPECT_EQ(reglages.LAME_CUTTER.indice, 1);
    EXPECT_EQ(reglages.LAME_CUTTER.x, 1.5f);
    EXPECT_EQ(reglages.LAME_CUTTER.y, -2.0f);
}

TEST_F(ConfigTest, ChangerMacroRefreshes) {
    C().option("affrel", 2).set_value(true);
    reglages.TYPE_CHARGEUR = 2;
    boite(59, "X+20");
    EXPECT_FALSE(C().label("Label3", 39).visible());
    boite(59, "");
    EXPECT_TRUE(C().label("Label3", 39).visible());
}

// The box is shown first so that it can take focus; the selection then covers all 4 characters of
// "12.5".
TEST_F(ConfigTest, FocusSelectsTheWholeText) {
    C().show();
    boite(7, "12.5");
    C().text("param", 7).set_focus();
    EXPECT_EQ(C().text("param", 7).sel_start(), 0);
    EXPECT_EQ(C().text("param", 7).sel_length(), 4);
}

// The total is count X times count Y: an empty X counts 0, "2,5" counts 2 so 2 × 2 gives 4, and 1
// takes the singular.
TEST_F(ConfigTest, DuplicationTotal) {
    struct Cas {
        const char *x, *y, *libelle;
    };
    for (Cas k : {Cas{"2", "3", " 6 exemplaires"}, Cas{"1", "1", " 1 exemplaire"},
                  Cas{"", "3", " 0 exemplaires"}, Cas{"2,5", "2", " 4 exemplaires"}}) {
        boite(0, k.x);
        boite(1, k.y);
        EXPECT_EQ(C().label("totalex").caption(), k.libelle) << k.x << " x " << k.y;
    }
    // Any box updates it.
    C().label("totalex").set_caption("?");
    boite(75, "9");
    EXPECT_EQ(C().label("totalex").caption(), " 4 exemplaires");
}

// btajuster sets each step to extent plus spacing: 100 + 10 = 110 and 50 + 10 = 60. btremplir
// fills the counts from the stored travel. With zero extent and zero spacing it writes 99999 and a
// step of 0.0.
TEST_F(ConfigTest, DuplicationFillButtons) {
    job.ETENDUE_X = 100;
    job.ETENDUE_Y = 50;
    boite(46, "10");
    boite(0, "7");
    C().button("btajuster").user_click();
    EXPECT_EQ(lue(2), "110.0");
    EXPECT_EQ(lue(3), "60.0");
    EXPECT_EQ(lue(0), "7") << "the counts stay";
    reglages.VALEUR_333 = 333;
    reglages.COURSE_Y = 200;
    C().button("btremplir").user_click();
    EXPECT_EQ(lue(0), "3");
    EXPECT_EQ(lue(1), "3");
    reglages.ORIGINE_X = 388;  // beyond the travel: Int(-0.5) = -1
    C().button("btremplir").user_click();
    EXPECT_EQ(lue(0), "-1");
    reglages.ORIGINE_X = 0;
    job.ETENDUE_X = 0;
    boite(46, "0");
    C().button("btremplir").user_click();
    EXPECT_EQ(lue(0), "99999");
    EXPECT_EQ(lue(2), "0.0");
}

}  // namespace
