// Reading and drawing large thumbnail sources: time per run and the peak resident
// memory of the process after it.
//   bench_thumbnails [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "vakorviewer/chemin.hpp"
#include "vignette.hpp"

namespace {

using vakor::CVakorViewerExt;

// Reports the process-wide peak resident size from getrusage, which Linux gives in kilobytes,
// hence the division by 1024. The kernel never lowers this value, so after several benchmarks in
// one run it holds the largest peak of any of them so far, not the peak of the current one.
double PicMemoireMo() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

// The peak resident memory since the last RemettrePic (Linux keeps it as VmHWM).
void RemettrePic() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Reads the VmHWM line of /proc/self/status, which the kernel writes in kilobytes. For example,
// "VmHWM:\t  204800 kB" gives 200.0. The pointer skips the six characters of the key and then the
// padding, and from_chars stops at the space before "kB". Returns 0 when no such line is found.
double PicDepuisMo() {
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind("VmHWM:", 0) == 0) {
            double ko = 0;
            const char* p = ligne.c_str() + 6;
            while (*p == ' ' || *p == '\t') ++p;
            std::from_chars(p, ligne.c_str() + ligne.size(), ko);
            return ko / 1024.0;
        }
    return 0;
}

// The process id in the name keeps two runs at once from writing over each other's files in /tmp.
// main deletes the cached files by building these same names again.
std::string Chemin(const char* nom) {
    return "/tmp/bench_thumbnails_" + std::to_string(getpid()) + "_" + nom;
}

// A file of `n` records written by `enregistrement(i, texte)` after `entete`.
template <class F>
std::string Fichier(const char* nom, const std::string& entete, int64_t n, F enregistrement) {
    const std::string p = Chemin(nom);
    FILE* f = std::fopen(p.c_str(), "wb");
    // The header is the first text in the buffer, so it reaches the file ahead of the first record
    // even when n is 0.
    std::string t = entete;
    for (int64_t i = 0; i < n; ++i) {
        enregistrement(i, t);
        // Flushing whenever the buffer passes 1 MiB keeps memory bounded for the largest inputs,
        // such as 9 million moves, while still writing in large blocks.
        if (t.size() > (1 << 20)) std::fwrite(t.data(), 1, t.size(), f), t.clear();
    }
    // Writes whatever remains after the last flush, or only the header if nothing was flushed.
    std::fwrite(t.data(), 1, t.size(), f);
    std::fclose(f);
    return p;
}
// to_chars gives the shortest text that reads back to the same double, with a '.' whatever the
// locale: 3.0 becomes "3" and 0.25 stays "0.25". The 32-byte buffer holds the longest such form of
// a double.
void Nombre(std::string& t, double v, const char* apres) {
    char n[32];
    t.append(n, size_t(std::to_chars(n, n + sizeof n, v).ptr - n));
    t += apres;
}
// A wavy surface of 2 x n x n triangles.
void Surface(int n, void (*triangle)(FILE*, const float*, void*), FILE* f, void* d) {
    // Height of the surface at (x, y), always within plus or minus 10.
    auto z = [](float x, float y) { return std::sin(x * 0.05f) * std::cos(y * 0.07f) * 10.0f; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            // Each array holds three corners as x, y, z in turn. a takes (x, y), (x + 1, y) and
            // (x, y + 1), and b takes the other half of the same unit square. Each cell therefore
            // gives two triangles, and the n by n cells give 2 x n x n.
            const float a[9] = {x, y, z(x, y), x + 1, y, z(x + 1, y), x, y + 1, z(x, y + 1)};
            const float b[9] = {x + 1,           y, z(x + 1, y), x + 1,      y + 1,
                                z(x + 1, y + 1), x, y + 1,       z(x, y + 1)};
            triangle(f, a, d);
            triangle(f, b, d);
        }
}

// An ASCII surface of 2 x n x n triangles, numbers written the same whatever the locale.
std::string SurfaceAscii(const char* nom, int n) {
    const std::string p = Chemin(nom);
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fputs("solid bench\n", f);
    // The lambda captures nothing, so it converts to the plain function pointer that Surface
    // takes.
    Surface(
        n,
        [](FILE* f, const float* t, void*) {
            std::fputs(" facet normal 0 0 1\n  outer loop\n", f);
            for (int k = 0; k < 3; ++k) {
                // The line starts as "   vertex", which is 9 characters, so p begins writing right
                // after it.
                char ligne[96] = "   vertex";
                char* p = ligne + 9;
                for (int c = 0; c < 3; ++c) {
                    *p++ = ' ';
                    // Each coordinate is written after a space. The end limit stops 2 bytes short
                    // of the buffer, which leaves room for the newline.
                    p = std::to_chars(p, ligne + sizeof ligne - 2, t[3 * k + c]).ptr;
                }
                *p++ = '\n';
                std::fwrite(ligne, 1, static_cast<size_t>(p - ligne), f);
            }
            std::fputs("  endloop\n endfacet\n", f);
        },
        f, nullptr);
    std::fputs("endsolid bench\n", f);
    std::fclose(f);
    return p;
}

