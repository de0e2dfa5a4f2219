// The window's sink for a read: the host's and settings' part, then the window's own state.
#include "ombrix/rapport_fenetre.hpp"

#include "ombrix/etat_core.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/surveillance.hpp"
#include "suite/host.hpp"

namespace ombrix {

void RapportFenetre::minuterie(bool active) { REGLER_TIMER(active); }
void RapportFenetre::evenements() { PASSER_EVENEMENTS(); }
void RapportFenetre::lecture_longue() { DRAPEAU_SOURIS = 0; }
void RapportFenetre::clavier_libre() { DRAPEAU_CLAVIER = 0; }
void RapportFenetre::progression(int32_t fait, int32_t total) { JAUGE_PROGRES(fait, total); }
void RapportFenetre::fin_progression() { RAZ_JAUGE(); }
bool RapportFenetre::arret_demande() { return ARRET_DEMANDE != 0; }
void RapportFenetre::oublier_arret() { ARRET_DEMANDE = 0; }

void RapportFenetre::programme_nomme(const Travail& job) {
    if (titre_) titre_(job);
}

void RapportFenetre::redessiner() {
    MODES_VUES.avec_3d();
    DRAPEAU_NOUVEAU_PROGRAMME = -1;
    REDESSIN_DEMANDE = -1;
    suite::host().request_redraw();
}

void RapportFenetre::programme_lu(const Travail& job, bool listes) {
    PLAGE_AFFICHAGE(0) = 0;
    PLAGE_AFFICHAGE(1) = 1000;
    REDESSIN_DEMANDE = listes ? -1 : 0;
    MVT_DEBUT = 0;
    MVT_FIN = job.NB_MVT_LU;
    RAZ_DECALAGE_VUE();
}

}  // namespace ombrix
