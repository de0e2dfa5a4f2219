// Shared state of the viewer's core services: axis factors, speeds, stock and clamping
// heights, duplication, the command queue, the work-file watch, the tool table search,
// and the main-window flags these services read or set.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <cstdint>
#include <string>

#include "suite/guard.hpp"

namespace ombrix {

// What the window shows: its 3D view, solid or wireframe, or its two 2D views, plan or
// isometric. The view buttons and menus switch it whole. A read of a text job turns the
// 3D view on and leaves the 2D views as they were, until the window's next choice of view
// settles it; the wireframe choice outlives a turn to the 2D views.
class ModeVues {
public:
    bool trois_d() const { return trois_d_; }
    bool deux_d() const { return deux_d_; }
    bool iso() const { return iso_; }          // the 2D views drawn in isometric
    bool filaire() const { return filaire_; }  // the 3D view without the simulated stock

    void vue_3d(bool filaire) {
        trois_d_ = true;
        deux_d_ = iso_ = false;
        filaire_ = filaire;
    }
    void vues_2d(bool iso) {
        trois_d_ = false;
        deux_d_ = true;
        iso_ = iso;
    }
    void avec_3d() { trois_d_ = true; }
    void avec_2d() { deux_d_ = true; }
    bool operator==(const ModeVues&) const = default;

private:
    bool trois_d_ = false, deux_d_ = true, iso_ = false, filaire_ = false;
};

struct EtatCore {
    // --- Axis factors and unit conversions ---------------------------------------------
    float FACTEUR_REF = 0;  // travel of one X pulse, mm
    float FACTEUR_Y = 0;    // FACTEUR_REF / travel of one pulse of that axis
    float FACTEUR_Z = 0;
    float FACTEUR_A = 0;
    float FACTEUR_C = 0;
    float ECHELLE_X = 1;  // drawing scales applied by the machining-file reader
    float ECHELLE_Y = 1;
    float ECHELLE_Z = 1;
    float ECHELLE_AUX = 1;
    int32_t PAS_TOUR_A = 0;  // pulses per full turn
    int32_t PAS_TOUR_C = 0;
    int32_t A_ROTATIF = 0;  // the A axis is rotary
    int32_t C_ROTATIF = 0;
    float FACTEUR_UNITE = 1;  // 1 in millimetres, 25.4 in inches
    int32_t VITESSE_COURANTE = 0;
    int32_t VITESSE_INTERFACE = 0;
    float VITESSE_LIMITE = 10;   // minimum speed
    float VITESSE_MAXI = 37000;  // maximum speed
    int16_t INDIC_INACTIF = 0;   // the interface is marked inactive
    float CONFIG_P27 = 0;        // bounded Config.param(27), mm

    ModeVues MODES_VUES;

    // --- Work-file watch and start-up services --------------------------------------------
    std::string DATE_UPA;  // work file's date as text when it was last opened
    std::string UNITE_AVANCE = "mm/min";
    float VALEUR_333 = 0;  // settings line 43; 333 ends the program
    std::string SAUT_LIGNE = "\n\r";
    int32_t DEMARRAGE = -1;      // true from the main window's load to its last start-up step
    int32_t DRAPEAU_SOURIS = 0;  // a mouse button is held in a view
    std::string REP_WINDOWS;     // folder of TELVEX.INI; empty: see rep_windows()

    // --- Stock, clamping heights and duplication ------------------------------------------
    float BRUT_P3 = 0, BRUT_P4 = 0;    // origin offset, plate mode
    float BRUT_P10 = 0, BRUT_P9 = 0;   // origin offset, vice mode
    float BRUT_P29 = 0, BRUT_P18 = 0;  // origin offset, plate mode in revolution
    float BRUT_P24 = 0;                // top of the Z travel above the table
    float MARTYR_Z = 0;                // sacrificial plate thickness
    float ETAU_Z = 0;                  // vice height
    float Z_PIECE = 0;                 // Z of the workpiece's base
    float Z_DEGAGEMENT = 0;            // clearance height
    float CONFIG_P16 = 1;
    float CONFIG_P14 = 0;
    float LIMITE_Z_PLUS = 0;
    float COURSE_Z = 0;
    float HAUTEUR_AXE_A = 0;
    float HAUTEUR_PALPEUR = 10;        // 10 until the stock values are first applied
    int16_t PALPEUR_FIXE = 0;          // selected index of Config.list_pm
    int32_t DEGAGER_AU_PLUS_HAUT = 0;  // mirror of Config.OPT(5)
    float Z_FIN = 0;
    float APPROCHE_DZ = 0, APPROCHE_V = 0;
    int32_t MODE_MACHINE = 0;  // true: floating origin (OP)
    int32_t SIGNE_OM_X = 1, SIGNE_OM_Y = 1;
    int16_t SENS_Y = 1;
    int16_t INDEX_WEBCAM = 0;
    float ORIGINE_X = 0, ORIGINE_Y = 0;
    int16_t DUP_NX = 1, DUP_NY = 1;
    float DUP_DX = 0, DUP_DY = 0;

    // --- Machining-file reading helpers -------------------------------------------------
    int32_t OUTIL_COURANT = 0;
    int16_t OUTIL_INDEX = 0;
    int32_t ROTATION_USINAGE = 0;

