// The parallel-port interface dialog "lptav": its load, activation, OK and cancel, and
// the reactions of its pages (pins and functions, inputs, axes, ramps, options). The
// control model comes from the settings record (fenetres::ModeleLptav); this library
// attaches the dialog's behaviour to it.
#pragma once
#include <cstdint>

#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"

namespace ombrix {

// The step frequencies that "V maxi XYZA" turns into speeds: F (steps per second, capped
// at Fmax) for linear axes, Fr for rotary ones.
struct FrequencesVmaxi {
    float F = 0, Fmax = 0, Fr = 0;
};

// The dialog of one main window: its model, the job the window shows (its title line
// names the lathe axes) and the window's services. Made by the window that owns it, once,
// right after charger_fenetres_reglages() and before the settings file is read, so that
// stored list indexes land in filled lists: it makes the model, attaches the dialog's
// behaviour and runs its load steps (lists, captions, design values). The handlers it
// attaches refer to it: it stays where it was made.
class DialogueLpt {
public:
    // What it chooses of the views (the kinematics drawn) is asked of the window.
    explicit DialogueLpt(ServicesFenetre& fenetre);
    DialogueLpt(const DialogueLpt&) = delete;
    DialogueLpt& operator=(const DialogueLpt&) = delete;

    suite::forms::Form& forme() { return modele_.forme(); }
    Travail& travail() { return job_; }
    ServicesFenetre& fenetre() { return fenetre_; }
    // The dialog's answer to the interpreter that shows it.
    void repondre(RetourDialogue retour) { modele_.repondre(retour); }

    // The acceleration scale, set when the dialog loads: a slider position times this is an
    // acceleration.
    int32_t FACTEUR_ACCELERATION = 600;
    // The step frequencies of "V maxi XYZA". The viewer knows none of them; while F is 0 the
    // button leaves the speed fields alone.
    FrequencesVmaxi FREQUENCES_VMAXI;

    // Public procedures of the dialog.
    void REMPLIR_LISTES_BROCHES();
    void RAFRAICHIR_LPT();
    void ECHELLE_RAMPE();
    void ENEB_Auto();
    void COULEURS_LST_A_C();

private:
    ServicesFenetre& fenetre_;
    Travail& job_;
    fenetres::ModeleLptav modele_;
};

// Colours of the axis table and the ramp buttons.
namespace couleurs_lpt {
constexpr uint32_t Rotatif = 0x008000;   // RGB(0,128,0)
constexpr uint32_t Lineaire = 0x800000;  // RGB(0,0,128)
constexpr uint32_t Gris = 0x808080;      // RGB(128,128,128)
}  // namespace couleurs_lpt

}  // namespace ombrix
