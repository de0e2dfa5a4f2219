// An offscreen GL context drawn by Mesa in main memory: RGBA, 24-bit depth, 8-bit
// stencil, no window and no display needed.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "suite/gl/surface.hpp"

namespace suite::gl {

class OffscreenContext : public Surface {
public:
    OffscreenContext(int width, int height);
    ~OffscreenContext() override;
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // False when Mesa could not create the context: nothing can be drawn then.
    bool valid() const;
    bool make_current() override;
    void done_current() override;
    void present() override;
    int width_px() const override { return w_; }
    int height_px() const override { return h_; }
    // New buffer size; the context stays and is made current again.
    void resize(int width, int height);

    // The colour buffer as drawn (GL_RGBA, bottom row first).
    const std::vector<uint8_t>& buffer() const { return buf_; }
    // R + 256*G + 65536*B at (x, y) from the top-left; -1 outside.
    int64_t pixel(int x, int y) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> buf_;
};

}  // namespace suite::gl
