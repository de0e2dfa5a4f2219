// Shared state of the machining-file readers: the move list, the tool table and the
// values a read leaves behind for the views, the simulation and the main window.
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

// ---- Tool table: rows 1..NB_OUTILS. G-code programs and lathe definitions are not
// held to 9 rows, so the table has a fixed room and refuses rows beyond it.
constexpr int16_t kOutilsCapacite = 999;

// Tool descriptions by tool number (read for a tool given by number; nothing fills
// them yet). Tool numbers come from files, so every access is bounds-checked.
constexpr int16_t kNumerosOutils = 999;

struct EtatLecteurs {
    // Move list.
    int32_t NB_MVT = 0;
    int32_t NB_MVT_LU = 0;

    // Tool table.
    suite::Array1<std::string> OUTIL_LETTRE{kOutilsCapacite, 0};
    suite::Array1<float> OUTIL_DIAMETRE{kOutilsCapacite, 0};
    suite::Array1<float> OUTIL_DEMI_ANGLE{kOutilsCapacite, 0};
    suite::Array1<float> OUTIL_TOUR_Y{kOutilsCapacite, 0}, OUTIL_TOUR_Z{kOutilsCapacite, 0};
    suite::Array1<int16_t> OUTIL_TOUR_AVANCE{kOutilsCapacite, 0};
    suite::Array1<int16_t> OUTIL_TOUR_CYCLE{kOutilsCapacite, 0};
    // Tool descriptions by tool number.
    suite::Array1<std::string> DESC_OUTIL{kNumerosOutils, 0};
    suite::Array1<float> DIAM_OUTIL_TABLE{kNumerosOutils, 0};

    // ---- Current tool.
    std::string LETTRE_OUTIL;
    int16_t DRAPEAU_BOULE_GRAVURE = 0;
    int16_t TYPE_PREMIER_OUTIL = 0;
    float DIAM_OUTIL = 0, DIAM_OUTIL_2 = 0;
    int16_t OPTION_GRAVURE = 0;
    // Tool file of the magazine.
    int16_t NUMERO_OUTIL_MAGASIN = 0;
    float DEMI_ANGLE_OUTIL = 0;

    // ---- Program kind, set from each file's title and header (-1 true, 0 false).
    std::string LIGNE_TITRE;
    int16_t MODE_ISO = 0, MODE_PLA = 0;
    std::string LIBELLE_MODE;  // the main window's kinematics label ("A-XZ", ...)

    // ---- Opening a machining file.
    std::string FICHIER_TRAVAIL;
    int16_t UPA_BINAIRE = 0;
    std::string NOM_PROGRAMME;
    suite::Array1<int32_t> PLAGE_AFFICHAGE{1, 0};
    int16_t REDESSIN_DEMANDE = 0;
    int16_t DRAPEAU_NOUVEAU_PROGRAMME = 0;
    int16_t MODE_3D = 0;
    int32_t MVT_DEBUT = 0, MVT_FIN = 0;

    // ---- Header values and per-file offsets.
    float DEC_Z = 0, DEC_A = 0;
    float REVOL_A = 0, REVOL_B = 0;
    int16_t ZAXEA_ACTIF = 0;
    float YDECA_VALEUR = 0, ZDECA_VALEUR = 0;
    int32_t SENS_TOUR = 1;
    float SENS_TOUR_2 = 0;
    int32_t REPERE_DESSIN = 0;
    float COTE_ENTETE_1 = 0, COTE_ENTETE_2 = 0;
    int16_t BR_ON = 0;
    float VITESSE_ENTETE_4 = 0;
    float VOLUME_ENTETE_1 = 0, VOLUME_ENTETE_2 = 0;
    int16_t FORCAGE_REVOL = 0;  // one-shot override set by a reload: 1 on, 2 off
    float MVT_DEC_Z = 0;
    int16_t NB_OPERATIONS = 0;
    float Z_MINI_PROGRAMME = 0;
    int32_t CHARGEMENT_INTERROMPU = 0;
    int16_t ARRET_DEMANDE = 0;
    float A_CAPTURE = 0;
    int16_t MOUVEMENT_XY_VU = 0;
    float DECALAGE_VUE = 0;
    std::string NOM_PILOTE;
    std::string RAPPORT_NUMERATEUR, RAPPORT_DENOMINATEUR;
    int16_t RAPPORT_PUISSANCE = 0;
    // Not held elsewhere yet.
    float DECALAGE_Z_REGLE = 0, DECALAGE_Z_APPLIQUE = 0;
    int16_t ORIGINE_MARTYR_ALT = 0;
    int32_t DECALAGE_Z_ACTIF = 0;
    int32_t LIMITE_E = 0, LIMITE_E_INITIALE = 0;
    float VUE_ELEVATION = 0, VUE_AZIMUT = 0;
};
inline EtatLecteurs etat_lecteurs;

