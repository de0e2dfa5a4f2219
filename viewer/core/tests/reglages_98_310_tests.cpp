// Settings file lines 98 to 310: the range's table under both locales, the earlier layout,
// files cut short, lines with rules of their own and hand-edited values the controls refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "reglages_fixture.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_champs.hpp"
#include "ombrix/reglages_lignes.hpp"
#include "ombrix/voisins.hpp"
#include "plage_098_310.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace ombrix;
using namespace ombrix::lignes_reglages;
using plage_098_310::Table;

namespace {

// Reads a whole file as one string; a missing or unreadable file gives an empty string instead of
// failing, so two byte comparisons agree only when both files were actually written, and
// FrenchTableReadUnderC checks its bytes are not empty.
std::string lire_octets(const fs::path& p) { return suite::read_file(p).value_or(""); }

// Each test starts from a fresh record with the stock form posed on the fake neighbours; the
// helpers reach controls by form name, control name and index, and lire builds a whole settings
// file from the range's table before reading it.
class Lignes98a310 : public ReglagesTest<> {
protected:
    void SetUp() override {
        // The base set-up runs first so that the reset and the stock form work on the base
        // fixture's state.
        ReglagesTest::SetUp();
        remettre_a_zero();
        // The stock form, as the window's stock dialog gives it to the windows loaded here.
        stock_ = fenetres::faire_brut();
        // The neighbours get only a raw pointer from get(); stock_ keeps ownership, so the form
        // lives until the fixture is destroyed.
        ombrix::test::voisins_factices().formes().poser_brut(stock_.get());
    }
    void TearDown() override {
        // The settings windows are freed before the base tear-down, the reverse of the order in
        // which SetUp builds things.
        fenetres::liberer_fenetres_reglages(ombrix::test::voisins_factices().formes());
        ReglagesTest::TearDown();
    }
    // Owns the stock form whose raw pointer the fake neighbours hold for the whole test.
    std::unique_ptr<suite::forms::Form> stock_;
    // Static so a test can call it between two reads and start the second read from the same fresh
    // state as SetUp.
    static void remettre_a_zero() {
        test::etat_neuf();
        // A counter font size the file can hold (0 would reset the appearance).
        ombrix::test::formes().ecrire_nombre(ctl("config", "BTFT", -1, Prop::PoliceTaille), 12);
    }
    // Index -1 addresses a control that is not part of an array, as with persoTXT3 or OPT_Z below.
    std::string txt(const char* f, const char* ctrl, int i = -1) {
        return ombrix::test::formes().lire_texte(ctl(f, ctrl, i, Prop::Texte));
    }
    // Reads the control's number rather than its text, so check boxes and lists compare as numbers
    // such as -1, 0 or a list index.
    double val(const char* f, const char* ctrl, int i = -1) {
        return ombrix::test::formes().lire_nombre(ctl(f, ctrl, i));
    }
    void set_val(const char* f, const char* ctrl, int i, double v) {
        ombrix::test::formes().ecrire_nombre(ctl(f, ctrl, i), v);
    }

