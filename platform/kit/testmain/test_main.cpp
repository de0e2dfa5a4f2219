// The main of every test program. It starts as the suite's programs do: the process
// locale is the user's, taken from the environment (QApplication does the same), so a
// number read or written through the locale fails here as it fails for a French user.
// Each test gets back the environment and the locale it started with, and starts
// with no failed step recorded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "suite/guard.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"

namespace suite::testing {

bool use_locale(const char* name) {
    const char* before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    if (!std::setlocale(LC_ALL, name)) {
        std::setlocale(LC_ALL, saved.c_str());
        return false;
    }
    setenv("LC_ALL", name, 1);
    suite::reset_locale_cache();
    return true;
}

void use_number_form_of(const char* name) {
    setenv("LC_ALL", name, 1);
    suite::reset_locale_cache();
}

std::vector<std::string> failed_steps() {
    std::vector<std::string> out;
    for (const auto& f : suite::failed_steps()) out.push_back(f.file + ": " + f.what);
    return out;
}

}  // namespace suite::testing

namespace {

std::map<std::string, std::string> environment() {
    std::map<std::string, std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string kv = *e;
        std::size_t eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    return env;
}

class RestoreEnvironment : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        saved_ = environment();
        const char* loc = std::setlocale(LC_ALL, nullptr);
        locale_ = loc ? loc : "C";
        suite::clear_failed_steps();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const auto& [name, value] : environment())
            if (!saved_.count(name)) unsetenv(name.c_str());
        for (const auto& [name, value] : saved_) {
            const char* now = std::getenv(name.c_str());
            if (!now || value != now) setenv(name.c_str(), value.c_str(), 1);
        }
        std::setlocale(LC_ALL, locale_.c_str());
        suite::reset_locale_cache();
    }
    std::map<std::string, std::string> saved_;
    std::string locale_;
};

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new RestoreEnvironment);
    return RUN_ALL_TESTS();
}
