// Tests of the G-code converter on whole programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cmath>
#include <map>
#include <optional>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/gcode_arc.hpp"
#include "ombrix/gcode_services.hpp"
#include "ombrix/mouvements.hpp"
#include "ombrix/rapport_fenetre.hpp"
#include "etat_propre.hpp"
#include "programmes_iso.hpp"
#include "rapport_note.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "suite/test_locale.hpp"

namespace fs = std::filesystem;
using namespace ombrix;

namespace {

struct Rec {
    int32_t type;
    float x, y, z;
    int32_t a, b, c;
};

// A record as (type, first attribute, second attribute), the way the tables compare them.
struct Code {
    int32_t type, a, b;
    bool operator==(const Code&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Code& c) {
    return o << "{" << c.type << "," << c.a << "," << c.b << "}";
}

class Gcode : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("gcode_conv_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        suite::set_program_dir(dir_);
        job.DIAM_OUTIL = 0;
        job.ETENDUE_Z = 20;
    }
    void TearDown() override {
        EXPECT_EQ(suite::testing::failed_steps(), echecs_attendus_) << "failed steps";
        suite::set_program_dir({});
        fs::remove_all(dir_);
    }
    // The steps a test expects to fail, as "file: what" (usually none).
    std::vector<std::string> echecs_attendus_;

    std::vector<Rec> convertir(const std::string& programme) {
        fs::path f = dir_ / "prog.iso";
        std::ofstream(f, std::ios::binary) << programme;
        suite::ScopedHost portee(hote);
        LIRE_ISO(job, f.string(), rapport);
        std::vector<Rec> r;
        for (int32_t i = 1; i <= std::min(job.NB_MVT, job.NB_MVT_MAX); ++i)
            r.push_back({job.MVT.TYPE(i), job.MVT.X(i), job.MVT.Y(i), job.MVT.Z(i),
                         job.MVT.ATTR_A(i), job.MVT.ATTR_B(i), job.MVT.ATTR_C(i)});
        return r;
    }
    std::vector<Code> codes(const std::string& programme) {
        std::vector<Code> c;
        for (const Rec& r : convertir(programme)) c.push_back({r.type, r.a, r.b});
        return c;
    }
    static std::vector<Rec> mouvements(const std::vector<Rec>& r) {
        std::vector<Rec> m;
        for (const Rec& x : r)
            if (x.type == 0) m.push_back(x);
        return m;
    }
    // End point of the type-0 records.
    static std::array<double, 3> fin(const std::vector<Rec>& r) {
        std::array<double, 3> p{0, 0, 0};
        for (const Rec& x : r)
            if (x.type == 0) p[0] += x.x, p[1] += x.y, p[2] += x.z;
        return p;
    }

    suite::HeadlessHost hote;
    // The window's own: the tests see its effects on the host.
    ombrix::RapportFenetre rapport{ombrix::test::voisins_factices(), ombrix::test::formes(),
                                   ombrix::test::voisins_factices().rendu_etat};
    fs::path dir_;
    Travail job;  // what the test's conversions fill
};

}  // namespace

TEST_F(Gcode, RecordSequencesOfWordsAndCodes) {
    struct Cas {
        const char* programme;
        std::vector<Code> attendu;
    };
    const std::vector<Cas> cas = {
        {"G04 F2.5\nG1 X1\n", {{30, 250, 0}, {0, 10, 0}}},  // the dwell's F is not a feed
        {"G4 F1\n", {{30, 100, 0}}},
        {"G4 F0.29\n", {{30, 29, 0}}},  // in single precision, as the dwell is computed
        {"G1 X1\nG04 F1\nX2\n", {{0, 10, 0}, {30, 100, 0}, {0, 10, 0}}},  // G04 is not G0
        {"T5\n", {{38, 5, 0}, {35, 5, 0}}},
        {"S40000\n", {{39, 37000, 0}}},
        {"M104 S210\n", {{37, 104, 210}}},
        {"S60\nM140\n", {{39, 60, 0}, {37, 140, 60}}},
        {"M3\nG1 X10\nM5\n", {{37, 3, 0}, {0, 10, 1}, {37, 5, 1}}},
        {"M3 S1000\n", {{39, 1000, 0}, {37, 3, 0}}},
        {"M30\n", {{37, 2, 0}}},  // M30 is not M3
        {"M02\nG1 X1\n", {{37, 2, 0}}},
        {"M0\nM00\nM01\n", {{37, 0, 0}, {37, 0, 0}, {37, 1, 0}}},
        {"M8\nM07\nM106\nM9\nM107\nM8 M9\n",
         {{37, 7, 0}, {37, 7, 0}, {37, 7, 0}, {37, 9, 0}, {37, 9, 0}, {37, 9, 0}}},
        {"G41 X1\nG42\nG41 G42\nG40\n",
         {{141, 0, 0}, {0, 37000, 0}, {142, 0, 0}, {142, 0, 0}, {140, 0, 0}}},
        {"G42 G1 X5 F200\nG49 F300 X6\n",
         {{142, 0, 0}, {0, 200, 0}, {0, 300, 0}}},  // G4x keep the feed
        {"T3\nG4\n",
         {{38, 3, 0}, {35, 3, 0}, {30, 600, 0}}},  // a dwell without F uses the value register
        {"G1 X1 F99999\n", {{0, 37000, 0}}},
        {"G0 X1\nG1 X2\nX3\n", {{0, 37000, 0}, {0, 10, 0}, {0, 10, 0}}},
    };
    for (const Cas& c : cas) EXPECT_EQ(codes(c.programme), c.attendu) << c.programme;
}

TEST_F(Gcode, ToolChangeAddsARowOncePerProgram) {
    convertir("T5\nG1 X1\nT5\n");
    EXPECT_EQ(job.NB_OUTILS, 1);
    EXPECT_EQ(job.OUTIL_LETTRE(1), "f");
    // The same tool at the start of the next program is a new program's first tool.
    convertir("T5\n");
    EXPECT_EQ(job.NB_OUTILS, 1);
    // After the end of the main program a tool still adds a row, but no record.
    auto r = convertir("T1\nM30\nT2\n");
    EXPECT_EQ(job.NB_OUTILS, 2);
    EXPECT_EQ(r.size(), 3u);
}

TEST_F(Gcode, CamProgramGivesTheMovesAMachinistExpects) {
    const char* programme =
        "%\n"
        "(T1 D=6 - FLAT END MILL)\n"
        "N10 G21 G17 G90 G40 G49 G80\n"
        "N20 T1 M6\n"
        "N30 S12000 M3\n"
        "N40 G0 X0 Y0 Z5\n"
        "N50 G1 Z-1 F300\n"
        "N60 G1 X10 Y0 F800\n"
        "N70 G3 X20 Y10 I10 J10\n"
        "N80 G2 X30 Y20 I30 J10\n"
        "N90 G1 X30 Y40\n"
        "N100 G0 Z5\n"
        "N110 M5\n"
        "N120 M30\n";
    auto r = convertir(programme);
    // The header line selects nothing: only its G40 writes a record.
    ASSERT_GE(r.size(), 6u);
    std::vector<Code> debut;
    for (int i = 0; i < 6; ++i) debut.push_back({r[i].type, r[i].a, r[i].b});
    EXPECT_EQ(debut,
              (std::vector<Code>{
                  {140, 0, 0}, {38, 1, 0}, {35, 1, 0}, {39, 12000, 0}, {37, 3, 0}, {0, 37000, 1}}));
    EXPECT_EQ(r[0].c, 10);
    EXPECT_NE(r[1].c, 10);
    EXPECT_EQ((std::vector<Code>{{r.back().type, r.back().a, 0}}), (std::vector<Code>{{37, 2, 0}}));

    // Position after each block, from the records that carry its block number.
    std::map<int32_t, std::array<double, 3>> apres;
    std::array<double, 3> p{0, 0, 0};
    for (const Rec& x : r) {
        if (x.type == 0) p[0] += x.x, p[1] += x.y, p[2] += x.z;
        apres[x.c] = p;
    }
    auto pres = [&](int32_t bloc, double X, double Y, double Z) {
        EXPECT_NEAR(apres[bloc][0], X, 1e-3) << bloc;
        EXPECT_NEAR(apres[bloc][1], Y, 1e-3) << bloc;
        EXPECT_NEAR(apres[bloc][2], Z, 1e-3) << bloc;
    };
    pres(40, 0, 0, 5);
    pres(50, 0, 0, -1);
    pres(60, 10, 0, -1);
    pres(70, 20, 10, -1);
    pres(80, 30, 20, -1);
    pres(90, 30, 40, -1);
    pres(100, 30, 40, 5);

    // The counter-clockwise quarter about (10,10) bulges below the chord, the clockwise
    // one about (30,10) above it; both are cut into chords at the feed of 800.
    double ymin = 0, ymax = 0;
    std::array<double, 3> q{0, 0, 0};
    for (const Rec& x : r) {
        if (x.type != 0) continue;
        q[0] += x.x, q[1] += x.y;
        if (x.c == 70) {
            EXPECT_EQ(x.a, 800);
            EXPECT_NEAR(std::hypot(q[0] - 10, q[1] - 10), 10, 1e-3);
            ymin = std::min(ymin, q[1] - (q[0] - 10));
        }
        if (x.c == 80) {
            EXPECT_NEAR(std::hypot(q[0] - 30, q[1] - 10), 10, 1e-3);
            ymax = std::max(ymax, q[1] - (q[0] - 10));
        }
    }
    EXPECT_LT(ymin, -1);
    EXPECT_GT(ymax, 1);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0);
    EXPECT_TRUE(hote.messages().empty());
}