    // The range's table in a whole file, with some lines replaced, then read in full.
    void lire(const std::map<int, std::string>& changes = {}, std::size_t couper = 0) {
        // Uses the table that matches the current locale, so the same call writes a point or a
        // comma as the test's locale requires.
        lire_avec_table(plage_098_310::table_locale(), changes, couper);
    }
    void lire_avec_table(const Table& table, const std::map<int, std::string>& changes = {},
                         std::size_t couper = 0) {
        // Only a zero value is replaced, so a test that sets its own COURSE_Z before reading keeps
        // it.
        if (reglages.COURSE_Z == 0)
            reglages.COURSE_Z = 120;  // the probe approach of line 116 stays within it
        // The table is applied to the windows before its image is built; the tests that reset
        // mid-way repeat this call before reading again.
        plage_098_310::comme_les_fenetres(table);
        auto img = plage_098_310::image_avec(table);
        // Keys are 1-based line numbers, so {198, " 99 "} replaces img[197].
        for (const auto& [n, t] : changes) img[std::size_t(n - 1)] = t;
        if (couper) img.resize(couper);
        // ASSERT_TRUE inside a void helper returns from the helper only, so a failed write skips
        // the read and the test goes on to its checks.
        ASSERT_TRUE(suite::write_text_lines(fichier(), img));
        LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    }
    std::string ligne_ecrite(int n) {
        // The line the record would write now, 1-based like the table, without touching the file
        // on disk.
        return image_reglages(ombrix::test::voisins_factices())[std::size_t(n - 1)];
    }
};

// ---- The range's table ----------------------------------------------------------------------

struct CasLocale {
    // Locale name passed to the locale switch, which skips the test when the system lacks it.
    const char* locale;
    // Chooses the French or C table and the decimal separator expected in text boxes.
    bool fr;
};

// Runs the same table round trip once for each CasLocale given at the instantiation below.
class Lignes98a310Locale : public Lignes98a310, public ::testing::WithParamInterface<CasLocale> {};

// Read then written, the range gives its table back byte for byte; the file read and the
// file written again are the same bytes.
TEST_P(Lignes98a310Locale, TableReadAndWrittenBackUnchanged) {
    SUITE_USE_LOCALE_OR_SKIP(GetParam().locale);
    // Each read of the plain store's image: the font size it never got.
    echecs_attendus_.assign(2, kTailleNulle);
    // The French and C tables are separate data files; the parameter chooses which one the written
    // lines must match.
    const std::string nom = plage_098_310::nom_table(GetParam().fr);
    if (GetParam().fr && std::getenv("OMBRIX_UPDATE_GOLDEN")) {
        // The French table is the C one read and written on a French system.
        lire_avec_table(plage_098_310::lire_table(plage_098_310::nom_table(false)));
        // Binary mode keeps each line ending as a single '\n', whatever the platform.
        std::ofstream f(std::string(SUITE_TESTDATA) + "/" + nom, std::ios::binary);
        f << "# Settings file lines 98 to 310 as written under fr_FR.UTF-8: line<TAB>text "
             "(UTF-8).\n";
        auto img = image_reglages(ombrix::test::voisins_factices());
        for (int n = 98; n <= 310; ++n) f << n << '\t' << img[std::size_t(n - 1)] << '\n';
        // The regeneration leaves a read record behind, so it is cleared before the checks read
        // the table afresh.
        remettre_a_zero();
    }
    const Table table = plage_098_310::lire_table(nom);
    // 310 - 98 + 1 = 213 lines, one per line of the range.
    ASSERT_EQ(table.size(), 213u);
    ASSERT_EQ(table.begin()->first, 98);
    lire();
    auto img = image_reglages(ombrix::test::voisins_factices());
    // Every line of the table must come back in the written image; the message names the line
    // number of any mismatch.
    for (const auto& [n, t] : table) EXPECT_EQ(img[std::size_t(n - 1)], t) << "line " << n;

    // A fresh record reading the written file writes the same bytes again.
    ASSERT_TRUE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), fichier("UN.SET")));
    remettre_a_zero();
    plage_098_310::comme_les_fenetres(table);
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier("UN.SET"), true);
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier("UN.SET"), false);
    ASSERT_TRUE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), fichier("DEUX.SET")));
    EXPECT_EQ(lire_octets(fichier("DEUX.SET")), lire_octets(fichier("UN.SET")));
    // A clean read and write must leave no message on the host.
    EXPECT_TRUE(host_.messages().empty());

    // Decoded values, whatever the separator.
    EXPECT_FLOAT_EQ(reglages.NON_UTILISE_1, 1.5f);
    EXPECT_EQ(reglages.VITESSE_CONSIGNE, 1800);
    // The text box shows the decimal separator of the active locale: "60,5" under fr_FR.UTF-8,
    // "60.5" under C.
    EXPECT_EQ(txt("config", "param", 45), GetParam().fr ? "60,5" : "60.5");
    EXPECT_FLOAT_EQ(reglages.PRE_AVANCE_LENTE, 2.5f);
    EXPECT_FLOAT_EQ(reglages.APPROCHE_PALPEUR, 12.5f);
    EXPECT_EQ(txt("config", "param", 43), "M03 ÉTÉ");
    EXPECT_FLOAT_EQ(ombrix::test::camera().VUE_DISTANCE, 850.5f);
    EXPECT_FLOAT_EQ(ombrix::test::camera().VUE_AZIMUT, -1.2f);
    EXPECT_FLOAT_EQ(ombrix::test::camera().VUE_PAN_Y, -12.5f);
    EXPECT_FLOAT_EQ(reglages.OFFSET_CAMERA_Y, -2.5f);
    EXPECT_EQ(reglages.ETAT_INTERFACE, 7) << "port 4 keeps the status";
    EXPECT_EQ(val("lptav", "in_pin", 10), 7);
    EXPECT_EQ(val("lptav", "out_inv", 2), -1);
    EXPECT_EQ(reglages.VITESSE_MAXI_A, 1200);
    EXPECT_EQ(txt("lptav", "param", 5), "5000");
    EXPECT_EQ(reglages.VITESSE_INTERFACE, 900);
    EXPECT_EQ(reglages.COULEUR_FILAIRE_2D, 9);
    // In C++ source each backslash is doubled, so the record holds D:\Usinage\été and
    // \\serveur\partage.
    EXPECT_EQ(reglages.REP_DEFAUT[4], "D:\\Usinage\\été");
    EXPECT_EQ(reglages.REP_DEFAUT[6], "\\\\serveur\\partage");
}

