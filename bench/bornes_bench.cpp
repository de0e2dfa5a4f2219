// Work bounded by the input. For G-code programs, the work a conversion may do is bought by
// the file, and charged by the lines and bytes read and the records written (gcode_budget):
//
//   bench_bornes
//       The processor time (user and system) of the costliest legitimate small programs at the
//       move list's limit (499,990 calls of a subprogram of 50 assignments, written each way a
//       shop writes it, and 600,000 calls of one of 30), and beside them, in the same run, of
//       every small program whose repeats never end: each is run three times in turn with the
//       others, its least time kept. Then pictures whose header announces far more than the
//       file holds.
//   bench_bornes --instructions [JOBS]
//       The same programs under callgrind (JOBS valgrind processes at a time, 4 by default):
//       the instructions each conversion takes, against the costliest legitimate program's,
//       and the costliest program under 1 KB. Instructions do not drift with the machine.
//   bench_bornes --genres [WORD]
//       For each kind of line (those whose name holds WORD), 10, 100 and 1,000 bytes long,
//       read by the main level or by the passes of a repeat: the units one line is charged
//       and the instructions it costs (callgrind; the difference between a program holding
//       many such lines and the same program without them), their ratio, then the median and
//       the largest ratio; the same for a call of each small program without end and of each
//       legitimate one above.
//   bench_bornes --corpus DIR...
//       The same ratio for every file of the folders (the fuzz corpus): instructions of its
//       conversion (less an empty file's) per unit charged.
//   bench_bornes --ecrire DIR
//       Writes the small programs without end and the legitimate layouts into DIR.
//   bench_bornes --un FILE
//       Converts FILE alone; prints what the file buys and what the conversion was charged (and,
//       when it is cut short, what the whole conversion would be charged).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BORNES_CALLGRIND 1
#endif

#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/gcode_budget.hpp"
#include "ombrix/rapport_hote.hpp"
#include "programmes_iso.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "totaux_callgrind.hpp"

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

// What a conversion of `f` is charged, without limit: its units, and the lines, bytes read,
// bytes prepared, letters, kinds of letters, records, passes, lines whose reading was kept,
// their values, what numbers converted from all their digits cost, the kinds of letters of the
// kept lines, how many of those act, and how many name variables.
struct Charge {
    long long unites = 0, lignes = 0, preparees = 0, lus = 0, prepares = 0, lettres = 0, sortes = 0,
              enregistrements = 0, passes = 0, lues = 0, mots = 0, lents = 0, sortes_lues = 0,
              agissantes = 0, nommantes = 0;
    Charge operator-(const Charge& o) const {
        return {unites - o.unites,
                lignes - o.lignes,
                preparees - o.preparees,
                lus - o.lus,
                prepares - o.prepares,
                lettres - o.lettres,
                sortes - o.sortes,
                enregistrements - o.enregistrements,
                passes - o.passes,
                lues - o.lues,
                mots - o.mots,
                lents - o.lents,
                sortes_lues - o.sortes_lues,
                agissantes - o.agissantes,
                nommantes - o.nommantes};
    }
};
Charge charge(const fs::path& f) {
    ombrix::BudgetIso budget;
    convertir(f, &budget);
    return {budget.depense(),
            budget.lignes(),
            budget.lignes_preparees(),
            budget.octets_lus(),
            budget.octets_prepares(),
            budget.lettres(),
            budget.sortes_de_lettres(),
            budget.enregistrements(),
            budget.passes(),
            budget.lignes_lues(),
            budget.mots(),
            budget.lents(),
            budget.sortes_lues(),
            budget.lignes_agissantes(),
            budget.lignes_nommantes()};
}

// Under callgrind: converts each file listed in `liste`, one per line, its instructions
// dumped on their own under the file's name.
void mesurer(const fs::path& liste) {
    std::ifstream in(liste);
    for (std::string f; std::getline(in, f);) {
#ifdef BORNES_CALLGRIND
        CALLGRIND_ZERO_STATS;
#endif
        convertir(f);
#ifdef BORNES_CALLGRIND
        CALLGRIND_DUMP_STATS_AT(f.c_str());
#endif
    }
}

