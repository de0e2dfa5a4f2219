// Section of the settings record (types_reglages.hpp) that the stock dialog sets. The
// cradle BRUT_BERCEAU is in the section of its line; the Z allowance CONFIG_P16 and the
// axis-name texts NOM_AXE_* are the settings dialog's (etat_config.hpp).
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

}  // namespace ombrix
