// Tests of the palette's drawing colours in GL and in the 2D views.
#include <gtest/gtest.h>

#include "fixture.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/palette_rendu.hpp"
#include "ombrix/pres_rendu.hpp"

using namespace ombrix;
using ombrix::test::rgb;

namespace {

class RenderPalette : public ombrix::test::RenduTest {};

// Reads one component of GL's current colour, 0 for red up to 3 for alpha, so the test must first
// open a context with ouvrir_gl.
float couleur_gl(int i) {
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    return c[i];
}

}  // namespace

// Each case pairs a packed colour with the console index expected nearest to it; 127 grey lands on
// 8, the same as 128 grey.
TEST_F(RenderPalette, NearestIndexUsesTheUnreplacedConsoleColours) {
    struct Cas {
        int r, g, b, attendu;
    };
    for (Cas c : {Cas{0, 128, 0, 2},
                  {128, 128, 128, 8},
                  {127, 127, 127, 8},
                  {255, 127, 0, 16},
                  {0, 0, 64, 31},
                  {0, 0, 0, 0},
                  {255, 255, 255, 15},
                  {196, 0, 196, 29}}) {
        EXPECT_EQ(INDICE_COULEUR(int32_t(rgb(c.r, c.g, c.b))), c.attendu)
            << c.r << "," << c.g << "," << c.b;
    }
}

// COULEUR_INDICE rewrites a replaced index through its reference (6 to 16, 2 to 14, 8 to 0);
// indexes 40 and -3 give black, and 99 gives dark grey.
TEST_F(RenderPalette, IndexColoursRewriteReplacedIndexesInPlace) {
    int32_t i = 6;
    EXPECT_EQ(COULEUR_INDICE(i), rgb(255, 127, 0));
    EXPECT_EQ(i, 16);
    i = 2;
    EXPECT_EQ(COULEUR_INDICE(i), rgb(255, 255, 0));
    EXPECT_EQ(i, 14);
    i = 8;
    EXPECT_EQ(COULEUR_INDICE(i), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(COULEUR_INDICE(99), rgb(64, 64, 64));
    EXPECT_EQ(COULEUR_INDICE(31), rgb(0, 0, 64));
    EXPECT_EQ(COULEUR_INDICE(7), rgb(192, 192, 192));
    EXPECT_EQ(COULEUR_INDICE(40), 0);
    EXPECT_EQ(COULEUR_INDICE(-3), 0);
}

// RVB_BORNE clamps each component to 0-255 in place, then packs r + 256g + 65536b; RVB_DECOMPOSER
// splits a packed value back into its parts.
TEST_F(RenderPalette, ClampingAndSplitting) {
    int16_t r = -5, g = 300, b = 12;
    EXPECT_EQ(RVB_BORNE(r, g, b), 0 + 256 * 255 + 65536 * 12);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 255);
    RVB_DECOMPOSER(int32_t(rgb(1, 2, 3)), r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, 3);
}

TEST_F(RenderPalette, GlColoursHalfIntensityAndShading) {
    ouvrir_gl();
    // Index 104 is drawn at half intensity: red is 128/255 halved, green is 0, and alpha is the
    // value passed.
    COULEUR_GL_INDICE(104, 0.25f);
    EXPECT_NEAR(couleur_gl(0), 128.0 / 255 / 2, 1e-6);
    EXPECT_EQ(couleur_gl(1), 0);
    EXPECT_FLOAT_EQ(couleur_gl(3), 0.25f);

    // PROFONDEUR_MAXI sets the deepest level the depth shades scale against, here 10.
    reglages.COULEUR_SURFACE_USINEE = 12;
    rendu.etat.PROFONDEUR_MAXI = 10;
    COULEUR_GL_PROFONDEUR(rendu, -10, 1, 0, 12);  // deepest: 5 % of the colour
    EXPECT_NEAR(couleur_gl(0), 0.05, 1e-6);
    COULEUR_GL_PROFONDEUR_DOUCE(rendu, -10, 1, 0, 12);  // 40 %
    EXPECT_NEAR(couleur_gl(0), 0.4, 1e-6);
    COULEUR_GL_PROFONDEUR(rendu, -30, 1, 0, 12);  // beyond: |1 - 2.85| clamped to 1
    EXPECT_NEAR(couleur_gl(0), 1.0, 1e-6);

    // The flag, or index -1, takes the unmachined colour at 0.8 of the factor; the
    // global passed in is rewritten (6 -> 16).
    reglages.COULEUR_SURFACE_NON_USINEE = 6;
    COULEUR_GL_NUANCEE(0.5f, 3, -1, 1);
    EXPECT_NEAR(couleur_gl(0), 0.4, 1e-6);
    EXPECT_NEAR(couleur_gl(1), 0.4 * 127 / 255, 1e-6);
    EXPECT_EQ(reglages.COULEUR_SURFACE_NON_USINEE, 16);

    rendu.etat.PROFONDEUR_MAXI = 0;  // no depth: full colour, no fault
    COULEUR_GL_PROFONDEUR(rendu, -3, 1, 0, 12);
    EXPECT_NEAR(couleur_gl(0), 1.0, 1e-6);
}

TEST_F(RenderPalette, StrokeColourGoesToBoth2DViewsInThe2DModes) {
    // With vues_2d(false) the stroke colour still reaches both plan views, and index 2 is
    // rewritten to 14 through the reference.
    rendu.etat.choix.MODES_VUES.vues_2d(false);
    int32_t i = 2;
    COULEUR_TRAIT(rendu, i);
    EXPECT_EQ(rendu.simi(0).fore_color(), rgb(255, 255, 0));
    EXPECT_EQ(rendu.simi(1).fore_color(), rgb(255, 255, 0));
    EXPECT_EQ(i, 14);
}

TEST_F(RenderPalette, BackgroundIsTheSettingsButtonColour) {
    ouvrir_gl(8, 8);
    // Element 4 of the bt_fond button holds the background colour; after a render, the centre
    // pixel of the 8 x 8 view must show it.
    ombrix::test::formes().set_valeur("config", "bt_fond", 4, double(rgb(10, 200, 30)));
    rendu.vue().set_visible(true);
    RENDU_3D(rendu, job);
    EXPECT_EQ(gl->pixel(4, 4), rgb(10, 200, 30));
}
