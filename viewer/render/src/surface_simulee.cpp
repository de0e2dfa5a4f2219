// The simulated stock as GL geometry: uniform blocks as large as the heights allow, two
// triangles per block with one colour from its heights and cut directions, side walls,
// and the size report.
#include <cmath>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/palette_rendu.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/primitives.hpp"
#include "ombrix/simulation.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/unites.hpp"
#include "suite/etapes.hpp"
#include "suite/gl/gl.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {

// Caps on the shared counter. SURFACE_3D adds 2 per block and stops drawing at 2,000,000.
// PAROIS_3D adds 1 per wall and stops at 500,000, so walls are checked against a count that
// already includes every surface triangle.
constexpr int32_t kPlafondSurface = 2000000;
constexpr int32_t kPlafondParois = 500000;

int sgn(float v) { return (v > 0) - (v < 0); }
int16_t proche16(double v) { return suite::to_int16(v); }

}  // namespace

// Draws one block as two triangles split along the (x0,y0)-(x1,y1) diagonal. In each corner
// argument the first digit is the x end and the second the y end, so h10 sits at (x1,y0); a
// direction of -1 means the corner has none.
void SURFACE_3D(Rendu& r, const Travail& job, int32_t& compteur, float x0, float y0, float x1,
                float y1, float h00, float h11, float h10, float h01, float alpha, int16_t d00,
                int16_t d11, int16_t d10, int16_t d01) {
    float y00 = y0, y11 = y1, y10 = y0, y01 = y1;
    // In revolution mode each y becomes an angle of y·360/ETENDUE_Y degrees, and POINT_CYLINDRE's
    // two outputs replace that corner's y and height.
    if (job.MODE_REVOL) {
        auto enrouler = [&](float y, float& u, float& h) {
            float hu = 0, hv = 0;
            POINT_CYLINDRE(job, float(double(y) * 360 / job.ETENDUE_Y), h, hu, hv);
            u = hu, h = hv;
        };
        enrouler(y0, y00, h00);
        enrouler(y1, y11, h11);
        enrouler(y0, y10, h10);
        enrouler(y1, y01, h01);
    }
    // The count grows before the cap check, so blocks past the cap still count in the total
    // MAILLER_SIMULATION returns.
    compteur += 2;
    if (compteur >= kPlafondSurface) return;
    if (h00 == 0 && h11 == 0 && h10 == 0 && h01 == 0) {
        COULEUR_GL_BRUT(1.0f, alpha);
    } else if (h00 == h11 && h00 == h10 && h00 == h01) {
        int32_t indice = reglages.COULEUR_SURFACE_USINEE;
        // With option 60 and a level above Z_MINI_PROGRAMME, a flat block picks one of 32 colours:
        // h00 = -5 with ETENDUE_Z = 20 gives 0.25·32 = 8.
        if (controles::config_opt(r.controles(), 60) && h00 > job.Z_MINI_PROGRAMME)
            indice = suite::to_int32(std::fabs(double(h00) / job.ETENDUE_Z) * 32) % 32;
        COULEUR_GL_PROFONDEUR_DOUCE(r, h00, alpha, 0, int16_t(indice));
    } else {
        // Averages the cut directions of only the corners that have one; n counts those corners.
        int16_t n = 0, somme = 0;
        for (int16_t d : {d00, d11, d10, d01})
            if (d != -1) ++n, somme = int16_t(somme + d);
        // The block is steep when any two corners differ by more than four X grid steps.
        const float seuil = 4 * r.etat.PAS_GRILLE_X;
        const float hs[4] = {h00, h11, h10, h01};
        bool raide = false;
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                if (std::fabs(hs[a] - hs[b]) > seuil) raide = true;
        if (n > 0 && raide) {
            const int16_t d = proche16(double(somme) / n);
            // A steep block with known directions maps its direction to a factor: d = 0 gives 0.1,
            // 45 gives 0.5 and 90 gives 0.9.
            double f = d / 90.0 * 0.8 + 0.1;
            // For tools m, b and g the factor is d/90 moved by half of two ±0.05 slope-sign terms:
            // d = 45 with h00 > h10 and h11 < h00 gives a2 = 0.6 and f = 0.55.
            if (job.LETTRE_OUTIL == "m" || job.LETTRE_OUTIL == "b" || job.LETTRE_OUTIL == "g") {
                const double a = d / 90.0;
                const double a2 = a + 0.05f * sgn(h00 - h10) - 0.05f * sgn(h11 - h00);
                f = (a + a2) / 2;
            }
            COULEUR_GL_USINE(float(f), alpha);
        } else {
            // Otherwise the mean corner height scaled by 0.7·d/90 picks the depth shade: d = 90
            // with a mean height of -10 shades as depth -7.
            const int16_t d = proche16(DIVISER(somme, n));
            const double f = d / 90.0 * 0.7;
            const float z = float((double(h11) + h00 + h10 + h01) * f / 4);
            COULEUR_GL_PROFONDEUR(r, z, alpha, 0, int16_t(reglages.COULEUR_SURFACE_USINEE));
        }
    }
    TRIANGLE_3D(x0, y00, h00, x1, y10, h10, x1, y11, h11);
    TRIANGLE_3D(x0, y00, h00, x0, y01, h01, x1, y11, h11);
}

