/*
 * Form is both a Control and the ControlTable of its own controls. It registers, moves and removes
 * controls, telling the attached FormView of each change. It also keeps window geometry and scale,
 * runs the load, show, hide and unload life cycle reported to the shared runtime, and dispatches
 * keys. Entry points open a DispatchScope, so a form released during a handler is deleted only
 * when the outermost handler returns. A keystroke goes through key_down, key_press and key_up;
 * type_key chains them and applies a default action for text boxes, buttons and lists when the
 * handlers leave the key alone.
 */
#include <algorithm>
#include <cctype>

#include "detail.hpp"
#include "suite/forms/form.hpp"
#include "suite/textfile.hpp"

namespace suite::forms {

Form::Form(std::string name)
    : Control(*this, Kind::Form, std::move(name), -1, nullptr),
      ControlTable(static_cast<const Control&>(*this)) {
    // A new form is hidden and measures 4800 by 3600 twips.
    visible_ = false;
    width_ = 4800;
    height_ = 3600;
}

Form::~Form() {
    // The view is dropped and the runtime forgets the form before any control is destroyed.
    release_view();
    detail::form_unloaded(*this);
    active_ = nullptr;
    // Controls go before the form's own members: contained controls first, in reverse.
    destroy_all();
}

// --- controls ------------------------------------------------------------------------------

void Form::register_control(std::unique_ptr<Control> c, Control* container, int page) {
    // A null container means the form itself. The runtime is told about a timer once the timer has
    // a form, and the view sees the control only after its container and page are set.
    Control& raw = adopt(std::move(c));
    raw.container_ = container ? container : this;
    raw.page_ = page;
    if (raw.kind() == Kind::Timer) detail::timer_changed(static_cast<Timer&>(raw));
    if (view_) view_->control_added(raw);
}

// control() throws when no such name and index exists.
void Form::remove(const std::string& name, int index) { remove_impl(&control(name, index)); }

void Form::move_into(Control& c, Control& container, int page) {
    if (&c.form() != this || &container.form() != this)
        throw StepError("a control moves only within its form");
    // Walking up from the new container finds c when the move would put it inside itself.
    for (const Control* k = &container; k; k = k->container())
        if (k == &c) throw StepError(c.display_name() + " cannot go inside itself");
    if (!container.is_container()) throw StepError(container.display_name() + " holds no controls");
    // The view builds the control's widget again under its new parent, contents included.
    std::vector<Control*> inside;
    // Collects c and everything it contains at any depth, in the form's order.
    for (Control* o : controls())
        for (const Control* k = o; k; k = k->container())
            if (k == &c) {
                inside.push_back(o);
                break;
            }
    if (view_)
        for (auto it = inside.rbegin(); it != inside.rend(); ++it) view_->control_removed(**it);
    c.container_ = &container;
    c.page_ = page;
    if (view_)
        for (Control* o : inside) view_->control_added(*o);
}

void Form::remove_impl(Control* c) {
    // Removal recurses into contained controls first and clears active_. The released control then
    // goes to defer_delete instead of being destroyed here.
    std::vector<Control*> inside;
    for (Control* o : controls())
        if (o->container() == c) inside.push_back(o);
    for (Control* o : inside) remove_impl(o);
    if (active_ == c) active_ = nullptr;
    if (view_) view_->control_removed(*c);
    defer_delete(release(c));
}

// --- the window ------------------------------------------------------------------------------

PixelRect Form::pixel_rect() const {
    // Uses twips directly, ignoring the scale mode, rounded to whole pixels.
    return PixelRect{
        int(std::lround(left_ / kTwipsPerPixel)), int(std::lround(top_ / kTwipsPerPixel)),
        int(std::lround(width_ / kTwipsPerPixel)), int(std::lround(height_ / kTwipsPerPixel))};
}

void Form::rescale_all(const Control* owner, double old_tx, double old_ty, double old_ox,
                       double old_oy) {
    // The factor is old over new twips per unit: going from 1440 twips per unit to 1 gives 1440.
    // Nothing changes when any of the four values is zero. Only direct children get the origins;
    // nested controls get zeros.
    double ntx = owner->scale_twips_x(), nty = owner->scale_twips_y();
    if (ntx == 0 || nty == 0 || old_tx == 0 || old_ty == 0) return;
    for (Control* c : controls()) {
        if (c->scale_owner() != owner) continue;
        bool direct = c->container() == owner;
        c->rescale(old_tx / ntx, old_ty / nty, direct ? old_ox : 0, direct ? old_oy : 0,
                   direct ? owner->scale_origin_x() : 0, direct ? owner->scale_origin_y() : 0);
    }
}

void Form::set_scale_mode(ScaleMode m) {
    // The old scale is read before the mode changes.
    double tx = scale_twips_x(), ty = scale_twips_y();
    mode_ = m;
    rescale_all(this, tx, ty, 0, 0);
}

void Form::set_left(double v) {
    if (v == left_) return;
    left_ = v;
    notify(Prop::Geometry);
}
void Form::set_top(double v) {
    if (v == top_) return;
    top_ = v;
    notify(Prop::Geometry);
}
void Form::set_width(double v) {
    if (v < 0) throw StepError("negative form width");
    if (v == width_) return;
    width_ = v;
    notify(Prop::Geometry);
    // Resize is raised only once the form has been shown and while it is loaded.
    if (ever_shown_ && loaded_) raise_resize();
}
void Form::set_height(double v) {
    if (v < 0) throw StepError("negative form height");
    if (v == height_) return;
    height_ = v;
    notify(Prop::Geometry);
    if (ever_shown_ && loaded_) raise_resize();
}

void Form::set_caption(const std::string& s) { Control::set_caption(s); }

void Form::set_window_state(int16_t s) {
    if (s < 0 || s > 2) throw StepError("window state " + std::to_string(s));
    if (s == window_state_) return;
    window_state_ = s;
    notify(Prop::Style);
    if (ever_shown_ && loaded_) raise_resize();
}

void Form::user_window(int16_t s, double l, double t, double w, double h) {
    if (s < 0 || s > 2) throw StepError("window state " + std::to_string(s));
    if (w < 0 || h < 0) throw StepError("negative form size");
    // A pure move updates the geometry without a Resize event.
    const bool resized = s != window_state_ || w != width_ || h != height_;
    if (!resized && l == left_ && t == top_) return;
    window_state_ = s;
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    notify(Prop::Geometry);
    if (resized && ever_shown_ && loaded_) raise_resize();
}

void Form::set_mouse_pointer(MousePointer p) {
    if (p == pointer_) return;
    pointer_ = p;
    notify(Prop::Other);
}

// --- life cycle ------------------------------------------------------------------------------

void Form::load() {
    if (loaded_) return;
    // Load is raised once per load, after the runtime has registered the form. Clearing unloading_
    // lets a reloaded form unload again.
    loaded_ = true;
    unloading_ = false;
    detail::form_loaded(*this);
    raise(&Events::load, nullptr);
}

void Form::show() {
    detail::DispatchScope scope;
    load();
    if (!loaded_) return;  // the Load handler unloaded it
    if (!visible_) {
        visible_ = true;
        if (FormViewer* v = viewer()) v->realise(*this);
        notify(Prop::Visible);
        detail::form_shown(*this);
        // The first show raises Resize once, and every show ends by activating the form.
        if (!ever_shown_) {
            ever_shown_ = true;
            raise_resize();
        }
    }
    if (visible_ && loaded_) activate(*this);
}

void Form::show_modal() {
    detail::DispatchScope scope;  // keeps this instance alive if it is unloaded meanwhile
    ++modal_depth_;               // before showing, so that the window opens modal
    struct Down {
        int& d;
        ~Down() { --d; }
    } down{modal_depth_};
    // The depth guard restores modal_depth_ on every exit, exceptions included. Running modal is
    // skipped when a handler hid or unloaded the form.
    show();
    if (!visible_ || !loaded_) return;
    modal_host().run_modal(*this);
}

void Form::hide() {
    if (!visible_) return;
    visible_ = false;
    notify(Prop::Visible);
    detail::form_hidden(*this);
}

bool Form::unload(int16_t mode) {
    // A form that is not loaded, or is already unloading, counts as unloaded. QueryUnload and then
    // Unload may each cancel, either by setting cancel or by unloading the form themselves, and
    // both cases return false.
    if (!loaded_ || unloading_) return true;
    detail::DispatchScope scope;
    int16_t cancel = 0;
    if (auto h = on.query_unload) h(cancel, mode);
    if (cancel != 0 || !loaded_) return false;
    if (auto h = on.unload) h(cancel);
    if (cancel != 0 || !loaded_) return false;
    // Setting unloading_ first makes any nested unload call during the rest return at once.
    // release_instance runs last.
    unloading_ = true;
    hide();
    active_ = nullptr;
    loaded_ = false;
    detail::form_unloaded(*this);
    release_view();
    if (auto r = release_instance) r();
    return true;
}

void Form::set_view(std::unique_ptr<FormView> v) { view_ = std::move(v); }
void Form::release_view() { view_.reset(); }

// --- keys ----------------------------------------------------------------------------------

Control* Form::key_target() const { return active_; }

KeyDownResult Form::key_down(int16_t code, int16_t shift) {
    detail::DispatchScope scope;
    KeyDownResult res{code, true};
    // A Menu whose shortcut and shift match is clicked, and the key is swallowed, only if it and
    // every Menu above it are enabled. Only the first such Menu in control order is used.
    if (code != 0) {
        for (Control* c : controls()) {
            if (c->kind() != Kind::Menu) continue;
            auto* m = static_cast<Menu*>(c);
            if (m->shortcut_key != code || m->shortcut_shift != shift) continue;
            bool usable = true;
            for (const Control* p = m; p && p->kind() == Kind::Menu; p = p->container())
                usable = usable && p->enabled();
            if (!usable) continue;
            m->user_click();
            return KeyDownResult{0, false};
        }
    }
    Control* target = key_target();
    bool was_visible = visible_, was_loaded = loaded_;
    // The form sees the key when key_preview is set or no control is active.
    if (key_preview || !target) raise_key(&Events::key_down, &ArrayEvents::key_down, code, shift);
    if (code != 0 && target && target != this)
        target->raise_key(&Events::key_down, &ArrayEvents::key_down, code, shift);
    // code is read back after the handlers.
    res.key_code = code;
    // KeyPress is withheld when a handler unloaded or hid the form or changed the active control.
    res.deliver_press =
        !(was_loaded && !loaded_) && !(was_visible && !visible_) && active_ == target;
    return res;
}

int16_t Form::key_press(int16_t ascii) {
    detail::DispatchScope scope;
    Control* target = key_target();
    if (key_preview || !target) raise_key_press(ascii);
    if (ascii != 0 && target && target != this) target->raise_key_press(ascii);
    return ascii;
}

void Form::key_up(int16_t code, int16_t shift) {
    detail::DispatchScope scope;
    Control* target = key_target();
    if (key_preview || !target) raise_key(&Events::key_up, &ArrayEvents::key_up, code, shift);
    if (code != 0 && target && target != this)
        target->raise_key(&Events::key_up, &ArrayEvents::key_up, code, shift);
}

namespace {
// What a control does with a key nobody swallowed, when no window does it for us.
void default_key_action(Control* target, int16_t code, int16_t ascii) {
    // For text boxes and printable ASCII or multi-line Enter, it inserts the character converted
    // from cp1252, with Enter becoming CRLF.
    if (!target) return;
    if (auto* t = dynamic_cast<TextBox*>(target)) {
        if (t->locked()) return;
        if (ascii >= 32 || (ascii == 13 && t->multi_line())) {
            std::string ch =
                ascii == 13 ? std::string("\r\n") : cp1252_to_utf8(std::string(1, char(ascii)));
            t->set_sel_text(ch);
        } else if (ascii == 8) {
            // Backspace with no selection first selects the character before the caret; at
            // position 0 it replaces an empty selection and so removes nothing.
            if (t->sel_length() == 0 && t->sel_start() > 0) {
                int s = t->sel_start() - 1;
                t->set_sel_start(s);
                t->set_sel_length(1);
            }
            t->set_sel_text("");
        } else if (ascii == 0) {
            // Arrow and Home/End keys move the caret, clamped to the text, and collapse the
            // selection.
            switch (code) {
                case key::Delete:
                    if (t->sel_length() == 0) t->set_sel_length(1);
                    t->set_sel_text("");
                    break;
                case key::Left: t->set_sel_start(std::max(0, t->sel_start() - 1)); break;
                case key::Right: t->set_sel_start(std::min(t->length(), t->sel_start() + 1)); break;
                case key::Home: t->set_sel_start(0); break;
                case key::End: t->set_sel_start(t->length()); break;
                default: break;
            }
        }
        return;
    }
    // Space clicks check boxes, buttons and option buttons; Up and Down step a list's index within
    // its bounds.
    if (ascii == 32 && (target->kind() == Kind::CheckBox || target->kind() == Kind::CommandButton ||
                        target->kind() == Kind::OptionButton)) {
        target->user_click();
        return;
    }
    if (auto* l = dynamic_cast<ListControl*>(target); l && ascii == 0) {
        if (code == key::Down && l->list_index() + 1 < l->list_count())
            l->set_list_index(l->list_index() + 1);
        if (code == key::Up && l->list_index() > 0) l->set_list_index(l->list_index() - 1);
    }
}
}  // namespace

int16_t Form::type_key(int16_t code, int16_t shift, int16_t ascii) {
    detail::DispatchScope scope;
    Control* target = key_target();
    bool was_loaded = loaded_;
    KeyDownResult r = key_down(code, shift);
    int16_t a = 0;
    // KeyPress is sent only for a character key that key_down allows.
    if (ascii != 0 && r.deliver_press) a = key_press(ascii);
    bool still_there = !(was_loaded && !loaded_) && active_ == target;
    // The default action needs the form still loaded and the same active control, and the key must
    // have survived: a nonzero press result for character keys, or a nonzero key code for the
    // others. KeyUp always gets the original code.
    if (still_there && (r.key_code != 0 || ascii != 0) && (ascii == 0 ? r.key_code != 0 : a != 0))
        default_key_action(target, r.key_code, a);
    key_up(code, shift);
    return r.key_code;
}

void Form::type_text(const std::string& s) {
    // Each cp1252 byte becomes one keystroke. "a" sends code 'A' without Shift, "B" sends 'B' with
    // Shift, digits and space send themselves as code, and other bytes send code 0 and only their
    // character.
    std::string bytes = utf8_to_cp1252(s);
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        int16_t code = 0, shift = 0;
        if (std::isalpha(c) && c < 128) {
            code = int16_t(std::toupper(c));
            shift = std::isupper(c) ? mask::Shift : 0;
        } else if (std::isdigit(c) || c == ' ') {
            code = int16_t(c);
        }
        type_key(code, shift, int16_t(c));
    }
}

void Form::popup_menu(Menu& m, float x, float y) {
    // The popup runs through the modal host inside a scope, so a form released meanwhile waits.
    detail::DispatchScope scope;
    modal_host().popup_menu(*this, m, x, y);
}

}  // namespace suite::forms
