#include "presse_papier.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "suite/paths.hpp"

namespace mosaik {

namespace {

// One keeper at a time for a user on a display: it holds a lock on a file of the user's
// own, with its process number in it; a new keeper ends the one that holds the lock before
// it takes the clipboard. The lock proves the number is a live keeper's.
int prendre_la_place() {
    std::string affichage = qEnvironmentVariable("DISPLAY").toStdString();
    for (char& c : affichage)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    const std::filesystem::path chemin = suite::user_path("QR-CODE-" + affichage + ".LCK");
    const int fd = open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char texte[32] = {};
        const ssize_t n = pread(fd, texte, sizeof texte - 1, 0);
        const long autre = n > 0 ? std::strtol(texte, nullptr, 10) : 0;
        if (autre > 1 && autre != getpid()) kill(pid_t(autre), SIGTERM);
        // It ends at once; one that does not is left, and this keeper serves all the same.
        for (int k = 0; k < 400 && flock(fd, LOCK_EX | LOCK_NB) != 0; ++k) usleep(5000);
    }
    const std::string moi = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, moi.data(), moi.size(), 0);
    return fd;  // kept open, and so locked, for the keeper's life
}

// The window that owns the CLIPBOARD selection on the X server, asked of the server itself.
xcb_window_t proprietaire(xcb_connection_t* c, xcb_atom_t presse) {
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, presse), nullptr);
    const xcb_window_t w = r ? r->owner : XCB_NONE;
    std::free(r);
    return w;
}

// The child: detached from the caller (its own session, no standard streams, no other
// inherited descriptor), it reaches the display, waits for the picture, takes the
// clipboard, says so, and serves the clipboard until another program takes it.
int servir_presse_papier(int fd) {
    setsid();
    if (chdir("/") != 0) return 1;
    int s = fcntl(fd, F_DUPFD, 3);
    const int nul = open("/dev/null", O_RDWR);
    for (int i = 0; i < 3; ++i) dup2(nul, i);
    if (s != 3) {
        dup2(s, 3);
        s = 3;
    }
    close_range(4, ~0U, 0);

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
    const QImage image = QImage::fromData(octets, "PNG");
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

}  // namespace

std::unique_ptr<PressePapierDetache> PressePapierDetache::preparer() {
    // An X display, Qt not told to draw elsewhere (off screen, in tests).
    const QByteArray plateforme = qgetenv("QT_QPA_PLATFORM");
    if (qgetenv("DISPLAY").isEmpty() || !(plateforme.isEmpty() || plateforme.startsWith("xcb")))
        return nullptr;
    int paire[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0) return nullptr;
    const pid_t pid = fork();
    if (pid < 0) {
        close(paire[0]);
        close(paire[1]);
        return nullptr;
    }
    if (pid == 0) {
        close(paire[0]);
        std::exit(servir_presse_papier(paire[1]));
    }
    close(paire[1]);
    return std::unique_ptr<PressePapierDetache>(new PressePapierDetache(pid, paire[0]));
}

PressePapierDetache::PressePapierDetache(pid_t enfant, int fd) : enfant_(enfant), fd_(fd) {}

PressePapierDetache::~PressePapierDetache() {
    close(fd_);
    if (!servi_) {
        // It has nothing to serve: it ends, and is not left behind.
        kill(enfant_, SIGKILL);
        while (waitpid(enfant_, nullptr, 0) < 0 && errno == EINTR) {}
    }
}

bool PressePapierDetache::servir(const QImage& image) {
    if (servi_) return false;
    QByteArray png;
    QBuffer tampon(&png);
    if (!tampon.open(QIODevice::WriteOnly) || !image.save(&tampon, "PNG")) return false;
    for (qsizetype fait = 0; fait < png.size();) {
        const ssize_t n =
            send(fd_, png.constData() + fait, std::size_t(png.size() - fait), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        fait += n;
    }
    shutdown(fd_, SHUT_WR);
    // The child says when it owns the clipboard; one that cannot reach the display ends.
    pollfd p{fd_, POLLIN, 0};
    int r;
    while ((r = poll(&p, 1, 15000)) < 0 && errno == EINTR) {}
    char fait = 0;
    servi_ = r == 1 && recv(fd_, &fait, 1, 0) == 1 && fait == 1;
    return servi_;
}

}  // namespace mosaik
