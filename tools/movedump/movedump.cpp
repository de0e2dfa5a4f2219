// movedump: reads one machining job (UPA text or binary form, or G-code) headless and
// prints the move list, the tool table, then the extents and modes.
//
//   movedump [--program-dir DIR] [--stock-height H] FILE
//
// --program-dir   the program folder (catalogue, work file); default: the tool's own
// --stock-height  the answer given when the reader asks for the stock height
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "ombrix/catalogue.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/etat_lecteurs.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"

namespace {

// Answers questions from the command line, reports messages on stderr, shows nothing.
class HoteConsole : public suite::SilentHost {
public:
    std::optional<std::string> hauteur;
    suite::MsgAnswer message_box(const std::string& text, suite::MsgButtons,
                                 const std::string& title, suite::MsgIcon) override {
        std::fprintf(stderr, "movedump: %s%s%s\n", title.c_str(), title.empty() ? "" : ": ",
                     text.c_str());
        return suite::MsgAnswer::Ok;
    }
    std::optional<std::string> input_box(const std::string&, const std::string&,
                                         const std::string& defaut) override {
        return hauteur ? hauteur : std::optional<std::string>(defaut);
    }
};

std::string nombre(float v) {
    if (v == 0) v = 0;  // no "-0"
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The lines of a stretch of the move list, built in a buffer of its own.
struct Tampon {
    // Nine numbers and their blanks: four whole numbers of at most 11 characters and five
    // floats of at most 15 ("-1.17549435e-38"). A column's text is copied 16 bytes at a
    // time, hence the slack at the end.
    static constexpr std::size_t kLigneMax = 4 * 11 + 5 * 15 + 9;

    char* debut = nullptr;
    char* fin = nullptr;  // end of the text written so far

    // Writes the buffer out whole on stdout; false if it could not be.
    bool vider() {
        const char* d = debut;
        while (d < fin) {
            const ssize_t n = ::write(STDOUT_FILENO, d, std::size_t(fin - d));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            d += n;
        }
        return true;
    }
};

// Most columns repeat from move to move: a value with the same bits as the column's last
// one (so 0 and -0 or two NaNs are never confused) copies the text written for it, at
// least one line back in the same buffer.
struct Colonne {
    uint32_t bits = 0;
    const char* texte = nullptr;
    std::size_t n = 0;
};

inline bool repeter(char*& p, uint32_t bits, const Colonne& c) {
    if (!c.texte || c.bits != bits) return false;
    std::memcpy(p, c.texte, 16);  // a line is longer than 16 and the buffer has slack
    p += c.n;
    return true;
}

inline void nombre(char*& p, float v, Colonne& c) {
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    if (repeter(p, bits, c)) return;
    char* f = v == 0 ? p + 1 : std::to_chars(p, p + 16, v).ptr;
    if (v == 0) *p = '0';  // also for -0
    c = {bits, p, std::size_t(f - p)};
    p = f;
}

inline void entier(char*& p, int32_t v, Colonne& c) {
    const uint32_t bits = uint32_t(v);
    if (repeter(p, bits, c)) return;
    char* f = v >= 0 && v < 10 ? (*p = char('0' + v), p + 1) : std::to_chars(p, p + 16, v).ptr;
    c = {bits, p, std::size_t(f - p)};
    p = f;
}

// Where the nine arrays of the move list are.
struct Colonnes {
    const int32_t *type, *aa, *ab, *ac;
    const float *x, *y, *z, *a, *c;
};

Colonnes colonnes() {
    using namespace ombrix;
    return {MVT_TYPE.raw().data(),   MVT_ATTR_A.raw().data(), MVT_ATTR_B.raw().data(),
            MVT_ATTR_C.raw().data(), MVT_X.raw().data(),      MVT_Y.raw().data(),
            MVT_Z.raw().data(),      MVT_A.raw().data(),      MVT_C.raw().data()};
}

// Moves debut..fin (inclusive) as text into `t`, one line each.
void ecrire_mouvements(Tampon& t, const Colonnes& m, std::size_t debut, std::size_t fin) {
    Colonne col[9];
    char* p = t.debut;
    for (std::size_t i = debut; i <= fin; ++i) {
        entier(p, m.type[i], col[0]), *p++ = ' ';
        nombre(p, m.x[i], col[1]), *p++ = ' ';
        nombre(p, m.y[i], col[2]), *p++ = ' ';
        nombre(p, m.z[i], col[3]), *p++ = ' ';
        nombre(p, m.a[i], col[4]), *p++ = ' ';
        nombre(p, m.c[i], col[5]), *p++ = ' ';
        entier(p, m.aa[i], col[6]), *p++ = ' ';
        entier(p, m.ab[i], col[7]), *p++ = ' ';
        entier(p, m.ac[i], col[8]), *p++ = '\n';
    }
    t.fin = p;
}

// The move list is long and writing numbers as text is most of the work: stretches are
// written by several threads at once and go out in order. A G-code program's moves are
// written while it is still being read, as the converter says they are final; the main
// thread, which reads, joins in once the list is whole.
class Ecriture {
public:
    // Up to `fils` threads in all, the main one included.
    explicit Ecriture(unsigned fils)
        : aides_max_(std::max(fils, 1u) - 1), memoire_(new char[kAnneau * kTaille]) {
        for (std::size_t k = 0; k < kAnneau; ++k) anneau_[k].debut = memoire_.get() + k * kTaille;
    }
    Ecriture(const Ecriture&) = delete;
    Ecriture& operator=(const Ecriture&) = delete;
    ~Ecriture() { finir(0); }

    // From the reading thread: moves 1..n are final, in arrays that stay where they are.
    void publier(std::size_t n) {
        // The reading thread must not wait: it tells in batches of stretches, wakes the
        // writing threads once a batch, and tells later when they hold the lock.
        if (n < vu_ + kLotsPublies * kLot) return;
        std::unique_lock l(m_, std::try_to_lock);
        if (!l.owns_lock()) return;
        vu_ = n;
        publie_ = n;
        colonnes_ = colonnes();
        l.unlock();
        // A few threads start with the first batch, to keep up with the reading (more
        // would slow the reading down more than they help).
        aider(std::min(aides_max_, kAidesLecture));
        cv_.notify_all();
    }

    // From the reading thread: the arrays are about to move (true), or have (false).
    void geler(bool gel) {
        std::unique_lock l(m_);
        gel_ = gel;
        if (gel)
            cv_.wait(l, [this] { return actifs_ == 0; });
        else
            colonnes_ = colonnes(), cv_.notify_all();
    }

    // The list is whole with `total` moves: writes what is left, the calling thread
    // helping; false if the output failed.
    bool finir(std::size_t total) {
        bool reste_beaucoup;
        {
            std::lock_guard l(m_);
            if (fini_) return !echec_;
            fini_ = true;
            gel_ = false;
            total_ = std::max(total, publie_);
            lots_ = (total_ + kLot - 1) / kLot;
            colonnes_ = colonnes();
            reste_beaucoup = lots_ > prochain_ + kAidesLecture;
            cv_.notify_all();
        }
        // What is left (the whole list when nothing was told during the reading) is
        // shared by all the threads.
        if (reste_beaucoup) aider(aides_max_);
        travailler();
        for (std::thread& f : aides_) f.join();
        aides_.clear();
        return !echec_;
    }

    // Threads writing while the program is read.
    static constexpr unsigned kAidesLecture = 3;

private:
    static constexpr std::size_t kLot = 2048;       // moves a stretch: its text stays in cache
    static constexpr std::size_t kLotsPublies = 8;  // stretches told at once
    static constexpr std::size_t kAnneau = 32;      // stretches held at once
    static constexpr std::size_t kTaille = kLot * Tampon::kLigneMax + 16;

    // Up to `n` helping threads in all.
    void aider(unsigned n) {
        while (aides_.size() < n) {
            try {
                aides_.emplace_back([this] { travailler(); });
            } catch (const std::system_error&) {
                return;  // fewer threads: the others share the work
            }
        }
    }

    // Stretch s can be written: its moves are final and its buffer is free.
    bool disponible(std::size_t s) const {
        if (gel_ || s >= suivant_ + kAnneau) return false;
        return fini_ ? s < lots_ : (s + 1) * kLot <= publie_;
    }

    // Takes the next stretch that can be written and writes it as text; whoever finds
    // the stretch next in order ready sends it out, with those that follow it.
    void travailler() {
        std::unique_lock l(m_);
        while (!echec_ && !(fini_ && suivant_ >= lots_)) {
            if (!ecrivain_ && pret_[suivant_ % kAnneau]) {
                ecrivain_ = true;
                while (!echec_ && pret_[suivant_ % kAnneau]) {
                    Tampon& t = anneau_[suivant_ % kAnneau];
                    l.unlock();
                    const bool ok = t.vider();
                    l.lock();
                    pret_[suivant_ % kAnneau] = false;
                    ++suivant_;
                    if (!ok) echec_ = true;  // nothing more can go out
                    cv_.notify_all();
                }
                ecrivain_ = false;
            } else if (disponible(prochain_)) {
                const std::size_t s = prochain_++;
                const Colonnes m = colonnes_;
                const std::size_t fin = fini_ ? std::min(total_, (s + 1) * kLot) : (s + 1) * kLot;
                ++actifs_;
                l.unlock();
                // The buffer is this thread's until it is marked ready.
                ecrire_mouvements(anneau_[s % kAnneau], m, s * kLot + 1, fin);
                l.lock();
                --actifs_;
                pret_[s % kAnneau] = true;
                if (gel_) cv_.notify_all();  // the reading thread waits for the arrays
            } else {
                cv_.wait(l);
            }
        }
        cv_.notify_all();
    }

    const unsigned aides_max_;
    std::mutex m_;
    std::condition_variable cv_;
    std::size_t vu_ = 0;  // the reading thread's own copy of publie_
    std::size_t publie_ = 0, total_ = 0, lots_ = 0, prochain_ = 0, suivant_ = 0;
    std::size_t actifs_ = 0;  // threads reading the arrays
    Colonnes colonnes_{};
    std::unique_ptr<char[]> memoire_;
    Tampon anneau_[kAnneau];
    bool pret_[kAnneau] = {};
    bool ecrivain_ = false, echec_ = false, fini_ = false, gel_ = false;
    std::vector<std::thread> aides_;
};

// Threads of the whole system ready to run now besides this one (0 when it cannot be
// told): the fourth field of /proc/loadavg counts them, this one included.
unsigned autres_prets() {
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char t[128];
    const ssize_t n = ::read(fd, t, sizeof t);
    ::close(fd);
    if (n <= 0) return 0;
    const std::string_view v(t, std::size_t(n));
    std::size_t p = 0;
    for (int champ = 0; champ < 3 && p != std::string_view::npos; ++champ) p = v.find(' ', p + 1);
    if (p == std::string_view::npos) return 0;
    unsigned prets = 0;
    std::from_chars(v.data() + p + 1, v.data() + v.size(), prets);
    return prets > 0 ? prets - 1 : 0;
}

// A dump cut short must not pass for a whole one.
int echec_sortie() {
    std::fprintf(stderr, "movedump: cannot write the output\n");
    return 1;
}

int usage() {
    std::fprintf(stderr, "usage: movedump [--program-dir DIR] [--stock-height H] FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ombrix;
    HoteConsole hote;
    std::string fichier;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--program-dir" && i + 1 < argc)
            suite::set_program_dir(argv[++i]);
        else if (a == "--stock-height" && i + 1 < argc)
            hote.hauteur = argv[++i];
        else if (!a.empty() && a[0] == '-')
            return usage();
        else if (fichier.empty())
            fichier = a;
        else
            return usage();
    }
    if (fichier.empty()) return usage();
    suite::ScopedHost portee(hote);
    ouvrir_catalogue();
    DEMARRAGE = 0;
    lier_voisins_lecteurs();
    brancher_lecteur_iso();
    if (!EXISTE(fichier)) {
        std::fprintf(stderr, "movedump: cannot read %s\n", fichier.c_str());
        return 1;
    }
    std::fflush(stdout);
    const unsigned coeurs = std::thread::hardware_concurrency();
    Ecriture ecriture(std::min(coeurs, 8u));
    suivi_mouvements_iso.finis = [&](int32_t n) { ecriture.publier(std::size_t(std::max(n, 0))); };
    suivi_mouvements_iso.deplacement = [&](bool d) { ecriture.geler(d); };
    // Arcs are cut apart only where the reading thread, the arcs' one and the writing
    // ones can each have a core: on a busy machine they would slow the reading down.
    suivi_mouvements_iso.arcs_a_part = autres_prets() + 2 + Ecriture::kAidesLecture <= coeurs;
    const bool lu = ouvrir_programme(fichier);
    suivi_mouvements_iso = {};
    const bool entier = NB_MVT > 0 && MVT_TYPE.contains(NB_MVT) && MVT_X.contains(NB_MVT) &&
                        MVT_Y.contains(NB_MVT) && MVT_Z.contains(NB_MVT) &&
                        MVT_A.contains(NB_MVT) && MVT_C.contains(NB_MVT) &&
                        MVT_ATTR_A.contains(NB_MVT) && MVT_ATTR_B.contains(NB_MVT) &&
                        MVT_ATTR_C.contains(NB_MVT);
    if (!ecriture.finir(entier ? std::size_t(NB_MVT) : 0)) return echec_sortie();
    if (!lu) {
        std::fprintf(stderr, "movedump: no reader for %s\n", fichier.c_str());
        return 1;
    }
    for (int16_t t = 1; t <= NB_OUTILS; ++t) {
        std::printf("outil %d \"%s\" %s %s %d %s %s %d %d\n", t, OUTIL_LETTRE(t).c_str(),
                    nombre(OUTIL_DIAMETRE(t)).c_str(), nombre(OUTIL_DEMI_ANGLE(t)).c_str(),
                    OUTIL_NUM.contains(t) ? OUTIL_NUM(t) : 0, nombre(OUTIL_TOUR_Y(t)).c_str(),
                    nombre(OUTIL_TOUR_Z(t)).c_str(), OUTIL_TOUR_AVANCE(t), OUTIL_TOUR_CYCLE(t));
    }
    std::printf("mouvements %d lus %d\n", NB_MVT, NB_MVT_LU);
    std::printf("etendue %s %s %s\n", nombre(ETENDUE_X).c_str(), nombre(ETENDUE_Y).c_str(),
                nombre(ETENDUE_Z).c_str());
    std::printf("decalage %s %s\n", nombre(DEC_X).c_str(), nombre(DEC_Y).c_str());
    std::printf(
        "titre \"%s\" binaire %d iso %d tour %d cut %d cut3d %d revol %d pla %d axz %d interrompu "
        "%d\n",
        LIGNE_TITRE.c_str(), UPA_BINAIRE, MODE_ISO, MODE_TOUR, MODE_CUT, MODE_CUT3D, MODE_REVOL,
        MODE_PLA, MODE_AXZ, CHARGEMENT_INTERROMPU);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return echec_sortie();
    // Everything is out: the list's memory goes back with the process, in one piece,
    // rather than array by array through the destructors.
    std::fflush(stderr);
    std::_Exit(0);
}
