/*
 * Builds Qt widgets for a form's controls and keeps them matched to the models in both directions.
 * The make_* functions create one widget per control kind and connect its signals. User actions
 * then write into the model, and every handler does nothing while the shared sync depth is active,
 * so that changes pushed from the model do not echo back. The sync_* functions go the other way:
 * sync_common applies what all kinds share and sync_kind dispatches on the kind. QtFormView maps
 * each control to a QPointer to its widget. It creates widgets as controls are added, containers
 * first, and on each change re-applies the model inside a SyncDepth scope with the widget's
 * signals blocked.
 */
#include "form_view.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <cmath>
#include <functional>
#include <unordered_set>

#include "suite/qtforms/qtforms.hpp"

namespace suite::qtforms::detail {

using namespace suite::forms;

namespace {

// --- a widget for each kind of control: what the user does goes to the model ------------------
// Each handler leaves alone what a model-to-widget update causes.

QWidget* make_text_box(TextBox& t, QWidget* parent, const SharedSync& sync) {
    // The lambdas keep this raw pointer, so they must not run once the model is gone; the view's
    // destructor blocks every widget's signals for that reason.
    TextBox* cp = &t;
    // A multi-line box copies its whole text to the model on each change; a single-line box also
    // reports its caret and selection.
    if (t.multi_line()) {
        auto* e = new PlainTextBox(parent, sync);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [sync, cp, e] {
            if (!sync->active()) cp->set_text(e->toPlainText().toStdString());
        });
        return e;
    }
    auto* e = new QLineEdit(parent);
    // The caret goes to the model before the text, so that when set_text runs, the model already
    // has the caret at the typed position.
    QObject::connect(e, &QLineEdit::textEdited, e, [sync, cp, e](const QString& s) {
        if (sync->active()) return;
        cp->set_selection_from_view(e->cursorPosition(),
                                    0);  // the caret stays where typing left it
        cp->set_text(s.toStdString());
    });
    QObject::connect(e, &QLineEdit::cursorPositionChanged, e, [sync, cp, e](int, int) {
        if (sync->active()) return;
        // With a selection, this passes its start and length; with none, the caret and 0, since
        // selectedText is then empty (a caret at 5 gives (5, 0)).
        int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
        cp->set_selection_from_view(s, int(e->selectedText().size()));
    });
    return e;
}

QWidget* make_button(CommandButton& m, QWidget* parent, const SharedSync& sync) {
    auto* b = new QPushButton(parent);
    // Neither flag is set, so Enter in the window does not press this button through Qt's
    // default-button handling.
    b->setAutoDefault(false);
    b->setDefault(false);
    CommandButton* cp = &m;
    QObject::connect(b, &QPushButton::clicked, b, [sync, cp, b] {
        if (sync->active()) return;
        // user_click runs model code that can delete this widget; the QPointer shows whether b
        // still exists before it is touched again.
        QPointer<QPushButton> alive(b);
        cp->user_click();
        // Qt toggled the button itself: it shows the model's state, which a grouped
        // button already down keeps.
        if (!alive || !b->isCheckable()) return;
        // setChecked runs inside the scope, so any handler reached by its signals ignores the
        // change.
        SyncDepth::Scope s(*sync);
        b->setChecked(cp->value());
    });
    return b;
}

template <class Button>
QWidget* make_clicked(Control& c, QWidget* parent, const SharedSync& sync) {
    auto* b = new Button(parent);
    Control* cp = &c;
    QObject::connect(b, &Button::clicked, b, [sync, cp] {
        if (!sync->active()) cp->user_click();
    });
    return b;
}

QWidget* make_combo(ComboBox& m, QWidget* parent, const SharedSync& sync) {
    auto* b = new QComboBox(parent);
    ComboBox* cp = &m;
    // activated fires for a user's choice, not for setCurrentIndex, so the model's index is
    // written only for real picks.
    QObject::connect(b, &QComboBox::activated, b, [sync, cp](int i) {
        if (!sync->active()) cp->set_list_index(i);
    });
    // A drop-down list is not editable, so its text is not taken from the edit field.
    QObject::connect(b, &QComboBox::editTextChanged, b, [sync, cp](const QString& s) {
        if (!sync->active() && cp->style() != ComboBox::Style::DropDownList)
            cp->set_text(s.toStdString());
    });
    return b;
}

QWidget* make_list(ListBox& m, QWidget* parent, const SharedSync& sync) {
    auto* l = new QListWidget(parent);
    ListBox* cp = &m;
    QObject::connect(l, &QListWidget::currentRowChanged, l, [sync, cp](int r) {
        // The current row becomes the list index only in single selection with style 0; the bound
        // skips rows the widget has beyond the model's items.
        if (!sync->active() && cp->multi_select == 0 && cp->style == 0 && r < cp->list_count())
            cp->set_list_index(r);
    });
    QObject::connect(l, &QListWidget::itemChanged, l, [sync, cp, l](QListWidgetItem* it) {
        // Style 1 shows check boxes, and checking an item selects that row in the model.
        if (!sync->active() && cp->style == 1)
            cp->set_selected(l->row(it), it->checkState() == Qt::Checked);
    });
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, [sync, cp, l] {
        // Multi-select lists without check boxes copy each row's selection to the model, up to the
        // shorter of the two lengths.
        if (sync->active() || cp->multi_select == 0 || cp->style == 1) return;
        for (int r = 0; r < l->count() && r < cp->list_count(); ++r)
            cp->set_selected(r, l->item(r)->isSelected());
    });
    return l;
}

