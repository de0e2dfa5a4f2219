/*
 * Implements a picture box with its own coordinate system and a drawing surface backed by an RGB32
 * `QImage` sized to the control's pixel rectangle. Drawing calls take coordinates in the box's
 * scale units and convert them to pixels through `to_px_x`/`to_px_y`, using the scale origin and
 * twips-per-unit. Each change of scale passes the previous scale factors and origin to the form's
 * `rescale_all`. A separate loaded picture is painted under the drawing by `cls` and `fit_image`.
 * Every drawing call updates the current position even when there is no image, and then notifies
 * `Prop::Picture`.
 */
#include <cmath>
#include <numbers>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include "detail.hpp"
#include "suite/forms/form.hpp"

namespace suite::forms {

namespace {
QColor qcolor(Color c) {
    c = resolve_color(c);
    return QColor(red_of(c), green_of(c), blue_of(c));
}
Color from_qrgb(QRgb v) { return rgb(qRed(v), qGreen(v), qBlue(v)); }
constexpr int kDotsPerMeter96 = 3780;  // 96 dots per inch: 15 twips per pixel

QFont qfont(const Font& f) {
    QFont q(QString::fromStdString(f.name));
    // A size of 0 or less falls back to 8.25 points.
    q.setPointSizeF(f.size > 0 ? f.size : 8.25);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikethrough);
    return q;
}
}  // namespace

PictureBox::PictureBox(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::PictureBox, std::move(n), i, c), DrawingSurface(*this) {
    fore_ = 0;
    reset_fixed_scale();
    fit_image();
}

double PictureBox::scale_twips_x() const {
    // In fixed modes the factor depends only on the mode. In User mode it is client width in twips
    // over scale width: a 4500-twip client with scale width 100 gives 45 twips per unit. A
    // negative scale width gives a negative factor, which flips the axis.
    if (mode_ != ScaleMode::User) return twips_per_unit(mode_, false);
    double client = std::fabs(width_ * geometry_twips_x());
    return sw_ != 0 ? client / sw_ : 1.0;
}

double PictureBox::scale_twips_y() const {
    if (mode_ != ScaleMode::User) return twips_per_unit(mode_, true);
    double client = std::fabs(height_ * geometry_twips_y());
    return sh_ != 0 ? client / sh_ : 1.0;
}

void PictureBox::reset_fixed_scale() {
    // User-defined scale values survive resizing. Fixed modes recompute scale width and height
    // from the client size, with the origin at 0.
    if (mode_ == ScaleMode::User) return;
    sl_ = st_ = 0;
    sw_ = std::fabs(width_ * geometry_twips_x()) / twips_per_unit(mode_, false);
    sh_ = std::fabs(height_ * geometry_twips_y()) / twips_per_unit(mode_, true);
}

void PictureBox::apply_scale_change(double old_tx, double old_ty, double old_ox, double old_oy) {
    form_->rescale_all(this, old_tx, old_ty, old_ox, old_oy);
    notify(Prop::Style);
}

void PictureBox::set_scale_mode(ScaleMode m) {
    // The factors and origin are read before the mode changes, because `rescale_all` receives the
    // previous ones.
    double tx = scale_twips_x(), ty = scale_twips_y(), ox = sl_, oy = st_;
    mode_ = m;
    reset_fixed_scale();
    apply_scale_change(tx, ty, ox, oy);
}

void PictureBox::scale(double x1, double y1, double x2, double y2) {
    if (x2 == x1 || y2 == y1) throw StepError("empty scale for " + display_name());
    double tx = scale_twips_x(), ty = scale_twips_y(), ox = sl_, oy = st_;
    mode_ = ScaleMode::User;
    sl_ = x1, st_ = y1, sw_ = x2 - x1, sh_ = y2 - y1;
    // Defining a scale moves the current position to the new top-left corner.
    current_x = sl_, current_y = st_;
    apply_scale_change(tx, ty, ox, oy);
}

void PictureBox::scale() { set_scale_mode(ScaleMode::Twips); }

