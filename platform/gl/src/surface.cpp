/*
 * Reads one pixel of the current context with glReadPixels after glFinish, turning the top-left y
 * into GL's bottom-up row.
 */
#include "suite/gl/surface.hpp"

#include "suite/gl/gl.hpp"

namespace suite::gl {

int64_t read_pixel(const Surface& s, int x, int y) {
    if (x < 0 || y < 0 || x >= s.width_px() || y >= s.height_px()) return -1;
    GLubyte p[4] = {0, 0, 0, 0};
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, s.height_px() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return int64_t(p[0]) + 256 * int64_t(p[1]) + 65536 * int64_t(p[2]);
}

}  // namespace suite::gl