const std::string& StlAscii() {
    // 300 gives 2 x 300 x 300 = 180,000 facets. The file is written once, on the first call; every
    // later call reuses the path, whether timed or not.
    static const std::string c = SurfaceAscii("ascii.stl", 300);
    return c;
}

// 1,000,000 triangles as text, about 120 MB.
const std::string& StlAscii1M() {
    // 707 gives 2 x 707 x 707 = 999,698 facets, just under a million.
    static const std::string c = SurfaceAscii("ascii1M.stl", 707);
    return c;
}

// A binary terrain of 2 x n x n triangles.
std::string Terrain(int n) {
    const std::string p = Chemin(("terrain" + std::to_string(n) + ".stl").c_str());
    FILE* f = std::fopen(p.c_str(), "wb");
    // Binary layout: an 80-byte header left as zeros, a 4-byte facet count, then 50 bytes per
    // facet (normal, three corners, 2-byte attribute). Everything is in the machine's byte order.
    char entete[80] = {};
    std::fwrite(entete, 1, 80, f);
    // For n = 700 this is 980,000; for n = 1225 it is 3,001,250, which is still within int32_t.
    const int32_t t = 2 * n * n;
    std::fwrite(&t, 4, 1, f);
    Surface(
        n,
        [](FILE* f, const float* t, void*) {
            const float normale[3] = {0, 0, 1};
            const uint16_t attribut = 0;
            std::fwrite(normale, 4, 3, f);
            std::fwrite(t, 4, 9, f);
            std::fwrite(&attribut, 2, 1, f);
        },
        f, nullptr);
    std::fclose(f);
    return p;
}

const std::string& StlBinaire() {
    // 980,000 facets make 84 + 980,000 x 50 = 49,000,084 bytes.
    static const std::string c = Terrain(700);
    return c;
}

// 1,000,000 and 3,000,000 triangles.
const std::string& Terrain1M() {
    static const std::string c = Terrain(707);
    return c;
}
const std::string& Terrain3M() {
    static const std::string c = Terrain(1225);
    return c;
}

const std::string& Grv() {
    static const std::string c = [] {
        const std::string p = Chemin("segments.grv");
        FILE* f = std::fopen(p.c_str(), "wb");
        const int n = 500000;
        std::fprintf(f, "GRV\r\n2\r\nv3\r\n4\r\n5\r\n6\r\n%d\r\n", n);
        // One record of five CRLF lines per segment follows the count line. Its fields come from i
        // % 1000, i / 1000, i % 997 and i % 1000 + 1, so every value stays at or below 1000.
        for (int i = 0; i < n; ++i)
            std::fprintf(f, "%d,%d\r\n%d,5\r\n%d,25\r\n%d\r\n0\r\n", i % 1000, i / 1000, i % 997,
                         i % 1000 + 1, i / 1000);
        std::fclose(f);
        return p;
    }();
    return c;
}

const std::string& Dxf() {
    static const std::string c = [] {
        const std::string p = Chemin("arcs.dxf");
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fputs("0\nSECTION\n2\nENTITIES\n", f);
        // DXF group codes: 8 is the layer (L0 to L19), 10 and 20 the centre on a 300-wide grid, 40
        // the radius from 1 to 40, and 50 and 51 the start and end angles, 0 and 270 degrees.
        for (int i = 0; i < 100000; ++i)
            std::fprintf(f, "0\nARC\n8\nL%d\n10\n%d\n20\n%d\n40\n%d\n50\n0\n51\n270\n", i % 20,
                         i % 300, i / 300, 1 + i % 40);
        std::fputs("0\nENDSEC\n0\nEOF\n", f);
        std::fclose(f);
        return p;
    }();
    return c;
}

// No budget while measuring: neither the clock nor the work ends a reading.
void SansBudget(CVakorViewerExt& o) {
    o.Budget.commencer();
    // Mesurer and Couts call this at the start of every iteration, so each reading begins from the
    // same lifted limits whatever the previous one charged.
    o.Budget.Debut += 3600000;
    o.Budget.TravailMax = INT64_MAX;
}

template <class F>
void Mesurer(benchmark::State& etat, F lire) {
    // One object serves all iterations. Anything it keeps between reads, such as the point count
    // the drawing benchmarks test, carries from one iteration to the next. It is disposed of
    // through Release() rather than delete.
    CVakorViewerExt* o = new CVakorViewerExt();
    int64_t points = 0;
    for (auto _ : etat) {
        SansBudget(*o);
        if (!lire(*o)) etat.SkipWithError("read failed");
        // "points" ends up as the count after the last iteration only. "pic_Mo" is the process's
        // peak so far, taken once after the loop.
        points = o->PointsVignette.Nombre;
    }
    etat.counters["points"] = static_cast<double>(points);
    etat.counters["pic_Mo"] = PicMemoireMo();
    o->Release();
}