void PictureBox::set_scale_left(double v) {
    double tx = scale_twips_x(), ty = scale_twips_y(), ox = sl_, oy = st_;
    mode_ = ScaleMode::User;
    sl_ = v;
    apply_scale_change(tx, ty, ox, oy);
}
void PictureBox::set_scale_top(double v) {
    double tx = scale_twips_x(), ty = scale_twips_y(), ox = sl_, oy = st_;
    mode_ = ScaleMode::User;
    st_ = v;
    apply_scale_change(tx, ty, ox, oy);
}
void PictureBox::set_scale_width(double v) {
    // A zero width is rejected here. `scale_twips_x` would otherwise fall back to 1 twip per unit.
    if (v == 0) throw StepError("scale width 0 for " + display_name());
    double tx = scale_twips_x(), ty = scale_twips_y(), ox = sl_, oy = st_;
    mode_ = ScaleMode::User;
    sw_ = v;
    apply_scale_change(tx, ty, ox, oy);
}
void PictureBox::set_scale_height(double v) {
    if (v == 0) throw StepError("scale height 0 for " + display_name());
    double tx = scale_twips_x(), ty = scale_twips_y(), ox = sl_, oy = st_;
    mode_ = ScaleMode::User;
    sh_ = v;
    apply_scale_change(tx, ty, ox, oy);
}

void PictureBox::on_geometry_changed() {
    reset_fixed_scale();
    fit_image();
}

void PictureBox::fit_image() {
    PixelRect r = Control::pixel_rect();
    int w = std::max(r.w, 0), h = std::max(r.h, 0);
    // The image is rebuilt only when the size changes.
    if (!image_.isNull() && image_.width() == w && image_.height() == h) return;
    QImage n(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    n.setDotsPerMeterX(kDotsPerMeter96);
    n.setDotsPerMeterY(kDotsPerMeter96);
    // Growing pads with the back color. Shrinking clips at the right and bottom, because the old
    // drawing (or, without one, the picture) is copied at the origin.
    n.fill(qcolor(back_));
    if (!image_.isNull()) {
        QPainter p(&n);
        p.drawImage(0, 0, image_);
    } else if (!picture_.isNull()) {
        QPainter p(&n);
        p.drawImage(0, 0, picture_);
    }
    image_ = n;
    // A zero-sized control keeps a null image, which makes the drawing calls return early.
    if (w == 0 || h == 0) image_ = QImage();
}

// Example: x = 50 with scale left 0 at 45 twips per unit is 2250 twips, divided by
// `kTwipsPerPixel`.
double PictureBox::to_px_x(double x) const { return (x - sl_) * scale_twips_x() / kTwipsPerPixel; }
double PictureBox::to_px_y(double y) const { return (y - st_) * scale_twips_y() / kTwipsPerPixel; }

void PictureBox::set_back_color(Color c) {
    Control::set_back_color(c);
    // Changing the back color erases everything drawn.
    cls();
}

void DrawingSurface::cls() {
    if (!image_.isNull()) {
        image_.fill(qcolor(box_.back_color()));
        if (!picture_.isNull()) {
            QPainter p(&image_);
            p.drawImage(0, 0, picture_);
        }
    }
    // Clearing also returns the current position to the scale origin.
    current_x = box_.scale_left();
    current_y = box_.scale_top();
    box_.notify(Prop::Picture);
}

namespace {
struct Pen {
    QPen pen;
    bool visible = true;
};
Pen make_pen(Color c, int width, int style) {
    Pen p;
    p.pen = QPen(qcolor(c));
    p.pen.setWidth(std::max(1, width));
    // Pens of width 1 or less are cosmetic, so they stay one pixel wide regardless of any painter
    // transform.
    p.pen.setCosmetic(width <= 1);
    switch (style) {
        case 1: p.pen.setStyle(Qt::DashLine); break;
        case 2: p.pen.setStyle(Qt::DotLine); break;
        case 3: p.pen.setStyle(Qt::DashDotLine); break;
        case 4: p.pen.setStyle(Qt::DashDotDotLine); break;
        // Style 5 draws nothing. Styles 1 to 4 are dash patterns, and any other code is solid.
        case 5: p.visible = false; break;
        default: p.pen.setStyle(Qt::SolidLine); break;
    }
    if (width > 1) p.pen.setStyle(Qt::SolidLine);  // wide pens draw solid, as the originals did
    return p;
}
}  // namespace

void DrawingSurface::line(double x1, double y1, double x2, double y2, std::optional<Color> color) {
    // The position moves to the end point before the null-image check, so `line_to` chains work on
    // an empty box.
    current_x = x2, current_y = y2;
    if (image_.isNull()) return;
    Pen pen = make_pen(color.value_or(box_.fore_color()), draw_width, draw_style);
    if (pen.visible) {
        QPainter p(&image_);
        p.setPen(pen.pen);
        p.drawLine(QPoint(int(std::lround(box_.to_px_x(x1))), int(std::lround(box_.to_px_y(y1)))),
                   QPoint(int(std::lround(box_.to_px_x(x2))), int(std::lround(box_.to_px_y(y2)))));
    }
    box_.notify(Prop::Picture);
}

void DrawingSurface::line_to(double x2, double y2, std::optional<Color> color) {
    line(current_x, current_y, x2, y2, color);
}

void DrawingSurface::box(double x1, double y1, double x2, double y2, std::optional<Color> color,
                         bool filled) {
    current_x = x2, current_y = y2;
    if (image_.isNull()) return;
    QPoint a(int(std::lround(box_.to_px_x(x1))), int(std::lround(box_.to_px_y(y1))));
    QPoint b(int(std::lround(box_.to_px_x(x2))), int(std::lround(box_.to_px_y(y2))));
    // `normalized` lets the corners come in either order.
    QRect r = QRect(a, b).normalized();
    Color c = color.value_or(box_.fore_color());
    QPainter p(&image_);
    if (filled) {
        p.fillRect(r, qcolor(c));
    } else {
        // Fill style 0 fills with the fill color before the outline. A filled box uses the line
        // color for the whole rectangle instead.
        if (fill_style == 0) p.fillRect(r, qcolor(fill_color));
        Pen pen = make_pen(c, draw_width, draw_style);
        if (pen.visible) {
            p.setPen(pen.pen);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topRight(), r.bottomRight());
            p.drawLine(r.bottomRight(), r.bottomLeft());
            p.drawLine(r.bottomLeft(), r.topLeft());
        }
    }
    p.end();
    box_.notify(Prop::Picture);
}

