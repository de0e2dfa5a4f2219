// What dxfpoints (this build's) and Mervelt's LireDxf make of drawings of nested blocks as
// CAD programs write them and of small drawings that unfold without end: points, whether
// the expansion was cut, CPU time (user + system) and peak memory, each run in a child
// process of its own.
//   bench_dxf_blocs [PRECISION]       the table, on drawings written to a temporary folder
//   bench_dxf_blocs --ecrire FOLDER   only writes the drawings there
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dessins_blocs.hpp"
#include "mervelt/controle.hpp"
#include "suite/host.hpp"

namespace {

struct Dessin {
    const char* nom;
    std::string texte;
};

std::vector<Dessin> dessins() {
    using namespace dessins_blocs;
    return {{"grille_8000", grille(8000)},          {"grille_12000", grille(12000)},
            {"grille_30000", grille(30000)},        {"minsert_200x200", minsert(200, 200)},
            {"tableau_inserts", tableau_inserts()}, {"spline_seule", spline_seule()},
            {"spline_inseree", spline_inseree()}};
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

long long lignes_dxfpoints(const std::string& chemin, const char* precision) {
    const std::string commande =
        std::string(SUITE_BIN_DIR) + "/dxfpoints " + chemin + " " + precision;
    FILE* p = ::popen(commande.c_str(), "r");
    if (!p) return -1;
    long long n = 0;
    char t[65536];
    size_t k;
    while ((k = std::fread(t, 1, sizeof t, p)) > 0)
        for (size_t i = 0; i < k; ++i) n += t[i] == '\n';
    return ::pclose(p) == 0 ? n - 1 : -1;  // the last line is the unit factor
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const bool ecrire = argc == 3 && std::string(argv[1]) == "--ecrire";
    const char* precision = !ecrire && argc == 2 ? argv[1] : "0.1";
    const fs::path dossier =
        ecrire ? fs::path(argv[2])
               : fs::temp_directory_path() / ("bench_dxf_blocs_" + std::to_string(::getpid()));
    fs::create_directories(dossier);
    const auto liste = dessins();
    for (const Dessin& d : liste)
        std::ofstream(dossier / (std::string(d.nom) + ".dxf"), std::ios::binary) << d.texte;
    if (ecrire) return 0;
    std::printf("%-18s %9s | %11s %5s %7s %7s | %11s %5s %7s %7s\n", "drawing", "bytes",
                "dxfpoints", "cut", "CPU s", "MB", "LireDxf", "cut", "CPU s", "MB");
    for (const Dessin& d : liste) {
        const std::string chemin = (dossier / (std::string(d.nom) + ".dxf")).string();
        // The tool's own process is the child's child: its CPU and memory are the child's
        // children's, which wait4 of the child does not report; measured through its own.
        Mesure a = dans_un_enfant([&] {
            const long long n = lignes_dxfpoints(chemin, precision);
            struct rusage u {};
            ::getrusage(RUSAGE_CHILDREN, &u);
            std::fprintf(stderr, "cpu %ld.%06ld %ld.%06ld %ld\n", u.ru_utime.tv_sec,
                         u.ru_utime.tv_usec, u.ru_stime.tv_sec, u.ru_stime.tv_usec, u.ru_maxrss);
            return n;
        });
        const size_t ligne = a.erreurs.rfind("cpu ");
        long us = 0, uus = 0, ss = 0, sus = 0, ko = 0;
        if (ligne != std::string::npos &&
            std::sscanf(a.erreurs.c_str() + ligne, "cpu %ld.%ld %ld.%ld %ld", &us, &uus, &ss, &sus,
                        &ko) == 5) {
            a.cpu = double(us + ss) + double(uus + sus) / 1e6;
            a.mo = double(ko) / 1024.0;
        }
        const Mesure b = dans_un_enfant([&] {
            suite::SilentHost hote;
            suite::ScopedHost portee(hote);
            CMerveltCtrl c;
            return static_cast<long long>(c.LireDxf(chemin, std::strtof(precision, nullptr)));
        });
        std::printf("%-18s %9zu | %11lld %5s %7.2f %7.1f | %11lld %5s %7.2f %7.1f\n", d.nom,
                    d.texte.size(), a.points, a.coupe ? "cut" : "", a.cpu, a.mo, b.points,
                    b.coupe ? "cut" : "", b.cpu, b.mo);
    }
    fs::remove_all(dossier);
    return 0;
}
