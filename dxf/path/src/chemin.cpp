#include "dxfpath/chemin.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dxfpath/contours.hpp"
#include "suite/large_pages.hpp"

CChemin::~CChemin() { Vider(); }

void CChemin::Vider() {
    if (Points)
        suite::large_pages_free(Points, sizeof(PointChemin) * static_cast<size_t>(CapaciteBloc));
    Points = nullptr;
    Nombre = 0;
    Capacite = 0;
    CapaciteBloc = 0;
}

void CChemin::Changer(int32_t blocReel) {
    // Points are plain data: a large block grows by moving its pages, on huge pages where the
    // system offers them (a path of millions of points would otherwise pay a fault every
    // hundred points); on failure the old block and its points stay as they were.
    blocReel = std::max(blocReel, 1);
    const size_t octets = sizeof(PointChemin) * static_cast<size_t>(blocReel);
    void* nouveau =
        Points ? suite::large_pages_resize(
                     Points, sizeof(PointChemin) * static_cast<size_t>(CapaciteBloc), octets)
               : suite::large_pages_allocate(octets);
    Points = static_cast<PointChemin*>(nouveau);
    CapaciteBloc = blocReel;
}

void CChemin::Ajouter(const PointChemin& point) {
    if (Nombre >= Capacite) {
        if (Capacite > INT32_MAX - Bloc) throw std::bad_alloc();
        const int32_t capacite = Capacite + Bloc;
        if (capacite > CapaciteBloc) {
            const PointChemin copie = point;  // the point may lie in the block being replaced
            int64_t reel = std::max<int64_t>(capacite, static_cast<int64_t>(CapaciteBloc) * 3 / 2);
            reel = (reel + Bloc - 1) / Bloc * Bloc;
            Changer(static_cast<int32_t>(std::min<int64_t>(reel, INT32_MAX / Bloc * Bloc)));
            Capacite = capacite;
            Points[Nombre++] = copie;
            return;
        }
        Capacite = capacite;
    }
    Points[Nombre++] = point;
}

void CChemin::Reserver(int32_t n) {
    if (Points != nullptr && Capacite >= n) return;
    if (n < Nombre) n = Nombre;  // only reachable with a negative count and no block
    Changer(n);
    Capacite = n;
}

void CChemin::Copier(const CChemin& source) {
    if (&source == this) return;
    if (source.Nombre != Nombre) {
        Vider();
        Reserver(source.Nombre);
    }
    if (source.Nombre > 0)
        std::memcpy(Points, source.Points,
                    sizeof(PointChemin) * static_cast<size_t>(source.Nombre));
    Nombre = source.Nombre;
}

namespace {

// Appends flattened outline points as the importers expect them: Z 0, rank 1, colour 255.
struct PuitsChemin {
    CChemin& chemin;
    bool Dernier(double& x, double& y) const {
        if (chemin.Nombre < 1) return false;
        x = chemin.Points[chemin.Nombre - 1].X;
        y = chemin.Points[chemin.Nombre - 1].Y;
        return true;
    }
    void Ajouter(float x, float y, bool premier) {
        PointChemin p;
        p.X = x;
        p.Y = y;
        p.Z = 0;
        p.Premier = premier ? 1 : 0;
        p.Rang = 1;
        p.Couleur = 255;
        chemin.Ajouter(p);
    }
};

}  // namespace

void CChemin::AjouterBezier(double x1, double y1, double x2, double y2, double x3, double y3) {
    PuitsChemin puits{*this};
    contours::aplatir_bezier(puits, static_cast<float>(x1), static_cast<float>(y1),
                             static_cast<float>(x2), static_cast<float>(y2), static_cast<float>(x3),
                             static_cast<float>(y3), EchantillonsBezierMax);
}

void CChemin::AjouterGraphicsPath(const CheminGraphique& chemin) {
    PuitsChemin puits{*this};
    contours::parcourir_figures(chemin, puits, EchantillonsBezierMax);
}
