// The settings file: golden files under both locales, header rules, zones, damaged
// files and the atomic write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "reglages_fixture.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_champs.hpp"
#include "ombrix/reglages_lignes.hpp"
#include "ombrix/voisins.hpp"
#include "lignes_311_581.hpp"
#include "plage_098_310.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace ombrix;
using namespace ombrix::lignes_reglages;

namespace {

std::string lire_octets(const fs::path& p) { return suite::read_file(p).value_or(""); }

void ecrire_octets(const fs::path& p, const std::string& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << b;
}

// Keeps the titles and icons of the message boxes too.
struct Hote : suite::HeadlessHost {
    std::vector<std::string> titres;
    std::vector<suite::MsgIcon> icones;
    suite::MsgAnswer message_box(const std::string& t, suite::MsgButtons b,
                                 const std::string& titre, suite::MsgIcon i) override {
        titres.push_back(titre);
        icones.push_back(i);
        return HeadlessHost::message_box(t, b, titre, i);
    }
};

class Reglages : public ReglagesTest<Hote> {
protected:
    void SetUp() override {
        ReglagesTest::SetUp();
        plage_098_310::comme_les_fenetres(plage_098_310::table_locale());
    }
    void TearDown() override {
        suite::simulate_write_failure_after(-1);
        ReglagesTest::TearDown();
    }

    Champs& c() { return ombrix::test::formes(); }
    std::string txt(const char* f, const char* ctrl, int i = -1) {
        return c().lire_texte(ctl(f, ctrl, i, Prop::Texte));
    }
    double val(const char* f, const char* ctrl, int i = -1, Prop p = Prop::Valeur) {
        return c().lire_nombre(ctl(f, ctrl, i, p));
    }
    void set_txt(const char* f, const char* ctrl, int i, const std::string& v) {
        c().ecrire_texte(ctl(f, ctrl, i, Prop::Texte), v);
    }
    void set_val(const char* f, const char* ctrl, int i, double v, Prop p = Prop::Valeur) {
        c().ecrire_nombre(ctl(f, ctrl, i, p), v);
    }