// Each benchmark writes its files (once) before it measures.
void BM_StlAscii(benchmark::State& s) {
    // Calling the getter first makes the file's one-time writing happen before Mesurer's timed
    // loop; the other benchmarks below do the same.
    StlAscii();
    Mesurer(s, [](CVakorViewerExt& o) { return o.ReadStl(StlAscii()); });
}
void BM_StlBinaire(benchmark::State& s) {
    StlBinaire();
    Mesurer(s, [](CVakorViewerExt& o) { return o.ReadStl(StlBinaire()); });
}
void BM_GrvTexte(benchmark::State& s) {
    Grv();
    Mesurer(s, [](CVakorViewerExt& o) { return o.ReadGrv(Grv(), false, false); });
}
void BM_Dxf(benchmark::State& s) {
    Dxf();
    Mesurer(s, [](CVakorViewerExt& o) { return o.ReadDxf(Dxf()); });
}
void BM_DessinTriangles(benchmark::State& s) {
    StlBinaire();
    Mesurer(s, [](CVakorViewerExt& o) {
        // Only the first iteration reads the file, because the object keeps its points; later
        // iterations time the drawing alone.
        if (o.PointsVignette.Nombre == 0) o.ReadStl(StlBinaire());
        o.TailleDemandee = {256, 256};
        return o.DrawTriangles().has_value();
    });
}
void BM_DessinChemins(benchmark::State& s) {
    Grv();
    Mesurer(s, [](CVakorViewerExt& o) {
        if (o.PointsVignette.Nombre == 0) o.ReadGrv(Grv(), false, false);
        o.TailleDemandee = {256, 256};
        return o.DrawPaths(false).has_value();
    });
}

// A 256-pixel thumbnail as the file manager asks for it, within the real budget: the mean and
// the slowest answer, the answers with no picture, and the peak memory of one request.
// `avant` is the former road for a binary STL (the whole file into one heap block, the point
// list, then the renderer); otherwise the request goes through the object as the shell makes it.
void Demandes(benchmark::State& etat, const std::string& chemin, bool avant = false) {
    // The path is converted to UTF-16 once, outside the loop.
    const std::u16string c = vakor::chemin_utf16(chemin);
    double pire = 0, total = 0, pic = 0;
    int64_t sans = 0, runs = 0;
    for (auto _ : etat) {
        // Resetting the high-water mark at the start of each iteration makes PicDepuisMo report
        // the peak of this one request; pic keeps the largest over all iterations.
        RemettrePic();
        // A fresh object per iteration, so no state survives from one request to the next.
        CVakorViewerExt* o = new CVakorViewerExt();
        // The timer spans Load through Release; constructing the object is not included.
        const auto debut = std::chrono::steady_clock::now();
        o->Load(c.c_str(), 0);
        uint32_t drapeaux = 0;
        const vakor::SIZE taille{256, 256};
        // The requested size is 256 x 256. drapeaux is passed for the call to fill and is not read
        // afterwards.
        o->GetLocation(nullptr, 0, nullptr, &taille, 32, &drapeaux);
        if (avant) {
            // Setting Budget.Debut to the current tick makes the budget count from here, just
            // before the reading.
            o->Budget.Debut = vakor::Tick();
            // The request counts as having no picture when either the reading or the drawing
            // fails.
            sans += !(o->ReadStl(chemin) && o->DrawTriangles().has_value());
        } else {
            vakor::HBITMAP b = nullptr;
            // Any result other than S_OK counts as having no picture. The caller owns the returned
            // bitmap, and it is deleted here; b stays null if nothing was set.
            sans += o->Extract(&b) != suite::com::S_OK;
            delete b;
        }
        o->Release();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut)
                .count();
        pire = std::max(pire, ms), total += ms, ++runs;
        pic = std::max(pic, PicDepuisMo());
    }
    // Guards the mean against a run with no iterations.
    etat.counters["moyenne_ms"] = runs ? total / double(runs) : 0;
    etat.counters["pire_ms"] = pire;
    etat.counters["sans_image"] = static_cast<double>(sans);
    etat.counters["pic_Mo"] = pic;
}
void BM_Terrain1M_avant(benchmark::State& s) {
    // The _avant and _apres pairs read the same cached file, so their counters compare directly.
    Terrain1M();
    Demandes(s, Terrain1M(), true);
}
void BM_Terrain1M_apres(benchmark::State& s) {
    Terrain1M();
    Demandes(s, Terrain1M());
}
void BM_Terrain3M_avant(benchmark::State& s) {
    Terrain3M();
    Demandes(s, Terrain3M(), true);
}
void BM_Terrain3M_apres(benchmark::State& s) {
    Terrain3M();
    Demandes(s, Terrain3M());
}

