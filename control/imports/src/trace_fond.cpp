// potrace in a child process, its paths read back in the parent as they arrive.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include <suite/forms/controls.hpp>
#include <suite/forms/form.hpp>
#include <suite/host.hpp>

#include "trace_interne.hpp"

namespace trace {

namespace {

// The size of the child's writes and of the pipe, and of the parent's reads (smaller: the
// pages of its buffer are new to it, where the child's writes reuse the same buffer).
constexpr size_t kTube = size_t(1) << 20, kLecture = size_t(1) << 18;

bool ecrire_tout(int fd, const void* donnees, size_t taille) {
    const char* p = static_cast<const char*>(donnees);
    while (taille > 0) {
        const ssize_t n = ::write(fd, p, taille);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        taille -= static_cast<size_t>(n);
    }
    return true;
}

// What the child sends, gathered into large writes.
struct Envoi {
    int fd;
    std::vector<char> tampon;
    void mettre(const void* donnees, size_t taille) {
        const char* p = static_cast<const char*>(donnees);
        tampon.insert(tampon.end(), p, p + taille);
        if (tampon.size() >= kTube) vider();
    }
    void vider() {
        ecrire_tout(fd, tampon.data(), tampon.size());
        tampon.clear();
    }
};

void Progression(double avancement, void* donnees) {
    auto* envoi = static_cast<Envoi*>(donnees);
    const char message = 'P';
    envoi->mettre(&message, 1);
    envoi->mettre(&avancement, sizeof avancement);
    envoi->vider();
}

// The child's side: traces each piece in turn and writes each path as 'C', its sign,
// its segment count, its tags and its points placed in the whole picture; then 'F', or
// 'E' when potrace failed.
[[noreturn]] void tracer_enfant(int fd, potrace_param_t* parametres,
                                std::vector<Morceau>& morceaux) {
    Envoi envoi{fd, {}};
    envoi.tampon.reserve(2 * kTube);
    parametres->progress.callback = Progression;
    parametres->progress.data = &envoi;
    parametres->progress.epsilon = 0.01;
    const double n = static_cast<double>(morceaux.size());
    char fin = 'F';
    for (size_t k = 0; k < morceaux.size() && fin == 'F'; ++k) {
        parametres->progress.min = static_cast<double>(k) / n;
        parametres->progress.max = static_cast<double>(k + 1) / n;
        Morceau& m = morceaux[k];
        const potrace_bitmap_t bitmap = m.carte.bitmap();
        potrace_state_t* etat = potrace_trace(parametres, &bitmap);
        if (!etat || etat->status != POTRACE_STATUS_OK) {
            fin = 'E';
        } else {
            // Nothing of a traced piece is needed again: its memory serves the next one.
            m.carte = Carte();
            for (const potrace_path_t* p = etat->plist; p; p = p->next) {
                const char c = 'C';
                const int32_t entete[2] = {p->sign, std::max(p->curve.n, 0)};
                envoi.mettre(&c, 1);
                envoi.mettre(entete, sizeof entete);
                for (int i = 0; i < entete[1]; ++i) {
                    const int32_t tag = p->curve.tag[i];
                    envoi.mettre(&tag, sizeof tag);
                }
                for (int i = 0; i < 3 * entete[1]; ++i) {
                    const potrace_dpoint_t& q = p->curve.c[i / 3][i % 3];
                    const double xy[2] = {q.x + m.x0, q.y + m.y0};
                    envoi.mettre(xy, sizeof xy);
                }
            }
        }
        if (etat) potrace_state_free(etat);
    }
    envoi.mettre(&fin, 1);
    envoi.vider();
    ::_exit(0);
}

}  // namespace

potrace_param_t* parametres() {
    potrace_param_t* parametres = potrace_param_default();
    if (!parametres) return nullptr;
    parametres->turdsize = 2;
    parametres->turnpolicy = POTRACE_TURNPOLICY_RIGHT;
    parametres->alphamax = 1.0;
    parametres->opticurve = 1;
    parametres->opttolerance = 0.1;
    parametres->progress.callback = nullptr;
    parametres->progress.data = nullptr;
    parametres->progress.min = 0;
    parametres->progress.max = 1;
    parametres->progress.epsilon = 0;
    return parametres;
}

// potrace runs in a child process while a small window shows its progress: the user
// can stop it at any moment (potrace itself has no way to stop), and whatever it
// allocated goes with the child.
Issue tracer_en_fond(potrace_param_t* parametres, std::vector<Morceau>& morceaux,
                     const std::function<void(const CheminRecu&)>& chemin) {
    int tube[2];
    if (::pipe(tube) != 0) return Issue::Echec;
    // A pipe as large as the child's writes, where the system allows it: fewer switches
    // between the two processes.
    ::fcntl(tube[1], F_SETPIPE_SZ, static_cast<int>(kTube));
    const pid_t enfant = ::fork();
    if (enfant < 0) {
        ::close(tube[0]);
        ::close(tube[1]);
        return Issue::Echec;
    }
    if (enfant == 0) {
        ::close(tube[0]);
        tracer_enfant(tube[1], parametres, morceaux);
    }
    ::close(tube[1]);
    // The parent keeps nothing of the pieces: the child has its own copy.
    morceaux.clear();
    morceaux.shrink_to_fit();

    using namespace suite::forms;
    Form fenetre("Vectorisation");
    fenetre.set_scale_mode(ScaleMode::Pixels);
    fenetre.set_caption("Vectorisation");
    fenetre.set_width(330 * kTwipsPerPixel);
    fenetre.set_height(110 * kTwipsPerPixel);
    ProgressBar& barre = fenetre.add<ProgressBar>("Avancement");
    barre.move(10, 10, 300, 22);
    fenetre.add<CommandButton>("Annuler").move(110, 42, 100, 28);
    fenetre.button("Annuler").set_caption("Annuler");
    bool annule = false;
    fenetre.button("Annuler").on.click = [&] { annule = true; };
    fenetre.show();

    // What has arrived, [lu, fin) not yet read; the buffer grows only for a path longer
    // than itself.
    std::unique_ptr<char[]> recu(new char[kLecture]);
    size_t capacite = kLecture, lu = 0, fin = 0;
    char issue = 0;  // 'F' or 'E' once the child says it is done
    bool ferme = false, faute = false;
    while (!ferme && !annule && !faute) {
        pollfd attente{tube[0], POLLIN, 0};
        if (::poll(&attente, 1, 50) > 0) {
            if (fin == capacite && lu > 0) {
                std::memmove(recu.get(), recu.get() + lu, fin - lu);
                fin -= lu;
                lu = 0;
            }
            const ssize_t n = ::read(tube[0], recu.get() + fin, capacite - fin);
            if (n > 0) fin += static_cast<size_t>(n);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) ferme = true;
        }
        // Every whole message received so far.
        size_t manque = 0;  // bytes the message at `lu` needs, when they have not all come
        while (!issue && !faute && lu < fin) {
            const size_t reste = fin - lu;
            const char* p = recu.get() + lu;
            if (*p == 'P') {
                manque = 1 + sizeof(double);
                if (reste < manque) break;
                double avancement = 0;
                std::memcpy(&avancement, p + 1, sizeof avancement);
                if (avancement >= 0 && avancement <= 1)
                    barre.set_value(static_cast<float>(avancement * 100));
                lu += manque;
            } else if (*p == 'C') {
                manque = 9;
                if (reste < manque) break;
                CheminRecu c;
                std::memcpy(&c.signe, p + 1, 4);
                std::memcpy(&c.n, p + 5, 4);
                if (c.n < 0) {
                    faute = true;
                    break;
                }
                manque = 9 + static_cast<size_t>(c.n) * (4 + 48);
                if (reste < manque) break;
                c.tags = p + 9;
                c.points = p + 9 + 4 * static_cast<size_t>(c.n);
                chemin(c);
                lu += manque;
            } else if (*p == 'F' || *p == 'E') {
                issue = *p;
                ++lu;
            } else {
                faute = true;
            }
            manque = 0;
        }
        if (lu == fin) lu = fin = 0;
        if (manque > capacite) {
            try {
                std::unique_ptr<char[]> plus(new char[manque]);
                std::memcpy(plus.get(), recu.get() + lu, fin - lu);
                fin -= lu;
                lu = 0;
                recu = std::move(plus);
                capacite = manque;
            } catch (const std::bad_alloc&) {
                faute = true;
            }
        }
        suite::host().pump_events();
    }
    if (annule || faute) ::kill(enfant, SIGKILL);
    ::close(tube[0]);
    int etat = 0;
    while (::waitpid(enfant, &etat, 0) < 0 && errno == EINTR) {}
    fenetre.unload();
    if (annule) return Issue::Annule;
    if (faute || issue != 'F' || !WIFEXITED(etat) || WEXITSTATUS(etat) != 0) return Issue::Echec;
    return Issue::Trace;
}

}  // namespace trace
