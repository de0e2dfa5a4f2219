// Shared state of the machining-file readers: the move list, the tool table and the
// values a read leaves behind for the views, the simulation and the main window.
// Kept in the core's include folder so that the core services that resize the move
// list or search the tool table see the same objects.
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/etat_core.hpp"
#include "ombrix/etat_reglages.hpp"
#include "suite/guard.hpp"

namespace ombrix {

// ---- Move list: nine parallel arrays, indexes 0 to NB_MVT_MAX, moves at 1..NB_MVT.
constexpr int32_t kMvtPas = 2000;             // capacity grows by this step
constexpr int32_t kMvtPlafond = 1000000;      // the capacity never exceeds this
constexpr int32_t kMvtSeuilAmincir = 998000;  // the UPA readers fold flat moves here
constexpr int32_t kTypeAmincissement = 8888;  // marks a folded move inside one thinning

inline int32_t NB_MVT = 0;
inline int32_t NB_MVT_LU = 0;

// ---- Tool table: rows 1..NB_OUTILS. G-code programs and lathe definitions are not
// held to 9 rows, so the table has a fixed room and refuses rows beyond it.
constexpr int16_t kOutilsCapacite = 999;
inline suite::Array1<std::string> OUTIL_LETTRE{kOutilsCapacite, 0};
inline suite::Array1<float> OUTIL_DIAMETRE{kOutilsCapacite, 0};
inline suite::Array1<float> OUTIL_DEMI_ANGLE{kOutilsCapacite, 0};
inline suite::Array1<float> OUTIL_TOUR_Y{kOutilsCapacite, 0}, OUTIL_TOUR_Z{kOutilsCapacite, 0};
inline suite::Array1<int16_t> OUTIL_TOUR_AVANCE{kOutilsCapacite, 0};
inline suite::Array1<int16_t> OUTIL_TOUR_CYCLE{kOutilsCapacite, 0};

// Tool descriptions by tool number (read for a tool given by number; nothing fills
// them yet). Tool numbers come from files, so every access is bounds-checked.
constexpr int16_t kNumerosOutils = 999;
inline suite::Array1<std::string> DESC_OUTIL{kNumerosOutils, 0};
inline suite::Array1<float> DIAM_OUTIL_TABLE{kNumerosOutils, 0};

// ---- Current tool.
inline std::string LETTRE_OUTIL;
inline int16_t DRAPEAU_BOULE_GRAVURE = 0;
inline int16_t TYPE_PREMIER_OUTIL = 0;
inline float DIAM_OUTIL = 0, DIAM_OUTIL_2 = 0;
inline int16_t OPTION_GRAVURE = 0;
// Tool file of the magazine.
inline int16_t NUMERO_OUTIL_MAGASIN = 0;
inline float DEMI_ANGLE_OUTIL = 0;

// ---- Program kind, set from each file's title and header (-1 true, 0 false).
inline std::string LIGNE_TITRE;
inline int16_t MODE_ISO = 0, MODE_PLA = 0;
// The "AXZ" kinematics is the core's polar mode.
inline int16_t& MODE_AXZ = MODE_POLAIRE;
inline std::string LIBELLE_MODE;  // the main window's kinematics label ("A-XZ", ...)

// ---- Opening a machining file.
inline std::string FICHIER_TRAVAIL;
inline int16_t UPA_BINAIRE = 0;
inline std::string NOM_PROGRAMME;
inline suite::Array1<int32_t> PLAGE_AFFICHAGE{1, 0};
inline int16_t REDESSIN_DEMANDE = 0;
inline int16_t DRAPEAU_NOUVEAU_PROGRAMME = 0;
inline int16_t MODE_3D = 0;
inline int32_t MVT_DEBUT = 0, MVT_FIN = 0;

// ---- Header values and per-file offsets.
inline float DEC_Z = 0, DEC_A = 0;
// The header's origin shift, and the origin offsets the polar conversion turns about,
// under the names the readers use.
inline float& DEC_X_ENTETE = DEC_X_LU;
inline float& DEC_Y_ENTETE = DEC_Y_LU;
inline float& DECALAGE_OM_X = DEC_OP_X;
inline float& DECALAGE_OM_Y = DEC_OP_Y;
inline float REVOL_A = 0, REVOL_B = 0;
inline int16_t ZAXEA_ACTIF = 0;
inline float YDECA_VALEUR = 0, ZDECA_VALEUR = 0;
inline int32_t SENS_TOUR = 1;
inline float SENS_TOUR_2 = 0;
inline int32_t REPERE_DESSIN = 0;
inline float COTE_ENTETE_1 = 0, COTE_ENTETE_2 = 0;
inline int16_t BR_ON = 0;
inline float VITESSE_ENTETE_4 = 0;
inline float VOLUME_ENTETE_1 = 0, VOLUME_ENTETE_2 = 0;
inline int16_t FORCAGE_REVOL = 0;  // one-shot override set by a reload: 1 on, 2 off
inline float MVT_DEC_Z = 0;
inline int16_t NB_OPERATIONS = 0;
inline float Z_MINI_PROGRAMME = 0;
inline int32_t CHARGEMENT_INTERROMPU = 0;
inline int16_t ARRET_DEMANDE = 0;
inline float A_CAPTURE = 0;
inline int16_t MOUVEMENT_XY_VU = 0;

// ---- Stock application, view offset, driver file, split ratio.
inline int32_t& SENS_OM_X = SIGNE_OM_X;
inline int32_t& SENS_OM_Y = SIGNE_OM_Y;
inline float DECALAGE_VUE = 0;
inline std::string NOM_PILOTE;
inline std::string RAPPORT_NUMERATEUR, RAPPORT_DENOMINATEUR;
inline int16_t RAPPORT_PUISSANCE = 0;

// ---- Settings-held values the readers use, under the readers' names where the
// settings record already holds them.
inline float& Z_COURSE = BRUT_P24;             // top of the Z travel
inline float& COURSE_Y_PLUS = COURSE_Y;        // travel on the + side of Y
inline float& ECHELLE_A = ECHELLE_AUX;         // scale of the fourth axis
inline float& HAUTEUR_APPROCHE = APPROCHE_DZ;  // slow approach above the clearance
inline float& AVANCE_APPROCHE = APPROCHE_V;
inline int32_t& VITESSE_Z_PLUS = VITESSE_MAXI_ZPLUS;
// Not held elsewhere yet.
inline float COURSE_Y_MOINS = 0;
inline float DECALAGE_Z_REGLE = 0, DECALAGE_Z_APPLIQUE = 0;
inline int16_t ORIGINE_MARTYR_ALT = 0;
inline int32_t DECALAGE_Z_ACTIF = 0;
inline int32_t LIMITE_E = 0, LIMITE_E_INITIALE = 0;
inline float VUE_ELEVATION = 0, VUE_AZIMUT = 0;

// Puts the readers' values back to their start values (tests).
void reset_etat_lecteurs();

}  // namespace ombrix
