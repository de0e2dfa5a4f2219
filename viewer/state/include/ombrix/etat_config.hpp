// Shared state that the settings dialog "config" writes or reads, under the names its
// handlers use. Values the settings record or the renderer already hold are named here
// as references to them, so that each value exists once.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/etat_core.hpp"
#include "ombrix/etat_lecteurs.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/etat_reglages_311_581.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/etat_interface.hpp"
#include "ombrix/etat_rendu.hpp"

namespace ombrix {

// The chosen cutter blade (SS_CUT) and its offsets and depth, mm, as LIRE_OFFSET_CUTTER
// reads them from the dialog.
struct LameCutter {
    int16_t indice = 0;
    float x = 0, y = 0, profondeur = 0;
};

struct EtatConfig {
    // --- The dialog's own values -------------------------------------------------------------
    int16_t RETOUR_PALETTE = 0;         // a colour button has the palette editor open
    float EMPREINTE_AFFICHAGE = 0;      // colour indexes and kinematics at activation
    int32_t COULEUR_EDITEE = 0;         // colour handed to the palette editor and back
    int16_t PCO_SUR_OM = -1;            // tool change at the machine origin
    int16_t TYPE_CHARGEUR = 0;          // chosen L_OPT28 entry
    int16_t MODE_SORTIES_CHARGEUR = 0;  // chosen L_mode entry
    int16_t VUE_2D_COTE_A_COTE = 0;     // copy of OPT(66)
    int16_t FACTEUR_LISSAGE = 0;        // param(61) rounded, 0 to 3

    // Axis names shown in place of X, Y, Z, A and C (the stock dialog shows them too).
    std::string NOM_AXE_X, NOM_AXE_Y, NOM_AXE_Z, NOM_AXE_A, NOM_AXE_C;
    std::string SUFFIXE_AXE_A, SUFFIXE_AXE_C;
    LameCutter LAME_CUTTER;
};
inline EtatConfig etat_config;

// The names the code uses, each a reference to its member.
inline auto& RETOUR_PALETTE = etat_config.RETOUR_PALETTE;
inline auto& EMPREINTE_AFFICHAGE = etat_config.EMPREINTE_AFFICHAGE;
inline auto& COULEUR_EDITEE = etat_config.COULEUR_EDITEE;
inline auto& PCO_SUR_OM = etat_config.PCO_SUR_OM;
inline auto& TYPE_CHARGEUR = etat_config.TYPE_CHARGEUR;
inline auto& MODE_SORTIES_CHARGEUR = etat_config.MODE_SORTIES_CHARGEUR;
inline auto& VUE_2D_COTE_A_COTE = etat_config.VUE_2D_COTE_A_COTE;
inline auto& FACTEUR_LISSAGE = etat_config.FACTEUR_LISSAGE;
inline auto& NOM_AXE_X = etat_config.NOM_AXE_X;
inline auto& NOM_AXE_Y = etat_config.NOM_AXE_Y;
inline auto& NOM_AXE_Z = etat_config.NOM_AXE_Z;
inline auto& NOM_AXE_A = etat_config.NOM_AXE_A;
inline auto& NOM_AXE_C = etat_config.NOM_AXE_C;
inline auto& SUFFIXE_AXE_A = etat_config.SUFFIXE_AXE_A;
inline auto& SUFFIXE_AXE_C = etat_config.SUFFIXE_AXE_C;
inline auto& LAME_CUTTER = etat_config.LAME_CUTTER;

// --- Held by the settings record, named as the dialog names them ----------------------
inline int16_t& REGLAGES_EN_COURS = DIALOGUE_OUVERT;        // "SET" or "LPT" is showing its dialog
inline int16_t& REDESSIN_APRES_REGLAGES = REDESSIN_CONFIG;  // redraw the views after "SET"
inline int32_t& COTE_MAGASIN = POSITION_PCO;                // chosen pos_mag
inline int16_t& CHOIX_WEBCAM = INDEX_WEBCAM;                // chosen liste_WEBCAM entry
inline int16_t& POLICE_2_CHOISIE = CHOIX_POLICE_2;          // bt_pol(10..15) chosen last
inline int32_t& EDITEUR_ISO = OPTION_EDITEUR_ISO;           // copy of opt_edit
inline int16_t& LISTES_3D_A_REFAIRE = LISTES_A_REFAIRE;     // the next redraw rebuilds the 3D lists
inline int16_t& SANS_SIMULATION = MODE_3D_FILAIRE;          // 3D view without the simulation
inline int16_t& DEGRADE_3D = MODE_3D_DEGRADE;               // copy of OPT_SD
inline float& FACTEUR_TEINTE = MARGE_TABLE;                 // shading of path segments
inline float& DEMANDE_REDESSIN =
    MARQUE_REDESSIN;  // -1: the main window queues "DESS3D" when activated
inline int16_t& OPTION_SIMULATION = MARQUAGE_ACTIF;  // copy of OPT(97)
inline int32_t& MASQUE_M03 = MASQUE_SORTIE_M03;      // pins of the spindle outputs, bit masks
inline int32_t& MASQUE_M04 = MASQUE_SORTIE_M04;

// The working values that confirming the dialog computes from its boxes.
inline float& PCO_X = POINT_OP_X;  // tool-change point, mm
inline float& PCO_Y = POINT_OP_Y;
inline float& PCO_Z = POINT_OP_Z;
inline float& VALEUR_MAGASIN = VALEUR_SCHEMA_PCO;
inline float& DEGAGEMENT_XY_PCO = PCO_DEGAGEMENT_XY;
inline float& DEGAGEMENT_Z_PCO = PCO_DEGAGEMENT_Z;
inline float& DEGAGEMENT_PARABOLIQUE = CONFIG_P14;
inline float& PAS_JOG = PAS_A_PAS;
inline float& HAUTEUR_FIN_Z = Z_FIN;
inline float& COURSE_Z_MOINS = COURSE_Z;
inline float& COURSE_Z_PLUS = LIMITE_Z_PLUS;
inline int32_t& Z_MANUEL_MAXI = CONFIG_P41;
inline float& MARGE_Z = CONFIG_P16;              // Z allowance below the stops, at least 1 mm
inline int32_t& VITESSE_JOG_RAPIDE = CONFIG_P9;  // feeds, mm/min
inline int32_t& VITESSE_JOG_LENTE = CONFIG_P10;
inline int32_t& VITESSE_JOG_TRES_LENTE = CONFIG_P24;
inline int32_t& VITESSE_MAXI_Z_PLUS = VITESSE_MAXI_ZPLUS;
inline int32_t& VITESSE_PALPAGE_MAXI = CONFIG_P4;
inline int32_t& VITESSE_PRISE_ORIGINE = VITESSE_OM;
inline int32_t& VITESSE_CONTACT_LENT = CONFIG_P45;
inline int32_t& FREQ_BROCHE_MINI = CONFIG_P18;
inline int32_t& FREQ_BROCHE = VITESSE_BROCHE;
// The plunge feed's ceiling is the Z axis's maximum speed, as the settings reader bounds it.
inline int32_t& VITESSE_PENETRATION_MAXI = VITESSE_MAXI_Z;

}  // namespace ombrix
