// The viewer of the program's forms: realises each shown form as a window, runs the timers on
// the event loop, and turns what the user does in the windows into the models' events.
#pragma once
#include <QObject>
#include <QPointer>
#include <unordered_map>

#include "suite/qtforms/qtforms.hpp"
#include "widgets.hpp"

class QTimer;

namespace suite::qtforms::detail {

class QtViewer : public forms::FormViewer, public QObject {
public:
    // Modal loops end through `modal` when their form is hidden.
    explicit QtViewer(QtModalHost& modal);
    ~QtViewer() override;
    void realise(forms::Form& f) override;
    void form_hidden(forms::Form& f) override;
    void timer_changed(forms::Timer& t) override;
    void timer_removed(forms::Timer& t) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool window_activated(QObject* o);
    bool focus_in(QObject* o);
    bool key_event(QObject* o, QEvent* e);
    bool mouse_event(QObject* o, QEvent* e);

    QtModalHost& modal_;
    SharedSync sync_ = std::make_shared<SyncDepth>();
    std::unordered_map<forms::Timer*, QTimer*> timers_;
    bool resending_ = false;
    const QEvent* last_key_ = nullptr;
    quint64 last_stamp_ = 0;
    QPointer<QWidget> last_receiver_;
};

}  // namespace suite::qtforms::detail
