/*
 * Checks how polylines become path points: 2D polylines open or closed, wide segments turned into
 * closed ribbons, bulges turned into arcs, lightweight polylines, 3D polylines, polyface and
 * polygon meshes, and the line intersection used for wide corners. Sommet and Polyligne write
 * entities in the compact notation, Convertir reads and converts them, Polylignes splits the
 * result at each Premier point, and Proche compares positions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "outils_test.hpp"

using namespace dxfpath_test;

namespace {

// The vertex position goes through Nombre, so the text is the same in any locale. `extra` is
// appended unchanged, so a caller can add per-vertex groups such as widths 40/41, bulge 42, flags
// 70 or Z 30.
std::string Sommet(double x, double y, const std::string& extra = "") {
    return "0 VERTEX\n10 " + Nombre(x) + "\n20 " + Nombre(y) + "\n" + extra;
}

// Group 66 1 announces that VERTEX entities follow. Header groups go before the vertices and
// SEQEND closes the list.
std::string Polyligne(const std::string& entete, const std::string& sommets) {
    return "0 POLYLINE\n66 1\n" + entete + sommets + "0 SEQEND\n";
}

// Only X and Y are compared, and the test is strict (< tol). Callers check Z apart.
bool Proche(const Pt& a, double x, double y, double tol = 1e-5) {
    return std::fabs(a.X - x) < tol && std::fabs(a.Y - y) < tol;
}

// Expected point counts: open three-vertex polyline gives 3, closed two-vertex gives 2, closed
// three-vertex gives 4 because the start is repeated.
TEST(Polyligne2D, OpenAndShortClosedPolylines) {
    const auto ouverte =
        Convertir(Polyligne("70 0\n", Sommet(0, 0) + Sommet(1, 0) + Sommet(1, 1)), 0.1f);
    ASSERT_EQ(Polylignes(ouverte).size(), 1u);
    EXPECT_EQ(ouverte.size(), 3u);
    // Two vertices count as open even when flagged closed: one segment.
    EXPECT_EQ(Convertir(Polyligne("70 1\n", Sommet(0, 0) + Sommet(1, 0)), 0.1f).size(), 2u);
    // Closed with three vertices: back to the start.
    EXPECT_EQ(
        Convertir(Polyligne("70 1\n", Sommet(0, 0) + Sommet(1, 0) + Sommet(1, 1)), 0.1f).size(),
        4u);
    // A single vertex makes no segment, so no point at all.
    EXPECT_TRUE(Convertir(Polyligne("70 0\n", Sommet(4, 4)), 0.1f).empty());
}

// Header widths apply to every segment, and each wide segment becomes its own ribbon of five
// points: four corners, then back to the first.
TEST(Polyligne2D, WideSegmentsAreAsWideAsTheirWidthWithMitredCorners) {
    // Full width 1: edges half a unit either side of the centre line.
    const auto p = Convertir(
        Polyligne("70 0\n40 1\n41 1\n", Sommet(0, 0) + Sommet(10, 0) + Sommet(10, 10)), 0.1f);
    const auto rubans = Polylignes(p);
    ASSERT_EQ(rubans.size(), 2u);
    ASSERT_EQ(rubans[0].size(), 5u);
    ASSERT_EQ(rubans[1].size(), 5u);
    // First ribbon, (0,0) to (10,0): its edges lie at y = ±0.5. At the turn upward, the inner edge
    // stops at x 9.5 and the outer edge at x 10.5, where they meet the second ribbon's edges.
    const double premier[][2] = {{0, 0.5}, {9.5, 0.5}, {10.5, -0.5}, {0, -0.5}, {0, 0.5}};
    const double second[][2] = {{9.5, 0.5}, {9.5, 10}, {10.5, 10}, {10.5, -0.5}, {9.5, 0.5}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Proche(rubans[0][i], premier[i][0], premier[i][1])) << i;
        EXPECT_TRUE(Proche(rubans[1][i], second[i][0], second[i][1])) << i;
    }
    // A single wide segment of width 2 spans one unit either side.
    const auto seul =
        Convertir(Polyligne("70 0\n", Sommet(0, 0, "40 2\n41 2\n") + Sommet(10, 0)), 0.1f);
    // Here the width 2 sits on the first vertex, so the edges lie at y = ±1. Point 0 is (0,1) and
    // point 2 is (10,-1).
    ASSERT_EQ(seul.size(), 5u);
    EXPECT_TRUE(Proche(seul[0], 0, 1));
    EXPECT_TRUE(Proche(seul[2], 10, -1));
}

// Width goes from 1 to 2 at the joint, with turns of 10 and 40 degrees. In each ribbon, index 1 is
// the left end, 2 the right end, 0 the left start and 3 the right start.
TEST(Polyligne2D, ChangingWidthsCutSmallTurnsOnTheBisectorAndMitreLargeOnes) {
    for (double degres : {10.0, 40.0}) {
        const double a = degres * M_PI / 180;
        const auto p = Convertir(
            Polyligne("70 0\n", Sommet(0, 0, "40 1\n41 1\n") + Sommet(10, 0, "40 2\n41 2\n") +
                                    Sommet(10 + 10 * std::cos(a), 10 * std::sin(a))),
            0.1f);
        const auto r = Polylignes(p);
        ASSERT_EQ(r.size(), 2u);
        const Pt &finGauche = r[0][1], &finDroite = r[0][2], &debutGauche = r[1][0],
                 &debutDroite = r[1][3];
        // 28 only separates the two tested angles. At 10 degrees the ends are cut and the ribbons'
        // corners differ; at 40 degrees they meet as a mitre.
        if (degres < 28) {
            EXPECT_FALSE(Proche(finGauche, debutGauche.X, debutGauche.Y));
            // Both cuts lie on the line through the joint along the sum of the two sides.
            const double bx = -std::sin(a), by = 1 + std::cos(a);
            for (const Pt* q : {&finGauche, &finDroite, &debutGauche, &debutDroite})
                EXPECT_NEAR((q->X - 10) * by - q->Y * bx, 0, 1e-4);
        } else {
            EXPECT_TRUE(Proche(finGauche, debutGauche.X, debutGauche.Y));
            EXPECT_TRUE(Proche(finDroite, debutDroite.X, debutDroite.Y));
        }
    }
}

// Closed square of width 2. The closing corner at (0,0) is mitred on both the first and the last
// ribbon: inner corner (1,1), outer corner (-1,-1).
TEST(Polyligne2D, ClosedWidePolylineJoinsItsClosingCornerOnBothSides) {
    const auto r =
        Polylignes(Convertir(Polyligne("70 1\n40 2\n41 2\n", Sommet(0, 0) + Sommet(10, 0) +
                                                                 Sommet(10, 10) + Sommet(0, 10)),
                             0.1f));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_TRUE(Proche(r[0][0], 1, 1));
    EXPECT_TRUE(Proche(r[0][3], -1, -1));
    EXPECT_TRUE(Proche(r[3][1], 1, 1));
    EXPECT_TRUE(Proche(r[3][2], -1, -1));
}

// Header group 30 raises the whole polyline to Z 5. Bulge 1 on the chord (0,0)-(2,0) gives a half
// circle with centre (1,0) and radius 1, here below the chord, so the lowest Y is -1.
TEST(Polyligne2D, BulgesAreKeptOnElevatedPolylines) {
    const auto p = Convertir(
        Polyligne("70 0\n10 0\n20 0\n30 5\n", Sommet(0, 0, "42 1\n") + Sommet(2, 0)), 0.001f);
    ASSERT_GT(p.size(), 10u);
    double minY = 0;
    for (const Pt& q : p) {
        EXPECT_EQ(q.Z, 5);
        EXPECT_NEAR(std::hypot(q.X - 1, q.Y), 1, 1e-5);
        minY = std::min(minY, q.Y);
    }
    EXPECT_NEAR(minY, -1, 1e-3);
}

// stderr is captured only to keep its output out of the test log. The vertices still form one
// polyline, and the LINE after SEQEND starts a second one at (5,5).
TEST(Polyligne2D, AVertexListWithoutGroup66IsStillDrawn) {
    testing::internal::CaptureStderr();
    const auto p = Convertir("0 POLYLINE\n70 0\n" + Sommet(0, 0) + Sommet(1, 0) + Sommet(1, 1) +
                                 "0 SEQEND\n0 LINE\n10 5\n20 5\n11 6\n21 6\n",
                             0.1f);
    testing::internal::GetCapturedStderr();
    const auto r = Polylignes(p);
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(r[0].size(), 3u);
    EXPECT_TRUE(Proche(r[0][2], 1, 1));
    EXPECT_TRUE(Proche(r[1][0], 5, 5));
}

// Closed unit square with bulge 1 on every vertex. `extra` goes before the coordinates, for
// example an elevation 38.
std::string carre_renfle(const std::string& extra) {
    return "0 LWPOLYLINE\n90 4\n70 1\n" + extra +
           "10 0\n20 0\n42 1\n10 1\n20 0\n42 1\n10 1\n20 1\n42 1\n10 0\n20 1\n42 1\n";
}

// Each side becomes a half circle of radius 0.5 centred on its midpoint and bulging outward, so
// the bounding box is -0.5..1.5. Z follows group 38.
TEST(PolyligneLegere, BulgedSquareGivesFourHalfCirclesAtItsElevation) {
    for (double z : {0.0, 5.0}) {
        const auto p = Convertir(carre_renfle(z != 0 ? "38 5\n" : ""), 0.001f);
        ASSERT_GT(p.size(), 40u);
        double minX = 9, maxX = -9, minY = 9, maxY = -9;
        const double centres[][2] = {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}};
        for (const Pt& q : p) {
            EXPECT_EQ(q.Z, z);
            minX = std::min(minX, q.X), maxX = std::max(maxX, q.X);
            minY = std::min(minY, q.Y), maxY = std::max(maxY, q.Y);
            double ecart = 9;
            for (const auto& c : centres)
                ecart = std::min(ecart, std::fabs(std::hypot(q.X - c[0], q.Y - c[1]) - 0.5));
            EXPECT_LT(ecart, 1e-5);
        }
        EXPECT_NEAR(minX, -0.5, 1e-3);
        EXPECT_NEAR(maxX, 1.5, 1e-3);
        EXPECT_NEAR(minY, -0.5, 1e-3);
        EXPECT_NEAR(maxY, 1.5, 1e-3);
    }
    // A negative bulge draws the half circle on the other side of the chord.
    const auto autre = Convertir("0 LWPOLYLINE\n90 2\n10 0\n20 0\n42 -1\n10 1\n20 0\n", 0.001f);
    double minY = 9, maxY = -9;
    for (const Pt& q : autre) minY = std::min(minY, q.Y), maxY = std::max(maxY, q.Y);
    EXPECT_NEAR(maxY, 0.5, 1e-3);
    EXPECT_GT(minY, -1e-6);
}

// Group 43 sets a constant width of 4, so the edges lie at ±2. With 40 2 and 41 4, the first
// segment widens from ±1 at x 0 to ±2 at x 10.
TEST(PolyligneLegere, ConstantAndPerVertexWidths) {
    const auto constante = Convertir("0 LWPOLYLINE\n90 2\n43 4\n10 0\n20 0\n10 10\n20 0\n", 0.1f);
    ASSERT_EQ(constante.size(), 5u);
    EXPECT_TRUE(Proche(constante[0], 0, 2));
    const auto variable =
        Convertir("0 LWPOLYLINE\n90 2\n10 0\n20 0\n40 2\n41 4\n10 10\n20 0\n", 0.1f);
    ASSERT_EQ(variable.size(), 5u);
    EXPECT_TRUE(Proche(variable[0], 0, 1));
    EXPECT_TRUE(Proche(variable[1], 10, 2));
    EXPECT_TRUE(Convertir("0 LWPOLYLINE\n90 1\n10 0\n20 0\n", 0.1f).empty());
}

// Flag 9 is 8 (3D polyline) plus 1 (closed). Each point keeps its own vertex Z, and the closing
// point returns to Z 1.
TEST(Polyligne3D, SegmentsBetweenVerticesAsTheyAre) {
    const auto p = Convertir(Polyligne("70 9\n", Sommet(0, 0, "30 1\n") + Sommet(1, 0, "30 2\n") +
                                                     Sommet(1, 1, "30 3\n")),
                             0.1f);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[2].Z, 3);
    EXPECT_EQ(p[3].Z, 1);
}

// Flag 64 marks a polyface mesh with 4 position vertices (70 192) and 3 face records (70 128). A
// negative index such as -2 still names vertex 2, so face 1 is the triangle (0,0),(1,0),(0,1),
// closed with 4 points.
TEST(Maillages, PolyfaceRecordsBecomeClosedFaces) {
    const std::string coords = Sommet(0, 0, "70 192\n") + Sommet(1, 0, "70 192\n") +
                               Sommet(0, 1, "70 192\n") + Sommet(1, 1, "70 192\n");
    const auto p = Convertir(
        Polyligne("70 64\n71 4\n72 3\n", coords + "0 VERTEX\n70 128\n71 1\n72 -2\n73 3\n" +
                                             "0 VERTEX\n70 128\n71 1\n72 2\n73 4\n74 3\n" +
                                             "0 VERTEX\n70 128\n71 1\n72 9\n73 3\n"),
        0.1f);
    const auto r = Polylignes(p);
    // The third face names vertex 9 while only 4 exist, so it is dropped.
    ASSERT_EQ(r.size(), 2u);  // the face naming a missing vertex is dropped
    ASSERT_EQ(r[0].size(), 4u);
    EXPECT_TRUE(Proche(r[0][1], 1, 0));
    EXPECT_TRUE(Proche(r[0][3], 0, 0));
    EXPECT_EQ(r[1].size(), 5u);
}

// A 3 by 4 grid (flag 16, M 3, N 4) has 2x3 cells, and each cell is a closed quad of 5 points.
// Flag 48 adds 32 (closed in N): 2x4 = 8 quads.
TEST(Maillages, PolygonMeshGridsAndBadDimensions) {
    std::string grille;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) grille += Sommet(j, i, "70 64\n");
    const auto p = Convertir(Polyligne("70 16\n71 3\n72 4\n", grille), 0.1f);
    const auto r = Polylignes(p);
    ASSERT_EQ(r.size(), 6u);
    for (const auto& q : r) EXPECT_EQ(q.size(), 5u);
    // Closed in N: one more column of quads per row.
    EXPECT_EQ(Polylignes(Convertir(Polyligne("70 48\n71 3\n72 4\n", grille), 0.1f)).size(), 8u);

    testing::internal::CaptureStderr();
    // Dimensions 5x5 would need 25 vertices but only 12 are given, so a message is written and
    // nothing is drawn. Negative dimensions also give nothing.
    const auto faux = Convertir(Polyligne("70 16\n71 5\n72 5\n", grille), 0.1f);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Unable to find polymesh dimensions.\n");
    EXPECT_TRUE(faux.empty());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Convertir(Polyligne("70 16\n71 -3\n72 -4\n", grille), 0.1f).empty());
    testing::internal::GetCapturedStderr();
}

// Parallel lines: trouve is false and the result is the first line's second point. Crossing lines
// meet at (1,0) and keep the first line's Z of 3.
TEST(SegmentLarge, IntersectionOfParallelLinesGivesTheSecondPoint) {
    bool trouve = true;
    const dxfXYZ p = IntersecterDroites(dxfXYZ(0, 0, 3), dxfXYZ(1, 0, 3), dxfXYZ(0, 1, 0),
                                        dxfXYZ(1, 1, 0), trouve);
    EXPECT_FALSE(trouve);
    EXPECT_EQ(p, dxfXYZ(1, 0, 3));
    const dxfXYZ q = IntersecterDroites(dxfXYZ(0, 0, 3), dxfXYZ(2, 0, 3), dxfXYZ(1, -1, 0),
                                        dxfXYZ(1, 1, 0), trouve);
    EXPECT_TRUE(trouve);
    EXPECT_EQ(q, dxfXYZ(1, 0, 3));
}

}  // namespace
