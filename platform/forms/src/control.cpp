/*
 * Implements what every control shares: geometry in its scale owner's units, visibility, enabled
 * state, caption, colours, font, focus and control-array lookup. The property setters ignore an
 * unchanged value, otherwise store it and tell the form's view which property changed. Events go
 * to the control's own handler, or failing that to its array's handler with the element's index,
 * inside a DispatchScope so controls released by a handler outlive it. Pixels come from the
 * nearest enclosing container that has a scale.
 */
#include <cmath>

#include "detail.hpp"
#include "suite/forms/form.hpp"

namespace suite::forms {

// --- ControlArray ------------------------------------------------------------------------

Control& ControlArray::operator[](int index) const {
    // Unlike find, a missing index is a StepError naming the element as "name(3)".
    auto it = elements_.find(index);
    if (it == elements_.end())
        throw StepError("no element " + name_ + "(" + std::to_string(index) + ")");
    return *it->second;
}

Control* ControlArray::find(int index) const {
    auto it = elements_.find(index);
    return it == elements_.end() ? nullptr : it->second;
}

// Indices come in elements_'s own order, the order whose first and last keys lbound and ubound
// report.
std::vector<int> ControlArray::indices() const {
    std::vector<int> out;
    for (const auto& [i, c] : elements_) out.push_back(i);
    return out;
}

int ControlArray::lbound() const {
    // An empty array has no bounds, so lbound and ubound raise rather than return a sentinel.
    if (elements_.empty()) throw StepError("empty control array " + name_);
    return elements_.begin()->first;
}

int ControlArray::ubound() const {
    if (elements_.empty()) throw StepError("empty control array " + name_);
    return elements_.rbegin()->first;
}

// --- Control -------------------------------------------------------------------------------

Control::Control(Form& form, Kind kind, std::string name, int index, Control* container)
    : form_(&form),
      kind_(kind),
      name_(std::move(name)),
      index_(index < 0 ? -1 : index),
      container_(container) {}

Control::~Control() = default;

std::string Control::display_name() const {
    return index_ >= 0 ? name_ + "(" + std::to_string(index_) + ")" : name_;
}

// The nearest enclosing container with its own scale; none means plain twips, a factor of 1.
const Control* Control::scale_owner() const {
    for (const Control* c = container_; c; c = c->container_)
        if (c->has_scale()) return c;
    return nullptr;
}

double Control::scale_twips_x() const {
    const Control* o = scale_owner();
    return o ? o->scale_twips_x() : 1.0;
}
double Control::scale_twips_y() const {
    const Control* o = scale_owner();
    return o ? o->scale_twips_y() : 1.0;
}

// Unlike scale_twips_x, which a form or picture box overrides with its own scale, these always
// read the enclosing owner's, because a control's own left, top, width and height are in its
// container's units.
double Control::geometry_twips_x() const {
    const Control* o = scale_owner();
    return o ? o->scale_twips_x() : 1.0;
}
double Control::geometry_twips_y() const {
    const Control* o = scale_owner();
    return o ? o->scale_twips_y() : 1.0;
}

PixelRect Control::pixel_rect() const {
    const Control* o = scale_owner();
    double tx = geometry_twips_x(), ty = geometry_twips_y();
    double ox = 0, oy = 0;
    // Only a direct container's origin is subtracted; a scale owner further out leaves the origin
    // at 0.
    if (o && o == container_) ox = o->scale_origin_x(), oy = o->scale_origin_y();
    PixelRect r;
    // With a direct container's scale of 30 twips per unit and origin 10, left 12 gives
    // (12-10)*30/15 = 4 px and width 5 gives 10 px; fabs keeps sizes positive when a scale factor
    // is negative.
    r.x = int(std::lround((left_ - ox) * tx / kTwipsPerPixel));
    r.y = int(std::lround((top_ - oy) * ty / kTwipsPerPixel));
    r.w = int(std::lround(std::fabs(width_ * tx) / kTwipsPerPixel));
    r.h = int(std::lround(std::fabs(height_ * ty) / kTwipsPerPixel));
    return r;
}

double Control::x_from_pixels(int px) const {
    // A control with its own scale maps a pixel of its client area into that scale, origin
    // included: with origin 10 and 30 twips per unit, pixel 4 gives 10 + 4*15/30 = 12. Others map
    // into their geometry units without an origin.
    if (has_scale()) return scale_origin_x() + px * kTwipsPerPixel / scale_twips_x();
    return px * kTwipsPerPixel / geometry_twips_x();
}
double Control::y_from_pixels(int py) const {
    if (has_scale()) return scale_origin_y() + py * kTwipsPerPixel / scale_twips_y();
    return py * kTwipsPerPixel / geometry_twips_y();
}

// Position is taken relative to the old origin, multiplied by the factor and offset by the new
// origin; sizes just multiply. It always notifies, even when nothing moved.
void Control::rescale(double fx, double fy, double old_ox, double old_oy, double new_ox,
                      double new_oy) {
    left_ = (left_ - old_ox) * fx + new_ox;
    top_ = (top_ - old_oy) * fy + new_oy;
    width_ *= fx;
    height_ *= fy;
    // on_geometry_changed runs before the view is told, so a subclass's own state follows the new
    // geometry first.
    on_geometry_changed();
    notify(Prop::Geometry);
}

void Control::set_left(double v) {
    if (v == left_) return;
    left_ = v;
    on_geometry_changed();
    notify(Prop::Geometry);
}
void Control::set_top(double v) {
    if (v == top_) return;
    top_ = v;
    on_geometry_changed();
    notify(Prop::Geometry);
}
void Control::set_width(double v) {
    if (v < 0) throw StepError("negative width for " + display_name());
    if (v == width_) return;
    width_ = v;
    on_geometry_changed();
    notify(Prop::Geometry);
}
void Control::set_height(double v) {
    if (v < 0) throw StepError("negative height for " + display_name());
    if (v == height_) return;
    height_ = v;
    on_geometry_changed();
    notify(Prop::Geometry);
}
void Control::move(double l, double t) {
    set_left(l);
    set_top(t);
}
// Each part goes through its own virtual setter, so an override such as a form's runs and up to
// four separate notifications follow.
void Control::move(double l, double t, double w, double h) {
    set_left(l);
    set_top(t);
    set_width(w);
    set_height(h);
}

void Control::set_visible(bool v) {
    // For a form, Visible = true loads and activates it as show() does, and false hides it.
    if (kind_ == Kind::Form) {
        auto* f = static_cast<Form*>(this);
        v ? f->show() : f->hide();
        return;
    }
    if (v == visible_) return;
    visible_ = v;
    notify(Prop::Visible);
}

void Control::set_enabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    // Enabling or disabling a timer restarts its countdown from the full interval.
    if (kind_ == Kind::Timer) detail::timer_changed(static_cast<Timer&>(*this));
    notify(Prop::Enabled);
}

