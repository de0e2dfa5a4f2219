#include "suite/guard.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace suite {

namespace {
// The steps that failed on this thread, as the programs ask for them after the fact (each
// thread's steps are its own: a library may run on a thread of its host's).
struct FailedSteps {
    std::string last_error;
    std::vector<FailedStep> kept;
    std::size_t dropped = 0;
};
thread_local FailedSteps t_failed;

// A program whose timer fails the same step at every tick must not grow without end.
constexpr std::size_t kMaxKept = 1000;

bool tracing() {
    const char* v = std::getenv("SUITE_TRACE_STEPS");
    return v && *v && std::string_view(v) != "0";
}

std::string base_name(const char* path) {
    std::string_view p(path ? path : "");
    std::size_t slash = p.find_last_of('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

void record(const suite::source_location& where, std::string what) {
    FailedStep f{base_name(where.file_name()), where.line(), where.function_name(),
                 std::move(what)};
    if (tracing()) std::fprintf(stderr, "failed step: %s\n", f.text().c_str());
    t_failed.last_error = f.what;
    if (t_failed.kept.size() < kMaxKept)
        t_failed.kept.push_back(std::move(f));
    else
        ++t_failed.dropped;
}
}  // namespace

std::string FailedStep::text() const {
    return file + ":" + std::to_string(line) + " (" + function + "): " + what;
}

bool step(const std::function<void()>& f, suite::source_location where) noexcept {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        try {
            record(where, e.what());
        } catch (...) {}
    } catch (...) {
        try {
            record(where, "unknown failure");
        } catch (...) {}
    }
    return false;
}

const std::string& last_step_error() { return t_failed.last_error; }

const std::vector<FailedStep>& failed_steps() { return t_failed.kept; }

std::size_t failed_steps_dropped() { return t_failed.dropped; }

void clear_failed_steps() {
    t_failed.kept.clear();
    t_failed.dropped = 0;
}

}  // namespace suite
