// Tests of the move list and the tool table.
#include "fixture_lecteurs.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/mouvements.hpp"

using namespace ombrix;

using ReadersMouvements = LecteursTest;

namespace {
// Stores a move with only a type, X and Z set and fixed attributes 100 and 7. It returns
// stocker_mvt's result, which the tests read as stored (true) or refused because the list is full
// (false).
bool stocker(Travail& job, bool& continuer, int32_t type, float x, float z, PositionCourante& pos) {
    return stocker_mvt(job, continuer, {.type = type, .dX = x, .dZ = z, .attrA = 100, .attrB = 7},
                       pos);
}
}  // namespace

TEST_F(ReadersMouvements, CapacityGrowsBySteps) {
    // This resets the capacity to 2000, which the first checks rely on.
    vider_mouvements(job);
    EXPECT_EQ(job.NB_MVT_MAX, 2000);
    bool continuer = true;
    PositionCourante pos;
    for (int i = 0; i < 1999; ++i) stocker(job, continuer, 0, 1, 1, pos);
    EXPECT_EQ(job.NB_MVT_MAX, 2000);
    // The move at index 2000 reaches the capacity, so the list first grows from 2000 to 4000 and
    // keeps the earlier moves.
    stocker(job, continuer, 0, 1, 1, pos);  // index 2000 = capacity: grows first
    EXPECT_EQ(job.NB_MVT_MAX, 4000);
    EXPECT_EQ(job.MVT.ubound(), 4000);
    EXPECT_EQ(job.MVT.ubound(), 4000);
    EXPECT_EQ(job.NB_MVT, 2000);
    EXPECT_FLOAT_EQ(job.MVT.X(2000), 1);
}

TEST_F(ReadersMouvements, RapidTypesAreStoredAsZeroAndCallerSeesIt) {
    vider_mouvements(job);
    bool continuer = true;
    PositionCourante p;
    for (int32_t t : {40, 41}) {
        Mouvement m{.type = t,
                    .dX = 1,
                    .dY = 2,
                    .dZ = 3,
                    .dA = 4,
                    .dC = 5,
                    .attrA = 6,
                    .attrB = 7,
                    .attrC = 8};
        // The move is passed by reference: types 40 and 41 are rewritten to 0 in the caller's copy
        // as well as in the stored row, while C and the third attribute are kept.
        AJOUTER_MVT(job, continuer, m, p);
        EXPECT_EQ(m.type, 0);
        EXPECT_EQ(job.MVT.TYPE(job.NB_MVT), 0);
        EXPECT_FLOAT_EQ(job.MVT.C(job.NB_MVT), 5);
        EXPECT_EQ(job.MVT.ATTR_C(job.NB_MVT), 8);
    }
}

TEST_F(ReadersMouvements, FullListStopsStoringAndCounting) {
    // Start just below the ceiling.
    job.NB_MVT_MAX = kMvtPlafond;
    REDIM_MVT(job);
    job.NB_MVT = kMvtPlafond - 2;
    job.NB_MVT_LU = job.NB_MVT;
    bool continuer = true;
    PositionCourante pos;
    EXPECT_TRUE(stocker(job, continuer, 5, 1, 1, pos));   // index 999,999: the last that fits
    // Once the list is full, storing clears continuer, and further calls keep failing without
    // moving NB_MVT or NB_MVT_LU.
    EXPECT_FALSE(stocker(job, continuer, 5, 1, 1, pos));  // index 1,000,000: full
    EXPECT_FALSE(continuer);
    EXPECT_FALSE(stocker(job, continuer, 5, 1, 1, pos));
    EXPECT_EQ(job.NB_MVT, kMvtPlafond - 1);
    EXPECT_EQ(job.NB_MVT_LU, kMvtPlafond - 1);
    EXPECT_EQ(job.MVT.TYPE(job.NB_MVT), 5);
    EXPECT_EQ(job.NB_MVT_MAX, kMvtPlafond);
}

