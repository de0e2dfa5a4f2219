/*
 * Tests of GeometrieControle::Trianguler, run on curves put into the fixture's path s and read
 * back from the CTriangles list t that the geometry fills. The fixture installs a headless host,
 * which records any message the triangulation shows. Standard output is captured around each call
 * because the triangulation prints its own diagnostics there. The tests check triangle counts,
 * order, covered area and messages. Two further tests cover CTriangles growth and the sign of
 * Orientation.
 */
#include <gtest/gtest.h>

#include <suite/host.hpp>

#include <cmath>

#include "mervelt/courbes.hpp"
#include "mervelt/geometrie_controle.hpp"
#include "mervelt/triangulation.hpp"
#include "outils.hpp"

namespace {

struct Triangulation : ::testing::Test {
    CChemin s, i, e, x;
    CTriangles t;
    // Declared after s, i, e, x and t, so the members it binds to already exist when it is built.
    GeometrieControle g{s, i, e, x, t};
    suite::HeadlessHost hote;
    // Built after hote and destroyed before it, since members are built in declaration order.
    suite::ScopedHost portee{hote};

    // Total area as half the absolute cross product per triangle, so winding does not matter:
    // (0,0),(1,0),(0,1) gives 0.5 * |1*1 - 0*0| = 0.5.
    double aire() const {
        double a = 0;
        for (int32_t k = 0; k < t.Nombre; ++k) {
            const TrianglePlan& p = t.Triangles[k];
            a += 0.5 * std::fabs((p.X1 - p.X0) * (p.Y2 - p.Y0) - (p.X2 - p.X0) * (p.Y1 - p.Y0));
        }
        return a;
    }
};

TEST_F(Triangulation, UnitSquareGivesTheTwoTrianglesInOrder) {
    // Both windings must yield the same two triangles in the same order.
    for (bool horaire : {false, true}) {
        s.Vider();
        Carre(s, 0, 0, 1, 1, horaire);
        testing::internal::CaptureStdout();
        // ASSERT because Triangles[0] and [1] are read below.
        ASSERT_EQ(g.Trianguler(), 2);
        const std::string sortie = testing::internal::GetCapturedStdout();
        EXPECT_NE(sortie.find("Error! I found the duplicate point!!, the point is:(0,0).\n"),
                  std::string::npos);
        EXPECT_NE(sortie.find("Total number of triangles:2\n"), std::string::npos);
        const TrianglePlan a = t.Triangles[0], b = t.Triangles[1];
        EXPECT_EQ((std::array<float, 6>{a.X0, a.X1, a.X2, a.Y0, a.Y1, a.Y2}),
                  (std::array<float, 6>{0, 1, 0, 0, 1, 1}));
        EXPECT_EQ((std::array<float, 6>{b.X0, b.X1, b.X2, b.Y0, b.Y1, b.Y2}),
                  (std::array<float, 6>{1, 0, 1, 0, 0, 1}));
    }
    EXPECT_TRUE(hote.messages().empty());
}

TEST_F(Triangulation, SquareWithHoleCoversOnlyTheRing) {
    Carre(s, 0, 0, 10, 10);
    Carre(s, 3, 3, 7, 7);
    testing::internal::CaptureStdout();
    EXPECT_EQ(g.Trianguler(), 8);
    testing::internal::GetCapturedStdout();
    // Ring area: 10*10 outer minus 4*4 hole gives 84.
    EXPECT_NEAR(aire(), 100 - 16, 1e-4);
    for (int32_t k = 0; k < t.Nombre; ++k) {
        const TrianglePlan& p = t.Triangles[k];
        const float cx = (p.X0 + p.X1 + p.X2) / 3, cy = (p.Y0 + p.Y1 + p.Y2) / 3;
        // A centroid strictly inside the hole would mean a triangle covers it.
        EXPECT_FALSE(cx > 3 && cx < 7 && cy > 3 && cy < 7) << k;
    }
}

TEST_F(Triangulation, DisjointSquaresInListOrderAndAnIslandOfItsOwn) {
    Carre(s, 20, 0, 21, 1);
    Carre(s, 0, 0, 30, 30);
    Carre(s, 5, 5, 25, 25);
    Carre(s, 10, 10, 20, 20);
    testing::internal::CaptureStdout();
    g.Trianguler();
    testing::internal::GetCapturedStdout();
    // Outer 900 - hole 400 + island 100; the small square touches the outer square's
    // box, so it lies inside nothing and is triangulated on its own.
    EXPECT_NEAR(aire(), 900 - 400 + 100 + 1, 1e-3);
    // Two separate squares: the first square's triangles come first (indexes 0 and 1, x below 2),
    // the second's at 2 and 3 (x above 4).
    s.Vider();
    Carre(s, 0, 0, 1, 1);
    Carre(s, 5, 0, 6, 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(g.Trianguler(), 4);
    testing::internal::GetCapturedStdout();
    EXPECT_LT(t.Triangles[1].X0, 2);
    EXPECT_GT(t.Triangles[2].X0, 4);
}

TEST_F(Triangulation, ConcaveOutlineWithSplitAndMergeVerticesIsCovered) {
    // A comb: teeth pointing up and down make split and merge vertices.
    Polyligne(s, {{0, 0}, {2, 0}, {3, 2}, {4, 0}, {6, 0}, {6, 5}, {4, 5}, {3, 3}, {2, 5}, {0, 5}});
    testing::internal::CaptureStdout();
    EXPECT_EQ(g.Trianguler(), 8);
    testing::internal::GetCapturedStdout();
    // 6*5 rectangle minus two teeth of base 2 and height 2, each of area 2.
    EXPECT_NEAR(aire(), 30 - 2 - 2, 1e-4);
    EXPECT_TRUE(hote.messages().empty());
}

TEST_F(Triangulation, DegenerateCurvesShowTheirMessageAndTheOthersGoOn) {
    // Too few points to form a polygon: one message, and the square still gives its 2 triangles.
    Polyligne(s, {{0, 0}, {1, 1}});  // two distinct points
    Carre(s, 5, 5, 6, 6);
    testing::internal::CaptureStdout();
    EXPECT_EQ(g.Trianguler(), 2);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_EQ(hote.messages()[0], "Controlez le polygone");
}

TEST_F(Triangulation, HoleReducedToOnePointIsReported) {
    Carre(s, 0, 0, 10, 10);
    Polyligne(s, {{5, 5}, {5, 5}, {5, 5}});
    testing::internal::CaptureStdout();
    // A hole collapsed to one point stops the whole triangulation, so not even the outer square
    // yields triangles.
    EXPECT_EQ(g.Trianguler(), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_EQ(hote.messages()[0], "Controlez le polygone, points dupliqués");
}

TEST(CTriangles, GrowsByBlocks) {
    CTriangles t;
    // 4097 additions go one past 4096, leaving a capacity of 8192; Vider then releases the array.
    for (int k = 0; k < 4097; ++k) t.Ajouter(TrianglePlan{float(k), 0, 0, 0, 0, 0});
    EXPECT_EQ(t.Capacite, 8192);
    EXPECT_EQ(t.Triangles[4096].X0, 4096.0f);
    t.Vider();
    EXPECT_EQ(t.Nombre, 0);
    EXPECT_EQ(t.Triangles, nullptr);
}

TEST(Orientation, Sign) {
    // Positive for the counter-clockwise turn (0,0),(1,0),(0,1), negative for the reversed order,
    // zero for collinear points.
    EXPECT_GT(Orientation(0, 0, 1, 0, 0, 1), 0);
    EXPECT_LT(Orientation(0, 0, 0, 1, 1, 0), 0);
    EXPECT_EQ(Orientation(0, 0, 1, 1, 2, 2), 0);
}

}  // namespace
