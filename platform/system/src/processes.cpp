/*
 * Lists running processes by scanning /proc, keeping numeric entries whose stat state is not Z or
 * X. Each is named by its short name, lengthened to the first argument's file name when that
 * begins with it. Names are compared ignoring case, folder and a trailing ".exe", and
 * find_processes applies that test to every listed process. raise_priority moves a process to nice
 * -10 but leaves a priority already at or above that.
 */
#include "suite/processes.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace suite {

namespace {
std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// File name of a path written with "/" or "\".
std::string_view base_name(std::string_view p) {
    auto k = p.find_last_of("/\\");
    return k == std::string_view::npos ? p : p.substr(k + 1);
}

constexpr int kHighPriorityNice = -10;
}  // namespace

std::vector<ProcessInfo> list_processes() {
    namespace fs = std::filesystem;
    std::vector<ProcessInfo> out;
    std::error_code ec;
    // The error_code overloads end the loop quietly when /proc cannot be read, instead of
    // throwing.
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string id = it->path().filename().string();
        if (id.empty() ||
            !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        ProcessInfo info;
        try {
            info.pid = static_cast<pid_t>(std::stol(id));
        } catch (...) {
            continue;
        }
        // A process that has ended but is not yet reaped (state Z or X) runs nothing.
        std::ifstream stat(it->path() / "stat");
        std::string etat;
        std::getline(stat, etat);
        // The short name in stat sits in parentheses and may itself hold ")", so the last one is
        // taken; the state letter is two characters after it, as in "42 (a) b) Z". A vanished
        // process gives an empty line and is skipped.
        const auto fin_nom = etat.rfind(')');
        if (fin_nom == std::string::npos || fin_nom + 2 >= etat.size() ||
            etat[fin_nom + 2] == 'Z' || etat[fin_nom + 2] == 'X')
            continue;
        std::ifstream comm(it->path() / "comm");
        std::getline(comm, info.name);
        // The short name is cut at 15 characters; the first argument has it whole.
        std::ifstream cmd(it->path() / "cmdline", std::ios::binary);
        std::string arg0;
        if (std::getline(cmd, arg0, '\0') && !arg0.empty()) {
            std::string_view b = base_name(arg0);
            // Replaced only when the argument's file name is longer and starts with the short name
            // ignoring case, e.g. comm "averylongprogra" with "/opt/x/averylongprogram.exe"; an
            // unrelated first argument keeps the short name.
            if (b.size() > info.name.size() && lower(b).rfind(lower(info.name), 0) == 0)
                info.name = std::string(b);
        }
        if (!info.name.empty()) out.push_back(std::move(info));
    }
    return out;
}

bool process_name_matches(std::string_view process_name, std::string_view wanted) {
    std::string n = lower(base_name(process_name));
    std::string w = lower(wanted);
    if (n == w) return true;
    auto strip = [](std::string s) {
        if (s.size() > 4 && s.compare(s.size() - 4, 4, ".exe") == 0) s.resize(s.size() - 4);
        return s;
    };
    return !n.empty() && strip(n) == strip(w);
}

std::vector<pid_t> find_processes(std::string_view wanted) {
    std::vector<pid_t> pids;
    for (const ProcessInfo& p : list_processes())
        if (process_name_matches(p.name, wanted)) pids.push_back(p.pid);
    return pids;
}

bool raise_priority(pid_t pid) {
    if (pid <= 0) return false;
    // getpriority can return -1 as a real nice value, so only a set errno marks failure.
    errno = 0;
    int current = getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
    if (current == -1 && errno != 0) return false;
    if (current <= kHighPriorityNice) return true;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(pid), kHighPriorityNice) == 0;
}

}  // namespace suite
