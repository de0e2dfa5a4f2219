// Tests of the number, text and file helpers and the text catalogue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "etat_propre.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/helpers.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace ombrix;

// Any non-digit after the start of the number becomes the decimal point, so "+5" gives 0.5, "1e3"
// gives 1.3 and "1 000" gives 1; surrounding spaces are dropped, and text with no digit or with a
// doubled minus gives 0.
TEST(Num, AnyCharacterIsTheDecimalSeparator) {
    struct Case {
        const char* in;
        double out;
    };
    for (auto c : {Case{"12,5", 12.5},
                   {"12.5", 12.5},
                   {"-3", -3},
                   {"", 0},
                   {"-", 0},
                   {"  7  ", 7},
                   {"abc", 0},
                   {"+5", 0.5},
                   {"1 000", 1},
                   {"12.5.7", 12.5},
                   {"1-2", 1},
                   {"--1", 0},
                   {"1.", 1},
                   {".5", 0.5},
                   {"1e3", 1.3},
                   {"1.5E3", 1.5e30},
                   {"0,25", 0.25},
                   {"-0.5", -0.5}})
        EXPECT_DOUBLE_EQ(NUM(c.in), c.out) << '"' << c.in << '"';
}

// A zero divisor gives 99999 with the dividend's sign, and 0 over 0 gives 0; a divisor of 1e-11 is
// still treated as zero, while 2e-11 already divides.
TEST(Diviser, NeverFails) {
    EXPECT_EQ(DIVISER(1, 0), 99999.f);
    EXPECT_EQ(DIVISER(-1, 0), -99999.f);
    EXPECT_EQ(DIVISER(0, 0), 0.f);
    EXPECT_EQ(DIVISER(1, 1e-11), 99999.f);
    EXPECT_EQ(DIVISER(1, 2e-11), static_cast<float>(1.f / 2e-11f));
    EXPECT_EQ(DIVISER(-3, 1e-12), -99999.f);
    EXPECT_EQ(DIVISER(7, 2), 3.5f);
}

TEST(Angles, PolarAndBetweenPoints) {
    const float pi = static_cast<float>(PI_VB);
    // ANGLE takes x then y and measures from the x axis; the origin gives -pi/2, and (-1,-1) comes
    // out as 5pi/4 rather than -3pi/4, so these points lie between -pi/2 and 3pi/2.
    EXPECT_FLOAT_EQ(ANGLE(0, 0), -pi / 2);
    EXPECT_FLOAT_EQ(ANGLE(0, 2), pi / 2);
    EXPECT_EQ(ANGLE(-1, 0), pi);
    EXPECT_FLOAT_EQ(ANGLE(1, -1), -pi / 4);
    EXPECT_FLOAT_EQ(ANGLE(-1, -1), 5 * pi / 4);
    EXPECT_EQ(ANGLE_PT(1, 0, -1, 0, false), 0.f);
    EXPECT_FLOAT_EQ(ANGLE_PT(1, 0, -1, 0, true), pi);
    // With false, ANGLE_PT for these points is the second point's ANGLE minus the first's.
    EXPECT_FLOAT_EQ(ANGLE_PT(1, 1, -1, 2, false), ANGLE(-1, 2) - ANGLE(1, 1));
    // Crossing the half turn wraps into -pi..pi.
    float d = ANGLE_PT(1, -1, -1, -2, true);
    EXPECT_LE(std::fabs(d), pi);
}

TEST(Texts, ReplaceBracketsJogKeysNorms) {
    // Replacement goes left to right without overlap, and an empty search text gives an empty
    // result instead of the input.
    EXPECT_EQ(REMPLACER("aaa", "aa", "b"), "ba");
    EXPECT_EQ(REMPLACER("abc", "", "x"), "");
    EXPECT_EQ(REMPLACER("a.b.c", ".", ","), "a,b,c");
    EXPECT_EQ(CROCHETS("CUT3D"), "[CUT3D]");
    // Only key codes 120 to 125 name a jog key.
    EXPECT_EQ(TOUCHE_JOG(120).value(), "x+");
    EXPECT_EQ(TOUCHE_JOG(125).value(), "z-");
    EXPECT_FALSE(TOUCHE_JOG(119).has_value());
    EXPECT_FALSE(TOUCHE_JOG(126).has_value());
    EXPECT_DOUBLE_EQ(NORME_3D(2, 3, 6), 7);
    EXPECT_DOUBLE_EQ(NORME_2D(3, 4), 5);
    double a = 1.1;
    int b = 7;
    // ECHANGER swaps across types and converts each value, so the int receives 1 from 1.1.
    ECHANGER(a, b);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 1);
    float c = CHRONO();
    EXPECT_GE(c, 0.f);
    // CHRONO stays within one day's worth of seconds.
    EXPECT_LT(c, 86401.f);
}

