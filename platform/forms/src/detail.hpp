// Internal bookkeeping shared by the layer's sources.
#pragma once
#include "suite/forms/app.hpp"

namespace suite::forms::detail {

// Counts running handlers; released forms are deleted when the outermost one returns.
struct DispatchScope {
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

void form_loaded(Form& f);
void form_unloaded(Form& f);
void form_shown(Form& f);
void form_hidden(Form& f);
void timer_added(Timer& t);
void timer_gone(Timer& t);
void timer_changed(Timer& t);

// Case-insensitive wildcard match ("*", "?").
bool wildcard_match(const std::string& pattern, const std::string& name);

}  // namespace suite::forms::detail
