// Shared values of the stock dialog and the palette editor. The stock dialog's cradle,
// the Z allowance and the working kinematics type are held by the settings record under
// the names its lines use; the names below are the same variables.
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/etat_core.hpp"
#include "ombrix/etat_reglages_311_581.hpp"

namespace ombrix {

inline int16_t& BERCEAU_ACTIF = BRUT_BERCEAU;  // the cradle in use (0 or -1)
inline float& MARGE_Z = CONFIG_P16;            // Z allowance below the stops, at least 1 mm

// The loaded lathe job's header names the flat XY kinematics ("PLA").
inline int32_t MODE_PLAT = 0;

// Names of the axes shown as X, Y, Z, A and C, and the texts placed after the A and C
// names. Nothing assigns them: captions that use them show their fixed parts only.
inline std::string NOM_AXE_X, NOM_AXE_Y, NOM_AXE_Z, NOM_AXE_A, NOM_AXE_C;
inline std::string SUFFIXE_AXE_A, SUFFIXE_AXE_C;

// Puts the values defined here back to their start-up values (tests); the cradle and the
// Z allowance are reset with the settings state.
void reset_etat_dialogue_brut();

}  // namespace ombrix
