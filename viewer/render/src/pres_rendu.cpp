// The main window's controls the drawing code uses, or a stand-in for them.
#include "ombrix/pres_rendu.hpp"

#include <memory>
#include <string>

namespace ombrix::rendu {

using namespace suite::forms;

namespace {

std::unique_ptr<Form> g_doublure;
Form* g_liee = nullptr;
suite::gl::Surface* g_surface = nullptr;

// The main window's controls at the size of its design: a 640 x 480 pixel view below a
// 42-pixel tool strip.
std::unique_ptr<Form> faire_doublure() {
    auto f = std::make_unique<Form>("PRES");
    f->set_width(640 * 15);
    f->set_height((480 + 42) * 15);
    f->add<PictureBox>("vue").move(0, 42 * 15, 640 * 15, 480 * 15);
    f->add<PictureBox>("simi", 0).move(0, 42 * 15 + 240 * 15, 640 * 15, 240 * 15);
    f->add<PictureBox>("simi", 1).move(0, 42 * 15, 640 * 15, 240 * 15);
    f->add<Label>("Label1").move(6000, 60, 2000, 300);
    f->add<Panel>("PAN_GG").move(8200, 60, 2460, 300);
    for (int k = 0; k <= 9; ++k) f->add<CommandButton>("bticono", k).set_toggle(true);
    return f;
}

}  // namespace

Form& pres() {
    if (g_liee) return *g_liee;
    if (!g_doublure) {
        g_doublure = faire_doublure();
        g_doublure->load();
    }
    return *g_doublure;
}

void lier_pres(Form* f) { g_liee = f; }

void reinitialiser_pres() {
    g_liee = nullptr;
    g_doublure.reset();
}

PictureBox& simi(int k) { return pres().picture("simi", k); }
PictureBox& vue() { return pres().picture("vue"); }

suite::gl::Surface* surface() { return g_surface; }
void lier_surface(suite::gl::Surface* s) { g_surface = s; }

}  // namespace ombrix::rendu
