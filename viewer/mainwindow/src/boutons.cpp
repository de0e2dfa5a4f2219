// The toolbar, the origin-mode button and the small operations other windows call
// (BarreOutils).
#include "ombrix/controles.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/brut.hpp"
#include "suite/guard.hpp"
#include "pres_interne.hpp"

namespace ombrix {

using namespace suite::forms;
using controles::config_opt;

// Turns toolbar and origin-button clicks into queued command words and redraw requests.
// bticono_Click runs AGIR_BT, which picks a word from the button index and the machine settings
// and queues it with ENVOYER_COMMANDE. For the three toggle buttons, bticono_Click then moves the
// Shape2 frame onto the pressed button, rewrites config options and asks for a redraw.
// bout_OM_Click switches the machine mode, then applies the stock and VARIP state again. sans_clic
// keeps a nesting count that the form's click handlers check, so button values the window sets
// itself do not run these handlers.
void BarreOutils::sans_clic(const std::function<void()>& f) {
    // The count is lowered on both the normal path and the throwing path, so an exception from f
    // still leaves clicks live. Nested calls each add one and remove one.
    ++silence_;
    try {
        f();
    } catch (...) {
        --silence_;
        throw;
    }
    --silence_;
}

void BarreOutils::bticono_Click(int index) {
    Form& f = forme();
    AGIR_BT(int16_t(index));
    // Indices 0, 1 and 4 are the group-1 toggles (Brut, Détouré, Chutes). Index 2 opens the
    // initial pan view. Index 3 was fully handled by AGIR_BT.
    if (index == 0 || index == 1 || index == 4) {
        suite::step([&] {
            auto& b = f.button("bticono", index);
            f.shape("Shape2").move(b.left(), b.top());
        });
        // Option 44 becomes 0 for button 0 and -1 for buttons 1 and 4.
        suite::step([&] { formes_.set_valeur("config", "OPT", 44, index == 0 ? 0 : -1); });
        suite::step([this] { formes_.set_valeur("config", "BT_v3D", -1, -1); });
        etat_.REDESSIN_DEMANDE = -1;
        services_.demander(Demande::redessin);
    } else if (index == 2) {
        suite::step([this] { fenetre_.menu().mnu_choix_vue_pan_Click(); });
    }
}

void BarreOutils::AGIR_BT(int16_t code) {
    switch (code) {
        case 0:
            if (controles::coche(formes_, "config", "Opt_INV_xyz"))
                suite::step([this] { ENVOYER_COMMANDE(etat_, "GOTOM"); });
            else
                ENVOYER_PALPER();
            break;
        case 1:
            // GOTOP is queued in machine mode, when option 14 is off, or when ETAT_INTERFACE is 0.
            // Otherwise button 1 queues nothing, and only the focus step below runs.
            if (reglages.MODE_MACHINE || !config_opt(formes_, 14) || reglages.ETAT_INTERFACE == 0)
                suite::step([this] { ENVOYER_COMMANDE(etat_, "GOTOP"); });
            break;
        case 2:
            if (reglages.MODE_MACHINE)
                ENVOYER_000();
            else
                suite::step([this] { ENVOYER_COMMANDE(etat_, "NEWOP"); });
            break;
        case 3: BT_CONFIGURER(); break;
        default: break;
    }
    suite::step([this] { services_.rendre_focus(); });
}

void BarreOutils::bout_OM_Click(bool value) {
    // Does nothing until the window is ready. The mode request receives the inverse of the
    // button's pressed value.
    if (!etat_.FENETRE_PRETE) return;
    demandes::mode_machine(!value);
    suite::step([this] { APPLIQUER_BRUT(formes_, travail_); });
    suite::step([this] { RAFRAICHIR_VARIP(services_); });
    etat_.REDESSIN_DEMANDE = -1;
    services_.demander(Demande::redessin);
    // opt_OM is written from the mode that the request left in reglages, not from the button's
    // value.
    suite::step(
        [this] { formes_.set_valeur("config", "opt_OM", reglages.MODE_MACHINE ? 1 : 0, -1); });
}

void BarreOutils::BT_CONFIGURER() {
    suite::step([this] { ENVOYER_COMMANDE(etat_, "SET"); });
}
void BarreOutils::ENVOYER_PALPER() {
    suite::step([this] { ENVOYER_COMMANDE(etat_, "PALPER"); });
}
void BarreOutils::ENVOYER_000() {
    suite::step([this] { ENVOYER_COMMANDE(etat_, "000"); });
}

void BarreOutils::BASCULER_INDICATEUR() {
    // Only the switch on is settled; an indicator already on stays as it is.
    if (!reglages.INDIC_INACTIF && reglages.ETAT_INTERFACE == 0) ACTIVER_INDICATEUR();
}

void BarreOutils::ACTIVER_INDICATEUR() { demandes::indicateur_inactif(); }

void BarreOutils::LOAD_IMAGES() {
    suite::step([this] {
        forme().set_scale_mode(ScaleMode::Pixels);
        forme().set_scale_mode(ScaleMode::Twips);
    });
    VARIP_ENA();
}

void BarreOutils::VARIP_ENA() {}

}  // namespace ombrix
