#include "suite/guard.hpp"

#include <exception>

namespace suite {

namespace {
thread_local std::string g_last_error;
}

bool step(const std::function<void()>& f) noexcept {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        g_last_error = e.what();
    } catch (...) {
        g_last_error = "unknown failure";
    }
    return false;
}

const std::string& last_step_error() { return g_last_error; }

}  // namespace suite
