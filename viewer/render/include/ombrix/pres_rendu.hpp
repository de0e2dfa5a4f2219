// The renderer: its state, the main window's form it draws in and the GL surface of the
// 3D view. The controls of the form the drawing code uses: the 3D view `vue`, the 2D views
// `simi(0)` (plan or oblique) and `simi(1)` (side), the status label `Label1`, the progress
// panel `PAN_GG`, the tool buttons `bticono(k)` and the tool strip. The main window owns
// its renderer and binds its own form; until then a stand-in form with the same controls
// answers, so that the views draw and are tested headless. The GL context of `vue` is a
// Surface bound by INIT_OPENGL. The window hands it the settings windows' controls it
// draws by.
#pragma once
#include <memory>

#include "ombrix/controles.hpp"
#include "ombrix/types_rendu.hpp"
#include "suite/forms.hpp"
#include "suite/gl/surface.hpp"

namespace ombrix {

class Rendu {
public:
    // `controles`: the settings windows' controls the views are drawn by (not owned).
    explicit Rendu(controles::Source& controles);
    ~Rendu();
    Rendu(const Rendu&) = delete;
    Rendu& operator=(const Rendu&) = delete;

    // The renderer's state: camera steps, display lists, segment state, and what the
    // window sets for the views it draws.
    EtatRendu etat;

    // The bound main window, or the stand-in.
    suite::forms::Form& pres();
    // Binds the main window's form (not owned); nullptr goes back to the stand-in.
    void lier_pres(suite::forms::Form* f) { liee_ = f; }
    suite::forms::PictureBox& simi(int k) { return pres().picture("simi", k); }
    suite::forms::PictureBox& vue() { return pres().picture("vue"); }

    // The controls the window hands: view options, colours, stock clamp.
    controles::Source& controles() { return controles_; }

    // The GL surface of `vue`; nullptr before INIT_OPENGL or after the context is released.
    suite::gl::Surface* surface() const { return surface_; }
    void lier_surface(suite::gl::Surface* s) { surface_ = s; }

private:
    controles::Source& controles_;
    std::unique_ptr<suite::forms::Form> doublure_;
    suite::forms::Form* liee_ = nullptr;
    suite::gl::Surface* surface_ = nullptr;
};

}  // namespace ombrix
