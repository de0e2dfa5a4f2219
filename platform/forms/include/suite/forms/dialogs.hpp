// Common dialogs (open and save file, colour, font, print) behind one service: Qt dialogs
// in the programs, ScriptedDialogs in tests. Message and input boxes go through the kit's
// suite::HostServices.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "suite/forms/control.hpp"

namespace suite::forms {

struct FileDialogRequest {
    bool save = false;
    std::string title, filter, file_name, init_dir, default_ext;
    int filter_index = 1;  // 1-based, as the filter's pairs
    int32_t flags = 0;
};
struct FileDialogAnswer {
    std::string file_name;
    int filter_index = 1;
};
struct PrintRequest {
    int copies = 1, from_page = 0, to_page = 0;
    int32_t flags = 0;
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // nullopt when the user cancels.
    virtual std::optional<FileDialogAnswer> file_dialog(const FileDialogRequest& r) = 0;
    virtual std::optional<Color> color_dialog(Color initial, int32_t flags) = 0;
    virtual std::optional<Font> font_dialog(const Font& initial, int32_t flags) = 0;
    virtual std::optional<PrintRequest> print_dialog(const PrintRequest& r) = 0;
};

// Records each request ("open: title", "save: title", "color", "font", "print") and answers
// from queues; an empty queue answers cancel.
class ScriptedDialogs : public DialogService {
public:
    std::optional<FileDialogAnswer> file_dialog(const FileDialogRequest& r) override;
    std::optional<Color> color_dialog(Color initial, int32_t flags) override;
    std::optional<Font> font_dialog(const Font& initial, int32_t flags) override;
    std::optional<PrintRequest> print_dialog(const PrintRequest& r) override;

    std::deque<std::optional<FileDialogAnswer>> files;
    std::deque<std::optional<Color>> colors;
    std::deque<std::optional<Font>> fonts;
    std::deque<std::optional<PrintRequest>> prints;
    std::vector<std::string> log;
    std::vector<FileDialogRequest> file_requests;
};

DialogService& dialogs();
DialogService* set_dialogs(DialogService* d);  // nullptr: back to the default ScriptedDialogs

// Raised by a common dialog's Show* when the user cancels and CancelError is set.
struct DialogCancelled : StepError {
    DialogCancelled() : StepError("Annuler") {}
};

// The common-dialog control: properties in, Show* asks the service, properties out.
class CommonDialog : public Control {
public:
    CommonDialog(Form& f, std::string n, int i, Control* c);
    std::string file_name, file_title, filter, title, init_dir, default_ext;
    int filter_index = 1;
    int32_t flags = 0;
    bool cancel_error = false;
    Color color = 0;
    Font chosen_font;
    int copies = 1, from_page = 0, to_page = 0;
    // True when the user chose; false (or DialogCancelled with cancel_error) on cancel.
    bool show_open();
    bool show_save();
    bool show_color();
    bool show_font();
    bool show_printer();

private:
    bool file(bool save);
    bool cancelled();
};

}  // namespace suite::forms
