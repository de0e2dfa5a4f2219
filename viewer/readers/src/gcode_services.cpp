// The converter's requests to the move list, the tool table and the core, bound in one place.
#include "ombrix/gcode_services.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/formats.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/mouvements.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

void ajouter_outil_iso(Travail& job, int32_t numero) {
    int16_t code = 35;
    int32_t taille = numero, angle = 0;
    AJOUTER_OUTIL(job, code, taille, angle, 0, false);
}

void oublier_outil_iso(Travail& job) {
    int16_t code = -1;
    int32_t taille = 0, angle = 0;
    AJOUTER_OUTIL(job, code, taille, angle, 0, false);
}

void redim_mvt_iso(Travail& job) { REDIM_MVT(job); }

void supprimer_fichier_travail_iso() { SUPPRIMER_FICHIER(chemin_fichier_travail()); }

std::string format_hauteur_iso(float hauteur) {
    return suite::number_text(FORMAT_DECIMALES(double(hauteur)));
}

}  // namespace ombrix
