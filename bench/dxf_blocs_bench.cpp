// What dxfpoints (this build's), Mervelt's LireDxf and the thumbnailer make of legitimate
// drawings that ask much work (nested blocks as CAD programs write them, flange plates, long and
// many splines, a perforated sheet, lettering) and of drawings that unfold without end: points,
// whether the conversion was cut (and what it said), CPU time (user + system) and peak memory,
// each run in a process of its own; the thumbnailer five times at once on one core, with
// whether its five pictures are the same bytes.
//   bench_dxf_blocs [NAME...]         the table, on drawings written to a temporary folder
//   bench_dxf_blocs --ecrire FOLDER   only writes the drawings there (with their precisions)
//   bench_dxf_blocs --lire FILE PREC  Mervelt's LireDxf of FILE once, in this process (for a
//                                     profiler): prints the points it kept and a digest of
//                                     them (every field of every point), to compare two builds
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dessins_blocs.hpp"
#include "dessins_travail.hpp"
#include "mervelt/controle.hpp"
#include "suite/host.hpp"

namespace {

struct Dessin {
    const char* nom;
    std::string texte;
    const char* precision;  // millimetres, as a host gives it
};

std::vector<Dessin> dessins() {
    using namespace dessins_blocs;
    using namespace dessins_travail;
    return {
        // Legitimate: each must come out whole, at its size and at half as many points again
        // where that stays under the ceiling of points.
        {"grille_8000", grille(8000), "0.1"},
        {"grille_12000", grille(12000), "0.1"},
        {"grille_30000", grille(30000), "0.1"},
        {"grille_45000", grille(45000), "0.1"},
        {"minsert_200x200", minsert(200, 200), "0.1"},
        {"minsert_245x245", minsert(245, 245), "0.1"},
        {"tole_perforee", tole_perforee(), "0.05"},
        {"tole_perforee_490", tole_perforee(490), "0.05"},
        {"tole_perforee_003", tole_perforee(), "0.03"},
        {"tole_perforee_490_003", tole_perforee(490), "0.03"},
        {"courbes_3000", courbes(3000), "0.01"},
        {"brides_cao_1500", plaque_brides(1500, true), "0.01"},
        {"brides_cao_2250", plaque_brides(2250, true), "0.01"},
        {"brides_cao_3000", plaque_brides(3000, true), "0.01"},
        {"brides_cao_4500", plaque_brides(4500, true), "0.01"},
        {"brides_nues_1500", plaque_brides(1500, false), "0.01"},
        {"brides_nues_2250", plaque_brides(2250, false), "0.01"},
        {"brides_nues_3000", plaque_brides(3000, false), "0.01"},
        {"brides_nues_4500", plaque_brides(4500, false), "0.01"},
        {"brides_cao_6750", plaque_brides(6750, true), "0.01"},
        {"brides_nues_6750", plaque_brides(6750, false), "0.01"},
        {"splines_1000x300", splines_longues(1000, 300), "0.05"},
        {"contours_1000", splines_contours(1000, 300), "0.05"},
        {"contours_1500", splines_contours(1500, 300), "0.05"},
        {"splines_glyphes", splines_glyphes(50000), "0.1"},
        {"splines_glyphes_75000", splines_glyphes(75000), "0.1"},
        {"splines_metre", splines_metre(), "0.01"},
        {"enseigne", enseigne(), "0.0001"},
        {"enseigne_3000", enseigne(3000), "0.0001"},
        {"chiffres_5000", textes_chiffres_binaire(5000), "0.1"},
        {"chiffres_7500", textes_chiffres_binaire(7500), "0.1"},
        {"blocs_machine", blocs_machine(), "0.1"},
        {"blocs_machine_8", blocs_machine(8), "0.1"},
        {"carrosserie_100", carrosserie(100), "0.01"},
        {"carrosserie_400", carrosserie(400), "0.01"},
        {"enseigne_001", enseigne(2000, true), "0.01"},
        {"renflee_150000", polyligne_renflee(150000), "0.01"},
        {"renflee_300000", polyligne_renflee(300000), "0.01"},
        // Small and hostile: each must stop, and say so; or hold nothing to draw. Many large
        // circles in 1 KB, 32 KB and 1 MB; blocks of blocks as a fuzzer finds them, in 24 and
        // 31 KB; the twenty splines in miles a fuzzer made of the metre ones.
        {"cercles_1k", cercles_geants(30), "0.1"},
        {"cercles_32k", cercles_geants(1000), "0.1"},
        {"cercles_1M", cercles_geants(28000), "0.1"},
        {"eventail_24k", eventail_rembourre(24000), "0.1"},
        {"eventail_31k", eventail_rembourre(31000), "0.1"},
        {"texte_en_tableau", texte_en_tableau(), "0.1"},
        {"polyligne_40", polyligne_en_tableau(40), "0.1"},
        {"polyligne_1500", polyligne_en_tableau(1500), "0.1"},
        {"cercles_100", cercles_geants(100), "0.1"},
        {"cercle_minsert", cercle_minsert(), "0.1"},
        {"eventail_30x3", eventail(30, 3, false), "0.1"},
        {"eventail_rembourre", eventail_rembourre(20000), "0.1"},
        {"hachures_1k", hachures_en_tableaux(1000), "0.1"},
        {"hachures_32k", hachures_en_tableaux(32000), "0.1"},
        {"hachures_1M", hachures_en_tableaux(1000000), "0.1"},
        {"tableau_inserts", tableau_inserts(), "0.1"},
        {"tableau_rembourre", tableau_rembourre(30000, false), "0.1"},
        {"spline_seule", spline_seule(), "0.001"},
        {"spline_inseree", spline_inseree(), "0.001"},
        {"eventail_tableaux", eventail(40, 20, true), "0.1"},
        {"noeuds_desordre", spline_noeuds_desordre(), "0.001"},
        {"cercles_en_tableau", cercles_en_tableau(), "0.1"},
        {"splines_milles", splines_metre(3), "0.1"},
        {"splines_100m", splines_longueur(117, 100000), "0.01"},
    };
}

struct Mesure {
    long long points = -1;
    bool coupe = false;
    double cpu = 0;
    double mo = 0;
    std::string erreurs;
};

// Runs `travail` in a child whose standard error goes to a file; its result goes back
// through a pipe.
template <class F>
Mesure dans_un_enfant(F travail) {
    int tube[2];
    if (::pipe(tube) != 0) return {};
    char erreurs[] = "/tmp/bench_dxf_blocs_XXXXXX";
    const int fd = ::mkstemp(erreurs);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 2);
        const long long n = travail();
        if (::write(tube[1], &n, sizeof n) != sizeof n) ::_exit(1);
        ::_exit(0);
    }
    ::close(tube[1]);
    Mesure m;
    long long n = -1;
    if (::read(tube[0], &n, sizeof n) == sizeof n) m.points = n;
    ::close(tube[0]);
    int etat = 0;
    struct rusage u {};
    ::wait4(pid, &etat, 0, &u);
    m.cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
            double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    m.mo = double(u.ru_maxrss) / 1024.0;
    std::string texte;
    if (FILE* f = std::fopen(erreurs, "r")) {
        char t[4096];
        size_t k;
        while ((k = std::fread(t, 1, sizeof t, f)) > 0) texte.append(t, k);
        std::fclose(f);
    }
    ::close(fd);
    std::remove(erreurs);
    m.erreurs = texte;
    m.coupe = texte.find("not expanded") != std::string::npos ||
              texte.find("not drawn") != std::string::npos;
    return m;
}