// A 1 GB file of zeros (a sparse file) under each thumbnail kind's name, and large files of
// real content.
std::string Creux(const char* kind) {
    const std::string p = Chemin((std::string("creux.") + kind).c_str());
    // Creating and closing the file leaves it empty.
    if (FILE* f = std::fopen(p.c_str(), "wb")) std::fclose(f);
    // truncate extends the file to 1 << 30 = 1,073,741,824 bytes that read as zeros. A failure is
    // only reported, and the benchmark still runs on whatever file exists.
    if (::truncate(p.c_str(), int64_t(1) << 30) != 0) std::perror(p.c_str());
    return p;
}
void BM_Creux1Go(benchmark::State& s, const char* kind) {
    const std::string p = Creux(kind);
    Demandes(s, p);
    // The file is deleted as soon as its benchmark ends.
    std::remove(p.c_str());
}

// A 1 GB file whose header counts more records than its size can hold, the rest zeros (a
// sparse file), for each kind with a count: each must be refused at once, in a few
// milliseconds and megabytes.
struct Menteur {
    // nom is the file name's ending, and its extension picks the kind; entete is the bytes written
    // before the zeros.
    const char* nom;
    std::string entete;
};
std::vector<Menteur> Menteurs() {
    // Copies debut up to its first zero byte, pads or cuts it to `position` with 'x', then appends
    // the raw bytes of compte. For example, binaire("xxxxv5.1yy", 10, int32_t(1) << 26) puts
    // 67,108,864 at bytes 10 to 13.
    auto binaire = [](const char* debut, int64_t position, auto compte) {
        std::string s(debut);
        s.resize(size_t(position), 'x');
        s.append(reinterpret_cast<const char*>(&compte), sizeof compte);
        return s;
    };
    // 13 characters plus 400 zeros put the 4-byte count at bytes 413 to 416, making a 417-byte
    // header.
    std::string c3d = "Voduv3I V1.0 " + std::string(417 - 13 - 4, '\0');
    const uint32_t points = 0x7fffffff;
    c3d.append(reinterpret_cast<const char*>(&points), 4);
    // The text kinds give 999999999999, larger than any 32-bit integer. The binary STL claims
    // 2,147,483,647 facets, which at 50 bytes each would need about 107 GB against a 1 GiB file.
    return {
        // 67 million segments: four arrays of 1 GB each.
        {"binaire.grv", binaire("xxxxv5.1yy", 10, int32_t(1) << 26) + "zzzz"},
        {"texte.grv", "GRV\r\n2\r\nv3\r\n4\r\n5\r\n6\r\n999999999999\r\n"},
        {"brouille.grv", "GRV\r\n2\r\nv4\r\n4\r\n5\r\n6\r\n999999999999\r\n"},
        {"texte.ilo", "Partie de GRAVURE\r\nx\r\n-\r\nF\r\nX\r\n-\r\n 999999999999\r\n"},
        {"v4.ilo", "Partie de GRAVURE v4\r\nx\r\n-\r\nF\r\nX\r\n-\r\n999999999999\r\n"},
        {"texte.clp", "999999999999\r\n"},
        {"v4.clp", "CLPv4\r\n999999999999\r\n"},
        {"texte.tur", "TOUR\r\n999999999999\r\n"},
        {"texte.vc3", "VC3\r\n\r\n\r\n\r\n\r\n\r\n999999999999\r\n"},
        {"binaire.stl", binaire(std::string(80, 's').c_str(), 80, int32_t(0x7fffffff))},
        {"liste.c3d", c3d},
    };
}
void BM_Menteur1Go(benchmark::State& s, Menteur m) {
    const std::string p = Chemin(m.nom);
    // Text kinds hold no zero byte among their first bytes: blanks there.
    std::string entete = m.entete;
    // A header with no zero byte and without the "v5.1" marker is text. It is padded with spaces
    // to 8192 bytes, so the zeros begin well after the start. Binary headers keep their exact
    // length, so their counts stay at the offsets written.
    if (entete.find('\0') == std::string::npos && entete.find("v5.1") == std::string::npos)
        entete.resize(8192, ' ');
    { std::ofstream(p, std::ios::binary) << entete; }
    // The braced stream above is closed before this line, so the header is on disk when truncate
    // extends the file with zeros to 1 GiB.
    if (::truncate(p.c_str(), int64_t(1) << 30) != 0) std::perror(p.c_str());
    Demandes(s, p);
    std::remove(p.c_str());
}

// About 250 MB of LINE entities on 20 layers.
const std::string& Dxf250() {
    static const std::string c = [] {
        const std::string p = Chemin("grand.dxf");
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fputs("0\nSECTION\n2\nENTITIES\n", f);
        // fprintf returns the bytes it wrote, so the loop stops once the file passes 250 << 20 =
        // 262,144,000 bytes, whatever the line lengths. Codes 10/20/30 give the start point and
        // 11/21/31 the end point, both at z 0.
        for (int64_t i = 0, ecrits = 0; ecrits < (int64_t(250) << 20); ++i)
            ecrits += std::fprintf(
                f, "0\nLINE\n8\nL%d\n10\n%d.5\n20\n%d.25\n30\n0.0\n11\n%d.5\n21\n%d.75\n31\n0.0\n",
                int(i % 20), int(i % 300), int(i / 300 % 300), int(i % 300 + 1),
                int(i / 300 % 300 + 1));
        std::fputs("0\nENDSEC\n0\nEOF\n", f);
        std::fclose(f);
        return p;
    }();
    return c;
}

