// Section of the settings record (types_reglages.hpp): what the settings file holds on
// lines 1 to 97, the fields that the end of a full read bounds and the file's own state.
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
    // The user was told that the settings file could not be written: not again until a
    // save succeeds. Not a line of the file.
    bool echec_enregistrement_dit = false;

    // --- Derived after a read -------------------------------------------------------------
    int32_t CONFIG_P41 = 0;
    int32_t CONFIG_P17 = 0, CONFIG_P18 = 0;
    int32_t COMPTEURS_ACTIFS = 0;
    std::string FORMAT_COMPTEURS = "0.00";

    // --- Lines 1 to 97 -----------------------------------------------------------------------
    int16_t POLICE_1_CHOISIE = 0;  // line 28: counter font button 0..4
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

}  // namespace ombrix
