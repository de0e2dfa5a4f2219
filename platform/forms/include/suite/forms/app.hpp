// Program-wide state of the forms layer: the loaded forms, the active form, the modal host,
// the view that realises forms, and the timers.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "suite/forms/form.hpp"

namespace suite::forms {

// Runs a modal form: returns once the form is hidden or unloaded.
class ModalHost {
public:
    virtual ~ModalHost() = default;
    virtual void run_modal(Form& f) = 0;
    // Shows a popup menu; the chosen entry's Click runs before it returns.
    virtual void popup_menu(Form& f, Menu& m, float x, float y) = 0;
};

// Answers modal forms from a script: each showing takes the next function, runs it with the
// form (it acts on the controls as the user would) and returns. A form still shown after
// its script is hidden, and the fact is logged. Popup menus take the next menu choice.
class ScriptedModalHost : public ModalHost {
public:
    void run_modal(Form& f) override;
    void popup_menu(Form& f, Menu& m, float x, float y) override;
    std::deque<std::function<void(Form&)>> scripts;
    std::deque<std::string> menu_choices;  // entry names ("" or no entry: nothing chosen)
    std::vector<std::string> log;          // "modal: NAME", "left open: NAME", "popup: NAME"
};

// Realises forms as windows and runs timers on an event loop (the Qt view).
class FormViewer {
public:
    virtual ~FormViewer() = default;
    virtual void realise(Form& f) = 0;  // the form is being shown: make its window
    virtual void form_hidden(Form& f) = 0;
    virtual void timer_changed(Timer& t) = 0;
    virtual void timer_removed(Timer& t) = 0;
};

ModalHost& modal_host();
ModalHost* set_modal_host(ModalHost* h);  // nullptr: the default ScriptedModalHost
FormViewer* viewer();
FormViewer* set_viewer(FormViewer* v);

// The forms now loaded, in load order.
const std::vector<Form*>& loaded_forms();
Form* active_form();
// Makes a form the active form of the program: the previous one gets Deactivate, this one
// Activate. Nothing happens when it already is the active form.
void activate(Form& f);
// All timers of loaded forms.
const std::vector<Timer*>& all_timers();
// Headless clock: advances time, firing due timers in order (not used when a viewer runs
// the timers).
void advance_time(int64_t ms);

// Depth of event handlers now running (releases wait until it is 0).
int dispatch_depth();

// Qt's font machinery needs a GUI application: creates one (offscreen when no display is
// set) if none exists. Text drawing and measuring call it.
void ensure_gui();

}  // namespace suite::forms