void BM_StlAscii1M_demande(benchmark::State& s) {
    StlAscii1M();
    Demandes(s, StlAscii1M());
}
void BM_Dxf250_demande(benchmark::State& s) {
    Dxf250();
    Demandes(s, Dxf250());
}

// ---------------------------------------------------------------- the costs of the work

// Nanoseconds of the thread's processor time.
int64_t Processeur() {
    // CLOCK_THREAD_CPUTIME_ID counts only the calling thread's processor time, so work done by
    // other threads does not enter the ratio.
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds are scaled to nanoseconds in 64 bits before the remainder is added.
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// One phase of an extraction (a reader, or a renderer after its reader) on a kind's costliest
// content, with no budget: its processor time against the work it charged. `ns_par_unite`
// must stay below 1 for every phase, so that the work an extraction may spend ends within its
// time on this machine class; `unites` is the work of the whole phase.
template <class Avant, class Phase>
void Couts(benchmark::State& etat, Avant avant, Phase phase) {
    CVakorViewerExt* o = new CVakorViewerExt();
    // One object for all iterations, with the 256 x 256 size set once.
    o->TailleDemandee = {256, 256};
    double ns = 0, unites = 0;
    for (auto _ : etat) {
        // Resetting the budget and running the preceding phase happen with the clock paused, so
        // the benchmark's time is the measured phase alone.
        etat.PauseTiming();
        SansBudget(*o);
        avant(*o);
        // Processor time and charged work are sampled just before the phase and subtracted just
        // after. Summing both over all iterations gives a ratio weighted by each iteration's work.
        const int64_t t = Processeur(), w = o->Budget.travail();
        etat.ResumeTiming();
        if (!phase(*o)) etat.SkipWithError("phase failed");
        ns += double(Processeur() - t);
        unites += double(o->Budget.travail() - w);
    }
    // For example, 300,000,000 ns against 400,000,000 units gives 0.75. When no units were
    // charged, the counter is 0.
    etat.counters["ns_par_unite"] = unites > 0 ? ns / unites : 0;
    // The average work of one phase, per iteration.
    etat.counters["unites"] = unites / double(etat.iterations());
    o->Release();
}

// A machining program of `n` relative moves along a spiral after the sample's header: the
// densest text form (a point every 20 bytes or so), each move a short line on the picture.
std::string UpaSpirale(const char* nom, int64_t n) {
    // BENCH_SAMPLES is a path supplied by the build. The sample's whole content becomes the
    // header.
    std::ifstream entete(BENCH_SAMPLES "/PIECE.UPA", std::ios::binary);
    int64_t px = 0, py = 0, pz = 0;
    return Fichier(nom, std::string(std::istreambuf_iterator<char>(entete), {}), n,
                   [&](int64_t i, std::string& t) {
                       // The angle rises by 0.002 radians per move, and the radius grows linearly
                       // from about 50,000 to 250,000 over the n moves.
                       const double a = double(i + 1) * 0.002,
                                    r = 50000 + 200000.0 * double(i + 1) / double(n);
                       const int64_t x = std::llround(r * std::cos(a)),
                                     y = std::llround(r * std::sin(a));
                       const int64_t z = -int64_t(100 * (1 + std::sin(a * 3)));
                       t += "0,";
                       // Each move is written as the difference from the previous rounded point,
                       // so the running sum lands exactly on each rounded position. For the first
                       // move with n = 1,000,000: a = 0.002, r ≈ 50,000.2, x = 50,000, y = 100, z
                       // = -int64_t(100.6) = -100, which gives "0,50000,100,-100,900,0".
                       Nombre(t, double(x - px), ",");
                       Nombre(t, double(y - py), ",");
                       Nombre(t, double(z - pz), ",900,0\r\n");
                       // px, py and pz carry across calls because Fichier calls the lambda for i
                       // in increasing order.
                       px = x, py = y, pz = z;
                   });
}
const std::string& Upa1M() {
    static const std::string c = UpaSpirale("spirale1M.upa", 1'000'000);
    return c;
}
// The machining file of 9 million moves (176 MB) whose picture cannot be drawn whole in time.
const std::string& Upa9M() {
    static const std::string c = UpaSpirale("spirale9M.upa", 9'000'000);
    return c;
}

// Long segments across the whole picture, in text: the costliest lines of the path renderer.
const std::string& GrvTraits() {
    // Each record is four coordinates in 0 to 999 and a closing 0 line. Multiplying i by 7, 13 and
    // 31 with offsets scatters the ends, so most segments cross much of the 1000-wide field.
    static const std::string c =
        Fichier("traits.grv", "GRV\r\n2\r\nv3\r\n4\r\n5\r\n6\r\n200000\r\n", 200000,
                [](int64_t i, std::string& t) {
                    Nombre(t, double(i % 1000), "\r\n");
                    Nombre(t, double((i * 7) % 1000), "\r\n");
                    Nombre(t, double((i * 13 + 500) % 1000), "\r\n");
                    Nombre(t, double((i * 31 + 250) % 1000), "\r\n0\r\n");
                });
    return c;
}

// Large triangles that overlap across the whole model: the most samples for each triangle.
const std::string& StlGrands() {
    static const std::string c = [] {
        const std::string p = Chemin("grands.stl");
        FILE* f = std::fopen(p.c_str(), "wb");
        char entete[80] = {};
        std::fwrite(entete, 1, 80, f);
        const int32_t t = 20000;
        std::fwrite(&t, 4, 1, f);
        // Each facet is 12 floats (normal, then three corners) and a 2-byte attribute. The corners
        // (cos, sin), (-sin, cos) and (-cos, -sin), times 100, are turned by a = 0.37 i, so each
        // triangle covers half the disc. Heights are z and z + 5, with z from 0 to 96.
        for (int i = 0; i < t; ++i) {
            const float a = float(i) * 0.37f, z = float(i % 97);
            const float r[12] = {0,
                                 0,
                                 1,
                                 std::cos(a) * 100,
                                 std::sin(a) * 100,
                                 z,
                                 -std::sin(a) * 100,
                                 std::cos(a) * 100,
                                 z + 5,
                                 -std::cos(a) * 100,
                                 -std::sin(a) * 100,
                                 z};
            const uint16_t attribut = 0;
            std::fwrite(r, 4, 12, f);
            std::fwrite(&attribut, 2, 1, f);
        }
        std::fclose(f);
        return p;
    }();
    return c;
}

// The other kinds, each its densest content: a point or segment in as few bytes as it takes.
const std::string& Plt() {
    static const std::string c =
        Fichier("dense.plt", "PU0,0;PD", 1'000'000, [](int64_t i, std::string& t) {
            Nombre(t, double(i % 4000), ",");
            Nombre(t, double(i / 4000), ",");
        });
    return c;
}
const std::string& Profil() {
    static const std::string c =
        Fichier("dense.dat", "profil\n", 1'000'000, [](int64_t i, std::string& t) {
            Nombre(t, double(i % 1000) / 1000, " ");
            Nombre(t, double(i / 1000) / 1000 - 0.5, "\n");
        });
    return c;
}
const std::string& Ilo() {
    static const std::string c =
        Fichier("segments.ilo", "Partie de GRAVURE\r\nx\r\n-\r\nF\r\nX\r\n-\r\n 500000\r\n",
                500'000, [](int64_t i, std::string& t) {
                    char l[128];
                    std::snprintf(l, sizeof l,
                                  "%06d,%06d,%06d,%06d,11001270500110,112060300450600,"
                                  "10000090,1010800100000,1,000100\r\n",
                                  int(i % 1000) * 100, int(i / 1000) * 100, int(i % 997) * 100,
                                  int(i % 991) * 100);
                    t += l;
                });
    return c;
}
const std::string& Clp() {
    static const std::string c =
        Fichier("segments.clp", "500000\r\n", 500'000, [](int64_t i, std::string& t) {
            Nombre(t, double(i % 1000), ",");
            Nombre(t, double(i / 1000), ",");
            Nombre(t, double(i % 997), ",");
            Nombre(t, double(i % 991), "\r\n");
        });
    return c;
}
const std::string& GrvBinaire() {
    static const std::string c = [] {
        const int32_t n = 1'000'000;
        // The header is 10 characters, the count n as 4 raw bytes, then "zzzz": 18 bytes in all.
        std::string entete = "xxxxv5.1yy";
        entete.append(reinterpret_cast<const char*>(&n), 4);
        entete += "zzzz";
        // 4 x (n + 201) floats, laid out as four arrays of n + 201 values each: 16,003,216 bytes
        // after the header.
        return Fichier("binaire.grv", entete, 4 * int64_t(n + 201), [n](int64_t i, std::string& t) {
            // Each array a different walk over 0 ... 1200: segments across the picture.
            const int64_t k = i / (n + 201) + 1;
            // k is the array number, 1 to 4, so each array steps through 0 to 1200 with a
            // different stride.
            const float v = float((i * k * 7919) % 1201);
            t.append(reinterpret_cast<const char*>(&v), 4);
        });
    }();
    return c;
}
const std::string& UpaBinaire() {
    static const std::string c = [] {
        std::string entete = "[VAKOR DATA FILE Copyright CorvANE]";
        entete.resize(581, '\0');
        // The header is padded with zeros to 581 bytes. Each record is a 2-byte kind (always 5
        // here) and four floats, 18 bytes, so 1,000,000 records give 18,000,581 bytes. The deltas
        // stay within -3..3, -2..2 and -1..1, with the fourth always 0.
        return Fichier("binaire.upa", entete, 1'000'000, [](int64_t i, std::string& t) {
            const int16_t genre = 5;
            const float d[4] = {float(i % 7) - 3, float(i % 5) - 2, float(i % 3) - 1, 0};
            t.append(reinterpret_cast<const char*>(&genre), 2);
            t.append(reinterpret_cast<const char*>(d), 16);
        });
    }();
    return c;
}
const std::string& C3dIndexe() {
    static const std::string c = [] {
        const uint32_t n = 500;  // n x n vertices, 2 (n - 1)^2 triangles
        // 13 characters plus 1998 zeros put the vertex and triangle counts at bytes 2011 to 2018.
        std::string entete = "Voduv3I V2.8 " + std::string(2019 - 13 - 8, '\0');
        // v = 250,000 and t = 2 x 499 x 499 = 498,002; records are 12 bytes each.
        const uint32_t v = n * n, t = 2 * (n - 1) * (n - 1);
        entete.append(reinterpret_cast<const char*>(&v), 4);
        entete.append(reinterpret_cast<const char*>(&t), 4);
        return Fichier("indexe.c3d", entete, int64_t(v) + t, [n, v](int64_t i, std::string& s) {
            // Records below v are vertices: x and y on the 500-wide grid, with a sine height.
            if (i < v) {
                const float p[3] = {float(i % n), float(i / n), std::sin(float(i) * 0.01f)};
                s.append(reinterpret_cast<const char*>(p), 12);
                return;
            }
            // For record j = i - v, k = j / 2 is a grid cell and a is its lower-left vertex (row k
            // / (n - 1), column k % (n - 1)). Even j takes the first triangle, odd j the second.
            // For j = 998: k = 499, row 1, column 0, a = 500, giving the triangle {500, 501,
            // 1000}.
            const uint32_t k = uint32_t(i - v) / 2, a = k / (n - 1) * n + k % (n - 1);
            const uint32_t tri[2][3] = {{a, a + 1, a + n}, {a + 1, a + n + 1, a + n}};
            s.append(reinterpret_cast<const char*>(tri[(i - v) % 2]), 12);
        });
    }();
    return c;
}

