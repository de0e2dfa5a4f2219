// Converts a generated G-code program (1,000,000 lines by default, or the count given
// as first argument) and prints the lines per second and the peak resident memory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ombrix/gcode.hpp"
#include "ombrix/mouvements.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"

namespace fs = std::filesystem;

namespace {

// A window that answers the stock question with its default and records nothing.
using HoteMuet = suite::SilentHost;

// Ten-line pattern of what CAM programs write: straight moves, an arc, comments,
// feed, spindle and coolant words, a tool change now and then.
void generer(const fs::path& f, long lignes) {
    std::ofstream o(f, std::ios::binary);
    o << "%\r\nG21 G17 G90 G40 G49 G80\r\n";
    long n = 2;
    for (long k = 0; n < lignes; ++k) {
        const double x = (k % 400) * 0.5, y = (k / 400 % 400) * 0.5;
        char b[512];
        int t = std::snprintf(b, sizeof b,
                              "N%ld G1 X%.3f Y%.3f F%d\r\n"
                              "N%ld X%.3f Y%.3f\r\n"
                              "(PASS %ld)\r\n"
                              "N%ld G2 X%.3f Y%.3f I%.3f J%.3f\r\n"
                              "N%ld G1 Z-0.5\r\n"
                              "N%ld G0 Z2\r\n"
                              "N%ld G0 X%.3f Y%.3f\r\n"
                              "N%ld %s\r\n"
                              "N%ld G1 Z-1. F400\r\n"
                              "N%ld G1 X%.3f\r\n",
                              n, x, y, 800 + int(k % 5) * 100, n + 1, x + 0.25, y, k, n + 2, x + 0.5, y + 0.25,
                              x + 0.25, y + 0.25, n + 3, n + 4, n + 5, x, y, n + 6,
                              k % 1000 == 0 ? "T2 M6" : (k % 2 ? "M8" : "S12000 M3"), n + 7, n + 8, x + 1);
        o.write(b, t);
        n += 10;
    }
    o << "M30\r\n";
}

long pic_memoire_ko() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const long lignes = argc > 1 ? std::atol(argv[1]) : 1000000;
    fs::path dir = fs::temp_directory_path() / ("gcode_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    suite::set_program_dir(dir);
    fs::path f = dir / "programme.iso";
    generer(f, lignes);
    const long avant = pic_memoire_ko();

    HoteMuet hote;
    suite::ScopedHost portee(hote);
    ombrix::FICHIER_ISO = f.string();
    const auto t0 = std::chrono::steady_clock::now();
    ombrix::LIRE_ISO();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::printf("G-code converter: %ld lines (%.1f MB) in %.3f s: %.0f lines/s\n", lignes,
                double(fs::file_size(f)) / 1e6, s, double(lignes) / s);
    std::printf("records %d (stored %d), tools %d\n", ombrix::NB_MVT_LU, ombrix::NB_MVT, int(ombrix::NB_OUTILS));
    std::printf("peak memory %.1f MB (%.1f MB before converting)\n", pic_memoire_ko() / 1024.0, avant / 1024.0);
    fs::remove_all(dir);
    return 0;
}
