/*
 * Carries out a reader's requests on the window side. Each method passes the request on to the
 * host, to the global drawing and stop flags, or to a control of the BRUT or config form.
 * Progress, status, busy and stop calls let a long read show how far it has got and be
 * interrupted. programme_lu and redessiner reset the shown range and raise the redraw flags once a
 * program is in. Values found in a program's header go into the matching form boxes and options.
 */
#include "ombrix/rapport_lecture.hpp"

#include "ombrix/brut.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/surveillance.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

void RapportFenetre::fenetre_active(bool active) {
    suite::host().set_window_enabled(active);
    // The host's own timer is stopped with the window; the window's 20 ms timer comes
    // back through minuterie().
    if (!active) suite::host().set_timer_enabled(false);
}

void RapportFenetre::minuterie(bool active) { REGLER_TIMER(active); }
void RapportFenetre::occupe(bool oui) { suite::host().set_busy(oui); }
void RapportFenetre::evenements() { PASSER_EVENEMENTS(); }
void RapportFenetre::progression(int32_t fait, int32_t total) { JAUGE_PROGRES(fait, total); }
void RapportFenetre::etat(const std::string& texte) { suite::host().status_text(texte); }
void RapportFenetre::fin_progression() { RAZ_JAUGE(); }
bool RapportFenetre::arret_demande() { return ARRET_DEMANDE != 0; }
void RapportFenetre::oublier_arret() { ARRET_DEMANDE = 0; }

void RapportFenetre::legende(const std::string& texte) { suite::host().set_caption(texte); }

// titre_ is an optional callback; when none is set, naming the program does nothing.
void RapportFenetre::programme_nomme(const Travail& job) {
    if (titre_) titre_(job);
}

void RapportFenetre::redessiner() {
    DRAPEAU_NOUVEAU_PROGRAMME = -1;
    REDESSIN_DEMANDE = -1;
    suite::host().request_redraw();
}

// The display range goes back to 0..1000 and the shown moves span the whole program, from 0 to the
// count read. A redraw is requested only when lists were built.
void RapportFenetre::programme_lu(const Travail& job, bool listes) {
    PLAGE_AFFICHAGE(0) = 0;
    PLAGE_AFFICHAGE(1) = 1000;
    REDESSIN_DEMANDE = listes ? -1 : 0;
    MVT_DEBUT = 0;
    MVT_FIN = job.NB_MVT_LU;
    RAZ_DECALAGE_VUE();
}

void RapportFenetre::origine_y_brut(float valeur) {
    controles::source().set_texte("BRUT", "param", 4, FORMAT_COTE_V(valeur));
}

void RapportFenetre::z_martyr(float valeur) {
    controles::source().set_texte("BRUT", "param", 21, FORMAT_COTE_V(valeur));
}

void RapportFenetre::z_degagement(float valeur) {
    controles::source().set_texte("config", "param", 7, suite::single_text(valeur));
    // The header gives the height: "Dégager au plus haut hors matière" is unticked.
    controles::source().set_valeur("config", "OPT", 5, 0);
}

void RapportFenetre::sans_compas() { controles::source().set_valeur("config", "OPT", 51, 0); }

void RapportFenetre::appliquer_brut(const Travail& job) { APPLIQUER_BRUT(job); }

// LIMITE_E is reset before DECODER_RAPPORT runs, and the decoding runs inside suite::step.
void RapportFenetre::reglages_apres_lecture() {
    LIMITE_E = LIMITE_E_INITIALE;
    suite::step([] { DECODER_RAPPORT(); });
}

void RapportFenetre::message(const std::string& texte, const std::string& titre, Gravite gravite) {
    suite::host().message_box(
        texte, suite::MsgButtons::Ok, titre,
        gravite == Gravite::Alerte ? suite::MsgIcon::Exclamation : suite::MsgIcon::None);
}

// The host's input-box result is returned unchanged, with defaut passed as the box's default text.
std::optional<std::string> RapportFenetre::hauteur_brut(const std::string& defaut) {
    return suite::host().input_box("Hauteur du brut ?", "Pièce brute", defaut);
}

}  // namespace ombrix
