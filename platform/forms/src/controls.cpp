/*
 * Implements the property setters and user actions of the concrete control kinds. Most setters
 * validate their input, return early when nothing changes, store the value, call notify with a
 * Prop so observers can update, and then raise the event through raise, which takes both the
 * single-control and the array handler member. Toggle groups (option buttons, grouped command
 * buttons) find their peers by scanning the form's controls for the same kind, container and page.
 * TextBox keeps a cached character count beside its UTF-8 text and measures the selection in
 * characters, converting to byte offsets only when it slices. Timers report their creation,
 * changes and destruction to the shared runtime.
 */
#include <algorithm>
#include <cmath>
#include <string_view>

#include "detail.hpp"
#include "suite/forms/form.hpp"

namespace suite::forms {

namespace {
// Character counts and offsets in UTF-8 text.
int utf8_length(std::string_view s) {
    // Counts every byte that is not a continuation byte (10xxxxxx): "héllo" is 6 bytes and 5
    // characters.
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
// Returns the byte index of the lead byte of character number chars, or s.size() when the text is
// shorter. For "héllo" and chars 2 it returns 3, because é spans bytes 1 and 2.
std::size_t utf8_offset(const std::string& s, int chars) {
    std::size_t i = 0;
    int n = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == chars) return i;
            ++n;
        }
        ++i;
    }
    return s.size();
}
}  // namespace

// --- Label ---------------------------------------------------------------------------------

Label::Label(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::Label, std::move(n), i, c) {}

void Label::set_caption(const std::string& s) {
    // An unchanged caption sends no notification and raises no Change.
    if (s == caption_) return;
    caption_ = s;
    notify(Prop::Caption);
    raise(&Events::change, &ArrayEvents::change);
}

// --- TextBox -------------------------------------------------------------------------------

TextBox::TextBox(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::TextBox, std::move(n), i, c) {
    // A text box overrides the base colours with the system window colours.
    back_ = syscolor::Window;
    fore_ = syscolor::WindowText;
}

// Reads the cached count, so every change to text_ must also update chars_.
int TextBox::length() const { return chars_; }

void TextBox::set_text(const std::string& s) {
    if (s == text_) return;
    text_ = s;
    // The count is recomputed here, the caret is clamped to the new length and any selection is
    // dropped before Change is raised.
    chars_ = utf8_length(text_);
    sel_start_ = std::min(sel_start_, length());
    sel_length_ = 0;
    notify(Prop::Text);
    raise(&Events::change, &ArrayEvents::change);
}

void TextBox::set_sel_start(int s) {
    // A negative start is rejected, but a start past the end is clamped to the end, and the
    // selection collapses.
    if (s < 0) throw StepError("SelStart " + std::to_string(s));
    sel_start_ = std::min(s, length());
    sel_length_ = 0;
    notify(Prop::Other);
}

void TextBox::set_sel_length(int n) {
    if (n < 0) throw StepError("SelLength " + std::to_string(n));
    // The length is clamped to what remains after SelStart: with 5 characters and SelStart 3, a
    // SelLength of 10 becomes 2.
    sel_length_ = std::min(n, length() - sel_start_);
    notify(Prop::Other);
}

std::string TextBox::sel_text() const {
    // Character positions become byte offsets, so a slice never splits a multibyte character.
    std::size_t a = utf8_offset(text_, sel_start_),
                b = utf8_offset(text_, sel_start_ + sel_length_);
    return text_.substr(a, b - a);
}

void TextBox::set_sel_text(const std::string& s) {
    std::size_t a = utf8_offset(text_, sel_start_),
                b = utf8_offset(text_, sel_start_ + sel_length_);
    std::string t = text_.substr(0, a) + s + text_.substr(b);
    // The caret is computed before set_text, which resets the selection. For "abcdef" with
    // SelStart 2, SelLength 2 and s "XYZ", the text becomes "abXYZef" and the caret lands at 5.
    int caret = sel_start_ + utf8_length(s);
    set_text(t);
    sel_start_ = std::min(caret, length());
    sel_length_ = 0;
    notify(Prop::Other);
}

