// The palette editor "PALET": the settings dialog's colour buttons open it on one colour
// and take the colour back from COULEUR_EDITEE once it has closed (there is no cancel).
#pragma once
#include "ombrix/pres_rendu.hpp"
#include <cstdint>
#include <string>

#include "ombrix/config_dialogue.hpp"
#include "ombrix/etat_config.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "suite/forms.hpp"

namespace ombrix {

// COULEUR_EDITEE (etat_config.hpp): the colour handed to the editor and back,
// R + 256*G + 65536*B; not saved.

// Loads the editor, stores the edited button's index in its tag as decimal text ("0" to
// "12": 7 to 12 show the 32-colour palette, the others the colour chart) and shows it
// modally over the settings dialog of `formes`, whose colours its sample shows; returns
// once it has closed (and been unloaded). The caller sets COULEUR_EDITEE before and reads
// it after.
void MONTRER_PALETTE(Rendu& r, fenetres::FormesReglages& formes, int16_t indice_bouton);

// Public operations of the editor's window.
namespace palet_ops {
// The three sliders take the components of COULEUR_EDITEE (the preview follows).
void SET_SL();
// The preview colour goes into the sample, as the edited button's pair of colours says.
void PERSO();
}  // namespace palet_ops

// The settings dialog's neighbours with this editor behind its colour buttons, and the
// default text viewer.
class VoisinageAvecPalette : public config::Voisinage {
public:
    // `rendu` draws the main window, which the editor is centred on while the settings
    // dialog of `formes` is hidden.
    VoisinageAvecPalette(Rendu& rendu, fenetres::FormesReglages& formes)
        : rendu_(rendu), formes_(formes) {}
    void editer_palette(int16_t n) override { MONTRER_PALETTE(rendu_, formes_, n); }
    void montrer_texte(const std::string& chemin) override { config::montrer_texte_defaut(chemin); }

private:
    Rendu& rendu_;
    fenetres::FormesReglages& formes_;
};

// The editor's form, loaded on first use (tests; MONTRER_PALETTE is the way to open it).
suite::forms::Form& PALET();
// True while the editor is loaded.
bool palette_chargee();

}  // namespace ombrix
