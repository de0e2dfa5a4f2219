#include "ombrix/gcode_services.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/fenetre_services.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/surveillance.hpp"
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
void raz_attente_iso() { RAZ_ATTENTE(); }
void regler_timer_iso(bool actif) { REGLER_TIMER(actif); }
void passer_evenements_iso() { PASSER_EVENEMENTS(); }

void jauge_progres_iso(double compte, double total) {
    auto borne = [](double v) { return int32_t(std::clamp(v, 0.0, 2147483647.0)); };
    JAUGE_PROGRES(borne(compte), borne(total));
}

void effacer_drapeau_clavier_iso() { DRAPEAU_CLAVIER = 0; }

void supprimer_fichier_travail_iso() { SUPPRIMER_FICHIER(chemin_fichier_travail()); }

std::string format_hauteur_iso(float hauteur) {
    return suite::number_text(FORMAT_DECIMALES(double(hauteur)));
}

void appliquer_brut_iso(const Travail& job) { APPLIQUER_BRUT(job); }

}  // namespace ombrix