// The instructions callgrind counts converting each of `fichiers` (all in one process); empty
// without valgrind.
std::map<std::string, long long> instructions(const std::vector<fs::path>& fichiers,
                                              const fs::path& dir, int jobs = 1) {
    std::map<std::string, long long> n;
#ifdef BORNES_CALLGRIND
    // `jobs` processes under valgrind, each measuring its share of the files.
    const fs::path sorties = dir / "callgrind";
    fs::create_directories(sorties);
    jobs = std::max(1, std::min<int>(jobs, int(fichiers.size())));
    std::string commande;
    for (int j = 0; j < jobs; ++j) {
        const fs::path liste = dir / ("liste" + std::to_string(j) + ".txt");
        {
            std::ofstream o(liste);
            for (std::size_t k = std::size_t(j); k < fichiers.size(); k += std::size_t(jobs))
                o << fichiers[k].string() << "\n";
        }
        commande += "valgrind --tool=callgrind --callgrind-out-file='" +
                    (sorties / ("cg" + std::to_string(j))).string() + "' /proc/" +
                    std::to_string(getpid()) + "/exe --mesurer '" + liste.string() +
                    "' >/dev/null 2>&1 & ";
    }
    commande += "wait";
    if (std::system(commande.c_str()) != 0) return n;
    n = totaux_callgrind(sorties);
    fs::remove_all(sorties);
#else
    (void)fichiers, (void)dir, (void)jobs;
#endif
    return n;
}

