// TRAIT_3D and the other drawing primitives of the 3D and 2D views.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/primitives.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "ombrix/demandes_config.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/palette_rendu.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/gl/gl.hpp"
#include "suite/guard.hpp"

namespace ombrix {

namespace {

using suite::forms::Color;
using suite::forms::PictureBox;
using suite::forms::rgb;

// Yellow band drawn under lines on alert.
constexpr Color kJaune = rgb(255, 255, 0);
// Grey band drawn beneath the yellow one for the stronger alert.
constexpr Color kGris = rgb(192, 192, 192);

struct Point2 {
    double x, y;
};

// The oblique projection of the oblique 2D mode.
Point2 oblique(const Travail& job, float x, float y, float z) {
    // In MODE_CUT3D both axes slide by 0.35 z, so (10, 20, -5) maps to (11.75, 21.75); otherwise x
    // is drawn against z with y as depth, so (10, 20, -5) maps to (17, 2).
    if (job.MODE_CUT3D) return {x - 0.35 * z, y - 0.35 * z};
    return {x + 0.35 * y, z + 0.35 * y};
}

// A band of colour `c` under the line, `elargir` pixels wider than the pen w.
void bande(PictureBox& p, int16_t w, int16_t elargir, double x1, double y1, double x2, double y2,
           Color c) {
    // The pen ends at w, not at its width before the call; every caller passes a w no narrower
    // than the current pen.
    p.draw_width = int16_t(w + elargir);
    p.line(x1, y1, x2, y2, c);
    p.draw_width = w;
}

void trait_2d(Rendu& r, const Travail& job, float x1, float y1, float z1, float x2, float y2,
              float z2, int16_t vues) {
    PictureBox& p0 = r.simi(0);
    PictureBox& p1 = r.simi(1);
    // Half the tool diameter, the reach of the end ticks on a vertical side-view cut: a diameter
    // of 6 draws ticks 6 wide.
    const float h = r.etat.DIAMETRE_OUTIL_TRAIT / 2;
    if (r.etat.TRAIT_USINAGE) p0.draw_width = 1;
    // Any non-zero TRAIT_POINTILLE dots both views; the end of the function puts both back to
    // style 0.
    if (r.etat.TRAIT_POINTILLE != 0) p0.draw_style = p1.draw_style = 2;
    if (r.etat.choix.MODES_VUES.iso()) {
        Point2 a = oblique(job, x1, y1, z1), b = oblique(job, x2, y2, z2);
        // The oblique view draws only on simi(0), with a yellow band for alerts 1 and 2 outside
        // MODE_CUT3D.
        if (!job.MODE_CUT3D && (r.etat.TRAIT_ALERTE == 1 || r.etat.TRAIT_ALERTE == 2)) {
            int16_t w = std::max<int16_t>(p0.draw_width, r.etat.TRAIT_ALERTE == 1 ? 1 : 3);
            bande(p0, w, 2, a.x, a.y, b.x, b.y, kJaune);
        }
        p0.line(a.x, a.y, b.x, b.y);
    } else {
        // vues -1 draws the top view only, 1 the side view only, and 0 both, or only the top view
        // in MODE_CUT3D.
        if (vues == -1 || vues == 0) {
            if (r.etat.TRAIT_ALERTE == 1) {
                int16_t w = std::max<int16_t>(p0.draw_width, 2);
                bande(p0, w, 2, x1, y1, x2, y2, kJaune);
            } else if (r.etat.TRAIT_ALERTE == 2) {
                int16_t w = std::max<int16_t>(p0.draw_width, 3);
                // Grey first, four pixels wider, then yellow two wider over it, so a grey rim
                // shows round the yellow.
                bande(p0, w, 4, x1, y1, x2, y2, kGris);
                bande(p0, w, 2, x1, y1, x2, y2, kJaune);
            }
            p0.line(x1, y1, x2, y2);
            // A plunge seen from above: a dot where it goes down into the stock.
            if (x1 == x2 && y1 == y2 && z1 != z2 && z2 < 0 && z2 < z1) {
                // The dot needs a downward move ending below 0; the pen goes back to width 1
                // afterwards.
                p0.draw_width = 4;
                p0.pset(x1, y1);
                p0.draw_width = 1;
            }
        }
        if (vues == 1 || (vues == 0 && !job.MODE_CUT3D)) {
            if (x1 == x2 && r.etat.TRAIT_USINAGE && !job.UPA_BINAIRE && !job.MODE_TOUR &&
                !job.MODE_CUT3D) {
                // A vertical cut seen from the side, with the tool's width at both ends.
                p1.line(x1, z1, x2, z2);
                p1.line(x1 - h, z1, x2 + h, z1);
                p1.line(x1 - h, z2, x2 + h, z2);
            } else {
                // In the side view any alert, 1 or 2, gets one yellow band and no grey one.
                if (r.etat.TRAIT_ALERTE != 0) {
                    int16_t w = std::max<int16_t>(p1.draw_width, r.etat.TRAIT_ALERTE == 1 ? 2 : 3);
                    bande(p1, w, 2, x1, z1, x2, z2, kJaune);
                }
                p1.line(x1, z1, x2, z2);
            }
        }
    }
    if (r.etat.TRAIT_POINTILLE != 0) p0.draw_style = p1.draw_style = 0;
    // Both pens leave at width 1 whatever width they came in with.
    p0.draw_width = 1;
    p1.draw_width = p0.draw_width;
}

// Shared batching state: vivants counts live LotDeTraits scopes, ouvert says a GL_LINES run is
// open, and pointille says whether that run is stippled.
struct Lot {
    int vivants = 0;
    bool ouvert = false;
    bool pointille = false;
    std::array<float, 4> couleur{};  // the current colour, as last set through the lot
} g_lot;

void ligne_gl(float x1, float y1, float z1, float x2, float y2, float z2) {
    glBegin(GL_LINES);
    glVertex3f(x1, y1, z1);
    glVertex3f(x2, y2, z2);
    glEnd();
}

// Calls with true and false must pair: the pop restores the enable bits the push saved, stipple
// included.
void pointille_gl(bool oui) {
    if (oui) {
        glPushAttrib(GL_ENABLE_BIT);
        glLineStipple(2, 0xAAAA);
        glEnable(GL_LINE_STIPPLE);
    } else {
        glPopAttrib();
    }
}

void ligne_en_lot(float x1, float y1, float z1, float x2, float y2, float z2, bool pointille) {
    // A run is stippled throughout or not at all, so a change of stipple closes the open run
    // first.
    if (g_lot.ouvert && g_lot.pointille != pointille) LotDeTraits::interrompre();
    if (!g_lot.ouvert) {
        // Stipple is set before glBegin, since GL accepts no attribute push or enable inside a
        // begin/end pair.
        if (pointille) pointille_gl(true);
        glBegin(GL_LINES);
        g_lot.ouvert = true;
        g_lot.pointille = pointille;
    }
    glVertex3f(x1, y1, z1);
    glVertex3f(x2, y2, z2);
}

}  // namespace

// Scopes nest: only the last one to end closes the open run.
LotDeTraits::LotDeTraits() { ++g_lot.vivants; }

LotDeTraits::~LotDeTraits() {
    if (--g_lot.vivants == 0) interrompre();
}

void LotDeTraits::couleur(float r, float g, float b, float a) {
    const std::array<float, 4> c{r, g, b, a};
    // A run is one colour: the renderer does not draw a run of several quite as it draws
    // its lines one by one.
    if (g_lot.ouvert) {
        // The same colour keeps the run open; a new one ends it before glColor4f.
        if (c == g_lot.couleur) return;
        interrompre();
    }
    glColor4f(r, g, b, a);
    g_lot.couleur = c;
}

void LotDeTraits::interrompre() {
    if (!g_lot.ouvert) return;
    glEnd();
    // The stipple attributes are popped only after glEnd, outside the begin/end pair.
    if (g_lot.pointille) pointille_gl(false);
    g_lot.ouvert = false;
}

void TRAIT_3D(Rendu& r, const Travail& job, float x1, float y1, float z1, float x2, float y2,
              float z2, int16_t vues) {
    if (!r.etat.choix.MODES_VUES.deux_d()) {
        // In 3D, lines join a run while any LotDeTraits is alive; only TRAIT_POINTILLE 2 stipples
        // here, while trait_2d dots for any non-zero value.
        if (g_lot.vivants > 0) {
            ligne_en_lot(x1, y1, z1, x2, y2, z2, r.etat.TRAIT_POINTILLE == 2);
        } else if (r.etat.TRAIT_POINTILLE == 2) {
            pointille_gl(true);
            ligne_gl(x1, y1, z1, x2, y2, z2);
            pointille_gl(false);
        } else {
            ligne_gl(x1, y1, z1, x2, y2, z2);
        }
        return;
    }
    // 2D lines go through trait_2d under suite::step.
    suite::step([&] { trait_2d(r, job, x1, y1, z1, x2, y2, z2, vues); });
}

// Unlike TRAIT_3D, this draws only the top or oblique view in an explicit colour, with no alert
// bands and no change to the pen's state.
void TRAIT_2D(Rendu& r, const Travail& job, float x1, float y1, float z1, float x2, float y2,
              float z2, int32_t couleur) {
    suite::step([&] {
        PictureBox& p0 = r.simi(0);
        if (r.etat.choix.MODES_VUES.iso()) {
            Point2 a = oblique(job, x1, y1, z1), b = oblique(job, x2, y2, z2);
            p0.line(a.x, a.y, b.x, b.y, Color(couleur));
        } else {
            p0.line(x1, y1, x2, y2, Color(couleur));
        }
    });
}

void TRAIT_TRAJECTOIRE(Rendu& r, const Travail& job, int32_t i, float x1, float y1, float z1,
                       float x2, float y2, float z2, float niveau, int32_t& couleur) {
    const float ez = job.ETENDUE_Z;
    // The alert is cleared on every call and stays set after the draw until the next call.
    r.etat.TRAIT_ALERTE = 0;
    if (z1 < -ez && z2 < -ez) {
        // Below the stock: into the table.
        if (z2 <= -ez - reglages.Z_PIECE) {
            // With ETENDUE_Z 20, Z_PIECE 15, niveau 0 and MARGE_TABLE 2, z2 = -36 gives alert 2,
            // -25 gives alert 1 and -21 gives colour 99.
            r.etat.TRAIT_ALERTE = 2;
            COULEUR_TRAIT(r, 12);
        } else if (z2 <= niveau - ez - r.etat.choix.MARGE_TABLE) {
            r.etat.TRAIT_ALERTE = 1;
            COULEUR_TRAIT(r, 12);
        } else {
            COULEUR_TRAIT(r, 99);
        }
        r.etat.TRAIT_USINAGE = -1;
        TRAIT_3D(r, job, x1, y1, z1, x2, y2, z2, 0);
        return;
    }
    // A move ending at or above niveau, outside MODE_CUT, is drawn solid in its own colour when
    // not MODE_REVOL, TYPE_CINEMATIQUE is at least 1 and the feed is under 90 % of the top speed
    // (850 against 1000); otherwise it is drawn dotted in the plunge colour.
    if (z2 >= niveau && !job.MODE_CUT) {
        if (!job.MODE_REVOL && r.etat.choix.TYPE_CINEMATIQUE >= 1 &&
            r.etat.AVANCE_TRAIT < 0.9 * reglages.VITESSE_MAXI) {
            COULEUR_TRAIT(r, couleur);
            TRAIT_3D(r, job, x1, y1, z1, x2, y2, z2, 0);
        } else {
            r.etat.TRAIT_POINTILLE = 2;
            COULEUR_TRAIT(r, r.etat.COULEUR_PLONGEE);
            TRAIT_3D(r, job, x1, y1, z1, x2, y2, z2, 0);
            // Dotting is switched off again so later lines come out solid.
            r.etat.TRAIT_POINTILLE = 0;
        }
        return;
    }
    if (!r.etat.choix.MODES_VUES.deux_d()) {
        COULEUR_TRAIT(r, demandes::indice_element_palette(demandes::Element::filaire_3d));
    } else {
        r.etat.TRAIT_USINAGE = -1;
        double f;
        if (!job.UPA_BINAIRE) {
            // Depth shade: with ETENDUE_Z 20, z2 = -10 gives -0.5 * 0.7 + 1 = 0.65, clamped to
            // 0.3..1.
            f = double(DIVISER(z2, ez)) * 0.7 + 1.0;
            f = std::clamp(f, double(0.3f), 1.0);
        } else {
            double a = std::fabs(
                double(ANGLE(std::fabs(x2 - x1) + std::fabs(y2 - y1), std::fabs(z2 - z1))));
            // Slope shade: an angle of 0 gives 1.0 and an angle of π/2 gives 0.3.
            f = (PI_RENDU / 2 - a) / (PI_RENDU / 2) * 0.7 + 0.3;
        }
        // Each index mixes full channels v and half ones hv: f = 0.65 gives v = 165.75, so index 0
        // becomes rgb(166, 83, 0); indices outside 0..15 give black.
        double v = 255 * f, hv = v / 2;
        double rouge = 0, g = 0, b = 0;
        switch (couleur) {
            case 0: rouge = v, g = hv; break;
            case 1: rouge = v, b = hv; break;
            case 2: rouge = hv, g = v; break;
            case 3: g = v, b = hv; break;
            case 4: rouge = hv, b = v; break;
            case 5: g = hv, b = v; break;
            case 6: rouge = hv, g = hv, b = v; break;
            case 7: rouge = hv, g = v, b = hv; break;
            case 8: rouge = g = b = hv; break;
            case 9: b = v; break;
            case 10: g = v; break;
            case 11: g = b = v; break;
            case 12: rouge = v; break;
            case 13: rouge = b = v; break;
            case 14: rouge = g = v; break;
            case 15: rouge = g = b = v; break;
            default: break;
        }
        // Moves outside MVT_DEBUT..MVT_FIN are greyed to a third of v on every channel.
        if (i < reglages.MVT_DEBUT || i > r.etat.MVT_FIN) rouge = g = b = v / 3;
        Color c = rgb(int(std::nearbyint(rouge)), int(std::nearbyint(g)), int(std::nearbyint(b)));
        suite::step([&] { r.simi(0).set_fore_color(c); });
        suite::step([&] { r.simi(1).set_fore_color(c); });
    }
    // A vertical plunge runs either between two depths below 0, or from above 0 to below it.
    const bool plongee =
        x1 == x2 && y1 == y2 && ((z1 < 0 && z2 < 0 && z1 != z2) || (z1 > 0 && z2 < 0));
    if (plongee) {
        COULEUR_TRAIT(r, 9);
        // The solid part always runs from 0 to z2 in colour 9, and z1 to 0 is dotted in the plunge
        // colour, even when z1 is itself below 0.
        TRAIT_3D(r, job, x1, y1, 0, x2, y2, z2, 0);
        COULEUR_TRAIT(r, r.etat.COULEUR_PLONGEE);
        r.etat.TRAIT_POINTILLE = 2;
        TRAIT_3D(r, job, x1, y1, z1, x2, y2, 0, 0);
        r.etat.TRAIT_POINTILLE = 0;
        return;
    }
    TRAIT_3D(r, job, x1, y1, z1, x2, y2, z2, 0);
}

void NORMALE_3D(float, float, float, float, float, float, float, float, float) {}

void TRIANGLE_3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                 float z3) {
    NORMALE_3D(x1, y1, z1, x2, y2, z2, x3, y3, z3);
    glBegin(GL_TRIANGLES);
    glVertex3f(x1, y1, z1);
    glVertex3f(x2, y2, z2);
    glVertex3f(x3, y3, z3);
    glEnd();
}

