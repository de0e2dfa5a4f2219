// The frame, the segment drawing, the view fitting, the stroke font, the scene blocks
// and the layout, checked by their numbers and by pixels read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/cadrage.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/decor.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/palette_rendu.hpp"
#include "ombrix/police.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/primitives.hpp"
#include "ombrix/reglages.hpp"
#include "suite/paths.hpp"

using namespace ombrix;
using ombrix::test::rgb;

namespace {

class RenderFrame : public ombrix::test::RenduTest {
protected:
    void SetUp() override {
        RenduTest::SetUp();
        suite::set_program_dir(SUITE_TESTDATA);
    }
    void TearDown() override {
        suite::set_program_dir({});
        RenduTest::TearDown();
    }
    // An orthographic top view of the 100 x 100 mm square at the origin.
    void vue_de_dessus() {
        ombrix::test::formes().set_valeur("config", "SSom", -1, -1);
        rendu.etat.camera.VUE_ELEVATION = float(-PI_RENDU / 2 + 1e-4),
        rendu.etat.camera.VUE_AZIMUT = float(PI_RENDU / 2);
        rendu.etat.camera.VUE_PAN_X = 50, rendu.etat.camera.VUE_PAN_Y = 50,
        rendu.etat.camera.VUE_PAN_Z = 0;
    }
    void set(const char* ctrl, int i, double v) {
        ombrix::test::formes().set_valeur("config", ctrl, i, v);
    }
};

// 2D segments are drawn into a picture box whose scale is 1 mm per pixel, Y up.
void echelle_mm(suite::forms::PictureBox& p) {
    p.move(0, 0, 100 * 15, 100 * 15);
    p.scale(0, 100, 100, 0);
    p.set_back_color(0);
}

struct Trace {
    float x1, y1, z1, x2, y2, z2;
    int16_t vues;
};

}  // namespace

TEST_F(RenderFrame, PerspectiveFrameDrawsAMoveInItsColourAtItsPlace) {
    ouvrir_gl(64, 64);
    CAMERA_DEFAUT(rendu);
    ombrix::test::formes().set_valeur("config", "SSom", -1, -1);
    reglages.COULEUR_FILAIRE_3D = 12;
    enregistrer(0, [&] { TRAIT_TRAJECTOIRE(rendu, job, 1, -20, 0, -1, 20, 0, -1, 0, 3); });
    RENDU_3D(rendu, job);
    // Seen from the front and above, a line through the target along X crosses the middle.
    // Lit the same everywhere (no drawing code issues a normal): red dominates.
    const int64_t c = gl->pixel(32, 32);
    EXPECT_EQ(c & 0xFF, 255);
    EXPECT_LT((c >> 8) & 0xFF, 100);
    EXPECT_EQ(gl->pixel(32, 5), 0);
    // The eye: in front of the part and above it.
    EXPECT_NEAR(rendu.etat.camera.VUE_DISTANCE * std::sin(rendu.etat.camera.VUE_AZIMUT) *
                    std::cos(rendu.etat.camera.VUE_ELEVATION),
                -106.07, 0.01);
    EXPECT_NEAR(rendu.etat.camera.VUE_DISTANCE * std::sin(rendu.etat.camera.VUE_ELEVATION), 106.07,
                0.01);
}

TEST_F(RenderFrame, OrthographicScaleFollowsTheDistance) {
    ouvrir_gl(80, 40);
    set("OPT", 40, -1);
    CAMERA_DEFAUT(rendu);
    ETAT_GL(rendu);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // Half-width 3000 and half-height 3000 * 40 / 80, reversed by the negative distance.
    EXPECT_NEAR(std::fabs(m[0]), 1.0 / 3000, 1e-9);
    rendu.etat.camera.VUE_DISTANCE = -300;
    ETAT_GL(rendu);
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(std::fabs(m[0]), 1.0 / 6000, 1e-9);
    GLdouble n = std::hypot(m[1], m[5]) + std::hypot(m[2], m[6]) * 0;
    EXPECT_NEAR(std::hypot(m[1], m[5], m[9]), 1.0 / 3000, 1e-9);
    (void)n;
}

