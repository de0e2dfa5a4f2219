/*
 * Implements list controls that share three parallel vectors (text, item data, selected flags)
 * plus a current index that is -1 when nothing is chosen. Every insert and erase updates all three
 * vectors together, and the index is shifted to keep pointing at the same entry. Setting the index
 * calls the virtual `index_changed` hook, notifies and raises `click`. The combo box overrides the
 * hook to copy the chosen text into its edit text. The list box overrides index setting to keep
 * single-select flags in step. The file list box rebuilds its entries from a directory listing
 * filtered by `;`-separated wildcard patterns.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "detail.hpp"
#include "suite/forms/form.hpp"

namespace suite::forms {

// --- ListControl -----------------------------------------------------------------------------

void ListControl::check_index(int i) const {
    if (i < 0 || i >= list_count())
        throw StepError("list index " + std::to_string(i) + " outside " + display_name() + " (" +
                        std::to_string(list_count()) + " entries)");
}

void ListControl::add_item(const std::string& s, int index) {
    // Index -1 appends. An index equal to the count is also allowed and appends too.
    if (index < -1 || index > list_count())
        throw StepError("AddItem index " + std::to_string(index));
    std::size_t at = index < 0 ? items_.size() : std::size_t(index);
    items_.insert(items_.begin() + long(at), s);
    data_.insert(data_.begin() + long(at), 0);
    sel_.insert(sel_.begin() + long(at), 0);
    // Keeps the current entry chosen. With index 2 chosen, inserting at 1 moves it to 3. A -1
    // index is never at least `at`, so it stays -1.
    if (list_index_ >= int(at)) ++list_index_;
    notify(Prop::List);
}

void ListControl::remove_item(int index) {
    check_index(index);
    items_.erase(items_.begin() + index);
    data_.erase(data_.begin() + index);
    sel_.erase(sel_.begin() + index);
    // Removing the chosen entry clears the choice rather than moving it to a neighbour.
    if (list_index_ == index)
        list_index_ = -1;
    else if (list_index_ > index)
        --list_index_;
    notify(Prop::List);
}

void ListControl::clear() {
    items_.clear();
    data_.clear();
    sel_.clear();
    list_index_ = -1;
    notify(Prop::List);
}

const std::string& ListControl::list(int index) const {
    check_index(index);
    return items_[std::size_t(index)];
}

void ListControl::set_list(int index, const std::string& s) {
    check_index(index);
    items_[std::size_t(index)] = s;
    notify(Prop::List);
}

int32_t ListControl::item_data(int index) const {
    check_index(index);
    return data_[std::size_t(index)];
}

void ListControl::set_item_data(int index, int32_t v) {
    check_index(index);
    // Item data changes raise no notification.
    data_[std::size_t(index)] = v;
}

void ListControl::set_list_index(int i) {
    // -1 is accepted without a bounds check, so it clears the choice. Setting the same index again
    // is a no-op and raises no `click`.
    if (i != -1) check_index(i);
    if (i == list_index_) return;
    list_index_ = i;
    // The hook runs before `notify` so observers see derived state, such as combo edit text,
    // already updated.
    index_changed();
    notify(Prop::Value);
    raise(&Events::click, &ArrayEvents::click);
}

// --- ComboBox --------------------------------------------------------------------------------

ComboBox::ComboBox(Form& f, std::string n, int i, Control* c)
    : ListControl(f, Kind::ComboBox, std::move(n), i, c) {
    back_ = syscolor::Window;
    fore_ = syscolor::WindowText;
}

std::string ComboBox::text() const {
    // A drop-down list has no free text, so its text is always the chosen entry, or empty with no
    // choice.
    if (style_ == Style::DropDownList)
        return list_index_ >= 0 ? items_[std::size_t(list_index_)] : std::string();
    return edit_text_;
}

void ComboBox::index_changed() {
    // Clearing the choice (index -1) keeps the last edit text.
    if (list_index_ >= 0) edit_text_ = items_[std::size_t(list_index_)];
}

void ComboBox::set_text(const std::string& s) {
    if (style_ == Style::DropDownList) {
        // The lookup is an exact, case-sensitive match, and the first duplicate wins.
        auto it = std::find(items_.begin(), items_.end(), s);
        if (it == items_.end())
            throw StepError("\"" + s + "\" is not an entry of " + display_name());
        set_list_index(int(it - items_.begin()));
        return;
    }
    if (s == edit_text_) return;
    edit_text_ = s;
    notify(Prop::Text);
    raise(&Events::change, &ArrayEvents::change);
}

// --- ListBox ---------------------------------------------------------------------------------

ListBox::ListBox(Form& f, std::string n, int i, Control* c)
    : ListControl(f, Kind::ListBox, std::move(n), i, c) {
    back_ = syscolor::Window;
    fore_ = syscolor::WindowText;
}

bool ListBox::selected(int index) const {
    check_index(index);
    return sel_[std::size_t(index)] != 0;
}

// Counts only flags equal to 1.
int ListBox::selected_count() const { return int(std::count(sel_.begin(), sel_.end(), 1)); }

void ListBox::set_selected(int index, bool s) {
    check_index(index);
    if ((sel_[std::size_t(index)] != 0) == s) return;
    // Selecting in a single-select list without style 1 goes through `set_list_index`, which
    // clears every other flag. Deselecting falls through and only clears this flag.
    if (s && multi_select == 0 && style != 1) {
        set_list_index(index);
        return;
    }
    sel_[std::size_t(index)] = s;
    list_index_ = index;
    notify(Prop::Value);
    if (style == 1) {
        // With style 1, the control's own `item_check` handler takes precedence. The array
        // handler, which also receives the control's array index, is called only when no own
        // handler is set.
        detail::DispatchScope scope;
        if (auto h = on.item_check)
            h(index);
        else if (array_)
            if (auto g = array_->on.item_check) g(index_, index);
    }
    raise(&Events::click, &ArrayEvents::click);
}

void ListBox::set_list_index(int i) {
    if (i != -1) check_index(i);
    if (i == list_index_) return;
    // In single-select without style 1, the flags mirror the index: exactly one flag is set, or
    // none for -1.
    if (multi_select == 0 && style != 1) {
        std::fill(sel_.begin(), sel_.end(), 0);
        if (i >= 0) sel_[std::size_t(i)] = 1;
    }
    ListControl::set_list_index(i);
}

// --- FileListBox -----------------------------------------------------------------------------

FileListBox::FileListBox(Form& f, std::string n, int i, Control* c)
    : ListBox(f, std::move(n), i, c) {
    kind_ = Kind::FileListBox;
}

void FileListBox::set_path(const std::string& p) {
    path_ = p;
    refresh();
}

void FileListBox::set_pattern(const std::string& p) {
    pattern_ = p;
    refresh();
}

void FileListBox::refresh() {
    std::vector<std::string> names;
    std::vector<std::string> patterns;
    // Splits on `;` and drops empty pieces, so "*.txt;;*.md" gives two patterns. Running to `<=
    // size` picks up the last piece. An empty pattern gives none, so no file matches.
    for (std::size_t a = 0; a <= pattern_.size();) {
        std::size_t b = pattern_.find(';', a);
        if (b == std::string::npos) b = pattern_.size();
        if (b > a) patterns.push_back(pattern_.substr(a, b - a));
        a = b + 1;
    }
    std::error_code ec;
    if (!path_.empty()) {
        // Any directory error ends the scan silently and leaves whatever names were matched so
        // far. An empty path yields an empty list.
        for (std::filesystem::directory_iterator it(path_, ec), end; !ec && it != end;
             it.increment(ec)) {
            // Only regular files are listed. Directories and other entries are skipped.
            if (!it->is_regular_file(ec)) continue;
            std::string name = it->path().filename().string();
            for (const auto& p : patterns)
                if (detail::wildcard_match(p, name)) {
                    names.push_back(name);
                    break;
                }
        }
    }
    // Names are ordered case-insensitively, byte by byte.
    std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                            [](char p, char q) {
                                                return std::tolower(static_cast<unsigned char>(p)) <
                                                       std::tolower(static_cast<unsigned char>(q));
                                            });
    });
    int keep = list_index_;
    items_ = names;
    data_.assign(items_.size(), 0);
    sel_.assign(items_.size(), 0);
    // The old index is kept only if it is still in range, even though it may now name a different
    // file.
    list_index_ = keep < int(items_.size()) ? keep : -1;
    if (list_index_ >= 0 && multi_select == 0) sel_[std::size_t(list_index_)] = 1;
    notify(Prop::List);
}

}  // namespace suite::forms
