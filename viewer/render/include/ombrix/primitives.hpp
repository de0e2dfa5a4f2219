// Every line of the viewer goes through TRAIT_3D: a GL line into the list being
// recorded in the 3D mode, a line in the 2D views simi(0) (plan or oblique) and simi(1)
// (side) in the 2D modes. TRAIT_TRAJECTOIRE decides how one tool-path segment looks;
// the solid, wire and triangle primitives serve the furniture and the simulated stock.
#pragma once
#include "ombrix/pres_rendu.hpp"
#include "ombrix/travail.hpp"
#include <cstdint>

namespace ombrix {

// While one lives, the solid 3D lines of TRAIT_3D go into one run of GL_LINES, and the
// dotted ones share one dotted state instead of setting and restoring it each: a list of
// a few hundred thousand moves is then drawn in a few runs, with the same pixels. Only
// colours set through couleur() may come between the lines: anything else (events, other
// GL drawing) calls interrompre() first.
class LotDeTraits {
public:
    LotDeTraits();
    ~LotDeTraits();
    LotDeTraits(const LotDeTraits&) = delete;
    LotDeTraits& operator=(const LotDeTraits&) = delete;
    // Ends the run being drawn; the next line starts another.
    static void interrompre();
    // glColor4f, for every colour of the 3D view: a solid run ends where the colour changes.
    static void couleur(float r, float g, float b, float a);
};

// vues: -1 the plan view only, 0 both views (the side view not in the cut-out mode),
// 1 the side view only.
void TRAIT_3D(Rendu& r, const Travail& job, float x1, float y1, float z1, float x2, float y2,
              float z2, int16_t vues);
// One line in simi(0) only, in the given colour (plan or oblique projection).
void TRAIT_2D(Rendu& r, const Travail& job, float x1, float y1, float z1, float x2, float y2,
              float z2, int32_t couleur);
// One segment of move i (0: no move); niveau: the Z above which a segment is a move in
// the air; couleur: palette index of the segment class, handed on by reference.
void TRAIT_TRAJECTOIRE(Rendu& r, const Travail& job, int32_t i, float x1, float y1, float z1,
                       float x2, float y2, float z2, float niveau, int32_t& couleur);
inline void TRAIT_TRAJECTOIRE(Rendu& r, const Travail& job, int32_t i, float x1, float y1, float z1,
                              float x2, float y2, float z2, float niveau, int32_t&& couleur) {
    TRAIT_TRAJECTOIRE(r, job, i, x1, y1, z1, x2, y2, z2, niveau, couleur);
}

void NORMALE_3D(float, float, float, float, float, float, float, float, float);
void TRIANGLE_3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                 float z3);
void POLYGONE_3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                 float z3, float x4, float y4, float z4);
void QUADRILATERE_3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                     float z3, float x4, float y4, float z4);
// Solid box; colour -1 keeps the current colour. A height of 0 draws nothing.
void PAVE_3D(float x, float y, float z, float sx, float sy, float sz, int32_t couleur, float alpha);
// Wire box of twelve TRAIT_3D edges.
void CADRE_3D(Rendu& r, const Travail& job, float x, float y, float z, float sx, float sy, float sz,
              int32_t couleur);
// The twelve edges of the box between two corners, in the current colour.
void ARETES_PAVE_3D(Rendu& r, const Travail& job, float x, float y, float z, float x2, float y2,
                    float z2);
// A rotary-axis point (angle a in degrees, radial position r) on the drawing plane.
void POINT_CYLINDRE(const Travail& job, float a, float r, float& X, float& Y);

}  // namespace ombrix
