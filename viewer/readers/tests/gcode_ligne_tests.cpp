// Tests of the work on one G-code line.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/gcode_arc.hpp"
#include "ombrix/gcode_ligne.hpp"
#include "ombrix/helpers.hpp"
#include "suite/numbers.hpp"

using namespace ombrix;

namespace {
const std::array<float, 6> kAucune{};
}

TEST(GcodeLigne, Preparation) {
    struct Cas {
        const char* brute;
        const char* prete;
    };
    for (auto c :
         {Cas{"  g1 x10 y5  ", "G1 X10 Y5"},
          {"G1 X10 (FINISH) Y5", "G1 X10  Y5"},
          {"G1 X10 (FINISH", "G1 X10 "},
          {"(ONLY A COMMENT)", ""},
          {"G1 (A) X1 (B) Y2", "G1  X1 (B) Y2"},
          {"X1) Y2 (Z3", "X1) Y2  Y2 (Z3"},  // ")" before "(": what follows that ")" is kept
          {"G1 X10 ; remark", ""},
          {"G1 X10 'remark", ""},
          // Long lines, whose bytes are prepared by stretches: marks, tabs and lower case
          // on either side of the 16th byte; bytes beside a-z and above 0x7F kept as they are.
          {"g1 x10.000 y20.0\tz-1.5 f800 s12000 m3", "G1 X10.000 Y20.0 Z-1.5 F800 S12000 M3"},
          {"g1 x10.000 y20.00(cut) z1", "G1 X10.000 Y20.00 Z1"},
          {"g1 x10.000 y20.0 z1 x2 y3 z4 ;", ""},
          {"g1 x10.000 y20.'0", ""},
          {"`az{@AZ[\xE9\xC9\x80\xFFg0 x1 y2 z3\tabc", "`AZ{@AZ[\xE9\xC9\x80\xFFG0 X1 Y2 Z3 ABC"},
          {"", ""}})
        EXPECT_EQ(preparer_ligne_iso(c.brute, false, kAucune), c.prete) << '"' << c.brute << '"';
}

TEST(GcodeLigne, VariablesAreReplacedOnlyWhenNotZero) {
    std::array<float, 6> v{};
    v[1] = 2.5f;
    v[3] = -0.5f;
    EXPECT_EQ(preparer_ligne_iso("G1 XL1 YL3 ZL0", false, v), "G1 X2.5 Y-.5 ZL0");
    // Once L1 holds a value, a later assignment to it reads "2.5=4" and assigns nothing.
    EXPECT_EQ(preparer_ligne_iso("L1=4", false, v), "2.5=4");
    float x = 0;
    ASSERT_TRUE(LIRE_MOT_ISO(preparer_ligne_iso("G1 XL1", false, v), "X", x));
    EXPECT_EQ(x, 2.5f);
}

// The variables are replaced one after the other, each over the line the ones before left: a
// value written after an L names a later variable, which is replaced in turn, not an earlier
// one. The same with the values' texts kept from line to line, and, on random lines of L's,
// digits and blanks, the same as six text replacements made in turn.
TEST(GcodeLigne, VariablesAreReplacedInTurn) {
    std::array<float, 6> v{};
    v[0] = 1.5f;
    v[1] = 2.0f;
    v[4] = 0.25f;
    struct Cas {
        const char *brute, *prete;
    };
    TextesVariables textes;
    for (int tour = 0; tour < 2; ++tour)
        for (const Cas& c : {Cas{"XLL0", "X2.5"},  // L0 gives "L1.5", then L1 is replaced
                             {"XLL1 YLL0", "XL2 Y2.5"},
                             {"XLL4", "XL.25"},  // ".25" names no variable
                             {"L0L0 XL0 (L1) L4L2", "1.51.5 X1.5  .25L2"},
                             {"L1=3 G1 XL1L0", "2=3 G1 X21.5"}}) {
            std::string ligne;
            preparer_ligne_iso(c.brute, false, v, ligne, textes);
            EXPECT_EQ(ligne, c.prete) << '"' << c.brute << '"';
        }

    auto tour_a_tour = [](std::string l, const std::array<float, 6>& vars) {
        for (int k = 0; k < 6; ++k) {
            if (vars[std::size_t(k)] == 0) continue;
            const std::string nom = "L" + std::to_string(k);
            const std::string valeur = texte_variable_iso(vars[std::size_t(k)]);
            std::string r;
            std::size_t a = 0;
            for (std::size_t p; (p = l.find(nom, a)) != std::string::npos; a = p + 2)
                r += l.substr(a, p - a) + valeur;
            l = r + l.substr(a);
        }
        return l;
    };
    std::mt19937 alea(7);
    const std::string signes = "LLLL012345 9.-";
    const float valeurs[] = {0, 1, 2, 3.5f, 4, 5.25f, 12, 0.5f, -1, 3e-7f, 45};
    for (int k = 0; k < 3000; ++k) {
        std::array<float, 6> w;
        for (float& x : w) x = valeurs[alea() % std::size(valeurs)];
        std::string l;
        for (std::size_t n = alea() % 24; n > 0; --n) l += signes[alea() % signes.size()];
        std::string faite;
        preparer_ligne_iso(l, false, w, faite, textes);
        ASSERT_EQ(faite, tour_a_tour(preparer_ligne_iso(l, false, kAucune), w)) << '"' << l << '"';
    }
}

