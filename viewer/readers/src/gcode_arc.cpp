#include "ombrix/gcode_arc.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/helpers.hpp"

namespace ombrix {

float couper_arc_iso(const ArcIso& arc, const std::function<void(float, float)>& corde) {
    const double pi = PI_VB;
    float cx = arc.cx, cy = arc.cy;
    float rayon = arc.rayon;
    if (rayon != 0) {
        const float mx = (arc.px + arc.ex) / 2, my = (arc.py + arc.ey) / 2;
        const float h = float(std::hypot(double(mx) - arc.px, double(my) - arc.py));
        if (rayon < h) rayon = h;
        const double d = std::sqrt(std::max(0.0, double(rayon) * rayon - double(h) * h));
        const double phi = ANGLE(double(mx) - arc.px, double(my) - arc.py);
        const double theta = arc.horaire ? phi - pi / 2 : phi + pi / 2;
        cx = float(mx + d * std::cos(theta));
        cy = float(my + d * std::sin(theta));
    }

    const double sx = double(arc.px) - cx, sy = double(arc.py) - cy;
    const double a0 = ANGLE(sx, sy);
    double a1 = ANGLE(double(arc.ex) - cx, double(arc.ey) - cy);
    if (arc.horaire) {
        if (a0 <= a1) a1 -= 2 * pi;
    } else {
        if (a1 <= a0) a1 += 2 * pi;
    }
    const float r = float(std::hypot(sx, sy));
    const double signe = a1 > a0 ? 1.0 : (a1 < a0 ? -1.0 : 0.0);
    double delta = double(DIVISER(2 * double(arc.resolution) * pi, 2 * double(r) * pi)) * signe;

    // Chords at a0 + k.delta while that angle has not passed a1 - delta; the count is
    // taken once, so rounding cannot add a step and the bound holds.
    int64_t n = 0;
    if (delta != 0) {
        const double q = (a1 - a0) / delta;
        if (std::isfinite(q) && q >= 1) n = int64_t(std::min(std::floor(q), double(ISO_MAX_CORDES_ARC)));
        if (n >= ISO_MAX_CORDES_ARC) {
            delta = (a1 - a0) / ISO_MAX_CORDES_ARC;
            n = ISO_MAX_CORDES_ARC - 1;
        }
    }
    double somme_x = 0, somme_y = 0;
    for (int64_t k = 0; k < n; ++k) {
        const double t = a0 + double(k) * delta;
        const float dx = float(r * std::cos(t + delta) - r * std::cos(t));
        const float dy = float(r * std::sin(t + delta) - r * std::sin(t));
        somme_x += dx;
        somme_y += dy;
        corde(dx, dy);
    }
    corde(float(double(arc.ex) - (double(arc.px) + somme_x)), float(double(arc.ey) - (double(arc.py) + somme_y)));
    return rayon;
}

}  // namespace ombrix
