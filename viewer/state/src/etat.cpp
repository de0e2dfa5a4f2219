#include "ombrix/etat.hpp"

namespace ombrix {

void raz_etat_lecteurs() { etat_lecteurs = EtatLecteurs{}; }

void reset_etat() {
    etat_core = {};
    etat_reglages = {};
    etat_reglages_098_310 = {};
    etat_reglages_311_581 = {};
    raz_etat_lecteurs();
    etat_interface = {};
    etat_rendu = {};
    etat_fenetre = {};
    etat_config = {};
    etat_dialogue_brut = {};
}

}  // namespace ombrix