void Control::set_caption(const std::string& s) {
    if (s == caption_) return;
    caption_ = s;
    notify(Prop::Caption);
}

void Control::set_tool_tip(const std::string& s) {
    if (s == tool_tip_) return;
    tool_tip_ = s;
    notify(Prop::Other);
}

void Control::set_fore_color(Color c) {
    if (c == fore_) return;
    fore_ = c;
    notify(Prop::Colors);
}
void Control::set_back_color(Color c) {
    if (c == back_) return;
    back_ = c;
    notify(Prop::Colors);
}

void Control::set_font(const Font& f) {
    if (f == font_) return;
    font_ = f;
    notify(Prop::Font);
}
// Each font part copies the whole font and goes through set_font, so an unchanged value still
// sends nothing.
void Control::set_font_name(const std::string& n) {
    Font f = font_;
    f.name = n;
    set_font(f);
}
void Control::set_font_size(float s) {
    Font f = font_;
    f.size = s;
    set_font(f);
}
void Control::set_font_bold(bool b) {
    Font f = font_;
    f.bold = b;
    set_font(f);
}
void Control::set_font_italic(bool b) {
    Font f = font_;
    f.italic = b;
    set_font(f);
}

void Control::set_focus() {
    if (!can_focus()) throw StepError(display_name() + " cannot take the focus");
    // Every container up to the form must be visible and enabled; the form's own state is not
    // checked.
    for (const Control* c = this; c && c->kind_ != Kind::Form; c = c->container_)
        if (!c->visible_ || !c->enabled_)
            throw StepError(display_name() + " cannot take the focus now");
    set_focus_impl(false);
}