    // --- Command queue and dialogs ------------------------------------------------------
    std::string FILE_COMMANDES;   // words, each followed by ":"
    int16_t DRAPEAU_CLAVIER = 0;  // while set, a drain drops the queued words
    std::string RETOUR_DIALOGUE;
    std::string VALEUR_SAISIE;
    int16_t TOUCHE_RELACHEE = 0, ETAT_MAJ_TOUCHE = 0;
};
inline EtatCore etat_core;

// The names the code uses, each a reference to its member.
inline auto& FACTEUR_REF = etat_core.FACTEUR_REF;
inline auto& FACTEUR_Y = etat_core.FACTEUR_Y;
inline auto& FACTEUR_Z = etat_core.FACTEUR_Z;
inline auto& FACTEUR_A = etat_core.FACTEUR_A;
inline auto& FACTEUR_C = etat_core.FACTEUR_C;
inline auto& ECHELLE_X = etat_core.ECHELLE_X;
inline auto& ECHELLE_Y = etat_core.ECHELLE_Y;
inline auto& ECHELLE_Z = etat_core.ECHELLE_Z;
inline auto& ECHELLE_AUX = etat_core.ECHELLE_AUX;
inline auto& PAS_TOUR_A = etat_core.PAS_TOUR_A;
inline auto& PAS_TOUR_C = etat_core.PAS_TOUR_C;
inline auto& A_ROTATIF = etat_core.A_ROTATIF;
inline auto& C_ROTATIF = etat_core.C_ROTATIF;
inline auto& FACTEUR_UNITE = etat_core.FACTEUR_UNITE;
inline auto& VITESSE_COURANTE = etat_core.VITESSE_COURANTE;
inline auto& VITESSE_INTERFACE = etat_core.VITESSE_INTERFACE;
inline auto& VITESSE_LIMITE = etat_core.VITESSE_LIMITE;
inline auto& VITESSE_MAXI = etat_core.VITESSE_MAXI;
inline auto& INDIC_INACTIF = etat_core.INDIC_INACTIF;
inline auto& CONFIG_P27 = etat_core.CONFIG_P27;
inline auto& MODES_VUES = etat_core.MODES_VUES;
inline auto& DATE_UPA = etat_core.DATE_UPA;
inline auto& UNITE_AVANCE = etat_core.UNITE_AVANCE;
inline auto& VALEUR_333 = etat_core.VALEUR_333;
inline auto& SAUT_LIGNE = etat_core.SAUT_LIGNE;
inline auto& DEMARRAGE = etat_core.DEMARRAGE;
inline auto& DRAPEAU_SOURIS = etat_core.DRAPEAU_SOURIS;
inline auto& REP_WINDOWS = etat_core.REP_WINDOWS;
inline auto& BRUT_P3 = etat_core.BRUT_P3;
inline auto& BRUT_P4 = etat_core.BRUT_P4;
inline auto& BRUT_P10 = etat_core.BRUT_P10;
inline auto& BRUT_P9 = etat_core.BRUT_P9;
inline auto& BRUT_P29 = etat_core.BRUT_P29;
inline auto& BRUT_P18 = etat_core.BRUT_P18;
inline auto& BRUT_P24 = etat_core.BRUT_P24;
inline auto& MARTYR_Z = etat_core.MARTYR_Z;
inline auto& ETAU_Z = etat_core.ETAU_Z;
inline auto& Z_PIECE = etat_core.Z_PIECE;
inline auto& Z_DEGAGEMENT = etat_core.Z_DEGAGEMENT;
inline auto& CONFIG_P16 = etat_core.CONFIG_P16;
inline auto& CONFIG_P14 = etat_core.CONFIG_P14;
inline auto& LIMITE_Z_PLUS = etat_core.LIMITE_Z_PLUS;
inline auto& COURSE_Z = etat_core.COURSE_Z;
inline auto& HAUTEUR_AXE_A = etat_core.HAUTEUR_AXE_A;
inline auto& HAUTEUR_PALPEUR = etat_core.HAUTEUR_PALPEUR;
inline auto& PALPEUR_FIXE = etat_core.PALPEUR_FIXE;
inline auto& DEGAGER_AU_PLUS_HAUT = etat_core.DEGAGER_AU_PLUS_HAUT;
inline auto& Z_FIN = etat_core.Z_FIN;
inline auto& APPROCHE_DZ = etat_core.APPROCHE_DZ;
inline auto& APPROCHE_V = etat_core.APPROCHE_V;
inline auto& MODE_MACHINE = etat_core.MODE_MACHINE;
inline auto& SIGNE_OM_X = etat_core.SIGNE_OM_X;
inline auto& SIGNE_OM_Y = etat_core.SIGNE_OM_Y;
inline auto& SENS_Y = etat_core.SENS_Y;
inline auto& INDEX_WEBCAM = etat_core.INDEX_WEBCAM;
inline auto& ORIGINE_X = etat_core.ORIGINE_X;
inline auto& ORIGINE_Y = etat_core.ORIGINE_Y;
inline auto& DUP_NX = etat_core.DUP_NX;
inline auto& DUP_NY = etat_core.DUP_NY;
inline auto& DUP_DX = etat_core.DUP_DX;
inline auto& DUP_DY = etat_core.DUP_DY;
inline auto& OUTIL_COURANT = etat_core.OUTIL_COURANT;
inline auto& OUTIL_INDEX = etat_core.OUTIL_INDEX;
inline auto& ROTATION_USINAGE = etat_core.ROTATION_USINAGE;
inline auto& FILE_COMMANDES = etat_core.FILE_COMMANDES;
inline auto& DRAPEAU_CLAVIER = etat_core.DRAPEAU_CLAVIER;
inline auto& RETOUR_DIALOGUE = etat_core.RETOUR_DIALOGUE;
inline auto& VALEUR_SAISIE = etat_core.VALEUR_SAISIE;
inline auto& TOUCHE_RELACHEE = etat_core.TOUCHE_RELACHEE;
inline auto& ETAT_MAJ_TOUCHE = etat_core.ETAT_MAJ_TOUCHE;

}  // namespace ombrix
