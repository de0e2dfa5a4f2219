/*
 * Provides a host for runs without a window. HeadlessHost answers dialogs from queued replies, or
 * from fixed defaults when the queues are empty, and records each call as a line of text in its
 * log so tests can read back what a program asked for. host() returns the host set for the calling
 * thread, or one shared headless host when none is set.
 */
#include "suite/host.hpp"

namespace suite {

MsgAnswer HeadlessHost::message_box(const std::string& text, MsgButtons buttons, const std::string&,
                                    MsgIcon) {
    log.push_back("msgbox: " + text);
    // Queued answers are consumed front first, one per dialog, whatever buttons the dialog shows.
    if (!answers.empty()) {
        MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With nothing queued, each button set gets a fixed default: AbortRetryIgnore gives Abort,
    // YesNo and YesNoCancel give Yes, RetryCancel gives Retry, and any other set gives Ok.
    switch (buttons) {
        case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
        case MsgButtons::YesNoCancel:
        case MsgButtons::YesNo: return MsgAnswer::Yes;
        case MsgButtons::RetryCancel: return MsgAnswer::Retry;
        default: return MsgAnswer::Ok;
    }
}

std::optional<std::string> HeadlessHost::input_box(const std::string& prompt, const std::string&,
                                                   const std::string& default_text) {
    log.push_back("input: " + prompt);
    if (!inputs.empty()) {
        auto a = inputs.front();
        inputs.pop_front();
        return a;
    }
    // With no queued input the box behaves as if the user accepted the offered default text.
    return default_text;
}

void HeadlessHost::set_busy(bool b) {
    busy = b;
    log.push_back(std::string("busy: ") + (b ? "1" : "0"));
}
void HeadlessHost::pump_events() {}
void HeadlessHost::progress(int value, int maximum) {
    log.push_back("progress: " + std::to_string(value) + "/" + std::to_string(maximum));
}
void HeadlessHost::status_text(const std::string& text) {
    status = text;
    log.push_back("status: " + text);
}
void HeadlessHost::set_caption(const std::string& text) {
    caption = text;
    log.push_back("caption: " + text);
}
void HeadlessHost::set_window_enabled(bool e) {
    window_enabled = e;
    log.push_back(std::string("enabled: ") + (e ? "1" : "0"));
}
void HeadlessHost::set_timer_enabled(bool e) {
    timer_enabled = e;
    log.push_back(std::string("timer: ") + (e ? "1" : "0"));
}
void HeadlessHost::request_redraw() {
    ++redraws;
    log.push_back("redraw");
}

std::vector<std::string> HeadlessHost::messages() const {
    std::vector<std::string> out;
    // rfind at position 0 tests for the prefix only, and substr(8) drops the eight characters of
    // "msgbox: ", leaving the shown text.
    for (const auto& l : log)
        if (l.rfind("msgbox: ", 0) == 0) out.push_back(l.substr(8));
    return out;
}

namespace {
HeadlessHost& default_host() {
    static HeadlessHost h;
    return h;
}
// Thread-local, so each thread picks its own host with set_host; threads that set none all share
// the one default host.
thread_local HostServices* g_host = nullptr;
}  // namespace

HostServices& host() { return g_host ? *g_host : default_host(); }

// The previous pointer is returned so a caller can put it back when done; nullptr restores the
// default host.
HostServices* set_host(HostServices* h) {
    HostServices* prev = g_host;
    g_host = h;
    return prev;
}

}  // namespace suite