QWidget* make_slider(Slider& m, QWidget* parent, const SharedSync& sync) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    Slider* cp = &m;
    QObject::connect(s, &QSlider::valueChanged, s, [sync, cp, s](int v) {
        if (sync->active()) return;
        // While the thumb is held down, a change is a scroll; keys, clicks and page steps set the
        // value instead.
        s->isSliderDown() ? cp->user_scroll(v) : cp->set_value(v);
    });
    return s;
}

QWidget* make_grid(FlexGrid& m, QWidget* parent, const SharedSync& sync) {
    auto* t = new QTableWidget(parent);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    // Cells are display-only: their text comes from the model, and clicks go to the model.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlexGrid* cp = &m;
    QObject::connect(t, &QTableWidget::cellClicked, t, [sync, cp](int r, int col) {
        if (!sync->active()) cp->user_click_cell(r, col);
    });
    return t;
}

QWidget* make_tabs(TabControl& m, QWidget* parent, const SharedSync& sync) {
    auto* t = new TabWidget(parent);
    TabControl* cp = &m;
    QObject::connect(t->bar, &QTabBar::currentChanged, t, [sync, cp](int i) {
        // Qt passes -1 when the bar has no current tab; that is not handed to the model.
        if (!sync->active() && i >= 0) cp->set_tab(i);
    });
    return t;
}

QWidget* make_panel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return l;
}

// --- the model shown by its widget -------------------------------------------------------------

Qt::Alignment align(int a) {
    // Model alignment codes: 1 is right, 2 is centred, and any other value is left.
    return a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

// What every kind shows: place, visibility, state, tip, font and colours.
void sync_common(const Control& c, QWidget& w) {
    PixelRect r = c.pixel_rect();
    w.setGeometry(r.x, r.y, r.w, r.h);
    // A page of -2 hides the widget whatever the control's own visibility.
    w.setVisible(c.visible() && c.page() != -2);
    w.setEnabled(c.enabled());
    w.setToolTip(qs(c.tool_tip()));
    w.setFont(to_qfont(c.font()));
    QPalette pal = w.palette();
    QColor fore = to_qcolor(c.fore_color()), back = to_qcolor(c.back_color());
    // A disabled control keeps the style's greyed text, so that it looks disabled.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::WindowText, fore);
        pal.setColor(g, QPalette::Text, fore);
        pal.setColor(g, QPalette::ButtonText, fore);
    }
    // Backgrounds are set for every colour group, so a disabled control keeps its back colour.
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Button, back);
    w.setPalette(pal);
}

