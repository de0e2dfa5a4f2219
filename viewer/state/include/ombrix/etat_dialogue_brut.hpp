// Shared values of the stock dialog. The cradle BRUT_BERCEAU is held by the settings
// record, under the name its line uses. The Z allowance CONFIG_P16 and
// the axis-name texts NOM_AXE_* are the settings dialog's (etat_config.hpp).
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/etat_config.hpp"
#include "ombrix/etat_reglages_311_581.hpp"

namespace ombrix {

struct EtatDialogueBrut {
    // The loaded lathe job's header names the flat XY kinematics ("PLA").
    int32_t MODE_PLAT = 0;
};
inline EtatDialogueBrut etat_dialogue_brut;

// The names the code uses, each a reference to its member.
inline auto& MODE_PLAT = etat_dialogue_brut.MODE_PLAT;

}  // namespace ombrix
