#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextCursor>
#include <QTableWidget>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "suite/qtforms/qtforms.hpp"
#include "suite/textfile.hpp"

namespace suite::qtforms {

using namespace suite::forms;

namespace {

const char* kCtl = "suite_control";

Control* control_of(const QObject* o) {
    for (; o; o = o->parent()) {
        QVariant v = o->property(kCtl);
        if (v.isValid()) return reinterpret_cast<Control*>(v.value<quintptr>());
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) break;
    }
    return nullptr;
}

// Model-to-widget updates run under this flag: widget signals they cause are not user acts.
int g_syncing = 0;
struct Syncing {
    Syncing() { ++g_syncing; }
    ~Syncing() { --g_syncing; }
};

QString qs(const std::string& s) { return QString::fromStdString(s); }

// --- widgets of our own ------------------------------------------------------------------------

std::vector<std::string> local_files(const QMimeData* m) {
    std::vector<std::string> out;
    if (!m || !m->hasUrls()) return out;
    for (const QUrl& u : m->urls())
        if (u.isLocalFile()) out.push_back(u.toLocalFile().toStdString());
    return out;
}

class FormWindow : public QWidget {
public:
    explicit FormWindow(Form& f) : QWidget(nullptr, Qt::Dialog), form_(&f) {
        setProperty(kCtl, QVariant::fromValue(quintptr(&f)));
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    Form* form_;

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();  // the model decides: QueryUnload may cancel and hide instead
        if (form_) form_->user_close();
    }
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }  // no Escape/Enter of Qt's own
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (g_syncing || !form_ || !isVisible()) return;
        form_->set_width(width() * kTwipsPerPixel);
        form_->set_height(height() * kTwipsPerPixel);
    }
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (form_) form_->raise_paint();
    }
};

class PicWidget : public QWidget {
public:
    PicWidget(PictureBox& p, QWidget* parent) : QWidget(parent), pic_(&p) { setAcceptDrops(true); }
    PictureBox* pic_;

protected:
    // Files dropped on a picture box reach its handler; one without a handler refuses them.
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (pic_->on.files_dropped && !local_files(e->mimeData()).empty())
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (pic_->on.files_dropped) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        std::vector<std::string> files = local_files(e->mimeData());
        if (!pic_->on.files_dropped || files.empty()) return;
        e->acceptProposedAction();
        pic_->user_drop_files(files);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, pic_->image());
        if (pic_->border_style != 0) {
            p.setPen(QColor(128, 128, 128));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (!pic_->auto_redraw) pic_->raise(&Events::paint, &ArrayEvents::paint);
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (!g_syncing) pic_->raise(&Events::resize, &ArrayEvents::resize);
    }
};

