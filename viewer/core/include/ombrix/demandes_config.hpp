// What the settings dialog, the window and the renderer ask of the settings record about the
// element colours, and what the settings dialog asks of it (demandes_reglages.hpp has the
// other requests). They need the core's palette and the dialog's bounds.
#pragma once
#include <cstdint>

#include "ombrix/controles.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/travail.hpp"

namespace ombrix {

struct LameCutter;

namespace demandes {

// --- Element colours (buttons 7 to 12 of the settings dialog) ----------------------------------
enum class Element { filaire_2d, brut_2d, filaire_3d, martyr, surface_usinee, surface_brute };
// The element of colour button `n`; throws a suite::StepError for another button.
Element element_du_bouton(int n);
int32_t indice_element(Element e);
// The element's index as the palette takes it: 2, 6 and 8 become 14, 16 and 0 in the record,
// as the palette rewrites them (COULEUR_INDICE).
int32_t indice_element_palette(Element e);
void couleur_element(Element e, int32_t indice);
// The 2D wireframe's colour is one the settings dialog offers, else 14.
void filaire_2d_admis();

// --- The settings dialog ("config") -----------------------------------------------------------
// Its choices that the record keeps as they are made.
enum class ChoixConfig {
    vue_2d_cote_a_cote,    // OPT(66), true or false
    degager_au_plus_haut,  // OPT(5)
    position_pco,          // pos_mag, the index
    type_chargeur,         // L_OPT28
    editeur_iso,           // opt_edit, true or false
    ordre_axes,            // XYZA
    sorties_chargeur,      // L_mode
    palpeur_fixe,          // list_pm
    pco_sur_om,            // affrel(3), true or false
    compteurs_actifs,      // OPT(6), true or false
    facteur_lissage,       // param(61) rounded, bounded to 0 to 3
    taille_police,         // the silk-screen font's size
    police_choisie,        // bt_pol: 10 to 15 the second font, else the counters' font
    couleur_fond_vues,     // bt_fond(4)'s colour
};
void choix_config(ChoixConfig choix, int32_t valeur);
// The display fingerprint: the colour indexes and the kinematics at activation, a Single.
void empreinte_affichage(float valeur);
// "Poursuivre": the lengths, travels and feeds of the settings dialog's boxes (read from `c`),
// in mm and mm/min, bounded, with the derived clearance, probe and speed bounds. A value that
// does not fit its field throws, leaving the rest as it was.
void appliquer_config(controles::Source& c, const Travail& job);
// The cutter blade chosen and its offsets, as LIRE_OFFSET_CUTTER reads them.
void lame_cutter(const LameCutter& lame);
// The palette editor's colour, handed to it and back, and whether it is open.
void couleur_editee(int32_t couleur);
void palette_ouverte(bool ouverte);

}  // namespace demandes
}  // namespace ombrix
