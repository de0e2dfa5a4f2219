// G-code conversion speed and memory.
//
//   gcode_bench [LINES] [[--cpus LIST] --movedump PATH]...
//   gcode_bench --write-random PATH     (only writes the 200,000-line program)
//   gcode_bench [LINES] --write-cam PATH  (only writes the CAM-like program)
//
// 1. Converts a generated CAM-like program of LINES lines (700,000 by default) in
//    this process: lines per second (wall and processor time), and the growth of the
//    peak memory per stored move, in all and beyond the file's size.
// 2. Runs movedump (whole process, output discarded) on a generated 200,000-line
//    program of random G1 moves with one G2 in ten: wall time, the least processor
//    time and peak memory. Each --movedump PATH is timed on the same file, on the CPUs
//    of the --cpus LIST before it ("2", "2-5", "0,3"; "all": those of this benchmark),
//    the runs taking turns, so that builds, or one build on one CPU and on all of them,
//    are compared in one run. Default: the movedump built beside this benchmark on CPU 2
//    (or the first one this benchmark may use) and on all CPUs.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/mouvements.hpp"
#include "ombrix/rapport_hote.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"

namespace fs = std::filesystem;

namespace {

// A window that answers the stock question with its default and records nothing.
using HoteMuet = suite::SilentHost;

// Text written out by pieces, so that generating adds nothing to the peak memory.
struct Sortie {
    std::ofstream f;
    std::string o;
    explicit Sortie(const fs::path& p) : f(p, std::ios::binary) {}
    void vider() {
        f.write(o.data(), std::streamsize(o.size()));
        o.clear();
    }
    void peut_etre() {
        if (o.size() > (1 << 20)) vider();
    }
    ~Sortie() { vider(); }
};

// Appends a number with `decimales` digits after the point (never the locale's comma).
void nombre(std::string& o, double v, int decimales = 3) {
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, decimales);
    o.append(b, r.ptr);
}
void entier(std::string& o, long v) {
    char b[32];
    auto r = std::to_chars(b, b + sizeof b, v);
    o.append(b, r.ptr);
}

// Ten-line pattern of what CAM programs write: straight moves, an arc, comments,
// feed, spindle and coolant words, a tool change now and then.
void generer_fao(const fs::path& f, long lignes) {
    Sortie s(f);
    std::string& o = s.o;
    o = "%\r\nG21 G17 G90 G40 G49 G80\r\n";
    long n = 2;
    for (long k = 0; n < lignes; ++k) {
        s.peut_etre();
        const double x = double(k % 400) * 0.5, y = double(k / 400 % 400) * 0.5;
        auto bloc = [&](long numero) {
            o += 'N';
            entier(o, numero);
            o += ' ';
        };
        bloc(n), o += "G1 X", nombre(o, x), o += " Y", nombre(o, y), o += " F",
            entier(o, 800 + (k % 5) * 100), o += "\r\n";
        bloc(n + 1), o += "X", nombre(o, x + 0.25), o += " Y", nombre(o, y), o += "\r\n";
        o += "(PASS ", entier(o, k), o += ")\r\n";
        bloc(n + 2), o += "G2 X", nombre(o, x + 0.5), o += " Y", nombre(o, y + 0.25), o += " I",
            nombre(o, x + 0.25), o += " J", nombre(o, y + 0.25), o += "\r\n";
        bloc(n + 3), o += "G1 Z-0.5\r\n";
        bloc(n + 4), o += "G0 Z2\r\n";
        bloc(n + 5), o += "G0 X", nombre(o, x), o += " Y", nombre(o, y), o += "\r\n";
        bloc(n + 6), o += k % 1000 == 0 ? "T2 M6" : (k % 2 ? "M8" : "S12000 M3"), o += "\r\n";
        bloc(n + 7), o += "G1 Z-1. F400\r\n";
        bloc(n + 8), o += "G1 X", nombre(o, x + 1), o += "\r\n";
        n += 10;
    }
    o += "M30\r\n";
}