    // A record that uses every form of lines 1 to 97, values already in the form the
    // reader puts them back in.
    void remplir() {
        const bool fr = suite::decimal_separator() == ",";
        auto d = [&](const char* s) {
            std::string r = s;
            if (fr)
                for (char& ch : r)
                    if (ch == '.') ch = ',';
            return r;
        };
        reglages.ENTETE_REGLAGES = " Fraiseuse atelier é";
        set_txt("config", "param", 0, "3");
        set_txt("config", "param", 1, "2");
        set_txt("config", "param", 2, d("12.5"));
        set_txt("config", "param", 3, "100");
        set_val("config", "OPT", 3, -1);
        set_val("config", "bt_fond", 0, 0x102030);
        set_val("config", "bt_fond", 1, 65280);
        set_val("config", "opt_OM", 1, -1);
        set_val("config", "opte", 1, -1);
        set_txt("config", "param", 7, " 5 mm ");
        set_txt("config", "totalex", -1, " 6 exemplaires");
        set_val("config", "BTFT", -1, 12.5, Prop::PoliceTaille);
        reglages.BRUT_P24 = 62.5f;
        // Lines 19 and 30 are written only: the button's state comes back from line 581
        // and the window state from the start-up placement (line 529 set).
        set_val("config", "SSom", -1, 0);
        reglages.UNITE_AVANCE = "mm/min";
        ombrix::test::camera().VUE_PAN_X = -40;
        set_txt("config", "param4", -1, "0.000");
        reglages.POLICE_1_CHOISIE = 2;
        set_val("config", "BTFT", -1, -1, Prop::PoliceGras);
        set_val("PRES", "WindowState", -1, 2);
        // The largest axis speed that applies (X, line 245), as the port dialog derives it.
        reglages.VITESSE_MAXI = 2500;
        reglages.MARTYR_Z = 8;
        reglages.BRUT_P7 = 0.2f;
        reglages.BRUT_P3 = 10;
        reglages.BRUT_P4 = -12.25f;
        reglages.BRUT_P8 = 1;
        reglages.BRUT_P5 = 2;
        reglages.BRUT_P10 = 3;
        reglages.BRUT_P9 = 4;
        reglages.ETAU_Z = 40;
        set_val("BRUT", "opt_etau", 1, -1);
        reglages.VALEUR_333 = 600;
        reglages.COURSE_Y = 400;
        reglages.COURSE_Z = 120;
        reglages.CONFIG_P10 = 300;
        reglages.CONFIG_P9 = 3000;
        reglages.BRUT_P12 = 4;
        set_val("config", "OPT", 30, -1);
        reglages.CONFIG_P45 = 60;
        reglages.VALEUR_LIGNE_51 = -7;
        reglages.VALEUR_LIGNE_52 = 0.125f;
        set_txt("lptav", "param", 11, "1/2");
        set_txt("lptav", "param", 12, d("0.01"));
        reglages.POINT_OP_X = 1.5f;
        reglages.POINT_OP_Y = -2.5f;
        reglages.POINT_OP_Z = 30;
        set_val("config", "affrel", 4, -1);
        set_val("config", "list_p", -1, 3);
        reglages.OPTION_EDITEUR_ISO = -1;
        reglages.CONFIG_P24 = 30;
        reglages.VALEUR_LIGNE_65 = 1234567;
        reglages.VALEUR_LIGNE_66 = -0.001f;
        reglages.CONFIG_P27 = 0.3f;
        reglages.CONFIG_P14 = 5;
        set_val("config", "OPT", 6, -1);
        reglages.VITESSE_MAXI_X = 2500;
        reglages.VITESSE_MAXI_Y = 2400;
        reglages.VITESSE_MAXI_Z = 1200;
        reglages.CONFIG_P4 = 600;
        set_val("config", "L_OPT28", -1, 4);
        set_val("config", "OPT", 10, -1);
        set_txt("config", "param", 15, d("1.5"));
        reglages.BRUT_P14 = 300;
        reglages.BRUT_P13 = 390;
        set_val("config", "opt_fin", 1, -1);
        set_val("config", "OPT", 12, -1);
        set_val("lptav", "opt_master", -1, -1);
        set_val("config", "opt_edit", -1, -1);
        set_txt("config", "echeliso", -1, d("1.0"));
        set_txt("config", "reso", -1, d("0.2"));
        set_val("config", "DMT", -1, -1);
        // Lines not described here yet travel unchanged.
        // Lines 98 to 310 and 311 to 581 from their own tables (line 529 asks for the
        // window's placement).
        plage_098_310::remplir();
        lignes_311_581::remplir();
        // Line 339 shows the raise height that the clearance computation after a read
        // gives again: for this record (floating origin, clearance 5, probe engagement 5)
        // that is 10.
        lire_ligne_reglages(ombrix::test::voisins_factices(), 339, "10");
    }
};

// ---- Golden files ----------------------------------------------------------------------

struct CasLocale {
    const char* locale;
    const char* golden;
};

class ReglagesGolden : public Reglages, public ::testing::WithParamInterface<CasLocale> {};

TEST_P(ReglagesGolden, WritesTheGoldenFileAndReadsItBackByteForByte) {
    SUITE_USE_LOCALE_OR_SKIP(GetParam().locale);
    // The record filled before its lines 311 to 581 are: the plain store's font size refused.
    echecs_attendus_ = {kTailleNulle};
    remplir();
    ASSERT_TRUE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), fichier()));
    const std::string ecrit = lire_octets(fichier());
    const fs::path golden = fs::path(SUITE_TESTDATA) / GetParam().golden;
    if (std::getenv("OMBRIX_UPDATE_GOLDEN")) ecrire_octets(golden, ecrit);
    EXPECT_EQ(ecrit, lire_octets(golden));

    auto lignes = suite::split_lines(ecrit);
    EXPECT_EQ(lignes.size(), 581u);
    EXPECT_EQ(std::count(ecrit.begin(), ecrit.end(), '\n'), 581);
    EXPECT_EQ(std::count(ecrit.begin(), ecrit.end(), '\r'), 581);
    EXPECT_NE(ecrit.find("383 Fraiseuse atelier \xE9\r\n"), std::string::npos)
        << "Windows-1252 header";

    // A fresh record reading the file writes the same bytes again.
    test::etat_neuf();
    plage_098_310::comme_les_fenetres(plage_098_310::table_locale());
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), true);
    LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), fichier());
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    EXPECT_TRUE(host_.messages().empty());
    ASSERT_TRUE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), fichier("AGAIN.SET")));
    EXPECT_EQ(lire_octets(fichier("AGAIN.SET")), ecrit);
}

