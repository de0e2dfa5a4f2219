// Settings file lines 311 to 581 on the control models: round trip under both locales,
// files cut at the places where the reader does more than take defaults, hand-edited
// values the controls refuse, and the lines with rules of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "reglages_fixture.hpp"
#include "lignes_311_581.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/palette.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_lignes.hpp"
#include "ombrix/voisins.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace ombrix;
using namespace ombrix::fenetres;
using namespace suite::forms;

namespace {

// Packs a colour as red + 256 × green + 65536 × blue; rvb(255, 0, 255) gives 255 + 16711680 =
// 16711935.
constexpr int32_t rvb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

class Lignes311 : public ReglagesTest<> {
protected:
    // The windows are loaded before the two models are built on them. TearDown releases the models
    // before freeing the windows, the reverse order.
    void SetUp() override {
        ReglagesTest::SetUp();
        charger_fenetres_reglages(ombrix::test::voisins_factices().formes());
        config_ = std::make_unique<ModeleConfig>(ombrix::test::voisins_factices());
        lpt_ = std::make_unique<ModeleLptav>(ombrix::test::voisins_factices());
        // The stock form, as the window's stock dialog gives it.
        stock_ = faire_brut();
        ombrix::test::voisins_factices().formes().poser_brut(stock_.get());
        // The previous modal host is saved so TearDown can put it back.
        prev_ = set_modal_host(&modal_);
        // A webcam is there, so that the golden record's line 423 reads back the same.
        ombrix::test::config_fenetre().combo("liste_WEBCAM").add_item("Webcam");
        ombrix::test::config_fenetre().combo("liste_WEBCAM").set_list_index(0);
    }
    // Steps run in reverse of SetUp: modal host back, models gone before the windows are freed,
    // the stock form last before the base teardown.
    void TearDown() override {
        set_modal_host(prev_);
        lpt_.reset();
        config_.reset();
        liberer_fenetres_reglages(ombrix::test::voisins_factices().formes());
        stock_.reset();
        ReglagesTest::TearDown();
    }
    Form& stock() { return *stock_; }
    // Stock form given to poser_brut; it is held here until TearDown, so it outlives every read in
    // a test.
    std::unique_ptr<Form> stock_;

    // The record's image with the table of lines 311 to 581, then `lignes` over it, cut
    // after line `fin` (0: not cut).
    std::vector<std::string> image(const std::map<int, std::string>& lignes = {}, int fin = 0) {
        auto img = image_reglages(ombrix::test::voisins_factices());
        for (auto& [n, t] : lignes_311_581::lignes()) img[std::size_t(n - 1)] = t;
        for (auto& [n, t] : lignes) img[std::size_t(n - 1)] = t;
        if (fin) img.resize(std::size_t(fin));
        return img;
    }
    void lire(const std::vector<std::string>& img) {
        // An ASSERT inside this helper returns only from the helper, so a failed write still lets
        // the calling test go on.
        ASSERT_TRUE(suite::write_text_lines(fichier(), img));
        LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    }
    void lire_avec(const std::map<int, std::string>& lignes, int fin = 0) {
        lire(image(lignes, fin));
    }

    // Value and text of a control, looked up by form, control name and index (-1 where the control
    // has none).
    static double v(const char* f, const char* c, int i = -1) {
        return controles::valeur(ombrix::test::formes(), f, c, i);
    }
    static std::string t(const char* f, const char* c, int i = -1) {
        return controles::texte(ombrix::test::formes(), f, c, i);
    }

