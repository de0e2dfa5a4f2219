// State of the G-code converter kept for one whole conversion (Booleans -1/0).
#pragma once
#include <cstdint>
#include <string>

namespace ombrix {

inline std::string FICHIER_ISO;      // the G-code program to read
inline int16_t ISO_ABSOLU = -1;      // G90 (absolute) rather than G91
inline int16_t ISO_LINEAIRE = 0;     // G0 or G1 selected
inline int16_t ISO_HORAIRE = 0;      // G2 selected
inline int16_t ISO_ANTIHORAIRE = 0;  // G3 selected
inline int16_t ISO_FIN = 0;          // the main program has ended: no more records
inline float ISO_G59_X = 0, ISO_G59_Y = 0, ISO_G59_Z = 0;  // programmed origin offset
inline float ISO_RESOLUTION = 0.25f;                       // chord length of arcs

// Deepest nesting of subprogram calls; a deeper call stops the conversion.
constexpr int kIsoProfondeurMax = 32;

// Puts the converter state back to its start values (a conversion does it itself).
void raz_etat_gcode();

}  // namespace ombrix