TEST(GcodeLigne, VariableTextReadsBackToTheSameSingle) {
    for (float f : {0.5f, -0.5f, 1.0f / 3, 123456.789f, 1e-7f, 3e12f, -2.0f, 0.1f}) {
        std::string t = texte_variable_iso(f);
        EXPECT_EQ(t.find_first_of("eE"), std::string::npos) << t;
        float lu = 0;
        ASSERT_TRUE(LIRE_MOT_ISO("X" + t, "X", lu));
        EXPECT_EQ(lu, f) << t;
    }
    EXPECT_EQ(texte_variable_iso(0.5f), ".5");
    EXPECT_EQ(texte_variable_iso(2.5f), "2.5");
}

TEST(GcodeLigne, BlockNumberZeros) {
    struct Cas {
        const char* in;
        const char* out;
    };
    for (auto c : {Cas{"N0010 G1", "N10 G1"},
                   {"N010 G1", "N010 G1"},
                   {"0012", "12"},
                   {"G1 X0", "G1 X0"},
                   {"N000", "N000"},
                   {"N00", "N00"},
                   {"", ""},
                   {"X1 N0007", "X1 N7"}})
        EXPECT_EQ(NETTOYER_NUMERO_BLOC(c.in), c.out) << c.in;
    // The main level cleans block numbers once one has been read.
    EXPECT_EQ(preparer_ligne_iso("n0020 g1", true, kAucune), "N20 G1");
    EXPECT_EQ(preparer_ligne_iso("n0020 g1", false, kAucune), "N0020 G1");
    // Zeros go before the blanks at the ends are trimmed: the blank after "N00" ends the run.
    struct Bloc {
        const char* brute;
        const char* prete;
    };
    for (auto c : {Bloc{"  n0020\tg1\t", "N20 G1"},
                   {"n00 ", "N"},
                   {"n00", "N00"},
                   {"00 g1", "G1"},
                   {"\tn0020 (c) g1", "N20  G1"}})
        EXPECT_EQ(preparer_ligne_iso(c.brute, true, kAucune), c.prete) << '"' << c.brute << '"';
}

