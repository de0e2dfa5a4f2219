// The axis table: axis count, resolution, speeds, kinds of the 4th and 5th axis, copy.
#include "lpt_fixture.hpp"
#include "ombrix/fiche_reglages.hpp"

using namespace lpt_test;

namespace {

// Fills the three speed fields in X, Y, Z order; they sit at param indexes 2, 1 and 0.
void vitesses(Form& f, const char* x, const char* y, const char* z) {
    f.text("param", 2).set_text(x);
    f.text("param", 1).set_text(y);
    f.text("param", 0).set_text(z);
}

}  // namespace

// List index n selects n + 2 axes, so index 1 gives 3. The maximum speed is the largest counted
// axis speed, here Z's 5000.
TEST_F(PortDialog, AxisCountShowsRowsAndZCountsOutsideLathe) {
    vitesses(L(), "1000", "1200", "5000");
    liste("l_nax").set_list_index(1);
    EXPECT_EQ(reglages.NB_AXES, 3);
    EXPECT_TRUE(L().control("param", 12).visible());
    EXPECT_FALSE(L().control("param", 3).visible());
    EXPECT_FLOAT_EQ(reglages.VITESSE_MAXI, 5000);
    EXPECT_FLOAT_EQ(reglages.VITESSE_CONSIGNE, 5000);

    liste("l_nax").set_list_index(0);
    EXPECT_FALSE(L().control("param", 12).visible());
    // 1200 is already the field's text, so 1100 is the write that changes it. With two axes the
    // maximum is max(1000, 1100) = 1100.
    L().text("param", 1).set_text("1200");  // any change recomputes the maximum
    L().text("param", 1).set_text("1100");
    EXPECT_FLOAT_EQ(reglages.VITESSE_MAXI, 1100) << "Z no longer counts with two axes";

    // MODE_TOUR -1 is lathe mode; moving the axis list away and back applies it again.
    job_.MODE_TOUR = -1;
    liste("l_nax").set_list_index(1);
    liste("l_nax").set_list_index(0);
    EXPECT_TRUE(L().control("param", 12).visible()) << "lathe mode shows the Z row";
    EXPECT_TRUE(L().control("in_inv", 5).visible());
    liste("l_nax").set_list_index(3);
    L().text("param", 0).set_text("9000");
    EXPECT_FLOAT_EQ(reglages.VITESSE_MAXI, 1100) << "lathe mode leaves Z out";
    EXPECT_TRUE(L().control("OPT_2Z").visible());
    EXPECT_TRUE(L().control("TYP_C").visible());
}

TEST_F(PortDialog, FourthAxisKindDecidesUnitAndMaximum) {
    liste("l_nax").set_list_index(2);
    vitesses(L(), "2000", "2000", "2000");
    // Index 0 of LST_A makes A rotary (A_ROTATIF -1). Its field is a frequency, stored as typed
    // and kept out of the maximum.
    liste("LST_A").set_list_index(0);
    L().text("param", 5).set_text("200000");
    EXPECT_EQ(reglages.VITESSE_MAXI_A, 200000);
    EXPECT_EQ(reglages.A_ROTATIF, -1);
    EXPECT_FLOAT_EQ(reglages.VITESSE_MAXI, 2000) << "a rotary axis's frequency is no feed";
    EXPECT_TRUE(L().control("eticHA").visible());
    EXPECT_EQ(L().control("param", 5).fore_color(), couleurs_lpt::Rotatif);

    // With mm/s and a factor of 60, the rotary field still reads 100 as 100. Switching A to linear
    // reads the same text as 100 × 60 = 6000, which then tops the 2000 of X, Y and Z.
    reglages.UNITE_AVANCE = "mm/s";
    reglages.FACTEUR_VITESSE = 60;
    L().text("param", 5).set_text("100");
    EXPECT_EQ(reglages.VITESSE_MAXI_A, 100) << "Hz take no unit factor";
    liste("LST_A").set_list_index(1);
    EXPECT_EQ(reglages.A_ROTATIF, 0);
    EXPECT_EQ(reglages.VITESSE_MAXI_A, 6000) << "the same text read again as a feed";
    EXPECT_FLOAT_EQ(reglages.VITESSE_MAXI, 6000);
    EXPECT_FALSE(L().control("eticHA").visible());
    EXPECT_EQ(L().control("in_inv", 13).fore_color(), couleurs_lpt::Lineaire);
}

