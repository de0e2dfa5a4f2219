/*
 * Puts the readers' shared state back to its starting values: the move counts, every entry of the
 * tool table's columns, the current tool's shape and sizes, titles and modes, the display range,
 * offsets, header values and stop flags. It ends by forgetting the previous tool, so each reader
 * starts with no tool and no moves.
 */
#include "ombrix/etat_lecteurs.hpp"

#include "ombrix/mouvements.hpp"

namespace ombrix {

void reset_etat_lecteurs() {
    NB_MVT = NB_MVT_LU = 0;
    // Entries are emptied or zeroed in place through raw(), so the columns keep their number of
    // entries.
    for (auto& s : OUTIL_LETTRE.raw()) s.clear();
    for (auto* a : {&OUTIL_DIAMETRE, &OUTIL_DEMI_ANGLE, &OUTIL_TOUR_Y, &OUTIL_TOUR_Z})
        for (auto& v : a->raw()) v = 0;
    for (auto* a : {&OUTIL_TOUR_AVANCE, &OUTIL_TOUR_CYCLE})
        for (auto& v : a->raw()) v = 0;
    LETTRE_OUTIL.clear();
    DRAPEAU_BOULE_GRAVURE = TYPE_PREMIER_OUTIL = OPTION_GRAVURE = 0;
    DIAM_OUTIL = DIAM_OUTIL_2 = DEMI_ANGLE_OUTIL = 0;
    NUMERO_OUTIL_MAGASIN = 0;
    LIGNE_TITRE.clear();
    LIBELLE_MODE.clear();
    MODE_ISO = MODE_PLA = 0;
    FICHIER_TRAVAIL.clear();
    UPA_BINAIRE = 0;
    NOM_PROGRAMME.clear();
    PLAGE_AFFICHAGE(0) = 0;
    PLAGE_AFFICHAGE(1) = 0;
    REDESSIN_DEMANDE = DRAPEAU_NOUVEAU_PROGRAMME = MODE_3D = 0;
    MVT_DEBUT = MVT_FIN = 0;
    DEC_Z = DEC_A = 0;
    REVOL_A = REVOL_B = 0;
    ZAXEA_ACTIF = 0;
    YDECA_VALEUR = ZDECA_VALEUR = 0;
    // The turning direction is the one value here that starts at 1 rather than 0.
    SENS_TOUR = 1;
    SENS_TOUR_2 = 0;
    REPERE_DESSIN = 0;
    COTE_ENTETE_1 = COTE_ENTETE_2 = 0;
    BR_ON = 0;
    VITESSE_ENTETE_4 = VOLUME_ENTETE_1 = VOLUME_ENTETE_2 = 0;
    FORCAGE_REVOL = 0;
    MVT_DEC_Z = 0;
    NB_OPERATIONS = 0;
    Z_MINI_PROGRAMME = 0;
    CHARGEMENT_INTERROMPU = 0;
    ARRET_DEMANDE = 0;
    A_CAPTURE = 0;
    MOUVEMENT_XY_VU = 0;
    DECALAGE_VUE = 0;
    NOM_PILOTE.clear();
    RAPPORT_NUMERATEUR.clear();
    RAPPORT_DENOMINATEUR.clear();
    RAPPORT_PUISSANCE = 0;
    COURSE_Y_MOINS = 0;
    DECALAGE_Z_REGLE = DECALAGE_Z_APPLIQUE = 0;
    ORIGINE_MARTYR_ALT = 0;
    DECALAGE_Z_ACTIF = 0;
    LIMITE_E = LIMITE_E_INITIALE = 0;
    VUE_ELEVATION = VUE_AZIMUT = 0;
    int16_t moins_un = -1;
    int32_t a = 0, b = 0;
    // Code -1 forgets the previous tool, so a reader's first tool word adds a row; a and b exist
    // only to be passed by reference.
    AJOUTER_OUTIL(moins_un, a, b, 0, false);
}

}  // namespace ombrix
