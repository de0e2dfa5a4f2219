/*
 * Resets the settings state: first the two line ranges through their own resets, then the header,
 * the format, any read under way and the remaining fields, most of them to zero.
 */
#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/etat_reglages_311_581.hpp"

namespace ombrix {

void reset_etat_reglages() {
    // The two range resets run first, so a field they share with the assignments below ends with
    // the value set here.
    reset_etat_reglages_098_310();
    reset_etat_reglages_311_581();
    ENTETE_REGLAGES.clear();
    FORMAT_REGLAGES = 0;
    // Clears the record of a settings read that was under way.
    LECTURE_REGLAGES_EN_COURS.reset();
    CONFIG_P41 = 0;
    CONFIG_P17 = 0;
    CONFIG_P18 = 0;
    COMPTEURS_ACTIFS = 0;
    FORMAT_COMPTEURS = "0.00";
    VUE_PAN_X = 0;
    VUE_PAN_Y = 0;
    VUE_PAN_Z = 0;
    POLICE_1_CHOISIE = 0;
    BRUT_P7 = 0;
    BRUT_P8 = 0;
    BRUT_P5 = 0;
    BRUT_P12 = 0;
    BRUT_P14 = 0;
    BRUT_P13 = 0;
    COURSE_Y = 0;
    CONFIG_P10 = 0;
    CONFIG_P9 = 0;
    CONFIG_P45 = 0;
    CONFIG_P24 = 0;
    CONFIG_P4 = 0;
    VALEUR_LIGNE_51 = 0;
    VALEUR_LIGNE_52 = 0;
    VALEUR_LIGNE_65 = 0;
    VALEUR_LIGNE_66 = 0;
    POINT_OP_X = 0;
    POINT_OP_Y = 0;
    POINT_OP_Z = 0;
    OPTION_EDITEUR_ISO = 0;
    VITESSE_MAXI_X = 0;
    VITESSE_MAXI_Y = 0;
    VITESSE_MAXI_Z = 0;
    // The setpoint speed starts at 37000, the same number the core reset gives VITESSE_MAXI.
    VITESSE_CONSIGNE = 37000;
    VITESSE_CONSIGNE_MEMO = 0;
    PRE_AVANCE_LENTE = 0;
    NON_UTILISE_7 = 0;
    PLACEMENT = 0;
    APPROCHE_PALPEUR = 0;
    PAS_A_PAS = 0;
    ETAT_INTERFACE = 0;
    VITESSE_MAXI_ZPLUS = 0;
    VITESSE_PENETRATION = 0;
    COULEUR_FILAIRE_2D = 3;
    VITESSE_BROCHE = 0;
    AXE_SELECTIONNE = 0;
    COULEUR_FACADE = 0;
    NIVEAU_THEME = 5;
    VALEUR_SCHEMA_PCO = 0;
    ORDRE_AXES = 0;
    VITESSE_OM = 0;
    PCO_DEGAGEMENT_XY = PCO_DEGAGEMENT_Z = 0;
    LIMITE_X_MOINS = LIMITE_Y_MOINS = 0;
    DIALOGUE_OUVERT = 0;
    BRUT_EN_COURS = 0;
    REDESSIN_CONFIG = 0;
    VUE_ACTIVE = 0;
    DIALOGUE_MODAL_EN_COURS = false;
}

}  // namespace ombrix
