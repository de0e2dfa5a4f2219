/*
 * Backs OffscreenContext with one OSMesa context that draws into buf_, a plain byte vector.
 * make_current binds that vector as the drawing target, so each resize must rebind it. pixel reads
 * the vector directly, after present has finished the drawing.
 */
#include "suite/gl/osmesa_context.hpp"

#include <GL/osmesa.h>

#include <algorithm>

#include "suite/gl/gl.hpp"

namespace suite::gl {

struct OffscreenContext::Impl {
    OSMesaContext ctx = nullptr;
};

OffscreenContext::OffscreenContext(int width, int height) : impl_(std::make_unique<Impl>()) {
    // RGBA with 24 depth bits, 8 stencil bits, no accumulation bits and no shared context; a null
    // result leaves valid() false.
    impl_->ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
    resize(width, height);
}

OffscreenContext::~OffscreenContext() {
    if (impl_->ctx) OSMesaDestroyContext(impl_->ctx);
}

bool OffscreenContext::valid() const { return impl_->ctx != nullptr; }

void OffscreenContext::resize(int width, int height) {
    w_ = std::max(1, width);
    h_ = std::max(1, height);
    // assign may reallocate, so Mesa's old pointer is stale until the make_current below rebinds
    // the new data.
    buf_.assign(std::size_t(w_) * std::size_t(h_) * 4, 0);
    make_current();
}

bool OffscreenContext::make_current() {
    if (!impl_->ctx) return false;
    return OSMesaMakeCurrent(impl_->ctx, buf_.data(), GL_UNSIGNED_BYTE, w_, h_) == GL_TRUE;
}

void OffscreenContext::done_current() {
    // OSMesa has no "no context" call of its own for one context; leaving it current is
    // harmless since nothing draws without make_current.
}

void OffscreenContext::present() { glFinish(); }

int64_t OffscreenContext::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return -1;
    // Rows are stored bottom first, so y counted from the top reads row h_-1-y: in a 64x48 buffer,
    // y=40 reads row 7.
    const uint8_t* p = &buf_[(std::size_t(h_ - 1 - y) * std::size_t(w_) + std::size_t(x)) * 4];
    return int64_t(p[0]) + 256 * int64_t(p[1]) + 65536 * int64_t(p[2]);
}

}  // namespace suite::gl
