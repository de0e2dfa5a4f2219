#include <cmath>

#include "outils.hpp"

using ImportsTexteTest = Controle;

TEST_F(ImportsTexteTest, CapitalIIsOneClosedUprightBar) {
    ASSERT_GT(imp.VectoriserTexte(0.1f, "I", "Arial", 0, 10), 0);
    EXPECT_EQ(Polylignes(), 1);
    const auto p = Polyligne(0);
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(p.front().X, p.back().X);
    EXPECT_EQ(p.front().Y, p.back().Y);
    EXPECT_NEAR(Min(&PointChemin::Y), 0.0, 1e-5);
    // The cap height lies below the em box's top, which sits at 10.
    EXPECT_GT(Max(&PointChemin::Y), 6.5);
    EXPECT_LT(Max(&PointChemin::Y), 9.0);
    for (int32_t i = 0; i < segments.Nombre; ++i) {
        EXPECT_EQ(segments.Points[i].Z, 1);
        EXPECT_EQ(segments.Points[i].Rang, 1);
        EXPECT_EQ(segments.Points[i].Couleur, 255);
    }
    EXPECT_TRUE(contourExterieur);
}

TEST_F(ImportsTexteTest, NegativeSizeKeepsTheLayoutMirrored) {
    imp.VectoriserTexte(0.1f, "I", "Arial", 0, 10);
    const double hautDroit = Max(&PointChemin::Y);
    imp.VectoriserTexte(0.1f, "I", "Arial", 0, -10);
    // Not turned upright: the baseline (lowest point of the glyph) lands at 10.
    EXPECT_NEAR(Max(&PointChemin::Y), 10.0, 1e-4);
    EXPECT_NEAR(Min(&PointChemin::Y), 10.0 - hautDroit, 1e-4);
}

TEST_F(ImportsTexteTest, CurvesAreFlattenedAtThePrecision) {
    imp.VectoriserTexte(0.5f, "O", "Arial", 0, 20);
    const int32_t grossier = segments.Nombre;
    imp.VectoriserTexte(0.05f, "O", "Arial", 0, 20);
    EXPECT_EQ(Polylignes(), 2);  // outer ring and counter
    EXPECT_GT(segments.Nombre, grossier);
}

TEST_F(ImportsTexteTest, NothingToLayOutGivesZeroAndEmptiesTheSegments) {
    struct Cas {
        const char* texte;
        const char* police;
        float taille;
    } cas[] = {{"", "Arial", 10},   {"A", "Famille Qui N'Existe Pas", 10},
               {"A", "", 10},       {"A", "Arial", 0},
               {"A", "Arial", NAN}, {" ", "Arial", 10}};
    for (const Cas& c : cas) {
        imp.AjouterPointContour(1, 5, 5);
        EXPECT_EQ(imp.VectoriserTexte(0.1f, c.texte, c.police, 0, c.taille), 0)
            << c.texte << "/" << c.police;
        EXPECT_EQ(segments.Nombre, 0);
    }
}

TEST(ImportsBezier, LengthIsTheRootOfTheSquaredSteps) {
    EXPECT_NEAR(LongueurBezier(0, 0, 10.0f / 3, 0, 20.0f / 3, 0, 10, 0), std::sqrt(0.99), 1e-4);
}

TEST_F(ImportsTexteTest, BezierPiecesAppendIntermediatePointsThenTheEnd) {
    contourExterieur = false;
    imp.AjouterCourbeBezier(10.0f / 3, 0, 20.0f / 3, 0, 10, 0, 0.1f, 0, 0);
    ASSERT_EQ(segments.Nombre, 9);  // n = 9: eight inside, then the end
    EXPECT_NEAR(segments.Points[0].X, 10.0 / 9, 1e-4);
    EXPECT_EQ(segments.Points[8].X, 10);
    EXPECT_EQ(segments.Points[8].Rang, 2);
    EXPECT_EQ(segments.Points[8].Couleur, 0xFF0000);
    EXPECT_EQ(segments.Points[8].Z, 1);

    segments.Vider();
    imp.AjouterCourbeBezier(10.0f / 3, 0, 20.0f / 3, 0, 10, 0, 5.0f, 0, 0);
    EXPECT_EQ(segments.Nombre, 1);
    // A zero or NaN step appends the end point only; a tiny one is bounded.
    for (float pas : {0.0f, NAN, -1.0f}) {
        segments.Vider();
        imp.AjouterCourbeBezier(10.0f / 3, 0, 20.0f / 3, 0, 10, 0, pas, 0, 0);
        EXPECT_EQ(segments.Nombre, 1);
    }
    segments.Vider();
    imp.AjouterCourbeBezier(10.0f / 3, 0, 20.0f / 3, 0, 10, 0, 1e-6f, 0, 0);
    EXPECT_EQ(segments.Nombre, CChemin::EchantillonsBezierMax);
    segments.Vider();
    imp.AjouterCourbeBezier(10.0f / 3, 0, 20.0f / 3, 0, 10, 0, 1e-30f, 0, 0);  // beyond any count
    EXPECT_EQ(segments.Nombre, 1);
}

// Bold, italic, underline and strikeout each change the outline as the face and the
// font's own bars do; the regular outline is the reference.
TEST_F(ImportsTexteTest, StyleChoosesTheFaceAndDrawsTheBars) {
    struct Forme {
        int polylignes;
        double largeurBarre;  // of the glyph's polyline, the first one
        double penteHaut;     // middle of its top edge less the middle of its bottom edge
        double yMin, xMax;
    };
    auto mesurer = [&](int32_t style) {
        EXPECT_GT(imp.VectoriserTexte(0.05f, "I", "Arial", style, 10), 0) << style;
        Forme f{Polylignes(), 0, 0, Min(&PointChemin::Y), Max(&PointChemin::X)};
        const auto barre = Polyligne(0);
        double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
        for (const PointChemin& p : barre) {
            xmin = std::min(xmin, p.X), xmax = std::max(xmax, p.X);
            ymin = std::min(ymin, p.Y), ymax = std::max(ymax, p.Y);
        }
        // Middles of the top and bottom edges.
        double h0 = 1e9, h1 = -1e9, b0 = 1e9, b1 = -1e9;
        for (const PointChemin& p : barre) {
            if (p.Y > ymax - 0.01) h0 = std::min(h0, p.X), h1 = std::max(h1, p.X);
            if (p.Y < ymin + 0.01) b0 = std::min(b0, p.X), b1 = std::max(b1, p.X);
        }
        f.largeurBarre = xmax - xmin;
        f.penteHaut = (h0 + h1) / 2 - (b0 + b1) / 2;
        return f;
    };
    const Forme regulier = mesurer(0), gras = mesurer(1), italique = mesurer(2),
                souligne = mesurer(4), barre = mesurer(8);
    EXPECT_EQ(regulier.polylignes, 1);
    EXPECT_NEAR(regulier.penteHaut, 0, 1e-3);
    EXPECT_GT(gras.largeurBarre, regulier.largeurBarre * 1.3);  // the bold face's stem
    EXPECT_GT(italique.penteHaut, 1);                           // slanted to the right
    // The underline: a second polyline, below the glyph and as long as its advance.
    ASSERT_EQ(souligne.polylignes, 2);
    const auto trait = Polyligne(1);
    EXPECT_EQ(trait.size(), 5u);
    EXPECT_GT(souligne.xMax, regulier.xMax);
    EXPECT_LT(Polyligne(0).front().Y, 10);
    ASSERT_EQ(barre.polylignes, 2);
    EXPECT_GT(barre.yMin, -1e-6);  // the strikeout crosses the glyph: the baseline stays lowest
}