TEST_F(Gcode, PreparationVariablesAndBlockNumbers) {
    auto r = convertir(
        "*N20 G1 X5\nG1 X1 (FINISH) Y2\nL1=2.5\nG1 XL1\nL1=4\nG1 XL1 ; remark\nG1 XL1\nEX5 "
        "X7\nEX9\n");
    auto m = mouvements(r);
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0].c, 20);  // the starred line was not executed, but its number was noted
    EXPECT_FLOAT_EQ(m[0].x, 1);
    EXPECT_FLOAT_EQ(m[0].y, 2);
    EXPECT_FLOAT_EQ(m[1].x, 1.5f);  // to X 2.5
    EXPECT_FLOAT_EQ(m[2].x, 0);     // L1=4 assigned nothing
    EXPECT_FLOAT_EQ(m[3].x, 4.5f);  // EX5 is not an X word
    EXPECT_FLOAT_EQ(m[4].x, 0);     // EX9 reads no X: a move of length 0
}

TEST_F(Gcode, SubprogramRanges) {
    const std::string sous = "M30\n%2\nN10 G91 X1\nN20 X1\nN30 X1\nXOFF\nN40 X1\n";
    struct Cas {
        const char* appel;
        size_t mouvements;
    };
    for (auto c : {Cas{"G77 H2 N10 N20", 2},
                   {"G77 H2 N20 N10", 2},
                   {"G77 H2 N30", 3},
                   {"G77 H2 S3", 9},
                   {"G77 H7", 0},
                   {"G77 H2 N50 N60", 0}}) {
        auto r = convertir(std::string("%1\nG90 G1\n") + c.appel + "\nG90\n" + sous);
        EXPECT_EQ(mouvements(r).size(), c.mouvements) << c.appel;
        EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0) << c.appel;
    }
}

// A repeat count of two thousand million stops at the first pass that adds no record and
// changes nothing (the called program missing, or writing no move, or having changed a
// mode on the pass before); the program ends as it ends with two passes.
TEST_F(Gcode, RepeatsStopAtThePassThatChangesNothing) {
    // The moves, and what else the program leaves (the G77 line's S word, a spindle
    // speed as well, differs).
    auto etat = [&](const std::string& programme) {
        std::vector<std::array<float, 6>> liste;
        for (const Rec& r : mouvements(convertir(programme)))
            liste.push_back({r.x, r.y, r.z, float(r.a), float(r.b), float(r.c)});
        return std::tuple(liste, job.NB_MVT, job.NB_OUTILS, job.ETENDUE_X, job.ETENDUE_Y,
                          job.MVT_DEC_Z, job.CHARGEMENT_INTERROMPU);
    };
    struct Cas {
        const char *quoi, *appelant, *appele;
    };
    for (const Cas& c : {Cas{"a missing program", "%1\nG1 X5\nN7 G77 H2 S@\nG1 Y2\nM30\n", ""},
                         Cas{"a program without moves", "%1\nG1 X5\nN7 G77 H2 S@\nG1 Y2\nM30\n",
                             "%2\nG90 F100 G17\nXOFF\n"},
                         Cas{"a program that changes a mode the first time",
                             "%1\nG1 X5\nN7 G77 H2 S@\nG1 Y2\nM30\n", "%2\nG91\nXOFF\n"},
                         Cas{"a missing program called over and over by another",
                             "%1\nT3\nG1 X1\nG77 H2 S@\nM30\n", "%2\nF200\nG77 H3\nXOFF\n"}}) {
        auto programme = [&](const char* fois) {
            std::string t = std::string(c.appelant) + c.appele;
            for (std::size_t p; (p = t.find('@')) != std::string::npos;) t.replace(p, 1, fois);
            return t;
        };
        EXPECT_TRUE(etat(programme("2")) == etat(programme("2000000000"))) << c.quoi;
    }
}

// Once the program has ended nothing more is written, so a repeat's further passes are
// skipped (the 50 bytes below used to run for hours); the first pass still runs, as any
// line after the end does.
// After the program's end the repeats still run, for their tool rows alone, and stop once a
// pass adds none: 2,000 million passes that only move, or that change tools T1 and T2 five
// times over (two rows a pass).
TEST_F(Gcode, RepeatsAfterTheProgramsEndRunForTheirToolRowsAlone) {
    auto r = convertir("N10 G91 G1 X1\nN20 M30\nN30 G77 N10 N20 S2000000000\n");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FLOAT_EQ(r[0].x, 1);
    EXPECT_EQ(r[1].type, 37);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0);
    EXPECT_TRUE(hote.messages().empty());

    convertir("%1\nG1 X1\nM30\nG77 H2 S2000000000\n%2\nG91 G1 X1\nT4\nXOFF\n");
    EXPECT_EQ(job.NB_MVT, 2);
    EXPECT_EQ(job.NB_OUTILS, 1);  // the tool row of the first pass
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0);

    // Five passes of two rows, and the main level's own reading of the body, two more.
    convertir("%1\nG1 X1\nM30\nG77 H2 S5\n%2\nT1\nT2\nXOFF\n");
    EXPECT_EQ(job.NB_OUTILS, 12);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0);
    EXPECT_TRUE(hote.messages().empty());
}

// A call is not made when an earlier call of the same program and range, from the same state,
// changed nothing; from another state it is. After the end: T4's row, the call that adds none
// (so the next one is not made), T5's row, then T4's row again from the call after it.
TEST_F(Gcode, ACallIsSkippedOnlyFromTheStateOfAnEarlierOneThatChangedNothing) {
    convertir("%1\nG1 X1\nM30\nT4\nG77 H2\nG77 H2\nT5\nG77 H2\nG77 H2\n%2\nT4\nXOFF\n");
    EXPECT_EQ(job.NB_MVT, 2);
    EXPECT_EQ(job.NB_OUTILS, 3);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0);
}

// Arcs after the program's end write nothing and compute no chord: a tree of calls after
// M30, one arc of many chords at each leaf, ends at once.
TEST_F(Gcode, ArcsAfterTheEndComputeNoChord) {
    std::string p = "%1\nG90 G1 X0 Y0\nM30\nG77 H2\n";
    for (int k = 2; k <= 16; ++k)
        p += "%" + std::to_string(k) + "\nG77 H" + std::to_string(k + 1) + "\nG77 H" +
             std::to_string(k + 1) + "\nXOFF\n";
    p += "%17\nG2 X0 Y0 I500 J0\nXOFF\n";
    convertir(p);
    EXPECT_EQ(job.NB_MVT, 2);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0);
}

// Passes that change the position but write nothing stop once the conversion has done far
// more work than a real program needs, as a full list does: said once, marked cut short.
TEST_F(Gcode, WorkBeyondAnyRealProgramStopsTheReading) {
    hote.inputs.push_back("9");
    convertir("%1\nG77 H2 S2000000000\nM30\n%2\nG91 G59 X1\nXOFF\n");
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_NE(hote.messages()[0].find("limite de calcul atteinte"), std::string::npos)
        << hote.messages()[0];
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 9);  // the stock question is still asked
}

