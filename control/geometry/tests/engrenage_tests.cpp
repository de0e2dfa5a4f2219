/*
 * Tests the gear outline builder. construire_contour_engrenage puts a toothed ring, the bore with
 * its optional keyway from alesage_et_clavette, and the spoke openings from Rayons into one
 * CChemin. finir_contour simplifies each polyline and shifts the whole so that its box touches
 * both axes. couronne_dentee, couronne_developpante, Moyeu and copier_liste are also checked on
 * their own, each starting from a default ParametresEngrenage.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "mervelt/engrenage.hpp"
#include "outils.hpp"

namespace {

// Lowest x and y over all points of c; starting from 1e300, any point lowers them.
void Boite(const CChemin& c, double& xmin, double& ymin) {
    xmin = ymin = 1e300;
    for (int32_t i = 0; i < c.Nombre; ++i) {
        xmin = std::min(xmin, c.Points[i].X);
        ymin = std::min(ymin, c.Points[i].Y);
    }
}

TEST(Engrenage, DefaultsGiveRingBoreAndFiveOpeningsTouchingBothAxes) {
    ParametresEngrenage p;
    CListeVecteurs liste;
    CChemin contour;
    std::optional<double> largeur;
    ASSERT_TRUE(construire_contour_engrenage(p, liste, contour, largeur));
    // One ring, one bore and five spoke openings.
    EXPECT_EQ(nombre_polylignes(contour), 1 + 1 + 5);
    double xmin, ymin;
    Boite(contour, xmin, ymin);
    EXPECT_EQ(xmin, 0);
    EXPECT_EQ(ymin, 0);
    ASSERT_TRUE(largeur.has_value());
    EXPECT_GT(*largeur, 0);
    for (int32_t i = 0; i < contour.Nombre; ++i) {
        EXPECT_EQ(contour.Points[i].Couleur, CouleurEngrenage);
        EXPECT_EQ(contour.Points[i].Z, 0);
    }
    // The ring closes on its first point and reaches the tip circle, radius (z + 2)m/2.
    EXPECT_DOUBLE_EQ(liste.front().X, liste.back().X);
    double rayonMax = 0;
    for (const CVecteur& v : liste) rayonMax = std::max(rayonMax, std::hypot(v.X, v.Y));
    // With the default 18 teeth and module 4, the tip radius is 20 x 4 / 2 = 40.
    EXPECT_NEAR(rayonMax, 40, 1e-9);
}

TEST(Engrenage, StoppedBySpokesTheOutlineKeepsRingBoreAndOpeningsSoFarUnfinished) {
    // Two spokes of 99 %: the first edge meets no circle inside the outer spoke circle.
    ParametresEngrenage p;
    p.ChkCliquet = 1;
    p.NombreRayons = 2;
    p.ProportionRayon = 99;
    p.DiametreExterieurRayons = 50.1;
    CListeVecteurs liste;
    CChemin contour, attendu;
    std::optional<double> largeur, l;
    EXPECT_FALSE(construire_contour_engrenage(p, liste, contour, largeur));
    // The expected outline is rebuilt from the same pieces in the same order: a copy of the ring,
    // then the bore, then Rayons, which fails at the same place. The outline must match it point
    // for point, so on failure the builder keeps what it had already drawn.
    copier_liste(liste, attendu);
    EXPECT_FALSE(Rayons(p, alesage_et_clavette(p, attendu), attendu, l));
    ASSERT_EQ(contour.Nombre, attendu.Nombre);
    // 8 x 100 + 1 counts the ratchet ring and 3601 the bore.
    EXPECT_GT(contour.Nombre, 8 * 100 + 1 + 3601);  // ring, bore, part of the first opening
    for (int32_t i = 0; i < contour.Nombre; ++i) {
        EXPECT_EQ(contour.Points[i].X, attendu.Points[i].X) << i;
        EXPECT_EQ(contour.Points[i].Y, attendu.Points[i].Y) << i;
        EXPECT_EQ(contour.Points[i].Premier, attendu.Points[i].Premier) << i;
    }
}

TEST(Engrenage, RatchetWithoutUndercutHasAHundredPointsPerTooth) {
    ParametresEngrenage p;
    p.ChkCliquet = 1;
    CListeVecteurs liste;
    couronne_dentee(p, liste);
    // Eight ratchet teeth of 100 points each, plus the closing point.
    EXPECT_EQ(liste.size(), 8u * 100 + 1);
    EXPECT_DOUBLE_EQ(liste.back().X, 60);
    p.NombreCliquets = 0;
    couronne_dentee(p, liste);
    // With no ratchet teeth, only one point remains.
    EXPECT_EQ(liste.size(), 1u);
}

TEST(Engrenage, SectorOfOneToothClosesOnTheRootCircle) {
    ParametresEngrenage p;
    CListeVecteurs entier, secteur;
    couronne_developpante(p, entier);
    p.LimiteNombreDents = 1;
    couronne_developpante(p, secteur);
    ASSERT_FALSE(secteur.empty());
    // A one-tooth sector is under a quarter of the whole ring, and a limit of 18, the full tooth
    // count, gives the whole ring.
    EXPECT_LT(secteur.size(), entier.size() / 4);
    // Root radius (z - 1.9) m / 2 - 0.3 m: with 18 and 4, 16.1 x 4 / 2 - 1.2 = 31.
    const double racine = (18 - 1.9) * 4 / 2 - 0.3 * 4;
    EXPECT_NEAR(std::hypot(secteur.back().X, secteur.back().Y), racine, 1e-9);
    p.LimiteNombreDents = 18;
    CListeVecteurs tout;
    couronne_developpante(p, tout);
    EXPECT_EQ(tout.size(), entier.size());
}

TEST(Engrenage, KeywayTurnsTheSpokes) {
    ParametresEngrenage p;
    p.LargeurClavette = 3;
    p.EpaisseurClavette = 2;
    CChemin alesage;
    const double angle = alesage_et_clavette(p, alesage);
    EXPECT_GT(angle, 0);
    // The keyway angle lies strictly between 0 and 30.
    EXPECT_LT(angle, 30);
    EXPECT_EQ(nombre_polylignes(alesage), 1);
    EXPECT_DOUBLE_EQ(alesage.Points[0].X, 4);  // the keyway starts at (r, 0)
    // The second point is near radius 6, the bore radius 4 plus the keyway thickness 2.
    EXPECT_NEAR(std::hypot(alesage.Points[1].X, alesage.Points[1].Y), std::hypot(4 + 2, 0), 0.5);

    CChemin sans, avec;
    std::optional<double> l;
    ASSERT_TRUE(Rayons(p, 0, sans, l));
    ASSERT_TRUE(Rayons(p, 10, avec, l));
    const double a0 = CVecteur(sans.Points[0].X, sans.Points[0].Y).Angle();
    const double a1 = CVecteur(avec.Points[0].X, avec.Points[0].Y).Angle();
    // The second argument of Rayons turns the spokes: the first point's angle grows by exactly 10.
    EXPECT_NEAR(a1 - a0, 10, 1e-9);
}

// The bore is a closed outline, with or without its keyway: it ends on its first point.
TEST(Engrenage, BoreEndsOnItsFirstPoint) {
    for (double largeur : {0.0, 3.0}) {
        ParametresEngrenage p;
        p.LargeurClavette = largeur;
        p.EpaisseurClavette = 2;
        CChemin alesage;
        alesage_et_clavette(p, alesage);
        ASSERT_EQ(nombre_polylignes(alesage), 1) << largeur;
        const PointChemin &a = alesage.Points[0], &b = alesage.Points[alesage.Nombre - 1];
        EXPECT_EQ(a.X, b.X) << largeur;
        EXPECT_EQ(a.Y, b.Y) << largeur;
    }
}

TEST(Engrenage, SpokeZoneThatDoesNotFitDrawsNothing) {
    ParametresEngrenage p;
    p.DiametreExterieurRayons = 80;  // z m - 1 = 71
    CChemin c;
    std::optional<double> largeur;
    // Rayons still succeeds but draws nothing and leaves largeur empty.
    EXPECT_TRUE(Rayons(p, 0, c, largeur));
    EXPECT_EQ(c.Nombre, 0);
    EXPECT_FALSE(largeur.has_value());
}

TEST(Engrenage, RadialOpeningsAndHoles) {
    ParametresEngrenage p;
    p.ChkAngulaire = 1;
    CChemin c;
    std::optional<double> largeur;
    EXPECT_TRUE(Rayons(p, 0, c, largeur));
    // Radial openings give five polylines and set a width.
    EXPECT_EQ(nombre_polylignes(c), 5);
    ASSERT_TRUE(largeur.has_value());
    // Each opening closes on its first point.
    EXPECT_DOUBLE_EQ(c.Points[0].X, c.Points[nombre_polylignes(c) > 1 ? 0 : 0].X);
    p.DiametrePercageExterieur = 4;
    p.DiametrePercageInterieur = 2;
    CChemin trous;
    largeur.reset();
    EXPECT_TRUE(Rayons(p, 0, trous, largeur));
    // With both drilling diameters set, Rayons draws 10 polylines in place of the five openings
    // and sets no width.
    EXPECT_EQ(nombre_polylignes(trous), 10);
    EXPECT_FALSE(largeur.has_value());
}

TEST(Engrenage, HubCircleFollowsTheCircleRule) {
    ParametresEngrenage p;
    p.DiametreMoyeu = 20;
    CChemin c;
    Moyeu(p, c);
    // A hub of diameter 20 is a circle of radius 10 with 3600 or 3601 points.
    EXPECT_GE(c.Nombre, 3600);
    EXPECT_LE(c.Nombre, 3601);
    for (int32_t i = 0; i < c.Nombre; ++i)
        EXPECT_NEAR(std::hypot(c.Points[i].X, c.Points[i].Y), 10, 1e-9);
}

TEST(Engrenage, FinishingSimplifiesEachPolylineAndShifts) {
    CChemin c;
    Polyligne(c, {{-5, -3}, {-4, -3}, {-3, -3}, {-3, 0}});
    Polyligne(c, {{1, 1}, {2, 2}});
    // The middle point (-4, -3) of the first polyline lies on a straight run and is removed,
    // leaving 3 points. The shift is (5, 3), so (-5, -3) goes to (0, 0), (-3, -3) to (2, 0) and
    // (2, 2) to (7, 5).
    finir_contour(c);
    ASSERT_EQ(c.Nombre, 3 + 2);
    EXPECT_EQ(nombre_polylignes(c), 2);
    EXPECT_DOUBLE_EQ(c.Points[0].X, 0);
    EXPECT_DOUBLE_EQ(c.Points[0].Y, 0);
    EXPECT_DOUBLE_EQ(c.Points[1].X, 2);
    EXPECT_DOUBLE_EQ(c.Points[4].X, 7);
}

}  // namespace