// The name generator gives the instances the suffixes "C" and "fr", so a failure shows which
// locale it ran under.
INSTANTIATE_TEST_SUITE_P(Locales, Lignes98a310Locale,
                         ::testing::Values(CasLocale{"C", false}, CasLocale{"fr_FR.UTF-8", true}),
                         [](const auto& i) { return std::string(i.param.fr ? "fr" : "C"); });

// A file written on a French system reads on another one with every number intact.
TEST_F(Lignes98a310, FrenchTableReadUnderC) {
    // The file is written under the French locale, then the locale switches to C before reading,
    // so the reader meets comma decimals on a system that expects points.
    SUITE_USE_LOCALE_OR_SKIP("fr_FR.UTF-8");
    // Each read of the plain store's image: the font size it never got.
    echecs_attendus_.assign(2, kTailleNulle);
    lire();
    SUITE_USE_LOCALE_OR_SKIP("C");
    const std::string fr = lire_octets(fichier());
    remettre_a_zero();
    plage_098_310::comme_les_fenetres(plage_098_310::table_locale());
    // Read twice with true then false, in the same order as the round trip in the table test.
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), true);
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    const Table c = plage_098_310::lire_table(plage_098_310::nom_table(false));
    auto img = image_reglages(ombrix::test::voisins_factices());
    for (const auto& [n, t] : c) {
        const Ligne& l = ligne(n);
        // Only lines written as Single, Long or Integer are compared with the C table; lines of
        // any other kind are not checked here.
        if (l.ecrit == Ecrit::Single || l.ecrit == Ecrit::Long || l.ecrit == Ecrit::Integer) {
            EXPECT_EQ(img[std::size_t(n - 1)], t) << "line " << n;
        }
    }
    EXPECT_EQ(reglages.VITESSE_CONSIGNE, 1800);
    // Confirms the French file existed, since an empty string would also come back from a missing
    // file.
    EXPECT_FALSE(fr.empty());
}

// ---- The earlier layout ---------------------------------------------------------------------

