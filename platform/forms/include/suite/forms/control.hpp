// The control base: a model object with properties and events, usable with no window.
// Setting a property from code raises the same event as the user's change, once, and only
// when the value really changes.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "suite/forms/types.hpp"

namespace suite::forms {

class Form;
class Control;

enum class Kind {
    Form,
    Label,
    TextBox,
    CommandButton,
    CheckBox,
    OptionButton,
    ComboBox,
    ListBox,
    FileListBox,
    Frame,
    Panel,
    PictureBox,
    Image,
    Shape,
    Line,
    Timer,
    Slider,
    ProgressBar,
    FlexGrid,
    TabControl,
    Menu,
    CommonDialog
};
const char* kind_name(Kind k);

// What changed, for the view.
enum class Prop {
    Geometry,
    Visible,
    Enabled,
    Caption,
    Text,
    Value,
    List,
    Font,
    Colors,
    Picture,
    Style,
    Focus,
    Append,  // a text box's TextBox::append(): only its end changed
    Other
};

// Event slots. Each kind raises the ones that make sense for it.
struct Events {
    Handler click, dbl_click, change, got_focus, lost_focus, timer, scroll, paint, resize;
    Handler load, activate, deactivate;                                      // forms
    std::function<void(int16_t& cancel, int16_t unload_mode)> query_unload;  // forms
    std::function<void(int16_t& cancel)> unload;                             // forms
    KeyHandler key_down, key_up;
    KeyPressHandler key_press;
    MouseHandler mouse_down, mouse_move, mouse_up;
    std::function<void(int item)> item_check;  // check-box lists
    Handler row_col_change;                    // grids
    std::function<void(const std::vector<std::string>& files)> files_dropped;
};

// Array-wide handlers: they receive the element's index and serve every element that has
// no handler of its own, including elements added later.
struct ArrayEvents {
    std::function<void(int)> click, dbl_click, change, got_focus, lost_focus, timer, scroll, paint,
        resize;
    std::function<void(int, int16_t&key_code, int16_t shift)> key_down, key_up;
    std::function<void(int, int16_t& key_ascii)> key_press;
    std::function<void(int, int16_t, int16_t, float, float)> mouse_down, mouse_move, mouse_up;
    std::function<void(int, int item)> item_check;
    std::function<void(int)> row_col_change;
};

// A control array: sparse, indexed from 0; a missing element is a StepError.
class ControlArray {
public:
    explicit ControlArray(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    Control& operator[](int index) const;
    Control* find(int index) const;
    bool contains(int index) const { return elements_.count(index) != 0; }
    std::vector<int> indices() const;
    int lbound() const;  // StepError when empty
    int ubound() const;
    std::size_t count() const { return elements_.size(); }
    ArrayEvents on;

private:
    friend class ControlTable;
    std::string name_;
    std::map<int, Control*> elements_;
};

// Implemented by the Qt view of a form; the model tells it what changed.
class FormView {
public:
    virtual ~FormView() = default;
    virtual void control_changed(Control& c, Prop p) = 0;
    virtual void control_added(Control& c) = 0;
    virtual void control_removed(Control& c) = 0;
};

class Control {
public:
    Control(Form& form, Kind kind, std::string name, int index, Control* container);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    int index() const { return index_; }  // -1 outside a control array
    bool in_array() const { return index_ >= 0; }
    Form& form() const { return *form_; }
    Control* container() const { return container_; }
    int page() const { return page_; }  // tab page holding it, -1 when not on a tab control
    // "name" or "name(3)".
    std::string display_name() const;

    // Geometry, in the container's scale; reads back exactly what was set.
    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }
    virtual void set_left(double v);
    virtual void set_top(double v);
    virtual void set_width(double v);
    virtual void set_height(double v);
    void move(double left, double top);
    void move(double left, double top, double width, double height);
    // The rectangle in pixels of the container's client area.
    virtual PixelRect pixel_rect() const;

    // The control's own flags, not the effective state of its window.
    bool visible() const { return visible_; }
    void set_visible(bool v);
    bool enabled() const { return enabled_; }
    void set_enabled(bool v);

