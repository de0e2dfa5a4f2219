// Helpers shared by the settings dialog's sources: short forms of the guarded property
// changes the handlers make on the dialog's form, and the installers of each area.
#pragma once
#include <string>

#include "ombrix/catalogue.hpp"
#include "ombrix/config_dialogue.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"
#include "suite/guard.hpp"

namespace ombrix::config {

// Each property change is a step of its own: a missing control is skipped.
inline void activer(suite::forms::Form& f, const char* nom, int i, bool oui) {
    suite::step([&] { f.control(nom, i).set_enabled(oui); });
}
inline void activer(suite::forms::Form& f, const char* nom, bool oui) { activer(f, nom, -1, oui); }
inline void montrer(suite::forms::Form& f, const char* nom, int i, bool oui) {
    suite::step([&] { f.control(nom, i).set_visible(oui); });
}
inline void montrer(suite::forms::Form& f, const char* nom, bool oui) { montrer(f, nom, -1, oui); }
inline void legende(suite::forms::Form& f, const char* nom, int i, const std::string& s) {
    suite::step([&] { f.control(nom, i).set_caption(s); });
}
inline void legende(suite::forms::Form& f, const char* nom, const std::string& s) {
    legende(f, nom, -1, s);
}

// A check box is ticked (greyed counts for a plain box's Value, not as ticked).
bool coche(suite::forms::Form& f, const char* nom, int i = -1);
// An option of a group is selected.
bool choisi(suite::forms::Form& f, const char* nom, int i);
// A box's text ("" when the box is missing).
std::string texte(suite::forms::Form& f, const char* nom, int i = -1);
// Selects an option (its click runs when it was not selected).
void choisir(suite::forms::Form& f, const char* nom, int i);

// Handlers of each area, attached by the dialog when it is made.
void installer_couleurs_polices(DialogueConfig& d);
void installer_options(DialogueConfig& d);
void installer_saisie(DialogueConfig& d);

// The colour edit of bt_fond(n) (clicks of the button and of the controls that forward
// to it) and the click of the font buttons.
void EDITER_COULEUR(DialogueConfig& d, int n);
void CLIC_BTFT(DialogueConfig& d, const char* bouton);

}  // namespace ombrix::config
