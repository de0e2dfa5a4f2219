// Work bounded by the input: small programs whose repeats used to run for minutes or hours,
// and pictures whose header announces far more than the file holds. Prints the time of each
// (for the programs, the CPU time too, system time included, and, when valgrind is installed,
// the instructions callgrind counts for the conversion of each small endless program alone).
// With --genres, the G-code converter's charges set against what the work costs: for each kind
// of line, read by the main level or by the passes of a repeat, the units its budget is
// charged and the instructions callgrind counts, both for one line (the difference between a
// program holding many such lines and the same program without them).
//
//   bench_bornes
//   bench_bornes --genres
//   bench_bornes --un FILE   (converts FILE alone, what callgrind is run on; prints what
//                             the file buys and what the conversion was charged of it)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/gcode_budget.hpp"
#include "ombrix/rapport_hote.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"

#if SUITE_BORNES_IMAGES
#include "mervelt/importateur.hpp"
#endif

namespace fs = std::filesystem;

namespace {

double secondes_depuis(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The process's CPU time so far, user and system.
double cpu() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(r.ru_utime) + s(r.ru_stime);
}

// Converts `f` as movedump does; `budget`, when given, is charged in place of the file's.
ombrix::Travail convertir(const fs::path& f, ombrix::BudgetIso* budget = nullptr) {
    suite::SilentHost hote;
    suite::ScopedHost portee(hote);
    ombrix::Travail job;
    ombrix::RapportHote rapport;
    ombrix::LIRE_ISO(job, f.string(), rapport, budget);
    return job;
}

// The instructions of this program converting `f` alone, as callgrind counts them (the
// start of the process included, some millions); 0 without valgrind.
long long instructions(const fs::path& f) {
    const fs::path sortie = f.parent_path() / "callgrind.txt";
    const std::string commande =
        "valgrind --tool=callgrind --callgrind-out-file=/dev/null "
        "/proc/" +
        std::to_string(getpid()) + "/exe --un '" + f.string() + "' >/dev/null 2>'" +
        sortie.string() + "'";
    if (std::system(commande.c_str()) != 0) return 0;
    std::ifstream in(sortie);
    long long n = 0;
    for (std::string l; std::getline(in, l);) {
        const auto p = l.find("Collected : ");
        if (p != std::string::npos) n = std::atoll(l.c_str() + p + 12);
    }
    return n;
}

// The units a conversion of `f` is charged, without limit.
long long charge(const fs::path& f) {
    ombrix::BudgetIso budget;
    convertir(f, &budget);
    return budget.depense();
}

// A kind of line, as `programme(k)` holds k of them (k = 0: the same program without them).
struct Genre {
    const char* quoi;
    const char* ou;  // read by the main level, or by the passes of a repeat
    std::function<std::string(int)> programme;
    int lignes;  // how many the measure holds
};

std::string fois(const std::string& ligne, int n) {
    std::string t;
    for (int k = 0; k < n; ++k) t += ligne + "\n";
    return t;
}

// The main level reading `ligne` n times after `debut`.
Genre principal(const char* quoi, std::string debut, std::string ligne, int n) {
    return {quoi, "main level", [debut, ligne](int k) { return debut + fois(ligne, k) + "M30\n"; },
            n};
}

// `passes` passes of a subprogram that moves once and holds the line n / passes times.
Genre passe(const char* quoi, std::string debut, std::string ligne, int n, int passes = 2000,
            std::string apres = "") {
    return {quoi, "passes",
            [=](int k) {
                return "%1\nG91 G1 F500\nG77 H2 S" + std::to_string(passes) + "\nM30\n%2\n" +
                       debut + "G1 X0.001\n" + fois(ligne, k / passes) + "XOFF\n" + apres;
            },
            n};
}

// `n` lines read by 2,000 passes of a repeat over blocks N1 to N2 that go on past them.
Genre hors_plage(const char* quoi, std::string ligne, int n) {
    return {quoi, "passes",
            [ligne](int k) {
                return "%1\nG91 G1 F500\nG77 H2 N1 N2 S2000\nM30\n%2\nN1 G1 X0.001\n" +
                       fois(ligne, k / 2000);
            },
            n};
}

// The charge and the instructions of one line of each kind.
void genres(const fs::path& dir) {
    const std::string variables = "L0=1.5\nL1=2.25\nL2=-3.125\nL3=4.5\nL4=0.75\nL5=12\n";
    const std::string huit = "G91\n";
    std::string codes_30 = "N5G", etoile_31 = "*";  // 63 characters each
    for (int k = 0; k < 30; ++k) codes_30 += "1G";
    for (int k = 0; k < 31; ++k) etoile_31 += "G1";
    const std::vector<Genre> liste = {
        principal("a move", huit, "G1 X0.01 Y0.01", 100000),
        passe("a move", "", "X0.01 Y0.01", 100000),
        principal("an arc of 25 chords with them", huit, "G2 X0 Y0 I1 J0", 20000),
        passe("an arc of 25 chords with them", "", "G2 X0 Y0 I1 J0", 20000),
        principal("a G59 shift", huit, "G59 X1", 100000),
        passe("a G59 shift", "", "G59 X1", 100000),
        {"an assignment", "passes",
         [variables](int k) {
             return "%1\nG91 G1 F500\nG77 H2 S20000\nM30\n%2\nG1 X0.001\n" + (k ? variables : "") +
                    "XOFF\n";
         },
         120000},
        principal("a line replacing 1 variable", huit + variables, "G59 XL0", 100000),
        passe("a line replacing 1 variable", variables, "G59 XL0", 100000),
        principal("a line replacing 6 variables", huit + variables, "G59 XL0 YL1 ZL2 PL3 QL4 RL5",
                  100000),
        passe("a line replacing 6 variables", variables, "G59 XL0 YL1 ZL2 PL3 QL4 RL5", 100000),
        principal("a line replacing 18 variables", huit + variables,
                  "G59 XL0L1L2 YL3L4L5 ZL0L1L2 PL3L4L5 QL0L1L2 RL3L4L5", 100000),
        passe("a line replacing 18 variables", variables,
              "G59 XL0L1L2 YL3L4L5 ZL0L1L2 PL3L4L5 QL0L1L2 RL3L4L5", 100000),
        principal("a comment", huit, "(PASSE DE FINITION 12)", 100000),
        passe("a comment", "", "(PASSE DE FINITION 12)", 100000),
        principal("a starred line", huit, "*G1 X1 Y1 Z1 (HORS)", 100000),
        passe("a starred line", "", "*G1 X1 Y1 Z1 (HORS)", 100000),
        principal("a starred line of 31 codes", huit, etoile_31, 100000),
        passe("a starred line of 31 codes", "", etoile_31, 100000),
        hors_plage("a line out of the repeat's range", "N5 G1 X1 Y1", 100000),
        hors_plage("the same, of 30 codes", codes_30, 100000),
        passe("a call of a one-line subprogram", "", "G77 H3", 40000, 2000, "%3\nG59 X1\nXOFF\n"),
        {"a repeat of a one-line subprogram", "passes",
         [](int k) {
             return "%1\nG91 G1 F500\nG77 H2 S2000\nM30\n%2\nG1 X0.001\nG77 H3 S" +
                    std::to_string(1 + k / 2000) + "\nXOFF\n%3\nG59 X1\nXOFF\n";
         },
         40000},
    };
    std::printf("%-34s %-10s %12s %14s %7s\n", "line", "read by", "charge/line", "instr./line",
                "ratio");
    const fs::path f = dir / "genre.iso";
    for (const Genre& g : liste) {
        long long c[2], i[2];
        for (int m = 0; m < 2; ++m) {
            std::ofstream(f, std::ios::binary) << g.programme(m ? g.lignes : 0);
            c[m] = charge(f);
            i[m] = instructions(f);
        }
        const double charge_ligne = double(c[1] - c[0]) / g.lignes;
        const double instructions_ligne = double(i[1] - i[0]) / g.lignes;
        std::printf("%-34s %-10s %12.0f %14.0f %7.2f\n", g.quoi, g.ou, charge_ligne,
                    instructions_ligne, charge_ligne / instructions_ligne);
        std::fflush(stdout);
    }
}

void programme(const fs::path& dir, const char* quoi, const std::string& texte,
               bool compter = false) {
    const fs::path f = dir / "programme.iso";
    std::ofstream(f, std::ios::binary) << texte;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu();
    const ombrix::Travail job = convertir(f);
    const double duree = secondes_depuis(t0), processeur = cpu() - c0;
    std::printf("%-58s %7zu bytes  %8.3f s  CPU %8.3f s  records %d%s", quoi, texte.size(), duree,
                processeur, job.NB_MVT_LU, job.CHARGEMENT_INTERROMPU ? "  (cut short)" : "");
    if (compter) {
        std::fflush(stdout);
        if (const long long n = instructions(f); n > 0)
            std::printf("  %6.3f G instructions", double(n) / 1e9);
    }
    std::printf("\n");
    std::fflush(stdout);
}

#if SUITE_BORNES_IMAGES
// A 1-bit BMP header announcing w x h pixels, the file cut at `taille` bytes.
std::string bmp_tronque(int32_t w, int32_t h, std::size_t taille) {
    const uint32_t rang = (uint32_t(w) + 31) / 32 * 4, debut = 62;
    std::string t;
    auto u16 = [&](uint32_t v) { t += char(v & 255), t += char(v >> 8 & 255); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    t += "BM", u32(debut + rang * uint32_t(h)), u32(0), u32(debut);
    u32(40), u32(uint32_t(w)), u32(uint32_t(h)), u16(1), u16(1), u32(0), u32(rang * uint32_t(h));
    u32(2835), u32(2835), u32(2), u32(2);
    u32(0), u32(0x00FFFFFF);
    t.resize(taille, '\x55');
    return t;
}

void image(const fs::path& dir, const char* quoi, const std::string& octets) {
    std::ofstream(dir / "quelmar_import.bmp", std::ios::binary) << octets;
    CChemin segments;
    bool exterieur = false;
    Importateur imp(segments, exterieur);
    imp.DossierHote = dir;
    imp.ImageSecours = dir / "absent.bmp";
    suite::HeadlessHost hote;
    suite::ScopedHost portee(hote);
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t n = imp.VectoriserImage(0.1f, 0, 20);
    std::printf("%-58s %7zu bytes  %8.3f s  points %d\n", quoi, octets.size(), secondes_depuis(t0),
                n);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--un") == 0) {
        // The budget the file buys, and what the conversion was charged of it.
        auto budget = ombrix::BudgetIso::pour_fichier(fs::file_size(argv[2]));
        const ombrix::Travail job = convertir(argv[2], &budget);
        std::printf("charged %lld of %lld units, %d records%s\n", (long long)budget.depense(),
                    (long long)budget.permis(), job.NB_MVT_LU,
                    job.CHARGEMENT_INTERROMPU ? ", cut short" : "");
        return 0;
    }
    const fs::path dir = fs::temp_directory_path() / ("bench_bornes_" + std::to_string(getpid()));
    fs::create_directories(dir);
    suite::set_program_dir(dir);
    if (argc == 2 && std::strcmp(argv[1], "--genres") == 0) {
        genres(dir);
        fs::remove_all(dir);
        return 0;
    }

    programme(dir, "repeat after the program's end (S2000000000)",
              "N10 G91 G1 X1\nN20 M30\nN30 G77 N10 N20 S2000000000\n");
    std::string longue = "%1\nG90 G1 F500\n";
    for (int k = 1; k <= 1800; ++k)
        longue += "N" + std::to_string(10 * k) + " G1 X" + std::to_string(k % 97) + ".5 Y" +
                  std::to_string(k % 53) + ".7 F" + std::to_string(500 + k % 7) + "\n";
    while (longue.size() < 100000) longue += "(COMMENTAIRE DE LA FAO, LIGNE SANS MOUVEMENT)\n";
    longue += "G77 H2 S2000000000\nM30\n%2\nG91 G1 X1 Y0.5\nX-1 Y-0.5\nXOFF\n";
    programme(dir, "repeat of a subprogram after 1,800 lines (list filled)", longue);
    programme(dir, "repeats that move the origin and write nothing",
              "%1\nG77 H2 S2000000000\nM30\n%2\nG91 G59 X1\nXOFF\n");
    programme(dir, "a one-line shift repeated 2,000 million times",
              "%1\nG91\nG77 H2 N1 N1 S2000000000\nM30\n%2\nN1G59X1\n", true);
    // The shift's range runs on over long lines out of it, or starred: each pass reads them.
    const std::string debut = "%1\nG91\nG77 H2 N1 N3 S2000000000\nM30\n%2\nN1G59X1\n";
    std::string hors_plage = "N5G", etoile = "*";
    for (int k = 0; k < 30; ++k) hors_plage += "1G";
    for (int k = 0; k < 31; ++k) etoile += "G1";
    auto lignes = [](const std::string& l, int n) {
        std::string t;
        for (int k = 0; k < n; ++k) t += l + "\n";
        return t;
    };
    programme(dir, "the shift, then 3 lines of 30 codes out of its range",
              debut + lignes(hors_plage, 3), true);
    programme(dir, "the shift, then 14 lines of 30 codes out of its range",
              debut + lignes(hors_plage, 14), true);
    std::string etoiles = debut + lignes(etoile, 13);
    etoiles += etoile.substr(0, 940 - etoiles.size() - 1) + "\n";
    programme(dir, "the shift, then 14 starred lines", etoiles, true);
    std::string commentaires = "%1\nG91\nG77 H2 N1 N2 S2000000000\nM30\n%2\nN1G59X1\n";
    for (int k = 1; k <= 100; ++k)
        commentaires += "(PASSE DE FINITION " + std::to_string(k) + ")\n";
    programme(dir, "the same shift among 100 comment lines", commentaires + "N2\n");
    programme(dir, "19 circles of 50,000 chords, then the shift without end",
              "%1\nG17 G91\nG77 H2 N1 N1 S19\nG77 H2 N2 N2 S2000000000\nM30\n%2\n"
              "N1 G02 X0 Y0 I1989.440 J0\nN2G59X1\n",
              true);
    // Passes that cost a little less than a move, each writing one: calls within calls, and
    // lines replacing many variables.
    const std::string variables = "L0=1.5\nL1=2.25\nL2=-3.125\nL3=4.5\nL4=0.75\nL5=2\n";
    programme(dir, "a move after 40 passes of a shift, repeated",
              "%1\nG91 G1 F1000\nG77 H2 S2000000000\nM30\n%2\nG77 H3 S40\nX0.001\nXOFF\n"
              "%3\nG59 X1\nXOFF\n",
              true);
    programme(dir, "a move after 13 passes of a shift naming 18 variables",
              "%1\nG91 G1\nG77 H2 S2000000000\nM30\n%2\nG77 H3 S13\nX0.001\nXOFF\n%3\n" +
                  variables + "G59 XL0L1L2 YL3L4L5 ZL0L1L2 PL3L4L5 QL0L1L2 RL3L4L5\nXOFF\n",
              true);
    programme(dir, "the same, with calls within calls and 36 variables",
              "%1\nG91 G1\nG77 H2 S2000000000\nM30\n%2\nG77 H3 S11\nX0.001\nXOFF\n%3\n"
              "G77 H4 S11\nG59 Y0.25\nXOFF\n%4\n" +
                  variables +
                  "G59 XL0L1L2L3L4L5 YL3L4L5L0L1L2 ZL0L1L2L3L4L5 PL3L4L5L0L1L2 QL0L1L2L3L4L5 "
                  "RL3L4L5L0L1L2\nXOFF\n",
              true);
#if SUITE_BORNES_IMAGES
    image(dir, "1-bit BMP announcing 3,276,833 x 9 pixels", bmp_tronque(3276833, 9, 205));
    image(dir, "1-bit BMP announcing 655,376 x 16 pixels", bmp_tronque(655376, 16, 127));
#endif
    fs::remove_all(dir);
    return 0;
}
