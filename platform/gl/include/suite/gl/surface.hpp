// Where a GL context comes from does not matter to the drawing code: an offscreen
// OSMesa buffer in tests and tools, a Qt widget in the program. Both are a Surface.
#pragma once
#include <cstdint>

namespace suite::gl {

class Surface {
public:
    virtual ~Surface() = default;
    // Makes the context current on this thread; false when there is none.
    virtual bool make_current() = 0;
    // Releases the context from this thread.
    virtual void done_current() {}
    // Shows the frame just drawn (buffer swap or plain finish).
    virtual void present() = 0;
    // Drawable size in pixels.
    virtual int width_px() const = 0;
    virtual int height_px() const = 0;
};

// The colour of one pixel read back from the current context's colour buffer, as
// R + 256*G + 65536*B; (x, y) counted from the top-left corner. -1 outside.
int64_t read_pixel(const Surface& s, int x, int y);

}  // namespace suite::gl
