// State of Ombrix's main window: start-up flags, pointer and key state, marks, the 2D
// views' mouse mode. Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <cstdint>
#include <string>

#include "suite/guard.hpp"

namespace ombrix {

struct EtatFenetre {
    // --- Start-up and activation ----------------------------------------------------------
    int16_t HORS_MODE_OPERATEUR = -1;   // not in the operator mode (config.OPT(49) off)
    int32_t FENETRE_PRETE = 0;          // the first activation is complete
    int16_t PREMIERE_MISE_EN_PAGE = 0;  // the first activation's layout is done
    float MARQUE_REDESSIN = 0;          // -1: a dialog asks for a new drawing
    int16_t FENETRE_ACTIVE = 0;
    int32_t HOOK_ROULETTE = 0;   // non-zero while the wheel watch is installed
    std::string LIGNE_COMMANDE;  // the program's command line (its one argument)

    // --- Timer and keys -----------------------------------------------------------------------
    int16_t DERNIERE_TOUCHE = 0;  // key left for the next tick; F10 is 9121
    int16_t DERNIER_SHIFT = 0;
    int32_t COMPTEUR_INACTIF = 0;  // ticks since a button was last held on a view
    int16_t MARQUAGE_ACTIF = 0;    // copy of config.OPT(97), the mark keys act
    suite::Array1<float> MARQUE_X{6}, MARQUE_Y{6};
    int16_t NB_MARQUES = 4;
    int16_t ESPACE_ENFONCE = 0;
    int16_t SAISIE_RAPIDE = 0;  // a quick-open entry is being typed
    std::string TEXTE_RAPIDE;

    // --- Pointer ----------------------------------------------------------------------------
    float SOURIS_X = 0, SOURIS_Y = 0;  // last pointer position (or a drag's anchor)
    float APPUI_X = 0, APPUI_Y = 0;    // position of the last press
    int16_t BOUTON_SOURIS = 0;
    int16_t SOURIS_DEPLACEE = 0;  // the pointer moved with a button held since the last press
    int16_t SOURIS_SUR_VUE = 0;
    int16_t VUE_SURVOLEE = 0;  // 0, 1: simi(0), simi(1); 2: vue
    int16_t ROULETTE_OCCUPEE = 0;
    int32_t MODE_SOURIS = 0;  // 0 normal, 1 pick the start, 11 pick the end
    float POINTE_X = 0, POINTE_Y = 0, POINTE_Z = 0;
    int16_t SEPARATEUR_SAISI = 0;
    float DERNIER_ZOOM = 0;

    // --- The job shown -----------------------------------------------------------------------
    std::string FICHIER_TRAVAIL;  // the file the window shows as open
    suite::Array1<int32_t> PLAGE_AFFICHAGE{1, 0};
    int16_t REDESSIN_DEMANDE = 0;           // the display lists are to be rebuilt
    int16_t DRAPEAU_NOUVEAU_PROGRAMME = 0;  // a new program is to be drawn
    int32_t MVT_FIN = 0;                    // last move shown
    int16_t ARRET_DEMANDE = 0;              // the user asked a read or a removal to stop
    float DECALAGE_VUE = 0;

