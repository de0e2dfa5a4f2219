// A form: a window's model, with named controls and control arrays, its events and its
// life cycle (load, show, modal show, hide, unload).
#pragma once
#include <memory>

#include "suite/forms/control_table.hpp"

namespace suite::forms {

// What a key going down led to: the code after the handlers (0 when swallowed) and whether
// the character may still be delivered (not when a handler hid the form or moved the focus).
struct KeyDownResult {
    int16_t key_code = 0;
    bool deliver_press = true;
};

class Form : public Control, public ControlTable {
public:
    explicit Form(std::string name);
    ~Form() override;

    // --- controls ---------------------------------------------------------------------
    // Adds a control; `index` >= 0 makes it an element of the array `name`. Adding a name
    // twice (or an element twice) is a StepError.
    template <class T>
    T& add(const std::string& name, int index = -1) {
        return add_in<T>(this, name, index);
    }
    template <class T>
    T& add_in(Control* container, const std::string& name, int index = -1, int page = -1);
    // Removes a control (an array element included) with its contained controls.
    void remove(const std::string& name, int index = -1);
    // Puts a control (with what it contains) into another container of this form, on page
    // `page` of a tab control or -1; its geometry is then in the new container's scale.
    void move_into(Control& c, Control& container, int page = -1);
    // Lookup by name: the form's control table (a form's own array() is its table's).
    using ControlTable::array;

    // --- the window ---------------------------------------------------------------------
    bool is_container() const override { return true; }
    // Geometry of a form is its client area, in twips on the screen.
    PixelRect pixel_rect() const override;
    ScaleMode scale_mode() const { return mode_; }
    void set_scale_mode(ScaleMode m);  // controls keep their place; their numbers change
    bool has_scale() const override { return true; }
    double scale_twips_x() const override {
        return mode_ == ScaleMode::User ? 1.0 : twips_per_unit(mode_, false);
    }
    double scale_twips_y() const override {
        return mode_ == ScaleMode::User ? 1.0 : twips_per_unit(mode_, true);
    }
    double scale_width() const { return width_ / scale_twips_x(); }
    double scale_height() const { return height_ / scale_twips_y(); }
    void set_left(double v) override;
    void set_top(double v) override;
    void set_width(double v) override;  // raises Resize when it changes
    void set_height(double v) override;
    void set_caption(const std::string& s) override;

    bool key_preview = false;
    int16_t border_style =
        2;  // 0 none, 1 fixed single, 2 sizable, 3 fixed dialog, 4 fixed tool window
    bool control_box = true, min_button = true, max_button = true, show_in_taskbar = true;
    int16_t start_up_position = 0;
    int16_t window_state() const { return window_state_; }
    void set_window_state(int16_t s);  // 0 normal, 1 minimised, 2 maximised; Resize on change
    // The user (or the window system) moved, sized, maximised, minimised or restored the
    // window: its state and geometry (twips) change at once, and Resize is raised once when
    // the state or the size changed, as the window reports them.
    void user_window(int16_t state, double left, double top, double width, double height);
    MousePointer mouse_pointer() const { return pointer_; }
    void set_mouse_pointer(MousePointer p);

    // --- life cycle ---------------------------------------------------------------------
    // Raises Load once; show() and show_modal() load first when needed.
    void load();
    bool loaded() const { return loaded_; }
    // Shows the window and makes it the active form (Activate). The first showing raises
    // Resize before Activate.
    void show();
    // Shows the form modally through the modal host: returns once the form is hidden or
    // unloaded (timers keep running meanwhile).
    void show_modal();
    bool is_modal() const { return modal_depth_ > 0; }
    void hide();
    // QueryUnload then Unload (either may cancel: false); then the form is hidden, its timers
    // stop, and the instance is released by its FormSlot, so the next use starts from the
    // design state.
    bool unload(int16_t mode = unload_mode::Code);
    // The user closes the window (close box): QueryUnload with mode ControlMenu, then Unload.
    bool user_close() { return unload(unload_mode::ControlMenu); }
    void raise_paint() { raise(&Events::paint, nullptr); }
    void raise_resize() { raise(&Events::resize, nullptr); }