double mediane(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ---- Kinds of lines ------------------------------------------------------------------

// `motif` repeated after `debut` as long as the line stays within `taille` bytes.
std::string jusqua(std::string debut, const std::string& motif, std::size_t taille) {
    while (debut.size() + motif.size() <= taille) debut += motif;
    return debut;
}

// A kind of line: the line of about `taille` bytes, what the program sets before such lines
// (in the level that reads them), and what the file holds after the subprogram.
struct Genre {
    const char* quoi;
    std::function<std::string(std::size_t)> ligne;
    std::string avant = "";
    std::string apres = "";
    bool principal = true, passes = true;  // the readers it is measured in
    bool apres_fin = false;                // read after the program's end
};

const std::string kVariables = "L0=1.5\nL1=2.25\nL2=-3.125\nL3=4.5\nL4=0.75\nL5=2\n";

std::vector<Genre> genres() {
    return {
        {"a move", [](std::size_t t) { return jusqua("G1 X1.5 Y2.5", " Z0.5 A1 B2 C3 F800", t); }},
        {"a move of long numbers",
         [](std::size_t t) {
             const std::size_t d = t > 15 ? (t - 15) / 3 : 1;
             return "G1 X1." + std::string(d, '3') + " Y2." + std::string(d, '3') + " Z3." +
                    std::string(d, '3');
         }},
        {"an arc of 25 chords",
         [](std::size_t t) { return jusqua("G2 X0 Y0 I1 J0", " P1 Q2", t); }},
        {"an arc after the end",
         [](std::size_t t) { return jusqua("G2 X0.1 Y0 I1 J0", " P1 Q2", t); }, "", "", true, true,
         true},
        {"a G59 shift", [](std::size_t t) { return jusqua("G59 X1", " P1 Q2", t); }},
        {"a G59 shift in arc mode, an arc",
         [](std::size_t t) { return jusqua("G59 X0.1 I1", " P1 Q2", t); }, "G2 G91\n"},
        {"an assignment", [](std::size_t t) { return jusqua("L0=1.5", " L1=2.5 L2=3.5", t); }},
        {"variables after letters",
         [](std::size_t t) { return jusqua("G59 X1", " YL0 ZL1 PL2 QL3 RL4 AL5", t); }, kVariables},
        {"variables side by side",
         [](std::size_t t) { return jusqua("G59 X1 Y", "L0L1L2L3L4L5", t); }, kVariables},
        {"variables after an L", [](std::size_t t) { return jusqua("G59 X1 Y", "LL0LL1LL2", t); },
         kVariables},
        {"variables after runs of L", [](std::size_t t) { return jusqua("G59 X1 Y", "LLLLL0", t); },
         kVariables},
        {"variables assigned again", [](std::size_t t) { return jusqua("G59 X1", " L0=L1", t); },
         kVariables},
        {"variables in a comment",
         [](std::size_t t) { return jusqua("G59 X1 (", "L0 L1 ", t) + ")"; }, kVariables},
        {"a comment", [](std::size_t t) { return jusqua("(PASSE", " DE FINITION 12", t) + ")"; }},
        {"a remark", [](std::size_t t) { return jusqua("G1 X1 ;", " REMARQUE", t); }},
        {"a starred line", [](std::size_t t) { return jusqua("*G1 X1", " Y1 Z1", t); }},
        {"a line of codes", [](std::size_t t) { return jusqua("G1", "G1", t); }},
        {"a line of letters", [](std::size_t t) { return jusqua("G59 X1 ", "XYZ", t); }},
        {"a line of G and M letters", [](std::size_t t) { return jusqua("G59 X1 ", "GM", t); }},
        {"a line of E letters", [](std::size_t t) { return jusqua("G59 X1 ", "E", t); }},
        {"a shift and E words",
         [](std::size_t t) { return jusqua("G59 X1", " EX1 EY2 ER3 EJ4", t); }},
        {"a shift, a number of blanks and digits",
         [](std::size_t t) { return jusqua("G59 X1 Y1", " 2", t); }},
        {"a shift, a number of zeros",
         [](std::size_t t) { return jusqua("G59 X1 Y", "0", t - 2) + "15"; }},
        {"a shift of numbers half-way between two doubles",
         [](std::size_t t) {
             // Up to 22 words, each a 20-digit number half-way between two doubles, its
             // zeros after the point filling the line.
             const std::size_t n = std::clamp<std::size_t>((t - 3) / 24, 1, 22);
             const std::size_t zeros = (t - 3) / n > 24 ? (t - 3) / n - 24 : 0;
             const char* const mots[] = {"X",  "Y",  "Z",  "A",  "B",  "C",  "I",  "J",
                                         "K",  "P",  "Q",  "R",  "EF", "ER", "EB", "EX",
                                         "EY", "EZ", "EP", "EQ", "EI", "EJ"};
             std::string l = "G59";
             for (std::size_t k = 0; k < n; ++k)
                 l += std::string(" ") + mots[k] + "34416868154431432704" +
                      (zeros > 0 ? "." + std::string(zeros - 1, '0') : "");
             return l.substr(0, std::max<std::size_t>(t, 10));
         }},
        {"a shift of a number just above half-way",
         [](std::size_t t) {
             const std::string l = "G59 X1.00000000000000011102230246251565404236316680908203125";
             return t <= l.size() ? l.substr(0, t) : l + std::string(t - l.size() - 1, '0') + "1";
         }},
        {"a shift with a block number",
         [](std::size_t t) { return jusqua("N125 G59 X1", " P1", t); }},
        {"a shift, numbers with commas and signs",
         [](std::size_t t) { return jusqua("G59 X1", " Y1,5 Z-2-3 P.5.5", t); }},
        {"a G90", [](std::size_t t) { return jusqua("G90", " G90", t); }},
        // Two lines: one that only notes a block number, or a comment, and a shift below it.
        {"a shift, a block number above it",
         [](std::size_t t) { return "N125\n" + jusqua("G59 X1", " P1", t > 10 ? t - 5 : 6); }},
        {"a shift, a comment above it",
         [](std::size_t t) {
             return "(PROFONDEUR)\n" + jusqua("G59 X1", " P1", t > 20 ? t - 13 : 6);
         }},
        {"a tool change", [](std::size_t t) { return jusqua("T2", " P1", t); }},
        {"M codes", [](std::size_t t) { return jusqua("M3 M8", " M9 M5", t); }},
        {"a call of a one-line subprogram",
         [](std::size_t t) { return jusqua("G77 H3", " P1", t); }, "", "%3\nG59 X1\nXOFF\n"},
        {"a repeat of a one-line subprogram",
         [](std::size_t t) { return jusqua("G77 H3 S5", " P1", t); }, "", "%3\nG59 X1\nXOFF\n"},
        {"a line out of the repeat's range",
         [](std::size_t t) { return jusqua("N5 G1 X1", " Y1 Z1", t); }, "", "", false},
        {"a blank line", [](std::size_t t) { return std::string(t, ' '); }},
    };
}

constexpr int kPasses = 500;

// The program holding `n` lines of the kind (each `taille` bytes), read by the main level or
// by the passes of a repeat.
std::string programme_genre(const Genre& g, std::size_t taille, bool principal, int n) {
    const std::string l = g.ligne(taille) + "\n";
    std::string t;
    if (principal) {
        t = "G91 G1\n" + g.avant + (g.apres_fin ? "M30\n" : "");
        for (int k = 0; k < n; ++k) t += l;
        return t + (g.apres_fin ? "" : "M30\n") + g.apres;
    }
    const bool hors_plage = !g.principal;
    t = std::string("%1\nG91 G1 F500\n") + (g.apres_fin ? "M30\n" : "") + "G77 H2" +
        (hors_plage ? " N1 N2" : "") + " S" + std::to_string(kPasses) + "\n" +
        (g.apres_fin ? "" : "M30\n") + "%2\n" + (hors_plage ? "N1 " : "") + g.avant + "G1 X0.001\n";
    for (int k = 0; k < n / kPasses; ++k) t += l;
    return t + (hors_plage ? "" : "XOFF\n") + g.apres;
}

// The costliest legitimate small programs, at the move list's limit: the subprogram of 50
// assignments called 499,990 times, written each way a shop writes it, and the one of 30
// assignments called 600,000 times.
std::vector<std::pair<std::string, std::string>> legitimes() {
    using programmes_iso::Dessus;
    using programmes_iso::Ecrit;
    return {
        {"50 assignments, plain", programmes_iso::calculs_a_la_limite()},
        {"50 assignments, block numbers", programmes_iso::calculs_a_la_limite(Ecrit::AvecNumeros)},
        {"50 assignments, three decimals",
         programmes_iso::calculs_a_la_limite(Ecrit::TroisDecimales)},
        {"50 assignments, comments", programmes_iso::calculs_a_la_limite(Ecrit::AvecCommentaires)},
        {"50 assignments, lower case and tabs",
         programmes_iso::calculs_a_la_limite(Ecrit::EnMinuscules)},
        {"50 assignments, all these ways at once",
         programmes_iso::calculs_a_la_limite(Ecrit::ToutEnsemble)},
        {"30 assignments, 600,000 calls", programmes_iso::calculs(30, {"G91 G1 X0.001"}, 600000)},
        {"50 assignments, a numbered comment above each line",
         programmes_iso::calculs_a_la_limite(Ecrit::TroisDecimales, Dessus::Commentaire)},
        {"50 assignments, a block number above each line",
         programmes_iso::calculs_a_la_limite(Ecrit::TroisDecimales, Dessus::Numero)},
        {"50 assignments, a G90 above each line",
         programmes_iso::calculs_a_la_limite(Ecrit::TroisDecimales, Dessus::G90)},
        {"50 assignments, a starred line above each line",
         programmes_iso::calculs_a_la_limite(Ecrit::TroisDecimales, Dessus::Etoile)},
        {"50 assignments, all these ways at once and a G90 above each line",
         programmes_iso::calculs_a_la_limite(Ecrit::ToutEnsemble, Dessus::G90)},
    };
}

void balayer(const fs::path& dir, const std::string& filtre) {
    struct Cas {
        std::string quoi;
        fs::path avec, sans;
        int n;
        Charge charge;
    };
    std::vector<Cas> cas;
    std::vector<fs::path> fichiers;
    int numero = 0;
    for (const Genre& g : genres()) {
        if (std::string(g.quoi).find(filtre) == std::string::npos) continue;
        for (const bool principal : {true, false}) {
            if (principal ? !g.principal : !g.passes) continue;
            for (const std::size_t taille : {10, 100, 1000}) {
                const int n = taille == 10 ? 20000 : taille == 100 ? 5000 : 1000;
                // After the end, a repeat stops after its first pass, which writes nothing.
                const int lues = !principal && g.apres_fin ? n / kPasses : n;
                const std::string l = g.ligne(taille);
                Cas c{std::string(g.quoi) + ", " + std::to_string(l.size()) + " B, " +
                          (principal ? "main level" : "passes"),
                      dir / ("g" + std::to_string(numero) + "a.iso"),
                      dir / ("g" + std::to_string(numero) + "b.iso"),
                      lues,
                      {}};
                ++numero;
                std::ofstream(c.avec, std::ios::binary) << programme_genre(g, taille, principal, n);
                std::ofstream(c.sans, std::ios::binary) << programme_genre(g, taille, principal, 0);
                c.charge = charge(c.avec) - charge(c.sans);
                fichiers.push_back(c.avec);
                fichiers.push_back(c.sans);
                cas.push_back(c);
            }
        }
    }
    // A program whose count of calls is the `longueur` characters at `s`, weighed by the
    // difference between `n` + 1 calls and one.
    const auto peser = [&](const std::string& quoi, std::string programme, std::size_t s,
                           std::size_t longueur, int n) {
        Cas c{quoi,
              dir / ("c" + std::to_string(numero) + "a.iso"),
              dir / ("c" + std::to_string(numero) + "b.iso"),
              n,
              {}};
        ++numero;
        std::ofstream(c.avec, std::ios::binary)
            << std::string(programme).replace(s, longueur, std::to_string(n + 1));
        std::ofstream(c.sans, std::ios::binary) << programme.replace(s, longueur, "1");
        c.charge = charge(c.avec) - charge(c.sans);
        return c;
    };
    const auto garder = [&](const Cas& c) {
        fichiers.push_back(c.avec);
        fichiers.push_back(c.sans);
        cas.push_back(c);
    };
    // The small programs whose repeats never end, a thousand of their calls and one.
    for (const programmes_iso::SansFin& h : programmes_iso::sans_fin()) {
        const std::string quoi = std::string("without end: ") + h.nom;
        const std::size_t s = h.programme.find("S2000000000");
        if (quoi.find(filtre) == std::string::npos || s == std::string::npos ||
            h.programme.size() > 1024)
            continue;
        const Cas c = peser(quoi, h.programme, s + 1, 10, 1000);
        // A program stopped before its repeat runs (a number too large for its place) does
        // the same work whatever the count of calls: there is nothing to weigh.
        if (c.charge.passes > 0) garder(c);
    }
    // The legitimate small programs the base is set by, a call of them: each way of writing
    // the subprogram of 50 assignments, and the one of 30.
    for (const auto& [quoi, programme] : legitimes()) {
        const std::string q = "legitimate: " + quoi + ", a call";
        if (q.find(filtre) == std::string::npos) continue;
        // The count of calls: the number after the first S, whatever the case.
        const std::size_t s = programme.find_first_of("Ss") + 1;
        garder(peser(q, programme, s, programme.find_first_not_of("0123456789", s) - s, 2000));
    }
    const auto instr = instructions(fichiers, dir);
    std::printf("%-62s %6s %6s %7s %8s %7s %6s %6s %6s %6s %6s %7s %6s %11s %11s %6s\n", "line",
                "lines", "from text", "read", "prepared", "letters", "kinds", "kept", "values",
                "kinds", "slow", "records", "passes", "charge/line", "instr./line", "ratio");
    // The totals, one case a line, for fitting the charges (BORNES_TOTAUX names the file).
    std::FILE* totaux =
        std::getenv("BORNES_TOTAUX") ? std::fopen(std::getenv("BORNES_TOTAUX"), "w") : nullptr;
    std::vector<double> ratios;
    double pire = 0;
    std::string quoi_pire;
    for (const Cas& c : cas) {
        const auto a = instr.find(c.avec.string()), b = instr.find(c.sans.string());
        const double i = a != instr.end() && b != instr.end() ? double(a->second - b->second) : 0;
        const double r = c.charge.unites > 0 ? i / double(c.charge.unites) : 0;
        const double n = c.n;
        const Charge& h = c.charge;
        std::printf(
            "%-62s %6.2f %6.2f %7.1f %8.1f %7.1f %6.2f %6.2f %6.2f %6.2f %6.2f %6.1f %7.2f %6.3f "
            "%11.0f %11.0f %6.2f\n",
            c.quoi.c_str(), double(h.lignes) / n, double(h.preparees) / n, double(h.lus) / n,
            double(h.prepares) / n, double(h.lettres) / n, double(h.sortes) / n, double(h.lues) / n,
            double(h.mots) / n, double(h.sortes_lues) / n, double(h.agissantes) / n,
            double(h.lents) / n, double(h.enregistrements) / n, double(h.passes) / n,
            double(h.unites) / n, i / n, r);
        if (totaux)
            std::fprintf(
                totaux,
                "%s\t%lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %.0f\n",
                c.quoi.c_str(), h.lignes, h.preparees, h.lus, h.prepares, h.lettres, h.sortes,
                h.enregistrements, h.passes, h.lues, h.mots, h.sortes_lues, h.lents, h.agissantes,
                h.nommantes, i);
        ratios.push_back(r);
        if (r > pire) pire = r, quoi_pire = c.quoi;
    }
    if (totaux) std::fclose(totaux);
    const double m = mediane(ratios);
    std::printf(
        "instructions per unit charged: median %.2f, largest %.2f (%.2f times the "
        "median: %s)\n",
        m, pire, m > 0 ? pire / m : 0, quoi_pire.c_str());
}

// The fuzz corpus: each file's instructions, less an empty file's, per unit it is charged.
void corpus(const fs::path& dir, const std::vector<fs::path>& dossiers) {
    std::vector<fs::path> fichiers;
    const fs::path vide = dir / "vide.iso";
    std::ofstream(vide, std::ios::binary).flush();
    fichiers.push_back(vide);
    for (const fs::path& d : dossiers)
        for (const auto& e : fs::recursive_directory_iterator(d))
            if (e.is_regular_file()) fichiers.push_back(e.path());
    std::map<std::string, long long> charges;
    for (const fs::path& f : fichiers) charges[f.string()] = charge(f).unites;
    const auto instr = instructions(fichiers, dir);
    const auto base = instr.find(vide.string());
    if (base == instr.end()) {
        std::printf("no instruction counts (valgrind missing?)\n");
        return;
    }
    struct Mesure {
        double ratio;
        long long charge, instructions;
        std::string fichier;
    };
    std::vector<Mesure> m;
    long long petits = 0, petits_max = 0;
    for (const fs::path& f : fichiers) {
        if (f == vide) continue;
        const auto i = instr.find(f.string());
        if (i == instr.end()) continue;
        const long long c = charges[f.string()], d = i->second - base->second;
        // A file of a few lines costs what any conversion costs: the ratio says nothing.
        if (c < 20000) {
            ++petits;
            petits_max = std::max(petits_max, d);
            continue;
        }
        m.push_back({double(d) / double(c), c, d, f.filename().string()});
    }
    std::sort(m.begin(), m.end(),
              [](const Mesure& a, const Mesure& b) { return a.ratio > b.ratio; });
    std::vector<double> ratios;
    for (const Mesure& x : m) ratios.push_back(x.ratio);
    const double med = mediane(ratios);
    std::printf("%zu files charged 20,000 units or more; the largest ratios:\n", m.size());
    for (std::size_t k = 0; k < m.size() && k < 12; ++k)
        std::printf("  %-44s charge %12lld  instructions %12lld  ratio %.2f\n",
                    m[k].fichier.c_str(), m[k].charge, m[k].instructions, m[k].ratio);
    std::printf(
        "instructions per unit charged: median %.2f, largest %.2f (%.2f times the "
        "median)\n",
        med, m.empty() ? 0 : m[0].ratio, med > 0 && !m.empty() ? m[0].ratio / med : 0);
    std::printf("%lld smaller files: at most %lld instructions beyond an empty file's\n", petits,
                petits_max);
}

// ---- Programs side by side --------------------------------------------------------------

struct Essai {
    std::string quoi, texte;
    double cpu = 1e30, duree = 0;
    int32_t records = 0;
    bool coupe = false;
};

void essayer(const fs::path& dir, Essai& e) {
    const fs::path f = dir / "programme.iso";
    std::ofstream(f, std::ios::binary) << e.texte;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu();
    const ombrix::Travail job = convertir(f);
    const double c = cpu() - c0;
    if (c < e.cpu) e.cpu = c, e.duree = secondes_depuis(t0);
    e.records = job.NB_MVT_LU;
    e.coupe = job.CHARGEMENT_INTERROMPU != 0;
}

// The programs set side by side: the legitimate ones first (how many, in `nb_legitimes`), then
// the small programs without end, a number too large after 10 KB and 1 MB of comments, and a
// repeat after the end.
std::vector<Essai> programmes_cote_a_cote(std::size_t& nb_legitimes) {
    std::vector<Essai> essais;
    for (const auto& [quoi, programme] : legitimes())
        essais.push_back({"legitimate: " + quoi, programme});
    nb_legitimes = essais.size();
    for (const programmes_iso::SansFin& s : programmes_iso::sans_fin())
        essais.push_back({s.nom, s.programme});
    const std::string trop_grand =
        "%1\nG91\nG77 H2 N1 N1 S2000000000\nM30\n%2\nN1 G59 X1 Y" + std::string(40, '9') + "\n";
    for (const std::size_t taille : {std::size_t(10000), std::size_t(1) << 20}) {
        std::string t = "%1\nG91\n";
        while (t.size() < taille) t += "(COMMENTAIRE)\n";
        essais.push_back({"ANumberTooLargeAfter" + std::to_string(taille) + "BytesOfComments",
                          t + trop_grand.substr(7)});
    }
    essais.push_back(
        {"ARepeatAfterTheEnd", "N10 G91 G1 X1\nN20 M30\nN30 G77 N10 N20 S2000000000\n"});
    return essais;
}

// The instructions callgrind counts converting each program side by side, `jobs` valgrind
// processes at a time: the costliest program under 1 KB against the costliest legitimate one.
void instructions_cote_a_cote(const fs::path& dir, int jobs) {
    std::size_t nb_legitimes = 0;
    const std::vector<Essai> essais = programmes_cote_a_cote(nb_legitimes);
    std::vector<fs::path> fichiers;
    for (std::size_t k = 0; k < essais.size(); ++k) {
        fichiers.push_back(dir / ("p" + std::to_string(k) + ".iso"));
        std::ofstream(fichiers.back(), std::ios::binary) << essais[k].texte;
    }
    const auto instr = instructions(fichiers, dir, jobs);
    if (instr.empty()) {
        std::printf("no instruction counts (valgrind missing?)\n");
        return;
    }
    const auto de = [&](std::size_t k) {
        const auto i = instr.find(fichiers[k].string());
        return i == instr.end() ? 0.0 : double(i->second);
    };
    double reference = 0;
    std::string quoi_reference;
    for (std::size_t k = 0; k < nb_legitimes; ++k)
        if (de(k) > reference) reference = de(k), quoi_reference = essais[k].quoi;
    std::printf("%-66s %8s %16s %8s\n", "program", "bytes", "instructions", "x ref.");
    double pire = 0, pire_tous = 0;
    std::string quoi_pire;
    for (std::size_t k = 0; k < essais.size(); ++k) {
        const double r = de(k) / reference;
        std::printf("%-66s %8zu %16.0f %8.3f\n", essais[k].quoi.c_str(), essais[k].texte.size(),
                    de(k), r);
        if (k < nb_legitimes) continue;
        if (essais[k].texte.size() < 1024 && r > pire) pire = r, quoi_pire = essais[k].quoi;
        pire_tous = std::max(pire_tous, r);
    }
    std::printf(
        "costliest program under 1 KB: %.3f times the costliest legitimate one (%s: %s; of any "
        "size: %.3f)\n",
        pire, quoi_pire.c_str(), quoi_reference.c_str(), pire_tous);
}

void cote_a_cote(const fs::path& dir) {
    std::size_t nb_legitimes = 0;
    std::vector<Essai> essais = programmes_cote_a_cote(nb_legitimes);
    for (int tour = 0; tour < 3; ++tour)
        for (Essai& e : essais) essayer(dir, e);
    // The reference: the costliest legitimate program.
    double reference = 0;
    for (std::size_t k = 0; k < nb_legitimes; ++k) reference = std::max(reference, essais[k].cpu);
    std::printf("%-58s %8s %9s %9s %8s %s\n", "program", "bytes", "CPU s", "wall s", "x ref.",
                "records");
    for (const Essai& e : essais)
        std::printf("%-58s %8zu %9.3f %9.3f %8.2f %d%s\n", e.quoi.c_str(), e.texte.size(), e.cpu,
                    e.duree, e.cpu / reference, e.records, e.coupe ? " (cut short)" : "");
    double pire = 0, pire_tous = 0;
    for (std::size_t k = nb_legitimes; k < essais.size(); ++k) {
        if (essais[k].texte.size() < 1024) pire = std::max(pire, essais[k].cpu / reference);
        pire_tous = std::max(pire_tous, essais[k].cpu / reference);
    }
    std::printf(
        "costliest program under 1 KB: %.2f times the costliest legitimate one (of any size: "
        "%.2f)\n",
        pire, pire_tous);
}

void ecrire(const fs::path& dir) {
    fs::create_directories(dir);
    for (const programmes_iso::SansFin& s : programmes_iso::sans_fin())
        std::ofstream(dir / (std::string(s.nom) + ".iso"), std::ios::binary) << s.programme;
    for (const programmes_iso::Disposition& d : programmes_iso::dispositions()) {
        programmes_iso::Ecriture p(dir / (std::string(d.nom) + ".iso"));
        d.ecrire(p);
    }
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
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--un" && argc == 3) {
        // The budget the file buys, and what the conversion was charged of it.
        auto budget = ombrix::BudgetIso::pour_fichier(fs::file_size(argv[2]));
        const ombrix::Travail job = convertir(argv[2], &budget);
        std::printf("charged %lld of %lld units, %d records%s", (long long)budget.depense(),
                    (long long)budget.permis(), job.NB_MVT_LU,
                    job.CHARGEMENT_INTERROMPU ? ", cut short" : "");
        // Cut short: what the whole conversion would be charged.
        if (job.CHARGEMENT_INTERROMPU) std::printf(" (whole: %lld)", charge(argv[2]).unites);
        std::printf("\n");
        return 0;
    }
    if (mode == "--ecrire" && argc == 3) {
        ecrire(argv[2]);
        return 0;
    }
    const fs::path dir = fs::temp_directory_path() / ("bench_bornes_" + std::to_string(getpid()));
    fs::create_directories(dir);
    suite::set_program_dir(dir);
    if (mode == "--mesurer" && argc == 3) {
        mesurer(argv[2]);
    } else if (mode == "--genres") {
        balayer(dir, argc > 2 ? argv[2] : "");
    } else if (mode == "--instructions") {
        instructions_cote_a_cote(dir, argc > 2 ? std::atoi(argv[2]) : 4);
    } else if (mode == "--corpus" && argc > 2) {
        corpus(dir, std::vector<fs::path>(argv + 2, argv + argc));
    } else {
        cote_a_cote(dir);
#if SUITE_BORNES_IMAGES
        image(dir, "1-bit BMP announcing 3,276,833 x 9 pixels", bmp_tronque(3276833, 9, 205));
        image(dir, "1-bit BMP announcing 655,376 x 16 pixels", bmp_tronque(655376, 16, 127));
#endif
    }
    fs::remove_all(dir);
    return 0;
}
