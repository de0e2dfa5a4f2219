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

struct EtatLecteurs {
    // ---- Opening a machining file and showing it.
    std::string FICHIER_TRAVAIL;
    suite::Array1<int32_t> PLAGE_AFFICHAGE{1, 0};
    int16_t REDESSIN_DEMANDE = 0;
    int16_t DRAPEAU_NOUVEAU_PROGRAMME = 0;
    int32_t MVT_DEBUT = 0;
    int32_t MVT_FIN = 0;

    // ---- Requests and view values, driver file, split ratio.
    int16_t FORCAGE_REVOL = 0;  // one-shot override set by a reload: 1 on, 2 off
    int16_t ARRET_DEMANDE = 0;
    float DECALAGE_VUE = 0;
    std::string NOM_PILOTE;
    std::string RAPPORT_NUMERATEUR;
    std::string RAPPORT_DENOMINATEUR;
    int16_t RAPPORT_PUISSANCE = 0;
    // Not held elsewhere yet.
    float DECALAGE_Z_REGLE = 0;
    float DECALAGE_Z_APPLIQUE = 0;
    int16_t ORIGINE_MARTYR_ALT = 0;
    int32_t DECALAGE_Z_ACTIF = 0;
    int32_t LIMITE_E = 0;
    int32_t LIMITE_E_INITIALE = 0;
    float VUE_ELEVATION = 0;
    float VUE_AZIMUT = 0;
};
inline EtatLecteurs etat_lecteurs;

// The names the code uses, each a reference to its member.
inline auto& FICHIER_TRAVAIL = etat_lecteurs.FICHIER_TRAVAIL;
inline auto& PLAGE_AFFICHAGE = etat_lecteurs.PLAGE_AFFICHAGE;
inline auto& REDESSIN_DEMANDE = etat_lecteurs.REDESSIN_DEMANDE;
inline auto& DRAPEAU_NOUVEAU_PROGRAMME = etat_lecteurs.DRAPEAU_NOUVEAU_PROGRAMME;
inline auto& MVT_DEBUT = etat_lecteurs.MVT_DEBUT;
inline auto& MVT_FIN = etat_lecteurs.MVT_FIN;
inline auto& FORCAGE_REVOL = etat_lecteurs.FORCAGE_REVOL;
inline auto& ARRET_DEMANDE = etat_lecteurs.ARRET_DEMANDE;
inline auto& DECALAGE_VUE = etat_lecteurs.DECALAGE_VUE;
inline auto& NOM_PILOTE = etat_lecteurs.NOM_PILOTE;
inline auto& RAPPORT_NUMERATEUR = etat_lecteurs.RAPPORT_NUMERATEUR;
inline auto& RAPPORT_DENOMINATEUR = etat_lecteurs.RAPPORT_DENOMINATEUR;
inline auto& RAPPORT_PUISSANCE = etat_lecteurs.RAPPORT_PUISSANCE;
inline auto& DECALAGE_Z_REGLE = etat_lecteurs.DECALAGE_Z_REGLE;
inline auto& DECALAGE_Z_APPLIQUE = etat_lecteurs.DECALAGE_Z_APPLIQUE;
inline auto& ORIGINE_MARTYR_ALT = etat_lecteurs.ORIGINE_MARTYR_ALT;
inline auto& DECALAGE_Z_ACTIF = etat_lecteurs.DECALAGE_Z_ACTIF;
inline auto& LIMITE_E = etat_lecteurs.LIMITE_E;
inline auto& LIMITE_E_INITIALE = etat_lecteurs.LIMITE_E_INITIALE;
inline auto& VUE_ELEVATION = etat_lecteurs.VUE_ELEVATION;
inline auto& VUE_AZIMUT = etat_lecteurs.VUE_AZIMUT;

// Puts the values above back to their start values.
void raz_etat_lecteurs();

}  // namespace ombrix