void PAROIS_3D(Rendu& r, const Travail& job, int32_t& compteur, float xa, float ya, float xb,
               float yb, float z1, float z2, float z3, float z4, float alpha, int16_t drapeau,
               int16_t indice) {
    compteur += 1;
    if (compteur >= kPlafondParois) return;
    // With z1 = z2 = 0 and z3 = z4, one plain colour is set once for the whole quad; otherwise
    // each vertex is shaded by its own depth just before glVertex3f.
    const bool uni = z1 == z2 && z3 == z4 && z1 == 0;
    // When z1 = z3 and z2 = z4 the shade is read ETENDUE_Z/5 deeper, while the vertex itself stays
    // in place.
    const float o = (z1 == z3 && z2 == z4) ? -job.ETENDUE_Z / 5 : 0.0f;
    glBegin(GL_QUADS);
    if (uni) COULEUR_GL_BRUT(1.0f, alpha);
    auto sommet = [&](float x, float y, float z) {
        if (!uni) COULEUR_GL_PROFONDEUR(r, z + o, alpha, drapeau, indice);
        glVertex3f(x, y, z);
    };
    sommet(xa, ya, z1);
    sommet(xb, ya, z3);
    sommet(xb, yb, z2);
    sommet(xa, yb, z4);
    glEnd();
}

