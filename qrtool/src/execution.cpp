// Running the decoder program, with no window toolkit: the batch mode uses it too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "decodeur.hpp"

extern char** environ;

namespace mosaik {

namespace {

using Horloge = std::chrono::steady_clock;

int reste_ms(Horloge::time_point fin) {
    const auto r = std::chrono::duration_cast<std::chrono::milliseconds>(fin - Horloge::now());
    return r.count() > 0 ? int(r.count()) : 0;
}

// Waits for the child's end until `fin`; false when it is still running then.
bool attendre(pid_t pid, Horloge::time_point fin) {
    for (long pause_us = 50;; pause_us = std::min(pause_us * 2, 5000L)) {
        const pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return true;
        if (Horloge::now() >= fin) return false;
        const timespec t{0, pause_us * 1000};
        nanosleep(&t, nullptr);
    }
}

}  // namespace

Sortie EXECUTER_DOS(const std::string& programme, const std::vector<std::string>& arguments,
                    int delai_ms) {
    Sortie out;
    int tube[2];
    if (pipe2(tube, O_CLOEXEC) != 0) {
        out.erreur = std::string("Le décodeur n'a pas pu être lancé : ") + std::strerror(errno);
        return out;
    }
    // Its output comes through the pipe; it reads nothing, and its messages are dropped.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv{const_cast<char*>(programme.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int e = posix_spawnp(&pid, programme.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(tube[1]);
    if (e != 0) {
        close(tube[0]);
        out.erreur = std::string("Le décodeur n'a pas pu être lancé : ") + std::strerror(e);
        return out;
    }
    // A decoder that never ends its output must not hold the program for ever.
    const Horloge::time_point fin = Horloge::now() + std::chrono::milliseconds(delai_ms);
    bool a_temps = true;
    char tampon[65536];
    for (;;) {
        pollfd p{tube[0], POLLIN, 0};
        const int r = poll(&p, 1, reste_ms(fin));
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) a_temps = false;  // nothing more within the time given
        if (r <= 0) break;
        const ssize_t n = read(tube[0], tampon, sizeof tampon);
        if (n > 0) {
            out.texte.append(tampon, std::size_t(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(tube[0]);
    if (!a_temps || !attendre(pid, fin)) {
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
        out.erreur = "Le décodeur ne répond pas.";
    }
    return out;
}

Sortie lire_octets(const std::string& decodeur, const std::string& image) {
    return EXECUTER_DOS(decodeur, {"-D", "--nodbus", "-q", "--raw", "-Sbinary", image});
}

Sortie lire_octets_qr(const std::string& decodeur, const std::string& image) {
    return EXECUTER_DOS(decodeur, {"-D", "--nodbus", "-q", "--raw", "-Sdisable", "-Sqrcode.enable",
                                   "-Sbinary", image});
}

}  // namespace mosaik
