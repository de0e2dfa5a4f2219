#pragma once
// Douglas-Peucker over a polyline's points, with the room it keeps from one polyline to the next,
// and the radial pass before it: the simplification of one polyline.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "dxfpath/chemin.hpp"
#include "simplification_mesures.hpp"
#include "simplification_recherche.hpp"

namespace simplification_detail {

using Pile = std::vector<std::pair<int64_t, int64_t>>;

// How the farthest point of a range is found: through hulls on long polylines (Enveloppes),
// through thin runs (Bandes), or by measuring every point whatever the range's length.
enum class Recherche { ENVELOPPES, BANDES, BALAYAGE };

// What Douglas-Peucker needs beside the points, room kept from one polyline to the next: the
// ranges still to split, and the runs of Bandes.
struct Memoire {
    Pile pile;
    std::vector<Bandes::Noeud> bandes;
};

template <int D>
void douglas_peucker(const double* points, int64_t n, double tolerance, uint8_t* cles,
                     Recherche recherche, Memoire& memoire) {
    if (n < 1) return;
    const double t2 = tolerance * tolerance;
    cles[0] = cles[n - 1] = 1;
    // Short polylines are scanned: the trees would cost more than they save.
    std::optional<Enveloppes> arbre;
    std::optional<Bandes> bandes;
    if constexpr (D == 2)
        if (recherche != Recherche::BALAYAGE &&
            n >= (recherche == Recherche::ENVELOPPES ? 4096 : Bandes::Balayage) &&
            std::all_of(points, points + 2 * n, [&](double v) {
                // The runs' measures, and distance_segment in single precision, square differences
                // of coordinates: they must stay finite.
                return recherche == Recherche::ENVELOPPES ? std::isfinite(v) : std::fabs(v) < 1e18;
            })) {
            if (recherche == Recherche::ENVELOPPES)
                arbre.emplace(points, n);
            else
                bandes.emplace(points, n, memoire.bandes);
        }
    Pile& pile = memoire.pile;
    pile.assign(1, {0, n - 1});
    while (!pile.empty()) {
        const auto [a, b] = pile.back();
        pile.pop_back();
        double maximum = 0;
        int64_t indice = -1;
        if (arbre && b - a > Enveloppes::Balayage) {
            std::tie(maximum, indice) = arbre->plus_loin(a, b);
        } else if (bandes && b - a > Bandes::Balayage && bandes->sert(a, b)) {
            std::tie(maximum, indice) = bandes->plus_loin(a, b);
        } else if (D == 2 && b - a > 8 && recherche != Recherche::BALAYAGE) {
            Loin loin{0, -1};
            balayer_plan(points, a + 1, b, points + a * D, points + b * D, loin);
            maximum = loin.maximum;
            indice = loin.indice;
        } else {
            const Corde<D> corde(points + a * D, points + b * D);
            for (int64_t i = a + 1; i < b; ++i) {
                const double d = corde.distance(points + i * D);
                if (d >= maximum) {
                    maximum = d;
                    indice = i;
                }
            }
        }
        // A range of two points has nothing to split.
        if (indice > 0 && maximum > t2) {
            cles[indice] = 1;
            if (b - indice > 1) pile.emplace_back(indice, b);
            if (indice - a > 1) pile.emplace_back(a, indice);
        }
    }
}

template <int D>
void douglas_peucker(const double* points, int64_t n, double tolerance, uint8_t* cles,
                     Recherche recherche = Recherche::ENVELOPPES) {
    Memoire memoire;
    douglas_peucker<D>(points, n, tolerance, cles, recherche, memoire);
}

// Whether Douglas-Peucker surely keeps every point of a plane polyline, found in one pass: its
// points are the corners, in turn, of a convex polygon (closed by the chord from its last point
// to its first, or by its last point lying on its first), and each point that is not an end lies
// farther from the line through its two neighbours than the tolerance. A chord between a point
// before it and a point after it is then a diagonal of that polygon, on the far side of that line,
// so no range can hold it within the tolerance. Arcs, circles and ellipses sampled more finely
// than the thinning's tolerance are such polylines: measured range by range, a circle of a
// million points cost twenty measures a point. The margins cover the rounding of the measures.
inline bool tous_gardes(const double* p, int64_t n, double tolerance) {
    if (n < 8 || !(tolerance >= 0)) return false;
    double m = 0;
    for (int64_t i = 0; i < 2 * n; ++i) {
        if (!std::isfinite(p[i])) return false;
        m = std::max(m, std::abs(p[i]));
    }
    const double marge = 1e-9 * m, seuil = tolerance * (1 + 1e-9) + marge;
    // A last point on the first, or as near as rounding leaves a circle's end, closes the polygon.
    const bool ferme = std::abs(p[0] - p[2 * (n - 1)]) <= 0.1 * marge &&
                       std::abs(p[1] - p[2 * (n - 1) + 1]) <= 0.1 * marge;
    const int64_t k = ferme ? n - 1 : n;  // the polygon's corners
    const double marge2 = marge * marge, seuil2 = seuil * seuil;
    double sens = 0;
    int changements = 0;  // of the sign of the edges' dy, all round: twice for a single turn
    double dernier_dy = 0;
    for (int64_t i = 0; i < k; ++i) {
        const double* a = p + 2 * (i == 0 ? k - 1 : i - 1);
        const double* b = p + 2 * i;
        const double* c = p + 2 * (i + 1 == k ? 0 : i + 1);
        const double ex = c[0] - a[0], ey = c[1] - a[1];
        const double croix = ex * (b[1] - a[1]) - ey * (b[0] - a[0]);
        const double l2 = ex * ex + ey * ey;
        // Every corner turns the same way, clear of rounding; a point that is not an end of the
        // polyline is farther than the tolerance from its neighbours' line.
        const bool bout = i == 0 || (!ferme && i == k - 1);
        if (!(croix * croix > (bout ? marge2 : seuil2) * l2)) return false;
        if (sens == 0) sens = croix;
        if ((croix > 0) != (sens > 0)) return false;
        const double dy = c[1] - b[1];
        if (dy != 0) {
            if (dernier_dy != 0 && (dy > 0) != (dernier_dy > 0)) ++changements;
            dernier_dy = dy;
        }
    }
    // The edges' directions go round once, not twice: the first edge's sign against the last's.
    for (int64_t i = 0; i < k; ++i) {
        const double dy = p[2 * (i + 1 == k ? 0 : i + 1) + 1] - p[2 * i + 1];
        if (dy != 0) {
            if ((dy > 0) != (dernier_dy > 0)) ++changements;
            break;
        }
    }
    return changements == 2;
}

// What thinning a polyline needs beside its points, kept from one polyline to the next: a
// path of many polylines allocates it once.
struct Atelier {
    std::vector<uint8_t> cles;
    Memoire memoire;
    // Room for one polyline's coordinates, never zeroed: each is written before it is read.
    std::unique_ptr<double[]> valeurs;
    size_t capacite = 0;

