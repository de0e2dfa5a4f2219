/*
 * Tests CListeCourbes and CCourbe: splitting a CChemin into curves, nesting with parent, children
 * and parity, orientation, and point-in-curve tests. The nesting tests follow one order:
 * DepuisChemin splits the path into curves, then CalculerImbrication sets Parent, Enfants and
 * Exterieur. Profondeur and EstPositive are read only after both steps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mervelt/courbes.hpp"
#include "outils.hpp"

namespace {

// Appends each (x, y) pair as a vertex, in the order given.
void Remplir(CCourbe& c, std::initializer_list<std::pair<double, double>> points) {
    for (const auto& [x, y] : points) c.Ajouter(PointCourbe{x, y});
}

TEST(CListeCourbes, SquareWithHoleNestsAndTurnsCounterClockwise) {
    CChemin chemin;
    // Both squares are drawn with Carre's reversed orientation, the same one that CheminEstPositif
    // reports as not positive.
    Carre(chemin, 0, 0, 10, 10, true);
    Carre(chemin, 2, 2, 8, 8, true);
    CListeCourbes liste;
    liste.DepuisChemin(chemin);
    liste.CalculerImbrication();
    ASSERT_EQ(liste.Nombre, 2);
    CCourbe& grand = *liste.Courbes[0].Courbe;
    CCourbe& petit = *liste.Courbes[1].Courbe;
    EXPECT_EQ(grand.Nombre, 5);  // the closing point is kept
    EXPECT_EQ(grand.Parent, nullptr);
    // Exterieur alternates with depth: 1 for the top-level square, 0 for its hole.
    EXPECT_EQ(grand.Exterieur, 1);
    EXPECT_EQ(petit.Parent, &grand);
    EXPECT_EQ(petit.Exterieur, 0);
    ASSERT_EQ(grand.Enfants.size(), 1u);
    // Both curves come out positive after CalculerImbrication, although both were given reversed.
    EXPECT_TRUE(grand.EstPositive());
    EXPECT_TRUE(petit.EstPositive());
    EXPECT_EQ(liste.Profondeur(petit), 1);
}

TEST(CListeCourbes, ParityAlternatesInwardsAndDisjointCurvesAreTopLevel) {
    CChemin chemin;
    Carre(chemin, 0, 0, 30, 30);
    Carre(chemin, 5, 5, 25, 25);
    Carre(chemin, 10, 10, 20, 20);
    Carre(chemin, 100, 0, 110, 10);
    CListeCourbes liste;
    liste.DepuisChemin(chemin);
    liste.CalculerImbrication();
    ASSERT_EQ(liste.Nombre, 4);
    // Depths 0, 1 and 2 give Exterieur 1, 0, 1; the square at x = 100 contains nothing and is
    // contained by nothing, so it is top level with 1.
    EXPECT_EQ(liste.Courbes[0].Courbe->Exterieur, 1);
    EXPECT_EQ(liste.Courbes[1].Courbe->Exterieur, 0);
    EXPECT_EQ(liste.Courbes[2].Courbe->Exterieur, 1);
    EXPECT_EQ(liste.Courbes[2].Courbe->Parent, liste.Courbes[1].Courbe);  // the tightest container
    EXPECT_EQ(liste.Courbes[3].Courbe->Parent, nullptr);
    EXPECT_EQ(liste.Courbes[3].Courbe->Exterieur, 1);
}

TEST(CListeCourbes, IdenticalCurvesAreNotNestedAndOverlappingContainersTakeTheFirst) {
    CChemin chemin;
    Carre(chemin, 0, 0, 10, 10);
    Carre(chemin, 0, 0, 10, 10);
    Carre(chemin, 20, 0, 40, 10);
    Carre(chemin, 30, -5, 50, 15);
    Carre(chemin, 32, 2, 38, 8);
    CListeCourbes liste;
    liste.DepuisChemin(chemin);
    liste.CalculerImbrication();
    // A curve does not contain an identical copy of itself, so neither duplicate becomes the
    // other's parent.
    EXPECT_EQ(liste.Courbes[0].Courbe->Parent, nullptr);
    EXPECT_EQ(liste.Courbes[1].Courbe->Parent, nullptr);
    // The 32..38 square lies inside both the 20..40 and the 30..50 rectangles, which overlap; the
    // parent is index 2, the first one listed.
    EXPECT_EQ(liste.Courbes[4].Courbe->Parent, liste.Courbes[2].Courbe);
}

TEST(CCourbe, OrientationReversesClockwiseAndFlatCurves) {
    struct Cas {
        std::initializer_list<std::pair<double, double>> points;
        bool renverse;
    };
    const Cas cas[] = {
        {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},   // clockwise
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false},  // counter-clockwise
        {{{0, 0}, {1, 0}, {2, 0}}, true},           // no area
    };
    // Each case records the first and last X, then checks that Orienter moved the old last point
    // to the front only for clockwise or flat input.
    for (const Cas& c : cas) {
        CCourbe courbe;
        Remplir(courbe, c.points);
        const double premierX = courbe.Points[0].X, dernierX = courbe.Points[courbe.Nombre - 1].X;
        courbe.Orienter();
        EXPECT_EQ(courbe.Points[0].X, c.renverse ? dernierX : premierX);
        if (c.renverse) {
            // A reversed curve is expected to have Capacite equal to Nombre.
            EXPECT_EQ(courbe.Capacite, courbe.Nombre);
        }
    }
}

TEST(CCourbe, PointsOnTheBoxOrNotNumbersAreOutside) {
    CCourbe carre;
    Remplir(carre, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(carre.Contient(5, 5));
    // Points on the border count as outside, as does a NaN coordinate.
    EXPECT_FALSE(carre.Contient(0, 5));
    EXPECT_FALSE(carre.Contient(5, 10));
    EXPECT_FALSE(carre.Contient(std::nan(""), 5));
    CCourbe un;
    Remplir(un, {{1, 1}});
    // A single vertex encloses nothing, even its own position.
    EXPECT_FALSE(un.Contient(1, 1));
    CCourbe vide;
    // An empty curve is contained by any curve, while a curve is not contained by itself.
    EXPECT_TRUE(carre.ContientCourbe(vide));
    EXPECT_FALSE(carre.ContientCourbe(carre));
    // The test always follows the current vertices.
    carre.Points[2] = PointCourbe{20, 20};
    // Vertex 1 moves to (20, 0) and vertex 2 to (20, 20), which widens the square so that (15, 5)
    // lies inside.
    carre.Points[1].X = 20;
    EXPECT_TRUE(carre.Contient(15, 5));
}

TEST(CListeCourbes, LeadingPointsFormACurveAndEveryCurveHasAVertex) {
    CChemin chemin;
    chemin.Ajouter(Pt(0, 0));
    chemin.Ajouter(Pt(1, 0));
    // The two points added without Polyligne form their own curve of two vertices before the
    // polyline's single vertex.
    Polyligne(chemin, {{5, 5}});
    CListeCourbes liste;
    liste.DepuisChemin(chemin);
    ASSERT_EQ(liste.Nombre, 2);
    EXPECT_EQ(liste.Courbes[0].Courbe->Nombre, 2);
    EXPECT_EQ(liste.Courbes[1].Courbe->Nombre, 1);
    liste.Vider();
    EXPECT_EQ(liste.Nombre, 0);
    // Vider resets the count and leaves Courbes null.
    EXPECT_EQ(liste.Courbes, nullptr);
}

}  // namespace