// Extends text_ and chars_ incrementally instead of calling set_text. It records the appended
// piece in last_append_ and whether a trim happened in last_append_cut_, then notifies
// Prop::Append rather than Prop::Text.
void TextBox::append(std::string_view s) {
    if (s.empty()) return;
    text_.append(s);
    chars_ += utf8_length(s);
    last_append_.assign(s);
    last_append_cut_ = false;
    // A tail_limit of zero or less turns trimming off.
    const std::size_t limite = tail_limit > 0 ? std::size_t(tail_limit) : 0;
    if (limite > 0 && text_.size() > limite) {
        // Down to half the limit, from the start of a line where one is near, else from the
        // start of a character: the next cut is half the limit away, and what the cuts move
        // and show anew is about what was added.
        std::size_t coupe = text_.size() - limite / 2;
        // The search starts one byte early, so a newline just before coupe lets the cut fall
        // exactly at coupe. With a limit of 1000 and 1200 bytes, coupe is 700. A newline at 750 is
        // 51 bytes on, which is under 250, so the cut moves to 751 and 449 bytes remain.
        const std::size_t ligne = text_.find('\n', coupe - 1);
        if (ligne != std::string::npos && ligne + 1 < text_.size() &&
            ligne + 1 - coupe < limite / 4)
            coupe = ligne + 1;
        // Stepping past continuation bytes makes the kept text start on a character boundary.
        while (coupe < text_.size() && (static_cast<unsigned char>(text_[coupe]) & 0xC0) == 0x80)
            ++coupe;
        // Subtracts the characters in the removed prefix, so chars_ matches text_ again.
        chars_ -= utf8_length(std::string_view(text_).substr(0, coupe));
        text_.erase(0, coupe);
        last_append_cut_ = true;
    }
    // After an append the caret sits at the end with no selection.
    sel_start_ = chars_;
    sel_length_ = 0;
    notify(Prop::Append);
    raise(&Events::change, &ArrayEvents::change);
}

// --- CommandButton -------------------------------------------------------------------------

CommandButton::CommandButton(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::CommandButton, std::move(n), i, c) {}

void CommandButton::set_value(bool v) {
    // A button that is not a toggle never changes value_: setting true only raises Click, and
    // setting false does nothing.
    if (!toggle_) {
        if (v) raise(&Events::click, &ArrayEvents::click);
        return;
    }
    if (v == value_) return;
    value_ = v;
    // Pressing a grouped toggle releases every other toggle button with the same group number,
    // container and page. Each released button is notified but gets no Click.
    if (v && group != 0) {
        for (Control* o : form_->controls()) {
            if (o == this || o->kind() != Kind::CommandButton || o->container() != container_ ||
                o->page() != page_)
                continue;
            auto* b = static_cast<CommandButton*>(o);
            if (b->toggle_ && b->group == group && b->value_) {
                b->value_ = false;
                b->notify(Prop::Value);
            }
        }
    }
    // Click is raised whenever a toggle's value changes, going down as well as coming up.
    notify(Prop::Value);
    raise(&Events::click, &ArrayEvents::click);
}

void CommandButton::user_click() {
    if (!toggle_) {
        raise(&Events::click, &ArrayEvents::click);
        return;
    }
    // A grouped button stays down until another is pressed; pressing it again still clicks.
    if (group != 0 && value_) {
        raise(&Events::click, &ArrayEvents::click);
        return;
    }
    // Here an ungrouped toggle flips, or a grouped one that is up goes down.
    set_value(!value_);
}

// --- CheckBox ------------------------------------------------------------------------------

CheckBox::CheckBox(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::CheckBox, std::move(n), i, c) {}

