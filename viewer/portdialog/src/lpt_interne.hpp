// What the dialog's source files share: small control helpers and the installers of each
// page's reactions, each given the dialog it acts on.
#pragma once
#include <source_location>
#include <string>

#include "ombrix/dialogue_lpt.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "suite/forms.hpp"
#include "suite/guard.hpp"

namespace ombrix::lpt {

using namespace suite::forms;

// The control, made on the form when the model lacks it.
template <class T>
T& assurer(Form& f, const std::string& nom, int index = -1, Control* dans = nullptr) {
    if (Control* c = f.find(nom, index)) return dynamic_cast<T&>(*c);
    if (dans) return dans->add<T>(nom, index);
    return f.add<T>(nom, index);
}

// A list is assigned when an entry past the first is selected.
inline bool assignee(Form& f, const std::string& nom, int index = -1) {
    return f.get<ListControl>(nom, index).list_index() > 0;
}

// The reaction of a control's event, as the model holds it now (to chain a new one).
inline Handler avant(Handler& h) { return h; }

void installer_broches(DialogueLpt& d);  // outputs page and the pin lists
void installer_entrees(DialogueLpt& d);  // inputs page
void installer_profils(DialogueLpt& d);  // profiles, port list, port calibration
void installer_rafraichir(DialogueLpt& d);
void installer_axes(DialogueLpt& d);
void installer_rampes(DialogueLpt& d);
void installer_options(DialogueLpt& d);
// Puts every control on its page of Tab1 at its place (once, at install).
void disposer(Form& f);

// The number-of-axes reaction (l_nax), as the refresh runs it.
void reaction_nombre_axes(DialogueLpt& d);
// The change reaction of param(i).
void reaction_param(DialogueLpt& d, int i);
// The dialog's activation, OK and the port calibration.
void activation(DialogueLpt& d);
void calibration_port(DialogueLpt& d);

}  // namespace ombrix::lpt