// With every counted speed at 0, the maximum is held at 60.
TEST_F(PortDialog, AllSpeedsZeroGiveTheFloorOf60) {
    liste("l_nax").set_list_index(3);
    vitesses(L(), "0", "0", "0");
    L().text("param", 5).set_text("0");
    L().text("param", 10).set_text("0");
    EXPECT_FLOAT_EQ(reglages.VITESSE_MAXI, 60);
}

// FACTEUR_REF is the text times FACTEUR_UNITE, kept between 0.001 and 1. "5" gives 1, while "0",
// "-2" and "abc" give 0.001. "1/100" is read as a fraction, and 0.02 × 25.4 = 0.508.
TEST_F(PortDialog, ResolutionOfXIsBounded) {
    struct Cas {
        const char* texte;
        float unite;
        float attendu;
    };
    for (Cas c : {Cas{"0", 1, 0.001f},
                  {"1/100", 1, 0.01f},
                  {"5", 1, 1.0f},
                  {"-2", 1, 0.001f},
                  {"0.02", 25.4f, 0.508f},
                  {"abc", 1, 0.001f}}) {
        reglages.FACTEUR_UNITE = c.unite;
        // A different text goes in first, so each case's text is a change and is read with that
        // case's unit.
        L().text("mmpas").set_text("0.5");
        L().text("mmpas").set_text(c.texte);
        EXPECT_FLOAT_EQ(reglages.FACTEUR_REF, c.attendu) << c.texte;
    }
}

TEST_F(PortDialog, StepsPerTurnAtLeastOne) {
    echecs_attendus_ = {"lpt_axes.cpp: overflow: value does not fit in 32 bits"};
    L().text("param", 3).set_text("3600");
    EXPECT_EQ(reglages.PAS_TOUR_A, 3600);
    // A value of 0 steps per turn is raised to 1, and "400/2" is read as a division, giving 200.
    L().text("param", 3).set_text("0");
    EXPECT_EQ(reglages.PAS_TOUR_A, 1);
    L().text("param", 8).set_text("400/2");
    EXPECT_EQ(reglages.PAS_TOUR_C, 200);
    // A value past 32 bits is refused, and PAS_TOUR_C keeps its last value.
    L().text("param", 8).set_text("99999999999");
    EXPECT_EQ(reglages.PAS_TOUR_C, 200) << "too large for a Long: the value stays";
}

TEST_F(PortDialog, FifthAxisAsSecondZ) {
    liste("l_nax").set_list_index(3);
    // LST_C index 3 makes the fifth axis a second Z. It is linear, so its 7000 counts toward the
    // maximum; index 2 makes it rotary.
    liste("LST_C").set_list_index(3);
    EXPECT_EQ(reglages.C_ROTATIF, 0);
    EXPECT_FALSE(L().control("eticHc").visible());
    EXPECT_EQ(L().control("TYP_C").fore_color(), couleurs_lpt::Lineaire);
    L().text("param", 10).set_text("7000");
    EXPECT_EQ(reglages.VITESSE_C, 7000);
    EXPECT_FLOAT_EQ(reglages.VITESSE_MAXI, 7000);

    liste("LST_C").set_list_index(2);
    EXPECT_EQ(reglages.C_ROTATIF, -1);
    EXPECT_TRUE(L().control("eticHc").visible());
    EXPECT_EQ(L().control("Label3").fore_color(), couleurs_lpt::Rotatif);
    // Back at four axes, the fifth row's frequency label is hidden whatever LST_C holds.
    liste("l_nax").set_list_index(2);
    liste("LST_C").set_list_index(1);
    EXPECT_FALSE(L().control("eticHc").visible()) << "four axes: no 5th row";
}