INSTANTIATE_TEST_SUITE_P(Locales, ReglagesGolden,
                         ::testing::Values(CasLocale{"C", "parlo_C.set"},
                                           CasLocale{"fr_FR.UTF-8", "parlo_fr.set"}),
                         [](const auto& i) {
                             return std::string(i.param.locale).substr(0, 1) == "C" ? "C" : "fr";
                         });

// A file written on a French system, started and closed in a French program (whose
// process locale QApplication has made French) or in one under C: every decimal line keeps
// its value, in the number form of the program that writes it.
class ReglagesDecimales : public Reglages, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReglagesDecimales, StartAndCloseKeepTheDecimals) {
    SUITE_USE_LOCALE_OR_SKIP(GetParam());
    auto lignes = suite::split_lines(lire_octets(fs::path(SUITE_TESTDATA) / "parlo_fr.set"));
    struct Cas {
        int ligne;
        const char* fr;
        const char* c;
    };
    const Cas cas[] = {{18, " 62,5 ", " 62.5 "},   {32, " 12,5 ", " 12.5 "},
                       {43, " 800,5 ", " 800.5 "}, {55, " 1,5 ", " 1.5 "},
                       {68, " 0,45 ", " 0.45 "},   {95, "0,25", "0.25"}};
    for (const Cas& k : cas) lignes[std::size_t(k.ligne - 1)] = k.fr;
    ecrire_octets(fichier(), suite::join_crlf(lignes));
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), true);
    LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), fichier());
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    ASSERT_TRUE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), fichier()));
    const auto ecrit = suite::split_lines(lire_octets(fichier()));
    const bool fr = std::string(GetParam()) != "C";
    for (const Cas& k : cas)
        EXPECT_EQ(ecrit[std::size_t(k.ligne - 1)], fr ? k.fr : k.c) << "line " << k.ligne;
}

INSTANTIATE_TEST_SUITE_P(Locales, ReglagesDecimales,
                         ::testing::ValuesIn(suite::testing::test_locales()),
                         [](const auto& i) { return suite::testing::locale_label(i.param); });

TEST_F(Reglages, NumberFormsFollowTheLocale) {
    SUITE_USE_LOCALE_OR_SKIP("fr_FR.UTF-8");
    // The record filled before its lines 311 to 581 are: the plain store's font size refused.
    echecs_attendus_ = {kTailleNulle};
    remplir();
    auto img = image_reglages(ombrix::test::voisins_factices());
    EXPECT_EQ(img[18 - 1], " 62,5 ");  // BRUT_P24
    EXPECT_EQ(img[25 - 1], "-40 ");    // VUE_PAN_X
    EXPECT_EQ(img[20 - 1], "0");       // literal
    EXPECT_EQ(img[6 - 1], "-1");       // Boolean
    EXPECT_EQ(img[13 - 1], "0");
    EXPECT_EQ(img[7 - 1], "");
    EXPECT_EQ(img[65 - 1], " 1234567 ");
    EXPECT_EQ(img[66 - 1], "-0,001 ");
    EXPECT_EQ(img[36 - 1], " 1 ");
    reglages.VITESSE_MAXI = 1234.9f;
    EXPECT_EQ(image_reglages(ombrix::test::voisins_factices())[31 - 1], " 1234 ");  // whole part
}

// A file written on a French system keeps its decimals when read on another one: every
// number line comes back as the C golden file has it.
TEST_F(Reglages, FrenchFileReadUnderCKeepsItsDecimals) {
    SUITE_USE_LOCALE_OR_SKIP("C");
    const std::string fr = (fs::path(SUITE_TESTDATA) / "parlo_fr.set").string();
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fr, true);
    LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), fr);
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fr, false);
    EXPECT_FLOAT_EQ(reglages.BRUT_P24, 62.5f);
    EXPECT_FLOAT_EQ(reglages.BRUT_P4, -12.25f);
    EXPECT_EQ(txt("config", "param", 15), "1.5");
    EXPECT_EQ(txt("config", "reso"), "0.2");
    auto c_golden = suite::split_lines(lire_octets(fs::path(SUITE_TESTDATA) / "parlo_C.set"));
    auto img = image_reglages(ombrix::test::voisins_factices());
    for (const Ligne& l : table()) {
        if (l.ecrit == Ecrit::Single || l.ecrit == Ecrit::Long || l.ecrit == Ecrit::Integer) {
            EXPECT_EQ(img[std::size_t(l.numero - 1)],
                      suite::utf8_to_cp1252(c_golden[std::size_t(l.numero - 1)]))
                << "line " << l.numero;
        }
    }
}

