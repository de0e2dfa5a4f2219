// Arcs of a G-code program cut into straight chords.
#include "ombrix/gcode_arc.hpp"

#include <algorithm>
#include <cmath>

#include "ombrix/helpers.hpp"

namespace ombrix {

// A radius shorter than half the chord is raised to it with its sign kept: start (0,0), end
// (10,0), R 3 gives h 5 and a radius of 5. A zero radius means the centre comes from cx, cy.
float rayon_arc_iso(const ArcIso& arc) {
    float rayon = arc.rayon;
    if (rayon != 0) {
        const float mx = (arc.px + arc.ex) / 2, my = (arc.py + arc.ey) / 2;
        const float h = float(std::hypot(double(mx) - arc.px, double(my) - arc.py));
        if (std::fabs(rayon) < h) rayon = rayon < 0 ? -h : h;
    }
    return rayon;
}

CoupeArc preparer_arc_iso(const ArcIso& arc) {
    const double pi = PI_VB;
    CoupeArc c;
    float cx = arc.cx, cy = arc.cy;
    const float rayon = rayon_arc_iso(arc);
    if (rayon != 0) {
        const float mx = (arc.px + arc.ex) / 2, my = (arc.py + arc.ey) / 2;
        const float h = float(std::hypot(double(mx) - arc.px, double(my) - arc.py));
        // The centre lies at d from the chord's midpoint, across the chord; with R 5 over that 10
        // mm chord, d is 0 and the centre is (5,0).
        const double d = std::sqrt(std::max(0.0, double(rayon) * rayon - double(h) * h));
        const double phi = ANGLE(double(mx) - arc.px, double(my) - arc.py);
        // A negative radius puts the centre on the other side: the longer arc.
        const bool droite = arc.horaire != (rayon < 0);
        const double theta = droite ? phi - pi / 2 : phi + pi / 2;
        cx = float(mx + d * std::cos(theta));
        cy = float(my + d * std::sin(theta));
    }
    c.rayon = rayon;
    c.cx = cx, c.cy = cy;

    const double sx = double(arc.px) - cx, sy = double(arc.py) - cy;
    const double a0 = ANGLE(sx, sy);
    double a1 = ANGLE(double(arc.ex) - cx, double(arc.ey) - cy);
    // Clockwise sweeps downward and anticlockwise upward; equal start and end angles give a full
    // circle.
    if (arc.horaire) {
        if (a0 <= a1) a1 -= 2 * pi;
    } else {
        if (a1 <= a0) a1 += 2 * pi;
    }
    c.r = float(std::hypot(sx, sy));
    const double signe = a1 > a0 ? 1.0 : (a1 < a0 ? -1.0 : 0.0);
    // The step angle is resolution over radius, so each chord spans about one resolution of arc: r
    // 10, resolution 1 gives 0.1 rad, and a quarter turn gives q 15.7, so 15 chords.
    double delta = double(DIVISER(2 * double(arc.resolution) * pi, 2 * c.r * pi)) * signe;

    // Chords at a0 + k.delta while that angle has not passed a1 - delta; the count is
    // taken once, so rounding cannot add a step and the bound holds.
    int64_t n = 0;
    if (delta != 0) {
        const double q = (a1 - a0) / delta;
        if (std::isfinite(q) && q >= 1)
            n = int64_t(std::min(std::floor(q), double(ISO_MAX_CORDES_ARC)));
        // At the cap the sweep is shared evenly, and the closing chord makes the cap's last one.
        if (n >= ISO_MAX_CORDES_ARC) {
            delta = (a1 - a0) / ISO_MAX_CORDES_ARC;
            n = ISO_MAX_CORDES_ARC - 1;
        }
    }
    c.a0 = a0;
    c.delta = delta;
    c.cordes = n;
    return c;
}

float couper_arc_iso(const ArcIso& arc, const std::function<void(float, float)>& corde) {
    const CoupeArc c = preparer_arc_iso(arc);
    double somme_x = 0, somme_y = 0;
    for (int64_t k = 0; k < c.cordes; ++k) {
        float dx, dy;
        corde_arc_iso(c, k, dx, dy);
        somme_x += dx;
        somme_y += dy;
        corde(dx, dy);
    }
    // The closing chord goes from the summed chords to the exact end point, so rounding in the
    // chords never shifts where the arc ends.
    corde(float(double(arc.ex) - (double(arc.px) + somme_x)),
          float(double(arc.ey) - (double(arc.py) + somme_y)));
    return c.rayon;
}

}  // namespace ombrix