TEST_F(RenderFrame, TableShiftFollowsTheMachineKind) {
    reglages.MODE_MACHINE = -1;
    job.DEC_OP_X = 10.5f, job.DEC_OP_Y = -7;
    EXPECT_EQ(decalage_table(rendu, job).p, 0);
    set("OPT", 42, -1);  // a gantry on Y alone shifts nothing
    EXPECT_EQ(decalage_table(rendu, job).p + decalage_table(rendu, job).q, 0);
    set("OPT", 41, -1);  // moving table on a Y gantry: Y
    EXPECT_EQ(decalage_table(rendu, job).q, 7);
    EXPECT_EQ(decalage_table(rendu, job).p, 0);
    set("OPT", 43, -1);  // cross tables: both, halves to even
    EXPECT_EQ(decalage_table(rendu, job).p, -10);
    EXPECT_EQ(decalage_table(rendu, job).q, 7);
    job.MODE_POLAIRE = -1;
    EXPECT_EQ(decalage_table(rendu, job).p, 0);
    job.MODE_POLAIRE = 0, reglages.MODE_MACHINE = 0;
    EXPECT_EQ(decalage_table(rendu, job).q, 0);
}

TEST_F(RenderFrame, FrameKeepsTheMatrixStackAndSkipsHiddenOrBusyViews) {
    ouvrir_gl(32, 32);
    CAMERA_DEFAUT(rendu);
    job.MODE_CUT3D = -1;
    GLint avant = 0, apres = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &avant);
    RENDU_3D(rendu, job);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &apres);
    EXPECT_EQ(avant, apres);
    // While a rebuild runs or the view is hidden, nothing is drawn.
    ombrix::test::formes().set_valeur("config", "bt_fond", 4, double(rgb(0, 0, 255)));
    rendu.etat.DESSIN_EN_COURS = -1;
    RENDU_3D(rendu, job);
    EXPECT_NE(gl->pixel(1, 1), rgb(0, 0, 255));
    rendu.etat.DESSIN_EN_COURS = 0;
    rendu.vue().set_visible(false);
    RENDU_3D(rendu, job);
    EXPECT_NE(gl->pixel(1, 1), rgb(0, 0, 255));
    rendu.vue().set_visible(true);
    RENDU_3D(rendu, job);
    EXPECT_EQ(gl->pixel(1, 1), rgb(0, 0, 255));
}

TEST_F(RenderFrame, ListsAreRecordedOnlyInThe3DMode) {
    ouvrir_gl(32, 32);
    vue_de_dessus();
    set("OPT", 40, -1);
    rendu.etat.camera.VUE_DISTANCE = -150 / 45.0f;
    glNewList(rendu.etat.GL_BASE_LISTES + 0, GL_COMPILE);
    CHANGER_LISTE(rendu, 35);
    PAVE_3D(0, 0, -1, 100, 100, 1, 10, 1);  // the stock, green
    glEndList();
    RENDU_3D(rendu, job);
    EXPECT_EQ(gl->pixel(16, 16) & 0xFF00, 0xFF00);  // green, lit the same everywhere
    rendu.etat.choix.MODES_VUES.vues_2d(false);     // a 2D rebuild: the list switch records nothing
    glNewList(rendu.etat.GL_BASE_LISTES + 0, GL_COMPILE);
    CHANGER_LISTE(rendu, 35);
    glEndList();
    RENDU_3D(rendu, job);
    EXPECT_EQ(gl->pixel(16, 16) & 0xFF00, 0xFF00);  // list 35 kept its stock
    rendu.etat.choix.MODES_VUES.vue_3d(true);  // wireframe: the simulated stock is not replayed
    RENDU_3D(rendu, job);
    EXPECT_EQ(gl->pixel(16, 16), 0);
}