void CheckBox::set_value(int v) {
    // The ThreeD style keeps only 0 and -1, mapping any nonzero value to -1. Other styles accept 0
    // to 2 and throw on anything else.
    if (style_ == Style::ThreeD)
        v = v != 0 ? -1 : 0;
    else if (v < 0 || v > 2)
        throw StepError("check box value " + std::to_string(v) + " for " + display_name());
    if (v == value_) return;
    value_ = int16_t(v);
    notify(Prop::Value);
    raise(&Events::click, &ArrayEvents::click);
}

void CheckBox::set_style(Style s) {
    if (s == style_) return;
    style_ = s;
    // Converts the stored value without raising Click: entering ThreeD turns 1 into -1 and 2 into
    // 0, and leaving it turns -1 into 1.
    if (s == Style::ThreeD)
        value_ = value_ == 1 ? -1 : 0;
    else
        value_ = value_ == -1 ? 1 : 0;
    notify(Prop::Style);
}

void CheckBox::user_click() {
    // ThreeD alternates between 0 and -1. Other styles go 0 to 1, 1 to 0, and the grayed value 2
    // to 1 - 1 = 0.
    if (style_ == Style::ThreeD)
        set_value(value_ == 0 ? -1 : 0);
    else
        set_value(value_ == 1 ? 0 : 1 - (value_ == 2 ? 1 : 0));
}

// --- OptionButton --------------------------------------------------------------------------

OptionButton::OptionButton(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::OptionButton, std::move(n), i, c) {}

void OptionButton::set_value(bool v) {
    // Clearing a selected button only clears it, with no Click. Selecting one first clears and
    // notifies every selected peer in the same container and page, and Click is raised only for
    // true.
    if (v == value_) return;
    if (v) {
        for (Control* o : form_->controls()) {
            if (o == this || o->kind() != Kind::OptionButton || o->container() != container_ ||
                o->page() != page_)
                continue;
            auto* b = static_cast<OptionButton*>(o);
            if (b->value_) {
                b->value_ = false;
                b->notify(Prop::Value);
            }
        }
    }
    value_ = v;
    notify(Prop::Value);
    if (v) raise(&Events::click, &ArrayEvents::click);
}

// --- containers and simple kinds -----------------------------------------------------------

Frame::Frame(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::Frame, std::move(n), i, c) {}
Panel::Panel(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::Panel, std::move(n), i, c) {}

Image::Image(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::Image, std::move(n), i, c) {}

void Image::load_picture(const std::filesystem::path& p) {
    // An empty path clears the picture. A failed load throws before set_picture, so the old
    // picture stays.
    if (p.empty()) {
        set_picture(QImage());
        return;
    }
    QImage img;
    if (!img.load(QString::fromStdString(p.string())))
        throw StepError("cannot read picture " + p.string());
    set_picture(img);
}

Shape::Shape(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::Shape, std::move(n), i, c) {
    // A shape starts with a white back colour.
    back_ = rgb(255, 255, 255);
}

LineControl::LineControl(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::Line, std::move(n), i, c) {}

// Stores the endpoints exactly and derives the bounding box from them: (100,50)-(20,80) gives left
// 20, top 50, width 80 and height 30.
void LineControl::set_points(double x1, double y1, double x2, double y2) {
    if (x1 == x1_ && y1 == y1_ && x2 == x2_ && y2 == y2_) return;
    x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
    set_geometry_raw(std::min(x1, x2), std::min(y1, y2), std::fabs(x2 - x1), std::fabs(y2 - y1));
    notify(Prop::Geometry);
}

PixelRect LineControl::pixel_rect() const {
    PixelRect r = Control::pixel_rect();
    const Control* o = scale_owner();
    // The scale origin is subtracted only when the scale owner is the line's direct container.
    double ty = geometry_twips_y(), oy = (o && o == container_) ? o->scale_origin_y() : 0;
    // With a negative twips-per-unit Y, the pixel top comes from the larger endpoint Y instead of
    // the base rectangle.
    if (ty < 0) {  // a scale growing upwards: the top edge is the larger coordinate
        double top = std::max(y1_, y2_);
        r.y = int(std::lround((top - oy) * ty / kTwipsPerPixel));
    }
    // A width or height of at least one pixel lets a purely horizontal or vertical line still
    // cover pixels.
    r.w = std::max(r.w, 1);
    r.h = std::max(r.h, 1);
    return r;
}

