// The host reads results one point per call, by method name: the cost of that call, and
// of exporting and importing a DXF file of many points.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "mervelt/objet.hpp"
#include "suite/host.hpp"

using namespace mervelt;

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

}  // namespace
