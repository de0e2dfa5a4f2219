/*
 * Connects CommonDialog controls to a replaceable DialogService. The default ScriptedDialogs logs
 * each request and answers from prepared queues in order, returning an empty answer, read as
 * cancel, once a queue is empty. A CommonDialog builds a request from its public fields, asks the
 * current service and copies the answer back. On cancel, cancelled() throws DialogCancelled when
 * cancel_error is set and otherwise returns false.
 */
#include "suite/forms/dialogs.hpp"

#include "detail.hpp"

namespace suite::forms {

std::optional<FileDialogAnswer> ScriptedDialogs::file_dialog(const FileDialogRequest& r) {
    log.push_back(std::string(r.save ? "save: " : "open: ") + r.title);
    // File requests are also kept whole in file_requests.
    file_requests.push_back(r);
    if (files.empty()) return std::nullopt;
    auto a = files.front();
    files.pop_front();
    return a;
}

std::optional<Color> ScriptedDialogs::color_dialog(Color, int32_t) {
    log.push_back("color");
    if (colors.empty()) return std::nullopt;
    auto a = colors.front();
    colors.pop_front();
    return a;
}

std::optional<Font> ScriptedDialogs::font_dialog(const Font&, int32_t) {
    log.push_back("font");
    if (fonts.empty()) return std::nullopt;
    auto a = fonts.front();
    fonts.pop_front();
    return a;
}

std::optional<PrintRequest> ScriptedDialogs::print_dialog(const PrintRequest&) {
    log.push_back("print");
    if (prints.empty()) return std::nullopt;
    auto a = prints.front();
    prints.pop_front();
    return a;
}

DialogService& dialogs() {
    detail::Runtime& r = detail::runtime();
    // The installed service is used if there is one, else the scripted default.
    return r.dialogs ? *r.dialogs : r.default_dialogs;
}
// Returns the previous service so a caller can restore it; passing nullptr brings back the
// default.
DialogService* set_dialogs(DialogService* d) {
    DialogService* prev = detail::runtime().dialogs;
    detail::runtime().dialogs = d;
    return prev;
}

CommonDialog::CommonDialog(Form& f, std::string n, int i, Control* c)
    : Control(f, Kind::CommonDialog, std::move(n), i, c) {
    visible_ = false;
}

bool CommonDialog::cancelled() {
    if (cancel_error) throw DialogCancelled();
    return false;
}

bool CommonDialog::file(bool save) {
    // The scope counts the dialog as a running handler, so forms released meanwhile are deleted
    // only afterwards.
    detail::DispatchScope scope;
    FileDialogRequest r{save, title, filter, file_name, init_dir, default_ext, filter_index, flags};
    auto a = dialogs().file_dialog(r);
    if (!a) return cancelled();
    file_name = a->file_name;
    auto slash = file_name.find_last_of("/\\");
    // The title is the part after the last slash or backslash: "C:\docs\a.txt" gives "a.txt".
    file_title = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
    filter_index = a->filter_index;
    return true;
}

bool CommonDialog::show_open() { return file(false); }
bool CommonDialog::show_save() { return file(true); }

bool CommonDialog::show_color() {
    detail::DispatchScope scope;
    auto a = dialogs().color_dialog(color, flags);
    if (!a) return cancelled();
    color = *a;
    return true;
}

bool CommonDialog::show_font() {
    detail::DispatchScope scope;
    auto a = dialogs().font_dialog(chosen_font, flags);
    if (!a) return cancelled();
    chosen_font = *a;
    return true;
}

bool CommonDialog::show_printer() {
    detail::DispatchScope scope;
    auto a = dialogs().print_dialog(PrintRequest{copies, from_page, to_page, flags});
    if (!a) return cancelled();
    copies = a->copies, from_page = a->from_page, to_page = a->to_page;
    return true;
}

}  // namespace suite::forms
