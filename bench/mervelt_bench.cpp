// A large drawing: a grid of plates, each an outline of many points with round holes,
// as imported text or engraving artwork would give.
#include <benchmark/benchmark.h>

#include <suite/host.hpp>

#include <cmath>
#include <iostream>
#include <numbers>
#include <optional>
#include <vector>

#include "dxfpath/chemin.hpp"
#include "mervelt/engrenage.hpp"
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
                Anneau(c, cx + 9 * std::cos(h * std::numbers::pi / 2),
                       cy + 9 * std::sin(h * std::numbers::pi / 2), 3, points / 8, 0);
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

// A ratchet of `dents` teeth as the gear dialog assembles it, before finishing.
void Cliquet(CChemin& contour, int32_t dents) {
    ParametresEngrenage p;
    p.ChkCliquet = 1;
    p.NombreCliquets = dents;
    CListeVecteurs liste;
    couronne_cliquet(p, liste);
    contour.Vider();
    copier_liste(liste, contour);
}

// The finishing's thinning as it was: every Douglas-Peucker range measured point by
// point, which a ring of hooked teeth splits one tooth at a time.
std::vector<double> FinitionBalayee(const CChemin& anneau) {
    std::vector<double> entree, reduits(size_t(anneau.Nombre) * 2);
    for (int32_t k = 0; k < anneau.Nombre; ++k) {
        entree.push_back(anneau.Points[k].X * 1000);
        entree.push_back(anneau.Points[k].Y * 1000);
    }
    const double* fin =
        ReductionRadiale(entree.data(), entree.data() + entree.size(), reduits.data(), 10);
    const int64_t n = (fin - reduits.data()) / 2;
    std::vector<uint8_t> cles(size_t(n), 0);
    approximation_dp_balayee(reduits.data(), 2 * n, 10, cles.data());
    std::vector<double> gardes;
    for (int64_t i = 0; i < n; ++i)
        if (cles[size_t(i)]) {
            gardes.push_back(reduits[size_t(2 * i)]);
            gardes.push_back(reduits[size_t(2 * i + 1)]);
        }
    return gardes;
}

// FNV-1a over each point's coordinates and start flag: the finished outline, bit for bit.
uint64_t Empreinte(const CChemin& c) {
    uint64_t h = 14695981039346656037ull;
    auto melanger = [&h](const void* octets, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(octets)[i];
            h *= 1099511628211ull;
        }
    };
    for (int32_t i = 0; i < c.Nombre; ++i) {
        melanger(&c.Points[i].X, sizeof(double));
        melanger(&c.Points[i].Y, sizeof(double));
        melanger(&c.Points[i].Premier, 1);
    }
    return h;
}

// Finishing of a dense ratchet ring: "avant" is the point-by-point thinning the step
// used, "apres" the finishing as it runs now; both keep the same points.
void BM_CliquetFinitionAvant(benchmark::State& state) {
    CChemin anneau;
    Cliquet(anneau, int32_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(FinitionBalayee(anneau));
    state.counters["points"] = anneau.Nombre;
}
BENCHMARK(BM_CliquetFinitionAvant)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_CliquetFinitionApres(benchmark::State& state) {
    CChemin anneau, contour;
    Cliquet(anneau, int32_t(state.range(0)));
    size_t gardes = 0;
    for (auto _ : state) {
        contour.Copier(anneau);
        finir_contour(contour);
        gardes = size_t(contour.Nombre);
    }
    // The same points as the point-by-point thinning (checked where it runs in seconds).
    if (state.range(0) <= 20000) {
        const std::vector<double> attendus = FinitionBalayee(anneau);
        bool memes = attendus.size() == 2 * gardes;
        double xmin = 1e300, ymin = 1e300;
        for (size_t k = 0; memes && k < gardes; ++k) {
            xmin = std::min(xmin, attendus[2 * k] / 1000);
            ymin = std::min(ymin, attendus[2 * k + 1] / 1000);
        }
        for (size_t k = 0; memes && k < gardes; ++k)
            memes = contour.Points[k].X == attendus[2 * k] / 1000 - xmin &&
                    contour.Points[k].Y == attendus[2 * k + 1] / 1000 - ymin;
        if (!memes)
            state.SkipWithError("the finishing kept other points than the point-by-point thinning");
    } else if (state.range(0) == 100000 &&
               (gardes != 200033 || Empreinte(contour) != 0xbac017570fce073full)) {
        // Where that thinning would take minutes: the digest of what the finishing kept before.
        state.SkipWithError("the finishing kept other points than before");
    }
    state.counters["points"] = anneau.Nombre;
    state.counters["gardes"] = double(gardes);
}
BENCHMARK(BM_CliquetFinitionApres)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A whole ratchet generation as the gear dialog runs it: ring, copy into the outline,
// bore, spokes and finishing. Its outline must stay the one these digests were taken from.
void BM_CliquetGeneration(benchmark::State& state) {
    struct Attendu {
        int32_t dents;
        int32_t points;
        uint64_t empreinte;
    };
    constexpr Attendu attendus[] = {
        {20000, 40213, 0x02df1bf25427c65full},
        {100000, 200213, 0xd1bcce190f030650ull},
    };
    ParametresEngrenage p;
    p.ChkCliquet = 1;
    p.NombreCliquets = int32_t(state.range(0));
    CListeVecteurs liste;
    CChemin contour;
    std::optional<double> largeur;
    for (auto _ : state) construire_contour_engrenage(p, liste, contour, largeur);
    const uint64_t empreinte = Empreinte(contour);
    for (const Attendu& a : attendus)
        if (a.dents == p.NombreCliquets && (a.points != contour.Nombre || a.empreinte != empreinte))
            state.SkipWithError("the generation gave another outline than before");
    std::cerr << p.NombreCliquets << " teeth: " << contour.Nombre << " points, digest " << std::hex
              << empreinte << std::dec << "\n";
    state.counters["points"] = double(contour.Nombre);
}
BENCHMARK(BM_CliquetGeneration)
    ->Arg(20000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
