#pragma once
// The flattening of a cubic piece shared by the text outlines and the tracing: the count
// of points comes from the length estimate, the points from de Casteljau's construction,
// all in single precision.
#include <cmath>
#include <cstdint>

#include "dxfpath/chemin.hpp"

namespace bezier {

// The point at t of the cubic piece, by de Casteljau's construction in single precision.
inline void point(float t, float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                  float y3, float& x, float& y) {
    const float u = 1.0f - t;
    const float ax = u * x0 + t * x1, ay = u * y0 + t * y1;
    const float bx = u * x1 + t * x2, by = u * y1 + t * y2;
    const float cx = u * x2 + t * x3, cy = u * y2 + t * y3;
    const float abx = u * ax + t * bx, aby = u * ay + t * by;
    const float bcx = u * bx + t * cx, bcy = u * by + t * cy;
    x = u * abx + t * bcx;
    y = u * aby + t * bcy;
}

// The root of the sum of the squared steps between the 100 samples t = 0, 0.01, ..., 0.99.
// The samples are computed side by side (the compiler runs them in vector registers, each
// exactly as the scalar construction would); the sum keeps its order.
inline float longueur(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                      float y3) {
    constexpr int kEchantillons = 100;
    float xs[kEchantillons], ys[kEchantillons];
    for (int i = 0; i < kEchantillons; ++i)
        point(static_cast<float>(i) / 100.0f, x0, y0, x1, y1, x2, y2, x3, y3, xs[i], ys[i]);
    float somme = 0;
    for (int i = 1; i < kEchantillons; ++i) {
        const float dx = xs[i] - xs[i - 1], dy = ys[i] - ys[i - 1];
        somme += dx * dx + dy * dy;
    }
    return std::sqrt(somme);
}

// The piece from (x0, y0) through (x1, y1), (x2, y2) to (x3, y3) as points about `pas`
// apart, its start left out: `point_suivant(x, y)` receives each in order, the end last.
template <typename Puits>
void aplatir(float x1, float y1, float x2, float y2, float x3, float y3, float pas, float x0,
             float y0, Puits&& point_suivant) {
    const float e = longueur(x0, y0, x1, y1, x2, y2, x3, y3);
    // A zero or NaN step gives an infinite or undefined count: only the end point is
    // appended then, and a tiny step is bounded like every other flattening.
    const float q = e / pas;
    int32_t n = 0;
    if (q >= 0.0f && q < 2147483648.0f) n = static_cast<int32_t>(q);
    if (n > CChemin::EchantillonsBezierMax) n = CChemin::EchantillonsBezierMax;
    for (int32_t i = 1; i < n; ++i) {
        float x, y;
        point(static_cast<float>(i) / static_cast<float>(n), x0, y0, x1, y1, x2, y2, x3, y3, x, y);
        point_suivant(x, y);
    }
    point_suivant(x3, y3);
}

}  // namespace bezier