// Largest flat blocks go first: block sides run from 1024 (8 in revolution mode) down to 1. A
// block is drawn whole when all its (s+1)² points share one height and none is covered.
int32_t MAILLER_SIMULATION(Rendu& r, const Travail& job, GrilleSimulation& g,
                           const OptionsSimulation& o) {
    suite::Etape etape(job.chrono, "maillage");
    const float alpha = controles::coche(r.controles(), "config", "OPT_TRANS") ? 0.4f : 1.0f;
    AFF_STATUT(r, "MEMO...");
    int32_t compteur = 0;
    const float ez = job.ETENDUE_Z, ouvert = -ez + 0.05f;
    const int haut = job.MODE_REVOL ? 3 : 10;
    int32_t niveau_n = 0;
    for (int niveau = haut; niveau >= 0; --niveau) {
        const int32_t s = 1 << niveau;
        // Progress is out of 11 steps, so revolution mode's four levels stop at 4 of 11.
        o.progres(++niveau_n, 11);
        PASSER_EVENEMENTS(r.etat);
        for (int32_t i0 = 0; i0 <= g.nx - s; i0 += s) {
            for (int32_t j0 = 0; j0 <= g.ny - s; j0 += s) {
                const float h0 = g.H(i0, j0);
                bool uniforme = true, isole = false;
                for (int32_t i = i0; i <= i0 + s && uniforme; ++i) {
                    const size_t base = size_t(i) * size_t(g.ny + 1);
                    for (int32_t j = j0; j <= j0 + s; ++j) {
                        const float v = g.h[base + size_t(j)];
                        if (v != h0 || g.couvert[base + size_t(j)]) {
                            uniforme = false;
                            // At side 1, a height that differs still draws the cell as a slope. A
                            // covered point of equal height leaves the cell undrawn.
                            isole = s == 1 && v != h0;
                            break;
                        }
                    }
                }
                if (!uniforme && !isole) continue;
                const float h00 = g.H(i0, j0), h11 = g.H(i0 + s, j0 + s), h10 = g.H(i0 + s, j0),
                            h01 = g.H(i0, j0 + s);
                // A block is left out when all four corners lie within 0.05 of the bottom, for
                // example at or below -19.95 when ETENDUE_Z is 20.
                if (!(h00 <= ouvert && h11 <= ouvert && h10 <= ouvert && h01 <= ouvert)) {
                    SURFACE_3D(r, job, compteur, float(i0) * g.cx, float(j0) * g.cy,
                               float(i0 + s) * g.cx, float(j0 + s) * g.cy, h00, h11, h10, h01,
                               alpha, g.D(i0, j0), g.D(i0 + s, j0 + s), g.D(i0 + s, j0),
                               g.D(i0, j0 + s));
                }
                // Only strictly interior points get -1; the border rows and columns shared with
                // neighbouring blocks keep their values.
                for (int32_t i = i0 + 1; i <= i0 + s - 1; ++i)
                    for (int32_t j = j0 + 1; j <= j0 + s - 1; ++j) g.C(i, j) = -1;
            }
        }
    }
    // Outside revolution mode and without o.detoure, walls go down to -ETENDUE_Z along all four
    // edges, one quad per cell edge.
    if (!job.MODE_REVOL && !o.detoure) {
        const float xn = float(g.nx) * g.cx, yn = float(g.ny) * g.cy;
        for (int32_t i = 0; i < g.nx; ++i) {
            const float x0 = float(i) * g.cx, x1 = float(i + 1) * g.cx;
            PAROIS_3D(r, job, compteur, x1, 0, x0, 0, -ez, g.H(i, 0), -ez, g.H(i + 1, 0), alpha, -1,
                      0);
            PAROIS_3D(r, job, compteur, x1, yn, x0, yn, -ez, g.H(i, g.ny), -ez, g.H(i + 1, g.ny),
                      alpha, -1, 0);
        }
        for (int32_t j = 0; j < g.ny; ++j) {
            const float y0 = float(j) * g.cy, y1 = float(j + 1) * g.cy;
            PAROIS_3D(r, job, compteur, 0, y1, 0, y0, -ez, g.H(0, j), g.H(0, j + 1), -ez, alpha, -1,
                      0);
            PAROIS_3D(r, job, compteur, xn, y1, xn, y0, -ez, g.H(g.nx, j), g.H(g.nx, j + 1), -ez,
                      alpha, -1, 0);
        }
    }
    suite::step([&] {
        // The caption gives the count in whole thousands (123456 shows "Mem 123ko") and the X cell
        // size.
        const std::string taille = suite::format_mask(NUM(FORMAT_COTE(g.cx)), "0.0#");
        r.pres().control("Label1").set_caption("Mem " + std::to_string(compteur / 1000) +
                                               "ko  Rés=" + taille);
    });
    suite::step([&] { r.pres().control("PAN_GG").set_visible(false); });
    suite::step([&] { r.pres().control("Label1").set_visible(false); });
    return compteur;
}

}  // namespace ombrix
