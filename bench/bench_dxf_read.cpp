// DXF benchmark.
//   bench_dxf_read [MB] [DXFPOINTS...]
// 1. Runs dxfpoints (this build's, then each other one given, for instance a
//    build of an earlier version) at precision 0.1 on three generated drawings,
//    output discarded, and prints for each run its time, its peak memory and the
//    points it gave: a large-text drawing (20 lines of 36 characters at height
//    500), a 2.6 MB drawing as a CAD program saves it (most of its bytes binary
//    chunks in the OBJECTS section; best of 5 runs) and a drawing of about 50 MB
//    (a grid of LINEs, LWPOLYLINEs, ARCs and TEXTs, 500,000 entities).
// 2. Reads the CAD drawing (best and median of 20 reads) and the 50 MB drawing in
//    this process and prints the time, the reading speed in MB per second, the
//    allocations (calls of operator new) of one read and the peak memory.
//
//   bench_dxf_read --fichier DRAWING [--compare] [--fois N]
// Reads DRAWING N times (default 7) through the library's own reading call, each read
// in a child process pinned to one core (the first that taskset gives), and prints the
// median CPU time of the read (user and system, the drawing's destruction included), with
// the runs' mean system time, minor page faults, MB/s and the child's peak memory. With
// --compare the same file is read, in turn with ours, by dxflib (Debian libdxflib-dev,
// used only here when installed), with the same measures. Each reader has read the file
// once in this process before (in a thread of its own; files of 8 MB at most), so that
// the children count the read and not what a program's first call of its libraries'
// functions costs.
//   bench_dxf_read --cao DRAWING
// Writes the CAD-like drawing of step 2 (mostly OBJECTS records: binary chunks,
// handles, subclass markers; a few thousand entities) to DRAWING.
//   bench_dxf_read --grille MB DRAWING
// Writes the grid drawing of ordinary entities of step 1, of about MB megabytes.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

#include <cstring>

#include "dxf/dxf.hpp"
#ifdef BENCH_AVEC_DXFLIB
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#endif

// Every allocation of this process goes through these: a read's allocations are counted.
static unsigned long long g_allocations = 0;

// The replaced operators take their memory from malloc and give it back with free: GCC,
// seeing both inlined into the same function, takes the pair for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

