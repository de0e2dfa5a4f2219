// The window's sink for a read: the host's and settings' part, then what it asks of the window.
#include "ombrix/pres_rendu.hpp"
#include "ombrix/rapport_fenetre.hpp"

#include "ombrix/demandes_reglages.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/surveillance.hpp"
#include "suite/host.hpp"

namespace ombrix {

// RapportFenetre passes what a read reports on to the window. Timer state and progress go to the
// window services, the title to its callback, and events and the stop flag to the render state.
// programme_lu asks for the start range, a list rebuild or keep, and a zero view offset, and sets
// MVT_FIN to the number of moves read. redessiner switches on 3D before asking for drawing, a list
// rebuild and a host redraw.
void RapportFenetre::minuterie(bool active) {
    fenetre_.demander(active ? Demande::minuterie_active : Demande::minuterie_arretee);
}
void RapportFenetre::evenements() { PASSER_EVENEMENTS(rendu_); }
void RapportFenetre::lecture_longue() { rendu_.DRAPEAU_SOURIS = 0; }
void RapportFenetre::clavier_libre() { fenetre_.demander(Demande::clavier_libre); }
void RapportFenetre::progression(int32_t fait, int32_t total) { fenetre_.progression(fait, total); }
void RapportFenetre::fin_progression() { fenetre_.fin_progression(); }
// Any non-zero ARRET_DEMANDE counts as a stop until oublier_arret sets it back to 0.
bool RapportFenetre::arret_demande() { return rendu_.ARRET_DEMANDE != 0; }
void RapportFenetre::oublier_arret() { rendu_.ARRET_DEMANDE = 0; }

void RapportFenetre::programme_nomme(const Travail& job) {
    // Skipped when no title callback was given.
    if (titre_) titre_(job);
}

void RapportFenetre::redessiner() {
    rendu_.choix.MODES_VUES.avec_3d();
    fenetre_.demander(Demande::dessins_permis);
    fenetre_.demander(Demande::listes_a_refaire);
    suite::host().request_redraw();
}

void RapportFenetre::programme_lu(const Travail& job, bool listes) {
    fenetre_.demander(Demande::plage_initiale);
    fenetre_.demander(listes ? Demande::listes_a_refaire : Demande::listes_gardees);
    demandes::debut_mouvements(0);
    rendu_.MVT_FIN = job.NB_MVT_LU;
    fenetre_.demander(Demande::decalage_vue_nul);
}

}  // namespace ombrix