// Random G1 moves over a 200 x 200 field, every tenth line a clockwise arc whose
// centre (absolute I, J) lies between the start and a random end on its circle.
void generer_aleatoire(const fs::path& f, long lignes) {
    std::mt19937 alea(20261213);
    std::uniform_real_distribution<double> champ(0, 200), angle(0, 6.283185307179586),
        rayon(0.5, 5);
    Sortie s(f);
    std::string& o = s.o;
    o = "G90 G17\nG1 F1000\n";
    double x = 0, y = 0;
    for (long k = 2; k < lignes; ++k) {
        s.peut_etre();
        if (k % 10 == 0) {
            const double r = rayon(alea), a0 = angle(alea), a1 = angle(alea);
            const double cx = x - r * std::cos(a0), cy = y - r * std::sin(a0);
            x = cx + r * std::cos(a1), y = cy + r * std::sin(a1);
            o += "G2 X", nombre(o, x), o += " Y", nombre(o, y), o += " I", nombre(o, cx), o += " J",
                nombre(o, cy);
        } else {
            x = champ(alea), y = champ(alea);
            o += "G1 X", nombre(o, x), o += " Y", nombre(o, y);
        }
        o += '\n';
    }
}

// Processor time (user and system) in seconds: on a loaded machine it moves less than
// the wall time.
double temps_processeur(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double temps_processeur_soi() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return temps_processeur(u);
}

long pic_memoire_ko() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Mesure {
    double secondes = 0;
    double processeur = 0;
    long pic_ko = 0;
    bool ok = false;
};

// One movedump to time, and the CPUs it runs on ("all": this benchmark's).
struct Essai {
    std::string programme, cpus = "all";
};

// The CPUs of a list such as "2", "2-5" or "0,3"; false if it is not one.
bool lire_cpus(const std::string& liste, cpu_set_t& cpus) {
    CPU_ZERO(&cpus);
    const char* p = liste.data();
    const char* const fin = p + liste.size();
    while (p < fin) {
        int a = 0, b = 0;
        auto r = std::from_chars(p, fin, a);
        if (r.ec != std::errc() || a < 0 || a >= CPU_SETSIZE) return false;
        b = a;
        p = r.ptr;
        if (p < fin && *p == '-') {
            r = std::from_chars(p + 1, fin, b);
            if (r.ec != std::errc() || b < a || b >= CPU_SETSIZE) return false;
            p = r.ptr;
        }
        for (int c = a; c <= b; ++c) CPU_SET(c, &cpus);
        if (p < fin && *p++ != ',') return false;
    }
    return CPU_COUNT(&cpus) > 0;
}

