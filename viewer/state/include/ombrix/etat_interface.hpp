// Shared globals of the parallel-port interface dialog "lptav": the output masks that the
// settings dialog reads, the kinematics flags that the stock dialog and the 3D view read,
// and the 5th-axis speed. The values it shares with the settings record (axis speeds, ramp
// profiles, port, acceleration) live there, under the names of their lines.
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
inline EtatInterface etat_interface;

// The names the code uses, each a reference to its member.
inline auto& MASQUE_SORTIE_M03 = etat_interface.MASQUE_SORTIE_M03;
inline auto& MASQUE_SORTIE_M04 = etat_interface.MASQUE_SORTIE_M04;
inline auto& Z2_ACTIF = etat_interface.Z2_ACTIF;
inline auto& REVOL_CINEMATIQUE = etat_interface.REVOL_CINEMATIQUE;
inline auto& VITESSE_C = etat_interface.VITESSE_C;

}  // namespace ombrix