void sync_label(const Label& m, QLabel& l) {
    l.setText(qs(m.caption()));
    l.setWordWrap(m.word_wrap);
    l.setAlignment(align(m.alignment) | Qt::AlignTop);
    // Only back_style 1 fills the background; otherwise the container shows through.
    l.setAutoFillBackground(m.back_style == 1);
    l.setFrameStyle(m.border_style ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    // A slanted first letter leans out of the label's left edge: room for it.
    l.setIndent(m.font().italic && m.alignment == 0 ? 2 : -1);
}

void sync_text_box(const TextBox& m, QWidget& w) {
    if (auto* e = dynamic_cast<QLineEdit*>(&w)) {
        // Text is set only when it differs, because setText moves the caret and would undo the
        // caret sync below.
        if (e->text().toStdString() != m.text()) e->setText(qs(m.text()));
        e->setReadOnly(m.locked());
        e->setAlignment(align(m.alignment));
        // A limit of 0 or less leaves the widget's current limit unchanged.
        if (m.max_length > 0) e->setMaxLength(m.max_length);
        // A selection takes precedence; otherwise the caret moves only when it differs from the
        // model's start.
        if (m.sel_length() > 0)
            e->setSelection(m.sel_start(), m.sel_length());
        else if (e->cursorPosition() != m.sel_start())
            e->setCursorPosition(m.sel_start());
    } else if (auto* p = dynamic_cast<PlainTextBox*>(&w)) {
        p->drop_appended();
        if (p->toPlainText().toStdString() != m.text()) {
            p->setPlainText(qs(m.text()));
            // A log's caret stays at its end.
            if (m.length() > 0 && m.sel_start() >= m.length()) p->moveCursor(QTextCursor::End);
        }
        p->setReadOnly(m.locked());
    }
}

void sync_button(const CommandButton& m, QPushButton& b) {
    b.setText(qs(m.caption()));
    b.setCheckable(m.toggle());
    b.setChecked(m.value());
    if (!m.picture().isNull()) b.setIcon(QIcon(QPixmap::fromImage(m.picture())));
    b.setStyleSheet(colour_face_sheet(m));
}

void sync_check(const CheckBox& m, QCheckBox& b) {
    b.setText(qs(m.caption()));
    // Model value 2 shows the partial state; setTristate(false) keeps user clicks to checked and
    // unchecked.
    b.setCheckState(m.value() == 2 ? Qt::PartiallyChecked
                    : m.checked()  ? Qt::Checked
                                   : Qt::Unchecked);
    b.setTristate(false);
}

void sync_combo(const ComboBox& m, QComboBox& b) {
    b.setEditable(m.style() != ComboBox::Style::DropDownList);
    QStringList items;
    for (const auto& s : m.items()) items << qs(s);
    QStringList now;
    for (int i = 0; i < b.count(); ++i) now << b.itemText(i);
    // Items are rebuilt only when they differ, since clearing resets the current index and the
    // edit text.
    if (now != items) {
        b.clear();
        b.addItems(items);
    }
    b.setCurrentIndex(m.list_index());
    // The edit text is applied after the index, because setting the index replaces the editable
    // text.
    if (b.isEditable() && b.currentText().toStdString() != m.text()) b.setEditText(qs(m.text()));
}

void sync_list(const ListBox& m, QListWidget& l) {
    // multi_select 0 is single selection, 1 toggles rows by click, and any other value is extended
    // selection.
    l.setSelectionMode(m.multi_select == 0   ? QAbstractItemView::SingleSelection
                       : m.multi_select == 1 ? QAbstractItemView::MultiSelection
                                             : QAbstractItemView::ExtendedSelection);
    // The list counts as the same when the counts match and every row's text equals the model's
    // item.
    bool same = l.count() == m.list_count();
    for (int i = 0; same && i < l.count(); ++i)
        same = l.item(i)->text().toStdString() == m.items()[std::size_t(i)];
    if (!same) {
        l.clear();
        for (const auto& s : m.items()) l.addItem(qs(s));
    }
    for (int i = 0; i < l.count(); ++i) {
        QListWidgetItem* it = l.item(i);
        if (m.style == 1) {
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(m.selected(i) ? Qt::Checked : Qt::Unchecked);
        } else {
            it->setSelected(m.selected(i));
        }
    }
    // NoUpdate moves the current row without changing the selection set just above.
    l.setCurrentRow(m.list_index(), QItemSelectionModel::NoUpdate);
}

void sync_slider(const Slider& m, QSlider& s) {
    s.setOrientation(m.orientation ? Qt::Vertical : Qt::Horizontal);
    // The bounds are ordered whatever the model's order: min 10 and max 0 give the range 0..10.
    s.setRange(std::min(m.min(), m.max()), std::max(m.min(), m.max()));
    s.setValue(m.value());
    s.setSingleStep(m.small_change);
    s.setPageStep(m.large_change);
    s.setTickInterval(m.tick_frequency);
    s.setTickPosition(QSlider::TicksBelow);
}

void sync_progress(const ProgressBar& m, QProgressBar& b) {
    b.setTextVisible(false);
    b.setRange(0, 1000);
    // The value maps onto a fixed 0..1000 scale so that fractions show: with min 0, max 50 and
    // value 12.5, this gives 250.
    b.setValue(int(std::lround((m.value() - m.min()) / (m.max() - m.min()) * 1000)));
}

void sync_grid(const FlexGrid& m, QTableWidget& t) {
    t.setRowCount(m.rows());
    t.setColumnCount(m.cols());
    for (int col = 0; col < m.cols(); ++col)
        if (m.col_width(col) >= 0)
            t.setColumnWidth(col, int(std::lround(m.col_width(col) / kTwipsPerPixel)));
    for (int row = 0; row < m.rows(); ++row) {
        if (m.row_height(row) >= 0)
            t.setRowHeight(row, int(std::lround(m.row_height(row) / kTwipsPerPixel)));
        for (int col = 0; col < m.cols(); ++col) {
            QTableWidgetItem* it = t.item(row, col);
            // Existing cell items are reused; only missing ones are created.
            if (!it) t.setItem(row, col, it = new QTableWidgetItem);
            it->setText(qs(m.text_matrix(row, col)));
            bool fixed = row < m.fixed_rows || col < m.fixed_cols;
            int a = fixed ? m.fixed_alignment(col) : m.col_alignment(col);
            // Code 9 is left; otherwise code / 3 picks the column: 0–2 left, 3–5 centred, 6–8
            // right. For example, code 4 gives 4 / 3 = 1, so centred.
            Qt::Alignment h = a == 9 ? Qt::AlignLeft
                                     : (a / 3 == 0   ? Qt::AlignLeft
                                        : a / 3 == 1 ? Qt::AlignHCenter
                                                     : Qt::AlignRight);
            it->setTextAlignment(h | Qt::AlignVCenter);
            if (fixed) it->setBackground(QColor(212, 208, 200));
        }
    }
    t.setCurrentCell(m.row(), m.col());
}

void sync_tabs(const TabControl& m, TabWidget& t) {
    // This blocks the bar itself: the blocker in sync covers only the tab widget, and adding or
    // removing tabs would otherwise send currentChanged to the model.
    QSignalBlocker b2(t.bar);
    while (t.bar->count() > m.tabs()) t.bar->removeTab(t.bar->count() - 1);
    while (t.bar->count() < m.tabs()) t.bar->addTab(QString());
    for (int k = 0; k < m.tabs(); ++k) {
        t.bar->setTabText(k, qs(m.tab_caption(k)));
        t.bar->setTabVisible(k, m.tab_visible(k));
        // Only the current tab's page widget is shown.
        t.page(k)->setVisible(k == m.tab());
    }
    t.bar->setCurrentIndex(m.tab());
    t.layout_bar();
}

// What the kind of the control shows of it.
void sync_kind(Control& c, QWidget& w) {
    // The static casts rely on make_widget having made the matching widget type for each kind;
    // TextBox passes a plain QWidget because its widget type varies.
    switch (c.kind()) {
        case Kind::Label: sync_label(static_cast<Label&>(c), static_cast<QLabel&>(w)); break;
        case Kind::TextBox: sync_text_box(static_cast<TextBox&>(c), w); break;
        case Kind::CommandButton:
            sync_button(static_cast<CommandButton&>(c), static_cast<QPushButton&>(w));
            break;
        case Kind::CheckBox:
            sync_check(static_cast<CheckBox&>(c), static_cast<QCheckBox&>(w));
            break;
        case Kind::OptionButton: {
            auto& b = static_cast<QRadioButton&>(w);
            b.setText(qs(c.caption()));
            b.setChecked(static_cast<OptionButton&>(c).value());
            break;
        }
        case Kind::ComboBox:
            sync_combo(static_cast<ComboBox&>(c), static_cast<QComboBox&>(w));
            break;
        case Kind::ListBox:
        case Kind::FileListBox:
            sync_list(static_cast<ListBox&>(c), static_cast<QListWidget&>(w));
            break;
        case Kind::Frame: static_cast<QGroupBox&>(w).setTitle(qs(c.caption())); break;
        case Kind::Panel: {
            auto& l = static_cast<QLabel&>(w);
            l.setText(qs(c.caption()));
            l.setAlignment(Qt::AlignCenter);
            l.setAutoFillBackground(true);
            break;
        }
        case Kind::PictureBox: w.setAutoFillBackground(false), w.update(); break;
        case Kind::Image: {
            auto& m = static_cast<Image&>(c);
            auto& l = static_cast<QLabel&>(w);
            l.setScaledContents(m.stretch);
            l.setPixmap(QPixmap::fromImage(m.picture()));
            break;
        }
        case Kind::Shape:
        // Shapes and lines are raised above their siblings and repainted.
        case Kind::Line: w.raise(), w.update(); break;
        case Kind::Slider: sync_slider(static_cast<Slider&>(c), static_cast<QSlider&>(w)); break;
        case Kind::ProgressBar:
            sync_progress(static_cast<ProgressBar&>(c), static_cast<QProgressBar&>(w));
            break;
        case Kind::FlexGrid:
            sync_grid(static_cast<FlexGrid&>(c), static_cast<QTableWidget&>(w));
            break;
        case Kind::TabControl:
            sync_tabs(static_cast<TabControl&>(c), static_cast<TabWidget&>(w));
            break;
        default: break;
    }
}

}  // namespace