// The moves a program writes earn nothing: after 950,000 chords a shift repeated without end
// reads fewer lines than alone, the chords having spent part of the same budget. The moves
// before it are kept whole, the limit is said once, and the load is marked cut short.
TEST_F(Gcode, WrittenMovesEarnNothing) {
    // 19 passes of a full circle of 50,000 chords, then a shift repeated without end.
    const std::string arcs = "%1\nG17 G91\nG77 H2 N1 N1 S19\n";
    const std::string cercle = "M30\n%2\nN1 G02 X0 Y0 I1989.440 J0\nN2G59X1\n";
    const std::vector<Rec> attendus = convertir(arcs + cercle);
    // 950,000 chords, the spindle-speed record of the first call's S word, and M30's.
    ASSERT_EQ(attendus.size(), 950002u);

    struct Cas {
        const char* quoi;
        std::string programme;
        int32_t mouvements;
    };
    std::vector<int> lignes_lues;  // each lets the window's events through
    for (const Cas& c : {Cas{"a shift", "%1\nG91\nG77 H2 N2 N2 S2000000000\nM30\n%2\nN2G59X1\n", 0},
                         Cas{"a shift after 950,000 chords",
                             arcs + "G77 H2 N2 N2 S2000000000\n" + cercle, 950001}}) {
        const fs::path f = dir_ / "prog.iso";
        std::ofstream(f, std::ios::binary) << c.programme;
        RapportNote note;
        note.reponse = "9";
        LIRE_ISO(job, f.string(), note);
        lignes_lues.push_back(note.passes);
        ASSERT_EQ(job.NB_MVT, c.mouvements) << c.quoi;
        bool pareils = true;
        for (int32_t i = 1; i <= job.NB_MVT && pareils; ++i) {
            const Rec& e = attendus[std::size_t(i - 1)];
            pareils = job.MVT.TYPE(i) == e.type && job.MVT.X(i) == e.x && job.MVT.Y(i) == e.y &&
                      job.MVT.Z(i) == e.z && job.MVT.ATTR_A(i) == e.a && job.MVT.ATTR_B(i) == e.b &&
                      job.MVT.ATTR_C(i) == e.c;
        }
        EXPECT_TRUE(pareils) << c.quoi;
        EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1) << c.quoi;
        const auto messages =
            std::count_if(note.notes.begin(), note.notes.end(),
                          [](const std::string& n) { return n.starts_with("message: "); });
        EXPECT_EQ(messages, 1) << c.quoi;
        EXPECT_TRUE(std::any_of(note.notes.begin(), note.notes.end(), [](const std::string& n) {
            return n.find("limite de calcul atteinte") != std::string::npos;
        })) << c.quoi;
        EXPECT_FLOAT_EQ(job.ETENDUE_Z, 9) << c.quoi;
    }
    // What the chords cost is not given back by what they wrote.
    EXPECT_LT(lignes_lues[1], lignes_lues[0])
        << lignes_lues[0] << " lines read alone, " << lignes_lues[1] << " after the circles";
}

// Every pass reads its lines as the first one did, though they are read from the file once:
// a line that names a variable is prepared again with the pass's own variables (each pass
// starts without any), and a comment that names one changes nothing.
TEST_F(Gcode, EveryPassReplacesItsOwnVariables) {
    struct Cas {
        const char* quoi;
        std::string passe;
        std::vector<float> x;  // the moves along X of three passes
    };
    for (const Cas& c :
         {Cas{"assigned, then named", "L1=2\nG1 XL1\nL1=5\nG1 XL1\n", {2, 2, 2, 2, 2, 2}},
          Cas{"named before it is assigned", "G1 XL2\nL2=3\nG1 XL2\n", {0, 3, 0, 3, 0, 3}},
          Cas{"named in a comment", "G1 X1 (L1 L2)\n", {1, 1, 1}},
          Cas{"assigned twice on a line, with another: the first is taken",
              "L2=3 L2=5 L0=1\nG1 XL2\nG1 XL0\n",
              {3, 1, 3, 1, 3, 1}}}) {
        std::vector<float> x;
        for (const Rec& m :
             mouvements(convertir("%1\nG91\nG77 H2 S3\nM30\n%2\n" + c.passe + "XOFF\n")))
            x.push_back(m.x);
        EXPECT_EQ(x, c.x) << c.quoi;
    }
}

// Work is counted by what it costs, not by lines: a line of 430 variable references run
// without end stops as soon as cheap lines would; a program of 25 million lines, nearly all
// comments, that writes its moves at a real program's pace is read whole.
TEST_F(Gcode, WorkIsCountedByWhatItCostsNotByLines) {
    std::string references;
    for (int k = 0; k < 430; ++k) references += " L0";
    hote.inputs.push_back("9");
    convertir("%1\nL0=1.5\nL1=2.25\nG77 H2 S2000000000\nM30\n%2\nG91 G59 X1" + references +
              "\nXOFF\n");
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_NE(hote.messages()[0].find("limite de calcul atteinte"), std::string::npos);

    hote.log.clear();
    std::string legitime = "%1\nG77 H2 S250\nM30\n%2\nG91\n";
    for (int k = 0; k < 100000; ++k)
        legitime +=
            k % 100 == 0 ? "G1 X0.01 Y0.01\n" : "(passe de finition " + std::to_string(k) + ")\n";
    legitime += "XOFF\n";
    hote.inputs.push_back("9");
    convertir(legitime);
    EXPECT_EQ(job.NB_MVT, 250002);  // 250 passes of 1,000 moves, and M30's two records
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0);
    EXPECT_TRUE(hote.messages().empty()) << ::testing::PrintToString(hote.messages());
}

namespace programmes_iso {
void PrintTo(const Disposition& d, std::ostream* o) { *o << d.nom; }
void PrintTo(const SansFin& s, std::ostream* o) { *o << s.nom; }
}  // namespace programmes_iso

namespace {

using programmes_iso::Disposition;
using programmes_iso::SansFin;

class GcodeDisposition : public Gcode, public ::testing::WithParamInterface<Disposition> {};

}  // namespace

// Programs laid out as this dialect's CAM and shop programs are, generated at full size: each
// is read whole, with no message, nothing marked cut short, however many of its lines are read
// after the program's end or repeated; repeats of repeats run to the list's limit and are cut
// there by it.
TEST_P(GcodeDisposition, IsReadWhole) {
    const Disposition& c = GetParam();
    const fs::path f = dir_ / "prog.iso";
    {
        programmes_iso::Ecriture p(f);
        c.ecrire(p);
    }
    RapportNote note;
    note.reponse = "9";
    LIRE_ISO(job, f.string(), note);
    EXPECT_EQ(job.NB_MVT_LU, c.mouvements);
    std::vector<std::string> messages;
    for (const std::string& n : note.notes)
        if (n.starts_with("message: ")) messages.push_back(n);
    if (c.liste_pleine) {
        EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("trop long"), std::string::npos);
    } else {
        EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0);
        EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    }
}

INSTANTIATE_TEST_SUITE_P(Legitimes, GcodeDisposition,
                         ::testing::ValuesIn(programmes_iso::dispositions()),
                         [](const ::testing::TestParamInfo<Disposition>& i) {
                             return i.param.nom;
                         });

namespace {

class GcodeSansFin : public Gcode, public ::testing::WithParamInterface<SansFin> {};

}  // namespace