    // Scripted modal host installed in place of the previous one for the whole test.
    ScriptedModalHost modal_;
    ModalHost* prev_ = nullptr;
    std::unique_ptr<ModeleConfig> config_;  // the settings dialog's model, as the window holds it
    std::unique_ptr<ModeleLptav> lpt_;      // the port dialog's model, as the window holds it
};

// ---- Round trip ------------------------------------------------------------------------

class Lignes311Locale : public Lignes311, public ::testing::WithParamInterface<const char*> {};

// Every line from 311 to 581 must come back unchanged after a read and a write; the checks below
// confirm that the values really reached their fields and controls.
TEST_P(Lignes311Locale, ReadThenWriteGivesTheSameLines) {
    // The French locale may be missing on the machine; the test is skipped then rather than
    // failed.
    SUITE_USE_LOCALE_OR_SKIP(GetParam());
    auto img = image();
    lire(img);
    // No message at all: every table value is one the controls accept.
    EXPECT_TRUE(host_.messages().empty());
    auto apres = image_reglages(ombrix::test::voisins_factices());
    for (int n = 311; n <= 581; ++n)
        EXPECT_EQ(apres[std::size_t(n - 1)], img[std::size_t(n - 1)]) << "line " << n;
    // A few fields the lines put back.
    EXPECT_TRUE(ombrix::test::config_fenetre().check("OPT", 41).checked());
    EXPECT_FALSE(ombrix::test::config_fenetre().check("OPT", 42).checked());
    EXPECT_TRUE(ombrix::test::config_fenetre().check("OPT", 43).checked());
    EXPECT_FLOAT_EQ(ombrix::test::camera().VUE_PAN_Z, 12.5f);
    EXPECT_EQ(reglages.CODE_VUE, 2);
    EXPECT_EQ(ombrix::test::config_fenetre().button("POLIC").font().name, "Times New Roman");
    EXPECT_TRUE(ombrix::test::config_fenetre().button("POLIC").font().bold);
    EXPECT_EQ(reglages.AXE_CHOISI, 2);
    EXPECT_EQ(reglages.ACCEL_AXE[3], 2403);
    EXPECT_EQ(reglages.TYPE_AXE_C, 2) << "set by the kinematics list's click";
    EXPECT_EQ(ombrix::test::lptav_fenetre().slider("vite").value(), reglages.CURSEUR_VITESSE_AXE[2])
        << "axis 2 selected again";
    EXPECT_FLOAT_EQ(reglages.FACTEUR_C, DIVISER(reglages.FACTEUR_REF, 1.0 / 200));
    EXPECT_EQ(reglages.NIVEAU_THEME, 7);
    EXPECT_EQ(reglages.COULEUR_FACADE, 15132380);
    EXPECT_EQ(int32_t(ombrix::test::config_fenetre().button("bt_fond", 3).back_color()), 15132380);
    EXPECT_EQ(stock().check("OPT_SAVE_AUTO").value(), 1);
    EXPECT_TRUE(ombrix::test::config_fenetre().option("SS_REP", 2).value());
    EXPECT_FALSE(ombrix::test::config_fenetre().option("SS_REP", 3).value());
    EXPECT_FLOAT_EQ(reglages.POINT_REPERE_X(3), 30.5f);
    EXPECT_FLOAT_EQ(reglages.POINT_REPERE_Y(6), -6);
    EXPECT_EQ(reglages.COULEUR_SURFACE_NON_USINEE, 13);
    EXPECT_EQ(int32_t(ombrix::test::config_fenetre().button("bt_fond", 12).back_color()),
              rvb(255, 0, 255));
    EXPECT_EQ(ombrix::test::config_fenetre().button("BTFT2").font().name, "Arial");
    EXPECT_TRUE(ombrix::test::config_fenetre().button("SSom").value());
}

// Runs the round trip under "C" and "fr_FR.UTF-8", named "C" and "fr" since test names cannot hold
// the dot.
INSTANTIATE_TEST_SUITE_P(Locales, Lignes311Locale, ::testing::Values("C", "fr_FR.UTF-8"),
                         [](const auto& i) { return std::string(i.param) == "C" ? "C" : "fr"; });

// ---- Cut files -------------------------------------------------------------------------

TEST_F(Lignes311, FileEndingBeforeLine340KeepsTheBlockAndDefaultsTheRest) {
    // Line 427's default is index 4, beyond the three loop counts of LST_NB: the list keeps
    // its choice.
    echecs_attendus_ = {"reglages_fichier.cpp: list index 4 outside LST_NB (3 entries)"};
    // A full read first, so the cut read that follows starts from the table's values.
    lire_avec({});
    // The file's axis speeds (lines 72 to 74 and 245 to 247) give the maximum of 3000.
    reglages.VITESSE_MAXI = 3000;
    reglages.VITESSE_MAXI_X = reglages.VITESSE_MAXI_Y = reglages.VITESSE_MAXI_Z = 3000;
    reglages.ACCEL_AXE[0] = 777;
    lire_avec({}, 339);
    EXPECT_TRUE(ombrix::test::config_fenetre().button("POLIC").font().bold)
        << "block 340..367 not read";
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("in_pin", 18).list_index(), 17);
    EXPECT_EQ(reglages.AXE_CHOISI, 2);
    EXPECT_EQ(reglages.ACCEL_AXE[0], 777);
    // Axis 5 takes its defaults, then the end before 466 sets every speed.
    EXPECT_EQ(reglages.ACCEL_AXE[5], 2400);
    EXPECT_EQ(reglages.CURSEUR_ACCEL_AXE[5], 4);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(reglages.CURSEUR_VITESSE_AXE[std::size_t(i)], 475);
        EXPECT_EQ(reglages.VITESSE_AXE[std::size_t(i)], 150);
    }
    EXPECT_EQ(t("lptav", "param", 8), "0.01");
}

struct Coupe {
    int fin;
    bool vitesses, design;
};

class Lignes311Coupe : public Lignes311, public ::testing::WithParamInterface<Coupe> {};

