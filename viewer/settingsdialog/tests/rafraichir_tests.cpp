// The refresh of dependent captions and states.
#include "fixture.hpp"
#include "ombrix/catalogue.hpp"

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/unites.hpp"

using namespace ombrix;
using namespace ombrix::test;
using namespace suite::forms;

namespace {

// Reads whether a control of the settings dialog is enabled, by name and array index; -1 is the
// index passed for the controls used without one.
bool actif(const char* n, int i = -1) {
    return ombrix::test::config_fenetre().control(n, i).enabled();
}
// Same lookup as actif, but returns whether the control is visible.
bool vu(const char* n, int i = -1) {
    return ombrix::test::config_fenetre().control(n, i).visible();
}

// A preset button is pressed only when its sample font matches the font of one of the BTFT
// buttons. Pressing it must not change POLICE_1_CHOISIE. BTFT's font also feeds the tooltip and
// the font of Label3(62).
TEST_F(ConfigTest, PresetFontButtonsArePressedWhenTheyMatch) {
    C().button("BTFT").set_font_name("Arial");
    C().button("BTFT2").set_font_name("Nothing Like It");
    reglages.POLICE_1_CHOISIE = 3;
    D().RAFRAICHIR_CONFIG();
    EXPECT_TRUE(C().button("bt_pol", 0).value());
    EXPECT_FALSE(C().button("bt_pol", 1).value());
    for (int k = 10; k <= 15; ++k) EXPECT_FALSE(C().button("bt_pol", k).value()) << k;
    EXPECT_EQ(reglages.POLICE_1_CHOISIE, 3) << "pressing chooses nothing";
    EXPECT_EQ(C().button("BTFT").tool_tip(), "Police GRANDS compteurs : Arial");
    EXPECT_EQ(C().label("Label3", 62).tool_tip(), "Police GRANDS compteurs : Arial");
    EXPECT_EQ(C().label("Label3", 62).font().name, "Arial");
    // Two samples of one font are both pressed (bt_pol(10) and bt_pol(15) carry Arial).
    C().button("BTFT2").set_font_name("Arial");
    D().RAFRAICHIR_CONFIG();
    EXPECT_TRUE(C().button("bt_pol", 10).value());
    EXPECT_TRUE(C().button("bt_pol", 15).value());
    EXPECT_EQ(C().button("POLIC").caption(),
              "Police sérigraphie\n" + C().button("POLIC").font().name);
}

// Floating origin (MODE_MACHINE -1) moves the end-of-job choice from opt_fin(0) to opt_fin(6) and
// greys the homing controls. Only param(51) gains from it: leaving the mode greys that box again
// and paints it grey (192, 192, 192).
TEST_F(ConfigTest, FloatingOriginMovesTheEndOfJobAndGreysHoming) {
    C().option("opt_fin", 0).set_value(true);
    reglages.MODE_MACHINE = -1;
    D().RAFRAICHIR_CONFIG();
    EXPECT_TRUE(C().option("opt_fin", 6).value());
    EXPECT_FALSE(actif("opt_fin", 0));
    EXPECT_FALSE(actif("affrel", 3));
    EXPECT_FALSE(actif("Frame8"));
    EXPECT_FALSE(actif("OPT", 13));
    EXPECT_FALSE(actif("XYZA", 2));
    EXPECT_TRUE(actif("param", 51)) << "the Z+ limit box serves the floating origin";
    reglages.MODE_MACHINE = 0;
    D().RAFRAICHIR_CONFIG();
    EXPECT_TRUE(actif("opt_fin", 0));
    EXPECT_FALSE(actif("param", 51));
    EXPECT_EQ(C().text("param", 51).back_color(), rgb(192, 192, 192));
}

// 3 axes enable no rotary homing, 4 enable the A row, 5 enable the C row as well.
TEST_F(ConfigTest, AxisCountEnablesTheRotaryHoming) {
    struct Cas {
        int axes;
        bool a, c;
    };
    for (Cas k : {Cas{3, false, false}, Cas{4, true, false}, Cas{5, true, true}}) {
        reglages.NB_AXES = k.axes;
        D().RAFRAICHIR_CONFIG();
        EXPECT_EQ(actif("OPT", 59), k.a) << k.axes;
        EXPECT_EQ(actif("INV_OMA"), k.a) << k.axes;
        EXPECT_EQ(actif("INV_OMC"), k.c) << k.axes;
    }
    // NB_AXES is still 5 from the loop's last case, so greying INV_OMC here is down to the
    // floating origin alone.
    reglages.MODE_MACHINE = -1;
    D().RAFRAICHIR_CONFIG();
    EXPECT_FALSE(actif("INV_OMC"));
}

// With no output pin for M04 (mask 0), OPT(12) stays greyed even though it is checked, and so do
// param(15) and OPT(35). Mask 4 is 2^(3 - 1), the third entry, and it enables the row.
TEST_F(ConfigTest, SpindleDelayNeedsAnOutputPin) {
    C().check("OPT", 12).set_checked(true);
    D().RAFRAICHIR_CONFIG();
    EXPECT_FALSE(actif("OPT", 12));
    EXPECT_FALSE(actif("param", 15));
    EXPECT_FALSE(actif("OPT", 35));
    reglages.MASQUE_SORTIE_M04 = 4;
    D().RAFRAICHIR_CONFIG();
    EXPECT_TRUE(actif("OPT", 12));
    EXPECT_TRUE(actif("param", 55));
}

// With the tool changed on a point (affrel(2)), the four clearance rows show in two cases here:
// type 4 with no lathe job, or type 2 with an empty macro and no lathe job. A lathe job hides them
// in every case. The macro box param(59) is active for type 2 only.
TEST_F(ConfigTest, ChangerTypeDecidesTheMacroAndClearanceRows) {
    C().option("affrel", 2).set_value(true);
    struct Cas {
        int t;
        const char* macro;
        bool lathe, macro_actif, rangee;
    };
    const Cas cas[] = {
        {4, "X+20", false, false, true}, {2, "X+20", false, true, false},
        {2, "", false, true, true},      {2, "", true, true, false},
        {4, "", true, false, false},
    };
    for (const Cas& k : cas) {
        reglages.TYPE_CHARGEUR = int16_t(k.t);
        job.MODE_TOUR = k.lathe ? -1 : 0;
        C().text("param", 59).set_text(k.macro);
        D().RAFRAICHIR_CONFIG();
        EXPECT_EQ(actif("param", 59), k.macro_actif) << k.t << k.macro;
        for (auto [n, i] : {std::pair{"Label3", 39}, {"param", 48}, {"Label3", 38}, {"param", 47}})
            EXPECT_EQ(vu(n, i), k.rangee)
                << n << i << " type " << k.t << " macro '" << k.macro << "'";
    }
}

// The changer panel Picture1 and the rotary picture show for type 3 and not for type 0.
TEST_F(ConfigTest, ChangerPanelAndRotaryMagazine) {
    reglages.TYPE_CHARGEUR = 0;
    D().RAFRAICHIR_CONFIG();
    EXPECT_FALSE(vu("Picture1"));
    EXPECT_FALSE(vu("IMA_ROT"));
    reglages.TYPE_CHARGEUR = 3;
    D().RAFRAICHIR_CONFIG();
    EXPECT_TRUE(vu("Picture1"));
    EXPECT_TRUE(vu("IMA_ROT"));
    // A lathe job hides only the panel: IMA_ROT keeps its own visible flag.
    job.MODE_TOUR = -1;
    D().RAFRAICHIR_CONFIG();
    EXPECT_FALSE(vu("Picture1"));
    EXPECT_TRUE(vu("IMA_ROT")) << "its own state, out of sight in the hidden panel";
}

// A lathe job rewrites the clearance and end captions without the Z letter, shows "ZX" for the
// XYZA(2) order, and hides or greys the milling rows. Clearing MODE_TOUR brings the Z captions and
// rows back.
TEST_F(ConfigTest, LatheJobCaptionsAndRows) {
    job.MODE_TOUR = -1;
    D().RAFRAICHIR_CONFIG();
    EXPECT_EQ(C().label("Label3", 5).caption(), "[Dégagement] [Hauteur MANDRIN]");
    EXPECT_EQ(C().option("opt_fin", 6).caption(), "OP+ ");
    EXPECT_FALSE(vu("param", 22));
    EXPECT_FALSE(vu("OPT", 5));
    EXPECT_FALSE(actif("OPT", 2));
    EXPECT_FALSE(vu("opt_fin", 1));
    EXPECT_EQ(C().option("XYZA", 2).caption(), "ZX");
    job.MODE_TOUR = 0;
    D().RAFRAICHIR_CONFIG();
    EXPECT_EQ(C().label("Label3", 5).caption(), TXT(3094) + "  ZSECUR");
    EXPECT_EQ(C().option("opt_fin", 6).caption(), "OP+ Z");
    EXPECT_TRUE(vu("param", 22));
    EXPECT_TRUE(actif("OPT", 2));
}

// A cutter job hides the Z end position and the Z boxes, but leaves opt_fin(1) visible.
TEST_F(ConfigTest, CutterJobHidesTheZRowsAndEndPositions) {
    job.MODE_CUT3D = -1;
    D().RAFRAICHIR_CONFIG();
    EXPECT_FALSE(vu("opt_fin", 6));
    EXPECT_FALSE(vu("param", 21));
    EXPECT_FALSE(vu("param", 7));
    EXPECT_TRUE(vu("opt_fin", 1));
}

// The check handlers grey the other two layout options as soon as one is checked, without a call
// to RAFRAICHIR_CONFIG. Unchecking it frees them again.
TEST_F(ConfigTest, MachineLayoutOptionsExcludeEachOther) {
    D().RAFRAICHIR_CONFIG();
    EXPECT_TRUE(actif("OPT", 41) && actif("OPT", 42) && actif("OPT", 43));
    C().check("OPT", 43).set_checked(true);
    EXPECT_FALSE(actif("OPT", 41));
    EXPECT_FALSE(actif("OPT", 42));
    EXPECT_TRUE(actif("OPT", 43));
    C().check("OPT", 43).set_checked(false);
    C().check("OPT", 41).set_checked(true);
    EXPECT_FALSE(actif("OPT", 43));
}

// The caption is built from the stored settings and the job's Z extent; the text of param(16)
// plays no part. Floating origin with COURSE_Z 80 changes the figure from 66 to 45.
TEST_F(ConfigTest, ClearanceHeightCaptionFromTheStoredValues) {
    reglages.BRUT_P24 = 100;
    reglages.CONFIG_P16 = 3;
    reglages.Z_PIECE = 10;
    job.ETENDUE_Z = 20;
    C().text("param", 16).set_text("50");  // the box is not read
    D().RAFRAICHIR_CONFIG();
    EXPECT_EQ(C().check("OPT", 5).caption(), TXT(3095) + " (" + FORMAT_COTE(66) + ")");
    reglages.MODE_MACHINE = -1;
    reglages.COURSE_Z = 80;
    D().RAFRAICHIR_CONFIG();
    EXPECT_EQ(C().check("OPT", 5).caption(), TXT(3095) + " (" + FORMAT_COTE(45) + ")");
}

// Each check or option enables or shows its dependent controls through its own handler. OPT(4)
// with opte(1) enables param(31) and greys param(29) and hides param(30); opte(0) reverses this
// for param(29).
TEST_F(ConfigTest, DuplicationScalesAndBacklashFollowTheirBoxes) {
    D().RAFRAICHIR_CONFIG();  // duplication is off by design
    EXPECT_FALSE(actif("btremplir"));
    EXPECT_FALSE(actif("param", 0));
    C().check("OPT", 2).set_checked(true);
    EXPECT_TRUE(actif("btremplir"));
    EXPECT_TRUE(actif("lcopy", 6));
    C().check("OPT", 4).set_checked(true);
    C().option("opte", 1).set_value(true);
    EXPECT_TRUE(actif("param", 31));
    EXPECT_FALSE(actif("param", 29));
    EXPECT_FALSE(vu("param", 30));
    C().option("opte", 0).set_value(true);
    EXPECT_TRUE(actif("param", 29));
    EXPECT_TRUE(vu("param", 29));
    C().check("OPT", 22).set_checked(true);
    EXPECT_TRUE(actif("opt_bs", 1));
}

// affrel(2) enables the point's row, the magazine position and the clearance label; a lathe job
// greys Label3(38) again after a refresh.
TEST_F(ConfigTest, ToolChangeOnAPointEnablesItsRow) {
    D().RAFRAICHIR_CONFIG();  // the tool is changed in place by design
    EXPECT_FALSE(actif("param", 13));
    EXPECT_FALSE(actif("L_OPT28"));
    C().option("affrel", 2).set_value(true);
    EXPECT_TRUE(actif("param", 13));
    EXPECT_TRUE(actif("pos_mag", 3));
    EXPECT_TRUE(actif("Label3", 38));
    job.MODE_TOUR = -1;
    D().RAFRAICHIR_CONFIG();
    EXPECT_FALSE(actif("Label3", 38));
}

}  // namespace