TEST_F(Lignes98a310, EarlierLayoutIsReadInStepAndGivesTheFixedValues) {
    // Each read of the plain store's image: the font size it never got.
    echecs_attendus_.assign(2, kTailleNulle);
    // The current file, then the same one without line 2 and lines 191 to 196.
    lire();
    // The full current image, 581 lines, which the old-layout file is built from.
    auto courant = image_reglages(ombrix::test::voisins_factices());
    std::vector<std::string> ancien;
    ancien.push_back("212 ancien");
    for (int n = 3; n <= 581; ++n)
        if (n < 191 || n > 196) ancien.push_back(courant[std::size_t(n - 1)]);
    ASSERT_TRUE(suite::write_text_lines(fichier(), ancien));

    remettre_a_zero();
    plage_098_310::comme_les_fenetres(plage_098_310::table_locale());
    // Non-zero sentinels, so the checks below show the reader setting these fields to 0 for the
    // old layout.
    reglages.OFFSET_CAMERA_X = reglages.OFFSET_CUTTER_Y = reglages.BRUT_P30 = reglages.BRUT_P31 = 9;
    // The boxes start checked (-1) so that a reader which clears them is visible; OPT 26 is
    // expected to keep this state.
    set_val("config", "OPT", 26, -1);
    set_val("config", "OPT", 27, -1);
    set_val("config", "opt_fin", 5, -1);
    set_val("config", "opt_fin", 6, -1);
    int appliques = 0;
    // Counts each time the stock values are applied during the read that follows.
    ombrix::test::voisins_factices().sur_appliquer_brut = [&] { ++appliques; };
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    EXPECT_EQ(reglages.FORMAT_REGLAGES, 0);
    EXPECT_EQ(reglages.OFFSET_CAMERA_X, 0);
    EXPECT_EQ(reglages.OFFSET_CUTTER_Y, 0);
    EXPECT_EQ(reglages.BRUT_P30, 0);
    EXPECT_EQ(reglages.BRUT_P31, 0);
    EXPECT_EQ(val("config", "OPT", 27), 0);
    EXPECT_EQ(val("config", "opt_fin", 5), 0);
    EXPECT_EQ(val("config", "opt_fin", 6), 0);
    EXPECT_EQ(val("config", "OPT", 26), -1) << "line 191's box keeps its state";
    EXPECT_GE(appliques, 2) << "the stock values after line 196 and at the end";

    // Every other line of the range comes back in its place.
    auto relu = image_reglages(ombrix::test::voisins_factices());
    for (int n = 98; n <= 310; ++n)
        if (n < 191 || n > 196) {
            EXPECT_EQ(relu[std::size_t(n - 1)], courant[std::size_t(n - 1)]) << "line " << n;
        }
    // Writing after an old-layout read puts the current layout's first line back.
    EXPECT_EQ(relu[0], "383 ancien") << "written back in the current layout";
}

// ---- Files cut short ------------------------------------------------------------------------

TEST_F(Lignes98a310, FileCutAfterLine301TakesTheHolderTexts) {
    set_val("config", "OPT", 35, 0);
    ombrix::test::formes().ecrire_texte(ctl("config", "param", 55, Prop::Texte), "7.25");
    reglages.REP_DEFAUT = {"a", "b", "c", "d", "e", "f", "g"};
    lire({}, 301);
    EXPECT_EQ(val("config", "OPT", 35), -1);
    // The value that OPT 35 and param 55 get when their lines are cut away, replacing the 7.25 set
    // above.
    EXPECT_EQ(txt("config", "param", 55), "0.0");
    for (const auto& r : reglages.REP_DEFAUT) EXPECT_EQ(r, "");
    // Lines up to the cut are read.
    EXPECT_EQ(txt("config", "param", 54), "1.00");
    EXPECT_EQ(val("config", "OPT", 33), -1);
    EXPECT_EQ(reglages.VITESSE_MAXI_X, 2500);
}

