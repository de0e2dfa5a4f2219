#pragma once
// Building and counting the points of a path list, as the generators, the imports, the
// control and their tests all do.

#include <cstdint>

#include "dxfpath/chemin.hpp"

inline PointChemin nouveau_point(double x, double y, double z, uint8_t premier, int32_t rang,
                                 int32_t couleur) {
    PointChemin p;
    p.X = x;
    p.Y = y;
    p.Z = z;
    p.Premier = premier;
    p.Rang = rang;
    p.Couleur = couleur;
    return p;
}

// The polylines of a list: its points that begin one.
inline int32_t nombre_polylignes(const CChemin& c) {
    int32_t n = 0;
    for (int32_t i = 0; i < c.Nombre; ++i) n += c.Points[i].Premier == 1;
    return n;
}