static void* allouer(std::size_t n) {
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n) {
    if (void* p = allouer(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = allouer(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allouer(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allouer(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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

// Groups in a row: (code, value) pairs.
using Groupes = std::initializer_list<std::pair<int, std::string>>;
void Lignes(std::string& s, Groupes groupes) {
    for (const auto& [code, valeur] : groupes) Ligne(s, code, valeur);
}

// A drawing as a CAD program saves it, about 2.6 MB: a full HEADER, CLASSES, TABLES
// with subclass markers and owner handles, a few blocks, a few hundred entities, and
// an OBJECTS section that holds most of the bytes: many small records and about 8,000
// binary chunks (groups 310 and 311, 127 bytes each written as 254 hex digits) in the
// objects that keep binary data.
std::string DessinCao() {
    std::string dxf;
    dxf.reserve(2800000);
    unsigned handle = 0x20;
    auto h = [&]() {
        char t[16];
        const auto r = std::to_chars(t, t + sizeof t, handle++, 16);
        std::string s(t, r.ptr);
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    // Pseudo-random hex digits, the same on every run.
    uint32_t graine = 12345;
    auto hexa = [&](int octets) {
        static const char chiffres[] = "0123456789ABCDEF";
        std::string s;
        for (int i = 0; i < octets; ++i) {
            graine = graine * 1664525u + 1013904223u;
            s += chiffres[graine >> 28];
            s += chiffres[(graine >> 24) & 15];
        }
        return s;
    };
    auto n = [](int i) { return std::to_string(i); };

    Lignes(dxf, {{0, "SECTION"},
                 {2, "HEADER"},
                 {9, "$ACADVER"},
                 {1, "AC1015"},
                 {9, "$DWGCODEPAGE"},
                 {3, "ANSI_1252"},
                 {9, "$DIMBLK"},
                 {1, ""}});
    for (int i = 0; i < 60; ++i) {
        const std::string v = "$VAR" + n(i);
        Lignes(dxf, {{9, v + "COORD"},
                     {10, Nombre(i * 1.5)},
                     {20, Nombre(i * 2.25)},
                     {30, "0.0"},
                     {9, v + "FLAG"},
                     {70, n(i % 4)},
                     {9, v + "REAL"},
                     {40, Nombre(i / 8.0)},
                     {9, v + "NAME"},
                     {7, "Standard"}});
    }
    Lignes(dxf, {{9, "$HANDSEED"}, {5, "FFFF"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "CLASSES"}});
    for (int i = 0; i < 25; ++i)
        Lignes(dxf, {{0, "CLASS"},
                     {1, "ACDBCLASS" + n(i)},
                     {2, "AcDbClass" + n(i)},
                     {3, "ObjectDBX Classes"},
                     {90, n(i * 1024)},
                     {280, "0"},
                     {281, n(i % 2)}});
    Lignes(dxf, {{0, "ENDSEC"}, {0, "SECTION"}, {2, "TABLES"}});

    // A table of `noms.size()` entries of the given subclass.
    auto table = [&](const char* type, const char* sousClasse, const std::vector<std::string>& noms,
                     Groupes suite) {
        const std::string tableHandle = h();
        Lignes(dxf, {{0, "TABLE"},
                     {2, type},
                     {5, tableHandle},
                     {330, "0"},
                     {100, "AcDbSymbolTable"},
                     {70, n(static_cast<int>(noms.size()))}});
        for (const std::string& nom : noms) {
            Lignes(dxf, {{0, type},
                         {5, h()},
                         {330, tableHandle},
                         {100, "AcDbSymbolTableRecord"},
                         {100, sousClasse},
                         {2, nom},
                         {70, "0"}});
            Lignes(dxf, suite);
        }
        Ligne(dxf, 0, "ENDTAB");
    };
    table("VPORT", "AcDbViewportTableRecord", {"*Active"},
          {{10, "0.0"},
           {20, "0.0"},
           {11, "1.0"},
           {21, "1.0"},
           {12, "148.5"},
           {22, "105.0"},
           {40, "297.0"},
           {41, "1.92798353909465"}});
    table("LTYPE", "AcDbLinetypeTableRecord", {"ByBlock", "ByLayer", "Continuous", "DASHED"},
          {{3, ""}, {72, "65"}, {73, "0"}, {40, "0.0"}});
    std::vector<std::string> calques{"0"};
    for (int i = 1; i < 20; ++i) calques.push_back("CALQUE_" + n(i));
    table("LAYER", "AcDbLayerTableRecord", calques,
          {{62, "7"}, {6, "Continuous"}, {370, "-3"}, {390, "F"}});
    table(
        "STYLE", "AcDbTextStyleTableRecord", {"Standard", "Annotative"},
        {{40, "0.0"}, {41, "1.0"}, {50, "0.0"}, {71, "0"}, {42, "2.5"}, {3, "arial.ttf"}, {4, ""}});
    table("APPID", "AcDbRegAppTableRecord", {"ACAD", "ACAD_PSEXT", "AcAecLayerStandard"}, {});
    std::vector<std::string> blocs{"*Model_Space", "*Paper_Space"};
    for (int b = 2; b < 6; ++b) blocs.push_back("PIECE_" + n(b));
    table("BLOCK_RECORD", "AcDbBlockTableRecord", blocs, {{340, "0"}, {280, "1"}, {281, "0"}});
    Lignes(dxf, {{0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}});

    // An entity's head: handle, owner, layer, sometimes a colour, subclass.
    auto tete = [&](const char* nom, const char* sousClasse, const std::string& calque, int i) {
        Lignes(dxf, {{0, nom}, {5, h()}, {330, "1F"}, {100, "AcDbEntity"}, {8, calque}});
        if (i % 5 == 0) Ligne(dxf, 62, n(i % 255 + 1));
        Ligne(dxf, 100, sousClasse);
    };
    for (const std::string& nom : blocs) {
        tete("BLOCK", "AcDbBlockBegin", "0", 1);
        Lignes(dxf,
               {{2, nom}, {70, "0"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {3, nom}, {1, ""}});
        for (int i = 0; nom[0] != '*' && i < 4; ++i) {
            tete("LINE", "AcDbLine", "0", 1);
            Lignes(dxf, {{10, Nombre(i * 5)},
                         {20, "0.0"},
                         {30, "0.0"},
                         {11, Nombre(i * 5 + 5)},
                         {21, "5.0"},
                         {31, "0.0"}});
        }
        tete("ENDBLK", "AcDbBlockEnd", "0", 1);
    }
    Lignes(dxf, {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    for (int i = 0; i < 400; ++i) {
        const double x = (i % 20) * 25.0, y = (i / 20) * 25.0;
        const std::string calque = calques[1 + i % 19];
        switch (i % 5) {
            case 0:
                tete("LINE", "AcDbLine", calque, i);
                Lignes(dxf, {{10, Nombre(x)},
                             {20, Nombre(y)},
                             {30, "0.0"},
                             {11, Nombre(x + 20)},
                             {21, Nombre(y + 10)},
                             {31, "0.0"}});
                break;
            case 1:
            case 2:
                tete(i % 5 == 1 ? "CIRCLE" : "ARC", "AcDbCircle", calque, i);
                Lignes(dxf, {{10, Nombre(x + 10)}, {20, Nombre(y + 10)}, {30, "0.0"}, {40, "7.5"}});
                if (i % 5 == 2) Lignes(dxf, {{100, "AcDbArc"}, {50, "15.0"}, {51, "245.0"}});
                break;
            case 3:
                tete("LWPOLYLINE", "AcDbPolyline", calque, i);
                Lignes(dxf, {{90, "6"}, {70, "1"}, {43, "0.0"}});
                for (int k = 0; k < 6; ++k) {
                    Lignes(dxf, {{10, Nombre(x + (k % 3) * 8)}, {20, Nombre(y + (k / 3) * 12)}});
                    if (k == 2) Ligne(dxf, 42, "0.4142");
                }
                break;
            default:
                if (i % 10 == 4) {
                    tete("INSERT", "AcDbBlockReference", calque, i);
                    Lignes(dxf, {{2, blocs[2 + i % 4]},
                                 {10, Nombre(x)},
                                 {20, Nombre(y)},
                                 {30, "0.0"},
                                 {50, "30.0"}});
                } else {
                    tete("TEXT", "AcDbText", calque, i);
                    Lignes(dxf, {{10, Nombre(x)},
                                 {20, Nombre(y)},
                                 {30, "0.0"},
                                 {40, "2.5"},
                                 {1, "Repere " + n(i)},
                                 {100, "AcDbText"}});
                }
                break;
        }
    }
    Lignes(dxf, {{0, "ENDSEC"},
                 {0, "SECTION"},
                 {2, "OBJECTS"},
                 {0, "DICTIONARY"},
                 {5, "C"},
                 {330, "0"},
                 {100, "AcDbDictionary"},
                 {281, "1"}});
    for (const char* entree : {"ACAD_GROUP", "ACAD_LAYOUT", "ACAD_MLINESTYLE", "ACAD_PLOTSETTINGS",
                               "ACAD_PLOTSTYLENAME", "AcDbVariableDictionary"})
        Lignes(dxf, {{3, entree}, {350, h()}});
    for (const char* presentation : {"Model", "Presentation1"}) {
        Lignes(dxf, {{0, "LAYOUT"},
                     {5, h()},
                     {102, "{ACAD_REACTORS"},
                     {330, "1A"},
                     {102, "}"},
                     {330, "1A"},
                     {100, "AcDbPlotSettings"},
                     {1, ""},
                     {2, "none_device"},
                     {4, "ISO_A4_(210.00_x_297.00_MM)"}});
        for (int code = 40; code <= 49; ++code) Ligne(dxf, code, Nombre(code * 0.5));
        Lignes(dxf, {{70, "688"}, {72, "1"}, {100, "AcDbLayout"}, {1, presentation}});
    }
    // Many small objects: extension records of the entities, with their reactors.
    for (int o = 0; o < 2300; ++o)
        Lignes(dxf, {{0, "XRECORD"},
                     {5, h()},
                     {102, "{ACAD_REACTORS"},
                     {330, "C"},
                     {102, "}"},
                     {330, "C"},
                     {100, "AcDbXrecord"},
                     {280, "1"},
                     {1, "PARAMETRES_USINAGE_" + n(o)},
                     {70, n(o % 100)},
                     {40, Nombre(o * 0.125)},
                     {40, Nombre(o * 0.5)},
                     {10, Nombre(o * 1.25)},
                     {20, Nombre(o * 2.5)},
                     {30, "0.0"},
                     {90, n(o * 7)}});
    // Objects that carry binary data: a first chunk in 311, the others in 310.
    int morceaux = 0;
    for (int o = 0; morceaux < 8000; ++o) {
        const int chunks = 40 + o % 30;
        Lignes(dxf, {{0, "ACDSRECORD"},
                     {5, h()},
                     {330, "C"},
                     {100, "AcDbIdSet"},
                     {90, n(o)},
                     {2, "AcDbDs::TreatedAsObjectData"},
                     {280, "1"},
                     {291, "1"},
                     {2, "ASM_Data"},
                     {280, "15"},
                     {94, n(chunks * 127)}});
        for (int k = 0; k < chunks && morceaux < 8000; ++k, ++morceaux)
            Ligne(dxf, k == 0 ? 311 : 310, hexa(127));
    }
    Lignes(dxf, {{0, "ENDSEC"}, {0, "EOF"}});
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

struct Lecture {
    bool ok = false;
    double secondes = 0;
    unsigned long long allocations = 0;
    int entites = 0;
};

// One read of a drawing held in memory, the drawing destroyed after it.
Lecture LireUneFois(std::string& dxf) {
    Lecture l;
    FILE* f = fmemopen(dxf.data(), dxf.size(), "rb");
    if (!f) return l;
    const unsigned long long avant = g_allocations;
    const auto debut = std::chrono::steady_clock::now();
    {
        dxfReader lecteur;
        dxfDrawing dessin;
        l.ok = lecteur.Attacher(f) && dessin.Lire(lecteur);
        auto* section = static_cast<dxfEntitiesSection*>(dessin.ChercherSection("ENTITIES"));
        l.entites = section ? section->Entites.Nombre() : 0;
        l.allocations = g_allocations - avant;
    }
    l.secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    std::fclose(f);
    return l;
}

// Reading a drawing in this process, `fois` times: the first read's time, the best and
// median times, MB per second at the best time, allocations of one read, peak memory.
bool Lire(const char* nom, std::string dxf, int fois) {
    std::vector<Lecture> lectures;
    for (int i = 0; i < fois; ++i) lectures.push_back(LireUneFois(dxf));
    const double premiere = lectures.front().secondes;  // in a process that has read nothing yet
    std::sort(lectures.begin(), lectures.end(),
              [](const Lecture& a, const Lecture& b) { return a.secondes < b.secondes; });
    const Lecture& meilleure = lectures.front();
    const Lecture& mediane = lectures[lectures.size() / 2];
    const bool ok = std::all_of(lectures.begin(), lectures.end(), [](auto& l) { return l.ok; });
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const double mo = dxf.size() / 1e6;
    std::printf(
        "read %s %s: %s MB, %d entities, first %s s, best of %d %s s (median %s s): %s MB/s; "
        "%llu allocations a read; peak memory %s MB (text held in memory included)\n",
        nom, ok ? "ok" : "FAILED", Fixe(mo, 2).c_str(), meilleure.entites,
        Fixe(premiere, 4).c_str(), fois, Fixe(meilleure.secondes, 4).c_str(),
        Fixe(mediane.secondes, 4).c_str(), Fixe(mo / meilleure.secondes, 1).c_str(),
        meilleure.allocations, Fixe(usage.ru_maxrss / 1024.0, 1).c_str());
    std::fflush(stdout);
    return ok;
}

// --- One file, ours beside dxflib -------------------------------------------------------------

#ifdef BENCH_AVEC_DXFLIB
// Counts what dxflib hands over, so that nothing it reads is left unused.
struct Compteur : DL_CreationAdapter {
    long n = 0;
    void addLine(const DL_LineData&) override { ++n; }
    void addArc(const DL_ArcData&) override { ++n; }
    void addCircle(const DL_CircleData&) override { ++n; }
    void addPolyline(const DL_PolylineData&) override { ++n; }
    void addVertex(const DL_VertexData&) override { ++n; }
    void addText(const DL_TextData&) override { ++n; }
    void addMText(const DL_MTextData&) override { ++n; }
    void addInsert(const DL_InsertData&) override { ++n; }
    void addPoint(const DL_PointData&) override { ++n; }
    void addSpline(const DL_SplineData&) override { ++n; }
    void addEllipse(const DL_EllipseData&) override { ++n; }
};
#endif

struct Mesure1 {
    bool ok = false;
    double cpu = 0;      // user + system seconds of the read
    double systeme = 0;  // of which system
    double memoireMo = 0;
    long fautes = 0;  // minor page faults of the read
    long entites = 0;
};

// One read in a child process pinned to the first core this process may use (taskset): the
// CPU time (user and system) and the minor page faults of the read itself, from the opening
// of the file to the end of the drawing read (its destruction included), as the child counts
// them, and the child's peak memory. What the child's start and end cost (a fork, an exit)
// is the same for both readers and is left out.
Mesure1 LireDansUnEnfant(const std::string& chemin, bool dxflib) {
    int tube[2];
    if (pipe(tube) != 0) return {};
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        close(tube[0]);
        cpu_set_t permis, un;
        CPU_ZERO(&un);
        if (sched_getaffinity(0, sizeof permis, &permis) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &permis)) {
                    CPU_SET(c, &un);
                    break;
                }
        sched_setaffinity(0, sizeof un, &un);
        struct rusage avant, apres;
        getrusage(RUSAGE_SELF, &avant);
        long n = -1;
        if (dxflib) {
#ifdef BENCH_AVEC_DXFLIB
            Compteur c;
            DL_Dxf d;
            if (d.in(chemin, &c)) n = c.n;
#endif
        } else {
            dxfReader lecteur;
            dxfDrawing dessin;
            if (lecteur.Ouvrir(chemin) && dessin.Lire(lecteur)) {
                auto* section =
                    static_cast<dxfEntitiesSection*>(dessin.ChercherSection("ENTITIES"));
                n = section ? section->Entites.Nombre() : 0;
            }
        }
        getrusage(RUSAGE_SELF, &apres);
        auto us = [](const timeval& t) { return long(t.tv_sec) * 1000000 + long(t.tv_usec); };
        const long resultat[4] = {
            n, us(apres.ru_utime) - us(avant.ru_utime) + us(apres.ru_stime) - us(avant.ru_stime),
            us(apres.ru_stime) - us(avant.ru_stime), apres.ru_minflt - avant.ru_minflt};
        (void)!write(tube[1], resultat, sizeof resultat);
        _exit(n >= 0 ? 0 : 1);
    }
    close(tube[1]);
    long resultat[4] = {-1, 0, 0, 0};
    const bool recu = read(tube[0], resultat, sizeof resultat) == sizeof resultat;
    close(tube[0]);
    int etat = 0;
    struct rusage u;
    if (wait4(pid, &etat, 0, &u) < 0) return {};
    Mesure1 m;
    m.ok = recu && WIFEXITED(etat) && WEXITSTATUS(etat) == 0;
    m.cpu = resultat[1] / 1e6;
    m.systeme = resultat[2] / 1e6;
    m.memoireMo = u.ru_maxrss / 1024.0;
    m.fautes = resultat[3];
    m.entites = resultat[0];
    return m;
}

int UnFichier(const std::string& chemin, bool comparer, int fois) {
    FILE* f = std::fopen(chemin.c_str(), "rb");
    if (!f) {
        std::printf("cannot open %s\n", chemin.c_str());
        return 1;
    }
    std::fseek(f, 0, SEEK_END);
    const double mo = std::ftell(f) / 1e6;
    std::fclose(f);
#ifndef BENCH_AVEC_DXFLIB
    if (comparer) {
        std::printf(
            "dxflib was not found when this benchmark was built (apt install libdxflib-dev)\n");
        comparer = false;
    }
#endif
    // Each reader reads the file once first, in a thread of this process that ends before the
    // children start: what a program pays once whatever it reads (binding the functions of
    // the libraries it calls, paging in its code) is paid here, and the children count the
    // read. Not for a large file, where that is nothing beside the read and what the thread
    // leaves in this process would count in the children's peak memory.
    if (mo <= 8)
        std::thread([&] {
            {
                dxfReader lecteur;
                dxfDrawing dessin;
                if (lecteur.Ouvrir(chemin)) dessin.Lire(lecteur);
            }
#ifdef BENCH_AVEC_DXFLIB
            if (comparer) {
                Compteur c;
                DL_Dxf d;
                d.in(chemin, &c);
            }
#endif
        }).join();
    // Interleaved, so that both meet the same machine; the median run of each counts
    // (a failed run counts as the slowest).
    std::vector<Mesure1> a, b;
    for (int i = 0; i < fois; ++i) {
        a.push_back(LireDansUnEnfant(chemin, false));
        if (comparer) b.push_back(LireDansUnEnfant(chemin, true));
    }
    // Sorted by CPU time, a failed run last: the median run, and the best one (a machine
    // others use slows a run down, never speeds it up).
    auto trier = [](std::vector<Mesure1>& v) {
        std::sort(v.begin(), v.end(), [](const Mesure1& x, const Mesure1& y) {
            return std::pair(!x.ok, x.cpu) < std::pair(!y.ok, y.cpu);
        });
    };
    trier(a);
    trier(b);
    const Mesure1 nous = a[a.size() / 2], eux = b.empty() ? Mesure1{} : b[b.size() / 2];
    // The kernel splits a short run's time between user and system by the clock ticks that
    // fell in it: one run's split says little, the mean of the runs' says it.
    auto systeme_moyen = [](const std::vector<Mesure1>& v) {
        double s = 0;
        for (const Mesure1& m : v) s += m.systeme;
        return v.empty() ? 0.0 : s / static_cast<double>(v.size());
    };
    auto ligne = [&](const char* qui, const Mesure1& m, const Mesure1& meilleure, double systeme) {
        std::printf(
            "%-8s %s: %s MB, CPU %s s (median of %d, one core; best %s s; system %s s, mean of "
            "the runs), %s MB/s, peak memory %s MB, %ld minor page faults, %ld entities\n",
            qui, m.ok ? "ok" : "FAILED", Fixe(mo, 2).c_str(), Fixe(m.cpu, 4).c_str(), fois,
            Fixe(meilleure.cpu, 4).c_str(), Fixe(systeme, 4).c_str(),
            Fixe(m.cpu > 0 ? mo / m.cpu : 0, 1).c_str(), Fixe(m.memoireMo, 2).c_str(), m.fautes,
            m.entites);
    };
    ligne("ours", nous, a.front(), systeme_moyen(a));
    if (comparer) {
        ligne("dxflib", eux, b.front(), systeme_moyen(b));
        if (nous.cpu > 0 && a.front().cpu > 0)
            std::printf("speed ratio (dxflib CPU / ours): %s (best runs: %s)\n",
                        Fixe(eux.cpu / nous.cpu, 2).c_str(),
                        Fixe(b.front().cpu / a.front().cpu, 2).c_str());
    }
    return nous.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && !std::strcmp(argv[1], "--cao")) return Ecrire(argv[2], DessinCao()) ? 0 : 1;
    if (argc > 3 && !std::strcmp(argv[1], "--grille")) {
        size_t mo = 50;
        std::from_chars(argv[2], argv[2] + std::strlen(argv[2]), mo);
        return Ecrire(argv[3], Grille(mo * 1000000ul)) ? 0 : 1;
    }
    if (argc > 2 && !std::strcmp(argv[1], "--fichier")) {
        bool comparer = false;
        int fois = 7;
        for (int i = 3; i < argc; ++i) {
            if (!std::strcmp(argv[i], "--compare")) comparer = true;
            if (!std::strcmp(argv[i], "--fois") && i + 1 < argc)
                std::from_chars(argv[i + 1], argv[i + 1] + std::strlen(argv[i + 1]), fois);
        }
        return UnFichier(argv[2], comparer, std::max(1, fois));
    }
    size_t cible = 50;
    if (argc > 1)
        std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), cible);
    cible *= 1000000ul;

    // dxfpoints first, while this process is small (a child's peak memory counts
    // what it shares with its parent until it starts the program).
    const std::string dossier = "/tmp/bench_dxf_" + std::to_string(getpid());
    const std::string grille = dossier + "_grille.dxf", texte = dossier + "_texte.dxf",
                      cao = dossier + "_cao.dxf";
    if (!Ecrire(grille, Grille(cible)) || !Ecrire(texte, GrandTexte()) ||
        !Ecrire(cao, DessinCao())) {
        std::printf("cannot write the drawings in /tmp\n");
        return 1;
    }
    std::vector<std::string> programmes{std::string(SUITE_BIN_DIR) + "/dxfpoints"};
    for (int i = 2; i < argc; ++i) programmes.push_back(argv[i]);
    struct Cas {
        const char* nom;
        std::string fichier;
        int fois;
    };
    const Cas cas[] = {{"large text (20 x 36 at h 500)", texte, 1},
                       {"2.6 MB CAD drawing, best of 5", cao, 5},
                       {"50 MB drawing", grille, 1}};
    bool tous = true;
    for (const Cas& c : cas) {
        for (const std::string& p : programmes) {
            Mesure m;
            for (int i = 0; i < c.fois; ++i) {
                const Mesure essai = Lancer(p, c.fichier);
                if (i == 0 || !essai.ok || essai.secondes < m.secondes) m = essai;
                if (!essai.ok) break;
            }
            tous = tous && m.ok;
            std::printf(
                "dxfpoints %s, precision 0.1: %s in %s s, peak memory %s MB, %lld points  [%s]\n",
                c.nom, m.ok ? "ok" : "FAILED", Fixe(m.secondes, 3).c_str(),
                Fixe(m.memoireMo, 1).c_str(), m.points, p.c_str());
            std::fflush(stdout);
        }
    }
    std::remove(grille.c_str());
    std::remove(texte.c_str());
    std::remove(cao.c_str());
    const bool lus = Lire("CAD drawing", DessinCao(), 20) && Lire("grid", Grille(cible), 1);
    return lus && tous ? 0 : 1;
}
