/*
 * Holds the process-wide state the forms share: loaded forms, activation order, registered timers,
 * hosts and a graveyard of released controls. DispatchScope counts nested event dispatches, and
 * defer_delete parks controls while any is open so the outermost scope destroys them. Life-cycle
 * hooks keep the lists current and restart timers, advance_time runs timers on a simulated clock,
 * and the scripted modal host replays queued scripts and menu choices.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <QGuiApplication>

#include "detail.hpp"

namespace suite::forms {

namespace {
void erase(std::vector<Form*>& v, Form* f) { v.erase(std::remove(v.begin(), v.end(), f), v.end()); }
}  // namespace

// --- bookkeeping ---------------------------------------------------------------------------

namespace detail {

// Never deleted, so it outlives static destructors and its argc and argv stay valid for the Qt
// application made from them.
Runtime& runtime() {
    static Runtime* r = new Runtime;
    return *r;
}

DispatchScope::DispatchScope() { ++runtime().depth; }
DispatchScope::~DispatchScope() {
    Runtime& r = runtime();
    if (--r.depth == 0 && !r.graveyard.empty()) {
        ++r.depth;  // destructors must not recurse into this release
        // Moved out then cleared, since a moved-from vector is not promised empty; controls
        // deferred while these die go to the fresh graveyard and wait for the next outermost
        // scope.
        auto dead = std::move(r.graveyard);
        r.graveyard.clear();
        dead.clear();
        --r.depth;
    }
}

void form_loaded(Form& f) {
    Runtime& r = runtime();
    // Each form is listed once; its timers then restart from their full interval.
    if (std::find(r.loaded.begin(), r.loaded.end(), &f) == r.loaded.end()) r.loaded.push_back(&f);
    for (Control* c : f.controls())
        if (c->kind() == Kind::Timer) timer_changed(static_cast<Timer&>(*c));
}

void form_unloaded(Form& f) {
    Runtime& r = runtime();
    erase(r.loaded, &f);
    erase(r.activation, &f);
    if (r.active == &f) r.active = nullptr;
    for (Control* c : f.controls())
        if (c->kind() == Kind::Timer) timer_changed(static_cast<Timer&>(*c));
}

void form_shown(Form&) {}

void form_hidden(Form& f) {
    Runtime& r = runtime();
    if (r.viewer) r.viewer->form_hidden(f);
    // Only the active form hands activation on: to the latest activated other form still loaded
    // and visible, else to none.
    if (r.active != &f) return;
    for (auto it = r.activation.rbegin(); it != r.activation.rend(); ++it) {
        Form* o = *it;
        if (o != &f && o->loaded() && o->visible()) {
            activate(*o);
            return;
        }
    }
    r.active = nullptr;
}

void timer_added(Timer& t) { runtime().timers.push_back(&t); }

void timer_gone(Timer& t) {
    auto& v = runtime().timers;
    v.erase(std::remove(v.begin(), v.end(), &t), v.end());
    if (runtime().viewer) runtime().viewer->timer_removed(t);
}

void timer_changed(Timer& t) {
    // Any change restarts the countdown, discarding the time already elapsed.
    t.due_in_ms = t.interval();
    if (runtime().viewer) runtime().viewer->timer_changed(t);
}

// Case-insensitive; '?' takes one character, '*' any run, and a mismatch backtracks so the last
// '*' swallows one more. For "*.txt" and "a.TXT", '*' first takes nothing, '.' fails on 'a', '*'
// then takes 'a' and the rest matches. "*" and "*.*" match every name.
bool wildcard_match(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*") return true;
    auto lc = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lc(pattern[p]) == lc(name[n]))) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace detail

void defer_delete(std::unique_ptr<Control> c) {
    detail::Runtime& r = detail::runtime();
    // A handler that releases its own form thus keeps running on a live object until the outermost
    // dispatch ends.
    if (r.depth > 0)
        r.graveyard.push_back(std::move(c));
    else
        c.reset();
}

int dispatch_depth() { return detail::runtime().depth; }

// --- hosts -----------------------------------------------------------------------------------

ModalHost& modal_host() {
    detail::Runtime& r = detail::runtime();
    return r.modal ? *r.modal : r.default_modal;
}
ModalHost* set_modal_host(ModalHost* h) {
    ModalHost* prev = detail::runtime().modal;
    detail::runtime().modal = h;
    return prev;
}

FormViewer* viewer() { return detail::runtime().viewer; }
FormViewer* set_viewer(FormViewer* v) {
    detail::Runtime& r = detail::runtime();
    FormViewer* prev = r.viewer;
    r.viewer = v;
    if (v)
        for (Timer* t : r.timers) v->timer_changed(*t);
    return prev;
}

void ScriptedModalHost::run_modal(Form& f) {
    log.push_back("modal: " + f.name());
    if (!scripts.empty()) {
        auto s = std::move(scripts.front());
        scripts.pop_front();
        s(f);
    }
    // A script that leaves the form open gets it hidden, so run_modal ends as a closed modal
    // would.
    if (f.loaded() && f.visible()) {
        log.push_back("left open: " + f.name());
        f.hide();
    }
}

void ScriptedModalHost::popup_menu(Form& f, Menu& m, float, float) {
    log.push_back("popup: " + m.display_name());
    if (menu_choices.empty()) return;
    std::string choice = menu_choices.front();
    menu_choices.pop_front();
    // An empty choice dismisses the menu without a click; "Edit(2)" clicks element 2 of the menu
    // array Edit.
    if (choice.empty()) return;
    std::string name = choice;
    int index = -1;
    if (auto open = choice.find('('); open != std::string::npos) {
        name = choice.substr(0, open);
        index = std::atoi(choice.c_str() + open + 1);
    }
    f.get<Menu>(name, index).user_click();
}

// --- forms and activation ----------------------------------------------------------------------

const std::vector<Form*>& loaded_forms() { return detail::runtime().loaded; }
Form* active_form() { return detail::runtime().active; }

void activate(Form& f) {
    detail::Runtime& r = detail::runtime();
    if (r.active == &f || !f.loaded()) return;
    detail::DispatchScope scope;
    Form* old = r.active;
    r.active = &f;
    erase(r.activation, &f);
    r.activation.push_back(&f);
    // Deactivate comes first; Activate is skipped when a Deactivate handler already activated
    // another form.
    if (old && old->loaded()) old->raise(&Events::deactivate, nullptr);
    if (r.active == &f) f.raise(&Events::activate, nullptr);
}

const std::vector<Timer*>& all_timers() { return detail::runtime().timers; }

void advance_time(int64_t ms) {
    const std::vector<Timer*>& timers = detail::runtime().timers;
    int64_t left = ms;
    // Fires the running timer due soonest within the time left (ties go to the earliest
    // registered) and moves every running countdown by that step; one due exactly at the end still
    // fires. A timer with interval 100, due in 100, ticks twice under advance_time(250) and is
    // left due in 50.
    while (left >= 0) {
        Timer* next = nullptr;
        int64_t best = left + 1;
        for (Timer* t : timers)
            if (t->running() && t->due_in_ms < best) best = t->due_in_ms, next = t;
        if (!next) {
            for (Timer* t : timers)
                if (t->running()) t->due_in_ms -= left;
            return;
        }
        for (Timer* t : timers)
            if (t->running()) t->due_in_ms -= best;
        left -= best;
        next->due_in_ms = next->interval();
        next->tick();
    }
}

void ensure_gui() {
    if (QCoreApplication::instance()) return;
    // Without a platform or display set, Qt draws offscreen so tests run headless.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    detail::Runtime& r = detail::runtime();
    new QGuiApplication(r.argc, r.argv);
}

}  // namespace suite::forms
