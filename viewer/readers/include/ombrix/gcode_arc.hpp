// Arcs of a G-code program cut into straight chords.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>

namespace ombrix {

// Most chords one arc may give: a huge radius otherwise stalls the conversion and
// fills the move list with one arc. Beyond it the chords get longer.
constexpr int32_t ISO_MAX_CORDES_ARC = 50000;

// One arc in its plane: (p, e, c) are (first, second) coordinates of the plane's two
// axes (X and Y for G17).
struct ArcIso {
    float px = 0, py = 0;  // start point (the current position)
    float ex = 0, ey = 0;  // end point
    float cx = 0, cy = 0;  // centre, used when rayon is 0
    float rayon = 0;       // R word of the line; not 0: the centre comes from it, the
                           // shorter arc when positive, the longer one when negative
    bool horaire = false;  // G2 (clockwise) or G3
    float resolution = 0.25f;
};

// The chords of an arc: `cordes` chords at a0, a0 + delta, ... about (cx, cy), then
// the closing chord to the end point.
struct CoupeArc {
    double cx = 0, cy = 0, r = 0, a0 = 0, delta = 0;
    int64_t cordes = 0;
    float rayon = 0;  // the R used: raised to half the chord when it was smaller
};
CoupeArc preparer_arc_iso(const ArcIso& arc);
// The radius an arc given by its R word is cut with: raised to half the chord when smaller.
float rayon_arc_iso(const ArcIso& arc);

// Chord k (0 <= k < cordes).
inline void corde_arc_iso(const CoupeArc& c, int64_t k, float& dx, float& dy) {
    const double t = c.a0 + double(k) * c.delta;
    dx = float(c.r * std::cos(t + c.delta) - c.r * std::cos(t));
    dy = float(c.r * std::sin(t + c.delta) - c.r * std::sin(t));
}

// The chords in their order, as corde_arc_iso gives them: where a chord starts at
// exactly the angle where the previous one ended, that angle's sine and cosine are
// not computed again.
class SuiteCordesIso {
public:
    explicit SuiteCordesIso(const CoupeArc& c) : c_(c) {}
    void corde(int64_t k, float& dx, float& dy) {
        const double t = c_.a0 + double(k) * c_.delta;
        double ct, st;
        if (k > 0 && t == t_) {
            ct = c_t_, st = s_t_;
        } else {
            ct = std::cos(t), st = std::sin(t);
        }
        t_ = t + c_.delta;
        c_t_ = std::cos(t_), s_t_ = std::sin(t_);
        dx = float(c_.r * c_t_ - c_.r * ct);
        dy = float(c_.r * s_t_ - c_.r * st);
    }

private:
    const CoupeArc& c_;
    double t_ = 0, c_t_ = 0, s_t_ = 0;  // the end angle of the last chord
};

// Calls `corde(dx, dy)` for every chord from the start to the end point, the closing
// chord included (also when it has zero length). A radius too small for the two points
// is raised to half their distance; the radius used is returned.
float couper_arc_iso(const ArcIso& arc, const std::function<void(float dx, float dy)>& corde);

}  // namespace ombrix
