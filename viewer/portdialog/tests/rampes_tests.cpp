// Speed and acceleration ramps, the ramp picture's scale, the machining ratio, preset
// and coupling.
#include "lpt_fixture.hpp"
#include "ombrix/fiche_reglages.hpp"

using namespace lpt_test;

namespace {

// Clears all six SELAX buttons first, so exactly the listed ones among 0..5 end up down; an empty
// list leaves every axis up.
void axes_bas(Form& f, std::initializer_list<int> bas) {
    for (int k = 0; k <= 5; ++k) f.button("SELAX", k).set_value(false);
    for (int k : bas) f.button("SELAX", k).set_value(true);
}

}  // namespace

TEST_F(PortDialog, SpeedSliderFillsTheRampsOfDownAxes) {
    // Each case gives the maximum, the slider position, the expected axis speed and the expected
    // VITESSE_INTERFACE. At 250 of 500, 3000 gives 1500; at the slow end 500, 3000 still gives 3
    // and 60 gives 0.
    struct Cas {
        float vmaxi;
        int position;
        int32_t vitesse;
        int32_t interface;
    };
    for (Cas c : {Cas{3000, 500, 3, 10},
                  {60, 500, 0, 10},
                  {3000, 0, 3000, 3000},
                  {3000, 250, 1500, 1500},
                  {3001, 499, 6, 10}}) {
        reglages.VITESSE_MAXI = c.vmaxi;
        axes_bas(L(), {0});
        // Setting the slider to another value first makes the next set_value a change of value,
        // even when the position equals the previous case's.
        L().slider("vite").set_value(c.position == 0 ? 1 : 0);
        L().slider("vite").set_value(c.position);
        EXPECT_EQ(reglages.VITESSE_AXE[0], c.vitesse) << c.vmaxi << " " << c.position;
        EXPECT_EQ(reglages.CURSEUR_VITESSE_AXE[0], c.position);
        EXPECT_EQ(reglages.VITESSE_INTERFACE, c.interface) << "at least VITESSE_LIMITE (10) and 2";
    }
    // With VITESSE_LIMITE at 0 and a speed of 0 from 60 at position 500, only the floor of 2 is
    // left for VITESSE_INTERFACE.
    reglages.VITESSE_LIMITE = 0;
    reglages.VITESSE_MAXI = 60;
    L().slider("vite").set_value(400);
    L().slider("vite").set_value(500);
    EXPECT_EQ(reglages.VITESSE_INTERFACE, 2);
}

TEST_F(PortDialog, InterfaceSpeedIsTheSlowestConfiguredAxis) {
    reglages.VITESSE_MAXI = 5000;
    liste("l_nax").set_list_index(0);
    // VITESSE_MAXI is set again after the l_nax change, so the slider arithmetic uses 5000
    // whatever that change did.
    reglages.VITESSE_MAXI = 5000;
    reglages.VITESSE_AXE = {100, 4000, 2500, 50, 10, 10};
    axes_bas(L(), {3});
    L().slider("vite").set_value(10);
    // 490 with 5000 gives 5000 × 10 / 500 = 100 for Z. The step at 480 below gives axis 0 a speed
    // of 200, and VITESSE_INTERFACE then follows it.
    L().slider("vite").set_value(490);
    EXPECT_EQ(reglages.VITESSE_AXE[3], 100) << "stored for Z";
    EXPECT_EQ(reglages.VITESSE_INTERFACE, 2500) << "two axes: the smaller of X and Y";
    axes_bas(L(), {0, 3});
    L().slider("vite").set_value(480);
    EXPECT_EQ(reglages.VITESSE_INTERFACE, reglages.VITESSE_AXE[0]);
}

TEST_F(PortDialog, AccelerationSliderAndCoupling) {
    axes_bas(L(), {1});
    L().check("OPT_COUPLER").set_checked(true);
    // Position 7 gives 4200, which fits 600 per step, as the preset's position 1 giving 600 also
    // does. Coupling writes the value to index 2 too.
    L().slider("acce").set_value(7);
    EXPECT_EQ(reglages.ACCEL_AXE[1], 4200);
    EXPECT_EQ(reglages.ACCEL_AXE[2], 4200) << "coupled Y";
    EXPECT_EQ(reglages.CURSEUR_ACCEL_AXE[2], 7);
    EXPECT_FLOAT_EQ(reglages.ACCELERATION_COURANTE, 4200);
    reglages.VITESSE_MAXI = 1000;
    // Position 100 with a maximum of 1000 gives 1000 × 400 / 500 = 800, and the coupled index 2
    // takes it along with the position.
    L().slider("vite").set_value(100);
    EXPECT_EQ(reglages.VITESSE_AXE[2], 800);
    EXPECT_EQ(reglages.CURSEUR_VITESSE_AXE[2], 100);

    L().check("OPT_COUPLER").set_checked(false);
    reglages.VITESSE_AXE[2] = 5;
    reglages.CURSEUR_VITESSE_AXE[2] = 7;
    reglages.AXE_CHOISI = 2;
    // Re-ticking the coupling copies one axis's speed and position onto the other: from index 2 to
    // 1 while AXE_CHOISI is 2, from 1 to 2 otherwise.
    L().check("OPT_COUPLER").set_checked(true);
    EXPECT_EQ(reglages.VITESSE_AXE[1], 5) << "the selected Y wins";
    EXPECT_EQ(reglages.CURSEUR_VITESSE_AXE[1], 7);
    reglages.AXE_CHOISI = 1;
    reglages.VITESSE_AXE[1] = 9;
    L().check("OPT_COUPLER").set_checked(false);
    L().check("OPT_COUPLER").set_checked(true);
    EXPECT_EQ(reglages.VITESSE_AXE[2], 9) << "otherwise X is copied to Y";
}

