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
#include <string>

#include "vakorviewer/chemin.hpp"
#include "vignette.hpp"

namespace {

using vakor::CVakorViewerExt;

double PicMemoireMo() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

// The peak resident memory since the last RemettrePic (Linux keeps it as VmHWM).
void RemettrePic() { std::ofstream("/proc/self/clear_refs") << "5"; }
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

std::string Chemin(const char* nom) {
    return "/tmp/bench_thumbnails_" + std::to_string(getpid()) + "_" + nom;
}

// A wavy surface of 2 x n x n triangles.
void Surface(int n, void (*triangle)(FILE*, const float*, void*), FILE* f, void* d) {
    auto z = [](float x, float y) { return std::sin(x * 0.05f) * std::cos(y * 0.07f) * 10.0f; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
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
    Surface(
        n,
        [](FILE* f, const float* t, void*) {
            std::fputs(" facet normal 0 0 1\n  outer loop\n", f);
            for (int k = 0; k < 3; ++k) {
                char ligne[96] = "   vertex";
                char* p = ligne + 9;
                for (int c = 0; c < 3; ++c) {
                    *p++ = ' ';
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
    static const std::string c = SurfaceAscii("ascii.stl", 300);
    return c;
}

// 1,000,000 triangles as text, about 120 MB.
const std::string& StlAscii1M() {
    static const std::string c = SurfaceAscii("ascii1M.stl", 707);
    return c;
}

// A binary terrain of 2 x n x n triangles.
std::string Terrain(int n) {
    const std::string p = Chemin(("terrain" + std::to_string(n) + ".stl").c_str());
    FILE* f = std::fopen(p.c_str(), "wb");
    char entete[80] = {};
    std::fwrite(entete, 1, 80, f);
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
        for (int i = 0; i < 100000; ++i)
            std::fprintf(f, "0\nARC\n8\nL%d\n10\n%d\n20\n%d\n40\n%d\n50\n0\n51\n270\n", i % 20,
                         i % 300, i / 300, 1 + i % 40);
        std::fputs("0\nENDSEC\n0\nEOF\n", f);
        std::fclose(f);
        return p;
    }();
    return c;
}

template <class F>
void Mesurer(benchmark::State& etat, F lire) {
    CVakorViewerExt* o = new CVakorViewerExt();
    int64_t points = 0;
    for (auto _ : etat) {
        o->Budget.Debut = vakor::Tick() + 3600000;  // no budget while measuring
        if (!lire(*o)) etat.SkipWithError("read failed");
        points = o->PointsVignette.Nombre;
    }
    etat.counters["points"] = static_cast<double>(points);
    etat.counters["pic_Mo"] = PicMemoireMo();
    o->Release();
}

void BM_StlAscii(benchmark::State& s) {
    Mesurer(s, [](CVakorViewerExt& o) { return o.ReadStl(StlAscii()); });
}
void BM_StlBinaire(benchmark::State& s) {
    Mesurer(s, [](CVakorViewerExt& o) { return o.ReadStl(StlBinaire()); });
}
void BM_GrvTexte(benchmark::State& s) {
    Mesurer(s, [](CVakorViewerExt& o) { return o.ReadGrv(Grv(), false, false); });
}
void BM_Dxf(benchmark::State& s) {
    Mesurer(s, [](CVakorViewerExt& o) { return o.ReadDxf(Dxf()); });
}
void BM_DessinTriangles(benchmark::State& s) {
    Mesurer(s, [](CVakorViewerExt& o) {
        if (o.PointsVignette.Nombre == 0) o.ReadStl(StlBinaire());
        o.TailleDemandee = {256, 256};
        return o.DrawTriangles().has_value();
    });
}
void BM_DessinChemins(benchmark::State& s) {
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
    const std::u16string c = vakor::chemin_utf16(chemin);
    double pire = 0, total = 0, pic = 0;
    int64_t sans = 0, runs = 0;
    for (auto _ : etat) {
        RemettrePic();
        CVakorViewerExt* o = new CVakorViewerExt();
        const auto debut = std::chrono::steady_clock::now();
        o->Load(c.c_str(), 0);
        uint32_t drapeaux = 0;
        const vakor::SIZE taille{256, 256};
        o->GetLocation(nullptr, 0, nullptr, &taille, 32, &drapeaux);
        if (avant) {
            o->Budget.Debut = vakor::Tick();
            sans += !(o->ReadStl(chemin) && o->DrawTriangles().has_value());
        } else {
            vakor::HBITMAP b = nullptr;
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
    etat.counters["moyenne_ms"] = runs ? total / double(runs) : 0;
    etat.counters["pire_ms"] = pire;
    etat.counters["sans_image"] = static_cast<double>(sans);
    etat.counters["pic_Mo"] = pic;
}
void BM_Terrain1M_avant(benchmark::State& s) { Demandes(s, Terrain1M(), true); }
void BM_Terrain1M_apres(benchmark::State& s) { Demandes(s, Terrain1M()); }
void BM_Terrain3M_avant(benchmark::State& s) { Demandes(s, Terrain3M(), true); }
void BM_Terrain3M_apres(benchmark::State& s) { Demandes(s, Terrain3M()); }

// A 1 GB file of zeros (a sparse file) under each thumbnail kind's name, and large files of
// real content.
std::string Creux(const char* kind) {
    const std::string p = Chemin((std::string("creux.") + kind).c_str());
    if (FILE* f = std::fopen(p.c_str(), "wb")) std::fclose(f);
    if (::truncate(p.c_str(), int64_t(1) << 30) != 0) std::perror(p.c_str());
    return p;
}
void BM_Creux1Go(benchmark::State& s, const char* kind) {
    const std::string p = Creux(kind);
    Demandes(s, p);
    std::remove(p.c_str());
}

// About 250 MB of LINE entities on 20 layers.
const std::string& Dxf250() {
    static const std::string c = [] {
        const std::string p = Chemin("grand.dxf");
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fputs("0\nSECTION\n2\nENTITIES\n", f);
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

void BM_StlAscii1M_demande(benchmark::State& s) { Demandes(s, StlAscii1M()); }
void BM_Dxf250_demande(benchmark::State& s) { Demandes(s, Dxf250()); }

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
    benchmark::Initialize(&argc, argv);
    for (const char* kind :
         {"ilo", "dxf", "cor", "dat", "plt", "stl", "c3d", "upa", "grv", "vc3", "clp", "tur"})
        benchmark::RegisterBenchmark((std::string("BM_Creux1Go/") + kind).c_str(), BM_Creux1Go,
                                     kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    // The files are written before any measure.
    StlAscii(), StlBinaire(), Grv(), Dxf(), Terrain1M(), Terrain3M(), StlAscii1M(), Dxf250();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* n : {"ascii.stl", "terrain700.stl", "segments.grv", "arcs.dxf",
                          "terrain707.stl", "terrain1225.stl", "ascii1M.stl", "grand.dxf"})
        std::remove(Chemin(n).c_str());
    return 0;
}