void DrawingSurface::pset(double x, double y, std::optional<Color> color) {
    current_x = x, current_y = y;
    if (image_.isNull()) return;
    int px = int(std::lround(box_.to_px_x(x))), py = int(std::lround(box_.to_px_y(y)));
    QColor q = qcolor(color.value_or(box_.fore_color()));
    // A thin point sets one pixel, and only if it is inside the image. Wider points paint a disc
    // of diameter `draw_width` centred on the pixel's middle.
    if (draw_width <= 1) {
        if (image_.valid(px, py)) image_.setPixel(px, py, q.rgb());
    } else {
        QPainter p(&image_);
        p.setPen(Qt::NoPen);
        p.setBrush(q);
        double r = draw_width / 2.0;
        p.drawEllipse(QPointF(px + 0.5, py + 0.5), r, r);
    }
    box_.notify(Prop::Picture);
}

int64_t DrawingSurface::point(double x, double y) const {
    double fx = box_.to_px_x(x), fy = box_.to_px_y(y);
    // Non-finite coordinates, points outside the image and a missing image all return -1.
    if (!std::isfinite(fx) || !std::isfinite(fy)) return -1;
    long px = std::lround(fx), py = std::lround(fy);
    if (image_.isNull() || px < 0 || py < 0 || px >= image_.width() || py >= image_.height())
        return -1;
    return from_qrgb(image_.pixel(int(px), int(py)));
}

