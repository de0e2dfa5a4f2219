// The GL side of the 3D view: the context, the 60 reserved display lists, the frame
// state (projection, camera, light, material) and the frame itself, which only replays
// lists 0, 35 and 37 under the table shift.
#pragma once
#include <cstdint>

#include "ombrix/pres_rendu.hpp"
#include "ombrix/travail.hpp"
#include "suite/gl/surface.hpp"

namespace ombrix {

// Binds the view's surface, makes it current and reserves the 60 list names. A surface
// that cannot be made current is dropped: the program runs on and frames draw nothing.
void INIT_OPENGL(Rendu& r, suite::gl::Surface& vue);
// Closing: deletes the lists and unbinds the surface.
void LIBERER_OPENGL(Rendu& r);
// Viewport, projection, camera and fixed-function state of the next frame.
void ETAT_GL(Rendu& r);
// One frame from the display lists, then presented. Nothing while `vue` is hidden or a
// rebuild is under way.
void RENDU_3D(Rendu& r, const Travail& job);
// Closes the list being recorded and opens list n, in the 3D mode only.
void CHANGER_LISTE(Rendu& r, int16_t n);

// The table shift (P, Q) that RENDU_3D applies for the machine's moving axes.
struct DecalageTable {
    int16_t p = 0, q = 0;
};
DecalageTable decalage_table(Rendu& r, const Travail& job);

}  // namespace ombrix
