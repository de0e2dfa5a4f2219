// The settings dialog "config": its life cycle, the refresh of its dependent states,
// the apply step of "Poursuivre" and the handlers of its controls, installed on the
// control model that the settings record binds (fenetres::Config()).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "ombrix/travail.hpp"
#include "suite/forms.hpp"

namespace ombrix::config {

// Adds the dialog's display-only controls to fenetres::Config(), runs its load steps and
// attaches every handler. Call right after charger_fenetres_reglages(), with the
// catalogue open and before the settings are read; a second call only changes the job.
// The view options re-frame the views on `job`, the job the main window shows.
void installer_dialogue_config(Travail& job);

// Recomputes captions and enabled, shown and pressed states from the settings.
void RAFRAICHIR_CONFIG();
// "Poursuivre": converts and bounds the values, answers "ok" and saves the settings.
void SET_COURSES_LIMITES();
// The font chooser on `cible`; true when a font was chosen and copied into it.
bool OUVRIR_FONT(suite::forms::Control& cible);
// The caption of totalex from param(0) x param(1).
void AFFICHER_TOTAL_DUPLICATION();
// The chosen cutter blade's offsets into the working values.
void LIRE_OFFSET_CUTTER();

// What the dialog calls outside the viewer's core. Unbound members fall back on the
// defaults described.
struct Voisinage {
    // Shows the palette editor modally for colour button n; it edits COULEUR_EDITEE.
    // The stock dialogs' palette editor binds it (lier_palette_editeur); unbound, the
    // button opens nothing.
    std::function<void(int16_t n)> editer_palette;
    // Shows a text file to the user (Notepad's stand-in). Unbound: "xdg-open", or the
    // program named by OMBRIX_TEXT_VIEWER, is started on it.
    std::function<void(const std::string& chemin)> montrer_texte;
    // The main window's LOAD_IMAGES. Unbound: the settings record's hook, if any.
    std::function<void()> load_images;
};
Voisinage& voisinage();
void reset_voisinage();

// Closes the debug trace file when it is open (tests, program end).
void fermer_fichier_debug();
// The full path of the debug trace file.
std::string chemin_fichier_debug();

}  // namespace ombrix::config