// ---- Line 1 ----------------------------------------------------------------------------

TEST_F(Reglages, HeaderRules) {
    struct Cas {
        const char* ligne1;
        int32_t format;
        const char* entete;
    } cas[] = {
        {"383 Atelier", -1, " Atelier"},
        {"383", -1, "ANCIEN"},  // exactly "383": the header keeps its value
        {"3830", -1, "0"},      // version 383, header "0"
        {"38", 0, "ANCIEN"},
        {"212Vieux", 0, "Vieux"},
    };
    for (const Cas& k : cas) {
        reglages.ENTETE_REGLAGES = "ANCIEN";
        ecrire_octets(fichier(), std::string(k.ligne1) + "\r\nx\r\n");
        LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), true);
        EXPECT_EQ(reglages.FORMAT_REGLAGES, k.format) << k.ligne1;
        EXPECT_EQ(reglages.ENTETE_REGLAGES, k.entete) << k.ligne1;
        EXPECT_EQ(txt("config", "param", 1), "") << "header-only reads nothing else";
    }
}

TEST_F(Reglages, EarlierLayoutHasNoLineTwo) {
    // The image the test starts from holds the plain store's empty number boxes.
    echecs_attendus_.assign(6, kNombreVide);
    set_txt("config", "param", 0, "9");
    ecrire_octets(fichier(), "212\r\n4\r\n250\r\n-1\r\n");
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    EXPECT_EQ(reglages.FORMAT_REGLAGES, 0);
    EXPECT_EQ(txt("config", "param", 0), "");
    EXPECT_EQ(txt("config", "param", 1), "4");
    EXPECT_EQ(txt("config", "param", 2), "250");
    EXPECT_EQ(txt("config", "param", 3), "-1");
    // The next write has the current layout.
    auto img = image_reglages(ombrix::test::voisins_factices());
    EXPECT_EQ(img[0], "383");
    EXPECT_EQ(img[1], "");
    EXPECT_EQ(img[2], "4");
}

// ---- Missing, damaged and cut files -------------------------------------------------------

TEST_F(Reglages, MissingFileWarnsAndKeepsTheDefaults) {
    reglages.VITESSE_MAXI_X = 1234;
    set_val("config", "opt_OM", 1, -1);
    // The start-up's header read says nothing; its full read tells the user, once.
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier("ABSENT.SET"), true);
    EXPECT_TRUE(host_.messages().empty());
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier("ABSENT.SET"), false);
    ASSERT_EQ(host_.messages().size(), 1u);
    EXPECT_NE(host_.messages()[0].find("PILOTES/SET/ABSENT.SET"), std::string::npos);
    EXPECT_EQ(host_.titres[0], "VAKOR");
    EXPECT_EQ(host_.icones[0], suite::MsgIcon::Exclamation);
    EXPECT_EQ(reglages.VITESSE_MAXI_X, 1234);
    EXPECT_EQ(reglages.FORMAT_REGLAGES, 0);
    // The derivation steps ran on the current values.
    EXPECT_EQ(reglages.LECTURE_REGLAGES_EN_COURS, std::optional<bool>(false));
    EXPECT_EQ(reglages.MODE_MACHINE, -1);
    EXPECT_EQ(val("config", "bt_bout_2d"), -1) << "a view mode is always chosen";
}