// Programs under 1 KB (and one of 100 comment lines) whose repeats never end: each stops at
// the work its file buys, or at the move list's limit, says so once and is marked cut short
// (the benchmark bench_bornes gives their time and, under callgrind, their instructions):
// calls within calls, lines replacing many variables, long lines out of a repeat's range,
// starred lines, comments, arcs.
TEST_P(GcodeSansFin, StopsAtTheLimit) {
    const SansFin& c = GetParam();
    const fs::path f = dir_ / "prog.iso";
    std::ofstream(f, std::ios::binary) << c.programme;
    RapportNote note;
    note.reponse = "9";
    LIRE_ISO(job, f.string(), note);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
    EXPECT_GE(job.NB_MVT_LU, c.au_moins);
    EXPECT_LE(job.NB_MVT_LU, c.au_plus);
    std::vector<std::string> messages;
    for (const std::string& n : note.notes)
        if (n.starts_with("message: ")) messages.push_back(n);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 9);
    if (std::string_view(c.message) == programmes_iso::kCalcul) {
        // The line named is the call whose repeats ran out of work, not a line that only
        // happened to be read last (the main program's M30, the subprogram's "%" line).
        const std::size_t p = messages[0].find(" ligne ");
        ASSERT_NE(p, std::string::npos) << messages[0];
        const long ligne = std::strtol(messages[0].c_str() + p + 7, nullptr, 10);
        std::istringstream texte(c.programme);
        std::string l;
        for (long k = 0; k < ligne && std::getline(texte, l); ++k) {}
        EXPECT_NE(l.find("G77"), std::string::npos)
            << messages[0] << "\nligne " << ligne << ": " << l;
    }
}

INSTANTIATE_TEST_SUITE_P(Programmes, GcodeSansFin, ::testing::ValuesIn(programmes_iso::sans_fin()),
                         [](const ::testing::TestParamInfo<SansFin>& i) { return i.param.nom; });

// A line that a third pass reads is read once more and kept: a pass is then charged for the
// words its lines hold, not for their bytes or digits. The list-filling program costs as much a pass however a shop
// writes it (values of three decimals, a comment on each line, lower case and tabs), block
// numbers adding their words alone; a shift of long numbers, or of numbers half-way between
// two doubles, as much as one of short numbers.
TEST_F(Gcode, APassCostsWhatItsWordsHoldNotItsBytes) {
    using programmes_iso::Ecrit;
    // What 2,000 passes more cost, after three (the first two read the lines from their text,
    // the third keeps their reading).
    const auto par_passe = [&](const std::function<std::string(int)>& programme) {
        int64_t charges[2];
        for (int k = 0; k < 2; ++k) {
            const fs::path f = dir_ / "prog.iso";
            std::ofstream(f, std::ios::binary) << programme(k == 0 ? 3 : 2003);
            BudgetIso budget;
            RapportNote note;
            note.reponse = "9";
            LIRE_ISO(job, f.string(), note, &budget);
            charges[k] = budget.depense();
        }
        return (charges[1] - charges[0]) / 2000;
    };
    const auto calculs = [&](Ecrit e) {
        return par_passe([e](int appels) {
            return programmes_iso::calculs(50, programmes_iso::kDeuxMouvements, appels, e);
        });
    };
    const int64_t simple = calculs(Ecrit::Simplement);
    EXPECT_EQ(calculs(Ecrit::TroisDecimales), simple);
    EXPECT_EQ(calculs(Ecrit::AvecCommentaires), simple);
    EXPECT_EQ(calculs(Ecrit::EnMinuscules), simple);
    // 53 block numbers: a kind of letter and a value each.
    EXPECT_EQ(calculs(Ecrit::AvecNumeros), simple + 53 * (BudgetIso::kSorteLue + BudgetIso::kMot));

    const auto decalage = [&](const std::string& x, const std::string& y) {
        return par_passe([&](int appels) {
            return "%1\nG91\nG77 H2 S" + std::to_string(appels) + "\nM30\n%2\nG59 X" + x + " Y" +
                   y + "\nXOFF\n";
        });
    };
    const int64_t court = decalage("1", "2");
    EXPECT_EQ(decalage("1." + std::string(400, '3'), "-2." + std::string(400, '7')), court);
    EXPECT_EQ(
        decalage("34416868154431432704", "1.00000000000000011102230246251565404236316680908203125"),
        court);
}

// A pass starts at its first line in range, found once for the conversion: a repeat over a
// long program costs its own lines, and starts where reading the file through would.
TEST_F(Gcode, PassesStartAtTheirFirstLineInRange) {
    std::string longue = "%1\nG90 G1 F500\n";
    for (int k = 1; k <= 3000; ++k)
        longue += "N" + std::to_string(10 * k) + " G1 X" + std::to_string(k % 97) + "\n";
    longue += "G77 H2 S2000000000\nM30\n%2\nG91 G1 X1 Y0.5\nX-1 Y-0.5\nXOFF\n";
    convertir(longue);
    EXPECT_EQ(job.NB_MVT, 999999);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);

    struct Cas {
        const char* quoi;
        std::string programme;
        std::vector<float> x;  // the moves along X
        std::string message;   // a part of the one message, or none
    };
    for (const Cas& c :
         {Cas{"a marked file with CR LF ends",
              "\xEF\xBB\xBF%1\r\nG77 H2 N20 N30\r\nM30\r\n%2\r\nN10 G91 X1\r\nN20 X2\r\nN30 X4\r\n",
              {2, 2},  // N10's G91 is out of range: X4 is absolute
              ""},
          Cas{"a range in a program after another with the same blocks",
              "%1\nG77 H3 N20 N20\nM30\n%2\nN20 G1 X7\n%3\nN10 G1 X1\nN20 G1 X2\n",
              {2},
              ""},
          Cas{"a failing line before the range stops the conversion there",
              "%1\nG77 H2\nG1 X1\nM30\n%3\nN99999999999 X5\n%2\nG1 X2\nXOFF\n",
              {},
              "ligne 6"},
          Cas{"a range no line meets",
              "%1\nG77 H2 N5 N6 S3\nG1 X1\nM30\n%2\nN10 G1 X3\n",
              {1},
              ""}}) {
        hote.log.clear();
        std::vector<float> x;
        for (const Rec& m : mouvements(convertir(c.programme))) x.push_back(m.x);
        EXPECT_EQ(x, c.x) << c.quoi;
        if (c.message.empty()) {
            EXPECT_TRUE(hote.messages().empty()) << c.quoi;
        } else {
            ASSERT_EQ(hote.messages().size(), 1u) << c.quoi;
            EXPECT_NE(hote.messages()[0].find(c.message), std::string::npos) << c.quoi;
        }
    }
}

// Comments, blank lines, bare block numbers and starred lines do nothing in a pass but note
// their block number: gone over at once, every pass notes the same numbers on its records (the
// third attribute), counts them as lines, and, where a range has an end, still ends at the
// interpreted line that reaches it.
TEST_F(Gcode, LinesThatOnlyNoteABlockNumberInPasses) {
    struct Cas {
        const char* quoi;
        std::string programme;
        std::vector<std::pair<float, int32_t>> passe;  // each pass's moves: X, block number
        int passes;
    };
    for (const Cas& c :
         {Cas{"no range",
              "%1\nG91 G1 F100\nG77 H2 S3\nM30\n%2\nN10\nG1 X1\nN20 (A)\n*N25 B\n\nO7\nG1 X2\n"
              "(C)\nN\nX4\nXOFF\n",
              {{1, 10}, {2, 25}, {4, 0}},
              3},
          Cas{"a range ended by a starred line's number, its end line read",
              "%1\nG91 G1 F100\nG77 H2 N20 N30 S2\nM30\n%2\nN10 X1\nN20\nX2\n*N30\n(C)\nX3\nN30\n"
              "X4\nN40 X5\nXOFF\n",
              {{2, 20}, {3, 30}},
              2},
          Cas{"a range ended by a bare block number",
              "%1\nG91 G1 F100\nG77 H2 N20 N30 S2\nM30\n%2\nN20\nX2\n(C)\nN30\nX3\nXOFF\n",
              {{2, 20}},
              2}}) {
        std::vector<std::pair<float, int32_t>> attendu;
        for (int k = 0; k < c.passes; ++k)
            attendu.insert(attendu.end(), c.passe.begin(), c.passe.end());
        std::vector<std::pair<float, int32_t>> vu;
        for (const Rec& m : mouvements(convertir(c.programme))) vu.push_back({m.x, m.c});
        EXPECT_EQ(vu, attendu) << c.quoi;
        EXPECT_TRUE(hote.messages().empty()) << c.quoi;
    }
    // Lines are counted through them: the warning names the arc's own line, 11.
    hote.log.clear();
    convertir("%1\nG90 G1\nG77 H2 S2\nM30\n%2\n(C)\nN5\n\n*\nN6\nG2 X10 Y0 R1\nG0 X0\nXOFF\n");
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_NE(hote.messages()[0].find("ligne 11 "), std::string::npos) << hote.messages()[0];
}

