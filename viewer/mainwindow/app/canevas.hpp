// The 3D view's canvas: a Qt OpenGL widget with a compatibility-profile context laid
// over the `vue` picture box, and the GL surface the renderer draws on.
#pragma once
#include <QOpenGLWidget>
#include <functional>

#include "suite/gl/surface.hpp"

namespace ombrix::app {

class Canevas : public QOpenGLWidget, public suite::gl::Surface {
public:
    explicit Canevas(QWidget* parent);
    bool make_current() override;
    void done_current() override;
    void present() override;
    int width_px() const override;
    int height_px() const override;
    bool pret() const { return pret_; }
    // A frame is being painted (paintGL runs).
    bool en_peinture() const { return dans_paint_; }
    // The context is ready (INIT_OPENGL runs then); a frame is wanted (exposure, resize).
    std::function<void()> sur_pret, sur_peindre;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    bool pret_ = false, dans_paint_ = false, image_a_jour_ = false;
};

}  // namespace ombrix::app