TEST_F(Lignes98a310, FileCutEarlierKeepsWhatItHasNoTextFor) {
    // The empty holder's number boxes refused on lines 274 to 299.
    echecs_attendus_.assign(12, kNombreVide);
    // Cut after 273: the reader's empty holder reaches lines 274 to 299.
    ombrix::test::formes().ecrire_texte(ctl("lptav", "persoTXT3", -1, Prop::Texte), "garde");
    // Non-default values before the read, so the checks show which of them the empty holder
    // replaces and which it leaves.
    ombrix::test::formes().ecrire_texte(ctl("config", "param", 63, Prop::Texte), "90");
    set_val("config", "OPT", 32, -1);
    reglages.REGLAGE_287 = 8;
    lire({}, 273);
    EXPECT_EQ(txt("lptav", "persoTXT3"), "");
    // The empty holder gives the same "20" that the rejected angles give in the rule cases below.
    EXPECT_EQ(txt("config", "param", 63), "20");
    EXPECT_EQ(val("config", "OPT", 32), -1) << "an empty text is not a number: the box stays";
    EXPECT_EQ(reglages.REGLAGE_287, 0);
    EXPECT_EQ(txt("config", "param", 53), "0") << "the holder is 0 after line 299";

    // Cut after 120: lines 121 to 273 keep their values, the set point still comes back.
    remettre_a_zero();
    reglages.VITESSE_MAXI_X = 1234;
    reglages.VITESSE_COM = 19200;
    reglages.TYPE_PORT = 4;
    reglages.ETAT_INTERFACE = 3;
    reglages.VITESSE_MAXI = 5000;
    lire({}, 120);
    EXPECT_EQ(reglages.VITESSE_MAXI_X, 1234) << "line 72 read, line 245 missing";
    EXPECT_EQ(reglages.VITESSE_COM, 19200);
    EXPECT_EQ(reglages.TYPE_PORT, 4);
    EXPECT_EQ(reglages.ETAT_INTERFACE, 3);
    EXPECT_EQ(reglages.VITESSE_CONSIGNE, 1800);
    EXPECT_EQ(val("config", "OPT_Z"), 1);
    EXPECT_EQ(reglages.CONFIG_P17, 24000) << "derived from the box of line 120";
}

// ---- Lines with rules of their own ----------------------------------------------------------

