#pragma once
// Helpers of the offsets and boolean operations on the control's polylines.

#include <cstdint>
#include <stdexcept>

class CChemin;

// Counter-clockwise with Y up (single-precision shoelace sum above 0).
bool CheminEstPositif(const CChemin& chemin);
// Reverses the points; the new first point starts the polyline.
void InverserChemin(CChemin& chemin);
// Appends the segment (x0, y0)-(x1, y1) cut into pieces of about `pas`; the start point
// is not appended. Throws TropDePoints rather than append more than the path may hold.
void SubdiviserSegment(CChemin& chemin, double x0, double y0, double x1, double y1, double pas);

// A result that would not fit in memory: the method refuses instead of exhausting it.
struct TropDePoints : std::length_error {
    TropDePoints() : std::length_error("too many points") {}
};

namespace mervelt {
// Points that one offset or subdivision may write into a list.
constexpr int64_t PointsResultatMax = 20'000'000;
}  // namespace mervelt