// Shapes and lines: drawn over their container, never taking the mouse.
class OverlayWidget : public QWidget {
public:
    OverlayWidget(Control& c, QWidget* parent) : QWidget(parent), c_(&c) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    Control* c_;

protected:
    void paintEvent(QPaintEvent*) override {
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
};

// A multi-line text box. Text appended to its model (a log) is shown once the running
// handler is over: a handler that adds a thousand lines costs the widget one insertion and
// one layout, not a thousand; the whole text is set anew only when the model cut its oldest
// lines meanwhile.
class PlainTextBox : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    void queue_append(const TextBox& m) {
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
    // The whole text is being set from the model: what waited is part of it.
    void drop_appended() {
        pending_.clear();
        replace_ = false;
    }

private:
    void show_appended() {
        scheduled_ = false;
        if (pending_.isEmpty() && !replace_) return;
        Syncing s;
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
    QString pending_;
    bool replace_ = false, scheduled_ = false;
};

// A tab control: a tab bar over stacked pages, each page covering the whole control so that
// controls on it keep the control's coordinates.
class TabWidget : public QWidget {
public:
    explicit TabWidget(QWidget* parent) : QWidget(parent), bar(new QTabBar(this)) {
        bar->setDrawBase(true);
    }
    QTabBar* bar;
    // The bar's height comes from its tabs, which arrive after the control is placed and
    // may be removed later: it is laid out again whenever they change.
    void layout_bar() {
        bar->setGeometry(0, 0, width(), bar->sizeHint().height());
        bar->raise();
    }
    std::vector<QWidget*> pages;
    QWidget* page(int k) {
        while (int(pages.size()) <= k) {
            auto* p = new QWidget(this);
            p->setGeometry(rect());
            pages.push_back(p);
        }
        return pages[std::size_t(k)];
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        for (auto* p : pages) p->setGeometry(rect());
        layout_bar();
    }
};

// A button given a colour of its own shows that colour flat: the style's face would shade it
// (a pure red came out pink). Buttons on the system face keep the style's look.
QString colour_face_sheet(const CommandButton& b) {
    if (b.back_color() & 0x80000000u) return {};
    auto css = [](Color c) { return to_qcolor(c).name(QColor::HexRgb); };
    return QString(
               "QPushButton { background-color: %1; color: %2; border: 1px solid #808080; }"
               "QPushButton:pressed, QPushButton:checked { border: 2px inset #808080; }"
               "QPushButton:disabled { color: #808080; }")
        .arg(css(b.back_color()), css(b.fore_color()));
}

// --- the view of one form -------------------------------------------------------------------

class QtFormView : public FormView {
public:
    explicit QtFormView(Form& f) : form_(f), window_(new FormWindow(f)) {
        widgets_[&f] = window_;
        sync_form();
        // A container's widget before what it holds: a control moved into a container made
        // after it comes later in the form's order.
        std::unordered_set<const Control*> faits;
        std::function<void(Control&)> ajouter = [&](Control& c) {
            if (!faits.insert(&c).second) return;
            if (Control* k = c.container(); k && k != &f) ajouter(*k);
            control_added(c);
        };
        for (Control* c : f.controls()) ajouter(*c);
    }
    ~QtFormView() override {
        // The models go before the widgets (which are deleted later): cut every path back.
        for (auto& [c, w] : widgets_)
            if (w) {
                w->setProperty(kCtl, QVariant());
                w->blockSignals(true);
            }
        if (window_) {
            window_->form_ = nullptr;
            window_->hide();
            window_->deleteLater();
        }
    }
    void control_added(Control& c) override;
    void control_removed(Control& c) override;
    void control_changed(Control& c, Prop p) override {
        if (&c == &form_)
            sync_form();
        else
            sync(c, p);
    }
    QWidget* widget(const Control& c) const {
        auto it = widgets_.find(&c);
        return it == widgets_.end() ? nullptr : it->second.data();
    }
    FormWindow* window() const { return window_; }

private:
    QWidget* client_of(Control& c);
    void sync(Control& c, Prop p);
    void sync_form();
    Form& form_;
    QPointer<FormWindow> window_;
    std::unordered_map<const Control*, QPointer<QWidget>> widgets_;
};

QWidget* QtFormView::client_of(Control& c) {
    Control* k = c.container();
    QWidget* w = k ? widget(*k) : nullptr;
    if (!w) return window_;
    if (k->kind() == Kind::TabControl && c.page() != -1)
        return static_cast<TabWidget*>(w)->page(std::max(0, c.page()));
    return w;
}

void QtFormView::control_added(Control& c) {
    QWidget* parent = client_of(c);
    QWidget* w = nullptr;
    Control* cp = &c;
    switch (c.kind()) {
        case Kind::Label: w = new QLabel(parent); break;
        case Kind::TextBox: {
            auto& t = static_cast<TextBox&>(c);
            if (t.multi_line()) {
                auto* e = new PlainTextBox(parent);
                QObject::connect(e, &QPlainTextEdit::textChanged, e, [cp, e] {
                    if (!g_syncing)
                        static_cast<TextBox*>(cp)->set_text(e->toPlainText().toStdString());
                });
                w = e;
            } else {
                auto* e = new QLineEdit(parent);
                QObject::connect(e, &QLineEdit::textEdited, e, [cp, e](const QString& s) {
                    if (g_syncing) return;
                    auto* t = static_cast<TextBox*>(cp);
                    t->set_selection_from_view(e->cursorPosition(),
                                               0);  // the caret stays where typing left it
                    t->set_text(s.toStdString());
                });
                QObject::connect(e, &QLineEdit::cursorPositionChanged, e, [cp, e](int, int) {
                    if (g_syncing) return;
                    int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
                    static_cast<TextBox*>(cp)->set_selection_from_view(
                        s, int(e->selectedText().size()));
                });
                w = e;
            }
            break;
        }
        case Kind::CommandButton: {
            auto* b = new QPushButton(parent);
            b->setAutoDefault(false);
            b->setDefault(false);
            QObject::connect(b, &QPushButton::clicked, b, [this, cp, b] {
                if (g_syncing) return;
                QPointer<QPushButton> alive(b);
                cp->user_click();
                // Qt toggled the button itself: it shows the model's state, which a grouped
                // button already down keeps.
                if (!alive || !b->isCheckable()) return;
                Syncing s;
                b->setChecked(static_cast<CommandButton*>(cp)->value());
            });
            w = b;
            break;
        }
        case Kind::CheckBox: {
            auto* b = new QCheckBox(parent);
            QObject::connect(b, &QCheckBox::clicked, b, [cp] {
                if (!g_syncing) cp->user_click();
            });
            w = b;
            break;
        }
        case Kind::OptionButton: {
            auto* b = new QRadioButton(parent);
            b->setAutoExclusive(false);
            QObject::connect(b, &QRadioButton::clicked, b, [cp] {
                if (!g_syncing) cp->user_click();
            });
            w = b;
            break;
        }
        case Kind::ComboBox: {
            auto* b = new QComboBox(parent);
            QObject::connect(b, &QComboBox::activated, b, [cp](int i) {
                if (!g_syncing) static_cast<ComboBox*>(cp)->set_list_index(i);
            });
            QObject::connect(b, &QComboBox::editTextChanged, b, [cp](const QString& s) {
                auto* m = static_cast<ComboBox*>(cp);
                if (!g_syncing && m->style() != ComboBox::Style::DropDownList)
                    m->set_text(s.toStdString());
            });
            w = b;
            break;
        }
        case Kind::ListBox:
        case Kind::FileListBox: {
            auto* l = new QListWidget(parent);
            QObject::connect(l, &QListWidget::currentRowChanged, l, [cp](int r) {
                auto* m = static_cast<ListBox*>(cp);
                if (!g_syncing && m->multi_select == 0 && m->style == 0 && r < m->list_count())
                    m->set_list_index(r);
            });
            QObject::connect(l, &QListWidget::itemChanged, l, [cp, l](QListWidgetItem* it) {
                auto* m = static_cast<ListBox*>(cp);
                if (!g_syncing && m->style == 1)
                    m->set_selected(l->row(it), it->checkState() == Qt::Checked);
            });
            QObject::connect(l, &QListWidget::itemSelectionChanged, l, [cp, l] {
                auto* m = static_cast<ListBox*>(cp);
                if (g_syncing || m->multi_select == 0 || m->style == 1) return;
                for (int r = 0; r < l->count() && r < m->list_count(); ++r)
                    m->set_selected(r, l->item(r)->isSelected());
            });
            w = l;
            break;
        }
        case Kind::Frame: w = new QGroupBox(parent); break;
        case Kind::Panel: {
            auto* l = new QLabel(parent);
            l->setFrameStyle(QFrame::Panel | QFrame::Raised);
            w = l;
            break;
        }
        case Kind::PictureBox: w = new PicWidget(static_cast<PictureBox&>(c), parent); break;
        case Kind::Image: w = new QLabel(parent); break;
        case Kind::Shape:
        case Kind::Line: w = new OverlayWidget(c, parent); break;
        case Kind::Slider: {
            auto* s = new QSlider(Qt::Horizontal, parent);
            QObject::connect(s, &QSlider::valueChanged, s, [cp, s](int v) {
                if (g_syncing) return;
                auto* m = static_cast<Slider*>(cp);
                s->isSliderDown() ? m->user_scroll(v) : m->set_value(v);
            });
            w = s;
            break;
        }
        case Kind::ProgressBar: w = new QProgressBar(parent); break;
        case Kind::FlexGrid: {
            auto* t = new QTableWidget(parent);
            t->horizontalHeader()->hide();
            t->verticalHeader()->hide();
            t->setEditTriggers(QAbstractItemView::NoEditTriggers);
            QObject::connect(t, &QTableWidget::cellClicked, t, [cp](int r, int col) {
                if (!g_syncing) static_cast<FlexGrid*>(cp)->user_click_cell(r, col);
            });
            w = t;
            break;
        }
        case Kind::TabControl: {
            auto* t = new TabWidget(parent);
            QObject::connect(t->bar, &QTabBar::currentChanged, t, [cp](int i) {
                if (!g_syncing && i >= 0) static_cast<TabControl*>(cp)->set_tab(i);
            });
            w = t;
            break;
        }
        case Kind::Form:
        case Kind::Timer:
        case Kind::Menu:
        case Kind::CommonDialog: return;
    }
    w->setProperty(kCtl, QVariant::fromValue(quintptr(&c)));
    // A control's mouse and wheel events are its own: one it leaves does not travel on to
    // its container or the form, which would take it for a move over their background.
    w->setAttribute(Qt::WA_NoMousePropagation);
    if (!c.can_focus()) w->setFocusPolicy(Qt::NoFocus);
    widgets_[&c] = w;
    sync(c, Prop::Other);
}

void QtFormView::control_removed(Control& c) {
    auto it = widgets_.find(&c);
    if (it == widgets_.end()) return;
    if (QWidget* w = it->second) {
        w->setProperty(kCtl, QVariant());
        w->hide();
        w->deleteLater();
    }
    widgets_.erase(it);
}

void QtFormView::sync_form() {
    if (!window_) return;
    Syncing s;
    Form& f = form_;
    window_->setWindowTitle(qs(f.caption()));
    PixelRect r = f.pixel_rect();
    if (f.border_style == 2)
        window_->resize(r.w, r.h);
    else
        window_->setFixedSize(r.w, r.h);
    if (f.left() != 0 || f.top() != 0) window_->move(r.x, r.y);
    window_->setFont(to_qfont(f.font()));
    QPalette pal = window_->palette();
    pal.setColor(QPalette::Window, to_qcolor(f.back_color()));
    window_->setPalette(pal);
    window_->setEnabled(f.enabled());
    if (f.mouse_pointer() == MousePointer::Hourglass)
        window_->setCursor(Qt::WaitCursor);
    else
        window_->unsetCursor();
    Qt::WindowFlags fl = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (f.control_box) fl |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (f.min_button) fl |= Qt::WindowMinimizeButtonHint;
    if (f.max_button) fl |= Qt::WindowMaximizeButtonHint;
    if (window_->windowFlags() != fl) window_->setWindowFlags(fl);
    bool vis = f.visible() && f.loaded();
    if (vis && !window_->isVisible())
        window_->setWindowModality(f.is_modal() ? Qt::ApplicationModal : Qt::NonModal);
    if (vis != window_->isVisible()) window_->setVisible(vis);
    if (vis && f.active_control())
        if (QWidget* w = widget(*f.active_control()); w && !w->hasFocus()) w->setFocus();
}

void QtFormView::sync(Control& c, Prop p) {
    QWidget* w = widget(c);
    if (!w) return;
    if (auto* e = dynamic_cast<PlainTextBox*>(w); e && p == Prop::Append) {
        // Only a log's end changed: what was added goes in at the end, at the cost of its own
        // length.
        e->queue_append(static_cast<TextBox&>(c));
        return;
    }
    Syncing s;
    QSignalBlocker block(w);
    PixelRect r = c.pixel_rect();
    w->setGeometry(r.x, r.y, r.w, r.h);
    w->setVisible(c.visible() && c.page() != -2);
    w->setEnabled(c.enabled());
    w->setToolTip(qs(c.tool_tip()));
    w->setFont(to_qfont(c.font()));
    QPalette pal = w->palette();
    QColor fore = to_qcolor(c.fore_color()), back = to_qcolor(c.back_color());
    // A disabled control keeps the style's greyed text, so that it looks disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::WindowText, fore);
        pal.setColor(g, QPalette::Text, fore);
        pal.setColor(g, QPalette::ButtonText, fore);
    }
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Button, back);
    w->setPalette(pal);
    auto align = [](int a) {
        return a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    };
    switch (c.kind()) {
        case Kind::Label: {
            auto& m = static_cast<Label&>(c);
            auto* l = static_cast<QLabel*>(w);
            l->setText(qs(m.caption()));
            l->setWordWrap(m.word_wrap);
            l->setAlignment(align(m.alignment) | Qt::AlignTop);
            l->setAutoFillBackground(m.back_style == 1);
            l->setFrameStyle(m.border_style ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
            // A slanted first letter leans out of the label's left edge: room for it.
            l->setIndent(m.font().italic && m.alignment == 0 ? 2 : -1);
            break;
        }
        case Kind::TextBox: {
            auto& m = static_cast<TextBox&>(c);
            if (auto* e = dynamic_cast<QLineEdit*>(w)) {
                if (e->text().toStdString() != m.text()) e->setText(qs(m.text()));
                e->setReadOnly(m.locked());
                e->setAlignment(align(m.alignment));
                if (m.max_length > 0) e->setMaxLength(m.max_length);
                if (m.sel_length() > 0)
                    e->setSelection(m.sel_start(), m.sel_length());
                else if (e->cursorPosition() != m.sel_start())
                    e->setCursorPosition(m.sel_start());
            } else if (auto* p = dynamic_cast<PlainTextBox*>(w)) {
                p->drop_appended();
                if (p->toPlainText().toStdString() != m.text()) {
                    p->setPlainText(qs(m.text()));
                    // A log's caret stays at its end.
                    if (m.length() > 0 && m.sel_start() >= m.length())
                        p->moveCursor(QTextCursor::End);
                }
                p->setReadOnly(m.locked());
            }
            break;
        }
        case Kind::CommandButton: {
            auto& m = static_cast<CommandButton&>(c);
            auto* b = static_cast<QPushButton*>(w);
            b->setText(qs(m.caption()));
            b->setCheckable(m.toggle());
            b->setChecked(m.value());
            if (!m.picture().isNull()) b->setIcon(QIcon(QPixmap::fromImage(m.picture())));
            b->setStyleSheet(colour_face_sheet(m));
            break;
        }
        case Kind::CheckBox: {
            auto& m = static_cast<CheckBox&>(c);
            auto* b = static_cast<QCheckBox*>(w);
            b->setText(qs(m.caption()));
            b->setCheckState(m.value() == 2 ? Qt::PartiallyChecked
                             : m.checked()  ? Qt::Checked
                                            : Qt::Unchecked);
            b->setTristate(false);
            break;
        }
        case Kind::OptionButton: {
            auto* b = static_cast<QRadioButton*>(w);
            b->setText(qs(c.caption()));
            b->setChecked(static_cast<OptionButton&>(c).value());
            break;
        }
        case Kind::ComboBox: {
            auto& m = static_cast<ComboBox&>(c);
            auto* b = static_cast<QComboBox*>(w);
            b->setEditable(m.style() != ComboBox::Style::DropDownList);
            QStringList items;
            for (const auto& s2 : m.items()) items << qs(s2);
            QStringList now;
            for (int i = 0; i < b->count(); ++i) now << b->itemText(i);
            if (now != items) {
                b->clear();
                b->addItems(items);
            }
            b->setCurrentIndex(m.list_index());
            if (b->isEditable() && b->currentText().toStdString() != m.text())
                b->setEditText(qs(m.text()));
            break;
        }
        case Kind::ListBox:
        case Kind::FileListBox: {
            auto& m = static_cast<ListBox&>(c);
            auto* l = static_cast<QListWidget*>(w);
            l->setSelectionMode(m.multi_select == 0   ? QAbstractItemView::SingleSelection
                                : m.multi_select == 1 ? QAbstractItemView::MultiSelection
                                                      : QAbstractItemView::ExtendedSelection);
            bool same = l->count() == m.list_count();
            for (int i = 0; same && i < l->count(); ++i)
                same = l->item(i)->text().toStdString() == m.items()[std::size_t(i)];
            if (!same) {
                l->clear();
                for (const auto& s2 : m.items()) l->addItem(qs(s2));
            }
            for (int i = 0; i < l->count(); ++i) {
                QListWidgetItem* it = l->item(i);
                if (m.style == 1) {
                    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                    it->setCheckState(m.selected(i) ? Qt::Checked : Qt::Unchecked);
                } else {
                    it->setSelected(m.selected(i));
                }
            }
            l->setCurrentRow(m.list_index(), QItemSelectionModel::NoUpdate);
            break;
        }
        case Kind::Frame: static_cast<QGroupBox*>(w)->setTitle(qs(c.caption())); break;
        case Kind::Panel: {
            auto* l = static_cast<QLabel*>(w);
            l->setText(qs(c.caption()));
            l->setAlignment(Qt::AlignCenter);
            l->setAutoFillBackground(true);
            break;
        }
        case Kind::PictureBox: w->setAutoFillBackground(false), w->update(); break;
        case Kind::Image: {
            auto& m = static_cast<Image&>(c);
            auto* l = static_cast<QLabel*>(w);
            l->setScaledContents(m.stretch);
            l->setPixmap(QPixmap::fromImage(m.picture()));
            break;
        }
        case Kind::Shape:
        case Kind::Line: w->raise(), w->update(); break;
        case Kind::Slider: {
            auto& m = static_cast<Slider&>(c);
            auto* sl = static_cast<QSlider*>(w);
            sl->setOrientation(m.orientation ? Qt::Vertical : Qt::Horizontal);
            sl->setRange(std::min(m.min(), m.max()), std::max(m.min(), m.max()));
            sl->setValue(m.value());
            sl->setSingleStep(m.small_change);
            sl->setPageStep(m.large_change);
            sl->setTickInterval(m.tick_frequency);
            sl->setTickPosition(QSlider::TicksBelow);
            break;
        }
        case Kind::ProgressBar: {
            auto& m = static_cast<ProgressBar&>(c);
            auto* b = static_cast<QProgressBar*>(w);
            b->setTextVisible(false);
            b->setRange(0, 1000);
            b->setValue(int(std::lround((m.value() - m.min()) / (m.max() - m.min()) * 1000)));
            break;
        }
        case Kind::FlexGrid: {
            auto& m = static_cast<FlexGrid&>(c);
            auto* t = static_cast<QTableWidget*>(w);
            t->setRowCount(m.rows());
            t->setColumnCount(m.cols());
            for (int col = 0; col < m.cols(); ++col)
                if (m.col_width(col) >= 0)
                    t->setColumnWidth(col, int(std::lround(m.col_width(col) / kTwipsPerPixel)));
            for (int row = 0; row < m.rows(); ++row) {
                if (m.row_height(row) >= 0)
                    t->setRowHeight(row, int(std::lround(m.row_height(row) / kTwipsPerPixel)));
                for (int col = 0; col < m.cols(); ++col) {
                    QTableWidgetItem* it = t->item(row, col);
                    if (!it) t->setItem(row, col, it = new QTableWidgetItem);
                    it->setText(qs(m.text_matrix(row, col)));
                    bool fixed = row < m.fixed_rows || col < m.fixed_cols;
                    int a = fixed ? m.fixed_alignment(col) : m.col_alignment(col);
                    Qt::Alignment h = a == 9 ? Qt::AlignLeft
                                             : (a / 3 == 0   ? Qt::AlignLeft
                                                : a / 3 == 1 ? Qt::AlignHCenter
                                                             : Qt::AlignRight);
                    it->setTextAlignment(h | Qt::AlignVCenter);
                    if (fixed) it->setBackground(QColor(212, 208, 200));
                }
            }
            t->setCurrentCell(m.row(), m.col());
            break;
        }
        case Kind::TabControl: {
            auto& m = static_cast<TabControl&>(c);
            auto* t = static_cast<TabWidget*>(w);
            QSignalBlocker b2(t->bar);
            while (t->bar->count() > m.tabs()) t->bar->removeTab(t->bar->count() - 1);
            while (t->bar->count() < m.tabs()) t->bar->addTab(QString());
            for (int k = 0; k < m.tabs(); ++k) {
                t->bar->setTabText(k, qs(m.tab_caption(k)));
                t->bar->setTabVisible(k, m.tab_visible(k));
                t->page(k)->setVisible(k == m.tab());
            }
            t->bar->setCurrentIndex(m.tab());
            t->layout_bar();
            break;
        }
        default: break;
    }
    if (c.has_focus() && form_.visible() && !w->hasFocus()) w->setFocus();
}

// --- the viewer: realises forms, runs timers, routes input ----------------------------------

QtModalHost* g_modal = nullptr;

class QtViewer : public FormViewer, public QObject {
public:
    QtViewer() { qApp->installEventFilter(this); }
    ~QtViewer() override {
        if (qApp) qApp->removeEventFilter(this);
        for (auto& [t, q] : timers_) delete q;
    }
    void realise(Form& f) override {
        if (!f.view()) f.set_view(std::make_unique<QtFormView>(f));
    }
    void form_hidden(Form& f) override {
        if (g_modal) g_modal->form_hidden(f);
    }
    void timer_changed(Timer& t) override {
        QTimer*& q = timers_[&t];
        if (!q) {
            q = new QTimer;
            Timer* tp = &t;
            QObject::connect(q, &QTimer::timeout, q, [this, tp] {
                if (timers_.count(tp)) tp->tick();
            });
        }
        if (t.running())
            q->start(t.interval());
        else
            q->stop();
    }
    void timer_removed(Timer& t) override {
        auto it = timers_.find(&t);
        if (it == timers_.end()) return;
        it->second->stop();
        it->second->deleteLater();
        timers_.erase(it);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::unordered_map<Timer*, QTimer*> timers_;
    bool resending_ = false;
    const QEvent* last_key_ = nullptr;
    quint64 last_stamp_ = 0;
    QPointer<QWidget> last_receiver_;
};

bool QtViewer::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
        case QEvent::WindowActivate: {
            // Only our own form windows: a message box, a common dialog or another program
            // taking the activation leaves the active form as it was.
            // While a modal form is up no other form can become active: a late activation of
            // the window below it is the window system catching up.
            auto* fw = dynamic_cast<FormWindow*>(o);
            Form* cur = active_form();
            bool blocked = cur && fw && cur != fw->form_ && cur->is_modal() && cur->visible();
            if (fw && fw->form_ && !blocked && fw->form_->loaded() && fw->form_->visible())
                activate(*fw->form_);
            return false;
        }
        case QEvent::FocusIn: {
            if (g_syncing || !o->isWidgetType()) return false;
            Control* c = control_of(o);
            if (c && c->kind() != Kind::Form && c->can_focus()) c->user_focus();
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Only the first receiver: an ignored key travels on to the parents.
            if (!o->isWidgetType() || resending_) return false;
            auto* k = static_cast<QKeyEvent*>(e);
            if (e == last_key_ && k->timestamp() == last_stamp_ && last_receiver_ &&
                o != last_receiver_ && static_cast<QWidget*>(o)->isAncestorOf(last_receiver_))
                return false;
            Control* c = control_of(o);
            if (!c) return false;
            // A handler may run a nested event loop (a modal dialog) whose keys pass here
            // too: once it returns, this event is again the one travelling to the parents.
            struct Remember {
                QtViewer& v;
                const QEvent* e;
                quint64 stamp;
                QPointer<QWidget> w;
                void operator()() const {
                    v.last_key_ = e;
                    v.last_stamp_ = stamp;
                    v.last_receiver_ = w;
                }
                ~Remember() { (*this)(); }
            } remember{*this, e, k->timestamp(), static_cast<QWidget*>(o)};
            remember();
            Form& f = c->form();
            int16_t code = key_code_of(*k), shift = shift_of(k->modifiers());
            if (e->type() == QEvent::KeyRelease) {
                if (!k->isAutoRepeat()) f.key_up(code, shift);
                return false;
            }
            QPointer<QObject> alive(o);
            KeyDownResult r = f.key_down(code, shift);
            int16_t ascii = ascii_of(*k);
            if (!alive) return true;
            if (ascii == 0) return code != 0 && r.key_code == 0;
            if (!r.deliver_press) return true;
            int16_t a = f.key_press(ascii);
            if (!alive || a == 0) return true;
            if (a != ascii) {  // the handler changed the character: type that one instead
                std::string ch = cp1252_to_utf8(std::string(1, char(a)));
                QKeyEvent other(QEvent::KeyPress, k->key(), k->modifiers(),
                                QString::fromStdString(ch));
                resending_ = true;
                QCoreApplication::sendEvent(o, &other);
                resending_ = false;
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            if (!o->isWidgetType()) return false;
            QVariant v = o->property(kCtl);
            if (!v.isValid()) return false;  // inner parts of a widget report through the widget
            auto* c = reinterpret_cast<Control*>(v.value<quintptr>());
            auto* m = static_cast<QMouseEvent*>(e);
            QPoint p = m->position().toPoint();
            float x = float(c->x_from_pixels(p.x())), y = float(c->y_from_pixels(p.y()));
            int16_t shift = shift_of(m->modifiers());
            bool plain = c->kind() == Kind::Label || c->kind() == Kind::PictureBox ||
                         c->kind() == Kind::Image || c->kind() == Kind::Panel ||
                         c->kind() == Kind::Frame || c->kind() == Kind::Form;
            QPointer<QObject> alive(o);
            if (e->type() == QEvent::MouseButtonPress) {
                c->user_mouse_down(button_of(m->button()), shift, x, y);
            } else if (e->type() == QEvent::MouseButtonRelease) {
                c->user_mouse_up(button_of(m->button()), shift, x, y);
                if (alive && plain && m->button() == Qt::LeftButton &&
                    static_cast<QWidget*>(o)->rect().contains(p))
                    c->user_click();
            } else if (e->type() == QEvent::MouseButtonDblClick) {
                c->user_dbl_click();
            } else {
                c->user_mouse_move(buttons_of(m->buttons()), shift, x, y);
            }
            return !alive;
        }
        default: return false;
    }
}

QtViewer* g_viewer = nullptr;
QtDialogs* g_dialogs = nullptr;
QtHost* g_host = nullptr;

QtFormView* view_of(const Form& f) { return dynamic_cast<QtFormView*>(f.view()); }

}  // namespace

