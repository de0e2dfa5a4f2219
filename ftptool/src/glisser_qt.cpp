// Drag and drop on the window: files from the file manager onto the server list and the
// local bank, and entries of the bank lists dragged onto the server bank or the customers.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include "ruvo.hpp"
#include "suite/qtforms/qtforms.hpp"

using namespace suite::forms;

namespace ruvo {

namespace {
// Watches up to four named controls of the window for drag and drop through one Qt event filter,
// keyed by the widget that actually receives the events. A drag starts from a control only when
// r_.glisse() names that control and the left button has moved far enough; the payload is the
// control's name under this private MIME type. Dropped local files go to the target control's
// user_drop_files. A dropped list name is looked up in the form and handed to the depot method of
// the target.
constexpr const char* kMime = "application/x-ruvo-liste";

class Glisser : public QObject {
public:
    Glisser(Ruvo& r, QObject* parent) : QObject(parent), r_(r) {}

    void surveiller(Control& c) {
        QWidget* w = suite::qtforms::widget_of(c);
        if (!w) return;
        QWidget* zone = w;
        // Scroll areas deliver mouse and drop events to their viewport, so the filter, acceptDrops
        // and the map key all go there.
        if (auto* a = qobject_cast<QAbstractScrollArea*>(w)) zone = a->viewport();
        zone->setAcceptDrops(true);
        zone->installEventFilter(this);
        controles_[zone] = &c;
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        auto it = controles_.find(o);
        // Events of objects that were never registered pass through untouched.
        if (it == controles_.end()) return false;
        Control& c = *it->second;
        const std::string nom = c.name();
        switch (e->type()) {
            case QEvent::MouseButtonPress: {
                auto* m = static_cast<QMouseEvent*>(e);
                // Returning false lets the control still handle the click, such as selecting an
                // item.
                if (m->button() == Qt::LeftButton) depart_ = m->position().toPoint();
                return false;
            }
            case QEvent::MouseMove: {
                auto* m = static_cast<QMouseEvent*>(e);
                if (!(m->buttons() & Qt::LeftButton) || !r_.glisse() || r_.glisse() != &c)
                    return false;
                // The Manhattan length is |dx|+|dy|. With a start distance of 10, a move from
                // (0,0) to (6,5) gives 11 and starts a drag, but (3,4) gives 7 and does not.
                if ((m->position().toPoint() - depart_).manhattanLength() <
                    QApplication::startDragDistance())
                    return false;
                auto* drag = new QDrag(static_cast<QWidget*>(o));
                auto* mime = new QMimeData;
                mime->setData(kMime, QByteArray::fromStdString(nom));
                drag->setMimeData(mime);
                // exec runs until the drop ends, and returning true keeps this move from reaching
                // the control.
                drag->exec(Qt::CopyAction);
                return true;
            }
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* d = static_cast<QDropEvent*>(e);
                // Files are accepted only on LST_DW and Files_BANK_PC, and list names only on
                // LST_BANK_FTP and LST_USERS. Anything else returns false and is left to the
                // widget.
                const bool fichiers =
                    d->mimeData()->hasUrls() && (nom == "LST_DW" || nom == "Files_BANK_PC");
                const bool liste = d->mimeData()->hasFormat(kMime) &&
                                   (nom == "LST_BANK_FTP" || nom == "LST_USERS");
                if (fichiers || liste) {
                    d->acceptProposedAction();
                    return true;
                }
                return false;
            }
            case QEvent::Drop: {
                auto* d = static_cast<QDropEvent*>(e);
                if (d->mimeData()->hasUrls()) {
                    std::vector<std::string> chemins;
                    for (const QUrl& u : d->mimeData()->urls())
                        if (u.isLocalFile()) chemins.push_back(u.toLocalFile().toStdString());
                    d->acceptProposedAction();
                    c.user_drop_files(chemins);
                    return true;
                }
                if (d->mimeData()->hasFormat(kMime)) {
                    Control* source = r_.form().find(d->mimeData()->data(kMime).toStdString());
                    d->acceptProposedAction();
                    // An unknown name is still accepted, but nothing is deposited.
                    if (!source) return true;
                    if (nom == "LST_BANK_FTP") r_.depot_LST_BANK_FTP(*source);
                    if (nom == "LST_USERS") r_.depot_LST_USERS(*source);
                    return true;
                }
                return false;
            }
            default: return false;
        }
    }

private:
    Ruvo& r_;
    // Maps each watched widget or viewport to its control.
    std::map<QObject*, Control*> controles_;
    // The last left-press point, shared by all watched controls.
    QPoint depart_;
};
}  // namespace

void brancher_glisser(Ruvo& r) {
    QWidget* fenetre = suite::qtforms::window_of(r.form());
    // Parented to the window so that it is deleted with it, or to the application when there is no
    // window.
    auto* g = new Glisser(r, fenetre ? static_cast<QObject*>(fenetre) : qApp);
    for (const char* n : {"LST_DW", "Files_BANK_PC", "LST_BANK_FTP", "LST_USERS"})
        if (Control* c = r.form().find(n)) g->surveiller(*c);
}

}  // namespace ruvo