TEST_F(RenderFrame, TwoDSegmentsPlungeMarksBandsAndGreyMoves) {
    auto& p0 = rendu.simi(0);
    auto& p1 = rendu.simi(1);
    echelle_mm(p0);
    echelle_mm(p1);
    p1.scale(0, 50, 100, -50);
    job.ETENDUE_Z = 10;
    reglages.Z_PIECE = 8;
    reglages.MVT_DEBUT = 10, rendu.etat.MVT_FIN = 20;
    // A plunge seen from above gets a 4-pixel dot; the same segment upwards does not.
    rendu.etat.TRAIT_USINAGE = -1;
    p0.set_fore_color(rgb(255, 255, 255));
    TRAIT_3D(rendu, job, 5, 5, 2, 5, 5, -3, 0);
    EXPECT_EQ(p0.point(6, 5), rgb(255, 255, 255));
    p0.cls();
    TRAIT_3D(rendu, job, 5, 5, -3, 5, 5, 2, 0);
    EXPECT_EQ(p0.point(6, 5), 0);

    // Cutting segments are shaded by depth in their class colour, grey outside the range.
    p0.cls();
    TRAIT_TRAJECTOIRE(rendu, job, 15, 10, 50, -5, 90, 50, -5, 0, 12);
    EXPECT_EQ(p0.point(50, 50), rgb(166, 0, 0));  // f = 1 - 0.35: 255 * 0.65 = 165.75
    TRAIT_TRAJECTOIRE(rendu, job, 21, 10, 60, -5, 90, 60, -5, 0, 12);
    EXPECT_EQ(p0.point(50, 60), rgb(55, 55, 55));
    EXPECT_EQ(p1.point(50, -5), rgb(55, 55, 55));

    // Both ends below -ETENDUE_Z - Z_PIECE: red on a grey and yellow band.
    p0.cls();
    TRAIT_TRAJECTOIRE(rendu, job, 15, 10, 30, -20, 90, 30, -20, 0, 3);
    EXPECT_EQ(p0.point(50, 30), rgb(255, 0, 0));
    bool jaune = false, gris = false;
    for (double y = 25; y <= 35; y += 1) {
        jaune = jaune || p0.point(50, y) == rgb(255, 255, 0);
        gris = gris || p0.point(50, y) == rgb(192, 192, 192);
    }
    EXPECT_TRUE(jaune && gris);
    EXPECT_EQ(p0.draw_width, 1);
    EXPECT_EQ(rendu.etat.TRAIT_ALERTE, 2);
}

TEST_F(RenderFrame, PlungeIsBlueBelowTheTopAndDottedAbove) {
    auto& p1 = rendu.simi(1);
    echelle_mm(p1);
    p1.scale(0, 50, 100, -50);
    p1.set_back_color(rgb(255, 255, 255));
    job.ETENDUE_Z = 10;
    rendu.etat.DIAMETRE_OUTIL_TRAIT = 6;
    TRAIT_TRAJECTOIRE(rendu, job, 1, 50, 0, 20, 50, 0, -20, 0, 3);
    EXPECT_EQ(p1.point(50, -10), rgb(0, 0, 255));  // from the top down: blue
    EXPECT_EQ(p1.point(53, -20), rgb(0, 0, 255));  // with the tool's width at its bottom
    int noirs = 0, blancs = 0;  // above the top: dotted in the plunge colour (black)
    for (double z = 2; z <= 18; z += 1) (p1.point(50, z) == 0 ? noirs : blancs)++;
    EXPECT_GT(noirs, 0);
    EXPECT_GT(blancs, 0);
    // A plunge from exactly Z = 0 is an ordinary cutting segment, shaded by depth.
    p1.cls();
    reglages.MVT_DEBUT = 0, rendu.etat.MVT_FIN = 1000;
    TRAIT_TRAJECTOIRE(rendu, job, 1, 60, 0, 0, 60, 0, -5, 0, 12);
    EXPECT_EQ(p1.point(60, -2), rgb(166, 0, 0));
}

TEST_F(RenderFrame, CylinderPointsAndWireBoxes) {
    job.ETENDUE_Z = 12, job.REVOL_B = 2;  // R = 10
    float X, Y;
    POINT_CYLINDRE(job, 0, -1, X, Y);
    EXPECT_NEAR(X, 0, 1e-5);
    EXPECT_NEAR(Y, -1, 1e-5);
    POINT_CYLINDRE(job, 90, 0, X, Y);
    EXPECT_NEAR(X, 10, 1e-5);
    EXPECT_NEAR(Y, -10, 1e-5);
    POINT_CYLINDRE(job, 180, 0, X, Y);
    EXPECT_NEAR(X, 0, 1e-4);
    EXPECT_NEAR(Y, -20, 1e-4);
}

