#pragma once
// Path buffer: an ordered list of 3D points in which a flag marks where each
// polyline begins; every point carries a layer rank and a colour.

#include <cstdint>

class CheminGraphique;

struct PointChemin {
    double X = 0;
    double Y = 0;
    double Z = 0;
    uint8_t Premier = 0;  // 1: this point begins a new polyline
    int32_t Rang = 0;     // layer rank
    int32_t Couleur = 0;  // colour index (below 256) or packed RGB
};
static_assert(sizeof(PointChemin) == 40, "the host reads 40-byte points");

class CChemin {
public:
    // Public growth step: Capacite always moves by this many points at a time.
    static constexpr int32_t Bloc = 4096;
    // Samples of one Bezier piece are bounded so that a huge chord cannot exhaust memory.
    static constexpr int32_t EchantillonsBezierMax = 100000;

    CChemin() = default;
    virtual ~CChemin();
    CChemin(const CChemin&) = delete;
    CChemin& operator=(const CChemin&) = delete;

    void Vider();
    void Ajouter(const PointChemin& point);
    void Reserver(int32_t n);
    void Copier(const CChemin& source);
    // Flattens a cubic Bezier piece starting at the last point of the buffer.
    void AjouterBezier(double x1, double y1, double x2, double y2, double x3, double y3);
    // Appends every figure of an outline path as closed polylines.
    void AjouterGraphicsPath(const CheminGraphique& chemin);

    PointChemin* Points = nullptr;
    int32_t Nombre = 0;
    int32_t Capacite = 0;

private:
    void Changer(int32_t blocReel);
    // Points the block really holds. Capacite grows by 4096 at a time as it always
    // did, but the block underneath grows geometrically so that appending stays
    // linear overall; Reserver and Copier still allocate exactly once.
    int32_t CapaciteBloc = 0;
};
