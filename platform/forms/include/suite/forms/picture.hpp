// A picture box: a container with its own scale and a persistent drawing image.
#pragma once
#include <filesystem>
#include <optional>

#include <QImage>

#include "suite/forms/control.hpp"

namespace suite::forms {

class PictureBox;

// What a picture box draws on, in the box's scale: its image (the background picture with the
// drawing over it), the pen, the fill, the current point, and the drawing calls. A routine that
// only draws may be handed the surface rather than the box.
class DrawingSurface {
public:
    DrawingSurface(const DrawingSurface&) = delete;
    DrawingSurface& operator=(const DrawingSurface&) = delete;

    // Drawing state.
    int16_t draw_width = 1;
    int16_t draw_style =
        0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 transparent, 6 inside solid
    int16_t fill_style = 1;  // 0 solid, 1 transparent
    Color fill_color = 0;
    bool font_transparent = true;
    double current_x = 0, current_y = 0;

    // Drawing, in the box's scale; the colour defaults to the box's ForeColor.
    void cls();
    void line(double x1, double y1, double x2, double y2, std::optional<Color> color = {});
    void line_to(double x2, double y2, std::optional<Color> color = {});  // from CurrentX/Y
    void box(double x1, double y1, double x2, double y2, std::optional<Color> color = {},
             bool filled = false);
    void pset(double x, double y, std::optional<Color> color = {});
    // The colour of the pixel at (x, y), -1 outside the image.
    int64_t point(double x, double y) const;
    // Circle or arc: radius in horizontal units; angles in radians (counter-clockwise from
    // the right); aspect = height / width.
    void circle(double x, double y, double radius, std::optional<Color> color = {},
                std::optional<double> start = {}, std::optional<double> end = {},
                double aspect = 1.0);
    // Text at CurrentX/CurrentY (top-left) in the box's font; then CurrentX goes back to
    // ScaleLeft and CurrentY down one line, unless `stay` keeps it at the end of the text.
    void print(const std::string& text, bool stay = false);
    double text_width(const std::string& text) const;
    double text_height(const std::string& text) const;

    // Picture: the background picture; the image holds it plus the drawing.
    const QImage& picture() const { return picture_; }
    const QImage& image() const { return image_; }
    QImage& image_for_drawing() { return image_; }
    int client_px_w() const { return image_.width(); }
    int client_px_h() const { return image_.height(); }
    // Writes the image (drawing included); format from the extension, "BMP" by default.
    // False when it cannot be written.
    bool save_image(const std::filesystem::path& p, const char* format = nullptr,
                    int quality = -1) const;
    bool save_picture(const std::filesystem::path& p, const char* format = nullptr) const;

protected:
    // The box whose scale, colours and font the drawing takes, and which shows the image.
    explicit DrawingSurface(PictureBox& box) : box_(box) {}
    ~DrawingSurface() = default;
    QImage picture_, image_;

private:
    PictureBox& box_;
};

// A picture box: a container with its own scale, drawn on as a DrawingSurface.
class PictureBox : public Control, public DrawingSurface {
public:
    PictureBox(Form& f, std::string n, int i, Control* c);
    bool is_container() const override { return true; }
    bool can_focus() const override { return true; }

    // Scale: a fixed mode, or a user scale set by scale() or the four Scale properties.
    ScaleMode scale_mode() const { return mode_; }
    void set_scale_mode(ScaleMode m);
    void scale(double x1, double y1, double x2, double y2);  // user scale, corners
    void scale();                                            // back to twips
    double scale_left() const { return sl_; }
    double scale_top() const { return st_; }
    double scale_width() const { return sw_; }
    double scale_height() const { return sh_; }
    void set_scale_left(double v);
    void set_scale_top(double v);
    void set_scale_width(double v);  // StepError for 0
    void set_scale_height(double v);
    bool has_scale() const override { return true; }
    double scale_twips_x() const override;
    double scale_twips_y() const override;
    double scale_origin_x() const override { return sl_; }
    double scale_origin_y() const override { return st_; }

    bool auto_redraw = true, auto_size = false;
    int16_t border_style = 1;
    void set_back_color(Color c) override;  // clears the drawing
    void refresh() { notify(Prop::Picture); }

    void set_picture(const QImage& img);  // auto_size fits the box to it
    void load_picture(
        const std::filesystem::path& p);  // StepError when unreadable; empty path clears

    // Pixel position of a point of the scale.
    double to_px_x(double x) const;
    double to_px_y(double y) const;

protected:
    void on_geometry_changed() override;

private:
    void fit_image();
    void reset_fixed_scale();
    void apply_scale_change(double old_tx, double old_ty, double old_ox, double old_oy);
    ScaleMode mode_ = ScaleMode::Twips;
    double sl_ = 0, st_ = 0, sw_ = 0, sh_ = 0;
};

}  // namespace suite::forms