TEST(GcodeLigne, WordReading) {
    struct Cas {
        const char* ligne;
        const char* mot;
        bool trouve;
        float valeur;
    };
    for (auto c : {Cas{"X-12.5 Y3", "X", true, -12.5f},
                   {"X-12.5 Y3", "y", true, 3},
                   {"X 10 5", "X", true, 10.5f},
                   {"X10 5 Y1", "X", true, 10.5f},
                   {"X-.5  Y1", "X", true, -0.5f},
                   {"X2.  ", "X", true, 2},
                   {"X,5", "X", true, 0.5f},
                   {"XL1", "X", true, 0},
                   {"G1 X", "X", true, 0},
                   {"EX5 X10", "X", true, 10},
                   {"EX5", "X", false, 99},
                   {"EX5 EX7", "X", true, 7},  // the search is repeated only once
                   {"G1 Y2", "X", false, 99},
                   {"EX5 Y1", "EX", true, 5},
                   {"L2=1.25", "L2=", true, 1.25f},
                   // A leading "+" is the value's sign, blanks before it or not; anywhere
                   // else it ends the number.
                   {"X+10 Y+5", "X", true, 10},
                   {"X+10 Y+5", "Y", true, 5},
                   {"X +2.5", "X", true, 2.5f},
                   {"X+.5", "X", true, 0.5f},
                   {"X+1234567.1234567891", "X", true, 1234567.1234567891f},
                   {"X10+5", "X", true, 10},
                   {"X+-5", "X", true, 0},
                   {"X+", "X", true, 0},
                   {"L2=+1.25", "L2=", true, 1.25f}}) {
        float v = 99;
        EXPECT_EQ(LIRE_MOT_ISO(c.ligne, c.mot, v), c.trouve) << c.ligne;
        EXPECT_EQ(v, c.valeur) << c.ligne;
    }
    int32_t s = 0;
    ASSERT_TRUE(LIRE_MOT_ISO("S2.5", "S", s));
    EXPECT_EQ(s, 2);  // halves to even
    ASSERT_TRUE(LIRE_MOT_ISO("S3.5", "S", s));
    EXPECT_EQ(s, 4);
}

TEST(GcodeLigne, NumbersTooLargeForTheirPlaceAreErrors) {
    int32_t s = 7;
    EXPECT_THROW(LIRE_MOT_ISO("S99999999999", "S", s), suite::OverflowError);
    EXPECT_EQ(s, 7);
    float x = 1;
    EXPECT_THROW(LIRE_MOT_ISO("X" + std::string(60, '9'), "X", x), suite::OverflowError);
    EXPECT_THROW(nombre_apres_iso("N99999999999", 1), suite::OverflowError);
    EXPECT_EQ(nombre_apres_iso("N12 G1", 1), 12);
    EXPECT_EQ(nombre_apres_iso("%", 1), 0);
}

TEST(GcodeLigne, CodesAreWholeWords) {
    struct Cas {
        const char* ligne;
        char lettre;
        int numero;
        bool vu;
    };
    for (auto c :
         {Cas{"G2 X1", 'G', 2, true},    {"G02 X1", 'G', 2, true},     {"G002X1", 'G', 2, true},
          {"X1 G2", 'G', 2, true},       {"G21", 'G', 2, false},       {"G20", 'G', 2, false},
          {"G28", 'G', 2, false},        {"G17", 'G', 1, false},       {"G01", 'G', 0, false},
          {"G00", 'G', 0, true},         {"G0", 'G', 0, true},         {"G40", 'G', 4, false},
          {"G04 F1", 'G', 4, true},      {"G4F1", 'G', 4, true},       {"G49", 'G', 4, false},
          {"M30", 'M', 3, false},        {"M30", 'M', 30, true},       {"M104 S210", 'M', 1, false},
          {"M104 S210", 'M', 104, true}, {"M01", 'M', 1, true},        {"G21 G1", 'G', 1, true},
          {"G", 'G', 0, false},          {"G1.5", 'G', 1, false},      {"G91.1", 'G', 91, false},
          {"G90 G91.1", 'G', 90, true},  {"G43.1 Z5", 'G', 43, false}, {"G1.0 X1", 'G', 1, true},
          {"G1. X1", 'G', 1, true}})
        EXPECT_EQ(code_iso(c.ligne, c.lettre, c.numero), c.vu)
            << c.ligne << " " << c.lettre << c.numero;
    // Arc centres: G90.1 and G91.1 (zeros before the 1 are no other number).
    struct Decimale {
        const char* ligne;
        bool g90_1, g91_1;
    };
    for (auto c : {Decimale{"G90.1", true, false},
                   {"G090.01 X1", true, false},
                   {"G90.10", false, false},
                   {"G90.2 G91.1", false, true},
                   {"G90 G91", false, false},
                   {"G901.1", false, false}}) {
        const CodesIso codes(c.ligne);
        EXPECT_EQ(codes.g90_1(), c.g90_1) << c.ligne;
        EXPECT_EQ(codes.g91_1(), c.g91_1) << c.ligne;
    }
}

