// DXF benchmark.
//   bench_dxf_read [MB] [DXFPOINTS...]
// 1. Runs dxfpoints (this build's, then each other one given, for instance a
//    build of an earlier version) at precision 0.1 on a generated drawing of
//    about 50 MB (a grid of LINEs, LWPOLYLINEs, ARCs and TEXTs, 500,000
//    entities) and on a large-text drawing (20 lines of 36 characters at
//    height 500), output discarded, and prints for each run its time, its peak
//    memory and the points it gave.
// 2. Reads the 50 MB drawing in this process and prints the reading speed in MB
//    per second and the peak memory.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dxf/dxf.hpp"

namespace {

void Ligne(std::string& s, int code, const std::string& valeur) {
    char t[16];
    const auto r = std::to_chars(t, t + sizeof t, code);
    s.append(3 - std::min<size_t>(3, static_cast<size_t>(r.ptr - t)), ' ');
    s.append(t, r.ptr);
    s += '\n';
    s += valeur;
    s += '\n';
}

std::string Nombre(double v) {
    char t[32];
    const auto r = std::to_chars(t, t + sizeof t, v, std::chars_format::fixed, 4);
    return std::string(t, r.ptr);
}

std::string Fixe(double v, int decimales) {
    char t[64];
    const auto r = std::to_chars(t, t + sizeof t, v, std::chars_format::fixed, decimales);
    return std::string(t, r.ptr);
}

std::string Grille(size_t cible) {
    std::string dxf;
    dxf.reserve(cible + 4096);
    Ligne(dxf, 0, "SECTION");
    Ligne(dxf, 2, "ENTITIES");
    for (int i = 0; dxf.size() < cible; ++i) {
        double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
        Ligne(dxf, 0, "LINE");
        Ligne(dxf, 8, "GRILLE");
        Ligne(dxf, 10, Nombre(x));
        Ligne(dxf, 20, Nombre(y));
        Ligne(dxf, 30, "0.0");
        Ligne(dxf, 11, Nombre(x + 10));
        Ligne(dxf, 21, Nombre(y));
        Ligne(dxf, 31, "0.0");
        Ligne(dxf, 0, "LWPOLYLINE");
        Ligne(dxf, 8, "CONTOURS");
        Ligne(dxf, 90, "4");
        Ligne(dxf, 70, "1");
        for (int k = 0; k < 4; ++k) {
            Ligne(dxf, 10, Nombre(x + (k == 1 || k == 2 ? 5 : 1)));
            Ligne(dxf, 20, Nombre(y + (k >= 2 ? 5 : 1)));
        }
        Ligne(dxf, 0, "ARC");
        Ligne(dxf, 8, "ARCS");
        Ligne(dxf, 62, "3");
        Ligne(dxf, 10, Nombre(x + 5));
        Ligne(dxf, 20, Nombre(y + 5));
        Ligne(dxf, 30, "0.0");
        Ligne(dxf, 40, "2.5");
        Ligne(dxf, 50, "0.0");
        Ligne(dxf, 51, "180.0");
        Ligne(dxf, 0, "TEXT");
        Ligne(dxf, 8, "TEXTES");
        Ligne(dxf, 10, Nombre(x + 1));
        Ligne(dxf, 20, Nombre(y + 8));
        Ligne(dxf, 30, "0.0");
        Ligne(dxf, 40, "1.5");
        Ligne(dxf, 1, "Case " + std::to_string(i));
    }
    Ligne(dxf, 0, "ENDSEC");
    Ligne(dxf, 0, "EOF");
    return dxf;
}

// 20 lines of 36 characters at height 500.
std::string GrandTexte() {
    std::string dxf;
    Ligne(dxf, 0, "SECTION");
    Ligne(dxf, 2, "ENTITIES");
    const std::string modele = "Usinage de la piece Nr 0123456789 gO";
    for (int l = 0; l < 20; ++l) {
        Ligne(dxf, 0, "TEXT");
        Ligne(dxf, 8, "TEXTE");
        Ligne(dxf, 10, "0.0");
        Ligne(dxf, 20, Nombre(-800.0 * l));
        Ligne(dxf, 40, "500.0");
        std::string chaine = modele;
        chaine[0] = static_cast<char>('A' + l);
        Ligne(dxf, 1, chaine);
    }
    Ligne(dxf, 0, "ENDSEC");
    Ligne(dxf, 0, "EOF");
    return dxf;
}

bool Ecrire(const std::string& chemin, const std::string& texte) {
    FILE* f = std::fopen(chemin.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(texte.data(), 1, texte.size(), f) == texte.size();
    return std::fclose(f) == 0 && ok;
}

struct Mesure {
    bool ok = false;
    double secondes = 0;
    double memoireMo = 0;
    long long points = 0;
};

// One run of dxfpoints FILE 0.1, its output counted (one point a line, the unit
// factor last) and discarded.
Mesure Lancer(const std::string& programme, const std::string& fichier) {
    Mesure m;
    int tube[2];
    if (pipe(tube) != 0) return m;
    const auto debut = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return m;
    if (pid == 0) {
        dup2(tube[1], 1);
        close(tube[0]);
        close(tube[1]);
        const int nul = open("/dev/null", O_WRONLY);
        if (nul >= 0) dup2(nul, 2);
        execl(programme.c_str(), programme.c_str(), fichier.c_str(), "0.1",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(tube[1]);
    std::vector<char> tampon(1 << 20);
    long long lignes = 0;
    for (;;) {
        const ssize_t n = read(tube[0], tampon.data(), tampon.size());
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) lignes += tampon[static_cast<size_t>(i)] == '\n';
    }
    close(tube[0]);
    int etat = 0;
    rusage usage{};
    wait4(pid, &etat, 0, &usage);
    m.secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    m.ok = WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
    m.memoireMo = usage.ru_maxrss / 1024.0;
    m.points = lignes > 0 ? lignes - 1 : 0;
    return m;
}

// Reading the generated drawing in this process: seconds, MB per second, peak memory.
bool Lire(std::string dxf) {
    FILE* f = fmemopen(dxf.data(), dxf.size(), "rb");
    auto debut = std::chrono::steady_clock::now();
    bool ok;
    int entites = 0;
    {
        dxfReader lecteur;
        dxfDrawing dessin;
        ok = lecteur.Attacher(f) && dessin.Lire(lecteur);
        auto* section = static_cast<dxfEntitiesSection*>(dessin.ChercherSection("ENTITIES"));
        entites = section ? section->Entites.Nombre() : 0;
    }
    auto fin = std::chrono::steady_clock::now();
    std::fclose(f);
    double secondes = std::chrono::duration<double>(fin - debut).count();
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    double mo = dxf.size() / 1e6;
    std::printf(
        "read %s: %s MB, %d entities in %s s: %s MB/s; peak memory %s MB (text held in memory "
        "included)\n",
        ok ? "ok" : "FAILED", Fixe(mo, 1).c_str(), entites, Fixe(secondes, 3).c_str(),
        Fixe(mo / secondes, 1).c_str(), Fixe(usage.ru_maxrss / 1024.0, 1).c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    size_t cible = 50;
    if (argc > 1)
        std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), cible);
    cible *= 1000000ul;

    // dxfpoints first, while this process is small (a child's peak memory counts
    // what it shares with its parent until it starts the program).
    const std::string dossier = "/tmp/bench_dxf_" + std::to_string(getpid());
    const std::string grille = dossier + "_grille.dxf", texte = dossier + "_texte.dxf";
    if (!Ecrire(grille, Grille(cible)) || !Ecrire(texte, GrandTexte())) {
        std::printf("cannot write the drawings in /tmp\n");
        return 1;
    }
    std::vector<std::string> programmes{std::string(SUITE_BIN_DIR) + "/dxfpoints"};
    for (int i = 2; i < argc; ++i) programmes.push_back(argv[i]);
    bool tous = true;
    for (const std::string& p : programmes) {
        for (const auto& [nom, fichier] :
             {std::pair<const char*, std::string>{"large text (20 x 36 at h 500)", texte},
              {"50 MB drawing", grille}}) {
            const Mesure m = Lancer(p, fichier);
            tous = tous && m.ok;
            std::printf(
                "dxfpoints %s, precision 0.1: %s in %s s, peak memory %s MB, %lld points  [%s]\n",
                nom, m.ok ? "ok" : "FAILED", Fixe(m.secondes, 3).c_str(),
                Fixe(m.memoireMo, 1).c_str(), m.points, p.c_str());
            std::fflush(stdout);
        }
    }
    std::remove(grille.c_str());
    std::remove(texte.c_str());
    return Lire(Grille(cible)) && tous ? 0 : 1;
}
