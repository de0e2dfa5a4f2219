// Section of the settings record (types_reglages.hpp) that the parallel-port interface
// dialog "lptav" sets: the output masks that the settings dialog reads, the kinematics
// flags that the stock dialog and the 3D view read, and the 5th-axis speed.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <array>
#include <cstdint>

#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/etat_reglages_311_581.hpp"

namespace ombrix {

struct EtatInterface {
    // Output of the M03 and M04 function rows as a bit mask: 2^(entry - 1), 0 when unassigned.
    int32_t MASQUE_SORTIE_M03 = 0;
    int32_t MASQUE_SORTIE_M04 = 0;

    // The fifth axis works as a second Z axis (five axes and "OPT_2Z" checked).
    int16_t Z2_ACTIF = 0;
    // Second revolution-mode flag; the dialog's kinematics list clears it.
    int16_t REVOL_CINEMATIQUE = 0;

    // 5th-axis speed: Hz when rotary, mm/min when linear; not saved, recomputed from param(10).
    int32_t VITESSE_C = 0;
};

}  // namespace ombrix
