// The host reads results one point per call, by method name: the cost of that call, and
// of exporting and importing a DXF file of many points.
//   mervelt_control_bench [--benchmark_...]   the measures of the calls (Google Benchmark)
//   mervelt_control_bench --tole [COTE]       the perforated sheet of COTE x COTE holes (400):
//                                             LireDxf, then every point read back by name with
//                                             LirePoint as a host reads them, each with its
//                                             median CPU time (user + system) of five runs,
//                                             page faults and, under valgrind, the
//                                             instructions callgrind counts
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MERVELT_CALLGRIND 1
#endif

#include "dessins_travail.hpp"
#include "mervelt/objet.hpp"
#include "suite/host.hpp"
#include "totaux_callgrind.hpp"

using namespace mervelt;
namespace fs = std::filesystem;

namespace {

void Remplir(CMerveltCtrl& c, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        c.AjouterPoint(float(i % 1000), float(i / 1000) + float(i % 7) * 0.1f, 0, i % 100 == 0);
}

void LireParNom(benchmark::State& state) {
    auto* o = new CObjetMervelt();
    Remplir(o->Controle(), 100000);
    int32_t id = 0;
    o->GetIDsOfNames("LireX", &id);
    int32_t i = 0;
    for (auto _ : state) {
        Variant a = Variant::I4(i++ % 100000), r;
        o->Invoke(id, &a, 1, &r, nullptr);
        benchmark::DoNotOptimize(r.r);
    }
    o->Release();
}
BENCHMARK(LireParNom);

void AllerRetourDxf(benchmark::State& state) {
    suite::SilentHost hote;
    suite::ScopedHost portee(hote);
    const auto fichier = std::filesystem::temp_directory_path() /
                         ("mervelt_bench_" + std::to_string(::getpid()) + ".dxf");
    for (auto _ : state) {
        CMerveltCtrl c;
        Remplir(c, int32_t(state.range(0)));
        c.EcrireDxf(fichier.string());
        benchmark::DoNotOptimize(c.LireDxf(fichier.string(), 0.1f));
    }
    std::filesystem::remove(fichier);
}
BENCHMARK(AllerRetourDxf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- The perforated sheet, read as a host reads it -------------------------------------------

// The precision a host asks for it: a hole of 3 mm in 24 pieces, 4,000,005 points in all.
constexpr float kPrecision = 0.1f;

// Every point of the segments read by name, as a host reads them; the sum of what it read,
// so that nothing is left out.
double LirePoints(IDispatch* objet) {
    std::vector<Variant> rien;
    Variant nombre;
    Appeler(objet, "LireNombreSegments", rien, &nombre);
    double somme = 0;
    std::vector<Variant> args(6);
    for (int32_t i = 0; i < nombre.i; ++i) {
        args[0] = Variant::I4(i);
        Variant r;
        Appeler(objet, "LirePoint", args, &r);
        somme += args[1].r + args[2].r + double(args[4].i) + double(args[5].i);
    }
    return somme;
}

struct Mesure {
    double cpu = 0;  // user + system, seconds
    long fautes = 0;
};

Mesure maintenant() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return {double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6,
            u.ru_minflt + u.ru_majflt};
}

// Reads the sheet in `fichier`, then its points, `fois` times over; with `callgrind`, each
// part's instructions are dumped on their own. Prints the points, the sum read and each part's
// median measure.
int Tole(const fs::path& fichier, int fois, bool callgrind) {
    suite::SilentHost hote;
    suite::ScopedHost portee(hote);
    (void)callgrind;
    std::vector<Mesure> dxf, lecture;
    Variant points;
    double somme = 0;
    for (int k = 0; k < fois; ++k) {
        auto* o = new CObjetMervelt();
#ifdef MERVELT_CALLGRIND
        if (callgrind) CALLGRIND_ZERO_STATS;
#endif
        const Mesure a = maintenant();
        std::vector<Variant> args = {Variant::str(fichier.string()), Variant::R4(kPrecision)};
        Appeler(o, "LireDxf", args, &points);
        const Mesure b = maintenant();
#ifdef MERVELT_CALLGRIND
        if (callgrind) {
            CALLGRIND_DUMP_STATS_AT("LireDxf");
            CALLGRIND_ZERO_STATS;
        }
#endif
        const Mesure c = maintenant();
        somme = LirePoints(o);
        const Mesure d = maintenant();
#ifdef MERVELT_CALLGRIND
        if (callgrind) CALLGRIND_DUMP_STATS_AT("LirePoint");
#endif
        o->Release();
        dxf.push_back({b.cpu - a.cpu, b.fautes - a.fautes});
        lecture.push_back({d.cpu - c.cpu, d.fautes - c.fautes});
    }
    auto mediane = [](std::vector<Mesure> v) {
        std::sort(v.begin(), v.end(),
                  [](const Mesure& x, const Mesure& y) { return x.cpu < y.cpu; });
        return v[v.size() / 2];
    };
    const Mesure m = mediane(dxf), l = mediane(lecture);
    std::printf("points %lld, sum of what was read %.17g; median of %d runs:\n",
                static_cast<long long>(points.i), somme, fois);
    std::printf("LireDxf   %8.3f s  %9ld page faults\n", m.cpu, m.fautes);
    std::printf("LirePoint %8.3f s  %9ld page faults  (%.2f times LireDxf)\n", l.cpu, l.fautes,
                l.cpu / m.cpu);
    return 0;
}

// The instructions callgrind counts in each part, the program run again under it; empty
// without valgrind.
std::map<std::string, long long> Instructions(const fs::path& fichier, const fs::path& dossier) {
    std::map<std::string, long long> n;
#ifdef MERVELT_CALLGRIND
    const fs::path sorties = dossier / "callgrind";
    fs::create_directories(sorties);
    const std::string commande = "valgrind --tool=callgrind --callgrind-out-file='" +
                                 (sorties / "cg").string() + "' /proc/" +
                                 std::to_string(::getpid()) + "/exe --tole-mesurer '" +
                                 fichier.string() + "' >/dev/null 2>&1";
    if (std::system(commande.c_str()) != 0) return n;
    n = totaux_callgrind(sorties);
#else
    (void)fichier, (void)dossier;
#endif
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--tole-mesurer" && argc > 2) return Tole(argv[2], 1, true);
    if (mode == "--tole") {
        const int cote = argc > 2 ? std::atoi(argv[2]) : 400;
        const fs::path dossier =
            fs::temp_directory_path() / ("mervelt_tole_" + std::to_string(::getpid()));
        fs::create_directories(dossier);
        const fs::path fichier = dossier / "tole_perforee.dxf";
        std::ofstream(fichier, std::ios::binary) << dessins_travail::tole_perforee(cote);
        Tole(fichier, 5, false);
        for (const auto& [nom, n] : Instructions(fichier, dossier))
            std::printf("%-9s %14lld instructions (callgrind)\n", nom.c_str(), n);
        fs::remove_all(dossier);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
