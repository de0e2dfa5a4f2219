/*
 * Checks that GeometrieControle::Mediane writes the centre line of the shapes drawn in s into i,
 * and that CCarving::Calculer appends nothing for out-of-range or sideless curves. The Mediane
 * fixture builds one GeometrieControle over four paths and a triangle list. Each test fills s,
 * calls Mediane with a tolerance, then reads the points left in i and e.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mervelt/carving.hpp"
#include "mervelt/courbes.hpp"
#include "mervelt/geometrie_controle.hpp"
#include "mervelt/triangulation.hpp"
#include "outils.hpp"

namespace {

// g is declared last, so the four paths and t already exist when it is built over them; tests fill
// s after construction and g sees the content.
struct Mediane : ::testing::Test {
    CChemin s, i, e, x;
    CTriangles t;
    GeometrieControle g{s, i, e, x, t};
};

TEST_F(Mediane, ClosedRectangleGivesItsCentreLineOnly) {
    Carre(s, 0, 0, 10, 2);
    // A stale point in e: Mediane is expected to leave e empty.
    e.Ajouter(Pt(0, 0, 0, 1));
    g.Mediane(0.01f);
    EXPECT_EQ(e.Nombre, 0);
    ASSERT_EQ(i.Nombre, 2);
    EXPECT_EQ(i.Points[0].Premier, 1);
    // The order of the two end points is not fixed, so they are compared as min and max. A 10 by 2
    // rectangle has its centre line at y = 1, from x = 1 to x = 9, one half-height in from each
    // short side.
    const double xa = std::min(i.Points[0].X, i.Points[1].X),
                 xb = std::max(i.Points[0].X, i.Points[1].X);
    EXPECT_NEAR(xa, 1, 1e-9);
    EXPECT_NEAR(xb, 9, 1e-9);
    EXPECT_NEAR(i.Points[0].Y, 1, 1e-9);
    EXPECT_NEAR(i.Points[1].Y, 1, 1e-9);
}

TEST_F(Mediane, OpenRectangleHasNoLeftSideAndDiffers) {
    Polyligne(s, {{0, 0}, {10, 0}, {10, 2}, {0, 2}});
    g.Mediane(0.01f);
    // Its first and last sides count as consecutive: their bisector is not kept.
    bool ligneCentraleSeule =
        i.Nombre == 2 && std::fabs(std::min(i.Points[0].X, i.Points[1].X) - 1) < 1e-6;
    EXPECT_FALSE(ligneCentraleSeule);
}

// The band between the 0..10 square and the 3..7 hole is 3 wide on every side.
TEST_F(Mediane, SquareRingRunsMidwayAndNeverInsideTheHole) {
    Carre(s, 0, 0, 10, 10);
    Carre(s, 3, 3, 7, 7);
    g.Mediane(0.001f);
    ASSERT_GT(i.Nombre, 8);
    for (int32_t k = 0; k < i.Nombre; ++k) {
        const PointChemin& p = i.Points[k];
        EXPECT_FALSE(p.X > 3 + 1e-6 && p.X < 7 - 1e-6 && p.Y > 3 + 1e-6 && p.Y < 7 - 1e-6) << k;
        // Midway: as far from the outer square as from the hole, along the straight parts.
        const double dehors = std::min({p.X, p.Y, 10 - p.X, 10 - p.Y});
        // Half of that band width is 1.5, so no centre-line point may come closer than 1.5 to the
        // outer square.
        EXPECT_GT(dehors, 1.5 - 1e-6) << k;
    }
    EXPECT_EQ(nombre_polylignes(i), 1);  // joined around the hole's corners
}

TEST_F(Mediane, NestedRingsGiveTheOuterRegionAndTheIslandTheirLines) {
    // The 0..30 square with hole 5..25 leaves a band 5 wide, centred at 2.5; the island 10..20 by
    // 10..12 has its centre line at y = 11.
    Carre(s, 0, 0, 30, 30);
    Carre(s, 5, 5, 25, 25);
    Carre(s, 10, 10, 20, 12);
    g.Mediane(0.001f);
    bool ile = false, anneau = false;
    for (int32_t k = 0; k < i.Nombre; ++k) {
        const PointChemin& p = i.Points[k];
        if (std::fabs(p.Y - 11) < 1e-6 && p.X > 10 && p.X < 20) ile = true;
        if (std::fabs(p.X - 2.5) < 1e-6 && p.Y >= 5 && p.Y <= 25) anneau = true;
        // No point may lie in the hole, except inside the island.
        EXPECT_FALSE(p.X > 5 && p.X < 25 && p.Y > 5 && p.Y < 25 &&
                     !(p.X > 10 && p.X < 20 && p.Y > 10 && p.Y < 12));
    }
    EXPECT_TRUE(ile);
    EXPECT_TRUE(anneau);
}

TEST(CCarving, CoordinatesBeyondTheLimitAppendNothing) {
    CChemin chemin;
    // With a side reaching 30000, Calculer returns false and writes nothing to sortie.
    Carre(chemin, 0, 0, 30000, 10);
    CListeCourbes liste;
    liste.DepuisChemin(chemin);
    liste.CalculerImbrication();
    CCarving carving;
    CChemin sortie;
    EXPECT_FALSE(carving.Calculer(liste, 0, sortie));
    EXPECT_EQ(sortie.Nombre, 0);
}

TEST(CCarving, CurvesWithoutSidesAppendNothing) {
    CChemin chemin;
    Polyligne(chemin, {{1, 1}});
    CListeCourbes liste;
    liste.DepuisChemin(chemin);
    liste.CalculerImbrication();
    CCarving carving;
    CChemin sortie;
    // A single-point curve is refused for both a zero and a non-zero second argument.
    EXPECT_FALSE(carving.Calculer(liste, 0, sortie));
    EXPECT_FALSE(carving.Calculer(liste, 5, sortie));
    EXPECT_EQ(sortie.Nombre, 0);
}

}  // namespace
