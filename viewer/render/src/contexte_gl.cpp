// The 3D view's GL context, its display lists and the frame state.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/contexte_gl.hpp"

#include <cmath>

#include "ombrix/controles.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/palette_rendu.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/surveillance.hpp"
#include "suite/etapes.hpp"
#include "suite/gl/gl.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

using controles::config_opt;

// When the context cannot be made current, the surface is unbound and GL_BASE_LISTES stays 0,
// which RENDU_3D and LIBERER_OPENGL read as "no lists". Otherwise kNbListes consecutive names are
// reserved from GL_BASE_LISTES on.
void INIT_OPENGL(Rendu& r, suite::gl::Surface& vue) {
    r.lier_surface(&vue);
    suite::step([&] { r.vue().set_scale_mode(suite::forms::ScaleMode::Pixels); });
    if (!vue.make_current()) {
        r.lier_surface(nullptr);
        r.etat.GL_BASE_LISTES = 0;
        return;
    }
    r.etat.GL_BASE_LISTES = glGenLists(kNbListes);
}

// The lists are deleted only with a current context. Either way the renderer ends with no surface
// and base 0, so a second call does nothing.
void LIBERER_OPENGL(Rendu& r) {
    suite::gl::Surface* s = r.surface();
    if (s && s->make_current() && r.etat.GL_BASE_LISTES != 0)
        glDeleteLists(r.etat.GL_BASE_LISTES, kNbListes);
    if (s) s->done_current();
    r.etat.GL_BASE_LISTES = 0;
    r.lier_surface(nullptr);
}

// The eye is the target plus d·(cos az·cos el, sin az·cos el, sin el). Elevation -π/4, azimuth π/2
// and d = -150 give an offset of (0, -106, +106). The perspective (30° field, up vector +Z) is
// skipped for a view of zero height.
void ETAT_GL(Rendu& r) {
    suite::gl::Surface* s = r.surface();
    if (!s) return;
    const double W = s->width_px(), H = s->height_px();
    const double el = r.etat.camera.VUE_ELEVATION, az = r.etat.camera.VUE_AZIMUT,
                 d = r.etat.camera.VUE_DISTANCE;
    const double ex = d * std::cos(az) * std::cos(el) + r.etat.camera.VUE_PAN_X;
    const double ey = d * std::sin(az) * std::cos(el) + r.etat.camera.VUE_PAN_Y;
    const double ez = d * std::sin(el) + r.etat.camera.VUE_PAN_Z;
    const bool ortho = config_opt(r.controles(), 40);

    if (!ortho && H != 0) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(30.0, W / H, 1.0, 100000.0);
        gluLookAt(ex, ey, ez, r.etat.camera.VUE_PAN_X, r.etat.camera.VUE_PAN_Y,
                  r.etat.camera.VUE_PAN_Z, 0, 0, 1);
    }
    glViewport(0, 0, GLsizei(std::nearbyint(W)), GLsizei(std::nearbyint(H)));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLoadIdentity();
    glEnable(GL_COLOR_MATERIAL);
    glFrontFace(GL_CW);
    COULEUR_FOND_GL(r);

    // The ambient light is 0.225 on each channel; the lights are stored in the renderer's state
    // before they are handed to GL_LIGHT1.
    r.etat.LUMIERE_AMBIANTE = {float(0.25 / 2 + 0.1), float(0.25 / 2 + 0.1), float(0.25 / 2 + 0.1),
                               1};
    r.etat.LUMIERE_DIFFUSE = {0.5f, 0.5f, 0.5f, 1};
    r.etat.LUMIERE_SPECULAIRE = {0.5f, 0.5f, 0.5f, 1};
    r.etat.LUMIERE_POSITION = {0.01f, -0.1f, 0.1f, 0};
    const GLfloat blanc[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, blanc);
    const GLfloat brillance = 50;
    glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &brillance);
    glShadeModel(GL_SMOOTH);
    glFrontFace(GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glLightfv(GL_LIGHT1, GL_AMBIENT, r.etat.LUMIERE_AMBIANTE.data());
    glLightfv(GL_LIGHT1, GL_DIFFUSE, r.etat.LUMIERE_DIFFUSE.data());
    glLightfv(GL_LIGHT1, GL_SPECULAR, r.etat.LUMIERE_SPECULAIRE.data());
    glLightfv(GL_LIGHT1, GL_POSITION, r.etat.LUMIERE_POSITION.data());
    const GLfloat demi[4] = {0.5f, 0.5f, 0.5f, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, demi);
    glMaterialf(GL_FRONT, GL_SHININESS, 1.0f);
    glEnable(GL_LIGHT1);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearDepth(1.0);
    // MODE_VUE draws polygons as outlines.
    glPolygonMode(GL_FRONT_AND_BACK, r.etat.choix.MODE_VUE ? GL_LINE : GL_FILL);

    // The orthographic frame is 2000·sc wide, and its height follows the view's height over width.
    // An 800×400 view gives a = 0.5, so the vertical extent is half the horizontal.
    if (ortho) {
        const double sc = double(r.etat.camera.VUE_DISTANCE) / 50;
        double a = 0;
        // The view's shape in the main window's units; a view of no width gives no frame.
        bool forme = suite::step([&] {
            auto& v = r.vue();
            if (v.width() == 0) throw suite::StepError("view without width");
            a = v.height() / v.width();
        });
        if (forme) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(-1000 * sc, 1000 * sc, -1000 * a * sc, 1000 * a * sc, 100000 * sc,
                    -100000 * sc);
            gluLookAt(ex, ey, ez, r.etat.camera.VUE_PAN_X, r.etat.camera.VUE_PAN_Y,
                      r.etat.camera.VUE_PAN_Z, 0, 0, -1);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
        }
    }
}

