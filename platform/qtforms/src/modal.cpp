/*
 * Runs a form modally in a nested QEventLoop; each form's loops are listed so that hiding the form
 * quits all of them. One queued script, if any, starts once the loop is running. Popup menus are
 * built from a Menu tree and shown at the form's coordinates.
 */
#include <QCursor>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <functional>

#include "suite/qtforms/qtforms.hpp"

namespace suite::qtforms {

using namespace suite::forms;

void QtModalHost::run_modal(Form& f) {
    QWidget* w = window_of(f);
    // Without a window, the form is hidden and nothing runs.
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
    // Nested calls for one form each add a loop; form_hidden quits them all.
    loops_[&f].push_back(&loop);
    if (!scripts.empty()) {
        auto s = std::move(scripts.front());
        scripts.pop_front();
        Form* fp = &f;
        // The loop is the context, so the script runs only after exec starts, and is dropped if
        // the loop is destroyed first.
        QTimer::singleShot(0, &loop, [fp, s] { s(*fp); });
    }
    // A form that is already unloaded or hidden skips exec and goes straight to cleanup.
    if (f.loaded() && f.visible()) loop.exec(QEventLoop::DialogExec);
    auto& v = loops_[&f];
    v.erase(std::remove(v.begin(), v.end(), &loop), v.end());
    if (v.empty()) loops_.erase(&f);
    // Once the window is hidden, it returns to non-modal.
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
                QMenu* sub = q.addMenu(QString::fromStdString(e->caption()));
                sub->setEnabled(e->enabled());
                fill(*sub, *e);
                continue;
            }
            QAction* a = q.addAction(QString::fromStdString(e->caption()));
            a->setEnabled(e->enabled());
            // Only checked entries are checkable, so an unchecked entry shows no check box.
            a->setCheckable(e->checked());
            a->setChecked(e->checked());
            QObject::connect(a, &QAction::triggered, a, [e] { e->user_click(); });
        }
    };
    fill(menu, m);
    QWidget* w = window_of(f);
    // x and y are in the form's scale units, turned into twips and then pixels; without a window,
    // the menu opens at the cursor.
    QPoint at = w ? w->mapToGlobal(QPoint(int(x * f.scale_twips_x() / kTwipsPerPixel),
                                          int(y * f.scale_twips_y() / kTwipsPerPixel)))
                  : QCursor::pos();
    menu.exec(at);
}

}  // namespace suite::qtforms
