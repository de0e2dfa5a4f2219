// The main window's controls that the drawing code uses: the 3D view `vue`, the 2D
// views `simi(0)` (plan or oblique) and `simi(1)` (side), the status label `Label1`, the
// progress panel `PAN_GG`, the tool buttons `bticono(k)` and the tool strip. The main window binds its own form; until then a stand-in form with the
// same controls answers, so that the views draw and are tested headless. The GL
// context of `vue` is a Surface bound by INIT_OPENGL.
#pragma once
#include "suite/forms.hpp"
#include "suite/gl/surface.hpp"

namespace ombrix::rendu {

// The bound main window, or the stand-in.
suite::forms::Form& pres();
// Binds the main window's form (not owned); nullptr goes back to the stand-in.
void lier_pres(suite::forms::Form* f);
// Drops the stand-in so that the next use builds it afresh (tests).
void reinitialiser_pres();

suite::forms::PictureBox& simi(int k);
suite::forms::PictureBox& vue();

// The GL surface of `vue`; nullptr before INIT_OPENGL or after the context is released.
suite::gl::Surface* surface();
void lier_surface(suite::gl::Surface* s);

}  // namespace ombrix::rendu