// Letters and codes anywhere in a long line: at the ends of 16-byte stretches, beside
// bytes just outside A-Z and bytes above 0x7F (accented letters are no words).
TEST(GcodeLigne, LettersOfALongLine) {
    const std::string lignes[] = {
        "N1234567890123 G2 X1@Y[Z\xC1\xE9\xDA`{ G91.1 I5 J6 K7 A8 B9 C0 D1 E2 F3 H4 L5 M6 O7 P8 Q9 "
        "R1 S2 T3 U4 V5 W6",
        "X123456789012345Y123456789012345G03",
        "@@@@@@@@@@@@@@@AZ",
        "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFFG1\xC7M30",
    };
    for (const std::string& l : lignes) {
        const CodesIso c(l);
        for (char k = 'A'; k <= 'Z'; ++k) {
            EXPECT_EQ(c.lettre(k), l.find(k) != std::string::npos) << l << " " << k;
            EXPECT_EQ(c.premiere(k), l.find(k)) << l << " " << k;
        }
    }
    // E words, the first of each kind, among runs of E's and other words.
    for (const std::string l :
         {"EEX1 ER2 EXEY3 EJ4 G1 EX5", "G59 X1 EEEEEEEEEEEEERE", "EFEBEPEQEIEZ"}) {
        const CodesIso c(l);
        const char* const secondes = "RFBXYZPQIJ";
        for (int k = 0; k < 10; ++k) {
            const auto t = CodesIso::Texte(CodesIso::ER + k);
            const std::size_t attendu = l.find(std::string("E") + secondes[k]);
            EXPECT_EQ(c.contient(t), attendu != std::string::npos) << l << " E" << secondes[k];
            if (c.contient(t)) {
                EXPECT_EQ(c.position(t), attendu) << l << " E" << secondes[k];
            }
        }
    }
    const CodesIso c0(lignes[0]);
    EXPECT_TRUE(c0.a('G', 2));
    EXPECT_TRUE(c0.g91_1());
    EXPECT_FALSE(c0.g90_1());
    EXPECT_FALSE(c0.a('G', 91));
    EXPECT_TRUE(c0.a('M', 6));
    EXPECT_TRUE(CodesIso(lignes[1]).a('G', 3));
    const CodesIso c3(lignes[3]);
    EXPECT_TRUE(c3.a('G', 1));
    EXPECT_TRUE(c3.a('M', 30));
    EXPECT_EQ(c3.position_g77(), std::string::npos);
    EXPECT_EQ(CodesIso("G1 G0077 G77").position_g77(), 3u);
}

