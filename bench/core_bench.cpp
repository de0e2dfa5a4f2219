// The 20 ms timer runs the watch every tick and drains the queue: both must stay cheap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/voisins.hpp"
#include "suite/paths.hpp"

namespace fs = std::filesystem;
using namespace ombrix;

// An interpreter that only counts the words.
struct Compteur : Interpreteur {
    int64_t runs = 0;
    void executer(const std::string&, std::string&, bool&) override { ++runs; }
    void executer_redessin() override { ++runs; }
};
// A window whose interpreter is that counter.
struct FenetreComptee : SansFenetre {
    Compteur compteur;
    Interpreteur& interpreteur() override { return compteur; }
};

// A queue of `n` words, a quarter of them repeated, drained through an empty interpreter.
static void BM_DrainQueue(benchmark::State& state) {
    reglages = {};
    FenetreComptee fenetre;
    const int n = static_cast<int>(state.range(0));
    std::string queue;
    for (int i = 0; i < n; ++i) queue += "W" + std::to_string(i % (3 * n / 4 + 1)) + ":";
    for (auto _ : state) {
        fenetre.etat().FILE_COMMANDES = queue;
        VIDER_FILE_COMMANDES(fenetre, fenetre.etat());
    }
    benchmark::DoNotOptimize(fenetre.compteur.runs);
    state.SetComplexityN(n);
}
BENCHMARK(BM_DrainQueue)->Arg(8)->Arg(64)->Arg(512)->Complexity();

// One watch tick on an unchanged work file.
static void BM_WatchTick(benchmark::State& state) {
    reglages = {};
    fs::path dir = fs::temp_directory_path() / ("core_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "PARLO.UPA") << "job\n";
    suite::set_program_dir(dir);
    SansFenetre fenetre;
    fenetre.etat().DEMARRAGE = 0;
    reglages.DATE_UPA = date_fichier_texte(dir / "PARLO.UPA");
    for (auto _ : state) benchmark::DoNotOptimize(SURVEILLER_UPA(fenetre.etat()));
    suite::set_program_dir({});
    fs::remove_all(dir);
}
BENCHMARK(BM_WatchTick);
