// Answers the program's Qt boxes and dialogs from queues while they wait in their loops.
#include "guichet.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "suite/qtforms/qtforms.hpp"

namespace ombrix::test {

// Polls every 5 ms for a popup or modal widget. Modal dialogs run nested event loops, so this
// timer still fires while they wait.
Guichet::Guichet() { timer_ = startTimer(5); }
Guichet::~Guichet() { killTimer(timer_); }

// Scripts go to the shared modal host's queue, one taken per modal form. Each first logs "modal:
// NAME", so the log shows forms even if their script fails.
void Guichet::script(std::function<void(suite::forms::Form&)> s) {
    suite::qtforms::qt_modal_host().scripts.push_back(
        [this, s = std::move(s)](suite::forms::Form& f) {
            modal.push_back("modal: " + f.name());
            s(f);
        });
}

void Guichet::timerEvent(QTimerEvent*) {
    // Only menus (such as a line edit's context menu) are closed. Any popup ends the tick, so a
    // modal box under it waits for the next tick.
    if (QWidget* p = QApplication::activePopupWidget()) {
        if (qobject_cast<QMenu*>(p)) p->close();
        return;
    }
    QWidget* w = QApplication::activeModalWidget();
    // The text is logged first. A queued answer replaces the default button only when the box has
    // that button; an unknown answer maps to Ok. With no button at all the box is rejected.
    if (auto* b = qobject_cast<QMessageBox*>(w)) {
        messages.push_back(b->text().toStdString());
        QAbstractButton* choix = b->defaultButton();
        if (!answers.empty()) {
            using B = QMessageBox::StandardButton;
            const suite::MsgAnswer a = answers.front();
            answers.pop_front();
            B sb = a == suite::MsgAnswer::Yes      ? B::Yes
                   : a == suite::MsgAnswer::No     ? B::No
                   : a == suite::MsgAnswer::Cancel ? B::Cancel
                   : a == suite::MsgAnswer::Abort  ? B::Abort
                   : a == suite::MsgAnswer::Retry  ? B::Retry
                   : a == suite::MsgAnswer::Ignore ? B::Ignore
                                                   : B::Ok;
            if (QAbstractButton* k = b->button(sb)) choix = k;
        }
        if (choix)
            choix->click();
        else
            b->reject();
        return;
    }
    // An empty queue and a queued nullopt both cancel the box.
    if (auto* d = qobject_cast<QInputDialog*>(w)) {
        std::optional<std::string> r;
        if (!inputs.empty()) {
            r = inputs.front();
            inputs.pop_front();
        }
        if (r) {
            d->setTextValue(QString::fromStdString(*r));
            d->accept();
        } else {
            d->reject();
        }
        return;
    }
    if (auto* d = qobject_cast<QFileDialog*>(w)) {
        if (files.empty()) return d->reject();
        // Typed into the name box, as a user would: the dialog takes a whole path from there.
        QLineEdit* nom = d->findChild<QLineEdit*>("fileNameEdit");
        // Without the name box the dialog is rejected and the queued path stays for the next
        // dialog.
        if (!nom) return d->reject();
        // Selections in the views are cleared so that only the typed path is the dialog's choice.
        for (QAbstractItemView* v : d->findChildren<QAbstractItemView*>()) v->clearSelection();
        nom->setText(QString::fromStdString(files.front()));
        files.pop_front();
        static_cast<QDialog*>(d)->done(QDialog::Accepted);
        return;
    }
}

}  // namespace ombrix::test