TEST_P(Lignes311Coupe, DefaultsAndResets) {
    const Coupe k = GetParam();
    // A file ending before line 427: its default is index 4, beyond the three loop counts of
    // LST_NB, and the list keeps its choice.
    if (k.fin < 427)
        echecs_attendus_ = {"reglages_fichier.cpp: list index 4 outside LST_NB (3 entries)"};
    // A full read first, then values set by hand that the cut read must either keep or reset.
    lire_avec({});
    reglages.VITESSE_MAXI = 3000;
    reglages.VITESSE_MAXI_X = reglages.VITESSE_MAXI_Y = reglages.VITESSE_MAXI_Z = 3000;
    // MVT_ARRET must equal MVT_TOTAL after any read, whatever the file held.
    reglages.MVT_TOTAL = 1234;
    ombrix::test::config_fenetre().check("OPT", 65).set_checked(true);
    reglages.COULEUR_FACADE = rvb(1, 2, 3);
    ombrix::test::config_fenetre().check("OPT", 35).set_checked(false);
    reglages.REP_DEFAUT = {"a", "b", "c", "d", "e", "f", "g"};
    lire_avec({}, k.fin);
    EXPECT_EQ(reglages.MVT_ARRET, 1234);
    if (k.fin == 301) {
        // The texts the reader leaves in its holder after lines 301, 302 and 303.
        EXPECT_TRUE(ombrix::test::config_fenetre().check("OPT", 35).checked());
        EXPECT_EQ(t("config", "param", 55), "0.0");
        for (const auto& r : reglages.REP_DEFAUT) EXPECT_EQ(r, "");
        // The empty text reaches line 311, which has no default of its own; lines 313 to
        // 315 start from "0.3".
        EXPECT_FALSE(ombrix::test::config_fenetre().check("OPT", 36).checked());
        EXPECT_FALSE(ombrix::test::config_fenetre().check("OPT", 41).checked());
        EXPECT_FALSE(ombrix::test::config_fenetre().check("OPT", 43).checked());
        // A default belongs to its own line: after line 316's, lines 317 and 318 keep theirs.
        EXPECT_FLOAT_EQ(ombrix::test::camera().VUE_PAN_Z, 12.5f);
        EXPECT_EQ(reglages.CODE_VUE, 2);
        EXPECT_EQ(t("config", "param", 62), "0")
            << "line 339's default, shown again by the clearance step";
        // Lines 340 to 367 are not read at all.
        EXPECT_TRUE(ombrix::test::config_fenetre().button("POLIC").font().bold);
        EXPECT_EQ(ombrix::test::config_fenetre().button("POLIC").font().name, "Times New Roman");
        EXPECT_EQ(reglages.AXE_CHOISI, 2);
        EXPECT_EQ(reglages.ACCEL_AXE[3], 2403);
    }
    // Lines 368 to 465.
    if (k.fin <= 367) {
        EXPECT_EQ(t("lptav", "param", 8), "0.01");
        EXPECT_FLOAT_EQ(reglages.FACTEUR_C, DIVISER(reglages.FACTEUR_REF, 0.01));
        EXPECT_EQ(t("lptav", "param", 10), "10000");
        EXPECT_EQ(ombrix::test::config_fenetre().combo("L_VAL").list_index(), 0);
        EXPECT_EQ(ombrix::test::config_fenetre().combo("LST_NB").list_index(), 2)
            << "default 4 is beyond the list";
        EXPECT_TRUE(ombrix::test::config_fenetre().check("OPT", 69).checked());
        EXPECT_FLOAT_EQ(reglages.BRUT_P32, 15);
        EXPECT_EQ(t("config", "param", 69), "0");
        EXPECT_EQ(t("config", "MACRO_RUN", 0), "");
        EXPECT_TRUE(ombrix::test::config_fenetre().check("OPT", 79).checked())
            << "line 476's 1 reaches 477";
        EXPECT_EQ(reglages.TAUX_POURCENT, 100);
    }
    // The speed defaults after 466.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(reglages.CURSEUR_VITESSE_AXE[std::size_t(i)],
                  k.vitesses ? 475 : (i < 5 ? 450 - i : 425))
            << i;
        EXPECT_EQ(reglages.VITESSE_AXE[std::size_t(i)],
                  k.vitesses ? 150 : (i < 5 ? 1000 + 100 * i : 1500))
            << i;
    }
    // The ima2 picture's scale of 3600 and -3600 is checked only when the speed defaults ran.
    if (k.vitesses) {
        EXPECT_FLOAT_EQ(float(ombrix::test::lptav_fenetre().picture("ima2").scale_top()), 3600);
        EXPECT_FLOAT_EQ(float(ombrix::test::lptav_fenetre().picture("ima2").scale_height()), -3600);
    }
    // The design defaults after 483.
    if (k.design) {
        EXPECT_EQ(reglages.COULEUR_FACADE, rvb(225, 251, 255));
        EXPECT_EQ(int32_t(ombrix::test::config_fenetre().button("bt_fond", 3).back_color()),
                  rvb(198, 203, 218));
        EXPECT_EQ(ombrix::test::config_fenetre().slider("param81").value(), 6);
        EXPECT_EQ(ombrix::test::config_fenetre().slider("param82").value(), -3);
        EXPECT_EQ(reglages.NIVEAU_THEME, 8);
        EXPECT_EQ(ombrix::test::config_fenetre().combo("ARR_PLAN").list_index(), 2);
        EXPECT_FALSE(ombrix::test::config_fenetre().check("OPT", 65).checked());
        EXPECT_FALSE(ombrix::test::config_fenetre().check("OPT", 92).checked());
        EXPECT_EQ(ombrix::test::config_fenetre().button("BTFT").font().name, "Courier New")
            << "fonts are not part of it";
    } else {
        EXPECT_EQ(reglages.COULEUR_FACADE, 15132380);
        EXPECT_EQ(reglages.NIVEAU_THEME, 7);
        EXPECT_EQ(ombrix::test::config_fenetre().slider("param81").value(), 6);
        EXPECT_EQ(ombrix::test::config_fenetre().combo("ARR_PLAN").list_index(), 3);
        EXPECT_TRUE(ombrix::test::config_fenetre().check("OPT", 92).checked());
    }
    // Lines 516 to 581 take their defaults in every case.
    EXPECT_EQ(int32_t(ombrix::test::config_fenetre().button("bt_fond", 5).back_color()), 0);
    EXPECT_EQ(int32_t(ombrix::test::config_fenetre().button("bt_fond", 6).back_color()),
              k.design ? rvb(0, 255, 0) : 16777215);
    EXPECT_TRUE(ombrix::test::config_fenetre().option("SS_REP", 3).value());
    EXPECT_FALSE(ombrix::test::config_fenetre().option("SS_REP", 2).value());
    EXPECT_EQ(t("config", "REP_PERSO"), "");
    EXPECT_FALSE(ombrix::test::config_fenetre().check("OPT", 93).checked());
    EXPECT_FLOAT_EQ(reglages.POINT_REPERE_X(1), 0);
    EXPECT_TRUE(ombrix::test::config_fenetre().check("OPT", 62).checked());
    EXPECT_EQ(t("lptav", "SEUIL_G"), "0.1");
    EXPECT_EQ(t("lptav", "T_FILTRE"), "0.5");
    EXPECT_TRUE(ombrix::test::config_fenetre().option("SS_CUT", 0).value());
    EXPECT_EQ(t("config", "param", 92), "0");
    EXPECT_EQ(t("config", "param", 97), "3");
    EXPECT_EQ(reglages.COULEUR_FILAIRE_3D, 9);
    EXPECT_EQ(reglages.COULEUR_MARTYR, 0);
    EXPECT_EQ(reglages.COULEUR_BRUT_2D, 10);
    EXPECT_EQ(reglages.COULEUR_FILAIRE_2D, 11);
    EXPECT_EQ(reglages.COULEUR_SURFACE_NON_USINEE, 11);
    EXPECT_FALSE(ombrix::test::config_fenetre().button("SSom").value());
    EXPECT_TRUE(ombrix::test::config_fenetre().check("OPT_HD").checked());
    EXPECT_FALSE(ombrix::test::config_fenetre().check("OPT_TRANS").checked());
}

