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
#include <string>

#include "vignette.hpp"

namespace {

using vakor::CVakorViewerExt;

double PicMemoireMo() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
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

const std::string& StlAscii() {
    static const std::string c = [] {
        const std::string p = Chemin("ascii.stl");
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fputs("solid bench\n", f);
        Surface(
            300,
            [](FILE* f, const float* t, void*) {
                std::fputs(" facet normal 0 0 1\n  outer loop\n", f);
                for (int k = 0; k < 3; ++k) {
                    // Numbers written the same whatever the locale.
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
    }();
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
        vakor::DebutExtraction = vakor::Tick() + 3600000;  // no budget while measuring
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

// A 256-pixel thumbnail of a large terrain as the file manager asks for it, within the
// real budget: the mean and the slowest run, and the runs that gave no picture. "avant" is
// the former road (the whole file into one heap block, the point list, then the renderer),
// kept for ASCII files; "apres" the file read in slices and drawn as it is read.
template <bool kAvant>
void Vignette(benchmark::State& etat, const std::string& (*fichier)()) {
    const std::u16string chemin(fichier().begin(), fichier().end());
    double pire = 0, total = 0;
    int64_t echecs = 0, runs = 0;
    for (auto _ : etat) {
        CVakorViewerExt* o = new CVakorViewerExt();
        const auto debut = std::chrono::steady_clock::now();
        o->Load(chemin.c_str(), 0);
        uint32_t drapeaux = 0;
        const vakor::SIZE taille{256, 256};
        o->GetLocation(nullptr, 0, nullptr, &taille, 32, &drapeaux);
        bool image = false;
        if (kAvant) {
            vakor::DebutExtraction = vakor::Tick();
            image = o->ReadStl(fichier()) && o->DrawTriangles().has_value();
        } else {
            vakor::HBITMAP b = nullptr;
            image = o->Extract(&b) == suite::com::S_OK;
            delete b;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut)
                .count();
        pire = std::max(pire, ms);
        total += ms;
        ++runs;
        echecs += !image;
        o->Release();
    }
    etat.counters["moyenne_ms"] = runs ? total / double(runs) : 0;
    etat.counters["pire_ms"] = pire;
    etat.counters["sans_image"] = static_cast<double>(echecs);
    etat.counters["pic_Mo"] = PicMemoireMo();
}
void BM_Terrain1M_avant(benchmark::State& s) { Vignette<true>(s, Terrain1M); }
void BM_Terrain1M_apres(benchmark::State& s) { Vignette<false>(s, Terrain1M); }
void BM_Terrain3M_avant(benchmark::State& s) { Vignette<true>(s, Terrain3M); }
void BM_Terrain3M_apres(benchmark::State& s) { Vignette<false>(s, Terrain3M); }

// The "apres" roads first: the peak memory printed is the process's so far.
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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The files are written before any measure.
    StlAscii(), StlBinaire(), Grv(), Dxf(), Terrain1M(), Terrain3M();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* n : {"ascii.stl", "terrain700.stl", "segments.grv", "arcs.dxf",
                          "terrain707.stl", "terrain1225.stl"})
        std::remove(Chemin(n).c_str());
    return 0;
}
