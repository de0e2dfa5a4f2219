// "A step that fails is skipped and the next step runs", made literal: bounds-checked
// access that throws, and a per-step catch.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#if __has_include(<source_location>)
#include <source_location>
#endif

namespace suite {

// The caller's place. clang 14 over libstdc++ 12 (the fuzzing build) has no
// suite::source_location; its builtins give the same answers.
#if defined(__cpp_lib_source_location)
using source_location = std::source_location;
#else
struct source_location {
    static constexpr source_location current(const char* file = __builtin_FILE(),
                                             const char* function = __builtin_FUNCTION(),
                                             unsigned line = __builtin_LINE()) noexcept {
        source_location l;
        l.file_ = file;
        l.function_ = function;
        l.line_ = line;
        return l;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr const char* function_name() const noexcept { return function_; }
    constexpr unsigned line() const noexcept { return line_; }
    constexpr unsigned column() const noexcept { return 0; }

private:
    const char* file_ = "";
    const char* function_ = "";
    unsigned line_ = 0;
};
#endif

// A failed step: an index out of range, a missing control, a rejected value.
struct StepError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A step that failed: where it was called from and what it raised.
struct FailedStep {
    std::string file;  // file name, without its folder
    unsigned line = 0;
    std::string function;
    std::string what;
    std::string text() const;  // "file:line (function): what"
};

// Runs one step; any exception ends that step only. Returns true when it completed.
// A failure is recorded with the caller's place (the first 1000 of them, until
// clear_failed_steps) and printed on the standard error stream when the environment
// variable SUITE_TRACE_STEPS is set (and not "0").
bool step(const std::function<void()>& f,
          source_location where = source_location::current()) noexcept;
const std::string& last_step_error();
const std::vector<FailedStep>& failed_steps();
std::size_t failed_steps_dropped();  // failures past the kept ones
void clear_failed_steps();

// An array the programs index from a lower bound (1 by default); access out of the
// bounds throws StepError instead of touching memory it does not own.
template <class T, class Alloc = std::allocator<T>>
class Array1 {
public:
    explicit Array1(int32_t upper = 0, int32_t lower = 1) { redim(upper, lower); }
    void redim(int32_t upper, int32_t lower = 1) {
        lower_ = lower;
        data_.assign(upper >= lower ? std::size_t(upper - lower + 1) : 0, T{});
    }
    // Grows or shrinks keeping the contents (ReDim Preserve).
    void redim_preserve(int32_t upper) {
        data_.resize(upper >= lower_ ? std::size_t(upper - lower_ + 1) : 0, T{});
    }
    T& operator()(int64_t i) { return data_[check(i)]; }
    const T& operator()(int64_t i) const { return data_[check(i)]; }
    T& operator[](int64_t i) { return data_[check(i)]; }
    const T& operator[](int64_t i) const { return data_[check(i)]; }
    int32_t lbound() const { return lower_; }
    int32_t ubound() const { return lower_ + int32_t(data_.size()) - 1; }
    std::size_t size() const { return data_.size(); }
    bool contains(int64_t i) const { return i >= lower_ && i <= ubound(); }
    std::vector<T, Alloc>& raw() { return data_; }
    const std::vector<T, Alloc>& raw() const { return data_; }

private:
    std::size_t check(int64_t i) const {
        if (i < lower_ || i > int64_t(ubound()))
            throw StepError("index " + std::to_string(i) + " outside " + std::to_string(lower_) +
                            ".." + std::to_string(ubound()));
        return std::size_t(i - lower_);
    }
    std::vector<T, Alloc> data_;
    int32_t lower_ = 1;
};

}  // namespace suite
