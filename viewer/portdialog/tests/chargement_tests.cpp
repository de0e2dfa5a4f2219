// The dialog's load, activation, OK, cancel and closing, and the "LPT" command around it.
#include "lpt_fixture.hpp"

using namespace lpt_test;

TEST_F(LptTest, LoadFillsListsAndCaptions) {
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
    EXPECT_EQ(FACTEUR_ACCELERATION, 600);
    EXPECT_FALSE(L().control("bt_in_auto").enabled());
    EXPECT_FALSE(L().control("bt_init_in").enabled());
    EXPECT_EQ(L().control("bt_init_in").caption(), "INIT Ulvard");
}