// Five cut points, named after_301 and so on by their last line.
INSTANTIATE_TEST_SUITE_P(Fins, Lignes311Coupe,
                         ::testing::Values(Coupe{301, true, true}, Coupe{367, true, true},
                                           Coupe{465, true, true}, Coupe{482, false, true},
                                           Coupe{515, false, false}),
                         [](const auto& i) { return "after_" + std::to_string(i.param.fin); });

// The rule over the whole table: from line 368 on, an empty line is read as its default
// would be. A file whose lines 368 to 581 are empty writes back, line for line, what one
// holding each line's default writes, both read over the same record.
TEST_F(Lignes311, EmptyLinesFrom368ReadAsTheirDefaults) {
    using namespace ombrix::lignes_reglages;
    // Line 427's default is index 4, beyond the three loop counts of LST_NB: each read of
    // it says so, and the list keeps its choice.
    echecs_attendus_.assign(2, "reglages_fichier.cpp: list index 4 outside LST_NB (3 entries)");
    // Each read starts from the same golden record. Lines from kDebutDefauts to kDerniereLigne are
    // then overwritten by texte(n) and read again, and the resulting image is returned.
    const auto golden = image();
    auto lire_puis_ecrire = [&](const std::function<std::string(int)>& texte) {
        lire(golden);
        auto img = golden;
        for (int n = kDebutDefauts; n <= kDerniereLigne; ++n) img[std::size_t(n - 1)] = texte(n);
        lire(img);
        return image_reglages(ombrix::test::voisins_factices());
    };
    // Two runs: every line empty, or every line holding its default, with an empty text where a
    // line has none.
    const auto vides = lire_puis_ecrire([](int) { return std::string(); });
    const auto defauts = lire_puis_ecrire([](int n) {
        const Ligne& l = ligne(n);
        return l.defaut ? l.defaut() : std::string();
    });
    int avec_defaut = 0;
    for (int n = kDebutDefauts; n <= kDerniereLigne; ++n) {
        if (ligne(n).defaut) ++avec_defaut;
        EXPECT_EQ(vides[std::size_t(n - 1)], defauts[std::size_t(n - 1)]) << "line " << n;
    }
    // More than 150 lines with a default, so the equality above cannot pass with only a few lines
    // covered.
    EXPECT_GT(avec_defaut, 150) << "the rule covers the table's defaults";
    // The lines before 368 are the golden file's in both reads.
    for (int n = kPremiereLigne; n < kDebutDefauts; ++n)
        EXPECT_EQ(vides[std::size_t(n - 1)], defauts[std::size_t(n - 1)]) << "line " << n;
}