bool LireUpa(CVakorViewerExt& o, const std::string& c) {
    // ReadUpa takes the flag as a named variable starting false; its value afterwards is not
    // looked at.
    bool texte = false;
    return o.ReadUpa(c, texte);
}
// Stands in as the phase before a reader, which needs nothing run first.
void Rien(CVakorViewerExt&) {}

// Each kind's densest content, read (and drawn, for the path renderer's costs).
bool LireGrv(CVakorViewerExt& o, const std::string& c) { return o.ReadGrv(c, false, false); }
struct Cout {
    // fichier returns the cached path and writes the file on first use. With tracer set, the
    // reading runs untimed and DrawPaths is the measured phase.
    const char* nom;
    const std::string& (*fichier)();
    bool (*lire)(CVakorViewerExt&, const std::string&);
    bool tracer = false;
};
// main registers each entry as BM_Cout/<nom>.
const Cout kCouts[] = {
    {"LectureUpa", Upa1M, LireUpa},
    {"TracesUpa", Upa1M, LireUpa, true},
    {"LectureUpaBinaire", UpaBinaire, LireUpa},
    {"LectureGrv", Grv, LireGrv},
    {"TracesLongs", GrvTraits, LireGrv, true},
    {"LectureGrvBinaire", GrvBinaire, LireGrv},
    {"TracesGrvBinaire", GrvBinaire, LireGrv, true},
    {"LecturePlt", Plt, [](CVakorViewerExt& o, const std::string& c) { return o.ReadPlt(c); }},
    {"LectureProfil", Profil,
     [](CVakorViewerExt& o, const std::string& c) { return o.ReadProfile(c); }},
    {"LectureIlo", Ilo, [](CVakorViewerExt& o, const std::string& c) { return o.ReadIlo(c); }},
    {"LectureClp", Clp, [](CVakorViewerExt& o, const std::string& c) { return o.ReadClp(c); }},
    {"StlBinaire", Terrain1M,
     [](CVakorViewerExt& o, const std::string& c) {
         // dessiner_stl reads and draws in one call; only ResultatStl::Dessin counts as success.
         // The STL ASCII and C3D entries below likewise read and draw in a single measured call.
         std::optional<QImage> dib;
         return o.dessiner_stl(c, dib) == CVakorViewerExt::ResultatStl::Dessin;
     }},
    {"StlGrands", StlGrands,
     [](CVakorViewerExt& o, const std::string& c) {
         std::optional<QImage> dib;
         return o.dessiner_stl(c, dib) == CVakorViewerExt::ResultatStl::Dessin;
     }},
    {"StlAscii", StlAscii,
     [](CVakorViewerExt& o, const std::string& c) {
         std::optional<QImage> dib;
         return o.dessiner_stl_ascii(c, dib);
     }},
    {"C3dIndexe", C3dIndexe,
     [](CVakorViewerExt& o, const std::string& c) {
         std::optional<QImage> dib;
         return o.dessiner_c3d(c, dib);
     }},
};
void BM_Cout(benchmark::State& s, const Cout& c) {
    // Getting the path here writes the file before Couts starts timing.
    const std::string& f = c.fichier();
    // With tracer set, the reader's own result is ignored and only the drawing's success is
    // checked.
    if (c.tracer)
        Couts(
            s, [&](CVakorViewerExt& o) { c.lire(o, f); },
            [](CVakorViewerExt& o) { return o.DrawPaths(false).has_value(); });
    else
        Couts(s, Rien, [&](CVakorViewerExt& o) { return c.lire(o, f); });
}