// cop 0 copies X's resolution and speed only to the linear rows, including C as a second Z. Rotary
// A keeps its 3600 and 50.
TEST_F(PortDialog, CopyXSkipsRotaryAxes) {
    liste("l_nax").set_list_index(3);
    liste("LST_A").set_list_index(0);
    liste("LST_C").set_list_index(3);
    L().text("mmpas").set_text("0.005");
    L().text("param", 2).set_text("3000");
    L().text("param", 3).set_text("3600");
    L().text("param", 5).set_text("50");
    L().button("cop", 0).user_click();
    for (int i : {11, 12, 8}) EXPECT_EQ(L().text("param", i).text(), "0.005") << i;
    for (int i : {1, 0, 10}) EXPECT_EQ(L().text("param", i).text(), "3000") << i;
    EXPECT_EQ(L().text("param", 3).text(), "3600");
    EXPECT_EQ(L().text("param", 5).text(), "50");
    EXPECT_EQ(reglages.VITESSE_C, 3000);
}

TEST_F(PortDialog, MaximumSpeedButtonNeedsAFrequency) {
    liste("l_nax").set_list_index(1);
    vitesses(L(), "2000", "2000", "2000");
    L().button("cop", 2).user_click();
    EXPECT_EQ(L().text("param", 2).text(), "2000") << "no frequency known: nothing changes";
    // Of the frequencies {1000, 500, 0}, X is computed from 500: 500 × 60 × 0.01 = 300. Y and Z,
    // with factors of 0.5, come out at 600.
    D().FREQUENCES_VMAXI = {1000, 500, 0};
    reglages.FACTEUR_REF = 0.01f;
    reglages.FACTEUR_Y = reglages.FACTEUR_Z = 0.5f;
    L().button("cop", 2).user_click();
    EXPECT_EQ(reglages.VITESSE_MAXI_X, 300) << "500 steps/s x 60 x 0.01 mm";
    EXPECT_EQ(reglages.VITESSE_MAXI_Y, 600);
    EXPECT_EQ(reglages.VITESSE_MAXI_Z, 600);
}

// Showing the dialog writes each speed in the feed unit and reads it back. 2000 / 60 = 33.33 shows
// as "33.3" and reads back as 33.3 × 60 = 1998, while 1500 / 60 = 25 comes back exactly.
TEST_F(PortDialog, ShowingRewritesSpeedsInTheFeedUnit) {
    reglages.VITESSE_MAXI_X = 2000;
    reglages.VITESSE_MAXI_Y = 1500;
    reglages.VITESSE_MAXI_Z = 900;
    reglages.UNITE_AVANCE = "mm/s";
    reglages.FACTEUR_VITESSE = 60;
    L().show();
    EXPECT_EQ(L().text("param", 2).text(), "33.3");
    EXPECT_EQ(reglages.VITESSE_MAXI_X, 1998) << "the shown text is read back";
    EXPECT_EQ(reglages.VITESSE_MAXI_Y, 1500);
    EXPECT_EQ(L().control("out_etic", 10).caption(), "Vitesse ( mm/s)");
    L().hide();
}

TEST_F(PortDialog, FocusSelectsTheWholeField) {
    L().text("param", 11).set_text("0.0125");
    // Focus selects all six characters of "0.0125".
    L().text("param", 11).set_focus();
    EXPECT_EQ(L().text("param", 11).sel_length(), 6);
    L().text("mmpas").set_focus();
    EXPECT_EQ(L().text("mmpas").sel_text(), L().text("mmpas").text());
}