TEST_F(Lignes98a310, LinesWithRulesOfTheirOwn) {
    // The refused values of the cases, between the reads of the plain store's font size.
    echecs_attendus_ = en_series({{8, kTailleNulle},
                                  {1, "reglages_fichier.cpp: palette index 35"},
                                  {2, kTailleNulle},
                                  {1, "reglages_fichier.cpp: palette index -5"},
                                  {11, kTailleNulle},
                                  {1, "reglages_fichier.cpp: not a number: maxi"},
                                  {6, kTailleNulle},
                                  {1, "reglages_fichier.cpp: not a number: deux"},
                                  {1, kTailleNulle},
                                  {1, "reglages_fichier.cpp: not a number: oui"},
                                  {3, kTailleNulle}});
    // One case: lines to replace by 1-based number, the checks to run after the read, and a name
    // shown through SCOPED_TRACE.
    struct Cas {
        std::map<int, std::string> lignes;
        std::function<void()> verifier;
        const char* nom;
    };
    const std::vector<Cas> cas = {
        {{{197, " 4 "}},
         [] {
             EXPECT_EQ(reglages.ETAT_INTERFACE, 7);
             EXPECT_EQ(reglages.INDIC_INACTIF, 0) << "the interface is marked active";
         },
         "port 4"},
        {{{197, " 3.9 "}},
         [] {
             EXPECT_EQ(reglages.ETAT_INTERFACE, 0);
             EXPECT_EQ(reglages.INDIC_INACTIF, -1) << "the interface is marked inactive";
         },
         "port below 4 before rounding"},
        {{{197, "USB"}}, [] { EXPECT_EQ(reglages.ETAT_INTERFACE, 0); }, "port not a number"},
        {{{279, "1"}}, [this] { EXPECT_EQ(txt("config", "param", 63), "20"); }, "angle 1"},
        {{{279, "180"}}, [this] { EXPECT_EQ(txt("config", "param", 63), "180"); }, "angle 180"},
        {{{279, "181"}}, [this] { EXPECT_EQ(txt("config", "param", 63), "20"); }, "angle 181"},
        {{{279, "droit"}}, [this] { EXPECT_EQ(txt("config", "param", 63), "20"); }, "angle word"},
        {{{272, " 35 "}, {570, " 35 "}},
         [] { EXPECT_EQ(reglages.COULEUR_FILAIRE_2D, 3); },
         "colour 35"},
        {{{272, " 16 "}, {570, " 16 "}},
         [] { EXPECT_EQ(reglages.COULEUR_FILAIRE_2D, 13); },
         "colour 16"},
        {{{272, "-5 "}, {570, "-5 "}},
         [] { EXPECT_EQ(reglages.COULEUR_FILAIRE_2D, 13); },
         "colour -5"},
        {{{268, "1500"}, {269, " 1200 "}},
         [this] {
             EXPECT_EQ(reglages.VITESSE_MAXI_A, 1200);
             EXPECT_EQ(txt("lptav", "param", 5), "1500");
         },
         "A speed twice"},
        {{{188, " 57600 "}}, [] { EXPECT_EQ(reglages.VITESSE_COM, 38400); }, "baud 57600"},
        {{{188, " 0 "}}, [] { EXPECT_EQ(reglages.VITESSE_COM, 0); }, "baud 0"},
        {{{111, " 100 "}}, [] { EXPECT_EQ(reglages.NON_UTILISE_7, 3915); }, "line 111"},
        {{{101, " 850,5 "}},
         [] { EXPECT_EQ(reglages.VITESSE_CONSIGNE, 850); },
         "set point with a comma"},
        {{{128, "-4 "}}, [] { EXPECT_EQ(reglages.OUTIL_COURANT, 0); }, "negative tool"},
        {{{131, " 0 "}}, [this] { EXPECT_EQ(val("config", "OPT_Z"), 1); }, "Z box"},
        {{{185, "-3 "}}, [this] { EXPECT_EQ(val("config", "list_pm"), 0); }, "probe list negative"},
        {{{112, "rouge"}},
         [this] { EXPECT_EQ(val("config", "bt_fond", 2), 0); },
         "lettering colour word"},
        {{{112, "-2147483633 "}},
         [this] { EXPECT_EQ(val("config", "bt_fond", 2), 0); },
         "system colour"},
        {{{118, " 255 "}},
         [this] { EXPECT_EQ(val("config", "bt_fond", 4), 255); },
         "background colour"},
        {{{120, "maxi"}, {121, " 2500.5 "}},
         [this] {
             EXPECT_EQ(txt("config", "param", 17), "24000") << "a word leaves the box";
             EXPECT_EQ(txt("config", "param", 18), "2500");
             EXPECT_EQ(reglages.CONFIG_P18, 2500);
             EXPECT_EQ(reglages.VITESSE_BROCHE, 12000);
         },
         "spindle range"},
        {{{288, " 10 "}},
         [] { EXPECT_EQ(reglages.VITESSE_BROCHE, 1000); },
         "spindle raised to the minimum"},
        {{{142, "m03 é œ"}},
         [this] { EXPECT_EQ(txt("config", "param", 43), "M03 É Œ"); },
         "upper case"},
        {{{108, "C:\\ISO\\piece.iso"}},
         [] { EXPECT_EQ(reglages.FICHIER_ISO, "C:\\ISO\\piece.iso"); },
         "G-code file"},
        {{{189, " 1 "}},
         [this] { EXPECT_EQ(val("config", "OPT", 16), -1); },
         "line 189 plain value"},
        {{{189, "oui"}}, [this] { EXPECT_EQ(val("config", "OPT", 16), 0); }, "line 189 word"},
        {{{198, "-1 "}, {200, "deux"}},
         [this] {
             EXPECT_EQ(val("lptav", "in_pin", 0), -1);
             EXPECT_EQ(val("lptav", "in_pin", 1), 0) << "a word leaves the list";
         },
         "pin lines"},
        {{{199, "oui"}, {254, "oui"}},
         [this] {
             EXPECT_EQ(val("lptav", "in_inv", 0), -1) << "Or: a word leaves the box";
             EXPECT_EQ(val("config", "INV_OMA"), 0) << "value: a word clears the box";
         },
         "flag rules"},
        {{{238, "autre"}, {278, "autre"}},
         [this] {
             EXPECT_EQ(txt("lptav", "persoTXT1"), "");
             EXPECT_EQ(txt("lptav", "persoTXT5"), "Personnel");
             EXPECT_EQ(ligne_ecrite(278), "Personnel") << "the box's text is written back";
         },
         "custom texts kept"},
        {{{299, " 1024 "}},
         [this] { EXPECT_EQ(txt("config", "param", 52), "1024.00"); },
         "encoder format"},
    };
    // Each case starts from a fresh record so that no case sees the lines or controls changed by
    // the one before.
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        remettre_a_zero();
        // Known values before every read, so a case where the file leaves a control alone, such as
        // param 17, in_pin 1 or in_inv 0, can tell the kept value from a new one.
        ombrix::test::formes().ecrire_texte(ctl("config", "param", 17, Prop::Texte), "24000");
        set_val("lptav", "in_pin", 1, 0);
        set_val("lptav", "in_inv", 0, -1);
        lire(k.lignes);
        k.verifier();
    }
}