void LineControl::rescale(double fx, double fy, double old_ox, double old_oy, double new_ox,
                          double new_oy) {
    // Each endpoint maps as (v - old origin) * factor + new origin. With factor 1440 and zero
    // origins, x = 2 becomes 2880. The bounding box is then derived again from the new points.
    x1_ = (x1_ - old_ox) * fx + new_ox;
    x2_ = (x2_ - old_ox) * fx + new_ox;
    y1_ = (y1_ - old_oy) * fy + new_oy;
    y2_ = (y2_ - old_oy) * fy + new_oy;
    set_geometry_raw(std::min(x1_, x2_), std::min(y1_, y2_), std::fabs(x2_ - x1_),
                     std::fabs(y2_ - y1_));
    notify(Prop::Geometry);
}

// --- Timer ---------------------------------------------------------------------------------

Timer::Timer(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::Timer, std::move(n), i, c) {
    // Construction registers the timer with the runtime, and the destructor removes it again.
    detail::timer_added(*this);
}

Timer::~Timer() { detail::timer_gone(*this); }

void Timer::set_interval(int32_t ms) {
    // Only 0 to 65535 milliseconds are accepted.
    if (ms < 0 || ms > 65535) throw StepError("timer interval " + std::to_string(ms));
    if (ms == interval_) return;
    interval_ = ms;
    // A new interval restarts the countdown from its full length.
    due_in_ms = ms;
    detail::timer_changed(*this);
}

void Timer::tick() { raise(&Events::timer, &ArrayEvents::timer); }

// --- Slider and progress bar -----------------------------------------------------------------

Slider::Slider(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::Slider, std::move(n), i, c) {}

void Slider::set_min(int32_t v) {
    // Either bound may be set past the other. The value is clamped into the range between them in
    // whichever order they lie, with no Change event: min 0, max 10 and value 8 become value 5
    // after set_max(5).
    min_ = v;
    value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
    notify(Prop::Value);
}
void Slider::set_max(int32_t v) {
    max_ = v;
    value_ = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
    notify(Prop::Value);
}
void Slider::set_value(int32_t v) {
    // set_value throws outside the range, while user_scroll clamps first. Scroll is raised on
    // every call, after Change, which comes only when the value moved.
    if (v < std::min(min_, max_) || v > std::max(min_, max_))
        throw StepError("slider value " + std::to_string(v) + " outside " + std::to_string(min_) +
                        ".." + std::to_string(max_));
    if (v == value_) return;
    value_ = v;
    notify(Prop::Value);
    raise(&Events::change, &ArrayEvents::change);
}
void Slider::user_scroll(int32_t v) {
    set_value(std::clamp(v, std::min(min_, max_), std::max(min_, max_)));
    raise(&Events::scroll, &ArrayEvents::scroll);
}

ProgressBar::ProgressBar(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::ProgressBar, std::move(n), i, c) {}

void ProgressBar::set_min(float v) {
    // Keeps the minimum strictly below the maximum and pulls the value up into range.
    if (v >= max_) throw StepError("progress minimum not below maximum");
    min_ = v;
    value_ = std::max(value_, min_);
    notify(Prop::Value);
}
void ProgressBar::set_max(float v) {
    if (v <= min_) throw StepError("progress maximum not above minimum");
    max_ = v;
    value_ = std::min(value_, max_);
    notify(Prop::Value);
}
void ProgressBar::set_value(float v) {
    // The negated test also rejects NaN, since every comparison with NaN is false.
    if (!(v >= min_ && v <= max_)) throw StepError("progress value outside its range");
    if (v == value_) return;
    value_ = v;
    notify(Prop::Value);
}

// --- TabControl ------------------------------------------------------------------------------

TabControl::TabControl(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::TabControl, std::move(n), i, c) {
    // A tab control always has at least one tab.
    set_tabs(1);
}

