// Helpers shared by the settings dialog's sources: the form the handlers act on and
// short forms of the guarded property changes they make.
#pragma once
#include <string>

#include "ombrix/travail.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"
#include "suite/guard.hpp"

namespace ombrix::config {

// The form the handlers were installed on (the settings record's "config" until then).
suite::forms::Form& F();
// The main window's services, given at installation (the stand-in window until then).
ServicesFenetre& fenetre_config();

// Each property change is a step of its own: a missing control is skipped.
inline void activer(const char* nom, int i, bool oui) {
    suite::step([&] { F().control(nom, i).set_enabled(oui); });
}
inline void activer(const char* nom, bool oui) { activer(nom, -1, oui); }
inline void montrer(const char* nom, int i, bool oui) {
    suite::step([&] { F().control(nom, i).set_visible(oui); });
}
inline void montrer(const char* nom, bool oui) { montrer(nom, -1, oui); }
inline void legende(const char* nom, int i, const std::string& s) {
    suite::step([&] { F().control(nom, i).set_caption(s); });
}
inline void legende(const char* nom, const std::string& s) { legende(nom, -1, s); }

// A check box is ticked (greyed counts for a plain box's Value, not as ticked).
bool coche(const char* nom, int i = -1);
// An option of a group is selected.
bool choisi(const char* nom, int i);
// A box's text ("" when the box is missing).
std::string texte(const char* nom, int i = -1);
// Selects an option (its click runs when it was not selected).
void choisir(const char* nom, int i);

// Handlers of each area, attached by the installer.
void installer_couleurs_polices(suite::forms::Form& f);
void installer_options(suite::forms::Form& f);
void installer_saisie(suite::forms::Form& f);

// The colour edit of bt_fond(n) (clicks of the button and of the controls that forward
// to it) and the click of the font buttons.
void EDITER_COULEUR(int n);
void CLIC_BTFT(const char* bouton);

}  // namespace ombrix::config
