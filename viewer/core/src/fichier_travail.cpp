// The work file and its date.
#include "ombrix/fichier_travail.hpp"

#include <chrono>
#include <ctime>

#include "suite/paths.hpp"

namespace fs = std::filesystem;

namespace ombrix {

// Gives the last write time of p as local "day/month/year hour:minute:second" text, or empty text
// when that time cannot be read, turned into local time or formatted.
std::string date_fichier_texte(const fs::path& p) {
    std::error_code ec;
    auto t = fs::last_write_time(p, ec);
    if (ec) return {};
    // file_clock keeps its own epoch, so to_sys moves the time onto system_clock, and the cast
    // gives it the duration that to_time_t takes.
    auto sys = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(t));
    std::time_t tt = std::chrono::system_clock::to_time_t(sys);
    std::tm local{};
    if (!localtime_r(&tt, &local)) return {};
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%d/%m/%Y %H:%M:%S", &local) == 0) return {};
    return buf;
}

// Both paths are only built here; nothing on disk is checked.
fs::path fichier_travail() { return suite::user_path("PARLO.UPA"); }
fs::path fichier_marqueur_duvrel() { return suite::suite_path("DUVREL.SET"); }

}  // namespace ombrix
