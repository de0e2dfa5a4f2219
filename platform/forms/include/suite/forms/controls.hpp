// The control kinds the suite's windows use.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

#include <QImage>

#include "suite/forms/control.hpp"

namespace suite::forms {

class Label : public Control {
public:
    Label(Form& f, std::string n, int i, Control* c);
    void set_caption(const std::string& s) override;  // raises Change when it differs
    int16_t alignment = 0;                            // 0 left, 1 right, 2 centre
    bool word_wrap = false, auto_size = false;
    int16_t border_style = 0;
    int16_t back_style = 1;  // 0 transparent, 1 opaque
};

class TextBox : public Control {
public:
    TextBox(Form& f, std::string n, int i, Control* c);
    const std::string& text() const { return text_; }
    void set_text(const std::string& s);  // Change when it differs
    // Selection in characters (UTF-8 text, counted in characters).
    int sel_start() const { return sel_start_; }
    int sel_length() const { return sel_length_; }
    void set_sel_start(int s);
    void set_sel_length(int n);
    std::string sel_text() const;
    void set_sel_text(const std::string& s);  // replaces the selection, Change when it differs
    void select_all() { set_sel_start(0), set_sel_length(length()); }
    int length() const;
    bool can_focus() const override { return true; }
    void set_multi_line(bool m) { multi_line_ = m, notify(Prop::Style); }
    bool multi_line() const { return multi_line_; }
    void set_locked(bool l) { locked_ = l, notify(Prop::Style); }
    bool locked() const { return locked_; }
    int16_t alignment = 0;    // 0 left, 1 right, 2 centre
    int16_t scroll_bars = 0;  // 0 none, 1 horizontal, 2 vertical, 3 both
    int32_t max_length = 0;   // 0: no limit
    void set_selection_from_view(int start, int length) {
        sel_start_ = start, sel_length_ = length;
    }
    // Adds text at the end as a log view does: the caret goes to the end, and once the text
    // passes `tail_limit` bytes its oldest lines go, about half of it at a time. Costs
    // the added text's length (and now and then the kept tail's), however long the text
    // has grown. Change is raised.
    void append(std::string_view s);
    int32_t tail_limit = 0;  // bytes that append() keeps; 0: no limit
    // What the last append() added, and whether it also cut the oldest lines: the view adds
    // the one, or shows the text anew for the other.
    const std::string& last_append() const { return last_append_; }
    bool last_append_cut() const { return last_append_cut_; }

private:
    std::string text_;
    int chars_ = 0;  // text_'s length in characters
    std::string last_append_;
    bool last_append_cut_ = false;
    int sel_start_ = 0, sel_length_ = 0;
    bool multi_line_ = false, locked_ = false;
};

// A push button, or with `toggle` a two-state button whose Value stays down; buttons of
// one non-zero group in one container release each other.
class CommandButton : public Control {
public:
    CommandButton(Form& f, std::string n, int i, Control* c);
    bool value() const { return value_; }
    // A push button: true clicks it. A two-state button: a change raises Click.
    void set_value(bool v);
    void user_click() override;
    bool can_focus() const override { return true; }
    void set_toggle(bool t) { toggle_ = t, notify(Prop::Style); }
    bool toggle() const { return toggle_; }
    int group = 0;
    void set_picture(const QImage& img) { picture_ = img, notify(Prop::Picture); }
    const QImage& picture() const { return picture_; }

private:
    bool value_ = false, toggle_ = false;
    QImage picture_;
};

class CheckBox : public Control {
public:
    // Standard: 0 unchecked, 1 checked, 2 greyed. ThreeD: 0 and -1 (true).
    enum class Style { Standard, ThreeD };
    CheckBox(Form& f, std::string n, int i, Control* c);
    int16_t value() const { return value_; }
    void set_value(int);  // Click when it changes; StepError for a value the kind cannot hold
    bool checked() const { return value_ != 0 && value_ != 2; }
    void set_checked(bool b) { set_value(b ? (style_ == Style::ThreeD ? -1 : 1) : 0); }
    void user_click() override;  // toggles
    bool can_focus() const override { return true; }
    Style style() const { return style_; }
    void set_style(Style s);

private:
    int16_t value_ = 0;
    Style style_ = Style::Standard;
};

class OptionButton : public Control {
public:
    OptionButton(Form& f, std::string n, int i, Control* c);
    bool value() const { return value_; }
    // True clears the other options of the same container silently, then raises Click;
    // false is silent. Nothing happens when the value does not change.
    void set_value(bool v);
    void user_click() override { set_value(true); }
    bool can_focus() const override { return true; }

private:
    bool value_ = false;
};

// Lists shared by combo and list boxes.
class ListControl : public Control {
public:
    using Control::Control;
    void add_item(const std::string& s, int index = -1);  // StepError when index > count
    void remove_item(int index);                          // StepError outside
    void clear();
    int list_count() const { return int(items_.size()); }
    const std::string& list(int index) const;  // StepError outside
    void set_list(int index, const std::string& s);
    int32_t item_data(int index) const;
    void set_item_data(int index, int32_t v);
    const std::vector<std::string>& items() const { return items_; }
    int list_index() const { return list_index_; }
    // -1 for none; an index outside the list is a StepError. Click when it changes.
    virtual void set_list_index(int i);
    bool can_focus() const override { return true; }

protected:
    void check_index(int i) const;
    virtual void index_changed() {}
    std::vector<std::string> items_;
    std::vector<int32_t> data_;
    std::vector<char> sel_;  // selected (or ticked) entries of list boxes
    int list_index_ = -1;
};

class ComboBox : public ListControl {
public:
    enum class Style { DropDownCombo = 0, SimpleCombo = 1, DropDownList = 2 };
    ComboBox(Form& f, std::string n, int i, Control* c);
    Style style() const { return style_; }
    void set_style(Style s) { style_ = s, notify(Prop::Style); }
    // The chosen entry's text; in an editable combo the typed text.
    std::string text() const;
    // Editable: Change when it differs. List style: selects the equal entry (StepError when
    // none is).
    void set_text(const std::string& s);

private:
    void index_changed() override;
    Style style_ = Style::DropDownList;
    std::string edit_text_;
};

class ListBox : public ListControl {
public:
    ListBox(Form& f, std::string n, int i, Control* c);
    std::string text() const {
        return list_index_ >= 0 ? items_[std::size_t(list_index_)] : std::string();
    }
    int16_t multi_select = 0;  // 0 none, 1 simple, 2 extended
    int16_t style = 0;         // 1: check boxes; Selected is the ticked state, ItemCheck raised
    int16_t columns = 0;
    bool selected(int index) const;
    void set_selected(int index, bool s);  // Click (and ItemCheck in check style) when it changes
    int selected_count() const;
    void set_list_index(int i) override;
    int top_index = 0;
};

// A list of the files of a folder that match a pattern ("*.zip;*.TXT"), case-insensitively.
class FileListBox : public ListBox {
public:
    FileListBox(Form& f, std::string n, int i, Control* c);
    const std::string& path() const { return path_; }
    void set_path(const std::string& p);  // refreshes
    const std::string& pattern() const { return pattern_; }
    void set_pattern(const std::string& p);  // refreshes
    void refresh();  // re-reads the folder; keeps the list index when it fits
    std::string file_name() const { return text(); }

private:
    std::string path_, pattern_ = "*.*";
};

class Frame : public Control {
public:
    Frame(Form& f, std::string n, int i, Control* c);
    bool is_container() const override { return true; }
    int16_t border_style = 1;
};

// A 3D panel: a container with a caption.
class Panel : public Control {
public:
    Panel(Form& f, std::string n, int i, Control* c);
    bool is_container() const override { return true; }
    int16_t alignment = 2;
    int16_t bevel_outer = 2, bevel_width = 1;
};

class Image : public Control {
public:
    Image(Form& f, std::string n, int i, Control* c);
    const QImage& picture() const { return picture_; }
    void set_picture(const QImage& img) { picture_ = img, notify(Prop::Picture); }
    void load_picture(const std::filesystem::path& p);  // StepError when unreadable; empty clears
    bool stretch = false;

private:
    QImage picture_;
};

// Overlays drawn over their container, not part of a picture's image.
class Shape : public Control {
public:
    enum class Type {
        Rectangle = 0,
        Square = 1,
        Oval = 2,
        Circle = 3,
        RoundedRectangle = 4,
        RoundedSquare = 5
    };
    Shape(Form& f, std::string n, int i, Control* c);
    Type shape = Type::Rectangle;
    Color border_color = 0;
    int16_t border_width = 1, border_style = 1;  // 0 transparent, 1 solid, 2 dash, 3 dot
    Color fill_color = 0;
    int16_t fill_style = 1;  // 0 solid, 1 transparent
    int16_t back_style = 0;  // 0 transparent, 1 opaque (back colour)
    void changed() { notify(Prop::Style); }
};

class LineControl : public Control {
public:
    LineControl(Form& f, std::string n, int i, Control* c);
    double x1() const { return x1_; }
    double y1() const { return y1_; }
    double x2() const { return x2_; }
    double y2() const { return y2_; }
    void set_points(double x1, double y1, double x2, double y2);
    PixelRect pixel_rect() const override;  // bounding box
    Color border_color = 0;
    int16_t border_width = 1, border_style = 1;
    void changed() { notify(Prop::Style); }
    void rescale(double fx, double fy, double old_ox, double old_oy, double new_ox,
                 double new_oy) override;

private:
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

// Runs on the event loop while enabled with a non-zero interval; tick() fires it by hand.
class Timer : public Control {
public:
    Timer(Form& f, std::string n, int i, Control* c);
    ~Timer() override;
    int32_t interval() const { return interval_; }
    void set_interval(int32_t ms);  // 0 .. 65535, else StepError
    bool running() const;           // enabled, a non-zero interval, and its form loaded
    void tick();                    // raises the Timer event
    int64_t due_in_ms = 0;          // headless clock bookkeeping

private:
    int32_t interval_ = 0;
};

class Slider : public Control {
public:
    Slider(Form& f, std::string n, int i, Control* c);
    int32_t min() const { return min_; }
    int32_t max() const { return max_; }
    int32_t value() const { return value_; }
    void set_min(int32_t v);
    void set_max(int32_t v);
    void set_value(int32_t v);  // StepError outside min..max; Change when it changes
    // The user drags: the value follows (Change when it changes) and Scroll is raised.
    void user_scroll(int32_t v);
    bool can_focus() const override { return true; }
    int32_t small_change = 1, large_change = 5, tick_frequency = 1;
    int16_t orientation = 0;  // 0 horizontal, 1 vertical

private:
    int32_t min_ = 0, max_ = 10, value_ = 0;
};

class ProgressBar : public Control {
public:
    ProgressBar(Form& f, std::string n, int i, Control* c);
    float min() const { return min_; }
    float max() const { return max_; }
    float value() const { return value_; }
    void set_min(float v);
    void set_max(float v);
    void set_value(float v);  // StepError outside min..max

private:
    float min_ = 0, max_ = 100, value_ = 0;
};

class FlexGrid : public Control {
public:
    FlexGrid(Form& f, std::string n, int i, Control* c);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    void set_rows(int n);  // keeps the cells that still fit
    void set_cols(int n);
    int fixed_rows = 1, fixed_cols = 1;
    int row() const { return row_; }
    int col() const { return col_; }
    // StepError outside; a change raises RowColChange and collapses the selection.
    void set_row(int r);
    void set_col(int c);
    int row_sel() const { return row_sel_; }
    int col_sel() const { return col_sel_; }
    void set_row_sel(int r);
    void set_col_sel(int c);
    const std::string& text() const { return cell(row_, col_); }
    void set_text(const std::string& s) { set_text_matrix(row_, col_, s); }
    const std::string& text_matrix(int r, int c) const { return cell(r, c); }
    void set_text_matrix(int r, int c, const std::string& s);
    double col_width(int c) const;  // twips; -1 for the default width
    void set_col_width(int c, double twips);
    double row_height(int r) const;
    void set_row_height(int r, double twips);
    // 0 left-top .. 8 right-bottom, 9 general (as flex grids number them).
    int16_t col_alignment(int c) const;
    void set_col_alignment(int c, int16_t a);
    int16_t fixed_alignment(int c) const;
    void set_fixed_alignment(int c, int16_t a);
    bool can_focus() const override { return true; }
    // The user chooses a cell: it becomes current, then Click.
    void user_click_cell(int r, int c);

private:
    const std::string& cell(int r, int c) const;
    void check(int r, int c) const;
    void resize_cells();
    int rows_ = 2, cols_ = 2, row_ = 1, col_ = 1, row_sel_ = 1, col_sel_ = 1;
    std::vector<std::string> cells_;
    std::vector<double> col_width_, row_height_;
    std::vector<int16_t> col_align_, fixed_align_;
};

// A tab control: pages with captions and a current page; controls may sit on a page
// (page(k).add<T>(...)) and are shown only while it is current. Setting the current tab
// from code raises Click as the user's choice does; previous_tab() tells where it came from.
class TabControl : public Control {
public:
    TabControl(Form& f, std::string n, int i, Control* c);
    bool is_container() const override { return true; }
    int tabs() const { return int(captions_.size()); }
    void set_tabs(int n);
    const std::string& tab_caption(int t) const;
    void set_tab_caption(int t, const std::string& s);
    bool tab_visible(int t) const;
    void set_tab_visible(int t, bool v);
    void remove_tab(int t);  // later pages move down one
    int tab() const { return tab_; }
    void set_tab(int t);  // StepError outside; Click when it changes
    int previous_tab() const { return previous_; }
    bool can_focus() const override { return true; }
    // A handle to add controls onto page k.
    struct Page {
        TabControl& tab;
        int index;
        template <class T>
        T& add(const std::string& name, int idx = -1);
    };
    Page page(int k);

private:
    std::vector<std::string> captions_;
    std::vector<char> visible_;
    int tab_ = 0, previous_ = 0;
};

// A menu entry; entries added to another entry form its submenu.
class Menu : public Control {
public:
    Menu(Form& f, std::string n, int i, Control* c);
    bool is_container() const override { return true; }
    bool checked() const { return checked_; }
    void set_checked(bool c);
    // Shortcut key (code and shift mask); 0 for none. Handled before the form's KeyDown.
    int16_t shortcut_key = 0, shortcut_shift = 0;
    std::vector<Menu*> entries() const;

private:
    bool checked_ = false;
};

}  // namespace suite::forms