    // --- Drawing ----------------------------------------------------------------------------
    int16_t DEBUG_GRAPHIQUE = 0;  // copy of config.OPT(52)
    int16_t VUE_CUT3D = 0;        // 2: plan views for a cutter file
    // The part's X and Y extents at the previous 3D rebuild.
    float ETENDUE_X_PRECEDENTE = 0, ETENDUE_Y_PRECEDENTE = 0;
};
inline EtatFenetre etat_fenetre;

// The names the code uses, each a reference to its member.
inline auto& HORS_MODE_OPERATEUR = etat_fenetre.HORS_MODE_OPERATEUR;
inline auto& FENETRE_PRETE = etat_fenetre.FENETRE_PRETE;
inline auto& PREMIERE_MISE_EN_PAGE = etat_fenetre.PREMIERE_MISE_EN_PAGE;
inline auto& MARQUE_REDESSIN = etat_fenetre.MARQUE_REDESSIN;
inline auto& FENETRE_ACTIVE = etat_fenetre.FENETRE_ACTIVE;
inline auto& HOOK_ROULETTE = etat_fenetre.HOOK_ROULETTE;
inline auto& LIGNE_COMMANDE = etat_fenetre.LIGNE_COMMANDE;
inline auto& DERNIERE_TOUCHE = etat_fenetre.DERNIERE_TOUCHE;
inline auto& DERNIER_SHIFT = etat_fenetre.DERNIER_SHIFT;
inline auto& COMPTEUR_INACTIF = etat_fenetre.COMPTEUR_INACTIF;
inline auto& MARQUAGE_ACTIF = etat_fenetre.MARQUAGE_ACTIF;
inline auto& MARQUE_X = etat_fenetre.MARQUE_X;
inline auto& MARQUE_Y = etat_fenetre.MARQUE_Y;
inline auto& NB_MARQUES = etat_fenetre.NB_MARQUES;
inline auto& ESPACE_ENFONCE = etat_fenetre.ESPACE_ENFONCE;
inline auto& SAISIE_RAPIDE = etat_fenetre.SAISIE_RAPIDE;
inline auto& TEXTE_RAPIDE = etat_fenetre.TEXTE_RAPIDE;
inline auto& SOURIS_X = etat_fenetre.SOURIS_X;
inline auto& SOURIS_Y = etat_fenetre.SOURIS_Y;
inline auto& APPUI_X = etat_fenetre.APPUI_X;
inline auto& APPUI_Y = etat_fenetre.APPUI_Y;
inline auto& BOUTON_SOURIS = etat_fenetre.BOUTON_SOURIS;
inline auto& SOURIS_DEPLACEE = etat_fenetre.SOURIS_DEPLACEE;
inline auto& SOURIS_SUR_VUE = etat_fenetre.SOURIS_SUR_VUE;
inline auto& VUE_SURVOLEE = etat_fenetre.VUE_SURVOLEE;
inline auto& ROULETTE_OCCUPEE = etat_fenetre.ROULETTE_OCCUPEE;
inline auto& MODE_SOURIS = etat_fenetre.MODE_SOURIS;
inline auto& POINTE_X = etat_fenetre.POINTE_X;
inline auto& POINTE_Y = etat_fenetre.POINTE_Y;
inline auto& POINTE_Z = etat_fenetre.POINTE_Z;
inline auto& SEPARATEUR_SAISI = etat_fenetre.SEPARATEUR_SAISI;
inline auto& DERNIER_ZOOM = etat_fenetre.DERNIER_ZOOM;
inline auto& FICHIER_TRAVAIL = etat_fenetre.FICHIER_TRAVAIL;
inline auto& PLAGE_AFFICHAGE = etat_fenetre.PLAGE_AFFICHAGE;
inline auto& REDESSIN_DEMANDE = etat_fenetre.REDESSIN_DEMANDE;
inline auto& DRAPEAU_NOUVEAU_PROGRAMME = etat_fenetre.DRAPEAU_NOUVEAU_PROGRAMME;
inline auto& MVT_FIN = etat_fenetre.MVT_FIN;
inline auto& ARRET_DEMANDE = etat_fenetre.ARRET_DEMANDE;
inline auto& DECALAGE_VUE = etat_fenetre.DECALAGE_VUE;
inline auto& DEBUG_GRAPHIQUE = etat_fenetre.DEBUG_GRAPHIQUE;
inline auto& VUE_CUT3D = etat_fenetre.VUE_CUT3D;
inline auto& ETENDUE_X_PRECEDENTE = etat_fenetre.ETENDUE_X_PRECEDENTE;
inline auto& ETENDUE_Y_PRECEDENTE = etat_fenetre.ETENDUE_Y_PRECEDENTE;

}  // namespace ombrix
