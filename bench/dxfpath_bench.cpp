// Reading and converting generated drawings: seconds per run and the peak
// resident memory of the process (ru_maxrss) after the run.
//   bench_dxfpath [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "dxf/dxf.hpp"
#include "dxfpath/chemin.hpp"
#include "dxfpath/convertisseur.hpp"

namespace {

// ru_maxrss is in kilobytes here, so dividing by 1024 gives megabytes; it is the process's
// high-water mark, so a later benchmark reports at least the peak of an earlier one.
double PicMemoireMo() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

// One drawing file per kind, written once in the temporary folder.
std::string Fichier(const char* nom, void (*ecrire)(FILE*)) {
    // The process id keeps concurrent runs apart, and main deletes files by these same names once
    // every benchmark has run.
    const std::string chemin =
        std::string("/tmp/bench_dxfpath_") + std::to_string(getpid()) + "_" + nom + ".dxf";
    // A file already written by this process is reused, not rewritten.
    if (FILE* f = std::fopen(chemin.c_str(), "rb")) {
        std::fclose(f);
        return chemin;
    }
    FILE* f = std::fopen(chemin.c_str(), "wb");
    // The path is returned even when it cannot be created; Convertir then stops the benchmark with
    // an error.
    if (!f) return chemin;
    std::fputs("0\nSECTION\n2\nENTITIES\n", f);
    ecrire(f);
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    std::fclose(f);
    return chemin;
}

// 1,000,000 separate segments whose ends arrive sorted along X.
void LignesTriees(FILE* f) {
    // Each LINE on layer 0 runs from (i.5, 0) to (i.75, 1): for i = 3, from 3.5,0 to 3.75,1, so no
    // two segments share an end.
    for (int i = 0; i < 1000000; ++i)
        std::fprintf(f, "0\nLINE\n8\n0\n10\n%d.5\n20\n0\n11\n%d.75\n21\n1\n", i, i);
}

// Ten zig-zag cubic splines of 20,000 control points each.
void SplinesLongues(FILE* f) {
    const int n = 20000;
    for (int s = 0; s < 10; ++s) {
        // Degree 3 with n control points needs n + 4 knots.
        std::fprintf(f, "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n%d\n73\n%d\n74\n0\n", n + 4, n);
        for (int k = 0; k < n + 4; ++k)
            std::fprintf(f, "40\n%d\n", k < 4 ? 0 : (k >= n ? n - 3 : k - 3));
        // Y alternates between 10s and 10s + 1, giving the zig-zag, and each spline sits 10 units
        // above the previous one.
        for (int k = 0; k < n; ++k) std::fprintf(f, "10\n%d\n20\n%d\n30\n0\n", k, s * 10 + (k % 2));
    }
}

void Convertir(benchmark::State& etat, const std::string& chemin, float precision) {
    int64_t points = 0;
    // Opening and parsing happen inside the loop, so they are timed together with the conversion.
    for (auto _ : etat) {
        FILE* f = std::fopen(chemin.c_str(), "rb");
        if (!f) {
            etat.SkipWithError("cannot open the generated drawing");
            return;
        }
        dxfReader lecteur;
        dxfDrawing dessin;
        const bool lu = lecteur.Attacher(f) && dessin.Lire(lecteur);
        std::fclose(f);
        if (!lu) {
            etat.SkipWithError("cannot read the generated drawing");
            return;
        }
        CConvertisseurDxf convertisseur;
        convertisseur.Precision = precision;
        convertisseur.Convertir(dessin);
        CChemin resultat;
        convertisseur.RemplirChemin(resultat);
        points = resultat.Nombre;
        benchmark::DoNotOptimize(resultat.Points);
    }
    etat.counters["points"] = static_cast<double>(points);
    etat.counters["peak_rss_MB"] = PicMemoireMo();
}

void BM_LignesTriees(benchmark::State& etat) {
    Convertir(etat, Fichier("lignes", LignesTriees), 0.01f);
}
void BM_SplinesLongues(benchmark::State& etat) {
    Convertir(etat, Fichier("splines", SplinesLongues), 0.01f);
}

// A single iteration each, reported in seconds, since one run takes that long.
BENCHMARK(BM_LignesTriees)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SplinesLongues)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(
        (std::string("/tmp/bench_dxfpath_") + std::to_string(getpid()) + "_lignes.dxf").c_str());
    std::remove(
        (std::string("/tmp/bench_dxfpath_") + std::to_string(getpid()) + "_splines.dxf").c_str());
    return 0;
}
