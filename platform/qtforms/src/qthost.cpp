/*
 * Provides the program's host services and common dialogs on Qt: message and input boxes, a busy
 * cursor, and file, colour, font and print dialogs. Every dialog is parented through
 * parent_window, and an empty title becomes the application's name. Progress, status, timer and
 * redraw requests go to optional callbacks and are dropped when none is set. Caption and enabled
 * changes go to the active form, if any. Each dialog returns nullopt when the user cancels, so the
 * caller can tell a cancel from an empty answer.
 */
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include "suite/qtforms/qtforms.hpp"

namespace suite::qtforms {

using namespace suite::forms;

namespace {
// Uses the active form's window only while it is visible; otherwise Qt's active window, which may
// be null and leaves the dialog without a parent.
QWidget* parent_window() {
    if (Form* f = active_form())
        if (QWidget* w = window_of(*f); w && w->isVisible()) return w;
    return QApplication::activeWindow();
}
QString title_or_app(const std::string& t) {
    return t.empty() ? QApplication::applicationName() : QString::fromStdString(t);
}
}  // namespace

MsgAnswer QtHost::message_box(const std::string& text, MsgButtons buttons, const std::string& title,
                              MsgIcon icon) {
    QMessageBox box(parent_window());
    box.setText(QString::fromStdString(text));
    box.setWindowTitle(title_or_app(title));
    switch (icon) {
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    using B = QMessageBox::StandardButton;
    // Pairs each Qt button with the model's answer. The first pair is the default button and the
    // last fallback answer.
    std::vector<std::pair<B, MsgAnswer>> map;
    switch (buttons) {
        case MsgButtons::Ok: map = {{B::Ok, MsgAnswer::Ok}}; break;
        case MsgButtons::OkCancel:
            map = {{B::Ok, MsgAnswer::Ok}, {B::Cancel, MsgAnswer::Cancel}};
            break;
        case MsgButtons::AbortRetryIgnore:
            map = {{B::Abort, MsgAnswer::Abort},
                   {B::Retry, MsgAnswer::Retry},
                   {B::Ignore, MsgAnswer::Ignore}};
            break;
        case MsgButtons::YesNoCancel:
            map = {
                {B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}, {B::Cancel, MsgAnswer::Cancel}};
            break;
        case MsgButtons::YesNo: map = {{B::Yes, MsgAnswer::Yes}, {B::No, MsgAnswer::No}}; break;
        case MsgButtons::RetryCancel:
            map = {{B::Retry, MsgAnswer::Retry}, {B::Cancel, MsgAnswer::Cancel}};
            break;
    }
    QMessageBox::StandardButtons all;
    // Combines the buttons into one flag set, e.g. OkCancel gives Ok|Cancel.
    for (auto& [b, a] : map) all |= b;
    box.setStandardButtons(all);
    box.setDefaultButton(map.front().first);
    // exec returns the clicked standard button's value, which is matched back to its answer below.
    int r = box.exec();
    for (auto& [b, a] : map)
        if (r == b) return a;
    // Closed without a button: the cancelling answer when there is one, else the first.
    for (auto& [b, a] : map)
        if (a == MsgAnswer::Cancel) return a;
    return map.front().second;
}

std::optional<std::string> QtHost::input_box(const std::string& prompt, const std::string& title,
                                             const std::string& default_text) {
    bool ok = false;
    QString s =
        QInputDialog::getText(parent_window(), title_or_app(title), QString::fromStdString(prompt),
                              QLineEdit::Normal, QString::fromStdString(default_text), &ok);
    // ok is false only on cancel: an accepted empty entry still returns an empty string.
    if (!ok) return std::nullopt;
    return s.toStdString();
}

// Each true pushes one override cursor; one false pops every cursor pushed. For example, true,
// true, false restores twice and leaves the depth at 0, while a false at depth 0 does nothing.
void QtHost::set_busy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busy_depth_;
    } else {
        while (busy_depth_ > 0) {
            QApplication::restoreOverrideCursor();
            --busy_depth_;
        }
    }
}