TEST(Files, ExistsAndCopy) {
    const test::DossierProgramme dossier;
    const fs::path& d = dossier.chemin();
    std::ofstream(d / "job.upa") << "x";
    std::ofstream(d / "NODOT") << "x";
    fs::create_directories(d / "dir.d");
    EXPECT_TRUE(EXISTE((d / "job.upa").string()));
    // The wildcard pattern written in capitals still finds job.upa.
    EXPECT_TRUE(EXISTE((d / "*.UPA").string()));
    EXPECT_FALSE(EXISTE(""));
    // A directory is not an existing file, even with a dot in its name.
    EXPECT_FALSE(EXISTE((d / "dir.d").string()));
    EXPECT_FALSE(EXISTE((d / "missing.upa").string()));
    // A path with no "." anywhere is never an existing file.
    if (d.string().find('.') == std::string::npos) {
        EXPECT_FALSE(EXISTE((d / "NODOT").string()));
    }
    COPIER_FICHIER((d / "job.upa").string(), (d / "copy.upa").string());
    EXPECT_TRUE(fs::exists(d / "copy.upa"));
    COPIER_FICHIER((d / "absent.upa").string(), (d / "none.upa").string());  // silently nothing
    EXPECT_FALSE(fs::exists(d / "none.upa"));
    // A target folder that does not exist makes the copy throw instead of doing nothing.
    EXPECT_THROW(COPIER_FICHIER((d / "job.upa").string(), (d / "no" / "such" / "x.upa").string()),
                 std::exception);
}

TEST(Catalogue, RecordsAndFailedReads) {
    const test::DossierProgramme dossier;
    const fs::path& d = dossier.chemin();
    // Three records of 80 bytes, numbered from 1; the second is padded with spaces on both sides,
    // which the reads below trim.
    std::string bytes(3 * 80, ' ');
    bytes.replace(0, 3, "FRN");
    bytes.replace(80 * 1, 8,
                  "  Pi\xE8"
                  "ce  ");
    std::string rec3 = "Texte trois";
    bytes.replace(80 * 2, rec3.size(), rec3);
    ASSERT_TRUE(suite::write_file_atomic(d / "textes.frn", bytes));
    fermer_catalogue();
    EXPECT_EQ(TXT(1), "");  // nothing read yet, catalogue closed
    ASSERT_TRUE(ouvrir_catalogue(d / "textes.frn"));
    EXPECT_EQ(TXT(1), "FRN");
    EXPECT_EQ(TXT(2), "Pièce");
    EXPECT_EQ(TXT(2.5), "Pièce");  // rounds half to even
    EXPECT_EQ(TXT(3.5), "");       // record 4 is beyond the end
    EXPECT_EQ(TXT(3), "Texte trois");
    // Reading past the end gives empty text, unlike record 0, a negative number or 1e20, which all
    // keep the last text read.
    EXPECT_EQ(TXT(0), "Texte trois");  // a failed read keeps the previous text
    EXPECT_EQ(TXT(-4), "Texte trois");
    EXPECT_EQ(TXT(1e20), "Texte trois");
    // The shared buffer holds exactly one record of 80 bytes.
    EXPECT_EQ(tampon_txt().size(), 80u);
    fermer_catalogue();
}

TEST(Catalogue, GeneratedFileHoldsTheFixedRecords) {
    // Reads the catalogue built into the program's SYSTEM folder, whose record 2 is empty.
    ASSERT_TRUE(ouvrir_catalogue(fs::path(SUITE_BIN_DIR) / "SYSTEM" / "textes.frn"));
    EXPECT_EQ(TXT(1), "FRN");
    EXPECT_EQ(TXT(3105), "ZIVIVIRARE");
    EXPECT_EQ(TXT(2), "");
    fermer_catalogue();
}
