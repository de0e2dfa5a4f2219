#pragma once
// What the SVG import's pieces share: the reading of numbers as written, the arcs the
// renderer cannot draw, and the unfolding of uses into what the renderer draws.
#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

namespace svg {

// The number written at the start of [d, f), read as written (never through the locale):
// infinite past the doubles' range, 0 below it; `fin` is where it ends. False when none
// starts there.
bool nombre(const char* d, const char* f, double& v, const char*& fin);

// True for the number written from `debut` to `fin` (its mantissa ends at `exposant`) when
// its magnitude lies past single precision.
bool NombreIllisible(const char* debut, const char* exposant, const char* fin);

// True for the number written from `debut` to `fin` (its mantissa ends at `exposant`) when it
// is not 0 and its magnitude lies below single precision's normal numbers, which the renderer
// reads as 0.
bool NombreMinuscule(const char* debut, const char* exposant, const char* fin);

// Path data whose arcs the renderer would draw wrong: an arc a million times wider than its
// chord or more (within single precision) comes out of it as nothing or as a wrong curve,
// though it is all but its chord. True when `d` holds such an arc; then, with `sortie`, the
// same path data with each such arc written as the cubic pieces it stands for.
bool arcs_lointains(std::string_view d, std::string* sortie);

// A document whose uses the renderer draws as the drawing asks, within what one import may
// unfold: `coupe` tells that some was left out.
struct Depliage {
    QByteArray document;
    bool coupe = false;
};

// Characters that the uses of one drawing may unfold into, each copy counted with all it
// holds, as if the drawing were written out in full: the costliest legitimate pattern sheets
// fit with a wide margin (400 x 400 holes placed by uses of a row of uses unfold into under
// 13 million, 1 m x 2 m of holes 3 mm apart into 18 million), and what the renderer draws of
// that much takes a few seconds.
inline constexpr int64_t kDepliageMax = 32'000'000;

// The document (as the view box and symbol rewriting writes it) with its uses made drawable:
// the renderer leaves out uses nested more than four deep, so deeper ones are written out in
// the definitions that hold them; a use whose unfolding passes what is left of
// kDepliageMax, and one that draws itself, are left out.
Depliage deplier(const QByteArray& document);

}  // namespace svg
