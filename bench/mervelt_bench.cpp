// A large drawing: a grid of plates, each an outline of many points with round holes,
// as imported text or engraving artwork would give.
#include <benchmark/benchmark.h>

#include <suite/host.hpp>

#include <cmath>
#include <iostream>
#include <numbers>

#include "dxfpath/chemin.hpp"
#include "mervelt/geometrie_controle.hpp"
#include "mervelt/simplification.hpp"
#include "mervelt/triangulation.hpp"

namespace {

void Anneau(CChemin& c, double cx, double cy, double r, int n, double ondulation) {
  for (int k = 0; k <= n; ++k) {
    const double a = 2 * std::numbers::pi * (k % n) / n;
    const double rr = r * (1 + ondulation * std::sin(7 * a));
    PointChemin p;
    p.X = cx + rr * std::cos(a);
    p.Y = cy + rr * std::sin(a);
    p.Premier = k == 0 ? 1 : 0;
    p.Rang = 1;
    p.Couleur = 7;
    c.Ajouter(p);
  }
}

// cotes x cotes plates of 40 mm, each with an outline of `points` vertices and 4 holes.
void Dessin(CChemin& c, int cotes, int points) {
  c.Vider();
  for (int i = 0; i < cotes; ++i)
    for (int j = 0; j < cotes; ++j) {
      const double cx = 50.0 * i, cy = 50.0 * j;
      Anneau(c, cx, cy, 20, points, 0.1);
      for (int h = 0; h < 4; ++h)
        Anneau(c, cx + 9 * std::cos(h * std::numbers::pi / 2), cy + 9 * std::sin(h * std::numbers::pi / 2), 3,
               points / 8, 0);
    }
}

struct Listes {
  CChemin s, i, e, x, dessin;
  CTriangles t;
  GeometrieControle g{s, i, e, x, t};
  suite::SilentHost hote;
  suite::ScopedHost portee{hote};
};

void BM_DetourageInterieur(benchmark::State& state) {
  Listes l;
  Dessin(l.dessin, int(state.range(0)), 2000);
  for (auto _ : state) {
    l.s.Copier(l.dessin);
    benchmark::DoNotOptimize(l.g.Detourage(-1.5f, 0.2f, 1, 2));
  }
  state.counters["points"] = l.dessin.Nombre;
}
BENCHMARK(BM_DetourageInterieur)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_OffsetUnion(benchmark::State& state) {
  Listes l;
  Dessin(l.dessin, int(state.range(0)), 2000);
  for (auto _ : state) {
    l.s.Copier(l.dessin);
    benchmark::DoNotOptimize(l.g.Offset(2, 0, 1, 2));
  }
  state.counters["points"] = l.dessin.Nombre;
}
BENCHMARK(BM_OffsetUnion)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_Mediane(benchmark::State& state) {
  Listes l;
  Dessin(l.dessin, int(state.range(0)), 2000);
  for (auto _ : state) {
    l.s.Copier(l.dessin);
    l.g.Mediane(0.01f);
    benchmark::DoNotOptimize(l.i.Nombre);
  }
  state.counters["points"] = l.dessin.Nombre;
}
BENCHMARK(BM_Mediane)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_Trianguler(benchmark::State& state) {
  Listes l;
  Dessin(l.dessin, int(state.range(0)), 2000);
  l.s.Copier(l.dessin);
  std::cout.setstate(std::ios::failbit);  // the triangulator reports on the standard output
  for (auto _ : state) benchmark::DoNotOptimize(l.g.Trianguler());
  std::cout.clear();
  state.counters["points"] = l.dessin.Nombre;
}
BENCHMARK(BM_Trianguler)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_Optimisation(benchmark::State& state) {
  Listes l;
  // Short pieces of a long line, shuffled and half of them reversed.
  const int n = int(state.range(0));
  for (int k = 0; k < n; ++k) {
    const int j = int((int64_t(k) * 7919) % n);
    PointChemin a, b;
    a.X = j;
    b.X = j + 1;
    a.Premier = 1;
    if (j % 2) std::swap(a.X, b.X);
    l.dessin.Ajouter(a);
    l.dessin.Ajouter(b);
  }
  for (auto _ : state) {
    l.s.Copier(l.dessin);
    benchmark::DoNotOptimize(l.g.Optimisation());
  }
}
BENCHMARK(BM_Optimisation)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
