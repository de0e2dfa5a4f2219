/*
 * Keeps a form's controls under case-insensitive names: a single control lives in by_name_, and
 * members of an indexed array live in a per-name ControlArray in arrays_. A name belongs to only
 * one of the two maps. adopt takes ownership into owned_ and records the creation order in order_.
 * release undoes both and hands ownership back. find, control and array look controls up by name,
 * with control and array throwing StepError on a miss.
 */
#include "suite/forms/control_table.hpp"

#include <algorithm>
#include <cctype>

namespace suite::forms {

// Folds case byte by byte, casting through unsigned char so std::tolower stays defined for
// non-ASCII bytes; "Text1" and "TEXT1" both give the key "text1".
std::string lower_name(const std::string& s) {
    std::string out = s;
    for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Control& ControlTable::adopt(std::unique_ptr<Control> c) {
    std::string key = lower_name(c->name());
    if (c->name().empty()) throw StepError("a control needs a name");
    // A negative index marks a single control, which may not reuse a name already taken by another
    // single control or by an array.
    if (c->index() < 0) {
        if (by_name_.count(key) || arrays_.count(key))
            throw StepError("control " + c->name() + " exists already");
        by_name_[key] = c.get();
    } else {
        if (by_name_.count(key)) throw StepError("control " + c->name() + " exists already");
        // operator[] inserts an empty slot that the next line fills on the first member, so an
        // array exists once it has had one element.
        auto& arr = arrays_[key];
        if (!arr) arr = std::make_unique<ControlArray>(c->name());
        if (arr->contains(c->index()))
            throw StepError("control " + c->display_name() + " exists already");
        arr->elements_[c->index()] = c.get();
        c->array_ = arr.get();
    }
    // The reference is taken before the move, since c is null afterwards.
    Control& raw = *c;
    order_.push_back(&raw);
    owned_.push_back(std::move(c));
    return raw;
}

// Removes the name entry first, then takes c out of order_ and owned_. It returns nullptr when
// owned_ holds no such pointer, after the maps and order_ have already been updated.
std::unique_ptr<Control> ControlTable::release(Control* c) {
    std::string key = lower_name(c->name());
    if (c->index() < 0)
        by_name_.erase(key);
    else if (auto it = arrays_.find(key); it != arrays_.end()) {
        it->second->elements_.erase(c->index());
        c->array_ = nullptr;  // the array keeps its handlers even when empty
    }
    order_.erase(std::remove(order_.begin(), order_.end(), c), order_.end());
    auto it =
        std::find_if(owned_.begin(), owned_.end(), [c](const auto& p) { return p.get() == c; });
    if (it == owned_.end()) return nullptr;
    std::unique_ptr<Control> p = std::move(*it);
    owned_.erase(it);
    return p;
}

// Popping from the back destroys controls in the reverse of their adoption order.
void ControlTable::destroy_all() {
    while (!owned_.empty()) owned_.pop_back();
}

// A negative index searches only the single controls, and any other index only the arrays:
// find("List1", 2) asks the "list1" array for element 2.
Control* ControlTable::find(const std::string& name, int index) const {
    std::string key = lower_name(name);
    if (index < 0) {
        auto it = by_name_.find(key);
        return it == by_name_.end() ? nullptr : it->second;
    }
    auto it = arrays_.find(key);
    return it == arrays_.end() ? nullptr : it->second->find(index);
}

Control& ControlTable::control(const std::string& name, int index) const {
    if (Control* c = find(name, index)) return *c;
    // Gives a separate message when the name is an array but no index was given.
    if (index < 0 && arrays_.count(lower_name(name)))
        throw StepError(name + " is a control array: give an index");
    throw StepError("no control " + name + (index >= 0 ? "(" + std::to_string(index) + ")" : "") +
                    " on " + owner_.name());
}

ControlArray& ControlTable::array(const std::string& name) const {
    auto it = arrays_.find(lower_name(name));
    if (it == arrays_.end()) throw StepError("no control array " + name + " on " + owner_.name());
    return *it->second;
}

bool ControlTable::has_array(const std::string& name) const {
    return arrays_.count(lower_name(name)) != 0;
}

}  // namespace suite::forms