// --- public helpers ----------------------------------------------------------------------------

QColor to_qcolor(Color c) {
    c = resolve_color(c);
    return QColor(red_of(c), green_of(c), blue_of(c));
}

QFont to_qfont(const Font& f) {
    QFont q(qs(f.name));
    q.setPointSizeF(f.size > 0 ? f.size : 8.25);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikethrough);
    return q;
}

QWidget* widget_of(const Control& c) {
    auto* v = view_of(c.form());
    return v ? v->widget(c) : nullptr;
}

QWidget* window_of(const Form& f) {
    auto* v = view_of(f);
    return v ? v->window() : nullptr;
}

int16_t shift_of(Qt::KeyboardModifiers m) {
    return int16_t((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                   (m & Qt::AltModifier ? 4 : 0));
}

int16_t button_of(Qt::MouseButton b) {
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}

int16_t buttons_of(Qt::MouseButtons b) {
    return int16_t((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
                   (b & Qt::MiddleButton ? 4 : 0));
}

int16_t key_code_of(const QKeyEvent& e) {
    int k = e.key();
    bool keypad = e.modifiers() & Qt::KeypadModifier;
    if (keypad) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return int16_t(key::Numpad0 + (k - Qt::Key_0));
        switch (k) {
            case Qt::Key_Asterisk: return key::Multiply;
            case Qt::Key_Plus: return key::Add;
            case Qt::Key_Minus: return key::Subtract;
            case Qt::Key_Period:
            case Qt::Key_Comma: return key::Decimal;
            case Qt::Key_Slash: return key::Divide;
            default: break;
        }
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return int16_t(k);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return int16_t(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return int16_t(key::F1 + (k - Qt::Key_F1));
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return key::Return;
        case Qt::Key_Escape: return key::Escape;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return key::Tab;
        case Qt::Key_Backspace: return key::Back;
        case Qt::Key_Space: return key::Space;
        case Qt::Key_PageUp: return key::PageUp;
        case Qt::Key_PageDown: return key::PageDown;
        case Qt::Key_End: return key::End;
        case Qt::Key_Home: return key::Home;
        case Qt::Key_Left: return key::Left;
        case Qt::Key_Up: return key::Up;
        case Qt::Key_Right: return key::Right;
        case Qt::Key_Down: return key::Down;
        case Qt::Key_Insert: return key::Insert;
        case Qt::Key_Delete: return key::Delete;
        case Qt::Key_Clear: return key::Clear;
        case Qt::Key_Shift: return key::Shift;
        case Qt::Key_Control: return key::Control;
        case Qt::Key_Alt: return key::Menu;
        case Qt::Key_Pause: return key::Pause;
        default: return 0;
    }
}

int16_t ascii_of(const QKeyEvent& e) {
    QString t = e.text();
    if (!t.isEmpty()) {
        std::string b = utf8_to_cp1252(t.toStdString());
        if (b.size() == 1) return int16_t(static_cast<unsigned char>(b[0]));
        return 0;
    }
    switch (e.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        default: return 0;
    }
}

// --- modal host ----------------------------------------------------------------------------------

QtModalHost& qt_modal_host() {
    static QtModalHost* h = new QtModalHost;
    return *h;
}

void QtModalHost::run_modal(Form& f) {
    QWidget* w = window_of(f);
    if (!w) {
        f.hide();
        return;
    }
    if (!w->isModal()) {  // shown before it was modal: show it again as a modal window
        w->hide();
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
    }
    QEventLoop loop;
    loops_[&f].push_back(&loop);
    if (!scripts.empty()) {
        auto s = std::move(scripts.front());
        scripts.pop_front();
        Form* fp = &f;
        QTimer::singleShot(0, &loop, [fp, s] { s(*fp); });
    }
    if (f.loaded() && f.visible()) loop.exec(QEventLoop::DialogExec);
    auto& v = loops_[&f];
    v.erase(std::remove(v.begin(), v.end(), &loop), v.end());
    if (v.empty()) loops_.erase(&f);
    if (QWidget* w2 = window_of(f); w2 && !w2->isVisible()) w2->setWindowModality(Qt::NonModal);
}

void QtModalHost::form_hidden(Form& f) {
    auto it = loops_.find(&f);
    if (it == loops_.end()) return;
    for (QEventLoop* l : it->second) l->quit();
}

void QtModalHost::popup_menu(Form& f, Menu& m, float x, float y) {
    QMenu menu;
    std::function<void(QMenu&, Menu&)> fill = [&](QMenu& q, Menu& parent) {
        for (Menu* e : parent.entries()) {
            if (!e->visible()) continue;
            if (e->caption() == "-") {
                q.addSeparator();
                continue;
            }
            if (!e->entries().empty()) {
                QMenu* sub = q.addMenu(qs(e->caption()));
                sub->setEnabled(e->enabled());
                fill(*sub, *e);
                continue;
            }
            QAction* a = q.addAction(qs(e->caption()));
            a->setEnabled(e->enabled());
            a->setCheckable(e->checked());
            a->setChecked(e->checked());
            QObject::connect(a, &QAction::triggered, a, [e] { e->user_click(); });
        }
    };
    fill(menu, m);
    QWidget* w = window_of(f);
    QPoint at = w ? w->mapToGlobal(QPoint(int(x * f.scale_twips_x() / kTwipsPerPixel),
                                          int(y * f.scale_twips_y() / kTwipsPerPixel)))
                  : QCursor::pos();
    menu.exec(at);
}

// --- install -----------------------------------------------------------------------------------

namespace {
// The file dialog's "Type" column comes from a context that Qt's own French catalogue does
// not have yet; its three words are given here.
class TypesDeFichiers : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        if (qstrcmp(source, "Folder") == 0) return QStringLiteral("Dossier");
        if (qstrcmp(source, "Drive") == 0) return QStringLiteral("Lecteur");
        if (qstrcmp(source, "Unknown") == 0) return QStringLiteral("Inconnu");
        return {};
    }
};
}  // namespace