TEST_F(PortDialog, StepButtonsStopAtTheSliderEnds) {
    // acce runs 1..500 and vite 0..500. A step past either end logs one of these two expected
    // failures and leaves the slider where it was.
    echecs_attendus_ = {"lpt_rampes.cpp: slider value 501 outside 1..500",
                        "lpt_rampes.cpp: slider value -1 outside 0..500"};
    axes_bas(L(), {0});
    L().slider("acce").set_value(500);
    L().button("BT_mp", 1).user_click();
    EXPECT_EQ(L().slider("acce").value(), 500);
    L().button("BT_mp", 0).user_click();
    EXPECT_EQ(L().slider("acce").value(), 499);
    EXPECT_EQ(reglages.CURSEUR_ACCEL_AXE[0], 499);
    L().slider("vite").set_value(0);
    L().button("BT_mp", 3).user_click();
    EXPECT_EQ(L().slider("vite").value(), 0);
    // On vite a larger position is slower, so BT_mp(2) raises 0 to 1.
    L().button("BT_mp", 2).user_click();
    EXPECT_EQ(L().slider("vite").value(), 1) << "slower";
}

TEST_F(PortDialog, RatioSliderAndPreset) {
    L().slider("SLIDEM").set_value(8);
    EXPECT_EQ(L().label("etic", 3).caption(), "20 %");
    axes_bas(L(), {0});
    // The preset puts SLIDEM back to 0 (100 %), sets the down axis's speed position to 475, and
    // sets acce to 1, giving ACCEL_AXE 600.
    L().button("autoSET").user_click();
    EXPECT_EQ(L().slider("SLIDEM").value(), 0);
    EXPECT_EQ(L().label("etic", 3).caption(), "100 %");
    EXPECT_EQ(reglages.CURSEUR_VITESSE_AXE[0], 475);
    EXPECT_EQ(L().slider("acce").value(), 1);
    EXPECT_EQ(reglages.ACCEL_AXE[0], 600);
}

TEST_F(PortDialog, SelectingARampAxisLoadsItsPositions) {
    reglages.CURSEUR_VITESSE_AXE = {10, 20, 30, 40, 50, 60};
    reglages.CURSEUR_ACCEL_AXE = {1, 2, 3, 4, 5, 6};
    reglages.VITESSE_MAXI = 500;
    // With every axis up, clicking SELAX(3) makes it the chosen axis, loads its stored 40 and 4
    // into the sliders and recolours the buttons.
    axes_bas(L(), {});
    L().button("SELAX", 3).user_click();
    EXPECT_EQ(reglages.AXE_CHOISI, 3);
    EXPECT_EQ(L().slider("vite").value(), 40);
    EXPECT_EQ(L().slider("acce").value(), 4);
    EXPECT_EQ(L().button("SELAX", 0).fore_color(), couleurs_lpt::Gris);
    EXPECT_EQ(L().button("SELAX", 4).fore_color(), L().control("LST_A").fore_color());
    EXPECT_EQ(L().label("euz").fore_color(), couleurs_lpt::Lineaire);
    // Another axis pressed while Z is down takes its positions into Z as well.
    L().button("SELAX", 1).user_click();
    EXPECT_EQ(reglages.CURSEUR_VITESSE_AXE[3], 20);
    EXPECT_EQ(reglages.CURSEUR_ACCEL_AXE[3], 2);
    // Releasing a button leaves the sliders alone.
    L().button("SELAX", 3).user_click();
    EXPECT_EQ(L().slider("vite").value(), 20);
    L().button("SELAX", 0).user_click();
    EXPECT_EQ(L().button("SELAX", 0).fore_color(), couleurs_lpt::Lineaire);
    EXPECT_TRUE(L().button("SELAX", 0).font().bold);
    EXPECT_FALSE(L().button("SELAX", 2).font().bold);
}

TEST_F(PortDialog, RampPictureSpansOneAndAHalfTimesTheMaximumByPixels) {
    echecs_attendus_ = {"lpt_rafraichir.cpp: scale height 0 for ima2"};
    auto& p = L().picture("ima2");
    p.move(0, 0, 15 * 120, 15 * 240);  // 120 x 240 pixels
    reglages.VITESSE_MAXI = 3000;
    reglages.AXE_CHOISI = 2;
    reglages.VITESSE_AXE[2] = 5000;
    // The scale maps 0 to the bottom and 3600, 1.2 times the 3000 maximum, to the top, so 3000
    // lands at 240 − 3000 × 240 / 3600 = 40 pixels.
    D().ECHELLE_RAMPE();
    EXPECT_NEAR(p.to_px_y(0), 240, 1e-6) << "speed 0 on the bottom edge";
    EXPECT_NEAR(p.to_px_y(3000), 40, 1e-6) << "the maximum at a sixth of the height";
    EXPECT_NEAR(p.to_px_y(3600), 0, 1e-6);
    EXPECT_EQ(reglages.VITESSE_AXE[2], 3000) << "the selected ramp is capped";

    // A zero maximum logs the scale-height failure that TearDown expects.
    reglages.VITESSE_MAXI = 0;
    reglages.VITESSE_AXE[2] = 40;
    D().ECHELLE_RAMPE();
    EXPECT_EQ(reglages.VITESSE_AXE[2], 0)
        << "a zero maximum: the scale step fails, the cap still runs";

    reglages.VITESSE_MAXI = 1000;
    // Switching Tab1 to tab 3 scales again with the new maximum of 1000, which again lands 40
    // pixels from the top.
    L().tab("Tab1").set_tab(3);
    EXPECT_NEAR(p.to_px_y(1000), 40, 1e-6) << "a tab click scales again";
}
