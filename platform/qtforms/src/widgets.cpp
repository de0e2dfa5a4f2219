#include "widgets.hpp"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMoveEvent>
#include <QPainter>
#include <QTabBar>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include "suite/qtforms/qtforms.hpp"

namespace suite::qtforms::detail {

using namespace suite::forms;

std::vector<std::string> local_files(const QMimeData* m) {
    std::vector<std::string> out;
    if (!m || !m->hasUrls()) return out;
    for (const QUrl& u : m->urls())
        if (u.isLocalFile()) out.push_back(u.toLocalFile().toStdString());
    return out;
}

// --- a form's window ---------------------------------------------------------------------------

FormWindow::FormWindow(Form& f, SharedSync sync)
    : QWidget(nullptr, Qt::Dialog), form_(&f), sync_(std::move(sync)) {
    setProperty(kControlProperty, QVariant::fromValue(quintptr(&f)));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void FormWindow::closeEvent(QCloseEvent* e) {
    e->ignore();  // the model decides: QueryUnload may cancel and hide instead
    if (form_) form_->user_close();
}

void FormWindow::keyPressEvent(QKeyEvent* e) { e->accept(); }  // no Escape/Enter of Qt's own

void FormWindow::place(const QPoint& p) {
    if (!following_) move(p);  // following: the model is coming to where the window is
}

// The user or the window manager moved the window: the model's Left and Top follow, in
// twips. A move to where the model already is (the model's own, reported back) changes
// nothing: its Left and Top need not be whole pixels. A minimised window's place says
// nothing of where it will show again.
void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (sync_->active() || !form_ || !isVisible() || isMinimized()) return;
    const QPoint p = pos();
    const PixelRect r = form_->pixel_rect();
    if (p == QPoint(r.x, r.y)) return;
    following_ = true;
    form_->set_left(p.x() * kTwipsPerPixel);
    form_->set_top(p.y() * kTwipsPerPixel);
    following_ = false;
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (sync_->active() || !form_ || !isVisible()) return;
    form_->set_width(width() * kTwipsPerPixel);
    form_->set_height(height() * kTwipsPerPixel);
}

void FormWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (form_) form_->raise_paint();
}

// --- a picture box -----------------------------------------------------------------------------

PicWidget::PicWidget(PictureBox& p, QWidget* parent, SharedSync sync)
    : QWidget(parent), pic_(&p), sync_(std::move(sync)) {
    setAcceptDrops(true);
}

// Files dropped on a picture box reach its handler; one without a handler refuses them.
void PicWidget::dragEnterEvent(QDragEnterEvent* e) {
    if (pic_->on.files_dropped && !local_files(e->mimeData()).empty()) e->acceptProposedAction();
}

void PicWidget::dragMoveEvent(QDragMoveEvent* e) {
    if (pic_->on.files_dropped) e->acceptProposedAction();
}

void PicWidget::dropEvent(QDropEvent* e) {
    std::vector<std::string> files = local_files(e->mimeData());
    if (!pic_->on.files_dropped || files.empty()) return;
    e->acceptProposedAction();
    pic_->user_drop_files(files);
}

void PicWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, pic_->image());
    if (pic_->border_style != 0) {
        p.setPen(QColor(128, 128, 128));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PicWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!pic_->auto_redraw) pic_->raise(&Events::paint, &ArrayEvents::paint);
}

void PicWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!sync_->active()) pic_->raise(&Events::resize, &ArrayEvents::resize);
}

// --- shapes and lines --------------------------------------------------------------------------

OverlayWidget::OverlayWidget(Control& c, QWidget* parent) : QWidget(parent), c_(&c) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void OverlayWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (c_->kind() == Kind::Line) {
        auto* l = static_cast<LineControl*>(c_);
        if (l->border_style == 0) return;
        QPen pen(to_qcolor(l->border_color), std::max<int>(1, l->border_width));
        p.setPen(pen);
        QRect g = geometry();
        auto px = [&](double x, double y) {
            const Control* o = l->scale_owner();
            double ox = (o && o == l->container()) ? o->scale_origin_x() : 0;
            double oy = (o && o == l->container()) ? o->scale_origin_y() : 0;
            return QPointF((x - ox) * l->geometry_twips_x() / kTwipsPerPixel - g.x(),
                           (y - oy) * l->geometry_twips_y() / kTwipsPerPixel - g.y());
        };
        p.drawLine(px(l->x1(), l->y1()), px(l->x2(), l->y2()));
        return;
    }
    auto* s = static_cast<Shape*>(c_);
    int bw = std::max<int>(1, s->border_width);
    QRectF r = QRectF(rect()).adjusted(bw / 2.0, bw / 2.0, -bw / 2.0 - 0.5, -bw / 2.0 - 0.5);
    if (s->back_style == 1) p.fillRect(rect(), to_qcolor(s->back_color()));
    p.setBrush(s->fill_style == 0 ? QBrush(to_qcolor(s->fill_color)) : QBrush(Qt::NoBrush));
    p.setPen(s->border_style == 0 ? QPen(Qt::NoPen) : QPen(to_qcolor(s->border_color), bw));
    switch (s->shape) {
        case Shape::Type::Oval:
        case Shape::Type::Circle: p.drawEllipse(r); break;
        case Shape::Type::RoundedRectangle:
        case Shape::Type::RoundedSquare: p.drawRoundedRect(r, 6, 6); break;
        default: p.drawRect(r); break;
    }
}

// --- a log's text box --------------------------------------------------------------------------

PlainTextBox::PlainTextBox(QWidget* parent, SharedSync sync)
    : QPlainTextEdit(parent), sync_(std::move(sync)) {}

void PlainTextBox::queue_append(const TextBox& m) {
    if (m.last_append_cut()) {
        pending_ = qs(m.text());
        replace_ = true;
    } else {
        pending_ += qs(m.last_append());
    }
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] { show_appended(); });
}

void PlainTextBox::drop_appended() {
    pending_.clear();
    replace_ = false;
}

void PlainTextBox::show_appended() {
    scheduled_ = false;
    if (pending_.isEmpty() && !replace_) return;
    SyncDepth::Scope s(*sync_);
    QSignalBlocker block(this);
    if (replace_) {
        setPlainText(pending_);
    } else {
        QTextCursor fin(document());
        fin.movePosition(QTextCursor::End);
        fin.insertText(pending_);
    }
    drop_appended();
    moveCursor(QTextCursor::End);
}

// --- a tab control -----------------------------------------------------------------------------

TabWidget::TabWidget(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) {
    bar->setDrawBase(true);
}

void TabWidget::layout_bar() {
    bar->setGeometry(0, 0, width(), bar->sizeHint().height());
    bar->raise();
}

QWidget* TabWidget::page(int k) {
    while (int(pages.size()) <= k) {
        auto* p = new QWidget(this);
        p->setGeometry(rect());
        pages.push_back(p);
    }
    return pages[std::size_t(k)];
}

void TabWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    for (auto* p : pages) p->setGeometry(rect());
    layout_bar();
}

QString colour_face_sheet(const CommandButton& b) {
    if (b.back_color() & 0x80000000u) return {};
    auto css = [](Color c) { return to_qcolor(c).name(QColor::HexRgb); };
    return QString(
               "QPushButton { background-color: %1; color: %2; border: 1px solid #808080; }"
               "QPushButton:pressed, QPushButton:checked { border: 2px inset #808080; }"
               "QPushButton:disabled { color: #808080; }")
        .arg(css(b.back_color()), css(b.fore_color()));
}

}  // namespace suite::qtforms::detail