bool install_qt_translations() {
    static QTranslator* translator = nullptr;
    if (translator || !QCoreApplication::instance()) return translator != nullptr;
    if (QLocale::system().language() != QLocale::French) return false;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(QLocale::system(), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    QCoreApplication::installTranslator(new TypesDeFichiers(QCoreApplication::instance()));
    translator = t;
    return true;
}

void install() {
    if (g_viewer) return;
    install_qt_translations();
    // The forms' design font: without it here the system's fallback is much wider, and
    // captions laid out for it lose their last letters. Its metrics are Arial's.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    g_viewer = new QtViewer;
    g_modal = &qt_modal_host();
    g_dialogs = new QtDialogs;
    g_host = new QtHost;
    set_viewer(g_viewer);
    set_modal_host(g_modal);
    set_dialogs(g_dialogs);
    set_host(g_host);
}

void uninstall() {
    if (!g_viewer) return;
    for (Form* f : loaded_forms()) f->release_view();
    set_viewer(nullptr);
    set_modal_host(nullptr);
    set_dialogs(nullptr);
    set_host(nullptr);
    delete g_viewer;
    g_viewer = nullptr;
    g_modal = nullptr;
    delete g_dialogs;
    g_dialogs = nullptr;
    delete g_host;
    g_host = nullptr;
}

}  // namespace suite::qtforms