TEST_F(Lignes311, EmptyLinesAreNotTheEndOfTheFile) {
    lire_avec({});
    reglages.COULEUR_FACADE = rvb(1, 2, 3);
    // Empty lines scattered through the range, including 466 and 483 whose end-of-file cases reset
    // whole blocks; an empty line must not trigger those resets.
    lire_avec(
        {{466, ""}, {483, ""}, {476, ""}, {477, ""}, {512, ""}, {441, ""}, {547, ""}, {342, ""}});
    EXPECT_EQ(reglages.CURSEUR_VITESSE_AXE[0], 450) << "an empty 466 starts nothing";
    EXPECT_EQ(reglages.COULEUR_FACADE, rvb(220, 230, 230)) << "an empty 483 takes its default";
    EXPECT_EQ(reglages.NIVEAU_THEME, 7);
    EXPECT_TRUE(ombrix::test::config_fenetre().check("OPT", 79).checked())
        << "the 1 that line 476 leaves";
    EXPECT_EQ(reglages.CHOIX_POLICE_2, 10);
    EXPECT_EQ(t("config", "param", 72), "0");
    EXPECT_EQ(t("lptav", "SEUIL_G"), "0.1");
    EXPECT_EQ(ombrix::test::config_fenetre().button("POLIC").font().name, "Arial");
    EXPECT_TRUE(ombrix::test::config_fenetre().button("POLIC").font().bold)
        << "line 340 still read";
    // Text on 476 reaches an empty 477.
    lire_avec({{476, "0"}, {477, ""}});
    EXPECT_FALSE(ombrix::test::config_fenetre().check("OPT", 79).checked());
}

// ---- Hand-edited values ------------------------------------------------------------------