// The first line of what a run said, less the measure it wrote itself.
std::string premiere_ligne(const std::string& texte) {
    for (size_t debut = 0; debut < texte.size();) {
        const size_t fin = std::min(texte.find('\n', debut), texte.size());
        const std::string ligne = texte.substr(debut, fin - debut);
        if (ligne.rfind("cpu ", 0) != 0 && ligne.find("XDG_RUNTIME_DIR") == std::string::npos)
            return ligne;
        debut = fin + 1;
    }
    return "";
}

// CPU and peak of the children a child waited for, written on its standard error.
void mesurer_enfants(Mesure& m) {
    const size_t ligne = m.erreurs.rfind("cpu ");
    long us = 0, uus = 0, ss = 0, sus = 0, ko = 0;
    if (ligne != std::string::npos &&
        std::sscanf(m.erreurs.c_str() + ligne, "cpu %ld.%ld %ld.%ld %ld", &us, &uus, &ss, &sus,
                    &ko) == 5) {
        m.cpu = double(us + ss) + double(uus + sus) / 1e6;
        m.mo = double(ko) / 1024.0;
    }
}

void ecrire_enfants() {
    struct rusage u {};
    ::getrusage(RUSAGE_CHILDREN, &u);
    std::fprintf(stderr, "cpu %ld.%06ld %ld.%06ld %ld\n", u.ru_utime.tv_sec, u.ru_utime.tv_usec,
                 u.ru_stime.tv_sec, u.ru_stime.tv_usec, u.ru_maxrss);
}

