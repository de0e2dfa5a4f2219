#include "viewer.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "form_view.hpp"
#include "suite/textfile.hpp"

namespace suite::qtforms::detail {

using namespace suite::forms;

namespace {
// The control an object shows, or the one whose widget holds it, up to its window.
Control* control_of(const QObject* o) {
    for (; o; o = o->parent()) {
        QVariant v = o->property(kControlProperty);
        if (v.isValid()) return reinterpret_cast<Control*>(v.value<quintptr>());
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) break;
    }
    return nullptr;
}
}  // namespace

QtViewer::QtViewer(QtModalHost& modal) : modal_(modal) { qApp->installEventFilter(this); }

QtViewer::~QtViewer() {
    if (qApp) qApp->removeEventFilter(this);
    for (auto& [t, q] : timers_) delete q;
}

void QtViewer::realise(Form& f) {
    if (!f.view()) f.set_view(std::make_unique<QtFormView>(f, sync_));
}

void QtViewer::form_hidden(Form& f) { modal_.form_hidden(f); }

void QtViewer::timer_changed(Timer& t) {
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

void QtViewer::timer_removed(Timer& t) {
    auto it = timers_.find(&t);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

bool QtViewer::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
        case QEvent::WindowActivate: return window_activated(o);
        case QEvent::FocusIn: return focus_in(o);
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return key_event(o, e);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: return mouse_event(o, e);
        default: return false;
    }
}

bool QtViewer::window_activated(QObject* o) {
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

bool QtViewer::focus_in(QObject* o) {
    if (sync_->active() || !o->isWidgetType()) return false;
    Control* c = control_of(o);
    if (c && c->kind() != Kind::Form && c->can_focus()) c->user_focus();
    return false;
}

bool QtViewer::key_event(QObject* o, QEvent* e) {
    // Only the first receiver: an ignored key travels on to the parents.
    if (!o->isWidgetType() || resending_) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (e == last_key_ && k->timestamp() == last_stamp_ && last_receiver_ && o != last_receiver_ &&
        static_cast<QWidget*>(o)->isAncestorOf(last_receiver_))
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
        QKeyEvent other(QEvent::KeyPress, k->key(), k->modifiers(), QString::fromStdString(ch));
        resending_ = true;
        QCoreApplication::sendEvent(o, &other);
        resending_ = false;
        return true;
    }
    return false;
}

bool QtViewer::mouse_event(QObject* o, QEvent* e) {
    if (!o->isWidgetType()) return false;
    QVariant v = o->property(kControlProperty);
    if (!v.isValid()) return false;  // inner parts of a widget report through the widget
    auto* c = reinterpret_cast<Control*>(v.value<quintptr>());
    auto* m = static_cast<QMouseEvent*>(e);
    QPoint p = m->position().toPoint();
    float x = float(c->x_from_pixels(p.x())), y = float(c->y_from_pixels(p.y()));
    int16_t shift = shift_of(m->modifiers());
    bool plain = c->kind() == Kind::Label || c->kind() == Kind::PictureBox ||
                 c->kind() == Kind::Image || c->kind() == Kind::Panel || c->kind() == Kind::Frame ||
                 c->kind() == Kind::Form;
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

}  // namespace suite::qtforms::detail