// One run of movedump with its output thrown away.
Mesure lancer(const Essai& essai, const fs::path& fichier, const fs::path& dossier) {
    Mesure m;
    const std::string& programme = essai.programme;
    cpu_set_t cpus;
    if (essai.cpus != "all" && !lire_cpus(essai.cpus, cpus)) return m;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (essai.cpus != "all" && sched_setaffinity(0, sizeof cpus, &cpus) != 0) _exit(126);
        int nul = open("/dev/null", O_WRONLY);
        dup2(nul, 1);
        dup2(nul, 2);
        execl(programme.c_str(), programme.c_str(), "--program-dir", dossier.c_str(),
              "--stock-height", "20", fichier.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return m;
    int statut = 0;
    rusage u{};
    wait4(pid, &statut, 0, &u);
    m.secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.pic_ko = u.ru_maxrss;
    m.processeur = temps_processeur(u);
    m.ok = WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    return m;
}

std::string texte(double v, int decimales) {
    std::string s;
    nombre(s, v, decimales);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    long lignes = 700000;  // about 950,000 records: the whole program fits in the move list
    std::vector<Essai> movedumps;
    std::string cpus = "all";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--movedump" && i + 1 < argc)
            movedumps.push_back({argv[++i], cpus});
        else if (a == "--cpus" && i + 1 < argc)
            cpus = argv[++i];
        else if (a == "--write-random" && i + 1 < argc) {
            generer_aleatoire(argv[++i], 200000);
            return 0;
        } else if (a == "--write-cam" && i + 1 < argc) {
            generer_fao(argv[++i], lignes);
            return 0;
        } else
            std::from_chars(a.data(), a.data() + a.size(), lignes);
    }
    if (movedumps.empty()) {
        std::error_code ec;
        fs::path soi = fs::read_symlink("/proc/self/exe", ec);
        const std::string ici = (soi.parent_path().parent_path() / "bin" / "movedump").string();
        cpu_set_t permis;
        CPU_ZERO(&permis);
        sched_getaffinity(0, sizeof permis, &permis);
        int un = 2;
        if (!CPU_ISSET(un, &permis))
            for (un = 0; un + 1 < CPU_SETSIZE && !CPU_ISSET(un, &permis);) ++un;
        movedumps.push_back({ici, std::to_string(un)});
        movedumps.push_back({ici, "all"});
    }

    fs::path dir = fs::temp_directory_path() / ("gcode_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    suite::set_program_dir(dir);

    // 1. In-process conversion.
    fs::path f = dir / "programme.iso";
    generer_fao(f, lignes);
    const double octets = double(fs::file_size(f));
    const long avant = pic_memoire_ko();
    {
        HoteMuet hote;
        suite::ScopedHost portee(hote);
        ombrix::Travail job;
        const double p0 = temps_processeur_soi();
        const auto t0 = std::chrono::steady_clock::now();
        ombrix::RapportHote rapport;
        ombrix::LIRE_ISO(job, f.string(), rapport);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double p = temps_processeur_soi() - p0;
        const long pic = pic_memoire_ko();
        // The growth of the peak over the moves, then less the file's size (the target is
        // at most 40 bytes a move plus the file).
        const double mvts = job.NB_MVT > 0 ? double(job.NB_MVT) : 1;
        const double par_mvt = double(pic - avant) * 1024 / mvts;
        const double au_dela = (double(pic - avant) * 1024 - octets) / mvts;
        std::printf(
            "G-code converter: %ld lines (%s MB) in %s s: %s M lines/s (processor %s s: %s M "
            "lines/s)\n",
            lignes, texte(octets / 1e6, 1).c_str(), texte(s, 3).c_str(),
            texte(double(lignes) / s / 1e6, 2).c_str(), texte(p, 3).c_str(),
            texte(double(lignes) / p / 1e6, 2).c_str());
        std::printf("records %d (stored %d), tools %d\n", job.NB_MVT_LU, job.NB_MVT,
                    int(job.NB_OUTILS));
        std::printf(
            "peak memory %s MB (%s MB before converting): %s bytes a stored move in all, %s "
            "beyond the file's size\n",
            texte(double(pic) / 1024, 1).c_str(), texte(double(avant) / 1024, 1).c_str(),
            texte(par_mvt, 1).c_str(), texte(au_dela, 1).c_str());
    }

    // 2. movedump, whole process, on the 200,000-line random program.
    fs::path g = dir / "aleatoire.iso";
    generer_aleatoire(g, 200000);
    // The builds take turns, so that a busy moment of the machine weighs on each alike.
    std::vector<std::vector<Mesure>> mesures(movedumps.size());
    for (int k = 0; k < 11; ++k)
        for (std::size_t b = 0; b < movedumps.size(); ++b)
            mesures[b].push_back(lancer(movedumps[b], g, dir));
    for (std::size_t b = 0; b < movedumps.size(); ++b) {
        const std::string& programme = movedumps[b].programme;
        const std::string& sur = movedumps[b].cpus;
        std::vector<Mesure>& m = mesures[b];
        if (!std::all_of(m.begin(), m.end(), [](const Mesure& x) { return x.ok; })) {
            std::printf("movedump %s on CPUs %s: failed\n", programme.c_str(), sur.c_str());
            continue;
        }
        std::sort(m.begin(), m.end(),
                  [](const Mesure& a, const Mesure& b) { return a.secondes < b.secondes; });
        const double processeur =
            std::min_element(m.begin(), m.end(), [](const Mesure& a, const Mesure& b) {
                return a.processeur < b.processeur;
            })->processeur;
        std::printf(
            "movedump %s on CPUs %s, 200,000 random lines (%s MB): best %s ms, median %s ms, "
            "least processor time %s ms, peak memory %s MB\n",
            programme.c_str(), sur.c_str(), texte(double(fs::file_size(g)) / 1e6, 1).c_str(),
            texte(m.front().secondes * 1000, 1).c_str(),
            texte(m[m.size() / 2].secondes * 1000, 1).c_str(), texte(processeur * 1000, 1).c_str(),
            texte(double(m[m.size() / 2].pic_ko) / 1024, 1).c_str());
    }
    fs::remove_all(dir);
    return 0;
}
