#pragma once
// Polyline thinning (radial distance, then Douglas-Peucker) in the plane and in
// space, and the joining of polylines whose ends meet.

#include <cstdint>
#include <memory>

#include "dxfpath/chemin.hpp"

// Plane polylines: interleaved x0, y0, x1, y1, ...; `sortie` holds at least as many
// values as the input and is either the input itself (thinned in place) or apart from
// it. Each returns the pointer past the last value kept.
double* SimplifierPolyligne(const double* debut, const double* fin, double* sortie,
                            double tolerance);
double* ReductionRadiale(const double* debut, const double* fin, double* sortie, double tolerance);
void ApproximationDP(const double* points, int64_t nombreValeurs, double tolerance, uint8_t* cles);
// The same keys, found by measuring every point of each range (as ApproximationDP does
// on short polylines): the reference that its faster search on long ones must match.
void approximation_dp_balayee(const double* points, int64_t nombreValeurs, double tolerance,
                              uint8_t* cles);
double DistanceSegmentCarree(const double* s0, const double* s1, const double* p);

// The same with points of three coordinates.
double* SimplifierPoints3D(const double* debut, const double* fin, double* sortie,
                           double tolerance);
double* ReductionRadiale3D(const double* debut, const double* fin, double* sortie,
                           double tolerance);
void ApproximationDP3D(const double* points, int64_t nombrePoints, double tolerance, uint8_t* cles);
double DistanceSegmentCarree3D(const double* s0, const double* s1, const double* p);

// Simplifies the single polyline that `chemin` holds; the first kept point starts it.
void SimplifierPolyligne3D(CChemin& chemin, double tolerance);
// Simplifies every polyline of `chemin` in place; each gets the rank and colour of its
// last input point.
void SimplifierChemin(CChemin& chemin, double tolerance);

// The same simplification done as a path is filled, one polyline at a time: the path never
// holds more than what was kept, and beside it only a run of the polyline being handed over (its
// coordinates, 24 bytes a point, at most 262,144 points). A polyline that would take the path
// past `plafond` points is left out, and everything after it (Coupe).
class SimplificationSuivie {
public:
    SimplificationSuivie(CChemin& chemin, double tolerance, int32_t plafond = INT32_MAX);
    ~SimplificationSuivie();
    SimplificationSuivie(const SimplificationSuivie&) = delete;
    SimplificationSuivie& operator=(const SimplificationSuivie&) = delete;
    // The path's next point; one that starts a polyline (Premier 1) ends the one before it, which
    // is then simplified into the path.
    void Ajouter(const PointChemin& p);
    // A point of a polyline this simplification has thinned already (its coordinates as it writes
    // them), appended as it stands; one that starts a polyline ends the one before it. Within the
    // same ceiling.
    void AjouterGarde(const PointChemin& p);
    // Simplifies the last polyline into the path.
    void Terminer();
    bool Coupe = false;

private:
    struct Outils;  // what thinning a polyline needs beside its points, kept between them
    void Vider(bool dernier, int32_t debut, int32_t m);
    CChemin& Chemin;
    double Tolerance;
    int32_t Plafond;
    std::unique_ptr<Outils> Place;
    int32_t Entrees = 0;      // points of the polyline being handed over
    int32_t N = 0;            // points of its run held
    int32_t Debut = 0;        // where it starts in the path
    bool Suite = false;       // a run of it is in the path
    bool Long = false;        // it is thinned in runs
    PointChemin Premiers[2];  // its first two, as they came
    int32_t Rang = 0, Couleur = 0;
};

// Joins polylines whose ends lie within 0.1 of each other into chains, in place.
void OptimiserChemin(CChemin& chemin);
// Reorders the pieces of `chemin` into chains of pieces whose ends meet within 0.1.
void Chainer(CChemin& chemin);
