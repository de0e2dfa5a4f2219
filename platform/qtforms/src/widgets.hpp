// The view's own widgets and what the view's parts share: the property that ties a widget to
// its control, and the count of model-to-widget updates under way.
#pragma once
#include <QPlainTextEdit>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "suite/forms.hpp"

class QMimeData;
class QTabBar;

namespace suite::qtforms::detail {

// The widget property holding the address of the control a widget shows.
inline constexpr char kControlProperty[] = "suite_control";

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

// Model-to-widget updates run under this count: the widget signals and events they cause are
// not the user's acts. One count serves every form of the program (the viewer makes it and
// hands it to each form's view and widgets), since showing, hiding or enabling one window may
// move the focus into another.
class SyncDepth {
public:
    bool active() const { return depth_ > 0; }
    class Scope {
    public:
        explicit Scope(SyncDepth& d) : d_(d) { ++d_.depth_; }
        ~Scope() { --d_.depth_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SyncDepth& d_;
    };

private:
    int depth_ = 0;
};
using SharedSync = std::shared_ptr<SyncDepth>;

// A form's window: closing it asks the model; moving, resizing, maximising, minimising or
// restoring it tells the model.
class FormWindow : public QWidget {
public:
    FormWindow(forms::Form& f, SharedSync sync);
    forms::Form* form_;
    // Puts the window in its model's state (0 normal, 1 minimised, 2 maximised) and, while
    // it is normal, at its model's place and size (pixels, the frame's outer corner).
    void show_model();

protected:
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void show_state(int16_t s);
    void follow_later();
    void follow();
    SharedSync sync_;
    bool following_ = false;  // the model is being told what the window did
    bool follow_queued_ = false;
    // What the window last showed of its model, or told it (none at first).
    forms::PixelRect shown_{0, 0, -1, -1};
    int16_t shown_state_ = -1;
    // Its place (the frame's outer corner) and size when it was last normal.
    QRect normal_;
};

// A picture box: its model's image, and the files dropped on it.
class PicWidget : public QWidget {
public:
    PicWidget(forms::PictureBox& p, QWidget* parent, SharedSync sync);
    forms::PictureBox* pic_;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    SharedSync sync_;
};

// Shapes and lines: drawn over their container, never taking the mouse.
class OverlayWidget : public QWidget {
public:
    OverlayWidget(forms::Control& c, QWidget* parent);
    forms::Control* c_;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A multi-line text box. Text appended to its model (a log) is shown once the running
// handler is over: a handler that adds a thousand lines costs the widget one insertion and
// one layout, not a thousand; the whole text is set anew only when the model cut its oldest
// lines meanwhile.
class PlainTextBox : public QPlainTextEdit {
public:
    PlainTextBox(QWidget* parent, SharedSync sync);
    void queue_append(const forms::TextBox& m);
    // The whole text is being set from the model: what waited is part of it.
    void drop_appended();

private:
    void show_appended();
    SharedSync sync_;
    QString pending_;
    bool replace_ = false, scheduled_ = false;
};

// A tab control: a tab bar over stacked pages, each page covering the whole control so that
// controls on it keep the control's coordinates.
class TabWidget : public QWidget {
public:
    explicit TabWidget(QWidget* parent);
    QTabBar* bar;
    // The bar's height comes from its tabs, which arrive after the control is placed and
    // may be removed later: it is laid out again whenever they change.
    void layout_bar();
    std::vector<QWidget*> pages;
    QWidget* page(int k);

protected:
    void resizeEvent(QResizeEvent* e) override;
};

// A button given a colour of its own shows that colour flat: the style's face would shade it
// (a pure red came out pink). Buttons on the system face keep the style's look.
QString colour_face_sheet(const forms::CommandButton& b);

// The local files a drag carries.
std::vector<std::string> local_files(const QMimeData* m);

}  // namespace suite::qtforms::detail
