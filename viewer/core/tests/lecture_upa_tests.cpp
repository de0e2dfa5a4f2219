// Tests of the small procedures the UPA readers call.
#include <cmath>

#include "core_fixture.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecture_upa.hpp"
#include "ombrix/rapport_hote.hpp"
#include "suite/guard.hpp"
#include "suite/upa_code.hpp"

using namespace ombrix;

class LectureUpa : public CoreTest {};

namespace {
// A record body: the count line, then numbered lines "L2", "L3", ...
suite::LineReader corps(const std::string& compte, int lignes) {
    std::string s = compte + "\r\n";
    for (int i = 2; i <= lignes; ++i) s += "L" + std::to_string(i) + "\r\n";
    return suite::LineReader(s);
}
}  // namespace

TEST_F(LectureUpa, RecordSkipsCountTheirLines) {
    struct Case {
        const char* compte;
        int sautees;
    };
    for (auto c :
         {Case{"250", 202}, {"100", 202}, {"0", 2}, {"2.5", 6}, {"3.5", 10}, {"-4", 2}, {"x", 2}}) {
        auto f = corps(c.compte, 300);
        SAUTER_BLOCS_UPA(f);
        std::string suivante;
        ASSERT_TRUE(f.next(suivante));
        EXPECT_EQ(suivante, "L" + std::to_string(c.sautees + 1)) << c.compte;
    }
    auto f = corps("1", 3);
    EXPECT_THROW(SAUTER_BLOCS_UPA(f), suite::StepError);  // the file ends inside the record
    auto g = corps("x", 6);
    SAUTER_5_LIGNES(g);
    std::string derniere;
    EXPECT_TRUE(g.next(derniere));
    EXPECT_EQ(derniere, "L6");
    EXPECT_THROW(SAUTER_5_LIGNES(g), suite::StepError);
}

TEST_F(LectureUpa, CurrentToolSearch) {
    Travail job;
    job.DRAPEAU_OUTILS = -1;
    reglages.OUTIL_INDEX = 9;
    reglages.OUTIL_COURANT = 4;
    CHERCHER_OUTIL(job);
    EXPECT_EQ(reglages.OUTIL_INDEX, 0);  // empty table
    job.OUTIL_NUM.redim(4);
    job.OUTIL_NUM(1) = 2, job.OUTIL_NUM(2) = 4, job.OUTIL_NUM(3) = 4, job.OUTIL_NUM(4) = 7;
    job.NB_OUTILS = 4;
    CHERCHER_OUTIL(job);
    EXPECT_EQ(reglages.OUTIL_INDEX, 2);  // the lower index wins
    reglages.OUTIL_COURANT = 5;
    CHERCHER_OUTIL(job);
    EXPECT_EQ(reglages.OUTIL_INDEX, 0);
    job.NB_OUTILS = 40;  // a count beyond the table
    reglages.OUTIL_COURANT = 7;
    CHERCHER_OUTIL(job);
    EXPECT_EQ(reglages.OUTIL_INDEX, 4);
    // Before the table is filled, outside lathe mode, nothing changes.
    job.DRAPEAU_OUTILS = 0;
    reglages.OUTIL_COURANT = 2;
    CHERCHER_OUTIL(job);
    EXPECT_EQ(reglages.OUTIL_INDEX, 4);
    job.MODE_TOUR = -1;
    CHERCHER_OUTIL(job);
    EXPECT_EQ(reglages.OUTIL_INDEX, 1);
}

TEST_F(LectureUpa, ScrambledFieldsUseTheSuitesCode) {
    // A field built with the code in use: key 1, magnitude = (v + constant) ^ mask + multiplier.
    const suite::UpaCode& code = suite::upa_code();
    const int32_t v = 1234567;
    const int64_t m = int64_t(int32_t(uint32_t(v + code.constant) ^ code.mask)) + code.multiplier;
    char champ[16];
    std::snprintf(champ, sizeof champ, "1 %09lld ", static_cast<long long>(m));
    EXPECT_EQ(DECODER_NOMBRE_UPA(champ), v);
    champ[11] = '-';
    EXPECT_EQ(DECODER_NOMBRE_UPA(champ), -v);
    EXPECT_THROW(DECODER_NOMBRE_UPA("1 12345X789 "), suite::StepError);
}

