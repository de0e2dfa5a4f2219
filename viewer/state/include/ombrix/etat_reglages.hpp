// Shared globals that the settings file holds (lines 1 to 97 and the fields that the
// end of a full read bounds), the settings file's own state and the dialog flags of the
// command interpreter. The core services' globals live in etat_core.hpp.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace ombrix {

struct EtatReglages {
    // --- The settings file itself ---------------------------------------------------------
    std::string ENTETE_REGLAGES;                    // line 1 after "383"
    int32_t FORMAT_REGLAGES = 0;                    // line 1 begins with 383
    std::optional<bool> LECTURE_REGLAGES_EN_COURS;  // unset before the first full read

    // --- Derived after a read -------------------------------------------------------------
    int32_t CONFIG_P41 = 0;
    int32_t CONFIG_P17 = 0, CONFIG_P18 = 0;
    int32_t COMPTEURS_ACTIFS = 0;
    std::string FORMAT_COMPTEURS = "0.00";

    // --- Lines 1 to 97 -----------------------------------------------------------------------
    float VUE_PAN_X = 0, VUE_PAN_Y = 0, VUE_PAN_Z = 0;  // camera target
    int16_t POLICE_1_CHOISIE = 0;                       // line 28: counter font button 0..4
    float BRUT_P7 = 0, BRUT_P8 = 0, BRUT_P5 = 0, BRUT_P12 = 0, BRUT_P14 = 0, BRUT_P13 = 0;
    float COURSE_Y = 0;
    int32_t CONFIG_P10 = 0, CONFIG_P9 = 0, CONFIG_P45 = 0, CONFIG_P24 = 0, CONFIG_P4 = 0;
    int32_t VALEUR_LIGNE_51 = 0;
    float VALEUR_LIGNE_52 = 0, VALEUR_LIGNE_65 = 0, VALEUR_LIGNE_66 = 0;
    float POINT_OP_X = 0, POINT_OP_Y = 0, POINT_OP_Z = 0;
    int32_t OPTION_EDITEUR_ISO = 0;
    int32_t VITESSE_MAXI_X = 0, VITESSE_MAXI_Y = 0, VITESSE_MAXI_Z = 0;

    // --- Fields of later lines that the end of a full read bounds ---------------------------
    float VITESSE_CONSIGNE = 37000;     // speed set point (line 101 keeps it)
    int32_t VITESSE_CONSIGNE_MEMO = 0;  // whole number of line 101
    float PRE_AVANCE_LENTE = 0;         // line 110
    int32_t NON_UTILISE_7 = 0;          // line 111
    int16_t PLACEMENT = 0;              // line 114: chosen OPT_PLAC
    float APPROCHE_PALPEUR = 0;         // line 116
    float PAS_A_PAS = 0;                // line 135
    int32_t ETAT_INTERFACE = 0;         // line 140
    int32_t VITESSE_MAXI_ZPLUS = 0;     // line 141
    int32_t VITESSE_PENETRATION = 0;    // line 169
    int32_t COULEUR_FILAIRE_2D = 3;     // line 272 (and 570), a palette index
    int32_t VITESSE_BROCHE = 0;         // line 288
    int16_t AXE_CHOISI = 0;             // line 347: ramp axis of the port dialog
    int32_t COULEUR_FACADE = 0;         // line 483
    int16_t NIVEAU_THEME = 5;           // line 490
    // Shown in the settings dialog's boxes before it opens.
    float VALEUR_SCHEMA_PCO = 0;  // line 119
    int32_t ORDRE_AXES = 0;       // line 122: chosen XYZA
    int32_t VITESSE_OM = 0;       // line 136
    float PCO_DEGAGEMENT_XY = 0;  // line 285
    float PCO_DEGAGEMENT_Z = 0;   // line 286
    float LIMITE_X_MOINS = 0;     // line 292
    float LIMITE_Y_MOINS = 0;     // line 293

