// What readers and services ask of the window around them. Programs install a Qt
// implementation; tests and command-line tools use HeadlessHost.
#pragma once
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace suite {

enum class MsgButtons {
    Ok = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5
};
enum class MsgAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

class HostServices {
public:
    virtual ~HostServices() = default;
    virtual MsgAnswer message_box(const std::string& text, MsgButtons buttons = MsgButtons::Ok,
                                  const std::string& title = {}, MsgIcon icon = MsgIcon::None) = 0;
    // nullopt when the user cancels.
    virtual std::optional<std::string> input_box(const std::string& prompt,
                                                 const std::string& title = {},
                                                 const std::string& default_text = {}) = 0;
    virtual void set_busy(bool busy) = 0;               // hourglass pointer
    virtual void pump_events() = 0;                     // let the window repaint
    virtual void progress(int value, int maximum) = 0;  // maximum 0 hides the gauge
    virtual void status_text(const std::string& text) = 0;
    virtual void set_caption(const std::string& text) = 0;
    virtual void set_window_enabled(bool enabled) = 0;
    virtual void set_timer_enabled(bool enabled) = 0;
    virtual void request_redraw() = 0;
};

// Shows nothing and records nothing: message boxes answer Ok, input boxes their default.
// Command-line tools and benchmarks derive from it to answer what they must.
class SilentHost : public HostServices {
public:
    MsgAnswer message_box(const std::string&, MsgButtons, const std::string&, MsgIcon) override {
        return MsgAnswer::Ok;
    }
    std::optional<std::string> input_box(const std::string&, const std::string&,
                                         const std::string& d) override {
        return d;
    }
    void set_busy(bool) override {}
    void pump_events() override {}
    void progress(int, int) override {}
    void status_text(const std::string&) override {}
    void set_caption(const std::string&) override {}
    void set_window_enabled(bool) override {}
    void set_timer_enabled(bool) override {}
    void request_redraw() override {}
};

// Records every call as one line ("msgbox: text", "input: prompt", "busy: 1", ...) and
// answers message and input boxes from scripted queues; when a queue is empty it answers
// Ok (or the first button) and the default text.
class HeadlessHost : public HostServices {
public:
    MsgAnswer message_box(const std::string& text, MsgButtons buttons, const std::string& title,
                          MsgIcon icon) override;
    std::optional<std::string> input_box(const std::string& prompt, const std::string& title,
                                         const std::string& default_text) override;
    void set_busy(bool busy) override;
    void pump_events() override;
    void progress(int value, int maximum) override;
    void status_text(const std::string& text) override;
    void set_caption(const std::string& text) override;
    void set_window_enabled(bool enabled) override;
    void set_timer_enabled(bool enabled) override;
    void request_redraw() override;

    std::deque<MsgAnswer> answers;                  // next message-box answers
    std::deque<std::optional<std::string>> inputs;  // next input-box answers
    std::vector<std::string> log;                   // what was shown or asked
    std::vector<std::string> messages() const;      // the message-box texts only
    bool busy = false, window_enabled = true, timer_enabled = true;
    std::string caption, status;
    int redraws = 0;
};

// The host in use; a HeadlessHost until a program installs its own.
HostServices& host();
// Installs a host (not owned) and returns the previous one; nullptr restores the default.
HostServices* set_host(HostServices* h);

// Installs a host for a scope, then restores the previous one.
class ScopedHost {
public:
    explicit ScopedHost(HostServices& h) : prev_(set_host(&h)) {}
    ~ScopedHost() { set_host(prev_); }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    HostServices* prev_;
};

}  // namespace suite