// The whole request, in one process as the file manager makes it, five times: the picture's
// bytes must be the same each time.
void Identiques(benchmark::State& etat, const std::string& chemin) {
    // Each iteration builds a fresh object and makes the full Load, GetLocation, Extract request.
    // The bitmap's bytes go into a set, so images_differentes is 1 when every run drew the same
    // picture.
    const std::u16string c = vakor::chemin_utf16(chemin);
    std::set<std::string> images;
    double pire = 0;
    int64_t travail = 0;
    for (auto _ : etat) {
        CVakorViewerExt* o = new CVakorViewerExt();
        const auto debut = std::chrono::steady_clock::now();
        o->Load(c.c_str(), 0);
        uint32_t drapeaux = 0;
        const vakor::SIZE taille{256, 256};
        o->GetLocation(nullptr, 0, nullptr, &taille, 32, &drapeaux);
        vakor::HBITMAP b = nullptr;
        // A failed Extract or a null bitmap marks the benchmark as failed.
        if (o->Extract(&b) != suite::com::S_OK || !b) etat.SkipWithError("no picture");
        pire = std::max(pire, std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - debut)
                                  .count());
        // Keeps the work charged by the last run only.
        travail = o->Budget.travail();
        // Only a non-null bitmap has bytes to compare.
        if (b)
            images.insert(std::string(reinterpret_cast<const char*>(b->constBits()),
                                      size_t(b->sizeInBytes())));
        delete b;
        o->Release();
    }
    etat.counters["images_differentes"] = double(images.size());
    etat.counters["pire_ms"] = pire;
    etat.counters["travail"] = double(travail);
}
void BM_Upa9M_identiques(benchmark::State& s) {
    Upa9M();
    Identiques(s, Upa9M());
}
void BM_Terrain3M_identiques(benchmark::State& s) {
    Terrain3M();
    Identiques(s, Terrain3M());
}

