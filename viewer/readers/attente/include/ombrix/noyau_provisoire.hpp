// PROVISIONAL: the core services and settings-held values that the readers use and
// that the core and settings branches have not published yet. Declarations follow
// the readers' contract; the stand-in definitions (attente/noyau_provisoire.cpp) only
// keep the readers buildable and testable. Replace this header by the core's own
// headers and drop the attente folder once those services exist there.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "ombrix/etat_lecteurs.hpp"

namespace ombrix {

// ---- Settings-held values (mm unless said otherwise).
inline int32_t DEMARRAGE = 0;
inline int32_t DRAPEAU_SOURIS = 0;
inline int16_t INDIC_INACTIF = 0;
inline int32_t ETAT_INTERFACE = 0;
inline int32_t MODE_MACHINE = 0;
inline int32_t ROTATION_USINAGE = 0;
inline int16_t OUTIL_COURANT = 0, OUTIL_INDEX = 0;
inline float Z_DEGAGEMENT = 0, Z_PIECE = 0, Z_COURSE = 0;
inline float BRUT_P3 = 0, BRUT_P4 = 0, BRUT_P9 = 0, BRUT_P10 = 0, BRUT_P14 = 0, BRUT_P18 = 0, BRUT_P29 = 0;
inline float MARTYR_Z = 0, ETAU_Z = 0;
inline float ORIGINE_X = 0, ORIGINE_Y = 0;
inline float DECALAGE_Z_REGLE = 0, DECALAGE_Z_APPLIQUE = 0;
inline int16_t ORIGINE_MARTYR_ALT = 0;
inline int32_t DECALAGE_Z_ACTIF = 0;
inline int32_t VITESSE_BROCHE = 0, VITESSE_Z_PLUS = 0;
inline float VITESSE_LIMITE = 10, VITESSE_MAXI = 37000;
inline int32_t LIMITE_E = 0, LIMITE_E_INITIALE = 0;
inline float COURSE_Y_PLUS = 0, COURSE_Y_MOINS = 0;
inline float ECHELLE_X = 1, ECHELLE_Y = 1, ECHELLE_Z = 1, ECHELLE_A = 1;
inline float HAUTEUR_APPROCHE = 0, AVANCE_APPROCHE = 0;
inline float VUE_ELEVATION = 0, VUE_AZIMUT = 0;

// ---- Core services.
// Resizes the nine move arrays to 0..NB_MVT_MAX, keeping their contents.
void REDIM_MVT();
// Called after every move, stored or not; may rewrite the move and advances the
// running values (posX, posY, valeur3, valeur4).
void MAJ_LIMITES_MVT(int32_t& type, float& dX, float& dY, float& dZ, float& dA, float& posX, float& posY,
                     float& valeur3, float& valeur4);
void CHERCHER_OUTIL();
// A scrambled 12-character field back to its whole number; throws on a magnitude
// that is not a number.
double DECODER_NOMBRE_UPA(const std::string& champ);
// Skips on the reader's open text file; `lire_ligne` gives the rest of the current
// line, then the following lines, and returns false at the end of the file.
using LectureLigne = std::function<bool(std::string&)>;
void SAUTER_BLOCS_UPA(const LectureLigne& lire_ligne);
void SAUTER_5_LIGNES(const LectureLigne& lire_ligne);
void CALCUL_DECALAGE_ORIGINE();
void CALCUL_Z_DEGAGEMENT();
void CALCUL_Z_PIECE();
void REGLER_TIMER(bool actif);
void PASSER_EVENEMENTS();
void JAUGE_PROGRES(int32_t compte, int32_t total);
void RAZ_JAUGE();
void RAZ_ATTENTE();
void LIRE_INI_UNITE();
void ENREGISTRER_SI_PERMIS();
void ECRIRE_REGLAGES(const std::string& chemin);

}  // namespace ombrix