void QtHost::pump_events() { QCoreApplication::processEvents(); }
void QtHost::progress(int value, int maximum) {
    if (on_progress) on_progress(value, maximum);
}
void QtHost::status_text(const std::string& text) {
    if (on_status) on_status(text);
}
void QtHost::set_caption(const std::string& text) {
    if (Form* f = active_form()) f->set_caption(text);
}
void QtHost::set_window_enabled(bool enabled) {
    if (Form* f = active_form()) f->set_enabled(enabled);
}
void QtHost::set_timer_enabled(bool enabled) {
    if (on_timer_enabled) on_timer_enabled(enabled);
}
void QtHost::request_redraw() {
    if (on_redraw) on_redraw();
}

QStringList name_filters(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pats = parts[i + 1];
        pats.replace(';', ' ');
        out << parts[i] + " (" + pats + ")";
    }
    return out;
}

std::optional<FileDialogAnswer> QtDialogs::file_dialog(const FileDialogRequest& r) {
    QFileDialog d(parent_window(), QString::fromStdString(r.title),
                  QString::fromStdString(r.init_dir));
    d.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters = name_filters(r.filter);
    if (!filters.isEmpty()) {
        d.setNameFilters(filters);
        // filter_index is 1-based and is clamped into range. With two filters, an index of 0
        // selects the first filter and 5 selects the second.
        int i = std::clamp(r.filter_index, 1, int(filters.size())) - 1;
        d.selectNameFilter(filters[i]);
    }
    if (!r.default_ext.empty()) d.setDefaultSuffix(QString::fromStdString(r.default_ext));
    if (!r.file_name.empty()) d.selectFile(QString::fromStdString(r.file_name));
    // Unless bit 2 of flags is set, a save dialog skips Qt's overwrite confirmation.
    if (r.save && !(r.flags & 2)) d.setOption(QFileDialog::DontConfirmOverwrite);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    FileDialogAnswer a;
    a.file_name = d.selectedFiles().front().toStdString();
    // indexOf gives -1 for an unknown filter, which becomes 0 and falls back to the requested
    // index.
    a.filter_index = int(filters.indexOf(d.selectedNameFilter())) + 1;
    if (a.filter_index < 1) a.filter_index = r.filter_index;
    return a;
}

// The second argument is ignored.
std::optional<Color> QtDialogs::color_dialog(Color initial, int32_t) {
    QColor c = QColorDialog::getColor(to_qcolor(initial), parent_window());
    if (!c.isValid()) return std::nullopt;
    // Keeps only red, green and blue: the alpha channel is dropped.
    return rgb(c.red(), c.green(), c.blue());
}

std::optional<Font> QtDialogs::font_dialog(const Font& initial, int32_t) {
    bool ok = false;
    QFont q = QFontDialog::getFont(&ok, to_qfont(initial), parent_window());
    if (!ok) return std::nullopt;
    Font f;
    f.name = q.family().toStdString();
    f.size = float(q.pointSizeF());
    f.bold = q.bold();
    f.italic = q.italic();
    f.underline = q.underline();
    f.strikethrough = q.strikeOut();
    return f;
}

std::optional<PrintRequest> QtDialogs::print_dialog(const PrintRequest& r) {
    QPrinter printer;
    printer.setCopyCount(r.copies);
    // A page range is set only for a positive from_page; otherwise the printer keeps its default
    // range.
    if (r.from_page > 0) printer.setFromTo(r.from_page, r.to_page);
    QPrintDialog d(&printer, parent_window());
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    // Fields the dialog does not edit are copied unchanged from the request.
    PrintRequest out = r;
    out.copies = printer.copyCount();
    out.from_page = printer.fromPage();
    out.to_page = printer.toPage();
    return out;
}

}  // namespace suite::qtforms