void TabControl::set_tabs(int n) {
    if (n < 1) throw StepError("a tab control needs a tab");
    int old = int(captions_.size());
    captions_.resize(std::size_t(n));
    visible_.resize(std::size_t(n), 1);
    // New tabs are visible and captioned with their zero-based index: growing from 2 to 4 adds
    // "Tab 2" and "Tab 3". Shrinking clamps the current tab.
    for (int k = old; k < n; ++k) captions_[std::size_t(k)] = "Tab " + std::to_string(k);
    if (tab_ >= n) tab_ = n - 1;
    notify(Prop::List);
}

const std::string& TabControl::tab_caption(int t) const {
    if (t < 0 || t >= tabs()) throw StepError("no tab " + std::to_string(t));
    return captions_[std::size_t(t)];
}

void TabControl::set_tab_caption(int t, const std::string& s) {
    if (t < 0 || t >= tabs()) throw StepError("no tab " + std::to_string(t));
    captions_[std::size_t(t)] = s;
    notify(Prop::List);
}

bool TabControl::tab_visible(int t) const {
    if (t < 0 || t >= tabs()) throw StepError("no tab " + std::to_string(t));
    return visible_[std::size_t(t)] != 0;
}

void TabControl::set_tab_visible(int t, bool v) {
    if (t < 0 || t >= tabs()) throw StepError("no tab " + std::to_string(t));
    visible_[std::size_t(t)] = v;
    notify(Prop::List);
}

void TabControl::remove_tab(int t) {
    // The last remaining tab cannot be removed.
    if (t < 0 || t >= tabs() || tabs() == 1)
        throw StepError("cannot remove tab " + std::to_string(t));
    captions_.erase(captions_.begin() + t);
    visible_.erase(visible_.begin() + t);
    for (Control* c : form_->controls()) {
        if (c->container() != this) continue;
        // Controls on later pages shift down by one so they stay with their tab: removing tab 1 of
        // 3 moves page 2's controls to page 1.
        if (c->page_ == t)
            c->page_ = -2;  // its page is gone: never shown again
        else if (c->page_ > t)
            --c->page_;
    }
    // A current tab after the removed one shifts down; otherwise it is clamped to the new count.
    // With current tab 1 and tab 1 removed, tab_ stays 1, which is now the former tab 2.
    if (tab_ > t || tab_ >= tabs()) tab_ = std::max(0, tab_ - 1);
    notify(Prop::List);
    // Page numbers may have changed, so every contained control is told to reconsider its
    // visibility.
    for (Control* c : form_->controls())
        if (c->container() == this) c->notify(Prop::Visible);
}

void TabControl::set_tab(int t) {
    if (t < 0 || t >= tabs()) throw StepError("no tab " + std::to_string(t));
    if (t == tab_) return;
    // previous_ records the tab being left, and Click comes only on a real change.
    previous_ = tab_;
    tab_ = t;
    notify(Prop::Value);
    raise(&Events::click, &ArrayEvents::click);
}

TabControl::Page TabControl::page(int k) {
    if (k < 0 || k >= tabs()) throw StepError("no tab " + std::to_string(k));
    return Page{*this, k};
}

// --- Menu ------------------------------------------------------------------------------------

Menu::Menu(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::Menu, std::move(n), i, c) {}

void Menu::set_checked(bool c) {
    if (c == checked_) return;
    checked_ = c;
    notify(Prop::Value);
}

std::vector<Menu*> Menu::entries() const {
    std::vector<Menu*> out;
    // Returns only the direct Menu children, in the form's control order.
    for (Control* c : form_->controls())
        if (c->container() == this && c->kind() == Kind::Menu) out.push_back(static_cast<Menu*>(c));
    return out;
}

}  // namespace suite::forms

namespace suite::forms {
// A timer runs only while it is enabled, its interval is positive and its form is loaded.
bool Timer::running() const { return enabled() && interval_ > 0 && form_->loaded(); }
}  // namespace suite::forms