// A line read once keeps what it holds and every value the interpreter may ask of it: the
// same, bit for bit, as reading each from the text. Words after E's, texts, assignments, the
// program and block numbers, a G77's range in every form, empty values, long numbers and
// numbers half-way between two doubles.
TEST(GcodeLigne, ALineReadOnceGivesWhatReadingItsTextGives) {
    const std::string moitie = "34416868154431432704";  // half-way between two doubles
    const std::string lignes[] = {
        "G1 X-12.5 Y3 Z.25 F800",
        "G2 X1 Y1 I0.5 J0 K2 R3 P4 Q5 A6 B7 C8",
        "EX5 X10 EY2 ER1 EF2 EB3 EZ4 EP5 EQ6 EI7 EJ8",
        "EX5",
        "EEX1 ER2 EXEY3 EJ4 G1 EX5",
        "XBRUT100 YBRUT50 ZBRUT20 XDEC1.5 YDEC2.5 ZDEC3 ADEC4",
        "L0=1.5 L3=-2 L0=7 L5= L1=2 L2=3 L4=,5",
        "%12 N30 G1 X1",
        "N0010 G1 X1 N20",
        "G77 H3 S5 N10 N20",
        "N5 G77 H3 N40",
        "12 G77 N40",
        "G77 H3",
        "G1 G77 G0077 N7 N8",
        "T2 M6 S12000 M3 F1 2.5",
        "X Y- Z. A,5 B 1 2",
        "XOFF X3 F4",
        "G59 X" + moitie + " Y" + moitie + ".000 Z1." + std::string(60, '3') +
            " A1 2 3 4 5 6 7 8 9 1 2 "
            "3 4 5 6 7 8 9",
        "G59 X1.00000000000000011102230246251565404236316680908203125" + std::string(300, '0') +
            "1",
        "",
        "(X1)",
    };
    const char* const lettres = "XYZACBIJKPQRSFTH";
    for (const std::string& l : lignes) {
        const CodesIso codes(l);
        const LigneTexte texte(codes);
        double valeurs[kPlaces];
        std::size_t lents = 0;
        const LueIso lue = lire_ligne_iso(codes, valeurs, lents);
        const LigneGardee gardee(lue, l);
        const auto meme = [&](bool a, double va, bool b, double vb, const std::string& quoi) {
            EXPECT_EQ(a, b) << l << ": " << quoi;
            if (a && b) {
                EXPECT_EQ(std::bit_cast<uint64_t>(va), std::bit_cast<uint64_t>(vb))
                    << l << ": " << quoi;
            }
        };
        for (char k = 'A'; k <= 'Z'; ++k) EXPECT_EQ(gardee.lettre(k), texte.lettre(k)) << l << k;
        for (unsigned t = 0; t < CodesIso::kTextes; ++t)
            EXPECT_EQ(gardee.contient(CodesIso::Texte(t)), texte.contient(CodesIso::Texte(t)))
                << l << " text " << t;
        for (unsigned k = 0; k < kCodesIso; ++k)
            EXPECT_EQ(gardee.a(CodeIso(k)), texte.a(CodeIso(k))) << l << " code " << k;
        EXPECT_EQ(gardee.g90_1(), texte.g90_1()) << l;
        EXPECT_EQ(gardee.sans_lettre(), texte.sans_lettre()) << l;
        double a = 0, b = 0;
        for (const char* k = lettres; *k; ++k) {
            const bool x = texte.mot(*k, a), y = gardee.mot(*k, b);
            meme(x, a, y, b, std::string(1, *k));
        }
        for (const auto t :
             {CodesIso::XBRUT, CodesIso::YBRUT, CodesIso::ZBRUT, CodesIso::XDEC, CodesIso::YDEC,
              CodesIso::ZDEC, CodesIso::ER, CodesIso::EF, CodesIso::EB, CodesIso::EX, CodesIso::EY,
              CodesIso::EZ, CodesIso::EP, CodesIso::EQ, CodesIso::EI, CodesIso::EJ}) {
            const bool x = texte.mot(t, a), y = gardee.mot(t, b);
            meme(x, a, y, b, "text " + std::to_string(t));
        }
        meme(texte.a_programme(), texte.a_programme() ? texte.programme() : 0, gardee.a_programme(),
             gardee.a_programme() ? gardee.programme() : 0, "%");
        meme(texte.a_bloc(), texte.a_bloc() ? texte.bloc() : 0, gardee.a_bloc(),
             gardee.a_bloc() ? gardee.bloc() : 0, "N");
        double c = 0, d = 0;
        const bool x = texte.plage_appel(a, c), y = gardee.plage_appel(b, d);
        meme(x, a, y, b, "G77 N");
        meme(x, c, y, d, "G77 second N");
        std::vector<std::pair<unsigned, double>> t, g;
        texte.affectations([&](unsigned k, double v) { t.push_back({k, v}); });
        gardee.affectations([&](unsigned k, double v) { g.push_back({k, v}); });
        EXPECT_EQ(t, g) << l;
    }
    // What the values read slowly cost is counted once, when the line is read.
    const std::string l = "G59 X" + moitie + " Y1";
    const CodesIso codes(l);
    double valeurs[kPlaces];
    std::size_t lents = 0;
    lire_ligne_iso(codes, valeurs, lents);
    EXPECT_GE(lents, 20u);
    const LigneTexte texte(codes);
    double v;
    ASSERT_TRUE(texte.mot('Y', v));
    EXPECT_EQ(texte.lents(), 0u);
    ASSERT_TRUE(texte.mot('X', v));
    EXPECT_EQ(texte.lents(), lents);
}

namespace {
struct Cordes {
    std::vector<std::pair<float, float>> d;
    float fin_x(float x0) const {
        double s = x0;
        for (auto& p : d) s += p.first;
        return float(s);
    }
    float fin_y(float y0) const {
        double s = y0;
        for (auto& p : d) s += p.second;
        return float(s);
    }
};
Cordes couper(ArcIso a, float* rayon = nullptr) {
    Cordes c;
    float r = couper_arc_iso(a, [&](float dx, float dy) { c.d.push_back({dx, dy}); });
    if (rayon) *rayon = r;
    return c;
}
}  // namespace