    const std::string& caption() const { return caption_; }
    virtual void set_caption(const std::string& s);
    const std::string& tag() const { return tag_; }
    void set_tag(const std::string& s) { tag_ = s; }
    const std::string& tool_tip() const { return tool_tip_; }
    void set_tool_tip(const std::string& s);
    Color fore_color() const { return fore_; }
    virtual void set_fore_color(Color c);
    Color back_color() const { return back_; }
    virtual void set_back_color(Color c);
    const Font& font() const { return font_; }
    void set_font(const Font& f);
    void set_font_name(const std::string& n);
    void set_font_size(float s);
    void set_font_bold(bool b);
    void set_font_italic(bool b);
    int16_t tab_index() const { return tab_index_; }
    void set_tab_index(int16_t i) { tab_index_ = i; }

    // Focus, tracked by the layer: LostFocus on the old control, then GotFocus here.
    virtual bool can_focus() const { return false; }
    void set_focus();
    bool has_focus() const;

    // Containers (forms, frames, panels, picture boxes, tab controls) hold controls.
    virtual bool is_container() const { return false; }
    template <class T>
    T& add(const std::string& name, int index = -1);
    // Scale of this container: twips per unit and origin; controls inside a frame use the
    // scale of the nearest container that has one.
    virtual bool has_scale() const { return false; }
    virtual double scale_twips_x() const;  // twips per unit of this container's scale
    virtual double scale_twips_y() const;
    virtual double scale_origin_x() const { return 0; }
    virtual double scale_origin_y() const { return 0; }
    // Converts a position in this control's own units (its scale when it has one, its
    // container's otherwise) from pixels relative to its top-left corner.
    double x_from_pixels(int px) const;
    double y_from_pixels(int py) const;

    // User actions: what the view (or a test) calls when the user acts. They run the same
    // setters and events as code does.
    virtual void user_click();
    void user_dbl_click();
    void user_mouse_down(int16_t button, int16_t shift, float x, float y);
    void user_mouse_move(int16_t button, int16_t shift, float x, float y);
    void user_mouse_up(int16_t button, int16_t shift, float x, float y);
    void user_focus() { set_focus_impl(true); }
    void user_drop_files(const std::vector<std::string>& files);

    // Event slots of this control. Array elements fall back on the array's handlers.
    Events on;
    ControlArray* array() const { return array_; }

    // The view's own data for this control (its widget).
    void* view_data = nullptr;

    // For the layer and the view.
    void notify(Prop p);
    void raise(Handler Events::*h, std::function<void(int)> ArrayEvents::*ah);
    void raise_key(KeyHandler Events::*h,
                   std::function<void(int, int16_t&, int16_t)> ArrayEvents::*ah, int16_t& code,
                   int16_t shift);
    void raise_key_press(int16_t& ascii);
    void raise_mouse(MouseHandler Events::*h,
                     std::function<void(int, int16_t, int16_t, float, float)> ArrayEvents::*ah,
                     int16_t b, int16_t s, float x, float y);
    // Twips per unit of the scale this control's geometry is given in.
    double geometry_twips_x() const;
    double geometry_twips_y() const;
    // The nearest container with a scale (the form at the top).
    const Control* scale_owner() const;
    // Converts stored geometry when the container's scale changes.
    virtual void rescale(double fx, double fy, double old_ox, double old_oy, double new_ox,
                         double new_oy);

protected:
    friend class Form;
    friend class ControlTable;
    friend class TabControl;
    void set_focus_impl(bool from_user);
    virtual void on_geometry_changed() {}
    void set_geometry_raw(double l, double t, double w, double h) {
        left_ = l, top_ = t, width_ = w, height_ = h;
    }

    Form* form_;
    Kind kind_;
    std::string name_;
    int index_;
    Control* container_;
    ControlArray* array_ = nullptr;
    int page_ = -1;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true, enabled_ = true;
    std::string caption_, tag_, tool_tip_;
    Color fore_ = syscolor::ButtonText, back_ = syscolor::ButtonFace;
    Font font_;
    int16_t tab_index_ = 0;
};

}  // namespace suite::forms