TEST_F(RenderFrame, FittingTheCameraAndThe2DViews) {
    rendu.etat.choix.MODES_VUES.vue_3d(false);
    rendu.vue().move(0, 0, 640 * 15, 480 * 15);
    job.ETENDUE_X = 300, job.ETENDUE_Y = 0, job.ETENDUE_Z = 20;
    CADRER_CAMERA(rendu, ombrix::test::voisins_factices());
    EXPECT_FLOAT_EQ(rendu.etat.camera.VUE_DISTANCE, -600);
    job.ETENDUE_X = 0;
    CADRER_CAMERA(rendu, ombrix::test::voisins_factices());
    EXPECT_FLOAT_EQ(rendu.etat.camera.VUE_DISTANCE, 0);
    job.ETENDUE_X = 100, job.ETENDUE_Y = 100;  // a square part in a wide view: the height limits
    CADRER_CAMERA(rendu, ombrix::test::voisins_factices());
    EXPECT_FLOAT_EQ(rendu.etat.camera.VUE_DISTANCE, -300);
    EXPECT_FLOAT_EQ(rendu.etat.camera.VUE_PAN_X, 50);
    EXPECT_FLOAT_EQ(rendu.etat.camera.VUE_PAN_Z, -10);
    set("OPT", 40, -1);
    CADRER_CAMERA(rendu, ombrix::test::voisins_factices());
    EXPECT_FLOAT_EQ(rendu.etat.camera.VUE_DISTANCE, -300.0f / 45);

    // The plan view: 100 x 50 mm with 1.5 mm margins in a 2:1 box, width-limited.
    auto& p0 = rendu.simi(0);
    auto& p1 = rendu.simi(1);
    p0.move(0, 0, 400 * 15, 100 * 15);
    p1.move(0, 0, 400 * 15, 200 * 15);
    job.ETENDUE_X = 100, job.ETENDUE_Y = 50, job.ETENDUE_Z = 10, reglages.Z_DEGAGEMENT = 30;
    CALCUL_CENTRAGE(rendu, job, false);
    // The 103 x 53 rectangle in a 4:1 box: the height limits, the width is centred.
    EXPECT_NEAR(p0.scale_height(), -53, 1e-4);
    EXPECT_NEAR(p0.scale_width(), 212, 1e-4);
    EXPECT_NEAR(p0.scale_left(), -1.5 - (212 - 103) / 2.0, 1e-4);
    EXPECT_NEAR(p0.scale_top(), 51.5, 1e-4);
    // The side view: the same width, the band from -10 to the clearance (capped at 20).
    EXPECT_NEAR(p1.scale_width(), 212, 1e-4);
    EXPECT_NEAR(p1.scale_height(), -106, 1e-4);
    EXPECT_NEAR(p1.scale_top(), 20 + (106 - 30) / 2.0, 1e-4);

    // A plan view of no height: DIVISER makes a finite aspect; zero width: 1.6.
    p0.move(0, 0, 0, 100 * 15);
    CALCUL_CENTRAGE(rendu, job, false);
    EXPECT_NEAR(p0.scale_width(), 103, 1e-4);
    EXPECT_NEAR(p0.scale_height(), -103 / 1.6, 1e-4);
}

// The machine frame of the plan view reaches the minus-side travel as the settings file
// gives it, before the settings dialog has ever been confirmed.
TEST_F(RenderFrame, MachineFrameTakesTheMinusTravelsOfTheSettingsFile) {
    auto& p0 = rendu.simi(0);
    p0.move(0, 0, 100 * 15, 400 * 15);  // a tall box: the width limits
    job.ETENDUE_X = 100, job.ETENDUE_Y = 50, job.ETENDUE_Z = 10;
    reglages.VALEUR_333 = 200;
    reglages.COURSE_Y = 100;
    lire_ligne_reglages(ombrix::test::voisins_factices(), 292, "40");
    lire_ligne_reglages(ombrix::test::voisins_factices(), 293, "20");
    CALCUL_CENTRAGE(rendu, job, true);
    EXPECT_NEAR(p0.scale_left(), -40 - 15, 1e-4) << "the travel, less the 15 mm margin";
    EXPECT_NEAR(p0.scale_width(), 200 + 40 + 2 * 15, 1e-4);
}