// Lines dxfpoints printed, less the unit factor's; its exit status in `code`.
long long lignes_dxfpoints(const std::string& chemin, const char* precision, int& code) {
    const std::string commande =
        std::string(SUITE_BIN_DIR) + "/dxfpoints " + chemin + " " + precision;
    FILE* p = ::popen(commande.c_str(), "r");
    if (!p) return -1;
    long long n = 0;
    char t[65536];
    size_t k;
    while ((k = std::fread(t, 1, sizeof t, p)) > 0)
        for (size_t i = 0; i < k; ++i) n += t[i] == '\n';
    const int etat = ::pclose(p);
    code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
    return n - 1;
}

struct Vignettes {
    double cpu = 0, mo = 0;  // the worst of the five
    bool pareilles = true;
    int etat = -1;  // the first one's exit status
};

// Five thumbnailers started together on the first core this process may use, each a process
// of its own writing its own picture.
Vignettes cinq_vignettes(const std::string& chemin) {
    cpu_set_t permis;
    CPU_ZERO(&permis);
    int coeur = 0;
    if (::sched_getaffinity(0, sizeof permis, &permis) == 0)
        while (coeur < CPU_SETSIZE && !CPU_ISSET(coeur, &permis)) ++coeur;
    const std::string programme = std::string(SUITE_BIN_DIR) + "/vakorviewer-thumbnailer";
    pid_t enfants[5];
    for (int k = 0; k < 5; ++k) {
        const std::string png = chemin + "." + std::to_string(k) + ".png";
        enfants[k] = ::fork();
        if (enfants[k] == 0) {
            cpu_set_t un;
            CPU_ZERO(&un);
            CPU_SET(coeur, &un);
            ::sched_setaffinity(0, sizeof un, &un);
            const int nul = ::open("/dev/null", O_WRONLY);
            ::dup2(nul, 2);
            ::execl(programme.c_str(), "vakorviewer-thumbnailer", "-s", "256", chemin.c_str(),
                    png.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    Vignettes r;
    std::string premiere;
    for (int k = 0; k < 5; ++k) {
        int etat = 0;
        struct rusage u {};
        ::wait4(enfants[k], &etat, 0, &u);
        r.cpu = std::max(r.cpu, double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                                    double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6);
        r.mo = std::max(r.mo, double(u.ru_maxrss) / 1024.0);
        if (k == 0) r.etat = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
        const std::string png = chemin + "." + std::to_string(k) + ".png";
        std::string image;
        if (FILE* f = std::fopen(png.c_str(), "rb")) {
            char t[4096];
            size_t n;
            while ((n = std::fread(t, 1, sizeof t, f)) > 0) image.append(t, n);
            std::fclose(f);
        }
        std::remove(png.c_str());
        if (k == 0) premiere = image;
        r.pareilles = r.pareilles && image == premiere;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc == 4 && std::string(argv[1]) == "--lire") {
        suite::SilentHost hote;
        suite::ScopedHost portee(hote);
        CMerveltCtrl c;
        const int32_t n = c.LireDxf(argv[2], std::strtof(argv[3], nullptr));
        // Each point's fields, padding left out, mixed a word at a time.
        uint64_t empreinte = 0x9e3779b97f4a7c15u;
        auto melanger = [&](uint64_t mot) {
            empreinte = (empreinte ^ mot) * 0xff51afd7ed558ccdu;
            empreinte ^= empreinte >> 32;
        };
        for (int32_t i = 0; i < c.m_Segments.Nombre; ++i) {
            const PointChemin& p = c.m_Segments.Points[i];
            melanger(std::bit_cast<uint64_t>(p.X));
            melanger(std::bit_cast<uint64_t>(p.Y));
            melanger(std::bit_cast<uint64_t>(p.Z));
            melanger(uint64_t{p.Premier} | uint64_t{static_cast<uint32_t>(p.Rang)} << 8);
            melanger(static_cast<uint32_t>(p.Couleur));
        }
        std::printf("%d %016llx\n", n, static_cast<unsigned long long>(empreinte));
        return 0;
    }
    const bool ecrire = argc == 3 && std::string(argv[1]) == "--ecrire";
    const fs::path dossier =
        ecrire ? fs::path(argv[2])
               : fs::temp_directory_path() / ("bench_dxf_blocs_" + std::to_string(::getpid()));
    fs::create_directories(dossier);
    std::vector<Dessin> liste;
    for (Dessin& d : dessins()) {
        bool pris = ecrire || argc < 2;
        for (int i = 1; i < argc && !pris; ++i) pris = d.nom == std::string(argv[i]);
        if (pris) liste.push_back(std::move(d));
    }
    // The drawings go to files and leave this process's memory: each run is a child of it, and
    // a child's peak counts what it shares with its parent.
    std::vector<size_t> tailles;
    for (Dessin& d : liste) {
        std::ofstream(dossier / (std::string(d.nom) + ".dxf"), std::ios::binary) << d.texte;
        tailles.push_back(d.texte.size());
        std::string().swap(d.texte);
    }
    ::malloc_trim(0);
    if (ecrire) {
        std::ofstream precisions(dossier / "precisions.txt");
        for (const Dessin& d : liste) precisions << d.nom << ".dxf " << d.precision << "\n";
        return 0;
    }
    std::printf("%-22s %9s %7s | %10s %4s %6s %7s | %10s %4s %6s %7s | %4s %6s %7s %5s | %s\n",
                "drawing", "bytes", "prec", "dxfpoints", "exit", "CPU s", "MB", "LireDxf", "cut",
                "CPU s", "MB", "vign", "CPU s", "MB", "same", "said");
    for (size_t i = 0; i < liste.size(); ++i) {
        const Dessin& d = liste[i];
        const std::string chemin = (dossier / (std::string(d.nom) + ".dxf")).string();
        // The tool's own process is the child's child: its CPU and memory are the child's
        // children's, which wait4 of the child does not report; measured through its own.
        int code = -1;
        Mesure a = dans_un_enfant([&] {
            const long long n = lignes_dxfpoints(chemin, d.precision, code);
            ecrire_enfants();
            return n * 256 + code;
        });
        mesurer_enfants(a);
        code = static_cast<int>(a.points & 255);
        a.points >>= 8;
        const Mesure b = dans_un_enfant([&] {
            suite::SilentHost hote;
            suite::ScopedHost portee(hote);
            CMerveltCtrl c;
            return static_cast<long long>(c.LireDxf(chemin, std::strtof(d.precision, nullptr)));
        });
        // The thumbnailer five times at once, all on one core: the worst CPU and peak, and
        // whether the pictures agree (none decided by the time it was given).
        const Vignettes v = cinq_vignettes(chemin);
        const double cpu = v.cpu, mo = v.mo;
        const bool pareilles = v.pareilles;
        const int etat = v.etat;
        std::printf(
            "%-22s %9zu %7s | %10lld %4d %6.2f %7.1f | %10lld %4s %6.2f %7.1f | %4d %6.2f %7.1f "
            "%5s | %s\n",
            d.nom, tailles[i], d.precision, a.points, code, a.cpu, a.mo, b.points,
            b.coupe ? "cut" : "", b.cpu, b.mo, etat, cpu, mo, pareilles ? "yes" : "NO",
            premiere_ligne(a.erreurs).c_str());
        std::fflush(stdout);
    }
    fs::remove_all(dossier);
    return 0;
}