TEST_F(LectureUpa, OriginShiftWithTheRotateToggle) {
    job.ETENDUE_X = 100, job.ETENDUE_Y = 40;
    job.DEC_X_LU = 10, job.DEC_Y_LU = 5;
    CALCUL_DECALAGE_ORIGINE(job, options_lecture(ombrix::test::formes()).rotation);
    EXPECT_EQ(job.DEC_X, 10.f);
    EXPECT_EQ(job.DEC_Y, 5.f);
    EXPECT_EQ(job.ETENDUE_X, 100.f);
    // The toggle reaches the read through its options.
    reglages.ROTATION_USINAGE = -1;
    CALCUL_DECALAGE_ORIGINE(job, options_lecture(ombrix::test::formes()).rotation);
    EXPECT_EQ(job.ETENDUE_X, 40.f);
    EXPECT_EQ(job.ETENDUE_Y, 100.f);
    EXPECT_EQ(job.DEC_X, 35.f);
    EXPECT_EQ(job.DEC_Y, 10.f);
}

TEST_F(LectureUpa, PolarMoves) {
    struct Move {
        int32_t type;
        double x, y, z, a;
        float px, py, pz, pa;
    };
    Travail job;
    bool compas = false;
    auto run = [&job, &compas](Move m) {
        MAJ_LIMITES_MVT(job, compas, m.type, m.x, m.y, m.z, m.a, m.px, m.py, m.pz, m.pa);
        return m;
    };
    const Move arc{0, -10, 10, 2, 1, 10, 0, 5, 0};  // (10,0) to (0,10) around the origin

    // Not polar, or not a straight move: unchanged.
    Move m = run(arc);
    EXPECT_EQ(m.x, -10);
    EXPECT_EQ(m.px, 10.f);
    job.MODE_POLAIRE = -1;
    Move t = arc;
    t.type = 1;
    m = run(t);
    EXPECT_EQ(m.x, -10);
    EXPECT_EQ(m.px, 10.f);

    // Compass machine: same distance, only an angle.
    compas = true;
    m = run(arc);
    EXPECT_NEAR(m.x, 0, 1e-6);
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.z, 2);
    EXPECT_NEAR(m.a, -90, 1e-4);
    EXPECT_EQ(m.px, 0.f);
    EXPECT_EQ(m.py, 10.f);
    EXPECT_EQ(m.pz, 7.f);
    EXPECT_EQ(m.pa, 1.f);

    // "AXZ" kinematics: Z goes to X, the radius change to Y, the angle to A.
    compas = false;
    m = run(arc);
    EXPECT_EQ(m.x, 2);
    EXPECT_EQ(m.z, 0);
    EXPECT_NEAR(m.y, 0, 1e-6);
    EXPECT_NEAR(m.a, 90, 1e-4);
    Move radial{0, 10, 0, -3, 0, 10, 0, 0, 0};  // straight out along X: no angle
    job.DEC_OP_X = 0;
    m = run(radial);
    EXPECT_EQ(m.x, -3);
    EXPECT_NEAR(m.y, 10, 1e-6);
    EXPECT_EQ(m.a, 0);
    // Around another centre.
    job.DEC_OP_X = 5, job.DEC_OP_Y = 5;
    Move autour{0, 0, 10, 0, 0, 10, 0, 0, 0};  // (10,0) to (10,10) around (5,5)
    m = run(autour);
    EXPECT_NEAR(m.y, 0, 1e-5);
    EXPECT_EQ(m.a, 0);  // same X on both ends without the compass option
}
