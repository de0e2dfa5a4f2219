#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <QGuiApplication>

#include "detail.hpp"

namespace suite::forms {

namespace {
struct State {
    std::vector<Form*> loaded, activation;
    Form* active = nullptr;
    std::vector<Timer*> timers;
    ScriptedModalHost default_modal;
    ModalHost* modal = nullptr;
    FormViewer* viewer = nullptr;
    int depth = 0;
    std::vector<std::unique_ptr<Control>> graveyard;
};
// Never destroyed: forms held in static slots may outlive any other static.
State& st() {
    static State* s = new State;
    return *s;
}
void erase(std::vector<Form*>& v, Form* f) { v.erase(std::remove(v.begin(), v.end(), f), v.end()); }
}  // namespace

// --- bookkeeping ---------------------------------------------------------------------------

namespace detail {

DispatchScope::DispatchScope() { ++st().depth; }
DispatchScope::~DispatchScope() {
    if (--st().depth == 0 && !st().graveyard.empty()) {
        ++st().depth;  // destructors must not recurse into this release
        auto dead = std::move(st().graveyard);
        st().graveyard.clear();
        dead.clear();
        --st().depth;
    }
}

void form_loaded(Form& f) {
    if (std::find(st().loaded.begin(), st().loaded.end(), &f) == st().loaded.end())
        st().loaded.push_back(&f);
    for (Control* c : f.controls())
        if (c->kind() == Kind::Timer) timer_changed(static_cast<Timer&>(*c));
}

void form_unloaded(Form& f) {
    erase(st().loaded, &f);
    erase(st().activation, &f);
    if (st().active == &f) st().active = nullptr;
    for (Control* c : f.controls())
        if (c->kind() == Kind::Timer) timer_changed(static_cast<Timer&>(*c));
}

void form_shown(Form&) {}

void form_hidden(Form& f) {
    if (st().viewer) st().viewer->form_hidden(f);
    if (st().active != &f) return;
    for (auto it = st().activation.rbegin(); it != st().activation.rend(); ++it) {
        Form* o = *it;
        if (o != &f && o->loaded() && o->visible()) {
            activate(*o);
            return;
        }
    }
    st().active = nullptr;
}

void timer_added(Timer& t) { st().timers.push_back(&t); }

void timer_gone(Timer& t) {
    auto& v = st().timers;
    v.erase(std::remove(v.begin(), v.end(), &t), v.end());
    if (st().viewer) st().viewer->timer_removed(t);
}

void timer_changed(Timer& t) {
    t.due_in_ms = t.interval();
    if (st().viewer) st().viewer->timer_changed(t);
}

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
    if (st().depth > 0)
        st().graveyard.push_back(std::move(c));
    else
        c.reset();
}

int dispatch_depth() { return st().depth; }

// --- hosts -----------------------------------------------------------------------------------

ModalHost& modal_host() { return st().modal ? *st().modal : st().default_modal; }
ModalHost* set_modal_host(ModalHost* h) {
    ModalHost* prev = st().modal;
    st().modal = h;
    return prev;
}

FormViewer* viewer() { return st().viewer; }
FormViewer* set_viewer(FormViewer* v) {
    FormViewer* prev = st().viewer;
    st().viewer = v;
    if (v)
        for (Timer* t : st().timers) v->timer_changed(*t);
    return prev;
}

void ScriptedModalHost::run_modal(Form& f) {
    log.push_back("modal: " + f.name());
    if (!scripts.empty()) {
        auto s = std::move(scripts.front());
        scripts.pop_front();
        s(f);
    }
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

const std::vector<Form*>& loaded_forms() { return st().loaded; }
Form* active_form() { return st().active; }

void activate(Form& f) {
    if (st().active == &f || !f.loaded()) return;
    detail::DispatchScope scope;
    Form* old = st().active;
    st().active = &f;
    erase(st().activation, &f);
    st().activation.push_back(&f);
    if (old && old->loaded()) old->raise(&Events::deactivate, nullptr);
    if (st().active == &f) f.raise(&Events::activate, nullptr);
}

const std::vector<Timer*>& all_timers() { return st().timers; }

void advance_time(int64_t ms) {
    int64_t left = ms;
    while (left >= 0) {
        Timer* next = nullptr;
        int64_t best = left + 1;
        for (Timer* t : st().timers)
            if (t->running() && t->due_in_ms < best) best = t->due_in_ms, next = t;
        if (!next) {
            for (Timer* t : st().timers)
                if (t->running()) t->due_in_ms -= left;
            return;
        }
        for (Timer* t : st().timers)
            if (t->running()) t->due_in_ms -= best;
        left -= best;
        next->due_in_ms = next->interval();
        next->tick();
    }
}

void ensure_gui() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "suite";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

}  // namespace suite::forms
