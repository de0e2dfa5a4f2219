// The controls of a form: owned in creation order, found by name (case-insensitive) or as
// elements of control arrays, each kind by its own accessor.
#pragma once
#include <memory>
#include <unordered_map>

#include "suite/forms/controls.hpp"
#include "suite/forms/dialogs.hpp"
#include "suite/forms/picture.hpp"

namespace suite::forms {

class ControlTable {
public:
    ControlTable(const ControlTable&) = delete;
    ControlTable& operator=(const ControlTable&) = delete;

    // Lookup, case-insensitive; a missing control or element is a StepError.
    Control& control(const std::string& name, int index = -1) const;
    Control* find(const std::string& name, int index = -1) const;
    template <class T>
    T& get(const std::string& name, int index = -1) const;
    ControlArray& array(const std::string& name) const;
    bool has_array(const std::string& name) const;
    const std::vector<Control*>& controls() const { return order_; }  // in creation order

    Label& label(const std::string& n, int i = -1) const { return get<Label>(n, i); }
    TextBox& text(const std::string& n, int i = -1) const { return get<TextBox>(n, i); }
    CommandButton& button(const std::string& n, int i = -1) const {
        return get<CommandButton>(n, i);
    }
    CheckBox& check(const std::string& n, int i = -1) const { return get<CheckBox>(n, i); }
    OptionButton& option(const std::string& n, int i = -1) const { return get<OptionButton>(n, i); }
    ComboBox& combo(const std::string& n, int i = -1) const { return get<ComboBox>(n, i); }
    ListBox& list(const std::string& n, int i = -1) const { return get<ListBox>(n, i); }
    FileListBox& file_list(const std::string& n, int i = -1) const {
        return get<FileListBox>(n, i);
    }
    Frame& frame(const std::string& n, int i = -1) const { return get<Frame>(n, i); }
    Panel& panel(const std::string& n, int i = -1) const { return get<Panel>(n, i); }
    PictureBox& picture(const std::string& n, int i = -1) const { return get<PictureBox>(n, i); }
    Image& image(const std::string& n, int i = -1) const { return get<Image>(n, i); }
    Shape& shape(const std::string& n, int i = -1) const { return get<Shape>(n, i); }
    LineControl& line(const std::string& n, int i = -1) const { return get<LineControl>(n, i); }
    Timer& timer(const std::string& n, int i = -1) const { return get<Timer>(n, i); }
    Slider& slider(const std::string& n, int i = -1) const { return get<Slider>(n, i); }
    ProgressBar& progress(const std::string& n, int i = -1) const { return get<ProgressBar>(n, i); }
    FlexGrid& grid(const std::string& n, int i = -1) const { return get<FlexGrid>(n, i); }
    TabControl& tab(const std::string& n, int i = -1) const { return get<TabControl>(n, i); }
    Menu& menu(const std::string& n, int i = -1) const { return get<Menu>(n, i); }
    CommonDialog& dialog(const std::string& n, int i = -1) const { return get<CommonDialog>(n, i); }

protected:
    // `owner` names the form in the errors.
    explicit ControlTable(const Control& owner) : owner_(owner) {}
    ~ControlTable() = default;
    // Takes a control in, under its name or as an element of its array; a name or an
    // element there already is a StepError.
    Control& adopt(std::unique_ptr<Control> c);
    // Takes a control out of the names, its array (which keeps its handlers) and the order,
    // and hands it back.
    std::unique_ptr<Control> release(Control* c);
    // Destroys the controls, the last made first: contained controls before their container.
    void destroy_all();

private:
    const Control& owner_;
    std::vector<std::unique_ptr<Control>> owned_;
    std::vector<Control*> order_;
    std::unordered_map<std::string, Control*> by_name_;
    std::unordered_map<std::string, std::unique_ptr<ControlArray>> arrays_;
};

std::string lower_name(const std::string& s);

template <class T>
T& ControlTable::get(const std::string& name, int index) const {
    Control& c = control(name, index);
    if (auto* t = dynamic_cast<T*>(&c)) return *t;
    throw StepError(c.display_name() + " is a " + kind_name(c.kind()));
}

}  // namespace suite::forms
