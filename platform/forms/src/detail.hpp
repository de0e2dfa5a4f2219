// Internal bookkeeping shared by the layer's sources.
#pragma once
#include "suite/forms/app.hpp"

namespace suite::forms::detail {

// The forms layer's state, one for the program as the programs have one set of forms: the
// loaded forms and the order they were active in, the timers, the services a program installs
// (modal host, viewer, common dialogs) with the headless ones in their place until then, the
// handlers running and the forms released meanwhile. Never destroyed: forms held in static
// slots may outlive any other static.
struct Runtime {
    std::vector<Form*> loaded, activation;
    Form* active = nullptr;
    std::vector<Timer*> timers;
    ScriptedModalHost default_modal;
    ModalHost* modal = nullptr;
    FormViewer* viewer = nullptr;
    ScriptedDialogs default_dialogs;
    DialogService* dialogs = nullptr;
    int depth = 0;
    std::vector<std::unique_ptr<Control>> graveyard;
    // The command line of the GUI application ensure_gui() makes: it keeps them.
    int argc = 1;
    char name[6] = "suite";
    char* argv[2] = {name, nullptr};
};
Runtime& runtime();

// Counts running handlers; released forms are deleted when the outermost one returns.
struct DispatchScope {
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

void form_loaded(Form& f);
void form_unloaded(Form& f);
void form_shown(Form& f);
void form_hidden(Form& f);
void timer_added(Timer& t);
void timer_gone(Timer& t);
void timer_changed(Timer& t);

// Case-insensitive wildcard match ("*", "?").
bool wildcard_match(const std::string& pattern, const std::string& name);

}  // namespace suite::forms::detail