TEST_F(ReadersMouvements, ThinningFoldsFlatPairsAtTheThreshold) {
    // The capacity is set above the threshold so that growth does not happen during the fill.
    job.NB_MVT_MAX = kMvtSeuilAmincir + 2000;
    REDIM_MVT(job);
    bool continuer = true;
    PositionCourante pos;
    // Moves 1..4 are special: (1,2) flat pair, (3,4) a pair with Z, then flat moves,
    // then a type-95 record at the very threshold (a record kind that did not thin).
    stocker(job, continuer, 0, 1, 0, pos);
    stocker(job, continuer, 0, 2, 0, pos);
    stocker(job, continuer, 0, 1, 1, pos);
    stocker(job, continuer, 0, 1, 0, pos);
    while (job.NB_MVT < kMvtSeuilAmincir - 1) stocker(job, continuer, 0, 1, 0, pos);
    EXPECT_EQ(job.NB_MVT, kMvtSeuilAmincir - 1);
    // These attributes are set after storing to see which move's values survive a fold: move 1's
    // value 11 stays, and move 2's 22 is dropped.
    job.MVT.ATTR_A(1) = 11;
    job.MVT.ATTR_A(2) = 22;
    // This store reaches the threshold and triggers the thinning, so NB_MVT shrinks while
    // NB_MVT_LU still counts every move read.
    stocker_mvt(job, continuer, {.type = 95}, pos);
    // 998,000 moves: (1,2) folded, (3,4) kept, 4..997,998 folded in pairs, the
    // pair (997,999, 998,000) not folded (type 95).
    EXPECT_EQ(job.NB_MVT, 1 + 2 + (kMvtSeuilAmincir - 6) / 2 + 2);
    EXPECT_EQ(job.NB_MVT_LU, kMvtSeuilAmincir);
    EXPECT_FLOAT_EQ(job.MVT.X(1), 3);
    EXPECT_EQ(job.MVT.ATTR_A(1), 11);  // the first move's attributes stay
    EXPECT_FLOAT_EQ(job.MVT.Z(2), 1);
    EXPECT_FLOAT_EQ(job.MVT.X(3), 1);
    EXPECT_FLOAT_EQ(job.MVT.X(4), 2);
    EXPECT_EQ(job.MVT.TYPE(job.NB_MVT), 95);
    // The fold leaves no row of the thinning type behind.
    for (int32_t i = 1; i <= job.NB_MVT; ++i) ASSERT_NE(job.MVT.TYPE(i), kTypeAmincissement);
    // Reading goes on and the list thins again when it reaches the threshold again.
    while (job.NB_MVT < kMvtSeuilAmincir - 1) stocker(job, continuer, 0, 1, 0, pos);
    stocker(job, continuer, 0, 1, 0, pos);
    EXPECT_LT(job.NB_MVT, kMvtSeuilAmincir);
}

TEST_F(ReadersMouvements, ToolCodesGiveShapeLetters) {
    struct Cas {
        int32_t code;
        const char* lettre;
        bool boule;
    };
    for (const Cas& c : {Cas{10, "m", false},
                         {11, "b", true},
                         {18, "g", true},
                         {19, "d", false},
                         {20, "i", false},
                         {21, "f", false},
                         {22, "j", false},
                         {23, "c", false},
                         {24, "l", false},
                         {26, "p", false},
                         {25, "", false},
                         {77, "", false}}) {
        // Both outputs are reset before each case, so a code that sets nothing is seen as empty
        // rather than inheriting the last letter.
        job.LETTRE_OUTIL.clear();
        job.DRAPEAU_BOULE_GRAVURE = 0;
        CODE_OUTIL(job, c.code);
        EXPECT_EQ(job.LETTRE_OUTIL, c.lettre) << c.code;
        EXPECT_EQ(job.DRAPEAU_BOULE_GRAVURE != 0, c.boule) << c.code;
    }
}

