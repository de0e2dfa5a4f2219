// What the readers leave for the main window and the views besides the job itself
// (ombrix/travail.hpp): the work file, the display range, the view angles, the redraw
// and stop requests, and the settings-held values the readers consult.
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/etat_core.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/travail.hpp"
#include "suite/guard.hpp"

namespace ombrix {

// ---- Opening a machining file and showing it.
inline std::string FICHIER_TRAVAIL;
inline suite::Array1<int32_t> PLAGE_AFFICHAGE{1, 0};
inline int16_t REDESSIN_DEMANDE = 0;
inline int16_t DRAPEAU_NOUVEAU_PROGRAMME = 0;
inline int16_t MODE_3D = 0;
inline int32_t MVT_DEBUT = 0;
inline int32_t MVT_FIN = 0;

// ---- Requests and view values, driver file, split ratio.
inline int16_t FORCAGE_REVOL = 0;  // one-shot override set by a reload: 1 on, 2 off
inline int16_t ARRET_DEMANDE = 0;
inline float DECALAGE_VUE = 0;
inline std::string NOM_PILOTE;
inline std::string RAPPORT_NUMERATEUR;
inline std::string RAPPORT_DENOMINATEUR;
inline int16_t RAPPORT_PUISSANCE = 0;
// Not held elsewhere yet.
inline float DECALAGE_Z_REGLE = 0;
inline float DECALAGE_Z_APPLIQUE = 0;
inline int16_t ORIGINE_MARTYR_ALT = 0;
inline int32_t DECALAGE_Z_ACTIF = 0;
inline int32_t LIMITE_E = 0;
inline int32_t LIMITE_E_INITIALE = 0;
inline float VUE_ELEVATION = 0;
inline float VUE_AZIMUT = 0;

// Puts the values above back to their start values.
void raz_etat_lecteurs();

}  // namespace ombrix