// The heavy request benchmarks run a fixed number of iterations; those without Iterations let the
// library choose the count.
BENCHMARK(BM_Upa9M_identiques)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Terrain3M_identiques)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Terrain1M_apres)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Terrain3M_apres)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Terrain1M_avant)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Terrain3M_avant)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StlAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StlBinaire)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrvTexte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dxf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DessinTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DessinChemins)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StlAscii1M_demande)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Dxf250_demande)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Initialize consumes the --benchmark_* arguments before anything is registered at run time.
    benchmark::Initialize(&argc, argv);
    // One BM_Creux1Go per extension, named like BM_Creux1Go/stl; RegisterBenchmark passes kind on
    // to the function.
    for (const char* kind :
         {"ilo", "dxf", "cor", "dat", "plt", "stl", "c3d", "upa", "grv", "vc3", "clp", "tur"})
        benchmark::RegisterBenchmark((std::string("BM_Creux1Go/") + kind).c_str(), BM_Creux1Go,
                                     kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    // Each Cout is passed to its registration and reaches BM_Cout as its extra argument.
    for (const Cout& c : kCouts)
        benchmark::RegisterBenchmark((std::string("BM_Cout/") + c.nom).c_str(), BM_Cout, c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    // Menteurs() builds its list once here, and each entry is copied into its own registration.
    for (const Menteur& m : Menteurs())
        benchmark::RegisterBenchmark((std::string("BM_Menteur1Go/") + m.nom).c_str(), BM_Menteur1Go,
                                     m)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    // Runs both the static and the run-time registrations, as filtered by --benchmark_filter.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deletes the cached generated files by the names their getters used. If a benchmark was
    // filtered out, its file was never written and remove fails; that result is ignored. The Creux
    // and Menteur files are removed by their own benchmarks.
    for (const char* n :
         {"ascii.stl", "terrain700.stl", "segments.grv", "arcs.dxf", "terrain707.stl",
          "terrain1225.stl", "ascii1M.stl", "grand.dxf", "spirale1M.upa", "spirale9M.upa",
          "traits.grv", "grands.stl", "dense.plt", "dense.dat", "segments.ilo", "segments.clp",
          "binaire.grv", "binaire.upa", "indexe.c3d"})
        std::remove(Chemin(n).c_str());
    return 0;
}
