// What the dialog's source files share: the form, small control helpers and the
// installers of each page's reactions.
#pragma once
#include <source_location>
#include <string>

#include "ombrix/dialogue_lpt.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "suite/forms.hpp"
#include "suite/guard.hpp"

namespace ombrix::lpt {

using namespace suite::forms;

inline Form& F() { return fenetres::Lptav(); }
// The job the main window shows, given at installation; StepError before.
Travail& job_lpt();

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

void installer_broches(Form& f);  // outputs page and the pin lists
void installer_entrees(Form& f);  // inputs page
void installer_profils(Form& f);  // profiles, port list, port calibration
void installer_rafraichir(Form& f);
void installer_axes(Form& f);
void installer_rampes(Form& f);
void installer_options(Form& f);
// Puts every control on its page of Tab1 at its place (once, at install).
void disposer(Form& f);

// The number-of-axes reaction (l_nax), as the refresh runs it.
void reaction_nombre_axes();
// The change reaction of param(i).
void reaction_param(int i);
// The dialog's activation, OK and the port calibration.
void activation();
void calibration_port();

}  // namespace ombrix::lpt
