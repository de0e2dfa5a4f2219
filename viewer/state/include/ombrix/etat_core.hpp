// Section of the settings record (types_reglages.hpp) that the core services derive and
// read: axis factors, speeds, stock and clamping heights, duplication, the work-file
// watch, the tool table search.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <cstdint>
#include <string>

#include "suite/guard.hpp"

namespace ombrix {

struct EtatCore {
    // --- Axis factors and unit conversions ---------------------------------------------
    float FACTEUR_REF = 0;  // travel of one X pulse, mm
    float FACTEUR_Y = 0;    // FACTEUR_REF / travel of one pulse of that axis
    float FACTEUR_Z = 0;
    float FACTEUR_A = 0;
    float FACTEUR_C = 0;
    float ECHELLE_X = 1;  // drawing scales applied by the machining-file reader
    float ECHELLE_Y = 1;
    float ECHELLE_Z = 1;
    float ECHELLE_AUX = 1;
    int32_t PAS_TOUR_A = 0;  // pulses per full turn
    int32_t PAS_TOUR_C = 0;
    int32_t A_ROTATIF = 0;  // the A axis is rotary
    int32_t C_ROTATIF = 0;
    float FACTEUR_UNITE = 1;            // 1 in millimetres, 25.4 in inches
    float FACTEUR_VITESSE = 1;          // mm/min in one display unit of feed
    std::string UNITE_LONGUEUR = "mm";  // "inch" or "mm"
    std::string MASQUE_COTE = "0.00";   // display mask of lengths
    int32_t VITESSE_COURANTE = 0;
    int32_t VITESSE_INTERFACE = 0;
    float VITESSE_LIMITE = 10;   // minimum speed
    float VITESSE_MAXI = 37000;  // maximum speed
    int16_t INDIC_INACTIF = 0;   // the interface is marked inactive
    float CONFIG_P27 = 0;        // bounded Config.param(27), mm

    // --- Work-file watch and start-up services --------------------------------------------
    std::string DATE_UPA;  // work file's date as text when it was last opened
    std::string UNITE_AVANCE = "mm/min";
    float VALEUR_333 = 0;  // settings line 43; 333 ends the program
    std::string SAUT_LIGNE = "\n\r";
    std::string REP_WINDOWS;  // folder of TELVEX.INI; empty: see rep_windows()

    // --- Stock, clamping heights and duplication ------------------------------------------
    float BRUT_P3 = 0, BRUT_P4 = 0;    // origin offset, plate mode
    float BRUT_P10 = 0, BRUT_P9 = 0;   // origin offset, vice mode
    float BRUT_P29 = 0, BRUT_P18 = 0;  // origin offset, plate mode in revolution
    float BRUT_P24 = 0;                // top of the Z travel above the table
    float MARTYR_Z = 0;                // sacrificial plate thickness
    float ETAU_Z = 0;                  // vice height
    float Z_PIECE = 0;                 // Z of the workpiece's base
    float Z_DEGAGEMENT = 0;            // clearance height
    float CONFIG_P16 = 1;
    float CONFIG_P14 = 0;
    float LIMITE_Z_PLUS = 0;
    float COURSE_Z = 0;
    float HAUTEUR_AXE_A = 0;
    float HAUTEUR_PALPEUR = 10;        // 10 until the stock values are first applied
    int16_t PALPEUR_FIXE = 0;          // selected index of Config.list_pm
    int32_t DEGAGER_AU_PLUS_HAUT = 0;  // mirror of Config.OPT(5)
    float Z_FIN = 0;
    float APPROCHE_DZ = 0, APPROCHE_V = 0;
    int32_t MODE_MACHINE = 0;  // true: floating origin (OP)
    int32_t SIGNE_OM_X = 1, SIGNE_OM_Y = 1;
    int16_t SENS_Y = 1;
    int16_t INDEX_WEBCAM = 0;
    float ORIGINE_X = 0, ORIGINE_Y = 0;
    int16_t DUP_NX = 1, DUP_NY = 1;
    float DUP_DX = 0, DUP_DY = 0;

    // --- Machining-file reading helpers -------------------------------------------------
    int32_t OUTIL_COURANT = 0;
    int16_t OUTIL_INDEX = 0;
    int32_t ROTATION_USINAGE = 0;
};

}  // namespace ombrix