TEST_F(Lignes311, OutOfRangeValuesKeepWhatTheControlsAccept) {
    // The edited lines the controls refuse.
    echecs_attendus_ = {"reglages_fichier.cpp: overflow: value does not fit in 32 bits",
                        "reglages_fichier.cpp: list index 40 outside in_pin(13) (18 entries)",
                        "reglages_fichier.cpp: not a number: x",
                        "reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: list index 9 outside L_VAL (9 entries)",
                        "reglages_fichier.cpp: not a number: x",
                        "reglages_fichier.cpp: list index -7 outside OPT_62 (4 entries)",
                        "reglages_fichier.cpp: slider value 99 outside 0..10",
                        "reglages_fichier.cpp: check box value 3 for OPT_SAVE_AUTO",
                        "reglages_fichier.cpp: not a number: abc",
                        "reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: slider value 11 outside 0..10",
                        "reglages_fichier.cpp: slider value -20 outside -10..10",
                        "reglages_fichier.cpp: slider value 9 outside 0..8",
                        "reglages_fichier.cpp: overflow: value does not fit in 32 bits",
                        "reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: font size",
                        "reglages_fichier.cpp: not a number: rouge",
                        "reglages_fichier.cpp: overflow: value does not fit in a Single",
                        "reglages_fichier.cpp: palette index 40",
                        "reglages_fichier.cpp: overflow: value does not fit in 32 bits"};
    // A full read first, so each refused value can be seen keeping the table's value. One expected
    // message is listed per refusal.
    lire_avec({});
    lire_avec({
        {332, " 40 "},     // list index beyond the pin list
        {379, " 9 "},      // beyond L_VAL
        {414, "-7 "},      // before the start of OPT_62
        {463, "abc"},      // not a number: the list stays
        {347, " 40000 "},  // a 16-bit field
        {464, " 40000 "},  // 16-bit, then clamped as a step of its own
        {510, " 40000 "},
        {512, " 99999 "},
        {490, " 1e999 "},
        {486, " 11 "},  // sliders beyond their range
        {487, "-20 "},
        {488, " 9 "},
        {425, " 99 "},
        {461, " 3 "},    // a check box has three states
        {513, "-4 "},    // a font size of its own
        {521, "rouge"},  // a colour the button cannot take
        {567, " 40 "},   // a palette index without a colour
        {568, " 99999999999 "},
        {533, " 1" + std::string(45, '0') + " "},  // beyond a Single
        {315, " 9999999999 "},
        {343, "x"},  // Or conversion: not a number leaves the list
        {399, "x"},
        {330, "x"},  // a Boolean that is no number clears
    });
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("in_pin", 13).list_index(), 3);
    EXPECT_EQ(ombrix::test::config_fenetre().combo("L_VAL").list_index(), 2);
    EXPECT_EQ(ombrix::test::config_fenetre().combo("OPT_62").list_index(), 2);
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("lst_opt_bp3").list_index(), 2);
    EXPECT_EQ(reglages.AXE_CHOISI, 2);
    EXPECT_EQ(reglages.TAUX_POURCENT, 120);
    EXPECT_EQ(reglages.TAILLE_POLICE_SERIGRAPHIE, 12);
    EXPECT_EQ(reglages.CHOIX_POLICE_2, 11) << "the clamp runs on the value kept";
    EXPECT_EQ(reglages.NIVEAU_THEME, 7);
    EXPECT_EQ(ombrix::test::config_fenetre().slider("param81").value(), 6);
    EXPECT_EQ(ombrix::test::config_fenetre().slider("param82").value(), -3);
    EXPECT_EQ(ombrix::test::lptav_fenetre().slider("SLIDEM").value(), 4);
    EXPECT_EQ(ombrix::test::config_fenetre().slider("CAM_SET", 0).value(), 7);
    EXPECT_EQ(stock().check("OPT_SAVE_AUTO").value(), 1);
    EXPECT_EQ(ombrix::test::config_fenetre().button("BTFT2").font().size, 14);
    EXPECT_EQ(int32_t(ombrix::test::config_fenetre().button("bt_fond", 5).back_color()), 255);
    EXPECT_EQ(reglages.COULEUR_FILAIRE_3D, 40) << "stored; its button keeps its colour";
    EXPECT_EQ(int32_t(ombrix::test::config_fenetre().button("bt_fond", 9).back_color()),
              rvb(0, 0, 255));
    EXPECT_EQ(reglages.COULEUR_MARTYR, 4);
    EXPECT_FLOAT_EQ(reglages.POINT_REPERE_X(1), 10.5f);
    EXPECT_TRUE(ombrix::test::config_fenetre().check("OPT", 41).checked())
        << "an overflowing line 315 changes nothing";
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("in_pin", 15).list_index(), 1);
    EXPECT_TRUE(ombrix::test::config_fenetre().check("OPT_NUM").checked());
    EXPECT_FALSE(ombrix::test::config_fenetre().check("OPT", 45).checked());
    // And the next write still has every line.
    EXPECT_EQ(image_reglages(ombrix::test::voisins_factices()).size(), 581u);
}

// ---- Lines with rules of their own -------------------------------------------------------

TEST_F(Lignes311, PackedKinematicsAndViewMode) {
    struct Cas {
        const char* ligne;
        bool o41, o42, o43, o40;
    } cas[] = {{" 30 ", 1, 1, 1, 1},
               {" 0 ", 0, 0, 0, 0},
               {" 31 ", 1, 1, 1, 1},
               {" 32 ", 0, 0, 0, 0},
               {" 18 ", 1, 0, 0, 1}};
    for (const Cas& k : cas) {
        lire_avec({{315, k.ligne}});
        EXPECT_EQ(ombrix::test::config_fenetre().check("OPT", 41).checked(), k.o41) << k.ligne;
        EXPECT_EQ(ombrix::test::config_fenetre().check("OPT", 42).checked(), k.o42) << k.ligne;
        EXPECT_EQ(ombrix::test::config_fenetre().check("OPT", 43).checked(), k.o43) << k.ligne;
        EXPECT_EQ(ombrix::test::config_fenetre().check("OPT", 40).checked(), k.o40) << k.ligne;
    }
    for (int k : {40, 41, 42, 43}) ombrix::test::config_fenetre().check("OPT", k).set_checked(true);
    EXPECT_EQ(image_reglages(ombrix::test::voisins_factices())[314], " 30 ");
    struct Vue {
        const char* bouton;
        const char* ligne;
    } vues[] = {{"BT_v3D", "-2"}, {"SSiso", "-1"}, {"bt_bout_2d", "2"}, {"bt3diso", "0"}};
    for (const Vue& k : vues) {
        for (const char* b : {"BT_v3D", "SSiso", "bt_bout_2d", "bt3diso"})
            ombrix::test::config_fenetre().button(b).set_value(false);
        ombrix::test::config_fenetre().button(k.bouton).set_value(true);
        EXPECT_EQ(image_reglages(ombrix::test::voisins_factices())[317], k.ligne) << k.bouton;
    }
    reglages.CODE_VUE = 5;
    lire_avec({{318, "-2"}});
    EXPECT_EQ(reglages.CODE_VUE, -2);
}

