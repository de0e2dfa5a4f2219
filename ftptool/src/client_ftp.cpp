// The FTP client's shared helpers: the events a wait lets run, and the sockets' keeper.
#include "client_ftp.hpp"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace ruvo {

void pomper() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

GardeSockets::~GardeSockets() {
    for (QTcpSocket* s : retires_) delete s;
}

void GardeSockets::retirer(QTcpSocket*& s) {
    if (!s) return;
    QTcpSocket* r = std::exchange(s, nullptr);
    r->disconnect();
    r->abort();
    enterrer(r);
}

void GardeSockets::enterrer(QTcpSocket* s) {
    retires_.push_back(s);
    if (gestions_ == 0) purger_plus_tard();
}

void GardeSockets::purger_plus_tard() {
    QTimer::singleShot(0, &contexte_, [this] {
        if (gestions_ > 0) return;  // the handler's end asks again
        for (QTcpSocket* s : std::exchange(retires_, {})) delete s;
    });
}

}  // namespace ruvo
