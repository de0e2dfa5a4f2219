// The 20 ms timer with its deferred actions, the keys in their two stages and the
// link box that other programs poke words into (Minuterie).
#include <cmath>

#include "ombrix/cadrage.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/surveillance.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "pres_interne.hpp"

namespace ombrix {

using namespace suite::forms;
using controles::config_opt;

namespace {

bool touche_differable(int16_t k) {
    // The key codes that tim_Timer drops when they are already released by the time of the tick.
    return (k >= 97 && k <= 100) || (k >= 102 && k <= 105) || (k >= 33 && k <= 40);
}
}  // namespace

void Minuterie::tim_Timer() {
    // The timer's switch is the shared one that REGLER_TIMER and ACTIVER_TIMER set.
    if (!etat_.pres.tim_enabled) return;
    // A held button keeps the idle count at 1. Option 98 turns the camera after 200 idle ticks,
    // that is 4 s at 20 ms.
    if (rendu_.etat.DRAPEAU_SOURIS) etat_.COMPTEUR_INACTIF = 0;
    ++etat_.COMPTEUR_INACTIF;
    if (config_opt(formes_, 98) && !rendu_.etat.DRAPEAU_SOURIS && etat_.COMPTEUR_INACTIF > 200)
        suite::step([this] { tourner(); });
    // During startup only the idle count runs.
    if (etat_.DEMARRAGE) return;
    bool regarde = false;
    suite::step([&] { regarde = SURVEILLER_UPA(etat_); });
    // The keyboard flag is cleared when SURVEILLER_UPA returns true and ETAT_INTERFACE is 0.
    if (regarde && reglages.ETAT_INTERFACE == 0) etat_.DRAPEAU_CLAVIER = 0;
    suite::step([this] { RETARDEUR(); });
    if (touche_differable(etat_.DERNIERE_TOUCHE) && etat_.TOUCHE_RELACHEE != 0) {
        // A moving key released before this tick is dropped.
    } else if (etat_.DERNIERE_TOUCHE != 0) {
        suite::step([this] { PASSER_EVENEMENTS(rendu_.etat); });
        suite::step([this] { TRAITER_KD(etat_.DERNIERE_TOUCHE, etat_.DERNIER_SHIFT); });
    }
    // Both are cleared, so each key acts at most once, at the tick that follows it.
    etat_.DERNIERE_TOUCHE = 0;
    etat_.TOUCHE_RELACHEE = 0;
}

// Each call adds π/720 to the azimuth, so a full turn takes 1440 ticks, 28.8 s. The elevation
// (−sin·π/3 − π/2)/2 stays between −5π/12 and −π/12. The distance is −(s/3 + s·t/2): with s = 300
// and sin = 0, t = 1 and the distance is −250.
void Minuterie::tourner() {
    const Travail& job = travail_;
    Camera& camera = rendu_.etat.camera;
    const double p = PI_VB;
    camera.VUE_AZIMUT = float(double(camera.VUE_AZIMUT) + p / 720);
    const float e = float(-std::sin(double(camera.VUE_AZIMUT)) * p / 3);
    camera.VUE_ELEVATION = float((double(e) - p / 2) / 2);
    const float t = float(std::sin(double(camera.VUE_AZIMUT)) * p / 4 + 1);
    const double s = double(job.ETENDUE_X) + job.ETENDUE_Y;
    camera.VUE_DISTANCE = float(-s / 3 - s * double(t) / 2);
    RENDU_3D(rendu_, job);
}

void Minuterie::no_dess_Timer() {
    suite::step([this] { forme().timer("no_dess").set_enabled(false); });
}

void Minuterie::RETARDEUR() {
    if (etat_.DEMARRAGE) return;
    suite::step([this] { VIDER_FILE_COMMANDES(services_, etat_); });
    // A "SET+:" left in the queue after it is drained runs the startup's Resize and Activate
    // again.
    if (etat_.FILE_COMMANDES == "SET+:") {
        etat_.FILE_COMMANDES.clear();
        suite::step([this] { fenetre_.demarrage().Form_Resize(); });
        suite::step([this] { fenetre_.demarrage().Form_Activate(); });
    }
}

void Minuterie::Form_KeyDown(int16_t& key_code, int16_t shift) {
    // The space bar only records its state, for as long as it is held.
    if (key_code == 32) {
        etat_.ESPACE_ENFONCE = -1;
        return;
    }
    // Option 97 is toggled before it is read below, so this same press already uses its new value.
    if (key_code == 67 && shift == 1) {
        suite::step(
            [&] { formes_.set_valeur("config", "OPT", 97, config_opt(formes_, 97) ? 0 : -1); });
        services_.demander(Demande::redessin);
    }
    bool marquage = false;  // "(simulation)": the mark keys act
    suite::step([&] { marquage = config_opt(formes_, 97); });
    if (marquage) {
        static constexpr int16_t touches[6] = {65, 90, 83, 81, 70, 69};
        for (int k = 0; k < 6; ++k) {
            // Each of the six codes stores the mouse position in mark k+1. Only the first
            // NB_MARQUES marks are then drawn, 11 pixels wide: four after reset_etat_fenetre.
            if (key_code != touches[k]) continue;
            etat_.MARQUE_X(k + 1) = etat_.SOURIS_X;
            etat_.MARQUE_Y(k + 1) = etat_.SOURIS_Y;
            suite::step([this] {
                auto& s = rendu_.simi(0);
                s.draw_width = 11;
                for (int m = 1; m <= etat_.NB_MARQUES; ++m)
                    suite::step(
                        [&] { s.pset(etat_.MARQUE_X(m), etat_.MARQUE_Y(m), qb_color(15)); });
                s.draw_width = 1;
            });
            suite::step([this] { fenetre_.menu().mnu_centrer_Click(); });
        }
    }
    KEY_DW(key_code, shift);
}

void Minuterie::KEY_DW(int16_t& key_code, int16_t shift) {
    // The guard stops re-entry. Fin clears it on every return, the early returns included.
    if (etat_.SAISIE_RAPIDE || touche_en_cours_) return;
    touche_en_cours_ = true;
    struct Fin {
        bool& drapeau;
        ~Fin() { drapeau = false; }
    } fin{touche_en_cours_};
    if (key_code == 0) return;
    // The key is stored as 9121 and zeroed for the caller. TRAITER_KD then sends the probe at the
    // next tick.
    if (key_code == 121) {
        etat_.DERNIERE_TOUCHE = 9121;
        key_code = 0;
    } else {
        etat_.DERNIERE_TOUCHE = key_code;
    }
    etat_.DERNIER_SHIFT = shift;
    if (key_code == 118) {
        suite::step([this] { ENVOYER_COMMANDE(etat_, "SET"); });
        suite::step([this] { VIDER_FILE_COMMANDES(services_, etat_); });
        return;
    }
    if (key_code == 72 && shift == 0) {
        suite::step([this] { fenetre_.menu().mnu_choix_vue_pan_Click(); });
        return;
    }
    if (key_code == 79) suite::step([this] { ENVOYER_COMMANDE(etat_, "OPTIM"); });
    if (key_code == 71 && etat_.HORS_MODE_OPERATEUR)
        suite::step([this] { ENVOYER_COMMANDE(etat_, "GRAF"); });
    if (key_code == 27) {
        // Escape stops TRACER_FILAIRE's loop at its next gauge step.
        rendu_.etat.ARRET_DEMANDE = -1;
        return;
    }
    if (shift != 0 && key_code == 70)
        suite::step([&] { ENVOYER_COMMANDE(etat_, shift == 2 ? "OM000" : "OMSB"); });
    if (shift == 4) {
        if (key_code == 50)
            suite::step([&] { formes_.set_valeur("config", "bt_bout_2d", -1, -1); });
        if (key_code == 51) suite::step([&] { formes_.set_valeur("config", "bt3diso", -1, -1); });
        // Alt+4 goes back to the 3D view as the settings dialog's button does: the flag
        // alone would leave the 2D views over a canvas nothing redraws.
        if (key_code == 52) suite::step([&] { formes_.set_valeur("config", "BT_v3D", -1, -1); });
    }
    if (key_code == 18) key_code = 0;
}

void Minuterie::Form_KeyUp(int16_t& key_code, int16_t shift) {
    // The space bar skips KEY_UP and the timer's reactivation.
    if (key_code == 32) {
        etat_.ESPACE_ENFONCE = 0;
        return;
    }
    KEY_UP(key_code, shift);
    suite::step([this] { ACTIVER_TIMER(etat_); });
}

void Minuterie::KEY_UP(int16_t& key_code, int16_t shift) {
    if (etat_.SAISIE_RAPIDE) return;
    suite::step([&] { RAZ_TOUCHES(etat_, key_code, shift); });
    etat_.DERNIER_SHIFT = shift;
    if ((key_code == 96 || key_code == 45) && shift == 0 && reglages.NB_AXES < 5) {
        suite::step([this] { ENVOYER_COMMANDE(etat_, "manup"); });
        return;
    }
    suite::step([&] { ETAT_TOUCHES(key_code); });
    if ((key_code == 101 || key_code == 12) && shift == 0)
        suite::step([this] { fenetre_.barre().BASCULER_INDICATEUR(); });
    suite::step([this] { services_.rendre_focus(); });
}

void Minuterie::TRAITER_KD(int16_t& key_code, int16_t& shift) {
    if (key_code == 8) key_code = 27;
    // Code 8 is handled as 27, and 27 clears the guard, so it goes through even while a key is
    // being processed.
    if (key_code == 27) traitement_en_cours_ = false;
    if (traitement_en_cours_) return;
    traitement_en_cours_ = true;
    struct Fin {
        bool& drapeau;
        ~Fin() { drapeau = false; }
    } fin{traitement_en_cours_};
    if (key_code == 112) key_code = 0;
    if ((key_code == 46 || key_code == 110) && reglages.NB_AXES < 5)
        suite::step([this] { ENVOYER_COMMANDE(etat_, "000"); });
    if (key_code == 9121) {
        suite::step([this] { fenetre_.barre().ENVOYER_PALPER(); });
        key_code = 0;
    }
    if (key_code == 82 && shift == 0) {
        suite::step([this] {
            if (forme().window_state() == 1) forme().set_window_state(2);
        });
        suite::step([this] { ENVOYER_COMMANDE(etat_, "RELOAD"); });
    }
    if (key_code == 13 && shift == 2) {
        suite::step([this] {
            auto r = suite::host().message_box(TXT(251), suite::MsgButtons::OkCancel, TXT(249),
                                               suite::MsgIcon::Question);
            // The answer of the box is kept as text in VALEUR_SAISIE.
            etat_.VALEUR_SAISIE = std::to_string(int(r));
        });
        return;
    }
    if (key_code == 27) return;
    suite::step([this] { services_.rendre_focus(); });
}

void Minuterie::liaison_Change() {
    std::string mot;
    suite::step([&] { mot = forme().text("liaison").text(); });
    // Clearing the box below fires this handler again; the empty text returns here.
    if (mot.empty()) return;
    // The command link's words from other programs; inside the program the same requests
    // are made through demander.
    if (mot == "dess3D")
        services_.demander(Demande::redessin);
    else if (mot == "centrage")
        services_.demander(Demande::centrage);
    // Unknown words are ignored, but the box is still cleared, so that the next word is a fresh
    // change.
    suite::step([this] { forme().text("liaison").set_text(""); });
}

void Minuterie::INHIBER_TIMER() {
    // During startup the timer is never switched off; ACTIVER_TIMER switches it back on.
    if (!etat_.DEMARRAGE) etat_.pres.tim_enabled = false;
}

}  // namespace ombrix