TEST_F(Reglages, FileCutAfterLine71TakesTheDefaults) {
    SUITE_USE_LOCALE_OR_SKIP("fr_FR.UTF-8");
    // The record filled before its lines 311 to 581 are: the plain store's font size refused.
    // Then the cut file's defaults meet the store's empty number boxes.
    echecs_attendus_ = en_series({{1, kTailleNulle}, {6, kNombreVide}});
    remplir();
    auto img = image_reglages(ombrix::test::voisins_factices());
    img.resize(71);
    ASSERT_TRUE(suite::write_text_lines(fichier(), img));
    test::etat_neuf();
    set_val("config", "opt_fin", 7, -1);
    set_val("config", "OPT", 10, 0);
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    EXPECT_EQ(reglages.VITESSE_MAXI_X, 2000);
    EXPECT_EQ(reglages.VITESSE_MAXI_Y, 2000);
    EXPECT_EQ(reglages.VITESSE_MAXI_Z, 2000);
    EXPECT_EQ(val("config", "opt_fin", 7), 0);
    EXPECT_EQ(val("config", "OPT", 10), -1);
    EXPECT_EQ(txt("config", "param", 15), "1,0");
    EXPECT_FLOAT_EQ(reglages.BRUT_P14, 300);  // VALEUR_333 / 2
    EXPECT_FLOAT_EQ(reglages.BRUT_P13, 390);  // COURSE_Y - 10
    EXPECT_EQ(txt("config", "param", 7), " 5 mm ") << "lines before the cut are read";
}

TEST_F(Reglages, FilesCutLaterKeepWhatFollows) {
    // The record filled before its lines 311 to 581 are: the plain store's font size refused.
    // Then the cut file's defaults meet the store's empty number boxes.
    echecs_attendus_ = en_series({{1, kTailleNulle}, {6, kNombreVide}});
    remplir();
    auto complet = image_reglages(ombrix::test::voisins_factices());
    for (std::size_t coupe : {97u, 339u}) {
        auto img = complet;
        img.resize(coupe);
        ASSERT_TRUE(suite::write_text_lines(fichier(), img));
        reglages.VITESSE_MAXI_X = 1;
        reglages.NON_UTILISE_1 = 0;
        FichierReglages lecture(ombrix::test::voisins_factices());
        lecture.lire(fichier(), false);
        EXPECT_EQ(reglages.VITESSE_MAXI_X, 2500) << coupe;
        EXPECT_EQ(txt("config", "opt_reo"), "") << coupe;
        EXPECT_FLOAT_EQ(reglages.NON_UTILISE_1, coupe >= 98 ? 1.5f : 0.f) << coupe;
        EXPECT_FALSE(lecture.police_rejetee);
    }
}

TEST_F(Reglages, ByteOrderMarkAndLineFeedsLoseNothing) {
    SUITE_USE_LOCALE_OR_SKIP("fr_FR.UTF-8");
    // The record filled before its lines 311 to 581 are: the plain store's font size refused.
    echecs_attendus_ = {kTailleNulle};
    remplir();
    auto img = image_reglages(ombrix::test::voisins_factices());
    std::string lf, utf8 = "\xEF\xBB\xBF";
    for (const auto& l : img) {
        lf += suite::utf8_to_cp1252(l) + "\n";
        utf8 += l + "\r\n";
    }
    for (const std::string& contenu : {lf, utf8}) {
        ecrire_octets(fichier(), contenu);
        test::etat_neuf();
        plage_098_310::comme_les_fenetres(plage_098_310::table_locale());
        LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), true);
        LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), fichier());
        LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
        EXPECT_EQ(reglages.FORMAT_REGLAGES, -1);
        auto relu = image_reglages(ombrix::test::voisins_factices());
        for (std::size_t i = 0; i < img.size(); ++i) EXPECT_EQ(relu[i], img[i]) << "line " << i + 1;
    }
    // A file whose lines end with lone CRs, and a Windows-1252 one with a mark in front
    // of nothing UTF-8: both still read.
    std::string cr;
    for (const auto& l : img) cr += suite::utf8_to_cp1252(l) + "\r";
    ecrire_octets(fichier(), cr);
    reglages.FORMAT_COMPTEURS =
        "0.00";  // as at the first read: lines 110, 116, 299 and 301 follow it
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    EXPECT_EQ(image_reglages(ombrix::test::voisins_factices()), img);
}