TEST_F(Lignes98a310, SetPointMemosAndSavingOnRequest) {
    // Each read of the plain store's image: the font size it never got.
    echecs_attendus_.assign(2, kTailleNulle);
    lire();
    reglages.VITESSE_CONSIGNE = 1234.5f;
    reglages.VITESSE_PENETRATION = 444;
    auto img = image_reglages(ombrix::test::voisins_factices());
    EXPECT_EQ(img[100], " 1234.5 ");
    EXPECT_EQ(img[128], " 1234.5 ");
    // 1234.5 lies halfway between 1234 and 1235, and the even neighbour 1234 is chosen.
    EXPECT_EQ(reglages.VITESSE_CONSIGNE_MEMO, 1234) << "rounded half to even by the writer";
    EXPECT_EQ(reglages.VITESSE_PENETRATION_MEMO, 444);
    EXPECT_EQ(img[107], "") << "line 108 is written empty";

    // Line 298 set: saving asks for a request.
    fs::remove(fichier());
    lire({{298, "-1"}});
    fs::remove(fichier());
    ENREGISTRER_SI_PERMIS(ombrix::test::voisins_factices());
    EXPECT_FALSE(fs::exists(fichier()));
}

// ---- Hand-edited values and the control models ------------------------------------------------

TEST_F(Lignes98a310, HandEditedValuesKeepWhatTheControlsAccept) {
    // The edited lines the controls refuse.
    echecs_attendus_ = {"reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: list index 5 outside list_pm (2 entries)",
                        "reglages_fichier.cpp: list index 7 outside list_CAM (3 entries)",
                        "reglages_fichier.cpp: list index 99 outside in_pin(0) (18 entries)",
                        "reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: not a number:  1e9 ",
                        "reglages_fichier.cpp: list index 9 outside LST_A (6 entries)",
                        "reglages_fichier.cpp: list index -5 outside l525(1) (4 entries)",
                        "reglages_fichier.cpp: overflow: value does not fit in 32 bits"};
    // The windows and both control models are loaded before the reads, so the hand-edited values
    // pass through the controls' checks.
    fenetres::charger_fenetres_reglages(ombrix::test::voisins_factices().formes());
    fenetres::ModeleConfig config(ombrix::test::voisins_factices());
    fenetres::ModeleLptav lpt(ombrix::test::voisins_factices());
    lire();
    using namespace fenetres;
    // Baseline: the table puts in_pin 0 at index 3, and the edited file below must not move it.
    ASSERT_EQ(ombrix::test::lptav_fenetre().combo("in_pin", 0).list_index(), 3);
    const int16_t placement = reglages.PLACEMENT, outil = reglages.OUTIL_INDEX;
    lire({{198, " 99 "},     // beyond the pin list
          {200, " 40000 "},  // beyond a 16-bit index
          {114, " 40000 "},  // 16-bit field
          {167, " 40000 "},
          {186, " 7 "},  // beyond the camera list
          {267, " 9 "},  // beyond the A-axis list
          {271, "-5 "},
          {243, " 1e9 "},
          {185, " 5 "},
          {290, " 2147483648 "},
          {131, " 40000 "}});
    // Each refused value leaves its control at the state the first read gave it; only accepted
    // values such as in_pin 1 at 0 change.
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("in_pin", 0).list_index(), 3);
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("in_pin", 1).list_index(), 0);
    EXPECT_EQ(reglages.PLACEMENT, placement);
    EXPECT_EQ(reglages.OUTIL_INDEX, outil);
    EXPECT_EQ(ombrix::test::config_fenetre().combo("list_CAM").list_index(), 2);
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("LST_A").list_index(), 1);
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("l525", 1).list_index(), 3);
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("forme").list_index(), 1);
    EXPECT_EQ(ombrix::test::config_fenetre().combo("list_pm").list_index(), 1);
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("out_pin", 7).list_index(), 4);
    EXPECT_EQ(ombrix::test::config_fenetre().check("OPT_Z").value(), 1);
    // The file still writes every line, and reads back to the same record.
    auto img = image_reglages(ombrix::test::voisins_factices());
    // The record still writes all 581 lines after the refusals.
    EXPECT_EQ(img.size(), 581u);
    EXPECT_EQ(img[197], " 3 ");
    EXPECT_EQ(img[130], " 1 ");
}