TEST_F(RenderFrame, CentringAndRedrawRequests) {
    auto& fenetre = ombrix::test::voisins_factices();
    rendu.etat.choix.MODES_VUES.vue_3d(false);
    fenetre.job.MODE_CUT3D = -1;
    rendu.vue().move(0, 0, 640 * 15, 480 * 15);
    fenetre.job.ETENDUE_X = 100, fenetre.job.ETENDUE_Y = 40, fenetre.job.ETENDUE_Z = 10;
    std::vector<Demande> demandes;
    fenetre.sur_demander = [&](Demande d) { demandes.push_back(d); };
    CENTRAGE(rendu, fenetre);
    EXPECT_FLOAT_EQ(rendu.etat.camera.VUE_ELEVATION, float(-3.141592654 / 4));
    EXPECT_FLOAT_EQ(rendu.etat.camera.VUE_AZIMUT, float(3.141592654 / 2 + 3.141592654 / 4));
    // The window is asked to fit its camera, then to draw again.
    EXPECT_EQ(demandes, (std::vector<Demande>{Demande::centrage, Demande::redessin}));
    // In a 2D mode the camera is left as it is: only the redraw is asked for.
    demandes.clear();
    rendu.etat.choix.MODES_VUES.vues_2d(false);
    CENTRAGE(rendu, fenetre);
    EXPECT_EQ(demandes, (std::vector<Demande>{Demande::redessin}));
    etat_fenetre.DEMARRAGE = -1;
    rendu.etat.camera.VUE_DISTANCE = 5;
    RECADRER(rendu, fenetre, true);
    EXPECT_FLOAT_EQ(rendu.etat.camera.VUE_DISTANCE, 5);
    EXPECT_EQ(demandes.size(), 1u) << "nothing is asked during start-up";
}

TEST_F(RenderFrame, StrokeFontSpacingRepeatsAndBrokenGlyphs) {
    auto& p0 = ombrix::test::plan_du_texte(rendu);
    // "A A" at size 3: b = 2.4, the glyph is 2.4 wide; the blank adds 1.2 + 0.6.
    TRACER_TEXTE(rendu, job, 10, 10, 0, "A A", 3, true);
    const double second = 10 + 2.4 + 0.6 + 1.2 + 0.6;
    EXPECT_EQ(p0.point(second + 1.2, 12.4), rgb(255, 255, 255));  // the apex of the second A
    EXPECT_EQ(p0.point(11.2, 12.4), rgb(255, 255, 255));
    EXPECT_FLOAT_EQ(rendu.etat.ANCRE_TRACE[0], 10);

    // Repeated labels at one anchor go down 1 mm each time.
    ECRIRE_TEXTE_3D(rendu, job, 1, 2, 3, "A", true);
    ECRIRE_TEXTE_3D(rendu, job, 1, 2, 3, "A", true);
    ECRIRE_TEXTE_3D(rendu, job, 1, 2, 3, "A", true);
    EXPECT_FLOAT_EQ(rendu.etat.Z_TEXTE_COURANT, 1);
    EXPECT_FLOAT_EQ(rendu.etat.ANCRE_ECRITURE[2], 3);

    // While a mouse button is held nothing is drawn and the trace anchor stays.
    rendu.etat.DRAPEAU_SOURIS = -1;
    ECRIRE_TEXTE_3D(rendu, job, 40, 40, 0, "A", true);
    EXPECT_FLOAT_EQ(rendu.etat.ANCRE_ECRITURE[0], 40);
    EXPECT_FLOAT_EQ(rendu.etat.ANCRE_TRACE[0], 1);
    rendu.etat.DRAPEAU_SOURIS = 0;

    // The zero-length segment of B at x 400 does not widen it: the next glyph starts at
    // 1.44 + 0.6, not 1.92 + 0.6.
    p0.cls();
    TRACER_TEXTE(rendu, job, 10, 40, 0, "BA", 3, true);
    EXPECT_EQ(p0.point(10 + 1.44 + 0.6 + 1.2, 42.4), rgb(255, 255, 255));
    EXPECT_EQ(p0.point(10 + 1.92, 40 + 0.48), 0);
    // A bad number in C: C is read on, the next glyph is lost (advance b/4 only), and the
    // one after is drawn again.
    p0.cls();
    TRACER_TEXTE(rendu, job, 10, 70, 0, "CAA", 3, true);
    const double c_largeur = 0.96;  // 200 units; the failed read kept 0 for its x2
    EXPECT_EQ(p0.point(10 + c_largeur + 0.6 + 0.6 + 1.2, 72.4), rgb(255, 255, 255));
    EXPECT_EQ(p0.point(10 + c_largeur + 0.6 + 1.2, 72.4), 0);
    EXPECT_EQ(p0.point(10, 71), rgb(255, 255, 255));  // C's stroke with the x kept from before
    // Codes 30 and below: nothing drawn, no advance; a missing glyph advances b/4.
    p0.cls();
    TRACER_TEXTE(rendu, job, 10, 10, 0, "\x01\x02", 3, true);
    EXPECT_EQ(p0.point(11.2, 12.4), 0);
}

