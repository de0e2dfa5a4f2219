// Shared globals that settings lines 98 to 310 hold and that no other part of the viewer
// defines. The fields these lines share with other parts (speeds, camera, tool, the
// derived values the end of a read bounds) live in etat_core.hpp, etat_reglages.hpp and
// etat_lecteurs.hpp.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ombrix {

// --- Lines 98 to 196 -----------------------------------------------------------------------
inline float NON_UTILISE_1 = 0, NON_UTILISE_2 = 0, NON_UTILISE_3 = 0;  // lines 98 to 100
inline float NON_UTILISE_4 = 0, NON_UTILISE_5 = 0, NON_UTILISE_6 = 0;  // lines 104 to 106
inline int32_t VITESSE_PENETRATION_MEMO = 0;  // line 102: copy made by the writer
inline int32_t COULEUR_FOND_VUES = 0;         // line 118: background of the 2D and 3D views
inline int32_t POSITION_PCO = 0;              // line 126: chosen pos_mag of the tool-change point
inline int32_t VITESSE_MAXI_A = 0;            // lines 176 and 269: maximum speed of the A axis
inline float VUE_DISTANCE = 0;                // line 181: camera distance
inline int32_t VITESSE_COM = 0;               // line 188: communication speed, baud
inline float OFFSET_CAMERA_X = 0, OFFSET_CAMERA_Y = 0;  // lines 192, 193
inline float OFFSET_CUTTER_X = 0, OFFSET_CUTTER_Y = 0;  // lines 194, 195
inline float BRUT_P30 = 0,
             BRUT_P31 = 0;  // laser offsets (lines 431, 432), cleared by an earlier-layout file
inline int32_t MVT_DEBUT_2 = 0;  // line 166

// Line 108 lands in the G-code converter's FICHIER_ISO, which lives with the readers:
// they point this at it when they start. Unbound, the core keeps the path itself.
inline std::string* LIEN_FICHIER_ISO = nullptr;
std::string& fichier_iso();

// --- Lines 197 to 310 ----------------------------------------------------------------------
inline int32_t TYPE_PORT = 0;                  // line 197: port kind, 4 the serial or USB port
inline float ACCELERATION_COURANTE = 0;        // line 249
inline float BRUT_P28 = 0;                     // line 270: stock dialog's param(28), mm
inline float TEMPO_MAGASIN = 0;                // line 280: port dialog's param(24)
inline float INTERFACE_P9 = 0;                 // line 281: port dialog's param(9), mm
inline int32_t REGLAGE_287 = 5;                // line 287
inline std::array<std::string, 7> REP_DEFAUT;  // lines 304 to 310: remembered folders 0 to 6

// The port dialog's axis count (its list l_nax, entry + 2), which its speed boxes use.
inline int32_t NB_AXES = 2;

// Puts every value above back to its start-up value (tests).
void reset_etat_reglages_098_310();

}  // namespace ombrix
