// Locales in tests, set as a program's start-up sets them.
#pragma once
#include <string>
#include <vector>

namespace suite::testing {

// Puts the process in the locale `name` as a program started in it would be: LC_ALL in
// the environment and the C library's locale, the cached decimal separator forgotten.
// False, with nothing changed, when the system does not have that locale. The test
// main gives every test back the locale and environment it started with.
bool use_locale(const char* name);

// Takes the number form (decimal separator) of `name` for the files and texts the
// program writes, leaving the C library's locale as the test program started: a
// fixture whose expected texts use "." runs so under the French locale too.
void use_number_form_of(const char* name);

// The locales the settings tests run under: "C" and "fr_FR.UTF-8".
inline const std::vector<const char*>& test_locales() {
    static const std::vector<const char*> l{"C", "fr_FR.UTF-8"};
    return l;
}

// Names for parameterised tests: "C" and "fr".
inline std::string locale_label(const char* name) { return std::string(name) == "C" ? "C" : "fr"; }

// The failed steps recorded since the test began, as "file: what" (no line numbers, so
// that a declared list survives edits).
std::vector<std::string> failed_steps();

}  // namespace suite::testing

// In a test body or SetUp: use_locale, or skip the test with a message when the system
// lacks the locale.
#define SUITE_USE_LOCALE_OR_SKIP(name)                                                          \
    do {                                                                                        \
        if (!::suite::testing::use_locale(name)) GTEST_SKIP() << (name) << " is not installed"; \
    } while (0)