TEST(GcodeArc, QuarterCircleCounterClockwise) {
    ArcIso a;
    a.ex = 10, a.ey = 10, a.cx = 0, a.cy = 10;
    Cordes c = couper(a);
    EXPECT_EQ(c.d.size(), 63u);  // 62 chords of 0.025 rad and the closing chord
    EXPECT_FLOAT_EQ(c.fin_x(0), 10);
    EXPECT_FLOAT_EQ(c.fin_y(0), 10);
    // Counter-clockwise from the bottom of the circle: the first chord heads +X.
    EXPECT_GT(c.d[0].first, 0);
    EXPECT_NEAR(std::hypot(c.d[0].first, c.d[0].second), 0.25, 1e-3);
}

TEST(GcodeArc, ClockwiseAndFullCircles) {
    ArcIso a;  // clockwise quarter from (0,0) to (10,10) about (10,0): goes up first
    a.ex = 10, a.ey = 10, a.cx = 10, a.cy = 0, a.horaire = true;
    Cordes c = couper(a);
    EXPECT_GT(c.d[0].second, 0);
    EXPECT_FLOAT_EQ(c.fin_x(0), 10);
    EXPECT_FLOAT_EQ(c.fin_y(0), 10);

    for (bool horaire : {false, true}) {  // same start and end: a whole turn
        ArcIso f;
        f.px = f.ex = 5, f.py = f.ey = 0, f.cx = 0, f.cy = 0, f.horaire = horaire;
        Cordes t = couper(f);
        EXPECT_NEAR(double(t.d.size()), 2 * 3.14159 * 5 / 0.25, 2);
        EXPECT_NEAR(t.fin_x(5), 5, 1e-4);
        EXPECT_NEAR(t.fin_y(0), 0, 1e-4);
        EXPECT_EQ(t.d[0].second > 0, !horaire);
    }
}

TEST(GcodeArc, RadiusWords) {
    ArcIso a;  // R5 is too small for a chord of 20: it becomes 10, a clockwise half circle
    a.ex = 20, a.ey = 0, a.rayon = 5, a.horaire = true;
    float r = 0;
    Cordes c = couper(a, &r);
    EXPECT_FLOAT_EQ(r, 10);
    EXPECT_NEAR(double(c.d.size()), 3.14159 * 10 / 0.25, 2);
    double ymax = 0, y = 0;
    for (auto& d : c.d) ymax = std::max(ymax, y += d.second);
    EXPECT_NEAR(ymax, 10, 0.01);  // clockwise from (0,0) to (20,0) passes over the top
    EXPECT_FLOAT_EQ(c.fin_x(0), 20);

    ArcIso q;  // G3 X10 Y10 R10 from the origin: centre (0, 10)
    q.ex = 10, q.ey = 10, q.rayon = 10;
    Cordes cq = couper(q);
    EXPECT_EQ(cq.d.size(), 63u);
}

TEST(GcodeArc, DegenerateArcs) {
    ArcIso a;  // start on the centre: only the closing chord, straight to the end
    a.ex = 3, a.ey = 4;
    Cordes c = couper(a);
    ASSERT_EQ(c.d.size(), 1u);
    EXPECT_EQ(c.d[0], std::make_pair(3.f, 4.f));

    ArcIso g;  // a huge radius: the chord count is bounded
    g.px = 1e7f, g.ex = -1e7f, g.cx = 0, g.cy = 0;
    Cordes cg = couper(g);
    EXPECT_LE(cg.d.size(), size_t(ISO_MAX_CORDES_ARC));
    EXPECT_NEAR(cg.fin_x(1e7f), -1e7f, 1);

    ArcIso n;  // numbers that overflow the Single arithmetic write one closing chord
    n.px = 3e38f, n.ex = -3e38f, n.cy = 3e38f;
    Cordes cn = couper(n);
    EXPECT_GE(cn.d.size(), 1u);
}

