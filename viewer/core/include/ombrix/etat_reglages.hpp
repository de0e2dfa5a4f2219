// Shared globals that the settings file holds (lines 1 to 97 and the fields that the
// end of a full read bounds), the settings file's own state and the dialog flags of the
// command interpreter. The core services' globals live in etat_core.hpp.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ombrix {

// --- The settings file itself ---------------------------------------------------------
inline std::string ENTETE_REGLAGES;                    // line 1 after "383"
inline int32_t FORMAT_REGLAGES = 0;                    // line 1 begins with 383
inline std::optional<bool> LECTURE_REGLAGES_EN_COURS;  // unset before the first full read

// --- Derived after a read -------------------------------------------------------------
inline int32_t CONFIG_P41 = 0;
inline int32_t CONFIG_P17 = 0, CONFIG_P18 = 0;
inline int32_t COMPTEURS_ACTIFS = 0;
inline std::string FORMAT_COMPTEURS = "0.00";

// --- Lines 1 to 97 -----------------------------------------------------------------------
inline float VUE_PAN_X = 0, VUE_PAN_Y = 0, VUE_PAN_Z = 0;  // camera target
inline int16_t POLICE_1_CHOISIE = 0;                       // line 28: counter font button 0..4
inline float BRUT_P7 = 0, BRUT_P8 = 0, BRUT_P5 = 0, BRUT_P12 = 0, BRUT_P14 = 0, BRUT_P13 = 0;
inline float COURSE_Y = 0;
inline int32_t CONFIG_P10 = 0, CONFIG_P9 = 0, CONFIG_P45 = 0, CONFIG_P24 = 0, CONFIG_P4 = 0;
inline int32_t VALEUR_LIGNE_51 = 0;
inline float VALEUR_LIGNE_52 = 0, VALEUR_LIGNE_65 = 0, VALEUR_LIGNE_66 = 0;
inline float POINT_OP_X = 0, POINT_OP_Y = 0, POINT_OP_Z = 0;
inline int32_t OPTION_EDITEUR_ISO = 0;
inline int32_t VITESSE_MAXI_X = 0, VITESSE_MAXI_Y = 0, VITESSE_MAXI_Z = 0;

// --- Fields of later lines that the end of a full read bounds ---------------------------
inline float VITESSE_CONSIGNE = 37000;     // speed set point (line 101 keeps it)
inline int32_t VITESSE_CONSIGNE_MEMO = 0;  // whole number of line 101
inline float PRE_AVANCE_LENTE = 0;         // line 110
inline int32_t NON_UTILISE_7 = 0;          // line 111
inline int16_t PLACEMENT = 0;              // line 114: chosen OPT_PLAC
inline float APPROCHE_PALPEUR = 0;         // line 116
inline float PAS_A_PAS = 0;                // line 135
inline int32_t ETAT_INTERFACE = 0;         // line 140
inline int32_t VITESSE_MAXI_ZPLUS = 0;     // line 141
inline int32_t VITESSE_PENETRATION = 0;    // line 169
inline int32_t COULEUR_FILAIRE_2D = 3;     // line 272 (and 570), a palette index
inline int32_t VITESSE_BROCHE = 0;         // line 288
inline int16_t AXE_SELECTIONNE = 0;        // line 347: ramp axis of the port dialog
inline int32_t COULEUR_FACADE = 0;         // line 483
inline int16_t NIVEAU_THEME = 5;           // line 490
// Shown in the settings dialog's boxes before it opens.
inline float VALEUR_SCHEMA_PCO = 0;  // line 119
inline int32_t ORDRE_AXES = 0;       // line 122: chosen XYZA
inline int32_t VITESSE_OM = 0;       // line 136
inline float PCO_DEGAGEMENT_XY = 0;  // line 285
inline float PCO_DEGAGEMENT_Z = 0;   // line 286
inline float LIMITE_X_MOINS = 0;     // line 292
inline float LIMITE_Y_MOINS = 0;     // line 293

// --- Dialog flags of the command interpreter ------------------------------------------
inline int16_t DIALOGUE_OUVERT = 0;
inline int16_t BRUT_EN_COURS = 0;
inline int16_t REDESSIN_CONFIG = 0;
inline int16_t VUE_ACTIVE = 0;
// True while the interpreter shows one of its modal dialogs: the queue drain then leaves
// the queue alone until the dialog is closed.
inline bool DIALOGUE_MODAL_EN_COURS = false;

// Puts every value above back to its start-up value (tests).
void reset_etat_reglages();

}  // namespace ombrix
