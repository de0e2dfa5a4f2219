// Section of the settings record (types_reglages.hpp) that the settings dialog "config"
// sets and nothing else holds.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/etat_core.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/etat_reglages_311_581.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/etat_interface.hpp"
#include "ombrix/types_rendu.hpp"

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

// A caption made of an axis name keeps the control's own letter while no name is given:
// nothing fills the names yet, and an empty caption leaves a control nobody can read.
inline std::string legende_axe(const std::string& nom, const char* lettre) {
    return nom.empty() ? std::string(lettre) : nom;
}

}  // namespace ombrix
