// The type of the settings record: every value the settings file holds or derives, the
// stock and port values the dialogs edit, and the settings dialog's own choices, one
// record in sections (each section's header says what it holds). The record itself is
// the viewer's one global state (fiche_reglages.hpp, in the state library's instances).
#pragma once
#include "ombrix/etat_config.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/etat_dialogue_brut.hpp"
#include "ombrix/etat_interface.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/etat_reglages_311_581.hpp"

namespace ombrix {

struct Reglages : EtatCore,
                  EtatReglages,
                  EtatReglages098310,
                  EtatReglages311581,
                  EtatConfig,
                  EtatInterface,
                  EtatDialogueBrut {};

}  // namespace ombrix
