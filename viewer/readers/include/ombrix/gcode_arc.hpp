// Arcs of a G-code program cut into straight chords.
#pragma once
#include <cstdint>
#include <functional>

namespace ombrix {

// Most chords one arc may give: a huge radius otherwise stalls the conversion and
// fills the move list with one arc. Beyond it the chords get longer.
constexpr int32_t ISO_MAX_CORDES_ARC = 50000;

struct ArcIso {
    float px = 0, py = 0;    // start point (the current position)
    float ex = 0, ey = 0;    // end point
    float cx = 0, cy = 0;    // centre, used when rayon is 0
    float rayon = 0;         // remembered R word; not 0: the centre comes from it
    bool horaire = false;    // G2 (clockwise) or G3
    float resolution = 0.25f;
};

// Calls `corde(dx, dy)` for every chord from the start to the end point, the closing
// chord included (also when it has zero length). A radius too small for the two points
// is raised to half their distance; the radius used is returned.
float couper_arc_iso(const ArcIso& arc, const std::function<void(float dx, float dy)>& corde);

}  // namespace ombrix
