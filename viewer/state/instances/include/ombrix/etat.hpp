// The viewer's shared state: the settings record and the renderer's state, each a struct
// whose member initialisers are its start values. The window's state (etat_fenetre.hpp)
// is the window's own.
#pragma once
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/travail.hpp"

namespace ombrix {

// Puts the state above back to its start values (tests, a second start).
void reset_etat();

}  // namespace ombrix
