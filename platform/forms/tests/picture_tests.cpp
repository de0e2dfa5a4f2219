// Drawing surfaces: pixels drawn in the box's scale and read back.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "suite/forms.hpp"

using namespace suite::forms;

namespace {
// The form and the box are both in pixels, so every coordinate below is a pixel of a white 200 by
// 100 surface.
struct Pic {
    Form f{"F"};
    // Refers to a control owned by f, so f must be declared first to be built before this is
    // bound.
    PictureBox& p;
    Pic() : p(f.add<PictureBox>("IMA_QR")) {
        f.set_scale_mode(ScaleMode::Pixels);
        p.move(0, 0, 200, 100);
        p.set_scale_mode(ScaleMode::Pixels);
        p.set_back_color(rgb(255, 255, 255));
    }
};
// These are colours as point() returns them; point() gives -1 outside the surface.
constexpr int64_t kWhite = 0xFFFFFF, kBlack = 0;
}  // namespace

TEST(PictureBox, PointsLinesBoxesAndCirclesInPixels) {
    Pic t;
    auto& p = t.p;
    EXPECT_EQ(p.client_px_w(), 200);
    p.pset(10, 20, 0);
    EXPECT_EQ(p.point(10, 20), kBlack);
    EXPECT_EQ(p.point(11, 20), kWhite);
    // Columns run 0 to 199, so x = 200 is already outside.
    EXPECT_EQ(p.point(200, 0), -1);
    EXPECT_EQ(p.point(-1, 0), -1);
    p.line(0, 50, 99, 50, rgb(255, 0, 0));
    EXPECT_EQ(p.point(60, 50), 0x0000FF);
    // After a line, the current position moves to its end point.
    EXPECT_EQ(p.current_x, 99);
    // With the last argument true, the box is filled in its own line colour.
    p.box(120, 10, 130, 20, rgb(0, 0, 255), true);
    EXPECT_EQ(p.point(125, 15), 0xFF0000);
    // With fill style 0, the inside takes fill_color while the edge keeps the line colour, as x =
    // 140 shows.
    p.fill_style = 0;
    p.fill_color = rgb(0, 255, 0);
    p.box(140, 10, 150, 20, 0);
    EXPECT_EQ(p.point(145, 15), 0x00FF00);
    EXPECT_EQ(p.point(140, 15), kBlack);
    p.fill_style = 1;
    p.circle(50, 50, 20, 0);
    EXPECT_EQ(p.point(70, 50), kBlack);
    EXPECT_EQ(p.point(50, 50), 0x0000FF)
        << "an outline only: the red line through the centre shows";
    p.cls();
    EXPECT_EQ(p.point(60, 50), kWhite);
    // The new background reads back at once: rgb(0, 0, 128) as 0x800000.
    p.set_back_color(rgb(0, 0, 128));
    EXPECT_EQ(p.point(0, 0), 0x800000);
}

TEST(PictureBox, UserScaleWithYUpwards) {
    Pic t;
    auto& p = t.p;
    // 200 units over 200 pixels across and -100 units over 100 pixels down. So to_px_x(0) = (0 +
    // 100) × 1 = 100, and to_px_y(49) = (50 − 49) × 1 = 1.
    p.scale(-100, 50, 100, -50);  // 1 unit per pixel, Y up, origin at the centre
    p.pset(0, 0, 0);
    EXPECT_EQ(p.point(0, 0), kBlack);
    EXPECT_DOUBLE_EQ(p.to_px_x(0), 100);
    EXPECT_DOUBLE_EQ(p.to_px_y(0), 50);
    EXPECT_DOUBLE_EQ(p.to_px_y(49), 1);
    p.draw_width = 5;
    p.pset(-50, 25, rgb(0, 255, 0));
    EXPECT_EQ(p.point(-51, 26), 0x00FF00) << "a wide point covers its neighbours";
    EXPECT_EQ(p.point(-100, 50), kWhite);
}

TEST(PictureBox, PrintedTextAndSavedPicturesRoundTrip) {
    Pic t;
    auto& p = t.p;
    p.set_font(Font{"Arial", 12, true});
    p.current_x = 5, p.current_y = 5;
    p.print("QR");
    EXPECT_GT(p.current_y, 5);
    // Printing moves down a line and returns x to the left edge.
    EXPECT_EQ(p.current_x, 0);
    EXPECT_GT(p.text_width("QR"), 10);
    int dark = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 0; y < 40; ++y) dark += p.point(x, y) != kWhite;
    EXPECT_GT(dark, 20);
    // The process id keeps concurrent runs from sharing a file.
    auto file = std::filesystem::temp_directory_path() /
                ("forms_pic_" + std::to_string(::getpid()) + ".bmp");
    ASSERT_TRUE(p.save_image(file));
    Form g("G");
    g.set_scale_mode(ScaleMode::Pixels);
    auto& q = g.add<PictureBox>("QRsav");
    // Auto-size makes the box take the loaded image's 200-pixel width.
    q.auto_size = true;
    q.load_picture(file);
    EXPECT_DOUBLE_EQ(q.width(), 200);
    q.set_scale_mode(ScaleMode::Pixels);
    EXPECT_EQ(q.point(10, 10), p.point(10, 10));
    EXPECT_THROW(q.load_picture(file.string() + ".missing"), suite::StepError);
    std::filesystem::remove(file);
    // A write that cannot happen returns false rather than throwing.
    EXPECT_FALSE(q.save_image("/nonexistent-folder/x.bmp"));
}
