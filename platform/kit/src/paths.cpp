#include "suite/paths.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>

namespace fs = std::filesystem;

namespace suite {

namespace {
std::mutex g_mutex;
fs::path g_override;

fs::path default_program_dir() {
    if (const char* env = std::getenv("SUITE_PROGRAM_DIR"); env && *env) return fs::path(env);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
    return fs::current_path(ec);
}

bool iequal(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

fs::path program_dir() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_override.empty()) return g_override;
    return default_program_dir();
}

void set_program_dir(const fs::path& dir) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_override = dir;
}

fs::path from_windows(std::string_view windows_path) {
    fs::path out;
    std::string part;
    bool absolute = !windows_path.empty() && (windows_path[0] == '\\' || windows_path[0] == '/');
    if (absolute) out = "/";
    for (char c : windows_path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) out /= part;
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) out /= part;
    return out;
}

fs::path resolve_case_insensitive(const fs::path& p) {
    std::error_code ec;
    if (fs::exists(p, ec)) return p;
    fs::path cur = p.root_path();
    fs::path rel = p.relative_path();
    bool matched_all = true;
    for (const auto& comp : rel) {
        fs::path exact = cur.empty() ? comp : cur / comp;
        if (!matched_all || fs::exists(exact, ec)) {
            cur = exact;
            continue;
        }
        bool found = false;
        fs::path dir = cur.empty() ? fs::path(".") : cur;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (iequal(it->path().filename().string(), comp.string())) {
                cur = cur.empty() ? it->path().filename() : cur / it->path().filename();
                found = true;
                break;
            }
        }
        if (!found) {
            matched_all = false;
            cur = exact;
        }
    }
    return cur;
}

fs::path suite_path(const fs::path& base, std::string_view windows_relative) {
    return resolve_case_insensitive(base / from_windows(windows_relative).relative_path());
}

fs::path suite_path(std::string_view windows_relative) {
    return suite_path(program_dir(), windows_relative);
}

}  // namespace suite
