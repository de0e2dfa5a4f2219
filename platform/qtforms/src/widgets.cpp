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
#include <QWindow>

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

namespace {
constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// A window's state as its model's: minimised whatever it will show again as, maximised
// (full screen too), else normal.
int16_t model_state(Qt::WindowStates s) {
    if (s & Qt::WindowMinimized) return 1;
    return (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? 2 : 0;
}
}  // namespace

// Only what the model changed since the window last showed it or told it is put on the
// window: a report of the window system's still on its way to the model is not undone.
void FormWindow::show_model() {
    if (!form_ || following_) return;  // following: what the handlers change is shown after
    const Form& f = *form_;
    const PixelRect r = f.pixel_rect();
    // A maximised or minimised window's place and size are the window system's; a window
    // about to be maximised first takes its model's, which it goes back to when restored.
    if (!(windowState() & kNotNormal)) {
        if (r.w != shown_.w || r.h != shown_.h) {
            if (f.border_style == 2)
                resize(r.w, r.h);
            else
                setFixedSize(r.w, r.h);
        }
        if ((r.x != shown_.x || r.y != shown_.y) && (f.left() != 0 || f.top() != 0)) move(r.x, r.y);
        normal_ = QRect(pos(), size());
    }
    shown_ = r;
    if (f.window_state() != shown_state_) show_state(f.window_state());
    shown_state_ = f.window_state();
}

// As showNormal, showMinimized and showMaximized, without showing a hidden window. A window
// already in that state is left alone: a minimised window maximised before stays so.
void FormWindow::show_state(int16_t s) {
    const Qt::WindowStates now = windowState() & ~Qt::WindowActive;
    if (model_state(now) == s) return;
    if (s == 1)
        setWindowState(now | Qt::WindowMinimized);
    else if (s == 2)
        setWindowState((now & ~(Qt::WindowMinimized | Qt::WindowFullScreen)) | Qt::WindowMaximized);
    else
        setWindowState(now & ~kNotNormal);
}

// The window system reports a change in several events (the state, the place, the size), in
// an order of its own: the model is told once they are all in, so that its handlers never
// see a maximised window's size with the state before.
void FormWindow::follow_later() {
    if (sync_->active() || !form_ || follow_queued_) return;
    follow_queued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { follow(); }, Qt::QueuedConnection);
}

// The model's WindowState, Left, Top, Width and Height (twips) become the window's at once,
// with one Resize. What the model already holds (its own changes, reported back) changes
// nothing: its numbers need not be whole pixels. A minimised window's place and size say
// nothing of where it will show again.
void FormWindow::follow() {
    follow_queued_ = false;
    if (!form_ || !isVisible()) return;
    const int16_t s = model_state(windowState());
    const PixelRect r = form_->pixel_rect();
    const bool moved = s != 1 && pos() != QPoint(r.x, r.y);
    const bool sized = s != 1 && size() != QSize(r.w, r.h);
    if (s == form_->window_state() && !moved && !sized) return;
    shown_state_ = s;
    shown_ = PixelRect{moved ? x() : r.x, moved ? y() : r.y, sized ? width() : r.w,
                       sized ? height() : r.h};
    following_ = true;
    form_->user_window(s, moved ? x() * kTwipsPerPixel : form_->left(),
                       moved ? y() * kTwipsPerPixel : form_->top(),
                       sized ? width() * kTwipsPerPixel : form_->width(),
                       sized ? height() * kTwipsPerPixel : form_->height());
    following_ = false;
    if (s == 0) normal_ = QRect(pos(), size());
    // What the handlers changed meanwhile.
    SyncDepth::Scope sync(*sync_);
    show_model();
}

// Qt may make the window anew (a GL child's surface): the new one starts normal, and is put
// back in the widget's state before it shows. Made at the widget's present size, a maximised
// window would be taken by the window manager for a normal one that large: it is given the
// place and size it had when normal, which it goes back to when restored.
bool FormWindow::event(QEvent* e) {
    if (e->type() == QEvent::WinIdChange && windowHandle()) {
        QWindow& w = *windowHandle();
        const Qt::WindowStates s = windowState() & ~Qt::WindowActive;
        if (w.windowStates() != s) {
            if ((s & (Qt::WindowMaximized | Qt::WindowFullScreen)) && normal_.isValid()) {
                w.resize(normal_.size());
                if (testAttribute(Qt::WA_Moved)) w.setFramePosition(normal_.topLeft());
            }
            w.setWindowStates(s);
        }
    }
    return QWidget::event(e);
}

void FormWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isVisible()) follow_later();
}

void FormWindow::closeEvent(QCloseEvent* e) {
    e->ignore();  // the model decides: QueryUnload may cancel and hide instead
    // What the window system has just said is told first: the close sees the window as the
    // user left it.
    if (follow_queued_) follow();
    if (form_) form_->user_close();
}

void FormWindow::keyPressEvent(QKeyEvent* e) { e->accept(); }  // no Escape/Enter of Qt's own

void FormWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (isVisible()) follow_later();
}

void FormWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isVisible()) follow_later();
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