// --- the view of one form -------------------------------------------------------------------

QtFormView::QtFormView(Form& f, SharedSync sync)
    : form_(f), sync_(std::move(sync)), window_(new FormWindow(f, sync_)) {
    // The form itself maps to the window, so widget() and client_of find it like any container.
    widgets_[&f] = window_;
    sync_form();
    // A container's widget before what it holds: a control moved into a container made
    // after it comes later in the form's order.
    std::unordered_set<const Control*> faits;
    std::function<void(Control&)> ajouter = [&](Control& c) {
        // The set keeps a control from being added twice, even when reached again as some other
        // control's container, and stops recursion through a container cycle.
        if (!faits.insert(&c).second) return;
        // The form is never added as a control, since the window already stands for it.
        if (Control* k = c.container(); k && k != &f) ajouter(*k);
        control_added(c);
    };
    for (Control* c : f.controls()) ajouter(*c);
}

QtFormView::~QtFormView() {
    // The models go before the widgets (which are deleted later): cut every path back.
    for (auto& [c, w] : widgets_)
        if (w) {
            // Clearing the property and blocking signals keeps handlers from reaching a model that
            // is already freed.
            w->setProperty(kControlProperty, QVariant());
            w->blockSignals(true);
        }
    if (window_) {
        // The window drops its form, is hidden now, and is deleted later by the event loop.
        window_->form_ = nullptr;
        window_->hide();
        window_->deleteLater();
    }
}