// The control models are built before the read, so the checks cover both the values the boxes show
// and what their handlers derive from them.
TEST_F(Lignes98a310, ControlModelsCarryTheRangeAndItsHandlers) {
    fenetres::charger_fenetres_reglages(ombrix::test::voisins_factices().formes());
    fenetres::ModeleConfig config(ombrix::test::voisins_factices());
    fenetres::ModeleLptav lpt(ombrix::test::voisins_factices());
    using namespace fenetres;
    lire();
    // The axis boxes show the speeds and their handling derives the maximum: the linear
    // A axis of four axes counts (line 268), X, Y and Z too.
    EXPECT_EQ(reglages.NB_AXES, 4);
    EXPECT_EQ(reglages.A_ROTATIF, 0);
    // The X speed box shows 2500, which feeds the derived VITESSE_MAXI of 5000 checked next.
    EXPECT_EQ(ombrix::test::lptav_fenetre().text("param", 2).text(), "2500");
    EXPECT_EQ(reglages.VITESSE_MAXI, 5000);
    EXPECT_EQ(reglages.VITESSE_CONSIGNE, 1800) << "the set point comes back from line 101";
    EXPECT_EQ(reglages.POSITION_PCO, 5);
    // The lettering button's fore colour must equal the colour that the table gives it.
    EXPECT_EQ(ombrix::test::config_fenetre().button("bt_fond", 2).fore_color(),
              suite::forms::Color(uint32_t(16711680)));
    // Written back through the controls, the range is its table again.
    auto img = image_reglages(ombrix::test::voisins_factices());
    // After passing through the control models, every line of the range still writes exactly as in
    // the locale's table.
    for (const auto& [n, t] : plage_098_310::table_locale())
        EXPECT_EQ(img[std::size_t(n - 1)], t) << "line " << n;
}

}  // namespace