TEST_F(RenderFrame, BlocksFillTheirFacesAndCaptionThemselves) {
    rendu.etat.choix.MODES_VUES.vues_2d(false);
    auto& p0 = rendu.simi(0);
    auto& p1 = rendu.simi(1);
    echelle_mm(p0);
    echelle_mm(p1);
    p1.scale(0, 50, 100, -50);
    ombrix::test::formes().set_valeur("config", "bt_bout_2d", -1, -1);
    struct Cas {
        int32_t couleur;
        int64_t fond;
    };
    for (Cas c : {Cas{110, rgb(0, 32, 0)},
                  {10, rgb(20, 40, 20)},
                  {107, rgb(24, 24, 24)},
                  {106, rgb(32, 16, 0)},
                  {128, rgb(127, 127, 127)}}) {
        p0.cls();
        DESSINER_DECOR(rendu, job, 10, 10, 0, 50, 30, 20, "", c.couleur, -1, 1);
        EXPECT_EQ(p0.point(30, 25), c.fond) << c.couleur;
        EXPECT_EQ(p1.point(30, -10), c.fond) << c.couleur;
    }
    // Edges in the undimmed colour, on top of the fill.
    p0.cls();
    DESSINER_DECOR(rendu, job, 10, 10, 0, 50, 30, 20, "", 110, -1, 1);
    EXPECT_EQ(p0.point(10, 25), rgb(0, 255, 0));
    // No fill in the cut-out mode or without the solid flag.
    p0.cls();
    job.MODE_CUT3D = -1;
    DESSINER_DECOR(rendu, job, 10, 10, 0, 50, 30, 20, "", 10, -1, 1);
    EXPECT_EQ(p0.point(30, 25), 0);
    job.MODE_CUT3D = 0;
    DESSINER_DECOR(rendu, job, 10, 10, 0, 50, 30, 20, "", 10, 0, 1);
    EXPECT_EQ(p0.point(30, 25), 0);
    // The caption's anchor: 1 mm right of the left edge, 1 mm beyond the far edge, 2 below.
    DESSINER_DECOR(rendu, job, 10, 20, 0, 30, 50, 5, "A", 10, 0, 1);
    EXPECT_FLOAT_EQ(rendu.etat.ANCRE_ECRITURE[0], 11);
    EXPECT_FLOAT_EQ(rendu.etat.ANCRE_ECRITURE[1], 71);
    EXPECT_FLOAT_EQ(rendu.etat.ANCRE_ECRITURE[2], -2);
}

TEST_F(RenderFrame, BlockIn3DIsAHalfIntensityWireBox) {
    ouvrir_gl(64, 64);
    vue_de_dessus();
    set("OPT", 40, -1);
    rendu.etat.camera.VUE_DISTANCE = -150 / 45.0f;
    auto vert_maxi = [&](int32_t couleur) {
        enregistrer(0,
                    [&] { DESSINER_DECOR(rendu, job, 0, 0, 0, 100, 100, 10, "", couleur, -1, 1); });
        RENDU_3D(rendu, job);
        int64_t m = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int64_t c = gl->pixel(x, y);
                const int64_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
                if (g > r + 20 && g > b + 20) m = std::max(m, g);
            }
        return m;
    };
    const int64_t demi = vert_maxi(110), plein = vert_maxi(10);
    EXPECT_GT(demi, 0);
    EXPECT_LT(demi, plein);
}

TEST_F(RenderFrame, BackgroundAndDialogCentring) {
    auto& f = rendu.pres();
    auto& s0 = rendu.simi(0);
    reglages.COULEUR_FOND_VUES = int32_t(rgb(1, 2, 3));
    FOND_VUES_2D(rendu, 0);
    EXPECT_NE(s0.back_color(), rgb(1, 2, 3));
    FOND_VUES_2D(rendu, -1);
    EXPECT_EQ(s0.back_color(), rgb(1, 2, 3));

    suite::forms::Form d("dlg");
    d.set_width(3000), d.set_height(2000);
    f.move(1000, 500, 12000, 9000);
    CENTRER_SUR_PRES(rendu, d);
    EXPECT_DOUBLE_EQ(d.left(), 1000 + 6000 - 1500);
    EXPECT_DOUBLE_EQ(d.top(), 500 + 4500 - 1000);
}