void QtFormView::control_changed(Control& c, Prop p) {
    if (&c == &form_)
        sync_form();
    else
        sync(c, p);
}

QWidget* QtFormView::client_of(Control& c) {
    // Without a container, or when the container's widget is missing, the control goes on the
    // window.
    Control* k = c.container();
    QWidget* w = k ? widget(*k) : nullptr;
    if (!w) return window_;
    // On a tab control, page -1 puts the control on the control itself; any other page goes to
    // that tab's page, with negatives clamped to 0.
    if (k->kind() == Kind::TabControl && c.page() != -1)
        return static_cast<TabWidget*>(w)->page(std::max(0, c.page()));
    return w;
}

QWidget* QtFormView::make_widget(Control& c, QWidget* parent) {
    switch (c.kind()) {
        case Kind::Label:
        case Kind::Image: return new QLabel(parent);
        case Kind::TextBox: return make_text_box(static_cast<TextBox&>(c), parent, sync_);
        case Kind::CommandButton: return make_button(static_cast<CommandButton&>(c), parent, sync_);
        case Kind::CheckBox: return make_clicked<QCheckBox>(c, parent, sync_);
        case Kind::OptionButton: {
            auto* b = make_clicked<QRadioButton>(c, parent, sync_);
            static_cast<QRadioButton*>(b)->setAutoExclusive(false);
            return b;
        }
        case Kind::ComboBox: return make_combo(static_cast<ComboBox&>(c), parent, sync_);
        case Kind::ListBox:
        case Kind::FileListBox: return make_list(static_cast<ListBox&>(c), parent, sync_);
        case Kind::Frame: return new QGroupBox(parent);
        case Kind::Panel: return make_panel(parent);
        case Kind::PictureBox: return new PicWidget(static_cast<PictureBox&>(c), parent, sync_);
        case Kind::Shape:
        case Kind::Line: return new OverlayWidget(c, parent);
        case Kind::Slider: return make_slider(static_cast<Slider&>(c), parent, sync_);
        case Kind::ProgressBar: return new QProgressBar(parent);
        case Kind::FlexGrid: return make_grid(static_cast<FlexGrid&>(c), parent, sync_);
        case Kind::TabControl: return make_tabs(static_cast<TabControl&>(c), parent, sync_);
        case Kind::Form:
        case Kind::Timer:
        case Kind::Menu:
        // These kinds have no widget; control_added returns early for them.
        case Kind::CommonDialog: return nullptr;
    }
    return nullptr;
}