TEST_F(Gcode, SubprogramsShareToolsOffsetsAndExtents) {
    auto r = convertir("%1\nT1\nZDEC3\nG77 H2\nM30\n%2\nG1 X200 Y50 Z-1\nXOFF\n");
    EXPECT_EQ(job.NB_OUTILS, 1);
    EXPECT_FLOAT_EQ(job.DEC_Z, 3);
    EXPECT_EQ(job.MVT_DEC_Z, 3);  // the subprogram's move is the program's first Z step
    EXPECT_FLOAT_EQ(job.ETENDUE_X, 220);
    EXPECT_FLOAT_EQ(job.ETENDUE_Y, 70);
}

TEST_F(Gcode, SelfCallingSubprogramIsStopped) {
    hote.inputs.push_back("7");
    auto r = convertir("%1\nG1 X1\nG77 H1\nM30\n");
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_NE(hote.messages()[0].find("32"), std::string::npos);
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 7);  // the conversion still ends with the stock question
    EXPECT_TRUE(hote.window_enabled);
}

TEST_F(Gcode, NumberTooLargeStopsTheLevelAndSaysWhere) {
    auto r = convertir("G1 X1\nG1 X2 S99999999999\nG1 X3\n");
    auto m = mouvements(r);
    ASSERT_EQ(m.size(), 2u);  // the failing line is still worked through
    EXPECT_FLOAT_EQ(m[1].x, 1);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_NE(hote.messages()[0].find("ligne 2"), std::string::npos);
}

TEST_F(Gcode, OffsetsAndStockWords) {
    // G59 in absolute mode: the offset becomes 10 and the position falls by 6 more.
    auto m = mouvements(convertir("G90\nG59 X4\nG59 X10\nG1 X0\n"));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_FLOAT_EQ(m[0].x, 10);

    convertir("XDEC15\nG1 X10 Y0\nG1 X20\n");
    EXPECT_FLOAT_EQ(job.DEC_X, 15);
    EXPECT_FLOAT_EQ(job.ETENDUE_X, 45);
    EXPECT_FLOAT_EQ(job.ETENDUE_Y, 10);

    convertir("XBRUT300 YBRUT200 ZBRUT30\n");
    EXPECT_FLOAT_EQ(job.ETENDUE_X, 10);  // replaced by the extents of the moves
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 30);

    // G52: the line's move is taken in machine coordinates, then the position is back.
    auto g = mouvements(convertir("G59 X5\nG52 G1 X0\nG1 X0\n"));
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[0].x, 0);
    EXPECT_FLOAT_EQ(g[1].x, 5);
}

TEST_F(Gcode, EmptyProgramAndStockHeight) {
    job.DIAM_OUTIL = 2.6f;
    EXPECT_TRUE(convertir("").empty());
    EXPECT_FLOAT_EQ(job.ETENDUE_X, 13);
    EXPECT_FLOAT_EQ(job.ETENDUE_Y, 13);
    EXPECT_NE(std::find(hote.log.begin(), hote.log.end(), "input: Hauteur du brut ?"),
              hote.log.end());

    struct Cas {
        std::optional<std::string> reponse;
        float hauteur;
    };
    for (auto c : {Cas{"0", 20}, {"12,5", 12.5f}, {std::nullopt, 20}, {"", 20}, {"abc", 20}}) {
        job.ETENDUE_Z = 20;
        hote.inputs.push_back(c.reponse);
        convertir("G1 X1\n");
        EXPECT_FLOAT_EQ(job.ETENDUE_Z, c.hauteur) << c.reponse.value_or("(cancel)");
    }
}

TEST_F(Gcode, ArcsInTheMoveList) {
    for (const char* programme : {"G90\nG3 X10 Y10 I0 J10\n", "G91 G3 X10 Y10 I0 J10\n"}) {
        auto r = convertir(programme);
        ASSERT_EQ(r.size(), 63u) << programme;
        for (const Rec& x : r) {
            EXPECT_EQ(x.type, 0);
            EXPECT_EQ(x.z, 0);
            EXPECT_EQ(x.a, 10);
        }
        auto p = fin(r);
        EXPECT_NEAR(p[0], 10, 1e-4);
        EXPECT_NEAR(p[1], 10, 1e-4);
    }
    EXPECT_TRUE(convertir("G2 X10 Y0\n").empty());  // no I, J, K or R: nothing
    // Codes are whole words: G21 is not G2 (X5 stays a straight move), G17 is not G1.
    EXPECT_EQ(codes("G21 X5\n"), (std::vector<Code>{{0, 37000, 0}}));
    EXPECT_EQ(codes("G17 X5\n"), (std::vector<Code>{{0, 37000, 0}}));
    EXPECT_EQ(codes("G01 X5\nG00 X6\n"), (std::vector<Code>{{0, 10, 0}, {0, 37000, 0}}));
    // A G91 arc without a Z word leaves Z where it is.
    auto r = convertir("G91 G1 Z-2\nG2 X10 Y0 I5 J0\nG90 G1 Z0\n");
    EXPECT_FLOAT_EQ(r.back().z, 2);
    // A radius word: G2 X20 Y0 I10 J0 R5 from the origin is a clockwise half circle.
    auto h = convertir("G2 X20 Y0 I10 J0 R5\n");
    double y = 0, ymax = 0;
    for (const Rec& x : h) ymax = std::max(ymax, y += x.y);
    EXPECT_NEAR(ymax, 10, 0.01);
    EXPECT_NEAR(fin(h)[0], 20, 1e-4);
}

TEST_F(Gcode, ProgressGaugeOnlyForLongFiles) {
    for (size_t taille : {size_t(10000), size_t(10001)}) {
        ombrix::test::voisins_factices().etat_fenetre.pres.ggv_width = 0;
        ombrix::test::voisins_factices().etat_fenetre.pres.jauge_dernier = 0;
        std::string t(taille - 1, 'X');
        t = "(" + t.substr(1) + "\n";
        ASSERT_EQ(t.size(), taille);
        convertir(t);
        EXPECT_EQ(ombrix::test::voisins_factices().etat_fenetre.pres.ggv_width > 0, taille > 10000)
            << taille;
    }
}

// A missing program, a FIFO nobody writes (its open must not block) and a device that
// never ends all read nothing, at once.
TEST_F(Gcode, MissingOrIrregularFileReadsNothing) {
    const fs::path fifo = dir_ / "fifo.iso";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const fs::path& chemin : {dir_ / "absent.iso", fifo, fs::path("/dev/zero")}) {
        suite::ScopedHost portee(hote);
        LIRE_ISO(job, chemin.string(), rapport);
        EXPECT_EQ(job.NB_MVT, 0) << chemin;
        EXPECT_TRUE(hote.window_enabled) << chemin;
    }
}

TEST_F(Gcode, EscapeStopsEveryLevelAndTheStockIsStillAsked) {
    fs::path f = dir_ / "prog.iso";
    std::ofstream(f, std::ios::binary) << "%1\nG1 X1\nG77 H2\nG1 X5\nM30\n%2\nG1 X2\nG1 X3\nXOFF\n";
    RapportNote echap;
    echap.arret_apres = 5;  // Escape while the subprogram level reads its second line
    LIRE_ISO(job, f.string(), echap);
    EXPECT_EQ(job.NB_MVT, 1);  // the subprogram level stopped, then its caller
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1);
    EXPECT_FALSE(echap.arret) << "the request is forgotten once the read is over";
    EXPECT_TRUE(echap.a_note("hauteur_brut: 20"));
}

TEST_F(Gcode, HostileLinesNeverCrash) {
    const std::string gros(38, '9');
    for (std::string ligne :
         {std::string("G77 H"), std::string("G77 S-5 H0"), "N" + gros, "%" + gros,
          "X" + gros + gros, "G91 G1 X" + gros + "\nX" + gros + "\nG2 X1 Y1 I" + gros + " J1",
          std::string("G3 X0 Y0 I0 J0"), std::string("G2 X1 Y1 I1 J1 R-5"), "G4 F" + gros,
          "T" + gros, std::string("G2 I1 J2\nG3 K1 I1"),
          std::string("\xff\xfe\x00G1\x01X1\r\r\n\n", 12), std::string("((((((((((("),
          std::string(")))(((")}) {
        hote.log.clear();
        convertir(ligne + "\nG1 X1\n");
        EXPECT_TRUE(hote.window_enabled) << ligne;
        EXPECT_LE(job.NB_MVT, 1000000) << ligne;
    }
}

