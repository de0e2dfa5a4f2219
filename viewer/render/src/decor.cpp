// One block of the scene (stock, cut-out plates) with its caption.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/decor.hpp"

#include <cmath>

#include "ombrix/controles.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/palette_rendu.hpp"
#include "ombrix/police.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/primitives.hpp"
#include "suite/guard.hpp"

namespace ombrix {

namespace {

// Returns -1 when the named box of the config form is ticked and 0 otherwise, so the result works
// as an all-bits mask against a flag such as plein.
int16_t bouton(Rendu& r, const char* nom) {
    return controles::coche(r.controles(), "config", nom) ? -1 : 0;
}

// The dark fill of the block's faces in the plan mode.
suite::forms::Color remplissage(int32_t couleur) {
    using suite::forms::rgb;
    if (couleur == 10 || couleur == 2) return rgb(20, 40, 20);
    if (couleur == 1 || couleur == 9) return rgb(0, 0, 30);
    if (couleur == 7 || couleur == 8 || couleur == 15) return rgb(80, 80, 80);
    if (couleur == 13 || couleur == 5) return rgb(80, 0, 80);
    if (couleur == 17) return rgb(85, 70, 45);
    // Indices 100 to 115 take palette entry couleur - 100 at an eighth of each channel, rounded: a
    // channel of 255 gives 32 (from 31.875).
    if (couleur >= 100 && couleur <= 115) {
        int16_t r, g, b;
        RVB_DECOMPOSER(COULEUR_INDICE(couleur - 100), r, g, b);
        return rgb(int(std::nearbyint(r / 8.0)), int(std::nearbyint(g / 8.0)),
                   int(std::nearbyint(b / 8.0)));
    }
    // Any other index gets a mid grey.
    return rgb(127, 127, 127);
}

}  // namespace

void DESSINER_DECOR(Rendu& r, const Travail& job, float x, float y, float z, float sx, float sy,
                    float profondeur, const std::string& libelle, int32_t couleur, int16_t plein,
                    float alpha) {
    // The stroke colour drops the +100 offset, so 104 strokes as palette index 4.
    suite::step([&] { COULEUR_TRAIT(r, couleur < 100 ? couleur : couleur - 100); });
    const float x2 = x + sx, y2 = y + sy, zb = z - profondeur;
    const int16_t plan = bouton(r, "bt_bout_2d"), oblique = bouton(r, "bt3diso");
    // Faces are filled only when the plan box is ticked, plein shares a bit with its -1, and the
    // job is not in MODE_CUT3D.
    if ((plan & plein) != 0 && !job.MODE_CUT3D) {
        const suite::forms::Color f = remplissage(couleur);
        // The side view spans x..x2 across z down to zb; the top view below spans x..x2 by y..y2.
        suite::step([&] { r.simi(1).box(x, z, x2, zb, f, true); });
        suite::step([&] { r.simi(0).box(x, y, x2, y2, f, true); });
    }
    // With plan or oblique ticked, the twelve edges go through TRAIT_3D; otherwise a frame from z
    // down to zb and, when plein is set and the views are 2D, a solid box from zb up to z.
    if (plan || oblique) {
        ARETES_PAVE_3D(r, job, x, y, z, x2, y2, zb);
    } else {
        CADRE_3D(r, job, x, y, z, sx, sy, -profondeur, couleur);
        if (plein != 0 && r.etat.choix.MODES_VUES.deux_d())
            PAVE_3D(x, y, zb, sx, sy, profondeur, couleur, alpha);
    }
    // The caption sits one unit right of x, above y2 and two under z; ECRIRE_TEXTE_3D drops each
    // repeat at the same anchor by one more unit.
    if (!libelle.empty()) ECRIRE_TEXTE_3D(r, job, x + 1, y2 + 1, z - 2, libelle, true);
}

}  // namespace ombrix
