/*
 * Maps the suite's Windows-style relative paths onto this file system. The program folder comes
 * from a set override, then SUITE_PROGRAM_DIR, then the executable's folder, then the working
 * folder. Each path component is matched against existing entries without regard to case, so files
 * keep their stored spelling. Writable files go under the program folder when it can be written,
 * otherwise under a per-user data folder, where user_path first seeds them from the installed
 * copy.
 */
#include "suite/paths.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace suite {

namespace {
// Guards only the override; the default folder is computed afresh on each call without a cache.
std::mutex g_mutex;
fs::path g_override;

fs::path default_program_dir() {
    if (const char* env = std::getenv("SUITE_PROGRAM_DIR"); env && *env) return fs::path(env);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
    // If even the working folder cannot be read, the error overload gives an empty path.
    return fs::current_path(ec);
}

// Compares byte by byte with tolower, so only single-byte letters match across case.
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

// Both slash kinds separate components and empty ones are dropped: "\\A\\\\B\\" gives "/A/B".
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

// An existing path is returned unchanged. Otherwise each component is kept when it exists exactly,
// or replaced by the first entry of its folder that matches ignoring case. After the first miss
// the rest is appended as written, naming where a new file would go: "Data/SET/a.txt" with
// "data/Set" on disk gives "data/Set/a.txt".
fs::path resolve_case_insensitive(const fs::path& p) {
    std::error_code ec;
    if (fs::exists(p, ec)) return p;
    fs::path cur = p.root_path();
    fs::path rel = p.relative_path();
    bool matched_all = true;
    for (const auto& comp : rel) {
        fs::path exact = cur.empty() ? comp : cur / comp;
        // Once a component is missing nothing below it can exist, so scanning stops.
        if (!matched_all || fs::exists(exact, ec)) {
            cur = exact;
            continue;
        }
        bool found = false;
        fs::path dir = cur.empty() ? fs::path(".") : cur;
        // A folder that cannot be opened ends the scan and counts as no match.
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
    // relative_path drops any leading root, so even "\\X" lands under base.
    return resolve_case_insensitive(base / from_windows(windows_relative).relative_path());
}

fs::path suite_path(std::string_view windows_relative) {
    return suite_path(program_dir(), windows_relative);
}

namespace {
// access checks the real user's rights; search permission is needed as well to create files
// inside.
bool writable_folder(const fs::path& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

fs::path user_data_home() {
    // XDG_DATA_HOME counts only when absolute; otherwise HOME/.local/share, and the temp folder as
    // a last resort.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return fs::path(x);
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share";
    return fs::temp_directory_path();
}
}  // namespace

fs::path data_dir() {
    const fs::path prog = program_dir();
    if (writable_folder(prog)) return prog;
    fs::path dir = user_data_home() / "cnc-suite";
    std::error_code ec;
    // Errors are ignored: the folder is returned even if it could not be made.
    fs::create_directories(dir, ec);
    return dir;
}

fs::path user_path(std::string_view windows_relative) {
    const fs::path prog = program_dir();
    const fs::path dir = data_dir();
    fs::path target = suite_path(dir, windows_relative);
    // The suite's own folders (PILOTES\SET...) are made wherever it writes: a fresh build
    // or copy of the program folder has none of them.
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // With a writable program folder the target is the installed file itself, so there is nothing
    // to seed.
    if (dir == prog) return target;
    // Seeding happens only on first use; an existing user copy is never overwritten.
    if (!fs::exists(target, ec)) {
        const fs::path installed = suite_path(prog, windows_relative);
        if (fs::is_regular_file(installed, ec)) {
            // Seeded under a temporary name, then renamed: a half copy is never taken
            // for the user's file.
            fs::path tmp = target;
            // The process id keeps two processes seeding at once from sharing a temp name.
            tmp += ".seed." + std::to_string(::getpid());
            if (fs::copy_file(installed, tmp, fs::copy_options::overwrite_existing, ec)) {
                // Owner read and write are added so a read-only installed file still yields a copy
                // the user can edit.
                fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write,
                                fs::perm_options::add, ec);
                fs::rename(tmp, target, ec);
            }
            // ec holds whatever the last step left, so the temp file is removed only when the copy
            // or rename failed.
            if (ec) fs::remove(tmp, ec);
        }
    }
    return target;
}

}  // namespace suite
