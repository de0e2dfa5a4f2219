/*
 * Zeroes the M03/M04 output masks, the second-Z and revolution flags and the C speed.
 */
#include "ombrix/etat_interface.hpp"

namespace ombrix {

void reset_etat_interface() {
    MASQUE_SORTIE_M03 = 0;
    MASQUE_SORTIE_M04 = 0;
    Z2_ACTIF = 0;
    REVOL_CINEMATIQUE = 0;
    VITESSE_C = 0;
}

}  // namespace ombrix