// ---- Programs as CAM post-processors write them -------------------------------------

namespace {

struct Point {
    double x, y, z;
    int32_t bloc;
};
// The tool's position after each motion record, from the origin.
std::vector<Point> trajet(const std::vector<Rec>& r) {
    std::vector<Point> t;
    double x = 0, y = 0, z = 0;
    for (const Rec& m : r) {
        if (m.type != 0) continue;
        x += m.x, y += m.y, z += m.z;
        t.push_back({x, y, z, m.c});
    }
    return t;
}
// Position after each numbered line (its block number), from the records it wrote.
std::map<int32_t, std::array<double, 3>> apres_chaque_ligne(const std::vector<Rec>& r) {
    std::map<int32_t, std::array<double, 3>> a;
    for (const Point& p : trajet(r)) a[p.bloc] = {p.x, p.y, p.z};
    return a;
}
// The points of one line's records.
std::vector<Point> points(const std::vector<Rec>& r, int32_t bloc) {
    std::vector<Point> p;
    for (const Point& q : trajet(r))
        if (q.bloc == bloc) p.push_back(q);
    return p;
}

// One program and the position expected after some of its lines.
struct Attendu {
    int32_t bloc;
    double x, y, z;
};
struct CasPositions {
    const char* quoi;
    std::string programme;
    std::vector<Attendu> positions;
};

// An arc's expectations: every chord end on the circle of centre (cu, cv) and radius r
// in the plane of axes u and v (0 X, 1 Y, 2 Z), the third axis moving from w0 to w1
// evenly (a helix) or not at all.
struct CasArc {
    const char* quoi;
    std::string programme;
    int32_t bloc;
    int u, v;
    double cu, cv, r, w0, w1;
};

}  // namespace

TEST_F(Gcode, PositionsAfterEachLineOfCamPrograms) {
    const std::string gros(39, '0');
    const std::vector<CasPositions> cas = {
        {"a header G91.1 keeps the program absolute",
         "N1 G90 G94 G91.1 G40 G49 G17\nN2 G1 X10 Y5 F500\nN3 X20\n",
         {{2, 10, 5, 0}, {3, 20, 5, 0}}},
        {"G90.1 is not G90", "N1 G91\nN2 G90.1 G1 X10\nN3 X20\n", {{2, 10, 0, 0}, {3, 30, 0, 0}}},
        {"G43.1, G61.1, G59.1 are not G43, G61, G59",
         "N1 G1 X10\nN2 G43.1 Z5 H1\nN3 G61.1 Y2\nN4 G59.1 X4\n",
         {{2, 10, 0, 5}, {3, 10, 2, 5}, {4, 4, 2, 5}}},
        {"helix: Z spread over the arc, later absolute Z right",
         "N1 G90 G1 X10 Y0 F100\nN2 Z-1\nN3 G3 X10 Y0 Z-3 I0 J0\nN4 G1 Z5\n",
         {{3, 10, 0, -3}, {4, 10, 0, 5}}},
        {"G91 arc: Y not written moves by 0",
         "N1 G91\nN2 G1 X5 Y3\nN3 G2 X10 I5 J0\n",
         {{3, 15, 3, 0}}},
        {"G91 arc: Z not written moves by 0",
         "N1 G91\nN2 G1 Z-2\nN3 G2 X10 Y0 I5 J0\nN4 G90\nN5 G1 Z0\n",
         {{3, 10, 0, -2}, {5, 10, 0, 0}}},
        {"G90 arc after G91 lines: axes not written stay",
         "N1 G91 G1 X5 Y7\nN2 G90 G2 X15 I10 J7\n",
         {{2, 15, 7, 0}}},
        {"R arc under G91 keeps the position",
         "N1 G91 G1 X5 Y5\nN2 G2 X10 Y0 R5\nN3 G1 X1\n",
         {{2, 15, 5, 0}, {3, 16, 5, 0}}},
        {"R arc under G90", "N1 G90 G3 X10 Y10 R10\nN2 G1 Y20\n", {{1, 10, 10, 0}, {2, 10, 20, 0}}},
        {"G18 arc ends on its X and Z",
         "N1 G90 G18\nN2 G2 X10 Z4 I5 K2\nN3 G1 Y1\n",
         {{2, 10, 0, 4}, {3, 10, 1, 4}}},
        {"G19 arc ends on its Y and Z",
         "N1 G19 G90\nN2 G3 Y10 Z0 J5 K0\nN3 G17 G1 X1\n",
         {{2, 0, 10, 0}, {3, 1, 10, 0}}},
        {"tabs are blanks", "N1\tG1\tX\t5\nN2 G1\tY\t2.5\tZ-1\n", {{1, 5, 0, 0}, {2, 5, 2.5, -1}}},
    };
    for (const CasPositions& c : cas) {
        auto apres = apres_chaque_ligne(convertir(c.programme));
        for (const Attendu& a : c.positions) {
            ASSERT_TRUE(apres.count(a.bloc)) << c.quoi << ": line " << a.bloc << " wrote nothing";
            EXPECT_NEAR(apres[a.bloc][0], a.x, 1e-3) << c.quoi << ", line " << a.bloc;
            EXPECT_NEAR(apres[a.bloc][1], a.y, 1e-3) << c.quoi << ", line " << a.bloc;
            EXPECT_NEAR(apres[a.bloc][2], a.z, 1e-3) << c.quoi << ", line " << a.bloc;
        }
        EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0) << c.quoi;
    }
}

TEST_F(Gcode, ArcChordsLieOnTheirCircleInTheirPlane) {
    const std::vector<CasArc> cas = {
        {"helix about (0,0)", "N1 G90 G1 X10 Y0\nN2 Z-1\nN3 G3 X10 Y0 Z-3 I0 J0\n", 3, 0, 1, 0, 0,
         10, -1, -3},
        {"R from an earlier line is not this arc's",
         "N1 G90 G2 X20 Y0 R10\nN2 G1 X30\nN3 G3 X40 Y0 I35 J0\n", 3, 0, 1, 35, 0, 5, 0, 0},
        {"R > 0: the shorter arc", "N1 G90 G2 X10 Y0 R10\n", 1, 0, 1, 5, -8.660254, 10, 0, 0},
        {"R < 0: the longer arc", "N1 G90 G2 X10 Y0 R-10\n", 1, 0, 1, 5, 8.660254, 10, 0, 0},
        {"G18: in XZ, stale J ignored", "N1 G90 J500\nN2 G18 G2 X10 Z0 I5 K0\n", 2, 0, 2, 5, 0, 5,
         0, 0},
        {"G18 helix climbs along Y", "N1 G90 G18 G3 X10 Y6 Z0 I5 K0\n", 1, 0, 2, 5, 0, 5, 0, 6},
        {"G19: in YZ", "N1 G90 G19 G3 Y10 Z0 J5 K0\n", 1, 1, 2, 5, 0, 5, 0, 0},
        {"J left out under G90 keeps its last value", "N1 G90 G2 X10 Y0 I5 J0\nN2 G2 X0 Y0 I5\n", 2,
         0, 1, 5, 0, 5, 0, 0},
        {"I left out under G91.1 is an offset of 0",
         "N1 G90 G91.1 G3 X0 Y10 I0 J5\nN2 G3 X0 Y0 J-5\n", 2, 0, 1, 0, 5, 5, 0, 0},
        {"J left out under G91 is an offset of 0", "N1 G91 G2 X10 I5\n", 1, 0, 1, 5, 0, 5, 0, 0},
        {"G90.1 keeps centres absolute under G91",
         "N1 G90.1\nN2 G0 X10 Y0\nN3 G91\nN4 G3 X-10 Y10 I0 J0\n", 4, 0, 1, 0, 0, 10, 0, 0},
        {"G91.1 then G90.1: absolute again under G91",
         "N1 G91.1 G91\nN2 G0 X10\nN3 G90.1 G3 X-10 Y10 I0 J0\n", 3, 0, 1, 0, 0, 10, 0, 0},
    };
    for (const CasArc& c : cas) {
        auto r = convertir(c.programme);
        auto p = points(r, c.bloc);
        ASSERT_GT(p.size(), 20u) << c.quoi;
        const int w = 3 - c.u - c.v;
        double avant = c.w0;
        for (std::size_t k = 0; k < p.size(); ++k) {
            const double q[3] = {p[k].x, p[k].y, p[k].z};
            EXPECT_NEAR(std::hypot(q[c.u] - c.cu, q[c.v] - c.cv), c.r, 2e-3)
                << c.quoi << ", chord " << k;
            // The third axis moves in even steps (none for a flat arc).
            const double attendu = c.w0 + (c.w1 - c.w0) * double(k + 1) / double(p.size());
            EXPECT_NEAR(q[w], attendu, 1e-3) << c.quoi << ", chord " << k;
            EXPECT_TRUE(c.w1 >= c.w0 ? q[w] >= avant - 1e-6 : q[w] <= avant + 1e-6) << c.quoi;
            avant = q[w];
        }
    }
    // The longer arc is the longer one; G18 G2 from X0 to X10 passes below, at Z-5.
    const auto court = points(convertir("G90 G2 X10 Y0 R10\n"), 0).size();
    const auto longue = points(convertir("G90 G2 X10 Y0 R-10\n"), 0).size();
    EXPECT_NEAR(double(longue) / double(court), 5.0, 0.1);
    double zmin = 0;
    for (const Point& q : trajet(convertir("G90 G18 G2 X10 Z0 I5 K0\n")))
        zmin = std::min(zmin, q.z);
    EXPECT_NEAR(zmin, -5, 0.01);
    EXPECT_TRUE(hote.messages().empty());
}