TEST(GcodeLigne, WordValuesAreTheNumbersTheTextReaderGives) {
    // The plain forms are read without the general reader; every value must be the
    // same, bit for bit, as NUM gives.
    std::vector<std::string> textes = {"0",
                                       "-0",
                                       "7",
                                       "-12.5",
                                       "0.1",
                                       ".25",
                                       "-.75",
                                       "12.",
                                       "007.500",
                                       "123456789012345",
                                       "1234567890123456",
                                       "0.3",
                                       "2.675",
                                       "99999.999",
                                       "-0.000001",
                                       "3.4028235",
                                       "1 2",
                                       "1,5",
                                       "--2",
                                       "-",
                                       ".",
                                       "1.2.3",
                                       "5-"};
    std::mt19937 alea(42);
    std::uniform_int_distribution<int> chiffres(0, 9), longueur(1, 9), point(0, 9);
    for (int k = 0; k < 2000; ++k) {
        std::string t = k % 3 == 0 ? "-" : "";
        const int n = longueur(alea), p = point(alea);
        for (int i = 0; i < n; ++i) {
            if (i == p) t += '.';
            t += char('0' + chiffres(alea));
        }
        textes.push_back(t);
    }
    // Any run of number characters, up to 60 digits: blanks, commas, points and minus signs
    // anywhere, zeros in front.
    const std::string signes = "0000123456789 ,.-";
    for (int k = 0; k < 3000; ++k) {
        std::string t;
        for (std::size_t n = alea() % (k % 4 ? 12 : 70); n > 0; --n)
            t += signes[alea() % (k % 5 ? 13 : signes.size())];
        textes.push_back(t);
    }
    // Long numbers: any length of digits, blanks among some, and values a hair's breadth from where a Single or
    // a double rounds the other way (half-way between two Singles near 1; half-way between
    // two doubles whose Singles differ; half the smallest Single; half-way between the
    // largest Single and the first value too large), written with more digits than a double
    // holds, just above and just below.
    for (int k = 0; k < 1500; ++k) {
        std::string t = k % 2 ? "-" : "";
        const std::size_t n = 16 + alea() % (k % 10 ? 40 : 400), p = alea() % (n + 1);
        for (std::size_t i = 0; i < n; ++i) {
            if (i == p) t += '.';
            t += char('0' + chiffres(alea));
            if (k % 3 == 0 && alea() % 4 == 0) t += std::string(alea() % 3, ' ');
        }
        textes.push_back(t);
    }
    const std::string milieux[] = {
        "1.000000059604644775390625", "1.00000005960464488641292746251565404236316680908203125",
        "0." + std::string(45, '0') +
            "700649232162408535461864791644958065640130970938257885878534141944895541342930300743"
            "319094181060791015625",
        "340282356779733661637539395458142568448."};
    for (const std::string& m : milieux) {
        std::string dessous = m.back() == '.' ? m.substr(0, m.size() - 2) + "7." : m;
        if (m.back() != '.') --dessous.back();
        for (const std::size_t n : {0, 1, 15, 40, 250}) {
            textes.push_back(m + std::string(n, '0') + "1");
            textes.push_back(dessous + std::string(n, '9'));
            textes.push_back("-" + m + std::string(n, '0') + "3");
        }
    }
    textes.push_back(std::string(400, '9'));
    textes.push_back("0." + std::string(400, '0') + "1");
    textes.push_back("2.5" + std::string(30, '0') + "1");
    textes.push_back("-2147483647.4999999999999999999999");
    for (const std::string& t : textes) {
        float v = 99;
        const double attendu_d = NUM(t);
        bool trop_grand = false;
        try {
            (void)suite::to_single(attendu_d);
        } catch (const suite::OverflowError&) {
            trop_grand = true;
        }
        if (trop_grand || std::isinf(attendu_d)) {
            EXPECT_THROW(LIRE_MOT_ISO("X" + t + " Y1", "X", v), suite::OverflowError) << t;
        } else {
            ASSERT_TRUE(LIRE_MOT_ISO("X" + t + " Y1", "X", v)) << t;
            const float attendu = float(attendu_d);
            EXPECT_EQ(std::memcmp(&v, &attendu, sizeof v), 0)
                << t << ": " << v << " instead of " << attendu;
        }
        int32_t entier = 0;
        bool deborde = false;
        try {
            entier = suite::to_int32(attendu_d);
        } catch (const suite::OverflowError&) {
            deborde = true;
        }
        if (deborde)
            EXPECT_THROW(nombre_apres_iso("N" + t, 1), suite::OverflowError) << t;
        else
            EXPECT_EQ(nombre_apres_iso("N" + t, 1), entier) << t;
    }
}