TEST_F(Reglages, GarbageDoesNotCrash) {
    std::string g = "383\r\n";
    for (int i = 0; i < 700; ++i)
        g += (i % 3 ? "\xFF\xFE 1e999 &H " : "-99999999999999999999") + std::string("\r\n");
    ecrire_octets(fichier(), g);
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    ecrire_octets(fichier(), "");
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    ecrire_octets(fichier(), "\r\n\r\n\n");
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), false);
    EXPECT_EQ(image_reglages(ombrix::test::voisins_factices()).size(), 581u);
    // The garbage is refused line by line by the settings readers, and nothing else fails.
    echecs_attendus_ = suite::testing::failed_steps();
    for (const std::string& e : echecs_attendus_) EXPECT_EQ(e.rfind("reglages_", 0), 0u) << e;
}

// ---- Lines with rules of their own --------------------------------------------------------

TEST_F(Reglages, LinesWithRulesOfTheirOwn) {
    // Each read of the plain store's image, and the two words a Boolean line refuses.
    echecs_attendus_ = en_series({{2, kNombreVide},
                                  {1, kTailleNulle},
                                  {2, kNombreVide},
                                  {1, kTailleNulle},
                                  {1, R"(reglages_fichier.cpp: not a Boolean: oui)"},
                                  {2, kNombreVide},
                                  {1, kTailleNulle},
                                  {1, R"(reglages_fichier.cpp: not a Boolean: oui)"},
                                  {2, kNombreVide},
                                  {1, kTailleNulle},
                                  {2, kNombreVide},
                                  {1, kTailleNulle},
                                  {2, kNombreVide},
                                  {1, kTailleNulle}});
    bool police_rejetee = false;
    auto lire = [&](std::map<int, std::string> lignes) {
        auto img = image_reglages(ombrix::test::voisins_factices());
        for (auto& [n, t] : lignes) img[std::size_t(n - 1)] = t;
        ASSERT_TRUE(suite::write_text_lines(fichier(), img));
        FichierReglages lecture(ombrix::test::voisins_factices());
        lecture.lire(fichier(), false);
        police_rejetee = lecture.police_rejetee;
    };
    set_val("config", "BTFT", -1, 10, Prop::PoliceTaille);
    // Colours: a system colour reads as black; equal colours become black and cyan.
    lire({{8, "-2147483633 "}, {9, " 255 "}});
    EXPECT_EQ(val("config", "bt_fond", 0), 0);
    EXPECT_EQ(val("config", "bt_fond", 1), 255);
    lire({{8, " 0 "}, {9, " 0 "}});
    EXPECT_EQ(val("config", "bt_fond", 0), 0);
    EXPECT_EQ(val("config", "bt_fond", 1), 0xFFFF00);
    // Booleans: 1 sets like -1; a word leaves the box alone.
    lire({{6, "1"}, {13, "oui"}});
    EXPECT_EQ(val("config", "OPT", 3), -1);
    set_val("config", "OPT", 0, -1);
    lire({{13, "oui"}});
    EXPECT_EQ(val("config", "OPT", 0), -1);
    // Counter font index beyond 4, maximum speed 0, list index below 0.
    ombrix::test::formes().memoire.clics.clear();
    lire({{28, " 7 "}, {31, " 0 "}, {62, "-3 "}});
    EXPECT_EQ(reglages.POLICE_1_CHOISIE, 4);
    EXPECT_NE(std::find(ombrix::test::formes().memoire.clics.begin(),
                        ombrix::test::formes().memoire.clics.end(), "config.bt_pol(4)"),
              ombrix::test::formes().memoire.clics.end());
    EXPECT_EQ(reglages.VITESSE_MAXI, 60);
    EXPECT_EQ(val("config", "list_p"), 0);
    // Axis ratio as a fraction: the box keeps the text, the factor follows.
    set_txt("lptav", "mmpas", -1, "0.01");
    lire({{53, "1/2"}, {241, "1/2"}});  // line 241 holds the same box again
    EXPECT_EQ(txt("lptav", "param", 11), "1/2");
    EXPECT_FLOAT_EQ(reglages.FACTEUR_Y, 0.02f);
    EXPECT_FALSE(police_rejetee);
}

