// Shared state of the viewer's core services: axis factors, speeds, stock and clamping
// heights, duplication, the command queue, the work-file watch, the tool table search,
// the move arrays and the main-window flags these services read or set.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <cstdint>
#include <string>

#include "suite/guard.hpp"

namespace ombrix {

// --- Axis factors and unit conversions ---------------------------------------------
inline float FACTEUR_REF = 0;  // travel of one X pulse, mm
inline float FACTEUR_Y = 0;    // FACTEUR_REF / travel of one pulse of that axis
inline float FACTEUR_Z = 0;
inline float FACTEUR_A = 0;
inline float FACTEUR_C = 0;
inline float ECHELLE_X = 1;  // drawing scales applied by the machining-file reader
inline float ECHELLE_Y = 1;
inline float ECHELLE_Z = 1;
inline float ECHELLE_AUX = 1;
inline int32_t PAS_TOUR_A = 0;  // pulses per full turn
inline int32_t PAS_TOUR_C = 0;
inline int32_t A_ROTATIF = 0;  // the A axis is rotary
inline int32_t C_ROTATIF = 0;
inline float FACTEUR_UNITE = 1;  // 1 in millimetres, 25.4 in inches
inline int32_t VITESSE_COURANTE = 0;
inline int32_t VITESSE_INTERFACE = 0;
inline float VITESSE_LIMITE = 10;   // minimum speed
inline float VITESSE_MAXI = 37000;  // maximum speed
inline int16_t INDIC_INACTIF = 0;   // the interface is marked inactive
inline float CONFIG_P27 = 0;        // bounded Config.param(27), mm

// --- Job modes, set by the machining-file readers --------------------------------------
inline int32_t MODE_CUT3D = 0;
inline int32_t MODE_TOUR = 0;
inline int32_t MODE_CUT = 0;
inline int32_t MODE_REVOL = 0;
inline int32_t MODE_2D_ISO = 0;
inline int16_t MODE_POLAIRE = 0;  // polar machine: moves become radius and angle

// --- Work-file watch and start-up services --------------------------------------------
inline std::string DATE_UPA;  // work file's date as text when it was last opened
inline std::string UNITE_AVANCE = "mm/min";
inline float VALEUR_333 = 0;  // settings line 43; 333 ends the program
inline std::string SAUT_LIGNE = "\n\r";
inline int32_t DEMARRAGE = -1;      // true from the main window's load to its last start-up step
inline int32_t DRAPEAU_SOURIS = 0;  // a mouse button is held in a view
inline std::string REP_WINDOWS;     // folder of TELVEX.INI; empty: see rep_windows()

// --- Stock, clamping heights and duplication ------------------------------------------
inline float BRUT_P3 = 0, BRUT_P4 = 0;    // origin offset, plate mode
inline float BRUT_P10 = 0, BRUT_P9 = 0;   // origin offset, vice mode
inline float BRUT_P29 = 0, BRUT_P18 = 0;  // origin offset, plate mode in revolution
inline float BRUT_P24 = 0;                // top of the Z travel above the table
inline float MARTYR_Z = 0;                // sacrificial plate thickness
inline float ETAU_Z = 0;                  // vice height
inline float Z_PIECE = 0;                 // Z of the workpiece's base
inline float ETENDUE_X = 0, ETENDUE_Y = 0, ETENDUE_Z = 0;  // part extents
inline float Z_DEGAGEMENT = 0;                             // clearance height
inline float CONFIG_P16 = 1;
inline float CONFIG_P14 = 0;
inline float LIMITE_Z_PLUS = 0;
inline float COURSE_Z = 0;
inline float HAUTEUR_AXE_A = 0;
inline float HAUTEUR_PALPEUR = 10;        // 10 until the stock values are first applied
inline int16_t PALPEUR_FIXE = 0;          // selected index of Config.list_pm
inline int32_t DEGAGER_AU_PLUS_HAUT = 0;  // mirror of Config.OPT(5)
inline float Z_FIN = 0;
inline float APPROCHE_DZ = 0, APPROCHE_V = 0;
inline int32_t MODE_MACHINE = 0;  // true: floating origin (OP)
inline int32_t SIGNE_OM_X = 1, SIGNE_OM_Y = 1;
inline int16_t SENS_Y = 1;
inline int16_t INDEX_WEBCAM = 0;
inline int16_t LISTES_A_REFAIRE = 0;
inline float ORIGINE_X = 0, ORIGINE_Y = 0;
inline int16_t DUP_NX = 1, DUP_NY = 1;
inline float DUP_DX = 0, DUP_DY = 0;

// --- Machining-file reading helpers -------------------------------------------------
inline int16_t NB_OUTILS = 0;
inline suite::Array1<int16_t> OUTIL_NUM{0};  // tool numbers, from 1
inline int32_t OUTIL_COURANT = 0;
inline int16_t OUTIL_INDEX = 0;
inline int16_t DRAPEAU_OUTILS = 0;
inline float DEC_X_LU = 0, DEC_Y_LU = 0;  // origin shift read from the header block
inline float DEC_X = 0, DEC_Y = 0;
inline int32_t ROTATION_USINAGE = 0;
inline float DEC_OP_X = 0, DEC_OP_Y = 0;  // centre of the polar conversion

// --- Move arrays (index 0 unused) ---------------------------------------------------
inline int32_t NB_MVT_MAX = 2000;
inline suite::Array1<int32_t> MVT_TYPE{0, 0}, MVT_ATTR_A{0, 0}, MVT_ATTR_B{0, 0}, MVT_ATTR_C{0, 0};
inline suite::Array1<float> MVT_X{0, 0}, MVT_Y{0, 0}, MVT_Z{0, 0}, MVT_A{0, 0}, MVT_C{0, 0};

// --- Command queue and dialogs ------------------------------------------------------
inline std::string FILE_COMMANDES;   // words, each followed by ":"
inline int16_t DRAPEAU_CLAVIER = 0;  // while set, a drain drops the queued words
inline std::string RETOUR_DIALOGUE;
inline std::string VALEUR_SAISIE;
inline int16_t TOUCHE_RELACHEE = 0, ETAT_MAJ_TOUCHE = 0;

// Puts every value above back to its start-up value (tests).
void reset_etat_core();

}  // namespace ombrix
