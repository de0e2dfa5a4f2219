// Section of the settings record (types_reglages.hpp): what settings lines 98 to 310
// hold and the other sections do not (speeds, camera, tool and the derived values the end
// of a read bounds are in etat_core.hpp and etat_reglages.hpp).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ombrix {

struct EtatReglages098310 {
    // --- Lines 98 to 196 -----------------------------------------------------------------------
    float NON_UTILISE_1 = 0, NON_UTILISE_2 = 0, NON_UTILISE_3 = 0;  // lines 98 to 100
    float NON_UTILISE_4 = 0, NON_UTILISE_5 = 0, NON_UTILISE_6 = 0;  // lines 104 to 106
    int32_t VITESSE_PENETRATION_MEMO = 0;  // line 102: copy made by the writer
    int32_t COULEUR_FOND_VUES = 0;         // line 118: background of the 2D and 3D views
    int32_t POSITION_PCO = 0;              // line 126: chosen pos_mag of the tool-change point
    int32_t VITESSE_MAXI_A = 0;            // lines 176 and 269: maximum speed of the A axis
    int32_t VITESSE_COM = 0;               // line 188: communication speed, baud
    float OFFSET_CAMERA_X = 0, OFFSET_CAMERA_Y = 0;  // lines 192, 193
    float OFFSET_CUTTER_X = 0, OFFSET_CUTTER_Y = 0;  // lines 194, 195
    float BRUT_P30 = 0,
          BRUT_P31 = 0;       // laser offsets (lines 431, 432), cleared by an earlier-layout file
    int32_t MVT_DEBUT = 0;    // line 165: first move shown
    int32_t MVT_DEBUT_2 = 0;  // line 166

    std::string FICHIER_ISO;  // line 108: the current G-code file, which the converter reads

    // --- Lines 197 to 310 ----------------------------------------------------------------------
    int32_t TYPE_PORT = 0;                  // line 197: port kind, 4 the serial or USB port
    float ACCELERATION_COURANTE = 0;        // line 249
    float BRUT_P28 = 0;                     // line 270: stock dialog's param(28), mm
    float TEMPO_MAGASIN = 0;                // line 280: port dialog's param(24)
    float INTERFACE_P9 = 0;                 // line 281: port dialog's param(9), mm
    int32_t REGLAGE_287 = 5;                // line 287
    std::array<std::string, 7> REP_DEFAUT;  // lines 304 to 310: remembered folders 0 to 6

    // The port dialog's axis count (its list l_nax, entry + 2), which its speed boxes use.
    int32_t NB_AXES = 2;
};

}  // namespace ombrix