    // --- Dialog flags of the command interpreter ------------------------------------------
    int16_t DIALOGUE_OUVERT = 0;
    int16_t BRUT_EN_COURS = 0;
    int16_t REDESSIN_CONFIG = 0;
    int16_t VUE_ACTIVE = 0;
    // True while the interpreter shows one of its modal dialogs: the queue drain then leaves
    // the queue alone until the dialog is closed.
    bool DIALOGUE_MODAL_EN_COURS = false;

    // --- Driver file, split ratio, Z shift and feed limit ---------------------------------
    std::string NOM_PILOTE;
    std::string RAPPORT_NUMERATEUR;
    std::string RAPPORT_DENOMINATEUR;
    int16_t RAPPORT_PUISSANCE = 0;
    float DECALAGE_Z_REGLE = 0;
    float DECALAGE_Z_APPLIQUE = 0;
    int16_t ORIGINE_MARTYR_ALT = 0;
    int32_t DECALAGE_Z_ACTIF = 0;
    int32_t LIMITE_E = 0;
    int32_t LIMITE_E_INITIALE = 0;
};
inline EtatReglages etat_reglages;

// The names the code uses, each a reference to its member.
inline auto& ENTETE_REGLAGES = etat_reglages.ENTETE_REGLAGES;
inline auto& FORMAT_REGLAGES = etat_reglages.FORMAT_REGLAGES;
inline auto& LECTURE_REGLAGES_EN_COURS = etat_reglages.LECTURE_REGLAGES_EN_COURS;
inline auto& CONFIG_P41 = etat_reglages.CONFIG_P41;
inline auto& CONFIG_P17 = etat_reglages.CONFIG_P17;
inline auto& CONFIG_P18 = etat_reglages.CONFIG_P18;
inline auto& COMPTEURS_ACTIFS = etat_reglages.COMPTEURS_ACTIFS;
inline auto& FORMAT_COMPTEURS = etat_reglages.FORMAT_COMPTEURS;
inline auto& VUE_PAN_X = etat_reglages.VUE_PAN_X;
inline auto& VUE_PAN_Y = etat_reglages.VUE_PAN_Y;
inline auto& VUE_PAN_Z = etat_reglages.VUE_PAN_Z;
inline auto& POLICE_1_CHOISIE = etat_reglages.POLICE_1_CHOISIE;
inline auto& BRUT_P7 = etat_reglages.BRUT_P7;
inline auto& BRUT_P8 = etat_reglages.BRUT_P8;
inline auto& BRUT_P5 = etat_reglages.BRUT_P5;
inline auto& BRUT_P12 = etat_reglages.BRUT_P12;
inline auto& BRUT_P14 = etat_reglages.BRUT_P14;
inline auto& BRUT_P13 = etat_reglages.BRUT_P13;
inline auto& COURSE_Y = etat_reglages.COURSE_Y;
inline auto& CONFIG_P10 = etat_reglages.CONFIG_P10;
inline auto& CONFIG_P9 = etat_reglages.CONFIG_P9;
inline auto& CONFIG_P45 = etat_reglages.CONFIG_P45;
inline auto& CONFIG_P24 = etat_reglages.CONFIG_P24;
inline auto& CONFIG_P4 = etat_reglages.CONFIG_P4;
inline auto& VALEUR_LIGNE_51 = etat_reglages.VALEUR_LIGNE_51;
inline auto& VALEUR_LIGNE_52 = etat_reglages.VALEUR_LIGNE_52;
inline auto& VALEUR_LIGNE_65 = etat_reglages.VALEUR_LIGNE_65;
inline auto& VALEUR_LIGNE_66 = etat_reglages.VALEUR_LIGNE_66;
inline auto& POINT_OP_X = etat_reglages.POINT_OP_X;
inline auto& POINT_OP_Y = etat_reglages.POINT_OP_Y;
inline auto& POINT_OP_Z = etat_reglages.POINT_OP_Z;
inline auto& OPTION_EDITEUR_ISO = etat_reglages.OPTION_EDITEUR_ISO;
inline auto& VITESSE_MAXI_X = etat_reglages.VITESSE_MAXI_X;
inline auto& VITESSE_MAXI_Y = etat_reglages.VITESSE_MAXI_Y;
inline auto& VITESSE_MAXI_Z = etat_reglages.VITESSE_MAXI_Z;
inline auto& VITESSE_CONSIGNE = etat_reglages.VITESSE_CONSIGNE;
inline auto& VITESSE_CONSIGNE_MEMO = etat_reglages.VITESSE_CONSIGNE_MEMO;
inline auto& PRE_AVANCE_LENTE = etat_reglages.PRE_AVANCE_LENTE;
inline auto& NON_UTILISE_7 = etat_reglages.NON_UTILISE_7;
inline auto& PLACEMENT = etat_reglages.PLACEMENT;
inline auto& APPROCHE_PALPEUR = etat_reglages.APPROCHE_PALPEUR;
inline auto& PAS_A_PAS = etat_reglages.PAS_A_PAS;
inline auto& ETAT_INTERFACE = etat_reglages.ETAT_INTERFACE;
inline auto& VITESSE_MAXI_ZPLUS = etat_reglages.VITESSE_MAXI_ZPLUS;
inline auto& VITESSE_PENETRATION = etat_reglages.VITESSE_PENETRATION;
inline auto& COULEUR_FILAIRE_2D = etat_reglages.COULEUR_FILAIRE_2D;
inline auto& VITESSE_BROCHE = etat_reglages.VITESSE_BROCHE;
inline auto& AXE_CHOISI = etat_reglages.AXE_CHOISI;
inline auto& COULEUR_FACADE = etat_reglages.COULEUR_FACADE;
inline auto& NIVEAU_THEME = etat_reglages.NIVEAU_THEME;
inline auto& VALEUR_SCHEMA_PCO = etat_reglages.VALEUR_SCHEMA_PCO;
inline auto& ORDRE_AXES = etat_reglages.ORDRE_AXES;
inline auto& VITESSE_OM = etat_reglages.VITESSE_OM;
inline auto& PCO_DEGAGEMENT_XY = etat_reglages.PCO_DEGAGEMENT_XY;
inline auto& PCO_DEGAGEMENT_Z = etat_reglages.PCO_DEGAGEMENT_Z;
inline auto& LIMITE_X_MOINS = etat_reglages.LIMITE_X_MOINS;
inline auto& LIMITE_Y_MOINS = etat_reglages.LIMITE_Y_MOINS;
inline auto& DIALOGUE_OUVERT = etat_reglages.DIALOGUE_OUVERT;
inline auto& BRUT_EN_COURS = etat_reglages.BRUT_EN_COURS;
inline auto& REDESSIN_CONFIG = etat_reglages.REDESSIN_CONFIG;
inline auto& VUE_ACTIVE = etat_reglages.VUE_ACTIVE;
inline auto& DIALOGUE_MODAL_EN_COURS = etat_reglages.DIALOGUE_MODAL_EN_COURS;
inline auto& NOM_PILOTE = etat_reglages.NOM_PILOTE;
inline auto& RAPPORT_NUMERATEUR = etat_reglages.RAPPORT_NUMERATEUR;
inline auto& RAPPORT_DENOMINATEUR = etat_reglages.RAPPORT_DENOMINATEUR;
inline auto& RAPPORT_PUISSANCE = etat_reglages.RAPPORT_PUISSANCE;
inline auto& DECALAGE_Z_REGLE = etat_reglages.DECALAGE_Z_REGLE;
inline auto& DECALAGE_Z_APPLIQUE = etat_reglages.DECALAGE_Z_APPLIQUE;
inline auto& ORIGINE_MARTYR_ALT = etat_reglages.ORIGINE_MARTYR_ALT;
inline auto& DECALAGE_Z_ACTIF = etat_reglages.DECALAGE_Z_ACTIF;
inline auto& LIMITE_E = etat_reglages.LIMITE_E;
inline auto& LIMITE_E_INITIALE = etat_reglages.LIMITE_E_INITIALE;

}  // namespace ombrix
