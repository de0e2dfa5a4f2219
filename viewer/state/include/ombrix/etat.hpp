// Every module's shared state of the viewer, each held in one struct whose member
// initialisers are its start values; the names the code uses are references to members.
#pragma once
#include "ombrix/etat_config.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/etat_dialogue_brut.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/etat_interface.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/etat_reglages_311_581.hpp"
#include "ombrix/etat_rendu.hpp"

namespace ombrix {

// Puts every module's state above back to its start values (tests, a second start).
void reset_etat();

}  // namespace ombrix