TEST_F(Lignes311, RecentFilesComeBackNewestFirst) {
    std::vector<std::string> f;
    for (int i = 0; i < 3; ++i) {
        f.push_back((dir_ / ("job" + std::to_string(i) + ".upa")).string());
        std::ofstream(f.back()) << "x";
    }
    const std::string disparu = (dir_ / "gone.upa").string();
    // Oldest first: line 319 is entry 6, line 325 entry 0.
    lire_avec({{321, f[0]}, {322, disparu}, {323, "..."}, {324, f[1]}, {325, f[2]}});
    EXPECT_EQ(t("PRES", "mnuselect", 0), f[2]);
    EXPECT_EQ(t("PRES", "mnuselect", 1), f[1]);
    EXPECT_EQ(t("PRES", "mnuselect", 2), f[0]);
    EXPECT_EQ(t("PRES", "mnuselect", 3), "");
    auto img = image_reglages(ombrix::test::voisins_factices());
    EXPECT_EQ(img[324], f[2]);
    EXPECT_EQ(img[322], f[0]);
    EXPECT_EQ(img[318], "...");
}

TEST_F(Lignes311, PositionsAreWrittenButNotRestored) {
    reglages.POSITION_X = 5;
    reglages.POSITION_C = -7;
    lire_avec({{326, " 100 "}, {375, " 200 "}});
    EXPECT_EQ(reglages.POSITION_X, 5);
    EXPECT_EQ(reglages.POSITION_C, -7);
    EXPECT_EQ(image_reglages(ombrix::test::voisins_factices())[325], " 5 ");
    EXPECT_EQ(image_reglages(ombrix::test::voisins_factices())[374], "-7 ");
}

TEST_F(Lignes311, CradleNeedsAKinematicsTypeAndNoRevolution) {
    lire_avec({{401, " 0 "}, {405, "-1 "}});
    EXPECT_EQ(reglages.BRUT_BERCEAU, 0);
    lire_avec({{401, " 3 "}, {405, "-1 "}});
    EXPECT_EQ(reglages.TYPE_AXE_C, 3);
    EXPECT_EQ(reglages.BRUT_BERCEAU, -1);
    job.MODE_REVOL = -1;
    lire_avec({{401, " 3 "}, {405, "-1 "}});
    EXPECT_EQ(reglages.BRUT_BERCEAU, 0);
}

TEST_F(Lignes311, ClampsAndFoldsOfSingleLines) {
    struct Cas {
        int ligne;
        const char* texte;
        int16_t* champ;
        int16_t attendu;
    } cas[] = {
        {464, " 20 ", &reglages.TAUX_POURCENT, 50},  {464, " 200 ", &reglages.TAUX_POURCENT, 150},
        {490, " 25 ", &reglages.NIVEAU_THEME, 1},    {490, " 12 ", &reglages.NIVEAU_THEME, 0},
        {490, "-5 ", &reglages.NIVEAU_THEME, 0},     {512, " 3 ", &reglages.CHOIX_POLICE_2, 10},
        {512, " 20 ", &reglages.CHOIX_POLICE_2, 15},
    };
    for (const Cas& k : cas) {
        lire_avec({{k.ligne, k.texte}});
        EXPECT_EQ(*k.champ, k.attendu) << k.ligne << " " << k.texte;
    }
    // Line 512 presses its font button, whose name lines 513 to 515 then replace.
    lire_avec({{512, " 11 "}, {515, "Arial Black"}});
    EXPECT_EQ(ombrix::test::config_fenetre().button("BTFT2").font().name, "Arial Black");
    // Element colours: 2, 6 and 8 are rewritten by the palette.
    lire_avec({{567, " 2 "}, {568, " 6 "}, {571, " 8 "}, {572, " 13 "}});
    EXPECT_EQ(reglages.COULEUR_FILAIRE_3D, 14);
    EXPECT_EQ(reglages.COULEUR_MARTYR, 16);
    EXPECT_EQ(reglages.COULEUR_SURFACE_USINEE, 0);
    EXPECT_EQ(int32_t(ombrix::test::config_fenetre().button("bt_fond", 9).back_color()),
              rvb(255, 255, 0));
    EXPECT_EQ(int32_t(ombrix::test::config_fenetre().button("bt_fond", 10).back_color()),
              rvb(255, 127, 0));
    EXPECT_EQ(int32_t(ombrix::test::config_fenetre().button("bt_fond", 11).back_color()), 0);
    EXPECT_EQ(int32_t(ombrix::test::config_fenetre().button("bt_fond", 12).back_color()),
              rvb(255, 0, 255));
    // 409 and 569 hold one field: the later read stays.
    lire_avec({{409, " 3 "}, {569, " 12 "}});
    EXPECT_EQ(reglages.COULEUR_BRUT_2D, 12);
    // The partial run always ends at the last move.
    reglages.MVT_TOTAL = 99;
    lire_avec({{376, " 5 "}});
    EXPECT_EQ(reglages.MVT_ARRET, 99);
    // BRUT_P34 and BRUT_P33 are 0 after every read.
    lire_avec({{442, " 5 "}, {443, " 6 "}});
    EXPECT_EQ(reglages.BRUT_P34, 0);
    EXPECT_EQ(reglages.BRUT_P33, 0);
}

