// The settings dialog "config": its life cycle, the refresh of its dependent states,
// the apply step of "Poursuivre" and the handlers of its controls, installed on the
// control model the window holds among its forms (fenetres::ModeleConfig).
#pragma once
#include "ombrix/pres_rendu.hpp"
#include <cstdint>
#include <string>

#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"

namespace ombrix::config {

class Voisinage;

// The settings dialog of one main window: its model, the job the window shows, the
// window's services (the view options re-frame the views on that job) and what it calls
// outside the core. Made by the window that owns it, once, right after
// charger_fenetres_reglages(), with the catalogue open and before the settings are read:
// it makes the model, adds the dialog's display-only controls, runs its load steps and
// attaches every handler. The handlers refer to it: it stays where it was made.
class DialogueConfig {
public:
    // `rendu` draws the window's views: the dialog draws with it and gives its form the
    // chosen font; what the dialog changes of how the views are drawn it asks of the window.
    DialogueConfig(Voisinage& v, ServicesFenetre& fenetre, Rendu& rendu);
    DialogueConfig(const DialogueConfig&) = delete;
    DialogueConfig& operator=(const DialogueConfig&) = delete;

    suite::forms::Form& forme() { return modele_.forme(); }
    Travail& travail() { return job_; }
    ServicesFenetre& fenetre() { return fenetre_; }
    Rendu& rendu() { return rendu_; }
    Voisinage& voisinage() { return voisinage_; }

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
    // True while the refresh presses the preset font buttons: their own click then copies
    // nothing (pressing shows a match, it chooses no font).
    bool pressage_polices() const { return pressage_polices_; }

private:
    ServicesFenetre& fenetre_;
    Rendu& rendu_;
    Travail& job_;
    Voisinage& voisinage_;
    fenetres::ModeleConfig modele_;
    bool pressage_polices_ = false;
};

// What the dialog calls outside the viewer's core (the main window's services are the
// core's ServicesFenetre).
class Voisinage {
public:
    virtual ~Voisinage() = default;
    // Shows the palette editor modally for colour button n; it edits COULEUR_EDITEE.
    virtual void editer_palette(int16_t n) = 0;
    // Shows a text file to the user (Notepad's stand-in).
    virtual void montrer_texte(const std::string& chemin) = 0;
};
// Starts "xdg-open", or the program named by OMBRIX_TEXT_VIEWER, on a text file.
void montrer_texte_defaut(const std::string& chemin);

// Closes the debug trace file when it is open (tests, program end).
void fermer_fichier_debug();
// The full path of the debug trace file.
std::string chemin_fichier_debug();

}  // namespace ombrix::config
