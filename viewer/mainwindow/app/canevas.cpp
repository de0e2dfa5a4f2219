// The 3D view's Qt OpenGL canvas and the GL surface it gives the renderer.
#include "canevas.hpp"

#include <QSurfaceFormat>

namespace ombrix::app {

Canevas::Canevas(QWidget* parent) : QOpenGLWidget(parent) {
    // Display lists and immediate mode need the compatibility profile.
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    f.setVersion(2, 1);
    f.setDepthBufferSize(24);
    f.setStencilBufferSize(8);
    setFormat(f);
    // Frames drawn outside paintGL stay in the buffer until the next one.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // The mouse and dropped files go to the picture box below, whose handlers the window
    // set (a widget transparent for the mouse is never a drop target).
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool Canevas::make_current() {
    if (!pret_ || !context()) return false;
    if (!dans_paint_) makeCurrent();
    return true;
}

void Canevas::done_current() {
    if (!dans_paint_ && pret_) doneCurrent();
}

void Canevas::present() {
    // Drawn outside paintGL: the widget shows its buffer at the next composition.
    if (!dans_paint_) {
        image_a_jour_ = true;
        update();
    }
}

int Canevas::width_px() const { return int(width() * devicePixelRatioF()); }
int Canevas::height_px() const { return int(height() * devicePixelRatioF()); }

void Canevas::initializeGL() {
    pret_ = true;
    if (sur_pret) sur_pret();
}

void Canevas::paintGL() {
    if (image_a_jour_) {
        image_a_jour_ = false;
        return;
    }
    dans_paint_ = true;
    if (sur_peindre) sur_peindre();
    dans_paint_ = false;
}

}  // namespace ombrix::app
