// The G-code (ISO) converter: turns a program into the move list and the tool table.
#pragma once
#include <cstdint>

#include "ombrix/etat_gcode.hpp"
#include "ombrix/gcode_ligne.hpp"

namespace ombrix {

// Converts the file named by FICHIER_ISO, asks the stock height (host input box) and
// applies the stock. The caller has checked that the file exists.
void LIRE_ISO();

// Reads one level of the program file: the main level (principal) or a subprogram
// level running program `programme` over the blocks debut..fin (0, 0: all of it).
// The position and the range are shared with the caller.
void LIRE_BLOC_ISO(bool jauge, bool principal, float& x, float& y, float& z, int32_t programme,
                   int32_t& debut, int32_t& fin);

// Makes the opening of a job (ouvrir_programme) read every file that is not a UPA
// file with this converter; the program binds it at start-up.
void brancher_lecteur_iso();

}  // namespace ombrix
