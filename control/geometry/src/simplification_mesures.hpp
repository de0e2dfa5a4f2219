#pragma once
// What the simplification measures: the squared distance of points to each other and to a
// range's chord, the scan of a range for its farthest point, the radial pass.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace simplification_detail {

using std::size_t;

// Shared by the plane and space versions: D coordinates per point.
template <int D>
double distance_carree(const double* a, const double* b) {
    double s = 0;
#pragma GCC unroll 3
    for (int k = 0; k < D; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
    return s;
}

// The squared distance from a point to the chord s0-s1, with what depends only on the chord
// worked out once: a range of Douglas-Peucker measures every point against the same chord.
template <int D>
struct Corde {
    const double *s0, *s1;
    double v[D];
    double c2 = 0;

    Corde(const double* debut, const double* fin) : s0(debut), s1(fin) {
#pragma GCC unroll 3
        for (int k = 0; k < D; ++k) v[k] = s1[k] - s0[k];
#pragma GCC unroll 3
        for (int k = 0; k < D; ++k) c2 += v[k] * v[k];
    }

    double distance(const double* p) const {
        double w[D];
        double c1 = 0;
#pragma GCC unroll 3
        for (int k = 0; k < D; ++k) {
            w[k] = p[k] - s0[k];
            c1 += w[k] * v[k];
        }
        if (c1 <= 0) return distance_carree<D>(p, s0);
        if (c2 <= c1) return distance_carree<D>(p, s1);
        const float ratio = float(c1) / float(c2);
        double proj[D];
#pragma GCC unroll 3
        for (int k = 0; k < D; ++k) proj[k] = s0[k] + double(ratio) * v[k];
        return distance_carree<D>(p, proj);
    }
};

template <int D>
double distance_segment(const double* s0, const double* s1, const double* p) {
    return Corde<D>(s0, s1).distance(p);
}

// The farthest point found so far of a range, the later one of equal distances.
struct Loin {
    double maximum;
    int64_t indice;
};

// Measures plane points debut .. fin - 1 against the chord as Corde<2>::distance does (the same
// operations in the same order) and keeps in `loin` the farthest, the later of equal ones. Every
// range of Douglas-Peucker is scanned so, and a noisy run is split down to ranges of a few points:
// each point's three candidate distances are all computed and the right one picked, so that the
// scan runs without a jump the processor could mispredict. `Interieur`, the likely case of a
// range: every point is taken to project between the chord's ends and to come after the farthest
// found so far, so that only its distance to its projection is measured; the scan stops, leaving
// `loin` as it was, and says so, at the first point that does not project there.
template <bool Interieur>
inline bool mesurer_plan(const double* P, int64_t debut, int64_t fin, const Corde<2>& corde,
                         Loin& loin) {
    const double x0 = corde.s0[0], y0 = corde.s0[1], x1 = corde.s1[0], y1 = corde.s1[1];
    const double vx = corde.v[0], vy = corde.v[1], c2 = corde.c2;
    const float c2f = float(c2);
    double maximum = loin.maximum;
    int64_t indice = loin.indice;
    for (int64_t i = debut; i < fin; ++i) {
        const double x = P[2 * i], y = P[2 * i + 1];
        const double wx = x - x0, wy = y - y0;
        const double c1 = wx * vx + wy * vy;
        const double r = double(float(c1) / c2f);
        const double px = x - (x0 + r * vx), py = y - (y0 + r * vy);
        double d = px * px + py * py;
        bool plus;
        if constexpr (Interieur) {
            if (!(c1 > 0 && c1 < c2)) return false;
            plus = d >= maximum;
        } else {
            const double d0 = wx * wx + wy * wy;
            const double ux = x - x1, uy = y - y1;
            const double d1 = ux * ux + uy * uy;
            d = c2 <= c1 ? d1 : d;
            d = c1 <= 0 ? d0 : d;
            plus = d > maximum || (d == maximum && i > indice);
        }
        maximum = plus ? d : maximum;
        indice = plus ? i : indice;
    }
    loin.maximum = maximum;
    loin.indice = indice;
    return true;
}

// The farthest of plane points debut .. fin - 1 from the chord s0-s1, kept in `loin` with the
// later of equal ones: measured as if every point projected between the chord's ends first, and
// in full should one not.
inline void balayer_plan(const double* P, int64_t debut, int64_t fin, const double* s0,
                         const double* s1, Loin& loin) {
    const Corde<2> corde(s0, s1);
    if (loin.indice < debut && mesurer_plan<true>(P, debut, fin, corde, loin)) return;
    mesurer_plan<false>(P, debut, fin, corde, loin);
}

template <int D>
bool copie_simple(const double* debut, const double* fin, double tolerance) {
    const int64_t valeurs = fin - debut;
    return valeurs < 0 || valeurs % D != 0 || valeurs / D < 2 || tolerance == 0;
}

template <int D>
double* Copier(const double* debut, const double* fin, double* sortie) {
    for (const double* p = debut; p < fin; ++p) *sortie++ = *p;
    return sortie;
}

template <int D>
double* radiale(const double* debut, const double* fin, double* sortie, double tolerance) {
    if (copie_simple<D>(debut, fin, tolerance)) return Copier<D>(debut, fin, sortie);
    const double t2 = tolerance * tolerance;
    const double* dernier = fin - D;
    // The reference is held apart, so that `sortie` may be the input itself.
    double reference[D];
    for (int k = 0; k < D; ++k) *sortie++ = reference[k] = debut[k];
    for (const double* p = debut + D; p < dernier; p += D) {
        if (distance_carree<D>(p, reference) >= t2)
            for (int k = 0; k < D; ++k) *sortie++ = reference[k] = p[k];
    }
    for (int k = 0; k < D; ++k) *sortie++ = dernier[k];
    return sortie;
}

// An upper bound of distance_segment from bounds of a point's distance to the chord's line and of
// its overshoot past the chord's ends, with margins for the rounding of the measures and the
// single-precision projection of distance_segment.
inline double borne_carree(double ligne, double depasse, double longueur) {
    const double borne = ligne * ligne + depasse * depasse;
    return borne * (1 + 1e-9) + 1e-9 * longueur * longueur;
}

// A range's chord as the search trees measure against it: its ends, its length and its direction,
// and the farthest point found so far.
struct Portee {
    int64_t a, b;
    const double *s0, *s1;
    double longueur = 0, vx = 0, vy = 0;
    double maximum = -1;
    int64_t indice = -1;

    Portee(const double* P, int64_t debut, int64_t fin)
        : a(debut), b(fin), s0(P + 2 * debut), s1(P + 2 * fin) {
        const double dx = s1[0] - s0[0], dy = s1[1] - s0[1];
        longueur = std::sqrt(dx * dx + dy * dy);
        if (longueur > 0) {
            vx = dx / longueur;
            vy = dy / longueur;
        }
    }
};

}  // namespace simplification_detail
