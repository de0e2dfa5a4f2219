/*
 * Tests CheminGraphique's text outlines and transforms against the installed fonts. They cover the
 * family lookup, the figures and size of glyph outlines, bounds taken on the curve, rotation,
 * scaling and translation, and the decoding of text bytes as UTF-8 or Windows-1252. Glyph tests
 * draw at size 50 from the origin and rely on Arial resolving to Liberation Sans.
 */
#include <gtest/gtest.h>

#include "dxfpath/chemin.hpp"
#include "dxfpath/contours.hpp"

namespace {

TEST(Contours, ArialIsMetByLiberationSans) {
    // Only the presence of Liberation Sans Regular in the returned file path is required.
    EXPECT_NE(fichier_police("Arial").find("LiberationSans-Regular"), std::string::npos);
}

TEST(Contours, CapitalIIsOneClosedRectangleAtTheFontsCapHeight) {
    CheminGraphique g;
    ASSERT_TRUE(g.ajouter_chaine(U"I", "Arial", 50, 0, 0));
    ASSERT_FALSE(g.Points.empty());
    int figures = 0;
    for (uint8_t t : g.Types) figures += (t == CheminGraphique::DEBUT);
    EXPECT_EQ(figures, 1);
    EXPECT_EQ(g.Points.size(), 4u);  // the closing edge is the figure's closure, not a fifth point
    EXPECT_NE(g.Types.back() & CheminGraphique::FERMETURE, 0);
    float x, y, l, h;
    ASSERT_TRUE(g.Bornes(x, y, l, h));
    // Liberation Sans: cap height 1409 of 2048 units per em, Y pointing down.
    EXPECT_NEAR(h, 50.0 * 1409 / 2048, 0.01);
    EXPECT_GT(y, 0);  // below the top of the line box

    CChemin c;
    c.AjouterGraphicsPath(g);
    // The closure adds the start point back as a fifth point when the figure becomes a polyline.
    EXPECT_EQ(c.Nombre, 5);
    EXPECT_EQ(c.Points[4].X, c.Points[0].X);
    EXPECT_EQ(c.Points[4].Y, c.Points[0].Y);
}

TEST(Contours, GlyphsAdvanceAlongTheLineAndCurvesAreCubic) {
    CheminGraphique un, deux;
    ASSERT_TRUE(un.ajouter_chaine(U"O", "Arial", 50, 0, 0));
    ASSERT_TRUE(deux.ajouter_chaine(U"OO", "Arial", 50, 0, 0));
    EXPECT_EQ(deux.Points.size(), 2 * un.Points.size());
    int bezier = 0;
    // Only the low three bits are compared, so flags ORed onto a Bezier type do not hide it; each
    // cubic piece adds three points, hence the multiple of 3.
    for (uint8_t t : un.Types) bezier += ((t & 7) == CheminGraphique::BEZIER);
    EXPECT_GT(bezier, 0);
    EXPECT_EQ(bezier % 3, 0);
    float x1, y1, l1, h1, x2, y2, l2, h2;
    un.Bornes(x1, y1, l1, h1);
    deux.Bornes(x2, y2, l2, h2);
    // The second O lies to the right of the first, so the width grows to at least 1.9 times, while
    // the height stays the same.
    EXPECT_GT(l2, 1.9f * l1);
    EXPECT_FLOAT_EQ(h1, h2);
}

TEST(Contours, BoundsFollowTheCurveNotItsControlPoints) {
    CheminGraphique g;
    g.debuter_figure(0, 0);
    g.AjouterBezier(0, 4, 4, 4, 4, 0);
    float x, y, l, h;
    ASSERT_TRUE(g.Bornes(x, y, l, h));
    EXPECT_FLOAT_EQ(h, 3.0f);  // the arch peaks at 3/4 of its control height
    EXPECT_FLOAT_EQ(l, 4.0f);
    CheminGraphique vide;
    // An empty path has no bounds, and Bornes reports it by returning false.
    EXPECT_FALSE(vide.Bornes(x, y, l, h));
}

TEST(Contours, TransformsRotateCounterClockwise) {
    CheminGraphique g;
    g.debuter_figure(1, 0);
    // Rotating (1, 0) by +90 degrees gives (0, 1).
    g.tourner(90);
    EXPECT_NEAR(g.Points[0].X, 0, 1e-6);
    EXPECT_NEAR(g.Points[0].Y, 1, 1e-6);
    // (0, 1) scaled by (2, -1) is (0, -1), and moving it by (1, 1) gives (1, 0).
    g.echelonner(2, -1);
    g.translater(1, 1);
    EXPECT_NEAR(g.Points[0].X, 1, 1e-6);
    EXPECT_NEAR(g.Points[0].Y, 0, 1e-6);
}

TEST(Contours, TextsAreTakenAsUtf8OrWindows1252) {
    // Valid UTF-8 is decoded as such; a lone 0xE9 is not valid UTF-8 and is read as Windows-1252,
    // where 0x80 is the euro sign.
    EXPECT_EQ(points_code_texte("caf\xC3\xA9"), U"caf\u00E9");
    EXPECT_EQ(points_code_texte("caf\xE9"), U"caf\u00E9");
    EXPECT_EQ(points_code_texte("\x80"), U"\u20AC");
    EXPECT_EQ(points_code_texte(""), U"");
}

TEST(Contours, UnknownCharactersAndAMissingFamilyDoNotFail) {
    CheminGraphique g;
    // A code point with no glyph in the font still succeeds.
    EXPECT_TRUE(g.ajouter_chaine(U"\U0010FFFD", "Arial", 50, 0, 0));
    CheminGraphique h;
    // fontconfig always substitutes some family; an empty name is still answered.
    EXPECT_TRUE(h.ajouter_chaine(U"A", "", 50, 0, 0));
    EXPECT_FALSE(h.Points.empty());
}

}  // namespace
