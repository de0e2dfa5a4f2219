// Reads a generated text-form and binary-form job of 1,000,000 moves and prints moves
// per second and peak memory.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/rapport_hote.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;

namespace {

using HoteMuet = suite::SilentHost;

// ru_maxrss is the process's peak resident size in kilobytes on Linux; it never goes down, so each
// later reading includes every earlier peak.
long pic_ko() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

constexpr int kMoves = 1000000;

// Builds the text form in memory: 23 header lines, nine MSG lines, one line of type 21, then
// kMoves move lines, each ended by CR LF.
std::string texte() {
    std::string s;
    const char* entete[] = {
        "BENCH",   "2",       "3",       "CXY",     "10000,5000,2000,0", "xo,yo,zo", "0",
        "0,0,0,0", "0",       "0",       "0",       "BR-ON,1500,3000,0", "a,b",      "V4,2500",
        "V5,2600", "V6,2700", "V7,2800", "V8,2900", "V9,3000",           "-",        "-",
        "-",       "x,y"};
    // Appends the header line, then CR LF to the same string.
    for (const char* l : entete) (s += l) += "\r\n";
    for (int i = 0; i < 9; ++i) s += "MSG,-\r\n";
    s += "21,0,0,0,600,90\r\n";
    // Alternating depths, so that the list fills rather than thins.
    for (int i = 0; i < kMoves; ++i)
        s += (i & 1) ? "0,1000,0,-500,1200,0\r\n" : "0,1000,0,500,1200,0\r\n";
    return s;
}

// Builds the binary form: a fixed header, then kMoves records of an int16 and four floats (18
// bytes each), written in the host's byte order.
std::string binaire() {
    auto put = [](std::string& o, const void* p, std::size_t n) {
        o.append(static_cast<const char*>(p), n);
    };
    std::string o = "[VAKOR DATA FILE Copyright CorvANE]";
    const uint8_t pos[4] = {5, 6, 7, 8};
    put(o, pos, 4);
    // 96 bytes, the first four zero and the rest equal to their index.
    for (int i = 5; i <= 100; ++i) o.push_back(char(i < 9 ? 0 : i));
    int16_t genre = 1, z = 0;
    put(o, &genre, 2);
    put(o, &z, 2);
    put(o, &z, 2);
    float ext[11] = {100, 50, 20, 0, 0, 0, 0, 0, 0, 0, 0};
    put(o, ext, sizeof ext);
    o.append(400, '\0');
    for (int i = 0; i < kMoves; ++i) {
        int16_t k = 5;
        float m[4] = {0.1f, 0, (i & 1) ? -0.05f : 0.05f, 0};
        put(o, &k, 2);
        put(o, m, sizeof m);
    }
    return o;
}

// Times one OUVRIR_USINAGE call on the shared job; the list size assumes 36 bytes a move, so
// 1,000,000 slots print as 36.0 MB.
void mesurer(ombrix::Travail& job, const char* nom, const fs::path& f) {
    auto t0 = std::chrono::steady_clock::now();
    ombrix::RapportHote rapport;
    ombrix::OUVRIR_USINAGE(job, f.string(), -1, ombrix::options_lecture(rapport.controles()),
                           rapport);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf(
        "%-7s %9d moves read, %9d kept, %6.3f s, %12.0f moves/s, list %6.1f MB (36 bytes x %d), "
        "peak RSS %ld KB\n",
        nom, job.NB_MVT_LU, job.NB_MVT, s, job.NB_MVT_LU / s, 36.0 * job.NB_MVT_MAX / 1e6,
        job.NB_MVT_MAX, pic_ko());
}

}  // namespace

int main() {
    HoteMuet hote;
    suite::ScopedHost portee(hote);
    const fs::path dir = fs::temp_directory_path() / ("bench_readers_" + std::to_string(getpid()));
    fs::create_directories(dir);
    suite::set_program_dir(dir);
    suite::write_file_atomic(dir / "texte.upa", texte());
    suite::write_file_atomic(dir / "binaire.upa", binaire());
    // Baseline before either job is read, against which the later peaks are set.
    std::printf("peak RSS before reading: %ld KB\n", pic_ko());
    ombrix::Travail job;
    mesurer(job, "text", dir / "texte.upa");
    // Runs after the text read, so its peak RSS is at least the text read's peak.
    mesurer(job, "binary", dir / "binaire.upa");
    fs::remove_all(dir);
    return 0;
}
