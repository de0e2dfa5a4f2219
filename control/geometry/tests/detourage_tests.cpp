/*
 * Tests the offset operations of GeometrieControle: Detourage writes an inward offset into i or an
 * outward one into e, Offset rewrites the segments in s, and Union, Difference, Intersection and
 * Xor combine the rings of s. Each test fills s, and x for exclusions, calls one method, then
 * reads the list it wrote. Inward Detourage returns the count written to i, the outward runs shown
 * return 0, and refusals return -1. SubdiviserSegment, CheminEstPositif, InverserChemin and
 * Detourer are checked on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "mervelt/detourage.hpp"
#include "mervelt/geometrie_controle.hpp"
#include "mervelt/triangulation.hpp"
#include "outils.hpp"

namespace {

struct Listes : ::testing::Test {
    CChemin s, i, e, x;
    CTriangles t;
    GeometrieControle g{s, i, e, x, t};
};

// True when p lies on the border of the square [a, b] x [a, b] within 1e-9, that is inside the
// closed box and on at least one of its four lines.
bool sur_carre(const PointChemin& p, double a, double b) {
    const double eps = 1e-9;
    const bool dedans = p.X >= a - eps && p.X <= b + eps && p.Y >= a - eps && p.Y <= b + eps;
    const bool bord = std::fabs(p.X - a) < eps || std::fabs(p.X - b) < eps ||
                      std::fabs(p.Y - a) < eps || std::fabs(p.Y - b) < eps;
    return dedans && bord;
}

TEST_F(Listes, InwardOffsetOfAClockwiseSquareStartsNearTheInputStart) {
    Carre(s, 0, 0, 10, 10, true);
    // An offset of -1 moves inwards, so the 0..10 square becomes a 1..9 square with sides of 8.
    const int32_t n = g.Detourage(-1, 1, 0, 2);
    EXPECT_EQ(n, i.Nombre);
    EXPECT_EQ(e.Nombre, 0);
    ASSERT_GE(n, 29);
    EXPECT_EQ(nombre_polylignes(i), 1);
    // The result starts at (1, 1), the corner nearest the input start (0, 0).
    EXPECT_DOUBLE_EQ(i.Points[0].X, 1);
    EXPECT_DOUBLE_EQ(i.Points[0].Y, 1);
    int pointsSurCote = 0;
    for (int32_t k = 0; k < i.Nombre; ++k) {
        EXPECT_TRUE(sur_carre(i.Points[k], 1, 9)) << k;
        EXPECT_EQ(i.Points[k].Rang, 1);
        EXPECT_EQ(i.Points[k].Couleur, 255);
        if (k > 0) {
            // Consecutive points are never more than 2 apart.
            EXPECT_LE(
                std::hypot(i.Points[k].X - i.Points[k - 1].X, i.Points[k].Y - i.Points[k - 1].Y),
                2.0 + 1e-9);
        }
        if (std::fabs(i.Points[k].Y - 1) < 1e-9 && i.Points[k].X > 1 && i.Points[k].X < 9)
            ++pointsSurCote;
    }
    EXPECT_EQ(pointsSurCote, 6);  // one side of 8: six points a millimetre apart, then its end
}

TEST_F(Listes, OutwardOffsetWithRoundJoinsGoesToTheOuterList) {
    Carre(s, 0, 0, 10, 10, true);
    EXPECT_EQ(g.Detourage(1, 1, 1, 2), 0);
    ASSERT_GT(e.Nombre, 40);
    double rayonMax = 0;
    for (int32_t k = 0; k < e.Nombre; ++k) {
        const PointChemin& p = e.Points[k];
        // dx and dy measure how far p lies outside the 0..10 square on each axis, so hypot(dx, dy)
        // is its distance to the square. On a round-joined offset of 1 this distance is 1
        // everywhere, corners included.
        const double dx = std::max({0.0, -p.X, p.X - 10}), dy = std::max({0.0, -p.Y, p.Y - 10});
        rayonMax = std::max(rayonMax, std::fabs(std::hypot(dx, dy) - 1));
    }
    EXPECT_LT(rayonMax, 0.011);  // every point within the arc tolerance of the true offset
}

TEST_F(Listes, RefusalsReturnMinusOneAndEmptyTheResults) {
    Carre(s, 0, 0, 10, 10);
    // A stale point in i: the first refusal must also empty i.
    i.Ajouter(Pt(1, 1, 0, 1));
    // Refused cases are an offset of 0.005, a zero second argument, a negative second argument to
    // Offset, a NaN in either argument, and a GeometrieControle whose segments are empty.
    EXPECT_EQ(g.Detourage(0.005f, 1, 0, 2), -1);
    EXPECT_EQ(i.Nombre, 0);
    EXPECT_EQ(g.Detourage(1, 0, 0, 2), -1);
    EXPECT_EQ(g.Offset(1, -1, 0, 2), -1);
    EXPECT_EQ(g.Detourage(1, std::nanf(""), 0, 2), -1);
    EXPECT_EQ(g.Detourage(std::nanf(""), 1, 0, 2), -1);
    CChemin vide, a, b, c;
    CTriangles tv;
    GeometrieControle h{vide, a, b, c, tv};
    EXPECT_EQ(h.Detourage(1, 1, 0, 2), -1);
    EXPECT_EQ(h.Union(), -1);
    EXPECT_EQ(h.Offset(1, 1, 0, 2), -1);
}

TEST_F(Listes, ExclusionBecomesAHoleOfTheInwardOffset) {
    Carre(s, 0, 0, 20, 20);
    // The 8..12 exclusion sits in the middle of the 0..20 square; an inward offset of 1 grows it
    // into a 7..13 hole, giving two polylines.
    Carre(x, 8, 8, 12, 12);
    g.Detourage(-1, 1, 0, 2);
    EXPECT_EQ(nombre_polylignes(i), 2);
    bool autourDuTrou = false;
    for (int32_t k = 0; k < i.Nombre; ++k)
        if (sur_carre(i.Points[k], 7, 13)) autourDuTrou = true;
    EXPECT_TRUE(autourDuTrou);
}

// Each ring of a list as its bounding box, sorted, so that results compare by their points.
struct Boite {
    double x0, y0, x1, y1;
    bool operator<(const Boite& b) const {
        return std::tie(x0, y0, x1, y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
    }
};

// A point with Premier == 1 opens a new box. A leading point without that mark still opens one, so
// back() is never taken on an empty vector.
std::vector<Boite> Boites(const CChemin& c) {
    std::vector<Boite> boites;
    for (int32_t k = 0; k < c.Nombre; ++k) {
        const PointChemin& p = c.Points[k];
        if (p.Premier == 1 || boites.empty()) boites.push_back({p.X, p.Y, p.X, p.Y});
        Boite& b = boites.back();
        b.x0 = std::min(b.x0, p.X);
        b.y0 = std::min(b.y0, p.Y);
        b.x1 = std::max(b.x1, p.X);
        b.y1 = std::max(b.y1, p.Y);
    }
    // Sorting makes the comparison independent of the order in which rings are written.
    std::sort(boites.begin(), boites.end());
    return boites;
}

// Holes stay holes in both offsets, whether they come as exclusions or as polylines
// nested in the segments, and an exclusion outside the material adds nothing.
TEST_F(Listes, HolesStayHolesInOffsetAndDetourage) {
    // Outward by 1 gives an outer ring of -1..21 and shrinks the 8..12 hole to 9..11. Inward by 1
    // gives 1..19 and grows the hole to 7..13. The exclusion at 30..34 lies outside the material
    // and adds no ring.
    enum Methode { OffsetSegments, DetourageInterieur, DetourageExterieur };
    struct Cas {
        const char* nom;
        Methode methode;
        bool trouDansSegments;  // the 8..12 square is a segment polyline, not an exclusion
        bool exclusionDehors;   // plus an exclusion outside, lower than the square
        std::vector<Boite> attendu;
    };
    const Cas cas[] = {
        {"offset, exclusion inside",
         OffsetSegments,
         false,
         false,
         {{-1, -1, 21, 21}, {9, 9, 11, 11}}},
        {"offset, nested hole", OffsetSegments, true, false, {{-1, -1, 21, 21}, {9, 9, 11, 11}}},
        {"offset, exclusion outside",
         OffsetSegments,
         false,
         true,
         {{-1, -1, 21, 21}, {9, 9, 11, 11}}},
        {"inward, nested hole", DetourageInterieur, true, false, {{1, 1, 19, 19}, {7, 7, 13, 13}}},
        {"inward, exclusion outside",
         DetourageInterieur,
         false,
         true,
         {{1, 1, 19, 19}, {7, 7, 13, 13}}},
        {"outward, nested hole",
         DetourageExterieur,
         true,
         false,
         {{-1, -1, 21, 21}, {9, 9, 11, 11}}},
        {"outward, exclusion outside",
         DetourageExterieur,
         true,
         true,
         {{-1, -1, 21, 21}, {9, 9, 11, 11}}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        s.Vider();
        x.Vider();
        Carre(s, 0, 0, 20, 20);
        Carre(c.trouDansSegments ? s : x, 8, 8, 12, 12);
        if (c.exclusionDehors) Carre(x, 30, -10, 34, -6);
        // Offset writes back into s, so s is the default result; Detourage writes to i or e.
        CChemin* resultat = &s;
        if (c.methode == OffsetSegments) {
            ASSERT_GT(g.Offset(1, 0, 0, 2), 0);
        } else if (c.methode == DetourageInterieur) {
            ASSERT_GT(g.Detourage(-1, 1, 0, 2), 0);
            resultat = &i;
        } else {
            // Outward Detourage returns 0 even when it writes rings to e.
            ASSERT_EQ(g.Detourage(1, 1, 0, 2), 0);
            resultat = &e;
        }
        const std::vector<Boite> boites = Boites(*resultat);
        ASSERT_EQ(boites.size(), c.attendu.size());
        for (size_t k = 0; k < boites.size(); ++k) {
            EXPECT_NEAR(boites[k].x0, c.attendu[k].x0, 1e-9) << k;
            EXPECT_NEAR(boites[k].y0, c.attendu[k].y0, 1e-9) << k;
            EXPECT_NEAR(boites[k].x1, c.attendu[k].x1, 1e-9) << k;
            EXPECT_NEAR(boites[k].y1, c.attendu[k].y1, 1e-9) << k;
        }
    }
}

TEST_F(Listes, OffsetWithoutResolutionWritesOnlyTheClipperVertices) {
    Carre(s, 0, 0, 10, 10);
    EXPECT_EQ(g.Offset(-1, 0, 0, 2), 5);  // four corners and the closing point
    EXPECT_EQ(nombre_polylignes(s), 1);
}

TEST_F(Listes, BooleanOperations) {
    struct Cas {
        // A pointer to member lets one table drive all four operations with the same checks.
        int (GeometrieControle::*operation)();
        double ax0, ax1, bx0, bx1;
        int anneaux;
    };
    // Overlapping 0..10 and 5..15 squares give one ring for the union and two pieces for the xor.
    // 5..15 cut from 0..20 leaves an outer ring and a hole, and the disjoint 0..10 and 20..30
    // squares have an empty intersection.
    const Cas cas[] = {
        {&GeometrieControle::Union, 0, 10, 5, 15, 1},
        {&GeometrieControle::Difference, 0, 20, 5, 15, 2},
        {&GeometrieControle::Intersection, 0, 10, 20, 30, 0},
        {&GeometrieControle::Xor, 0, 10, 5, 15, 2},
    };
    for (const Cas& c : cas) {
        s.Vider();
        Carre(s, c.ax0, c.ax0, c.ax1, c.ax1);
        Carre(s, c.bx0, c.bx0, c.bx1, c.bx1);
        // A stale point in e, expected to be emptied by each operation.
        e.Ajouter(Pt(0, 0, 0, 1));
        const int32_t n = (g.*c.operation)();
        EXPECT_EQ(n, s.Nombre);
        EXPECT_EQ(nombre_polylignes(s), c.anneaux);
        EXPECT_EQ(e.Nombre, 0);
    }
}

TEST(SubdiviserSegment, ThreeStepsGiveOneIntermediatePoint) {
    CChemin c;
    // From (0, 0) to (10, 0) in 3 steps, the start is not written; the points at 10/3 and at the
    // end are.
    SubdiviserSegment(c, 0, 0, 10, 0, 3);
    ASSERT_EQ(c.Nombre, 2);
    EXPECT_DOUBLE_EQ(c.Points[0].X, 10.0 / 3);
    EXPECT_DOUBLE_EQ(c.Points[1].X, 10);
    // The end point carries Rang 1 and Couleur 255.
    EXPECT_EQ(c.Points[1].Rang, 1);
    EXPECT_EQ(c.Points[1].Couleur, 255);
    CChemin court;
    SubdiviserSegment(court, 0, 0, 2, 0, 1);
    // With a single step, only the end point is written.
    EXPECT_EQ(court.Nombre, 1);
}

TEST(CheminEstPositif, OrientationAndReversal) {
    CChemin c;
    Carre(c, 0, 0, 1, 1, true);
    EXPECT_FALSE(CheminEstPositif(c));
    // Reversal keeps the start mark on the new first point and clears it on the new last one.
    InverserChemin(c);
    EXPECT_TRUE(CheminEstPositif(c));
    EXPECT_EQ(c.Points[0].Premier, 1);
    EXPECT_EQ(c.Points[c.Nombre - 1].Premier, 0);
}

TEST_F(Listes, DetourerOffsetsOutwardsByHalfTheDiameterWithMitres) {
    Carre(s, 0, 0, 10, 10);
    // A diameter of 6 offsets outwards by 3 with mitred corners, so the largest x is exactly 10 +
    // 3 = 13.
    g.Detourer(6, 0.5f);
    ASSERT_GT(e.Nombre, 0);
    double xmax = -1e9;
    for (int32_t k = 0; k < e.Nombre; ++k) xmax = std::max(xmax, e.Points[k].X);
    EXPECT_NEAR(xmax, 13, 1e-9);
}

}  // namespace
