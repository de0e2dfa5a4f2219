// State of the G-code converter kept for one whole conversion (Booleans -1/0). The
// program it reads, FICHIER_ISO, is held by the settings record (line 108).
#pragma once
#include <cstdint>

#include "ombrix/etat_reglages_098_310.hpp"

namespace ombrix {

// Deepest nesting of subprogram calls; a deeper call stops the conversion.
constexpr int kIsoProfondeurMax = 32;

struct EtatGcode {
    int16_t ISO_ABSOLU = -1;      // G90 (absolute) rather than G91
    int16_t ISO_LINEAIRE = 0;     // G0 or G1 selected
    int16_t ISO_HORAIRE = 0;      // G2 selected
    int16_t ISO_ANTIHORAIRE = 0;  // G3 selected
    int16_t ISO_FIN = 0;          // the main program has ended: no more records
    float ISO_G59_X = 0, ISO_G59_Y = 0, ISO_G59_Z = 0;  // programmed origin offset
    float ISO_RESOLUTION = 0.25f;                       // chord length of arcs
};
inline EtatGcode etat_gcode;

// The names the code uses, each a reference to its member.
inline auto& ISO_ABSOLU = etat_gcode.ISO_ABSOLU;
inline auto& ISO_LINEAIRE = etat_gcode.ISO_LINEAIRE;
inline auto& ISO_HORAIRE = etat_gcode.ISO_HORAIRE;
inline auto& ISO_ANTIHORAIRE = etat_gcode.ISO_ANTIHORAIRE;
inline auto& ISO_FIN = etat_gcode.ISO_FIN;
inline auto& ISO_G59_X = etat_gcode.ISO_G59_X;
inline auto& ISO_G59_Y = etat_gcode.ISO_G59_Y;
inline auto& ISO_G59_Z = etat_gcode.ISO_G59_Z;
inline auto& ISO_RESOLUTION = etat_gcode.ISO_RESOLUTION;

// Puts the converter state back to its start values (a conversion does it itself).
void raz_etat_gcode();

}  // namespace ombrix