TEST_F(Gcode, LongArcsAcrossTheListsGrowthAreTheirChordsOneByOne) {
    struct Cas {
        const char* quoi;
        std::string programme;
        ArcIso arc;  // the arc of line 2, from its start
        int u, v;    // its plane's axes
    };
    auto arc = [](float px, float py, float ex, float ey, float cx, float cy, bool horaire) {
        ArcIso a;
        a.px = px, a.py = py, a.ex = ex, a.ey = ey, a.cx = cx, a.cy = cy, a.horaire = horaire;
        return a;
    };
    // Radius 1000: about 6,300 chords a turn, so the list grows by several steps inside
    // one arc, and again where the first lines have already filled part of a step.
    std::string avant;
    for (int k = 0; k < 1500; ++k) avant += "G1 X1000 Y0 Z0\nG1 X999 Y0 Z0\n";
    const std::vector<Cas> cas = {
        {"helix in XY", "N1 G90 G1 X1000 Y0 F750 S1000 M3\nN2 G3 X1000 Y0 Z-4 I0 J0\nN3 G1 X0\n",
         arc(1000, 0, 1000, 0, 0, 0, false), 0, 1},
        {"G19 arc after 3,000 moves",
         avant + "N1 G90 G1 X0 Y1000 Z0 F750 S1000 M3\nN2 G19 G2 Y-1000 Z0 J0 K0\nN3 G17 G1 X0\n",
         arc(1000, 0, -1000, 0, 0, 0, true), 1, 2},
    };
    for (const Cas& c : cas) {
        convertir(avant + avant + avant);  // a longer list before: its moves must not show
        auto r = convertir(c.programme);
        ArcIso a = c.arc;
        a.resolution = kResolutionIso;
        const CoupeArc coupe = preparer_arc_iso(a);
        ASSERT_GT(coupe.cordes, 3 * kMvtPas) << c.quoi;
        std::vector<Rec> m;
        for (const Rec& x : r)
            if (x.type == 0 && x.c == 2) m.push_back(x);
        ASSERT_EQ(m.size(), std::size_t(coupe.cordes + 1)) << c.quoi;
        double w = 0;
        for (int64_t k = 0; k < coupe.cordes; ++k) {
            float du, dv;
            corde_arc_iso(coupe, k, du, dv);
            const Rec& x = m[std::size_t(k)];
            const float d[3] = {x.x, x.y, x.z};
            ASSERT_EQ(d[c.u], du) << c.quoi << ", chord " << k;
            ASSERT_EQ(d[c.v], dv) << c.quoi << ", chord " << k;
            ASSERT_EQ(x.a, 750) << c.quoi << ", chord " << k;
            ASSERT_EQ(x.b, 1) << c.quoi << ", chord " << k;
            w += d[3 - c.u - c.v];
        }
        if (c.u == 0) {
            EXPECT_NEAR(w, -4.0 * double(coupe.cordes) / double(coupe.cordes + 1), 1e-3);
        }
        // The capacity stepped by 2000 just past the last move, zeros beyond it.
        EXPECT_EQ(job.NB_MVT_MAX % kMvtPas, 0) << c.quoi;
        EXPECT_GT(job.NB_MVT_MAX, job.NB_MVT) << c.quoi;
        EXPECT_LE(job.NB_MVT_MAX, job.NB_MVT + kMvtPas) << c.quoi;
        EXPECT_EQ(job.MVT.ubound(), job.NB_MVT_MAX) << c.quoi;
        EXPECT_EQ(job.MVT.ubound(), job.NB_MVT_MAX) << c.quoi;
        for (int32_t i = job.NB_MVT + 1; i <= job.NB_MVT_MAX; ++i) {
            ASSERT_EQ(job.MVT.TYPE(i), 0) << c.quoi << ", " << i;
            ASSERT_EQ(job.MVT.X(i), 0) << c.quoi << ", " << i;
            ASSERT_EQ(job.MVT.ATTR_A(i), 0) << c.quoi << ", " << i;
        }
        EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0) << c.quoi;
    }
}

TEST_F(Gcode, RadiusTooSmallIsAHalfCircleAndSaidOnce) {
    auto r = convertir("N1 G90 G2 X20 Y0 R5\nN2 G2 X0 Y0 R2\n");
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_NE(hote.messages()[0].find("ligne 1"), std::string::npos);
    for (const Point& q : points(r, 1)) EXPECT_NEAR(std::hypot(q.x - 10, q.y), 10, 2e-3);
    EXPECT_NEAR(trajet(r).back().x, 0, 1e-3);
    EXPECT_EQ(job.CHARGEMENT_INTERROMPU, 0);
}

TEST_F(Gcode, NumbersBeyondSinglePrecisionAreReportedNeverStored) {
    const std::string gros = "3" + std::string(38, '0');  // 3e38: fits, twice does not
    for (const std::string& programme :
         {"N1 G1 X1\nN2 G1 X3" + std::string(47, '0') + "\nN3 G1 X3\n",
          "N1 G1 X1\nN2 G1 X-" + gros + "\nN3 X" + gros + "\n",
          "N1 G1 X1\nN2 G91 G1 Y" + gros + "\nN3 Y" + gros + "\nN4 G90 G1 Y0\n"}) {
        hote.log.clear();
        auto r = convertir(programme);
        for (const Rec& m : r) {
            EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z))
                << programme;
        }
        for (const Point& p : trajet(r)) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z)) << programme;
        EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1) << programme;
        ASSERT_EQ(hote.messages().size(), 1u) << programme;
        EXPECT_NE(hote.messages()[0].find("nombre trop grand"), std::string::npos) << programme;
    }
}

TEST_F(Gcode, AFullMoveListStopsTheConversionAndSaysSo) {
    struct Cas {
        const char* quoi;
        std::string programme;
    };
    std::string cercles = "G90 G1 X100000 Y0\n";
    for (int k = 0; k < 60; ++k) cercles += "G2 X100000 Y0 I0 J0\n";
    cercles += "T7\nG1 X0\n";
    for (const Cas& c : {Cas{"subprogram repeated 2,000,000,000 times",
                             "%1\nG77 H2 S2000000000\nT7\nM30\n%2\nG91 G1 X1\nX-1\nXOFF\n"},
                         Cas{"full circles of radius 100,000", cercles}}) {
        hote.log.clear();
        convertir(c.programme);
        EXPECT_EQ(job.NB_MVT, 999999) << c.quoi;
        EXPECT_EQ(job.NB_MVT_LU, 999999) << c.quoi;
        EXPECT_EQ(job.NB_OUTILS, 0) << c.quoi << ": the rest of the program is not read";
        EXPECT_EQ(job.CHARGEMENT_INTERROMPU, -1) << c.quoi;
        ASSERT_EQ(hote.messages().size(), 1u) << c.quoi;
        EXPECT_NE(hote.messages()[0].find("999999"), std::string::npos) << c.quoi;
    }
}