bool Control::has_focus() const { return form_->active_control() == this; }

void Control::set_focus_impl(bool) {
    Form& f = *form_;
    Control* old = f.active_control();
    if (old == this) return;
    // The active control changes before LostFocus is raised on the old one, so that handler
    // already sees the new focus.
    f.set_active_control(this);
    if (old) {
        old->notify(Prop::Focus);
        old->raise(&Events::lost_focus, &ArrayEvents::lost_focus);
    }
    if (f.active_control() != this) return;  // a LostFocus handler moved it elsewhere
    notify(Prop::Focus);
    raise(&Events::got_focus, &ArrayEvents::got_focus);
}

void Control::user_click() { raise(&Events::click, &ArrayEvents::click); }
void Control::user_dbl_click() { raise(&Events::dbl_click, &ArrayEvents::dbl_click); }
void Control::user_mouse_down(int16_t b, int16_t s, float x, float y) {
    raise_mouse(&Events::mouse_down, &ArrayEvents::mouse_down, b, s, x, y);
}
void Control::user_mouse_move(int16_t b, int16_t s, float x, float y) {
    raise_mouse(&Events::mouse_move, &ArrayEvents::mouse_move, b, s, x, y);
}
void Control::user_mouse_up(int16_t b, int16_t s, float x, float y) {
    raise_mouse(&Events::mouse_up, &ArrayEvents::mouse_up, b, s, x, y);
}
void Control::user_drop_files(const std::vector<std::string>& files) {
    // Dropped files go only to the control's own handler; arrays get no fallback.
    detail::DispatchScope scope;
    if (auto h = on.files_dropped) h(files);
}

void Control::notify(Prop p) {
    if (FormView* v = form_->view()) v->control_changed(*this, p);
}

void Control::raise(Handler Events::*h, std::function<void(int)> ArrayEvents::*ah) {
    detail::DispatchScope scope;
    // The handler is copied before the call, so it stays alive even if it replaces or clears
    // itself; an array handler runs only when the control has none of its own, and receives the
    // element's index.
    if (auto f = on.*h) {
        f();
        return;
    }
    if (ah && array_)
        if (auto g = array_->on.*ah) g(index_);
}

void Control::raise_key(KeyHandler Events::*h,
                        std::function<void(int, int16_t&, int16_t)> ArrayEvents::*ah, int16_t& code,
                        int16_t shift) {
    detail::DispatchScope scope;
    if (auto f = on.*h) {
        f(code, shift);
        return;
    }
    if (array_)
        if (auto g = array_->on.*ah) g(index_, code, shift);
}

void Control::raise_key_press(int16_t& ascii) {
    detail::DispatchScope scope;
    if (auto f = on.key_press) {
        f(ascii);
        return;
    }
    if (array_)
        if (auto g = array_->on.key_press) g(index_, ascii);
}

void Control::raise_mouse(MouseHandler Events::*h,
                          std::function<void(int, int16_t, int16_t, float, float)> ArrayEvents::*ah,
                          int16_t b, int16_t s, float x, float y) {
    detail::DispatchScope scope;
    if (auto f = on.*h) {
        f(b, s, x, y);
        return;
    }
    if (array_)
        if (auto g = array_->on.*ah) g(index_, b, s, x, y);
}

}  // namespace suite::forms