    // --- focus and keys -------------------------------------------------------------------
    Control* active_control() const { return active_; }
    // A key goes down on the focused control (or the form): the form's KeyDown first when
    // key_preview is set, then the control's, unless a handler set the code to 0. Menu
    // shortcuts are taken before either.
    KeyDownResult key_down(int16_t key_code, int16_t shift);
    // A character: form first with key_preview, then the control; returns the character
    // after the handlers (0 when swallowed).
    int16_t key_press(int16_t key_ascii);
    void key_up(int16_t key_code, int16_t shift);
    // Down, press (when `ascii` is not 0 and the rules allow it), up: returns the key code
    // after KeyDown.
    int16_t type_key(int16_t key_code, int16_t shift = 0, int16_t ascii = 0);
    // Types each character of the text (plain ASCII) into the focused control.
    void type_text(const std::string& s);

    // Shows a menu as a popup at (x, y) of the form's scale, through the modal host.
    void popup_menu(Menu& m, float x = 0, float y = 0);

    // --- the view ----------------------------------------------------------------------------
    FormView* view() const { return view_.get(); }
    void set_view(std::unique_ptr<FormView> v);
    void release_view();
    bool ever_shown() const { return ever_shown_; }
    // Set by FormSlot: asked to release the instance after an unload.
    std::function<void()> release_instance;

private:
    friend class Control;
    friend class TabControl;
    void register_control(std::unique_ptr<Control> c, Control* container, int page);
    void set_active_control(Control* c) { active_ = c; }
    void remove_impl(Control* c);
    Control* key_target() const;
    void rescale_all(const Control* owner, double old_tx, double old_ty, double old_ox,
                     double old_oy);
    friend class PictureBox;

    Control* active_ = nullptr;
    ScaleMode mode_ = ScaleMode::Twips;
    int16_t window_state_ = 0;
    MousePointer pointer_ = MousePointer::Default;
    bool loaded_ = false, ever_shown_ = false, unloading_ = false;
    int modal_depth_ = 0;
    std::unique_ptr<FormView> view_;
};

template <class T>
T& Form::add_in(Control* container, const std::string& name, int index, int page) {
    auto c = std::make_unique<T>(*this, name, index, container);
    T& ref = *c;
    register_control(std::move(c), container, page);
    return ref;
}

template <class T>
T& Control::add(const std::string& name, int index) {
    if (!is_container()) throw StepError(display_name() + " holds no controls");
    return form_->add_in<T>(this, name, index, -1);
}

template <class T>
T& TabControl::Page::add(const std::string& name, int idx) {
    return tab.form().add_in<T>(&tab, name, idx, index);
}

// One form "global" of a program: the instance is made by the factory on first use (its
// Load runs), released by Unload, and made again from the design state on the next use.
template <class F = Form>
class FormSlot {
public:
    explicit FormSlot(std::function<std::unique_ptr<F>()> factory) : factory_(std::move(factory)) {}
    ~FormSlot();
    FormSlot(const FormSlot&) = delete;
    FormSlot& operator=(const FormSlot&) = delete;
    F& get() {
        if (!instance_) {
            instance_ = factory_();
            instance_->release_instance = [this] { release(); };
            instance_->load();
        }
        return *instance_;
    }
    F& operator*() { return get(); }
    F* operator->() { return &get(); }
    bool loaded() const { return instance_ != nullptr; }
    F* instance() const { return instance_.get(); }
    void release();

private:
    std::function<std::unique_ptr<F>()> factory_;
    std::unique_ptr<F> instance_;
};

// Keeps a released form alive until the outermost event handler returns.
void defer_delete(std::unique_ptr<Control> c);

template <class F>
void FormSlot<F>::release() {
    if (!instance_) return;
    instance_->release_instance = nullptr;
    defer_delete(std::move(instance_));
}

template <class F>
FormSlot<F>::~FormSlot() {
    if (instance_) instance_->release_instance = nullptr;
}

}  // namespace suite::forms
