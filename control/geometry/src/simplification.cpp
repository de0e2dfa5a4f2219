#include "mervelt/simplification.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <vector>

#include "dxfpath/chemin.hpp"
#include "simplification_dp.hpp"

using namespace simplification_detail;

double* SimplifierPolyligne(const double* debut, const double* fin, double* sortie,
                            double tolerance) {
    return Simplifier<2>(debut, fin, sortie, tolerance);
}
double* ReductionRadiale(const double* debut, const double* fin, double* sortie, double tolerance) {
    return radiale<2>(debut, fin, sortie, tolerance);
}
void ApproximationDP(const double* points, int64_t nombreValeurs, double tolerance, uint8_t* cles) {
    douglas_peucker<2>(points, nombreValeurs / 2, tolerance, cles);
}
void approximation_dp_balayee(const double* points, int64_t nombreValeurs, double tolerance,
                              uint8_t* cles) {
    douglas_peucker<2>(points, nombreValeurs / 2, tolerance, cles, Recherche::BALAYAGE);
}
double DistanceSegmentCarree(const double* s0, const double* s1, const double* p) {
    return distance_segment<2>(s0, s1, p);
}

double* SimplifierPoints3D(const double* debut, const double* fin, double* sortie,
                           double tolerance) {
    return Simplifier<3>(debut, fin, sortie, tolerance);
}
double* ReductionRadiale3D(const double* debut, const double* fin, double* sortie,
                           double tolerance) {
    return radiale<3>(debut, fin, sortie, tolerance);
}
void ApproximationDP3D(const double* points, int64_t nombrePoints, double tolerance,
                       uint8_t* cles) {
    douglas_peucker<3>(points, nombrePoints, tolerance, cles);
}
double DistanceSegmentCarree3D(const double* s0, const double* s1, const double* p) {
    return distance_segment<3>(s0, s1, p);
}

void SimplifierPolyligne3D(CChemin& chemin, double tolerance) {
    // Scaled by 10000 so that millimetre data stays far from the rounding of the tests.
    std::vector<double> entree(size_t(chemin.Nombre) * 3);
    for (int32_t i = 0; i < chemin.Nombre; ++i) {
        entree[size_t(i) * 3] = chemin.Points[i].X * 10000;
        entree[size_t(i) * 3 + 1] = chemin.Points[i].Y * 10000;
        entree[size_t(i) * 3 + 2] = chemin.Points[i].Z * 10000;
    }
    std::vector<double> sortie(entree.size());
    const double* fin = SimplifierPoints3D(entree.data(), entree.data() + entree.size(),
                                           sortie.data(), tolerance * 10000);
    const int64_t n = (fin - sortie.data()) / 3;
    chemin.Vider();
    chemin.Reserver(int32_t(n));
    for (int64_t i = 0; i < n; ++i) {
        PointChemin p;
        p.X = sortie[size_t(i) * 3] / 10000;
        p.Y = sortie[size_t(i) * 3 + 1] / 10000;
        p.Z = sortie[size_t(i) * 3 + 2] / 10000;
        p.Premier = i == 0 ? 1 : 0;
        chemin.Ajouter(p);
    }
}

namespace {

// Whether the points share one height, to the bit, that stays finite once scaled.
bool plat(const PointChemin* points, int32_t n) {
    const uint64_t z = std::bit_cast<uint64_t>(points[0].Z);
    if (!std::isfinite(points[0].Z * 10000)) return false;
    for (int32_t i = 1; i < n; ++i)
        if (std::bit_cast<uint64_t>(points[i].Z) != z) return false;
    return true;
}

// Thins one polyline of `n` points, scaled as SimplifierPolyligne3D scales it, and writes
// what it keeps from `sortie` on (which may lie over the points: they are all read first).
// D = 2 for a polyline of one height: measured in the plane, every distance is the same to the
// last bit (the height's differences are all zero), point by point as in space.
template <int D>
PointChemin* amincir(const PointChemin* points, int32_t n, double tolerance, int32_t rang,
                     int32_t couleur, Atelier& atelier, PointChemin* sortie) {
    double* v = atelier.place(size_t(n) * D);
    for (int32_t i = 0; i < n; ++i) {
        v[size_t(i) * D] = points[i].X * 10000;
        v[size_t(i) * D + 1] = points[i].Y * 10000;
        if constexpr (D == 3) v[size_t(i) * D + 2] = points[i].Z * 10000;
    }
    const double z = points[0].Z * 10000;
    const int64_t gardes =
        (Simplifier<D>(v, v + size_t(n) * D, v, tolerance * 10000, atelier, Recherche::BANDES) -
         v) /
        D;
    for (int64_t i = 0; i < gardes; ++i) *sortie++ = point_garde(v, D, i, z, rang, couleur);
    return sortie;
}

}  // namespace

namespace {

// One polyline of `n` points simplified as SimplifierChemin simplifies each of its polylines,
// written from `sortie` on; returns the end of what it wrote.
PointChemin* simplifier_polyligne(const PointChemin* points, int32_t n, double tolerance,
                                  Atelier& atelier, PointChemin* sortie) {
    const int32_t rang = points[n - 1].Rang, couleur = points[n - 1].Couleur;
    if (n <= 2) {
        for (int32_t i = 0; i < n; ++i) {
            PointChemin p = points[i];
            p.Rang = rang;
            p.Couleur = couleur;
            *sortie++ = p;
        }
        return sortie;
    }
    const auto amincir_run = plat(points, n) ? &amincir<2> : &amincir<3>;
    return amincir_run(points, n, tolerance, rang, couleur, atelier, sortie);
}

}  // namespace

void SimplifierChemin(CChemin& chemin, double tolerance) {
    // Each polyline is simplified apart and written back over the path: never longer than it
    // was, it never reaches what is still to be read, and the path needs no second copy.
    // Its coordinates are scaled as SimplifierPolyligne3D scales them, in room shared by all
    // the polylines.
    Atelier atelier;
    PointChemin* points = chemin.Points;
    PointChemin* ecrits = points;
    for (int32_t debut = 0; debut < chemin.Nombre;) {
        int32_t fin = debut + 1;
        while (fin < chemin.Nombre && points[fin].Premier != 1) ++fin;
        ecrits = simplifier_polyligne(points + debut, fin - debut, tolerance, atelier, ecrits);
        debut = fin;
    }
    chemin.Nombre = int32_t(ecrits - points);
}