TEST_F(ReadersMouvements, ToolRowsOnlyWhenTheToolChanges) {
    auto ajouter = [&](int16_t code, int32_t taille, int32_t angle, bool forcer = false) {
        job.LETTRE_OUTIL.clear();
        CODE_OUTIL(job, code);
        AJOUTER_OUTIL(job, code, taille, angle, 0, forcer);
    };
    // Repeating the same tool adds no row unless it is forced. Code 0 adds none, and rows stop at
    // 9 until MODE_ISO is set.
    ajouter(21, 600, 90);
    ajouter(21, 600, 90);  // same tool
    EXPECT_EQ(job.NB_OUTILS, 1);
    ajouter(21, 600, 90, true);  // forced
    EXPECT_EQ(job.NB_OUTILS, 2);
    ajouter(0, 1200, 0);  // not a tool code
    EXPECT_EQ(job.NB_OUTILS, 2);
    for (int i = 0; i < 10; ++i) ajouter(18, 100 + i, 60);
    EXPECT_EQ(job.NB_OUTILS, 9);  // at most 9 rows outside G-code programs
    job.MODE_ISO = -1;
    ajouter(18, 500, 60);
    EXPECT_EQ(job.NB_OUTILS, 10);
    EXPECT_FLOAT_EQ(job.OUTIL_DIAMETRE(10), 5);
    EXPECT_EQ(job.OUTIL_LETTRE(10), "g");
    // In ISO mode the tenth row is added, with 500 ÷ 100 = 5 as its diameter and half of 60° in
    // radians as its half-angle.
    EXPECT_FLOAT_EQ(job.OUTIL_DEMI_ANGLE(10), float(60 * PI_VB / 180 / 2));
}

TEST_F(ReadersMouvements, EngravingOptionTurnsTheToolIntoAnEngravingTool) {
    job.OPTION_GRAVURE = 3;
    int16_t code = 21;
    int32_t taille = 600, angle = 45;
    job.LETTRE_OUTIL = "f";
    // The engraving option rewrites the caller's code, size and angle to 18, 200 and 90, then
    // drops to 0 so it applies only once. The row gets letter g and diameter 2.
    AJOUTER_OUTIL(job, code, taille, angle, 0, false);
    EXPECT_EQ(code, 18);
    EXPECT_EQ(taille, 200);
    EXPECT_EQ(angle, 90);
    EXPECT_EQ(job.OPTION_GRAVURE, 0);
    EXPECT_EQ(job.OUTIL_LETTRE(1), "g");
    EXPECT_FLOAT_EQ(job.OUTIL_DIAMETRE(1), 2);
    EXPECT_EQ(job.TYPE_PREMIER_OUTIL, 18);
    EXPECT_FLOAT_EQ(job.DIAM_OUTIL_2, 2);
}

TEST_F(ReadersMouvements, ToolByNumberIsBoundChecked) {
    job.MODE_ISO = -1;
    job.DESC_OUTIL(7) = "Pointe 60";
    job.DIAM_OUTIL_TABLE(7) = 60;
    int16_t code = 35;
    int32_t taille = 7, angle = 0;
    job.LETTRE_OUTIL = "x";
    // Code 35 in ISO mode looks tool 7 up in the description tables; this one yields letter g and
    // a half-angle of half of 60°.
    AJOUTER_OUTIL(job, code, taille, angle, 0, false);
    EXPECT_EQ(job.OUTIL_LETTRE(1), "g");
    EXPECT_FLOAT_EQ(job.OUTIL_DIAMETRE(1), 3);
    EXPECT_FLOAT_EQ(job.OUTIL_DEMI_ANGLE(1), float(60 * PI_VB / 180 / 2));
    // A number outside the description tables: letter "f", nothing read out of bounds.
    echecs_attendus_.assign(2, "mouvements.cpp: index 123456 outside 0..999");
    code = 35;
    taille = 123456;
    AJOUTER_OUTIL(job, code, taille, angle, 0, false);
    ASSERT_EQ(job.NB_OUTILS, 2);
    EXPECT_EQ(job.OUTIL_LETTRE(2), "f");
    EXPECT_FLOAT_EQ(job.OUTIL_DIAMETRE(2), 0);
}

TEST_F(ReadersMouvements, LatheToolChangeRule) {
    job.MODE_TOUR = -1;
    auto ajouter77 = [&](int32_t n) {
        int16_t code = 77;
        int32_t taille = 0, angle = n;
        job.LETTRE_OUTIL.clear();
        AJOUTER_OUTIL(job, code, taille, angle, 0, false);
    };
    // In lathe mode, a first change adds no row, while a change that follows another change adds
    // one even without a letter.
    ajouter77(1);
    EXPECT_EQ(job.NB_OUTILS, 0);
    ajouter77(2);  // a change after a change adds a row even without a letter
    EXPECT_EQ(job.NB_OUTILS, 1);
}