void POLYGONE_3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                 float z3, float x4, float y4, float z4) {
    // The four corners form one GL_POLYGON in the order given.
    glBegin(GL_POLYGON);
    glVertex3f(x1, y1, z1);
    glVertex3f(x2, y2, z2);
    glVertex3f(x3, y3, z3);
    glVertex3f(x4, y4, z4);
    glEnd();
}

void QUADRILATERE_3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                     float z3, float x4, float y4, float z4) {
    NORMALE_3D(x1, y1, z1, x2, y2, z2, x3, y3, z3);
    POLYGONE_3D(x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4);
}

void PAVE_3D(float x, float y, float z, float sx, float sy, float sz, int32_t couleur,
             float alpha) {
    // couleur -1 keeps the current GL colour.
    if (couleur != -1) COULEUR_GL_INDICE(couleur, alpha);
    const float x2 = x + sx, y2 = y + sy, z2 = z + sz;
    // A zero height draws nothing, but only after the colour has been set.
    if (sz == 0) return;
    // Six faces: bottom, top, the y and y2 sides, then the x and x2 sides.
    QUADRILATERE_3D(x, y, z, x2, y, z, x2, y2, z, x, y2, z);
    QUADRILATERE_3D(x, y, z2, x2, y, z2, x2, y2, z2, x, y2, z2);
    QUADRILATERE_3D(x, y, z, x2, y, z, x2, y, z2, x, y, z2);
    QUADRILATERE_3D(x, y2, z, x2, y2, z, x2, y2, z2, x, y2, z2);
    QUADRILATERE_3D(x, y, z, x, y2, z, x, y2, z2, x, y, z2);
    QUADRILATERE_3D(x2, y, z, x2, y2, z, x2, y2, z2, x2, y, z2);
}

