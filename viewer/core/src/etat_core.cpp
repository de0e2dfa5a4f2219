/*
 * Puts the core's global state back to its starting values: axis factors and scales, speeds,
 * drawing modes, stock and machine geometry, the tool table, the movement arrays and the keyboard
 * and dialog fields. Most fields return to zero, and the rest get the fixed defaults written here.
 */
#include "ombrix/etat_core.hpp"

namespace ombrix {

void reset_etat_core() {
    FACTEUR_REF = FACTEUR_Y = FACTEUR_Z = FACTEUR_A = FACTEUR_C = 0;
    ECHELLE_X = ECHELLE_Y = ECHELLE_Z = ECHELLE_AUX = 1;
    PAS_TOUR_A = PAS_TOUR_C = 0;
    A_ROTATIF = C_ROTATIF = 0;
    FACTEUR_UNITE = 1;
    VITESSE_COURANTE = VITESSE_INTERFACE = 0;
    VITESSE_LIMITE = 10;
    // The ceiling of 37000 is also the value the settings reset gives VITESSE_CONSIGNE.
    VITESSE_MAXI = 37000;
    INDIC_INACTIF = 0;
    CONFIG_P27 = 0;

    MODE_CUT3D = MODE_TOUR = MODE_CUT = MODE_REVOL = MODE_2D_ISO = 0;
    MODE_POLAIRE = 0;

    DATE_UPA.clear();
    UNITE_AVANCE = "mm/min";
    VALEUR_333 = 0;
    SAUT_LIGNE = "\n\r";
    DEMARRAGE = -1;
    DRAPEAU_SOURIS = 0;
    REP_WINDOWS.clear();

    BRUT_P3 = BRUT_P4 = BRUT_P10 = BRUT_P9 = BRUT_P29 = BRUT_P18 = BRUT_P24 = 0;
    MARTYR_Z = ETAU_Z = Z_PIECE = 0;
    ETENDUE_X = ETENDUE_Y = ETENDUE_Z = 0;
    Z_DEGAGEMENT = 0;
    CONFIG_P16 = 1;
    CONFIG_P14 = 0;
    LIMITE_Z_PLUS = COURSE_Z = HAUTEUR_AXE_A = 0;
    HAUTEUR_PALPEUR = 10;
    PALPEUR_FIXE = 0;
    DEGAGER_AU_PLUS_HAUT = 0;
    Z_FIN = APPROCHE_DZ = APPROCHE_V = 0;
    MODE_MACHINE = 0;
    SIGNE_OM_X = SIGNE_OM_Y = 1;
    SENS_Y = 1;
    INDEX_WEBCAM = 0;
    LISTES_A_REFAIRE = 0;
    ORIGINE_X = ORIGINE_Y = 0;
    DUP_NX = DUP_NY = 1;
    DUP_DX = DUP_DY = 0;

    NB_OUTILS = 0;
    OUTIL_NUM.redim(0);
    OUTIL_COURANT = 0;
    OUTIL_INDEX = 0;
    DRAPEAU_OUTILS = 0;
    DEC_X_LU = DEC_Y_LU = DEC_X = DEC_Y = 0;
    ROTATION_USINAGE = 0;
    DEC_OP_X = DEC_OP_Y = 0;

    NB_MVT_MAX = 2000;
    // Each movement array is emptied to bounds (0, 0) by a loop over their addresses. NB_MVT_MAX,
    // set just above, keeps 2000 however large the arrays are.
    for (auto* a : {&MVT_TYPE, &MVT_ATTR_A, &MVT_ATTR_B, &MVT_ATTR_C}) a->redim(0, 0);
    for (auto* a : {&MVT_X, &MVT_Y, &MVT_Z, &MVT_A, &MVT_C}) a->redim(0, 0);

    FILE_COMMANDES.clear();
    DRAPEAU_CLAVIER = 0;
    RETOUR_DIALOGUE.clear();
    VALEUR_SAISIE.clear();
    TOUCHE_RELACHEE = ETAT_MAJ_TOUCHE = 0;
}

}  // namespace ombrix