// 523 and 526 set options of one group, so only the later one remains set. Clearing all four lines
// leaves every SS_REP and SS_CUT option clear.
TEST_F(Lignes311, GroupsAndTheToggleOfThreeLines) {
    lire_avec({{523, "-1"}, {526, "-1"}});
    EXPECT_TRUE(ombrix::test::config_fenetre().option("SS_REP", 2).value())
        << "the later line wins";
    EXPECT_FALSE(ombrix::test::config_fenetre().option("SS_REP", 3).value());
    lire_avec({{523, "0"}, {526, "0"}, {552, "0"}, {553, "0"}});
    for (int i = 0; i <= 4; ++i)
        EXPECT_FALSE(ombrix::test::config_fenetre().option("SS_REP", i).value());
    for (int i = 0; i <= 2; ++i)
        EXPECT_FALSE(ombrix::test::config_fenetre().option("SS_CUT", i).value());
    lire_avec({{578, "-1"}, {581, "0"}});
    EXPECT_FALSE(ombrix::test::config_fenetre().button("SSom").value());
    ombrix::test::config_fenetre().button("SSom").set_value(true);
    auto img = image_reglages(ombrix::test::voisins_factices());
    EXPECT_EQ(img[18], "-1");
    EXPECT_EQ(img[577], "-1");
    EXPECT_EQ(img[580], "-1");
    // Fillers are written with their fixed texts whatever they held.
    lire_avec({{516, "x"}, {573, "7"}, {562, "y"}});
    img = image_reglages(ombrix::test::voisins_factices());
    for (int n : {516, 520, 562, 566, 575, 576}) EXPECT_EQ(img[std::size_t(n - 1)], "") << n;
    for (int n : {573, 574}) EXPECT_EQ(img[std::size_t(n - 1)], "0") << n;
    EXPECT_EQ(img[465], "REM CTRL RMP");
    EXPECT_EQ(img[411], "(n.u)");
}

TEST_F(Lignes311, NumberBoxesReadEitherSeparator) {
    for (const char* s : {"2,5", "2.5", " 2.5 "}) {
        lire_avec({{555, s}});
        EXPECT_EQ(t("config", "param", 82), "2.5") << s;
    }
    lire_avec({{555, "abc"}, {433, "  12  "}, {472, " G28 "}, {378, "2,5"}});
    EXPECT_EQ(t("config", "param", 82), "0");
    EXPECT_EQ(t("config", "param", 69), "12");
    EXPECT_EQ(t("config", "param", 76), "G28");
    EXPECT_EQ(t("config", "param", 65), "2") << "the plain value stops at the comma";
}

TEST_F(Lignes311, WindowPlacementFollowsLine529) {
    // Screen size in twips returned by the fake neighbours, used by the window placement.
    ombrix::test::voisins_factices().sur_ecran_twips = [] {
        return std::pair<double, double>(19200, 14400);
    };
    auto img = image({{529, "-1"}});
    img[29] = " 0 ";
    img[133] = " 30000 ";
    ASSERT_TRUE(suite::write_text_lines(fichier(), img));
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), true);
    LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), fichier());
    EXPECT_EQ(ombrix::test::Pres().left(), 14200);
    ombrix::test::Pres().set_left(0);
    img[528] = "";  // default "0": option clear
    ASSERT_TRUE(suite::write_text_lines(fichier(), img));
    LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), fichier());
    EXPECT_EQ(ombrix::test::Pres().left(), 0);
}

}  // namespace