void CADRE_3D(Rendu& r, const Travail& job, float x, float y, float z, float sx, float sy, float sz,
              int32_t couleur) {
    // The GL colour is set in every mode; the edges themselves follow TRAIT_3D's mode.
    COULEUR_GL_INDICE(couleur, 1.0f);
    const float x2 = x + sx, y2 = y + sy, z2 = z + sz;
    if (sz == 0) return;
    ARETES_PAVE_3D(r, job, x, y, z, x2, y2, z2);
}

void ARETES_PAVE_3D(Rendu& r, const Travail& job, float x, float y, float z, float x2, float y2,
                    float z2) {
    // Twelve edges: the rectangle at z, the rectangle at z2, then the four uprights, each through
    // TRAIT_3D so they join an open run.
    for (float zz : {z, z2}) {
        TRAIT_3D(r, job, x, y, zz, x2, y, zz, 0);
        TRAIT_3D(r, job, x2, y, zz, x2, y2, zz, 0);
        TRAIT_3D(r, job, x2, y2, zz, x, y2, zz, 0);
        TRAIT_3D(r, job, x, y2, zz, x, y, zz, 0);
    }
    TRAIT_3D(r, job, x, y, z, x, y, z2, 0);
    TRAIT_3D(r, job, x2, y, z, x2, y, z2, 0);
    TRAIT_3D(r, job, x2, y2, z, x2, y2, z2, 0);
    TRAIT_3D(r, job, x, y2, z, x, y2, z2, 0);
}

void POINT_CYLINDRE(const Travail& job, float a, float r, float& X, float& Y) {
    const double rayon = double(job.ETENDUE_Z) - job.REVOL_B;
    // The angle a is in degrees and turned back by 90°; the circle is centred at (0, -rayon), so a
    // = 0 with r = 0 lands on the origin, and a = 90 gives (r + rayon, -rayon).
    const double t = double(a) * PI_RENDU / 180 - PI_RENDU / 2;
    X = float((r + rayon) * std::cos(t));
    Y = float(-rayon - (r + rayon) * std::sin(t));
}

}  // namespace ombrix
