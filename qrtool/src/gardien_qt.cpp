// The clipboard's keeper on Qt: the child the batch forked runs this from the window's
// library.
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <sys/socket.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>

#include "presse_papier.hpp"

namespace mosaik {

namespace {

// The window that owns the CLIPBOARD selection on the X server, asked of the server itself.
xcb_window_t proprietaire(xcb_connection_t* c, xcb_atom_t presse) {
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, presse), nullptr);
    const xcb_window_t w = r ? r->owner : XCB_NONE;
    std::free(r);
    return w;
}

}  // namespace

int garder_presse_papier(int s) {
    // The display is reached while the batch makes and checks its picture: the clipboard
    // is taken as soon as the picture comes. A display that cannot be reached ends the
    // child, not with an abort.
    qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    // With no session bus named, the bus library would start one of its own for each
    // keeper (and wait for it): the keeper needs none.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    static char nom[] = "mosaik";
    int argc = 1;
    char* argv[] = {nom, nullptr};
    QGuiApplication app(argc, argv);
    if (QGuiApplication::platformName() != "xcb") return 1;
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connexion = x11 ? x11->connection() : nullptr;
    if (!connexion) return 1;

    QByteArray octets;
    char tampon[65536];
    for (;;) {
        const ssize_t n = recv(s, tampon, sizeof tampon, 0);
        if (n > 0) {
            octets.append(tampon, n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    const QImage image = QImage::fromData(octets);
    if (image.isNull()) return 0;  // the batch made no picture
    prendre_la_place();
    QClipboard* presse = QGuiApplication::clipboard();
    presse->clear();
    presse->setImage(image);
    if (!presse->ownsClipboard()) return 1;
    const char fait = 1;
    if (send(s, &fait, 1, MSG_NOSIGNAL) != 1) return 1;
    close(s);
    QObject::connect(presse, &QClipboard::changed, [presse](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !presse->ownsClipboard()) QCoreApplication::quit();
    });
    // Qt does not always say that the clipboard was taken: the X server is asked, and the
    // keeper ends as soon as another window owns the selection.
    xcb_intern_atom_reply_t* atome =
        xcb_intern_atom_reply(connexion, xcb_intern_atom(connexion, 0, 9, "CLIPBOARD"), nullptr);
    if (!atome) return 1;
    const xcb_atom_t selection = atome->atom;
    std::free(atome);
    const xcb_window_t nous = proprietaire(connexion, selection);
    QTimer veille;
    QObject::connect(&veille, &QTimer::timeout, [&] {
        if (proprietaire(connexion, selection) != nous) QCoreApplication::quit();
    });
    veille.start(500);
    return app.exec();
}

}  // namespace mosaik
