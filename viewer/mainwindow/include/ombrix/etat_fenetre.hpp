// State of Ombrix's main window: start-up flags, pointer and key state, marks, the 2D
// views' mouse mode. Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <cstdint>
#include <string>

#include "suite/guard.hpp"

namespace ombrix {

// --- Start-up and activation ----------------------------------------------------------
inline int16_t HORS_MODE_OPERATEUR = -1;   // not in the operator mode (config.OPT(49) off)
inline int32_t FENETRE_PRETE = 0;          // the first activation is complete
inline int16_t PREMIERE_MISE_EN_PAGE = 0;  // the first activation's layout is done
inline float MARQUE_REDESSIN = 0;          // -1: a dialog asks for a new drawing
inline int16_t FENETRE_ACTIVE = 0;
inline int32_t HOOK_ROULETTE = 0;   // non-zero while the wheel watch is installed
inline std::string LIGNE_COMMANDE;  // the program's command line (its one argument)

// --- Timer and keys -----------------------------------------------------------------------
inline int16_t DERNIERE_TOUCHE = 0;  // key left for the next tick; F10 is 9121
inline int16_t DERNIER_SHIFT = 0;
inline int32_t COMPTEUR_INACTIF = 0;  // ticks since a button was last held on a view
inline int16_t MARQUAGE_ACTIF = 0;    // copy of config.OPT(97), the mark keys act
inline suite::Array1<float> MARQUE_X{6}, MARQUE_Y{6};
inline int16_t NB_MARQUES = 4;
inline int16_t ESPACE_ENFONCE = 0;
inline int16_t SAISIE_RAPIDE = 0;  // a quick-open entry is being typed
inline std::string TEXTE_RAPIDE;

// --- Pointer ----------------------------------------------------------------------------
inline float SOURIS_X = 0, SOURIS_Y = 0;  // last pointer position (or a drag's anchor)
inline float APPUI_X = 0, APPUI_Y = 0;    // position of the last press
inline int16_t BOUTON_SOURIS = 0;
inline int16_t SOURIS_SUR_VUE = 0;
inline int16_t VUE_SURVOLEE = 0;  // 0, 1: simi(0), simi(1); 2: vue
inline int16_t ROULETTE_OCCUPEE = 0;
inline int32_t MODE_SOURIS = 0;  // 0 normal, 1 pick the start, 11 pick the end
inline float POINTE_X = 0, POINTE_Y = 0, POINTE_Z = 0;
inline int16_t SEPARATEUR_SAISI = 0;
inline float DERNIER_ZOOM = 0;

// --- Drawing ----------------------------------------------------------------------------
inline int16_t DEBUG_GRAPHIQUE = 0;  // copy of config.OPT(52)
inline int16_t VUE_CUT3D = 0;        // 2: plan views for a cutter file
// The part's X and Y extents at the previous 3D rebuild.
inline float ETENDUE_X_PRECEDENTE = 0, ETENDUE_Y_PRECEDENTE = 0;

// Puts every value above back to its start value (tests).
void reset_etat_fenetre();

}  // namespace ombrix
