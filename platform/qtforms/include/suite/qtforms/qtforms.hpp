// The Qt 6 Widgets view of the forms layer: a shown form becomes a top-level window with a
// child widget per control at its pixel rectangle; widgets and models stay in step, user
// actions go to the models' setters, timers run on the event loop, modal forms run a
// nested event loop, and message boxes and common dialogs are Qt dialogs.
#pragma once
#include <QKeyEvent>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "suite/forms.hpp"
#include "suite/host.hpp"

namespace suite::qtforms {

// Installs the view, the Qt modal host, the Qt dialogs and the Qt host services (after the
// QApplication exists): one set for the program, handed to the forms layer and the host.
// uninstall() puts the headless defaults back and ends them.
void install();
void uninstall();

// Qt's own texts (file dialogs, standard buttons, socket errors) in French when the user's
// locale is French; install() calls it. True when the translation is in place.
bool install_qt_translations();

// The widget showing a control, the window of a form; nullptr when not realised.
QWidget* widget_of(const forms::Control& c);
QWidget* window_of(const forms::Form& f);

// Key codes and shift masks of a Qt key event as the programs see them.
int16_t key_code_of(const QKeyEvent& e);
int16_t shift_of(Qt::KeyboardModifiers m);
int16_t button_of(Qt::MouseButton b);
int16_t buttons_of(Qt::MouseButtons b);
// The character a key event types (Windows-1252 code), 0 for none.
int16_t ascii_of(const QKeyEvent& e);

// Modal showing: the form's window becomes application-modal and a nested event loop runs
// until the form is hidden or unloaded. Tests queue scripts: each modal showing runs the
// next one inside the loop, once the window is up (it may wait, click, type, hide).
class QtModalHost : public forms::ModalHost {
public:
    void run_modal(forms::Form& f) override;
    void popup_menu(forms::Form& f, forms::Menu& m, float x, float y) override;
    void form_hidden(forms::Form& f);
    std::deque<std::function<void(forms::Form&)>> scripts;

private:
    std::map<forms::Form*, std::vector<class QEventLoop*>> loops_;
};
// The installed modal host (StepError before install()).
QtModalHost& qt_modal_host();

// Message and input boxes with QMessageBox and QInputDialog; the rest of the host services
// act on the application (busy pointer, event pump) or on the active form's window.
class QtHost : public HostServices {
public:
    MsgAnswer message_box(const std::string& text, MsgButtons buttons, const std::string& title,
                          MsgIcon icon) override;
    std::optional<std::string> input_box(const std::string& prompt, const std::string& title,
                                         const std::string& default_text) override;
    void set_busy(bool busy) override;
    void pump_events() override;
    void progress(int value, int maximum) override;
    void status_text(const std::string& text) override;
    void set_caption(const std::string& text) override;
    void set_window_enabled(bool enabled) override;
    void set_timer_enabled(bool enabled) override;
    void request_redraw() override;
    // Programs hook the services that belong to their own windows.
    std::function<void(int, int)> on_progress;
    std::function<void(const std::string&)> on_status;
    std::function<void(bool)> on_timer_enabled;
    std::function<void()> on_redraw;

private:
    int busy_depth_ = 0;
};

class QtDialogs : public forms::DialogService {
public:
    std::optional<forms::FileDialogAnswer> file_dialog(const forms::FileDialogRequest& r) override;
    std::optional<forms::Color> color_dialog(forms::Color initial, int32_t flags) override;
    std::optional<forms::Font> font_dialog(const forms::Font& initial, int32_t flags) override;
    std::optional<forms::PrintRequest> print_dialog(const forms::PrintRequest& r) override;
};

// "Tous|*.*|DXF  (*.dxf)|*.dxf" as Qt name filters ("Tous (*.*)", "DXF  (*.dxf) (*.dxf)").
QStringList name_filters(const std::string& filter);

QColor to_qcolor(forms::Color c);
QFont to_qfont(const forms::Font& f);

}  // namespace suite::qtforms
