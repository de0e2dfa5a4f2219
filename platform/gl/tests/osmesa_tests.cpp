/*
 * Checks the OSMesa context end to end: clearing, drawing through GL and GLU, reading pixels both
 * from the buffer and through glReadPixels, and display lists surviving a resize.
 */
#include <gtest/gtest.h>

#include "suite/gl/gl.hpp"
#include "suite/gl/osmesa_context.hpp"

using suite::gl::OffscreenContext;

namespace {
constexpr int64_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }
}  // namespace

TEST(GlOsmesa, ClearsDrawsAndReadsBack) {
    OffscreenContext c(64, 48);
    ASSERT_TRUE(c.valid());
    ASSERT_TRUE(c.make_current());
    glViewport(0, 0, 64, 48);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, 64, 0, 48);  // GLU must reach the same context
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(0, 0), glVertex2f(32, 0), glVertex2f(32, 24), glVertex2f(0, 24);
    glEnd();
    c.present();
    // Bottom-left quarter red, the rest the clear colour; rows counted from the top.
    EXPECT_EQ(c.pixel(5, 40), rgb(255, 0, 0));
    // x=40 lies right of the quad's edge at 32, so the pixel keeps the blue clear colour.
    EXPECT_EQ(c.pixel(40, 5), rgb(0, 0, 255));
    EXPECT_EQ(suite::gl::read_pixel(c, 5, 40), rgb(255, 0, 0));
    // x=64 is one past the 64-pixel width.
    EXPECT_EQ(c.pixel(64, 0), -1);
}

TEST(GlOsmesa, DisplayListsReplayAfterResize) {
    OffscreenContext c(16, 16);
    ASSERT_TRUE(c.make_current());
    GLuint base = glGenLists(2);
    ASSERT_NE(base, 0u);
    glNewList(base + 1, GL_COMPILE);
    glColor3f(0, 1, 0);
    glRecti(-1, -1, 1, 1);
    glEndList();
    // The context survives the resize, so the list compiled before it can still be called.
    c.resize(20, 10);
    glViewport(0, 0, 20, 10);
    glClear(GL_COLOR_BUFFER_BIT);
    glCallList(base + 1);
    glCallList(base);  // never recorded: no effect
    c.present();
    // With identity matrices glRecti(-1,-1,1,1) fills the whole viewport, so the top-right pixel
    // (19,9) is green.
    EXPECT_EQ(c.pixel(19, 9), rgb(0, 255, 0));
    glDeleteLists(base, 2);
}
