#pragma once
// The bounds of the conversion's rules, and what each kind of work costs in the walk's units
// (dxfTravail): shared by the converter and the sampling of its curves.

#include <cstdint>

struct ReglesConversion {
    // Bounds that keep absurd precisions or sizes from stalling the conversion.
    static constexpr int32_t SegmentsParTourMax = 1000000;
    static constexpr int32_t EchantillonsSplineMax = 1000000;
    static constexpr int32_t EchantillonsSansPrecision = 256;
    static constexpr int32_t DegreSplineMax = 64;
    // The work of an entity that is no point kept, in the walk's units (dxfTravail): a sample of
    // a circle, arc or ellipse computed, where they are many a point kept (the samples of the
    // others are paid by their points: EchantillonsParPoint at most a point, those the thinning
    // surely drops not computed at all); one of a text's outline beyond EchantillonsParPointTexte
    // a point it keeps; a step of a SPLINE sample's basis (a sample of degree p takes about
    // (p + 1)^2 of them, found by walking the knots in order, whatever the number of control
    // points) with the sample's own work; a vertex, control point or knot the check of what an
    // entity may cost goes over; a character whose outline is made.
    static constexpr int64_t CoutEchantillon = 30;
    static constexpr double EchantillonsParPoint = 16;
    static constexpr int64_t CoutEchantillonTexte = 10;
    static constexpr int64_t EchantillonsParPointTexte = 16;
    static constexpr int64_t CoutPasSpline = 3;
    static constexpr int64_t PasCubique = 20;  // basis steps of a cubic SPLINE's sample
    static constexpr int64_t CoutEchantillonSpline = 10;
    static constexpr int64_t CoutControle = 20;
    static constexpr int64_t CoutCaractere = 10000;
    // Of the samples a thinned run held, those beyond this many a point it keeps are work (those
    // the curves computed at CoutEchantillon, those handed to the thinning at this cost).
    static constexpr int64_t EchantillonsParPointGarde = 8;
    static constexpr int64_t CoutEchantillonEclairci = 30;
};

// What converting an entity may cost at most: work and points kept; and the work of the check
// that found it, paid whether the entity is converted or not.
struct CoutConversion {
    int64_t Travail = 0;
    int64_t Points = 0;
    int64_t Controle = 0;
};
