/*
 * Unit tests for CChemin, a growable point buffer. They check its growth in blocks of 4096, exact
 * reservation, copying, cubic Bezier sampling by chord length, and the flattening of a
 * CheminGraphique's figures into closed polylines. Each test builds its own buffer, so no state is
 * shared between tests. Points are built with Pt and read back with Lire for whole-sequence
 * comparison.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dxfpath/chemin.hpp"
#include "dxfpath/contours.hpp"

namespace {

// Builds a point with every field set; the defaults (Z 0, not a figure start, rank 1, colour 7)
// let most tests give only X and Y.
PointChemin Pt(double x, double y, double z = 0, uint8_t premier = 0, int32_t rang = 1,
               int32_t couleur = 7) {
    PointChemin p;
    p.X = x;
    p.Y = y;
    p.Z = z;
    p.Premier = premier;
    p.Rang = rang;
    p.Couleur = couleur;
    return p;
}

TEST(CChemin, NewBufferIsEmptyAndGrowsByBlocksOf4096) {
    CChemin c;
    EXPECT_EQ(c.Points, nullptr);
    EXPECT_EQ(c.Nombre, 0);
    EXPECT_EQ(c.Capacite, 0);
    // 3 * 4096 + 1 appends cross three growth steps, and after append i the capacity must be the
    // next multiple of 4096 above i; for example, i = 4096 gives 8192.
    for (int i = 0; i < 3 * 4096 + 1; ++i) {
        // Every field varies with i, so the readback below catches any point lost or mixed up when
        // the block is reallocated.
        c.Ajouter(Pt(i, -i, 0.5 * i, i % 7 == 0, i % 255, i));
        ASSERT_EQ(c.Capacite, (i / 4096 + 1) * 4096) << i;
    }
    ASSERT_EQ(c.Nombre, 3 * 4096 + 1);
    for (int i = 0; i < c.Nombre; ++i) {
        const PointChemin& p = c.Points[i];
        ASSERT_EQ(p.X, i);
        ASSERT_EQ(p.Y, -i);
        ASSERT_EQ(p.Z, 0.5 * i);
        ASSERT_EQ(p.Premier, i % 7 == 0);
        ASSERT_EQ(p.Rang, i % 255);
        ASSERT_EQ(p.Couleur, i);
    }
    // Vider must release the block and return all three fields to their initial state.
    c.Vider();
    EXPECT_EQ(c.Points, nullptr);
    EXPECT_EQ(c.Nombre, 0);
    EXPECT_EQ(c.Capacite, 0);
}

TEST(CChemin, AppendingOneOfItsOwnPointsAcrossAGrowthIsSafe) {
    CChemin c;
    for (int i = 0; i < 4096; ++i) c.Ajouter(Pt(i, i));
    // The argument is a reference into the buffer itself, and the 4097th append reallocates it;
    // the value appended must still be the old point's X of 0.
    for (int i = 0; i < 20000; ++i) c.Ajouter(c.Points[0]);
    EXPECT_EQ(c.Points[c.Nombre - 1].X, 0);
    EXPECT_EQ(c.Points[4095].X, 4095);
}

// Reserver allocates exactly the count asked for when it exceeds the capacity, and otherwise keeps
// the same block and the points already stored.
TEST(CChemin, ReserverIsExactAndNeverShrinks) {
    CChemin c;
    c.Reserver(10);
    ASSERT_NE(c.Points, nullptr);
    EXPECT_EQ(c.Capacite, 10);
    EXPECT_EQ(c.Nombre, 0);
    c.Ajouter(Pt(1, 2));
    c.Ajouter(Pt(3, 4));
    PointChemin* bloc = c.Points;
    c.Reserver(10);
    c.Reserver(5);
    EXPECT_EQ(c.Points, bloc);
    EXPECT_EQ(c.Capacite, 10);
    c.Reserver(25);
    EXPECT_EQ(c.Capacite, 25);
    ASSERT_EQ(c.Nombre, 2);
    EXPECT_EQ(c.Points[1].Y, 4);
    // A reserved buffer grows by 4096 from its reserved capacity.
    for (int i = 0; i < 24; ++i) c.Ajouter(Pt(i, i));
    // The 26th point overflows 25, giving 4121 rather than a multiple of 4096.
    EXPECT_EQ(c.Capacite, 25 + 4096);
}

TEST(CChemin, CopierMakesAnExactCopyAndReusesAnEqualSizedBlock) {
    CChemin source, copie;
    copie.Ajouter(Pt(9, 9));
    // Copying an empty source leaves the destination with no block at all, not just an empty one.
    copie.Copier(source);
    EXPECT_EQ(copie.Nombre, 0);
    EXPECT_EQ(copie.Capacite, 0);

    for (int i = 0; i < 5; ++i) source.Ajouter(Pt(i, 2 * i, 3, i == 0, 4, 5));
    copie.Copier(source);
    ASSERT_EQ(copie.Nombre, 5);
    // The copy's capacity is the source's count, not the source's 4096.
    EXPECT_EQ(copie.Capacite, 5);
    EXPECT_NE(copie.Points, source.Points);
    EXPECT_EQ(copie.Points[4].Y, 8);
    EXPECT_EQ(copie.Points[0].Premier, 1);

    PointChemin* bloc = copie.Points;
    source.Points[2].X = 42;
    // When the destination's capacity already equals the source's count, Copier overwrites in
    // place and keeps the pointer.
    copie.Copier(source);
    EXPECT_EQ(copie.Points, bloc);
    EXPECT_EQ(copie.Points[2].X, 42);
}

// One sampling case: the three control points after the start, and the number of points
// AjouterBezier must append.
struct CasBezier {
    double x0, y0, x1, y1, x2, y2, x3, y3;
    int32_t points;
};

TEST(CChemin, BezierTakesTenSamplesPerUnitOfChord) {
    const CasBezier cas[] = {
        {0, 0, 0.02, 0, 0.05, 0, 0.09, 0, 0},  // chord below 0.1: nothing
        {0, 0, 0, 1, 1, 1, 1, 0, 10},          // chord 1.0, the curve itself longer
        {5, 5, 5, 8, 8, 8, 8, 5, 30},          // chord 3
        {0, 0, 10, 10, -10, 10, 0.25, 0, 2},   // chord 0.25: two samples
    };
    for (const CasBezier& k : cas) {
        CChemin c;
        // The start carries Z 7, Premier 1, rank 3 and colour 9; the samples must not inherit them
        // and get Z 0, Premier 0, rank 1 and colour 255 instead.
        c.Ajouter(Pt(k.x0, k.y0, 7.0, 1, 3, 9));
        c.AjouterBezier(k.x1, k.y1, k.x2, k.y2, k.x3, k.y3);
        // Ten samples per unit of chord from start to end, with the fraction dropped: chord 3
        // gives 30, chord 0.25 gives 2, and chord 0.09 gives none.
        ASSERT_EQ(c.Nombre, 1 + k.points) << k.x3;
        if (k.points == 0) continue;
        const PointChemin& fin = c.Points[c.Nombre - 1];
        EXPECT_EQ(fin.X, static_cast<float>(k.x3));
        EXPECT_EQ(fin.Y, static_cast<float>(k.y3));
        for (int i = 1; i < c.Nombre; ++i) {
            EXPECT_EQ(c.Points[i].Z, 0);
            EXPECT_EQ(c.Points[i].Premier, 0);
            EXPECT_EQ(c.Points[i].Rang, 1);
            EXPECT_EQ(c.Points[i].Couleur, 255);
        }
    }
    // Midpoint of the symmetric arch (0,0) (0,1) (1,1) (1,0) at t = 0.5 is (0.5, 0.75).
    CChemin c;
    c.Ajouter(Pt(0, 0));
    c.AjouterBezier(0, 1, 1, 1, 1, 0);
    // The start is index 0 and sample k is at t = k / 10, so index 5 is t = 0.5.
    EXPECT_FLOAT_EQ(c.Points[5].X, 0.5f);
    EXPECT_FLOAT_EQ(c.Points[5].Y, 0.75f);
}

TEST(CChemin, BezierOnAnEmptyBufferOrWithAbsurdChordStaysBounded) {
    CChemin vide;
    // With no start point there is nothing to begin the curve from, so nothing is appended.
    vide.AjouterBezier(1, 1, 2, 2, 3, 3);
    EXPECT_EQ(vide.Nombre, 0);

    CChemin c;
    c.Ajouter(Pt(0, 0));
    // A chord of 1e30 would ask for about 1e31 samples, and the count is capped at
    // EchantillonsBezierMax.
    c.AjouterBezier(0, 1e30, 1e30, 1e30, 1e30, 0);
    EXPECT_EQ(c.Nombre, 1 + CChemin::EchantillonsBezierMax);
    // A NaN end makes the chord NaN, and no sample is appended.
    c.AjouterBezier(NAN, 0, 0, 0, NAN, 0);
    EXPECT_EQ(c.Nombre, 1 + CChemin::EchantillonsBezierMax);
}

// Reduces the buffer to (X, Y, Premier) triples so that a whole polyline compares in one
// EXPECT_EQ.
std::vector<std::tuple<double, double, int>> Lire(const CChemin& c) {
    std::vector<std::tuple<double, double, int>> r;
    for (int i = 0; i < c.Nombre; ++i)
        r.emplace_back(c.Points[i].X, c.Points[i].Y, c.Points[i].Premier);
    return r;
}

TEST(CChemin, OutlineFiguresBecomeClosedPolylines) {
    using V = std::vector<std::tuple<double, double, int>>;
    {
        CheminGraphique g;
        g.debuter_figure(0, 0);
        g.AjouterLigne(1, 0);
        g.AjouterLigne(1, 1);
        CChemin c;
        c.AjouterGraphicsPath(g);
        // The open two-edge figure gets its start appended again with Premier 0; only the figure's
        // first point has Premier 1.
        EXPECT_EQ(Lire(c), (V{{0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}));
        EXPECT_EQ(c.Points[1].Rang, 1);
        EXPECT_EQ(c.Points[1].Couleur, 255);
    }
    {  // the first figure is not closed: it is closed just before the second starts
        CheminGraphique g;
        g.debuter_figure(0, 0);
        g.AjouterLigne(2, 0);
        g.debuter_figure(5, 5);
        g.AjouterLigne(6, 5);
        g.fermer_figure();
        CChemin c;
        c.AjouterGraphicsPath(g);
        EXPECT_EQ(Lire(c), (V{{0, 0, 1}, {2, 0, 0}, {0, 0, 0}, {5, 5, 1}, {6, 5, 0}, {5, 5, 0}}));
    }
    {  // a single start point: no closing point
        CheminGraphique g;
        g.debuter_figure(3, 4);
        CChemin c;
        c.AjouterGraphicsPath(g);
        EXPECT_EQ(Lire(c), (V{{3, 4, 1}}));
    }
    {  // a closed Bezier figure, then marker and dash bits that must be ignored
        CheminGraphique g;
        g.debuter_figure(0, 0);
        // The chord is 0.2, giving two samples; the closure then adds (0, 0) back, for four points
        // in all.
        g.AjouterBezier(0, 0.1f, 0.2f, 0.1f, 0.2f, 0);
        g.fermer_figure();
        g.Types[0] |= CheminGraphique::MARQUEUR;
        CChemin c;
        c.AjouterGraphicsPath(g);
        ASSERT_EQ(c.Nombre, 1 + 2 + 1);
        EXPECT_FLOAT_EQ(c.Points[2].X, 0.2f);
        EXPECT_EQ(c.Points[3].X, 0);
    }
    {  // a truncated Bezier piece and unknown types are skipped without reading past the end
        CheminGraphique g;
        g.debuter_figure(0, 0);
        g.Points.push_back({9, 9});
        // The point (9, 9) with type 0x05 is absent from the output.
        g.Types.push_back(0x05);
        g.AjouterLigne(1, 0);
        g.Points.push_back({4, 4});
        // This Bezier type has only one point left of the three it needs, so it is skipped along
        // with the trailing LIGNE type, and DernierStatut becomes ParametreInvalide.
        g.Types.push_back(CheminGraphique::BEZIER);
        g.Types.push_back(CheminGraphique::LIGNE);  // more types than points
        CChemin c;
        c.AjouterGraphicsPath(g);
        EXPECT_EQ(Lire(c), (V{{0, 0, 1}, {1, 0, 0}, {0, 0, 0}}));
        EXPECT_EQ(g.DernierStatut, CheminGraphique::ParametreInvalide);
    }
}

}  // namespace