TEST_F(Reglages, RejectedCounterFontSizeResetsTheAppearance) {
    // The rejected size of line 17 itself, then the store's empty number boxes.
    echecs_attendus_ =
        en_series({{1, kTailleNulle}, {2, kNombreVide}, {1, kTailleNulle}, {2, kNombreVide}});
    for (const char* ligne17 : {" 0 ", ""}) {
        set_val("config", "BTFT", -1, 10, Prop::PoliceTaille);
        set_val("config", "BTFT2", -1, 9, Prop::PoliceTaille);
        set_val("config", "OPT", 91, -1);
        set_val("config", "bt_fond", 3, 1);
        reglages.NIVEAU_THEME = 3;
        reglages.POLICE_1_CHOISIE = 3;
        auto img = image_reglages(ombrix::test::voisins_factices());
        img[16] = ligne17;
        ASSERT_TRUE(suite::write_text_lines(fichier(), img));
        FichierReglages lecture(ombrix::test::voisins_factices());
        lecture.lire(fichier(), false);
        EXPECT_TRUE(lecture.police_rejetee);
        EXPECT_EQ(val("config", "BTFT", -1, Prop::PoliceTaille), 18);
        EXPECT_EQ(val("config", "BTFT2", -1, Prop::PoliceTaille), 18);
        EXPECT_EQ(c().lire_texte(ctl("config", "BTFT2", -1, Prop::PoliceNom)), "Arial");
        EXPECT_EQ(val("config", "bt_fond", 3), 198 + 256 * 203 + 65536 * 218);
        EXPECT_EQ(val("config", "OPT", 91), 0);
        EXPECT_EQ(val("config", "param81"), 6);
        EXPECT_EQ(val("config", "param82"), -3);
        EXPECT_EQ(val("config", "ARR_PLAN"), 2);
        EXPECT_EQ(reglages.NIVEAU_THEME, 8);
        EXPECT_EQ(reglages.POLICE_1_CHOISIE, 0);
        EXPECT_EQ(reglages.COULEUR_FACADE, 225 + 256 * 251 + 65536 * 255);
    }
}

// The settings file read twice in one run writes what one read writes: nothing one read
// keeps between its lines (line 248 held until 251, a refused counter font, the design's
// colours of a file that ends before line 483) reaches the next read, whatever file came
// between.
TEST_F(Reglages, ReadTwiceWritesWhatOneReadWrites) {
    // The plain store's font size refused by the record filled, then by each file between;
    // the cut file's defaults meet the store's empty number boxes.
    echecs_attendus_ = en_series({{4, kTailleNulle}, {6, kNombreVide}});
    remplir();
    auto& fenetre = ombrix::test::voisins_factices();
    const fs::path entre = dir_ / "ENTRE.SET";
    ASSERT_TRUE(suite::write_text_lines(fichier(), image_reglages(fenetre)));
    LIRE_REGLAGES(fenetre, fichier(), false);
    const auto une = image_reglages(fenetre);
    ASSERT_EQ(une.size(), 581u);
    LIRE_REGLAGES(fenetre, fichier(), false);
    EXPECT_EQ(image_reglages(fenetre), une) << "read twice";

    auto autre = une;
    autre[17 - 1] = " 0 ";
    autre[248 - 1] = " 1234 ";
    for (std::size_t coupe : {581u, 482u, 249u}) {
        auto img = autre;
        img.resize(coupe);
        ASSERT_TRUE(suite::write_text_lines(entre, img));
        LIRE_REGLAGES(fenetre, entre.string(), false);
        LIRE_REGLAGES(fenetre, fichier(), false);
        EXPECT_EQ(image_reglages(fenetre), une) << "after a file of " << coupe << " lines";
    }
}

// ---- Writing ---------------------------------------------------------------------------

TEST_F(Reglages, FailedWriteKeepsTheOldFile) {
    // The record filled before its lines 311 to 581 are: the plain store's font size refused.
    echecs_attendus_ = {kTailleNulle};
    remplir();
    ASSERT_TRUE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), fichier()));
    const std::string avant = lire_octets(fichier());
    reglages.VITESSE_MAXI_X = 1;
    suite::simulate_write_failure_after(100);
    EXPECT_FALSE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), fichier()));
    suite::simulate_write_failure_after(-1);
    EXPECT_EQ(lire_octets(fichier()), avant);
    // A folder that does not exist: nothing written, no message.
    EXPECT_FALSE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(),
                                 (dir_ / "NULLE" / "PART" / "X.SET").string()));
    EXPECT_TRUE(host_.messages().empty());
}