    double* place(size_t n) {
        if (n > capacite) {
            capacite = std::max(n, 2 * capacite);
            valeurs.reset(new double[capacite]);
        }
        return valeurs.get();
    }
};

// Polylines of more points than Longue the radial pass keeps are thinned in runs of Troncon.
constexpr int64_t Longue = 1 << 18, Troncon = 1024;

// Douglas-Peucker over the `n` points at `v`, the kept ones packed there in place (a kept point
// never moves forward); returns the end of what is kept. A polyline longer than Longue is thinned
// in runs of `troncon` points that share their ends: a run's ranges split at most its depth deep,
// so a ring of a million points that keeps nearly all of them costs ten measures a point, not
// twenty, and the run is all that must be held of it while it comes. Each run's end is kept.
template <int D>
double* garder(double* v, int64_t n, double tolerance, Atelier& atelier, Recherche recherche,
               int64_t troncon) {
    if constexpr (D == 2)
        if (tous_gardes(v, n, tolerance)) return v + n * D;
    atelier.cles.assign(size_t(n), 0);
    uint8_t* cles = atelier.cles.data();
    for (int64_t a = 0; a + 1 < n; a += troncon) {
        const int64_t b = std::min(n - 1, a + troncon);
        douglas_peucker<D>(v + a * D, b - a + 1, tolerance, cles + a, recherche, atelier.memoire);
    }
    double* gardes = v;
    for (int64_t i = 0; i < n; ++i)
        if (cles[i])
            for (int k = 0; k < D; ++k) *gardes++ = v[i * D + k];
    return gardes;
}

// The radial pass writes into `sortie`, and what Douglas-Peucker keeps is packed there: a dense
// ring needs no second copy of its points.
template <int D>
double* Simplifier(const double* debut, const double* fin, double* sortie, double tolerance,
                   Atelier& atelier, Recherche recherche = Recherche::ENVELOPPES) {
    if (copie_simple<D>(debut, fin, tolerance)) return Copier<D>(debut, fin, sortie);
    const int64_t n = (radiale<D>(debut, fin, sortie, tolerance) - sortie) / D;
    return garder<D>(sortie, n, tolerance, atelier, recherche, n > Longue ? Troncon : n);
}

template <int D>
double* Simplifier(const double* debut, const double* fin, double* sortie, double tolerance) {
    Atelier atelier;
    return Simplifier<D>(debut, fin, sortie, tolerance, atelier);
}

// The `i`-th point kept of a thinned polyline of D coordinates a point, scaled back (`z`, scaled,
// the height of a polyline thinned in the plane).
inline PointChemin point_garde(const double* v, int D, int64_t i, double z, int32_t rang,
                               int32_t couleur) {
    PointChemin p;
    p.X = v[size_t(i) * D] / 10000;
    p.Y = v[size_t(i) * D + 1] / 10000;
    p.Z = (D == 3 ? v[size_t(i) * D + 2] : z) / 10000;
    p.Premier = i == 0 ? 1 : 0;
    p.Rang = rang;
    p.Couleur = couleur;
    return p;
}

}  // namespace simplification_detail
