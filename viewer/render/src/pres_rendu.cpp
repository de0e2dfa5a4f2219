// The renderer's state, form and surface.
#include "ombrix/pres_rendu.hpp"

#include <memory>
#include <string>

namespace ombrix {

using namespace suite::forms;

namespace {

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

Rendu::Rendu(controles::Source& controles) : controles_(controles) {}
Rendu::~Rendu() = default;

Form& Rendu::pres() {
    if (liee_) return *liee_;
    if (!doublure_) {
        doublure_ = faire_doublure();
        doublure_->load();
    }
    return *doublure_;
}

}  // namespace ombrix
