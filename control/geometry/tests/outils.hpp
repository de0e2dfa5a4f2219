#pragma once
// Small builders shared by the geometry tests.

#include <initializer_list>
#include <utility>

#include "dxfpath/chemin.hpp"
#include "mervelt/points.hpp"

inline PointChemin Pt(double x, double y, double z = 0, uint8_t premier = 0, int32_t rang = 1,
                      int32_t couleur = 7) {
    return nouveau_point(x, y, z, premier, rang, couleur);
}

// Appends one polyline; `fermer` repeats its first point at the end.
inline void Polyligne(CChemin& c, std::initializer_list<std::pair<double, double>> points,
                      bool fermer = false) {
    bool premier = true;
    for (const auto& [x, y] : points) {
        c.Ajouter(Pt(x, y, 0, premier ? 1 : 0));
        premier = false;
    }
    if (fermer && points.size() > 0)
        c.Ajouter(Pt(points.begin()->first, points.begin()->second, 0, 0));
}

// Counter-clockwise square from (x0, y0) to (x1, y1), closed by its first point.
inline void Carre(CChemin& c, double x0, double y0, double x1, double y1, bool horaire = false) {
    if (horaire)
        Polyligne(c, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, true);
    else
        Polyligne(c, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}