// The names the code uses, each a reference to its member.
inline auto& NB_MVT = etat_lecteurs.NB_MVT;
inline auto& NB_MVT_LU = etat_lecteurs.NB_MVT_LU;
inline auto& OUTIL_LETTRE = etat_lecteurs.OUTIL_LETTRE;
inline auto& OUTIL_DIAMETRE = etat_lecteurs.OUTIL_DIAMETRE;
inline auto& OUTIL_DEMI_ANGLE = etat_lecteurs.OUTIL_DEMI_ANGLE;
inline auto& OUTIL_TOUR_Y = etat_lecteurs.OUTIL_TOUR_Y;
inline auto& OUTIL_TOUR_Z = etat_lecteurs.OUTIL_TOUR_Z;
inline auto& OUTIL_TOUR_AVANCE = etat_lecteurs.OUTIL_TOUR_AVANCE;
inline auto& OUTIL_TOUR_CYCLE = etat_lecteurs.OUTIL_TOUR_CYCLE;
inline auto& DESC_OUTIL = etat_lecteurs.DESC_OUTIL;
inline auto& DIAM_OUTIL_TABLE = etat_lecteurs.DIAM_OUTIL_TABLE;
inline auto& LETTRE_OUTIL = etat_lecteurs.LETTRE_OUTIL;
inline auto& DRAPEAU_BOULE_GRAVURE = etat_lecteurs.DRAPEAU_BOULE_GRAVURE;
inline auto& TYPE_PREMIER_OUTIL = etat_lecteurs.TYPE_PREMIER_OUTIL;
inline auto& DIAM_OUTIL = etat_lecteurs.DIAM_OUTIL;
inline auto& DIAM_OUTIL_2 = etat_lecteurs.DIAM_OUTIL_2;
inline auto& OPTION_GRAVURE = etat_lecteurs.OPTION_GRAVURE;
inline auto& NUMERO_OUTIL_MAGASIN = etat_lecteurs.NUMERO_OUTIL_MAGASIN;
inline auto& DEMI_ANGLE_OUTIL = etat_lecteurs.DEMI_ANGLE_OUTIL;
inline auto& LIGNE_TITRE = etat_lecteurs.LIGNE_TITRE;
inline auto& MODE_ISO = etat_lecteurs.MODE_ISO;
inline auto& MODE_PLA = etat_lecteurs.MODE_PLA;
inline auto& LIBELLE_MODE = etat_lecteurs.LIBELLE_MODE;
inline auto& FICHIER_TRAVAIL = etat_lecteurs.FICHIER_TRAVAIL;
inline auto& UPA_BINAIRE = etat_lecteurs.UPA_BINAIRE;
inline auto& NOM_PROGRAMME = etat_lecteurs.NOM_PROGRAMME;
inline auto& PLAGE_AFFICHAGE = etat_lecteurs.PLAGE_AFFICHAGE;
inline auto& REDESSIN_DEMANDE = etat_lecteurs.REDESSIN_DEMANDE;
inline auto& DRAPEAU_NOUVEAU_PROGRAMME = etat_lecteurs.DRAPEAU_NOUVEAU_PROGRAMME;
inline auto& MODE_3D = etat_lecteurs.MODE_3D;
inline auto& MVT_DEBUT = etat_lecteurs.MVT_DEBUT;
inline auto& MVT_FIN = etat_lecteurs.MVT_FIN;
inline auto& DEC_Z = etat_lecteurs.DEC_Z;
inline auto& DEC_A = etat_lecteurs.DEC_A;
inline auto& REVOL_A = etat_lecteurs.REVOL_A;
inline auto& REVOL_B = etat_lecteurs.REVOL_B;
inline auto& ZAXEA_ACTIF = etat_lecteurs.ZAXEA_ACTIF;
inline auto& YDECA_VALEUR = etat_lecteurs.YDECA_VALEUR;
inline auto& ZDECA_VALEUR = etat_lecteurs.ZDECA_VALEUR;
inline auto& SENS_TOUR = etat_lecteurs.SENS_TOUR;
inline auto& SENS_TOUR_2 = etat_lecteurs.SENS_TOUR_2;
inline auto& REPERE_DESSIN = etat_lecteurs.REPERE_DESSIN;
inline auto& COTE_ENTETE_1 = etat_lecteurs.COTE_ENTETE_1;
inline auto& COTE_ENTETE_2 = etat_lecteurs.COTE_ENTETE_2;
inline auto& BR_ON = etat_lecteurs.BR_ON;
inline auto& VITESSE_ENTETE_4 = etat_lecteurs.VITESSE_ENTETE_4;
inline auto& VOLUME_ENTETE_1 = etat_lecteurs.VOLUME_ENTETE_1;
inline auto& VOLUME_ENTETE_2 = etat_lecteurs.VOLUME_ENTETE_2;
inline auto& FORCAGE_REVOL = etat_lecteurs.FORCAGE_REVOL;
inline auto& MVT_DEC_Z = etat_lecteurs.MVT_DEC_Z;
inline auto& NB_OPERATIONS = etat_lecteurs.NB_OPERATIONS;
inline auto& Z_MINI_PROGRAMME = etat_lecteurs.Z_MINI_PROGRAMME;
inline auto& CHARGEMENT_INTERROMPU = etat_lecteurs.CHARGEMENT_INTERROMPU;
inline auto& ARRET_DEMANDE = etat_lecteurs.ARRET_DEMANDE;
inline auto& A_CAPTURE = etat_lecteurs.A_CAPTURE;
inline auto& MOUVEMENT_XY_VU = etat_lecteurs.MOUVEMENT_XY_VU;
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

}  // namespace ombrix