void DrawingSurface::circle(double x, double y, double radius, std::optional<Color> color,
                            std::optional<double> start, std::optional<double> end, double aspect) {
    current_x = x, current_y = y;
    if (image_.isNull()) return;
    // The radius uses the horizontal scale for both axes.
    double r = std::fabs(radius * box_.scale_twips_x() / kTwipsPerPixel);
    double rx = r, ry = r;
    // An aspect up to 1 shrinks the vertical radius. Above 1 it shrinks the horizontal one: radius
    // 40 with aspect 2 gives rx 20 and ry 40.
    if (aspect <= 1.0)
        ry = r * std::fabs(aspect);
    else
        rx = r / aspect;
    QPointF c(std::lround(box_.to_px_x(x)), std::lround(box_.to_px_y(y)));
    Pen pen = make_pen(color.value_or(box_.fore_color()), draw_width, draw_style);
    QPainter p(&image_);
    p.setPen(pen.visible ? pen.pen : QPen(Qt::NoPen));
    p.setBrush(fill_style == 0 ? QBrush(qcolor(fill_color)) : QBrush(Qt::NoBrush));
    if (!start && !end) {
        p.drawEllipse(c, rx, ry);
    } else {
        double a0 = std::fabs(start.value_or(0)),
               a1 = std::fabs(end.value_or(2 * std::numbers::pi));
        double span = a1 - a0;
        // A wrapped range is made positive: start 3π/2 and end π/2 give -π, so +2π gives a span of
        // π.
        if (span <= 0) span += 2 * std::numbers::pi;
        QRectF box(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
        // Qt takes angles in sixteenths of a degree, so π/2 becomes 1440.
        int s16 = int(std::lround(a0 * 180 / std::numbers::pi * 16)),
            n16 = int(std::lround(span * 180 / std::numbers::pi * 16));
        // A negative start or end draws a pie with radii. Otherwise only the arc is drawn.
        if (start.value_or(0) < 0 || end.value_or(0) < 0)
            p.drawPie(box, s16, n16);
        else
            p.drawArc(box, s16, n16);
    }
    p.end();
    box_.notify(Prop::Picture);
}

void DrawingSurface::print(const std::string& text, bool stay) {
    ensure_gui();
    QFont f = qfont(box_.font());
    QString s = QString::fromStdString(text);
    double w = 0, h = 0;
    if (!image_.isNull()) {
        QPainter p(&image_);
        p.setFont(f);
        QFontMetricsF fm(f, &image_);
        w = fm.horizontalAdvance(s);
        h = fm.height();
        QPointF at(box_.to_px_x(current_x), box_.to_px_y(current_y));
        if (!font_transparent) p.fillRect(QRectF(at, QSizeF(w, h)), qcolor(box_.back_color()));
        p.setPen(qcolor(box_.fore_color()));
        // The current y is the top of the text, so the baseline is placed one ascent lower.
        p.drawText(QPointF(at.x(), at.y() + fm.ascent()), s);
    }
    // `stay` advances x by the text width in scale units. Otherwise the position moves to the
    // start of the next line. With no image, width and height are 0, so the new line does not move
    // y.
    if (stay)
        current_x += w * kTwipsPerPixel / box_.scale_twips_x();
    else {
        current_x = box_.scale_left();
        current_y += h * kTwipsPerPixel / box_.scale_twips_y();
    }
    box_.notify(Prop::Picture);
}

double DrawingSurface::text_width(const std::string& text) const {
    ensure_gui();
    // A 1x1 probe at the same 96-dpi resolution as the drawing image gives matching font metrics
    // without needing an image.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(kDotsPerMeter96);
    probe.setDotsPerMeterY(kDotsPerMeter96);
    QFontMetricsF fm(qfont(box_.font()), &probe);
    return fm.horizontalAdvance(QString::fromStdString(text)) * kTwipsPerPixel /
           box_.scale_twips_x();
}

double DrawingSurface::text_height(const std::string&) const {
    ensure_gui();
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(kDotsPerMeter96);
    probe.setDotsPerMeterY(kDotsPerMeter96);
    QFontMetricsF fm(qfont(box_.font()), &probe);
    // The text is ignored. The height is one line of the font, kept positive under a flipped
    // vertical scale.
    return fm.height() * kTwipsPerPixel / std::fabs(box_.scale_twips_y());
}

void PictureBox::set_picture(const QImage& img) {
    // Converting to RGB32 matches the drawing image's format.
    picture_ = img.isNull() ? QImage() : img.convertToFormat(QImage::Format_RGB32);
    if (auto_size && !picture_.isNull()) {
        // Auto-size converts the picture's pixel size into the box's geometry units.
        double w = picture_.width() * kTwipsPerPixel / geometry_twips_x();
        double h = picture_.height() * kTwipsPerPixel / geometry_twips_y();
        width_ = std::fabs(w), height_ = std::fabs(h);
        reset_fixed_scale();
        // The drawing is dropped before refitting so that `fit_image` copies only the picture.
        // `cls` then repaints it over the back color.
        image_ = QImage();
        fit_image();
        notify(Prop::Geometry);
    }
    cls();
}

void PictureBox::load_picture(const std::filesystem::path& p) {
    // An empty path clears the picture. A file that cannot be read throws, and the current picture
    // is kept.
    if (p.empty()) {
        set_picture(QImage());
        return;
    }
    QImage img;
    if (!img.load(QString::fromStdString(p.string())))
        throw StepError("cannot read picture " + p.string());
    set_picture(img);
}

namespace {
bool save(const QImage& img, const std::filesystem::path& p, const char* format, int quality) {
    if (img.isNull()) return false;
    std::string ext = p.extension().string();
    for (auto& ch : ext) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    const char* fmt = format;
    // An explicit format wins. Otherwise the extension is matched case-insensitively: .jpg and
    // .jpeg save as JPG, .png as PNG, and anything else as BMP.
    if (!fmt) fmt = (ext == ".JPG" || ext == ".JPEG") ? "JPG" : ext == ".PNG" ? "PNG" : "BMP";
    return img.save(QString::fromStdString(p.string()), fmt, quality);
}
}  // namespace

bool DrawingSurface::save_image(const std::filesystem::path& p, const char* format,
                                int quality) const {
    return save(image_, p, format, quality);
}

bool DrawingSurface::save_picture(const std::filesystem::path& p, const char* format) const {
    // Quality -1 passes Qt's default for the picture.
    return save(picture_, p, format, -1);
}

}  // namespace suite::forms
