#include "presse_papier.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "lot.hpp"
#include "suite/paths.hpp"

namespace mosaik {

// It holds a lock on a file of the user's own, with its process number in it; a new keeper
// ends the one that holds the lock before it takes the clipboard. The lock proves the
// number is a live keeper's.
int prendre_la_place() {
    const char* d = std::getenv("DISPLAY");
    std::string affichage = d ? d : "";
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
        // It ends at once, and the lock with it: looked at often at first, as the batch's
        // caller waits on this. One that does not end within 2 s is left, and this keeper
        // serves all the same.
        long attendu_us = 0;
        for (long pas = 100; attendu_us < 2000000 && flock(fd, LOCK_EX | LOCK_NB) != 0;
             pas = std::min(pas * 2, 5000L)) {
            usleep(useconds_t(pas));
            attendu_us += pas;
        }
    }
    const std::string moi = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, moi.data(), moi.size(), 0);
    return fd;  // kept open, and so locked, for the keeper's life
}

namespace {

// The child: detached from the caller (its own session, no standard streams, no other
// inherited descriptor), it keeps the clipboard.
int detacher_et_garder(int fd) {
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
    return garder_presse_papier(s);
}

}  // namespace

std::unique_ptr<PressePapierDetache> PressePapierDetache::preparer() {
    // An X display, the suite's programs not told to draw elsewhere (off screen, in tests).
    const char* affichage = std::getenv("DISPLAY");
    const char* plateforme = std::getenv("QT_QPA_PLATFORM");
    if (!affichage || !*affichage ||
        (plateforme && *plateforme && std::strncmp(plateforme, "xcb", 3) != 0))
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
        std::_Exit(detacher_et_garder(paire[1]));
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

bool PressePapierDetache::servir(const std::string& image) {
    if (servi_ || image.empty()) return false;
    for (std::size_t fait = 0; fait < image.size();) {
        const ssize_t n = send(fd_, image.data() + fait, image.size() - fait, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        fait += std::size_t(n);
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