// In the machine view the operation offsets are negated and rounded to int16 table shifts; polar
// jobs get no shift. Options 41 and 43 move X, 42 without 43 moves Y instead, and 43 moves both.
DecalageTable decalage_table(Rendu& r, const Travail& job) {
    DecalageTable t;
    double x = 0, y = 0;
    if (reglages.MODE_MACHINE) x = job.DEC_OP_X, y = job.DEC_OP_Y;
    if (job.MODE_POLAIRE) return t;
    suite::step([&] {
        if (config_opt(r.controles(), 41) || config_opt(r.controles(), 43)) {
            if (!config_opt(r.controles(), 42) || config_opt(r.controles(), 43))
                t.p = suite::to_int16(-x);
            else
                t.q = suite::to_int16(-y);
        }
    });
    suite::step([&] {
        if (config_opt(r.controles(), 43)) t.q = suite::to_int16(-y);
    });
    return t;
}

// Draws nothing while the view is hidden, a drawing is in progress or the context cannot be made
// current. List 0 (when "SSom" is ticked) and list 35 (outside the wire mode) take the
// rotary-polar centring. List 37 is drawn under a separate matrix without it.
void RENDU_3D(Rendu& r, const Travail& job) {
    bool visible = false;
    suite::step([&] { visible = r.vue().visible(); });
    if (!visible || r.etat.DESSIN_EN_COURS) return;
    suite::gl::Surface* s = r.surface();
    if (!s || !s->make_current()) return;
    suite::Etape etape(job.chrono, "image");
    const DecalageTable t = decalage_table(r, job);

    ETAT_GL(r);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const bool base = r.etat.GL_BASE_LISTES != 0;

    glPushMatrix();
    if (job.MODE_CUT3D) glRotatef(90, 1, 0, 0);
    glTranslatef(t.p, t.q, 0);
    if (reglages.A_ROTATIF && job.MODE_POLAIRE && !job.ZAXEA_ACTIF)
        glTranslatef(job.ETENDUE_X / 2, job.ETENDUE_Y / 2, 0);
    if (base && controles::coche(r.controles(), "config", "SSom"))
        glCallList(r.etat.GL_BASE_LISTES + 0);
    if (base && !r.etat.choix.MODES_VUES.filaire()) glCallList(r.etat.GL_BASE_LISTES + 35);
    glPopMatrix();

    glPushMatrix();
    if (job.MODE_CUT3D) glRotatef(90, 1, 0, 0);
    glTranslatef(t.p, t.q, 0);
    if (base && (r.etat.choix.MODES_VUES.filaire() || config_opt(r.controles(), 44)))
        glCallList(r.etat.GL_BASE_LISTES + 37);
    glPopMatrix();

    glFlush();
    s->present();
    // When INDIC_INACTIF is set, pending events are passed after each frame.
    if (reglages.INDIC_INACTIF) PASSER_EVENEMENTS(r.etat);
}

// Meant to be called while a list is being recorded. It ends that list and starts compiling list
// n, and does nothing outside the 3D modes.
void CHANGER_LISTE(Rendu& r, int16_t n) {
    if (!r.etat.choix.MODES_VUES.trois_d()) return;
    glEndList();
    glNewList(r.etat.GL_BASE_LISTES + uint32_t(n), GL_COMPILE);
}

}  // namespace ombrix
