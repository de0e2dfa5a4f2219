/*
 * Exercises text vectorisation and Bezier flattening through the Controle fixture, which provides
 * the importer imp, the shared segments buffer and the helpers Polylignes, Polyligne, Min and Max.
 * The glyph tests check that outlines are closed, start on the baseline and stay below the em top,
 * flip under a negative size, and gain points as the precision shrinks. Input with nothing to lay
 * out must return zero and leave segments empty. The Bezier tests fix how many points one piece
 * appends for fine, coarse, invalid and extreme steps.
 */
#include <cmath>

#include "outils.hpp"

using ImportsTexteTest = Controle;

TEST_F(ImportsTexteTest, CapitalIIsOneClosedUprightBar) {
  ASSERT_GT(imp.VectoriserTexte(0.1f, "I", "Arial", 0, 10), 0);
  EXPECT_EQ(Polylignes(), 1);
  const auto p = Polyligne(0);
  // A closed bar needs four corners plus the start repeated at the end.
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
  // Upright height, reused below to check the flipped span.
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
  } cas[] = {{"", "Arial", 10}, {"A", "Famille Qui N'Existe Pas", 10}, {"A", "", 10}, {"A", "Arial", 0},
             {"A", "Arial", NAN}, {" ", "Arial", 10}};
  for (const Cas& c : cas) {
    // Seed a point so the zero count proves the call emptied the buffer.
    imp.AjouterPointContour(1, 5, 5);
    EXPECT_EQ(imp.VectoriserTexte(0.1f, c.texte, c.police, 0, c.taille), 0) << c.texte << "/" << c.police;
    EXPECT_EQ(segments.Nombre, 0);
  }
}

TEST(ImportsBezier, LengthIsTheRootOfTheSquaredSteps) {
  // Control points lie evenly along the x-axis from 0 to 10.
  EXPECT_NEAR(LongueurBezier(0, 0, 10.0f / 3, 0, 20.0f / 3, 0, 10, 0), std::sqrt(0.99), 1e-4);
}

TEST_F(ImportsTexteTest, BezierPiecesAppendIntermediatePointsThenTheEnd) {
  contourExterieur = false;
  imp.AjouterCourbeBezier(10.0f / 3, 0, 20.0f / 3, 0, 10, 0, 0.1f, 0, 0);
  ASSERT_EQ(segments.Nombre, 9);  // n = 9: eight inside, then the end
  // The curve is a straight, evenly parameterised line, so with n = 9 the first point is at t =
  // 1/9, X = 10/9.
  EXPECT_NEAR(segments.Points[0].X, 10.0 / 9, 1e-4);
  EXPECT_EQ(segments.Points[8].X, 10);
  // With contourExterieur cleared, the end point carries Rang 2 and 0xFF0000, not the 1 and 255
  // seen in the glyph test.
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
  // A very small step is clamped to EchantillonsBezierMax points.
  EXPECT_EQ(segments.Nombre, CChemin::EchantillonsBezierMax);
  segments.Vider();
  imp.AjouterCourbeBezier(10.0f / 3, 0, 20.0f / 3, 0, 10, 0, 1e-30f, 0, 0);  // beyond any count
  EXPECT_EQ(segments.Nombre, 1);
}