void QtFormView::control_added(Control& c) {
    QWidget* w = make_widget(c, client_of(c));
    if (!w) return;
    // The property links the widget back to its model as an integer pointer; the destructor and
    // control_removed clear it.
    w->setProperty(kControlProperty, QVariant::fromValue(quintptr(&c)));
    // A control's mouse and wheel events are its own: one it leaves does not travel on to
    // its container or the form, which would take it for a move over their background.
    w->setAttribute(Qt::WA_NoMousePropagation);
    // A control that cannot take focus is also skipped by keyboard focus.
    if (!c.can_focus()) w->setFocusPolicy(Qt::NoFocus);
    widgets_[&c] = w;
    // The first full sync of the new widget, as if every property had changed.
    sync(c, Prop::Other);
}

void QtFormView::control_removed(Control& c) {
    auto it = widgets_.find(&c);
    if (it == widgets_.end()) return;
    // The QPointer is null if Qt has already deleted the widget.
    if (QWidget* w = it->second) {
        w->setProperty(kControlProperty, QVariant());
        w->hide();
        w->deleteLater();
    }
    widgets_.erase(it);
}

void QtFormView::sync_form() {
    // The QPointer is null once the window is destroyed.
    if (!window_) return;
    SyncDepth::Scope s(*sync_);
    Form& f = form_;
    window_->setWindowTitle(qs(f.caption()));
    window_->setFont(to_qfont(f.font()));
    QPalette pal = window_->palette();
    pal.setColor(QPalette::Window, to_qcolor(f.back_color()));
    window_->setPalette(pal);
    window_->setEnabled(f.enabled());
    if (f.mouse_pointer() == MousePointer::Hourglass)
        window_->setCursor(Qt::WaitCursor);
    else
        window_->unsetCursor();
    // A dialog with a title; the menu, close, minimise and maximise buttons come from the form's
    // flags.
    Qt::WindowFlags fl = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (f.control_box) fl |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (f.min_button) fl |= Qt::WindowMinimizeButtonHint;
    if (f.max_button) fl |= Qt::WindowMaximizeButtonHint;
    // The flags are set only when they change, since setWindowFlags hides the window.
    if (window_->windowFlags() != fl) window_->setWindowFlags(fl);
    window_->show_model();
    bool vis = f.visible() && f.loaded();
    // Modality is set only while the window is hidden, just before it is shown.
    if (vis && !window_->isVisible())
        window_->setWindowModality(f.is_modal() ? Qt::ApplicationModal : Qt::NonModal);
    if (vis != window_->isVisible()) window_->setVisible(vis);
    // Focus follows the form's active control only while the form is visible.
    if (vis && f.active_control())
        if (QWidget* w = widget(*f.active_control()); w && !w->hasFocus()) w->setFocus();
}

void QtFormView::sync(Control& c, Prop p) {
    QWidget* w = widget(c);
    if (!w) return;
    // For an append to a multi-line box, the added text is queued and the full sync is skipped.
    if (auto* e = dynamic_cast<PlainTextBox*>(w); e && p == Prop::Append) {
        // Only a log's end changed: what was added goes in at the end, at the cost of its own
        // length.
        e->queue_append(static_cast<TextBox&>(c));
        return;
    }
    // The scope makes handlers ignore changes, and the blocker stops this widget from emitting at
    // all during the sync.
    SyncDepth::Scope s(*sync_);
    QSignalBlocker block(w);
    sync_common(c, *w);
    sync_kind(c, *w);
    // A control with model focus takes widget focus only when the form is visible.
    if (c.has_focus() && form_.visible() && !w->hasFocus()) w->setFocus();
}

}  // namespace suite::qtforms::detail