TEST_F(Gcode, NegativeStockHeightIsRefusedAndAskedAgain) {
    hote.inputs = {"-20", "15"};
    convertir("G1 X1\n");
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 15);
    EXPECT_EQ(std::count(hote.log.begin(), hote.log.end(), "input: Hauteur du brut ?"), 2);

    job.ETENDUE_Z = 12;
    hote.inputs = {std::nullopt};
    convertir("ZBRUT-20\nG1 X1\n");
    EXPECT_FLOAT_EQ(job.ETENDUE_Z, 12);
}

TEST_F(Gcode, HelixAndXzArcOfTheSampleProgram) {
    std::ifstream f(fs::path(SUITE_TESTDATA) / "helice_g18.iso", std::ios::binary);
    const std::string programme((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
    ASSERT_FALSE(programme.empty());
    auto r = convertir(programme);
    auto apres = apres_chaque_ligne(r);
    const std::array<double, 3> helice = {40, 20, -6}, arc = {90, 20, -6}, fin = {90, 40, 5};
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(apres[60][a], helice[a], 1e-3);
        EXPECT_NEAR(apres[80][a], arc[a], 1e-3);
        EXPECT_NEAR(apres[100][a], fin[a], 1e-3);
    }
    for (const Point& p : points(r, 60))
        EXPECT_NEAR(std::hypot(p.x - 25, p.y - 20), 15, 2e-3);  // G91.1: I offset
    double zmin = 0;
    for (const Point& p : points(r, 80)) {
        EXPECT_NEAR(std::hypot(p.x - 75, p.z + 6), 15, 2e-3);
        EXPECT_NEAR(p.y, 20, 1e-4);
        zmin = std::min(zmin, p.z);
    }
    EXPECT_NEAR(zmin, -21, 0.01);  // G2 in XZ passes below
}

// The file is read by pieces of 64 KiB: a line, or the CR LF that ends it, cut by the
// edge of a piece is still one line, and a line longer than a piece is read whole.
TEST_F(Gcode, LinesCutByTheEdgeOfAReadingPieceStayWhole) {
    constexpr std::size_t kPiece = 64 * 1024;
    for (const char* fin : {"\r\n", "\n", "\r"})
        for (std::size_t decalage = 0; decalage < 12; ++decalage) {
            // A comment line fills the piece up to a few bytes before its edge.
            std::string t = "(" + std::string(kPiece - 8 - decalage, 'A') + ")" + fin;
            t += std::string("G1 X12.5") + fin + "G1 Y3" + fin + "G1 X1 S99999999999" + fin;
            hote.log.clear();
            const auto m = mouvements(convertir(t));
            ASSERT_EQ(m.size(), 3u) << decalage << " " << int(fin[1]);
            EXPECT_FLOAT_EQ(m[0].x, 12.5f);
            EXPECT_FLOAT_EQ(m[1].y, 3);
            // The failing line is the fourth: no line was split or added.
            ASSERT_EQ(hote.messages().size(), 1u);
            EXPECT_NE(hote.messages()[0].find("ligne 4 "), std::string::npos)
                << hote.messages()[0] << " " << decalage << " " << int(fin[1]);
        }
    const std::string longue = "G1 X7 (" + std::string(3 * kPiece, 'B') + ") Y9\n";
    const auto m = mouvements(convertir(longue + "G1 X8\n"));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_FLOAT_EQ(m[0].x, 7);
    EXPECT_FLOAT_EQ(m[0].y, 9);
    EXPECT_FLOAT_EQ(m[1].x, 1);
}

// The stock extents and the first height change follow the records as they are stored,
// one by one, whatever wrote them (straight moves, chords, closing chords, helices,
// subprograms), up to a full list: worked out again here from the list itself.
TEST_F(Gcode, ExtentsAndFirstHeightChangeFollowTheStoredRecords) {
    // Arcs in every plane, by centre and by radius, helices, both modes, feeds and
    // spindle words between them; the numbers come from a fixed sequence.
    std::string melange = "G21 G17 G90 G1 F500\nM3 S12000\n";
    uint32_t graine = 12345;
    auto hasard = [&](int n) { return int((graine = graine * 1103515245u + 12345u) >> 8) % n; };
    auto cote = [&](int n) {
        return std::to_string(hasard(2 * n) - n) + "." + std::to_string(hasard(1000));
    };
    for (int k = 0; k < 3000; ++k) {
        const int sorte = hasard(12);
        std::string l = "N" + std::to_string(k * 10) + " ";
        if (sorte < 4)
            l += "G1 X" + cote(100) + " Y" + cote(100);
        else if (sorte < 6)
            l += std::string(sorte == 4 ? "G2" : "G3") + " X" + cote(100) + " Y" + cote(100) +
                 " I" + cote(100) + " J" + cote(100) + (hasard(3) == 0 ? " Z" + cote(5) : "");
        else if (sorte == 6)
            l += "G3 X" + cote(50) + " Y" + cote(50) + " R" + (hasard(2) ? "-" : "") + "40";
        else if (sorte == 7)
            l += std::string(hasard(2) ? "G18 G2" : "G19 G3") + " X" + cote(60) + " Y" + cote(60) +
                 " Z" + cote(60) + " I" + cote(60) + " J" + cote(60) + " K" + cote(60) + "\nG17";
        else if (sorte == 8)
            l += hasard(2) ? "G91" : "G90";
        else if (sorte == 9)
            l += "F" + std::to_string(100 + hasard(3000));
        else if (sorte == 10)
            l += hasard(2) ? "G91.1" : "G90.1";
        else
            l += "G1 Z" + cote(3);
        melange += l + "\n";
    }
    std::string croissance = "G91\n", plein = "G91\n";
    for (int k = 0; k < 30; ++k) croissance += "G1 X1\nG2 X0 Y0 I100 J0\n";  // past the room
    for (int k = 0; k < 420; ++k) plein += "G2 X0 Y0 I100 J0\n";             // past 999,999 moves
    const std::vector<std::pair<const char*, std::string>> cas = {
        {"mixed program", melange},
        {"the list grows past its room between and inside arcs", croissance},
        {"the list fills up", plein},
        {"first height change inside a helix", "G1 X1\nG2 X10 Y0 I5 J0 Z-1\nG1 Z-3\n"},
        {"first height change after arcs", "G2 X10 Y0 I5 J0\nG3 X0 Y0 I-5 J0\nG1 Z-2\n"},
        {"arcs in a repeated subprogram",
         "%1\nG1 X5\nG77 H2 S3\nG1 Y2\nM30\n%2\nG91 G2 X10 Y0 I5 J0\nG1 Y1\nG3 X-10 Y0 I-5 "
         "J0 Z1\nXOFF\n"},
        {"an arc whose chords overflow",
         "G2 X0 Y0 I300000000000000000000000000000000000000 J0\nG1 X1\n"},
        {"an arc far beyond the stored range", "G1 X1e30\nG2 X0 Y0 I5 J0\nG1 Y1\n"},
    };
    for (const auto& [quoi, programme] : cas) {
        convertir(programme);
        ASSERT_GT(job.NB_MVT, 0) << quoi;
        float x = 0, y = 0, max_x = 0, max_y = 0;
        int32_t premier_z = 0;
        for (int32_t i = 1; i <= job.NB_MVT; ++i) {
            if (job.MVT.TYPE(i) == 0) x += job.MVT.X(i), y += job.MVT.Y(i);
            max_x = std::max(max_x, x), max_y = std::max(max_y, y);
            if (job.MVT.Z(i) != 0 && premier_z == 0) premier_z = i;
        }
        const double m = std::max(max_x, max_y);
        const double marge = std::nearbyint(m > 100 ? std::nearbyint(0.1 * m) : 10.0);
        EXPECT_EQ(job.MVT_DEC_Z, premier_z) << quoi;
        EXPECT_EQ(job.ETENDUE_X, float(max_x + marge)) << quoi;
        EXPECT_EQ(job.ETENDUE_Y, float(max_y + marge)) << quoi;
    }
}
