// The viewer's shared state: the settings record, the window's state and the renderer's,
// each a struct whose member initialisers are its start values.
#pragma once
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/etat_rendu.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/travail.hpp"

namespace ombrix {

// Puts the state above back to its start values (tests, a second start).
void reset_etat();

}  // namespace ombrix