// A settings file the user cannot write stays byte for byte, and the user is told why,
// once for a run of failed saves; a save that works again ends the run.
TEST_F(Reglages, UnwritableSettingsStayAndTheUserIsToldOnce) {
    echecs_attendus_ = {kTailleNulle};
    remplir();
    const std::string chemin = chemin_reglages();
    ASSERT_TRUE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), chemin));
    const std::string avant = lire_octets(chemin);
    reglages.VITESSE_MAXI_X = 1;
    struct Cas {
        const char* quoi;
        std::function<void()> poser, retirer;
        const char* raison;
    };
    const Cas cas[] = {
        // The mode is the user's protection, even for a user who could replace the file.
        {"mode 0444", [&] { fs::permissions(chemin, fs::perms(0444)); },
         [&] { fs::permissions(chemin, fs::perms(0644)); }, "protégé en écriture"},
        {"full disk", [] { suite::simulate_write_failure_after(100); },
         [] { suite::simulate_write_failure_after(-1); }, "l'écriture a échoué"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        host_.log.clear();
        c.poser();
        enregistrer_reglages(ombrix::test::voisins_factices());
        ENREGISTRER_SI_PERMIS(ombrix::test::voisins_factices());
        c.retirer();
        EXPECT_EQ(lire_octets(chemin), avant);
        ASSERT_EQ(host_.messages().size(), 1u);
        EXPECT_NE(host_.messages()[0].find("n'ont pas été enregistrés"), std::string::npos);
        EXPECT_NE(host_.messages()[0].find(c.raison), std::string::npos) << host_.messages()[0];
        // Writable again: saved, and the next failure is told again.
        enregistrer_reglages(ombrix::test::voisins_factices());
        EXPECT_NE(lire_octets(chemin), avant);
        std::ofstream(chemin, std::ios::binary | std::ios::trunc) << avant;
    }
}

TEST_F(Reglages, TextsNeverBreakTheLayout) {
    set_txt("config", "param", 7, "a\r\nb");
    set_txt("config", "param", 7, std::string("a\r\nb\nc"));
    auto img = image_reglages(ombrix::test::voisins_factices());
    EXPECT_EQ(img.size(), 581u);
    EXPECT_EQ(img[13], "a  b c");
}

TEST_F(Reglages, SaveOnlyWhenPermitted) {
    ENREGISTRER_SI_PERMIS(ombrix::test::voisins_factices());
    EXPECT_TRUE(fs::exists(fichier()));
    fs::remove(fichier());
    set_val("config", "OPT", 34, -1);
    ENREGISTRER_SI_PERMIS(ombrix::test::voisins_factices());
    EXPECT_FALSE(fs::exists(fichier()));
}

// ---- Start-up placement ------------------------------------------------------------------

TEST_F(Reglages, ChosenWindowPlacement) {
    ombrix::test::voisins_factices().sur_ecran_twips = [] {
        return std::pair<double, double>(19200, 14400);
    };
    auto ecrire = [&](const char* etat, const char* memoriser) {
        auto img = image_reglages(ombrix::test::voisins_factices());
        img[29] = etat;
        img[131] = " 9000 ";   // width
        img[132] = " 12000 ";  // top
        img[133] = " 30000 ";  // left
        img[137] = " 7000 ";   // height
        img[528] = memoriser;
        ASSERT_TRUE(suite::write_text_lines(fichier(), img));
        LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier(), true);
    };
    ecrire(" 0 ", "0");
    LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), fichier());
    EXPECT_EQ(val("PRES", "", -1, Prop::Gauche), 0) << "option clear: nothing applied";
    ecrire(" 0 ", "-1");
    LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), fichier());
    EXPECT_EQ(val("PRES", "", -1, Prop::Gauche), 14200);
    EXPECT_EQ(val("PRES", "", -1, Prop::Haut), 9400);
    EXPECT_EQ(val("PRES", "", -1, Prop::Largeur), 9000);
    EXPECT_EQ(val("PRES", "", -1, Prop::Hauteur), 7000);
    ecrire(" 1 ", "-1");
    LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), fichier());
    EXPECT_EQ(val("PRES", "WindowState"), 2) << "a minimised window reopens maximised";
    // Missing file: nothing applied, no message.
    host_.log.clear();
    set_val("PRES", "WindowState", -1, 0);
    LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), fichier("ABSENT.SET"));
    EXPECT_EQ(val("PRES", "WindowState"), 0);
    EXPECT_TRUE(host_.log.empty());
}

}  // namespace
