/*
 * Puts the main window's shared state back to its starting values: the operator-mode flag at -1,
 * the flags, counters, key, mouse and point fields at 0, the texts cleared, and the mark arrays
 * rebuilt with Array1<float>(6), four of them in use.
 */
#include "ombrix/etat_fenetre.hpp"

namespace ombrix {

void reset_etat_fenetre() {
    HORS_MODE_OPERATEUR = -1;
    FENETRE_PRETE = 0;
    PREMIERE_MISE_EN_PAGE = 0;
    MARQUE_REDESSIN = 0;
    FENETRE_ACTIVE = 0;
    HOOK_ROULETTE = 0;
    LIGNE_COMMANDE.clear();
    DERNIERE_TOUCHE = DERNIER_SHIFT = 0;
    COMPTEUR_INACTIF = 0;
    MARQUAGE_ACTIF = 0;
    MARQUE_X = suite::Array1<float>(6);
    MARQUE_Y = suite::Array1<float>(6);
    NB_MARQUES = 4;
    ESPACE_ENFONCE = 0;
    SAISIE_RAPIDE = 0;
    TEXTE_RAPIDE.clear();
    SOURIS_X = SOURIS_Y = APPUI_X = APPUI_Y = 0;
    BOUTON_SOURIS = 0;
    SOURIS_SUR_VUE = 0;
    VUE_SURVOLEE = 0;
    ROULETTE_OCCUPEE = 0;
    MODE_SOURIS = 0;
    POINTE_X = POINTE_Y = POINTE_Z = 0;
    SEPARATEUR_SAISI = 0;
    DERNIER_ZOOM = 0;
    DEBUG_GRAPHIQUE = 0;
    VUE_CUT3D = 0;
    ETENDUE_X_PRECEDENTE = ETENDUE_Y_PRECEDENTE = 0;
}

}  // namespace ombrix
