// movedump: reads one machining job (UPA text or binary form, or G-code) headless and
// prints the move list, the tool table, then the extents and modes.
//
//   movedump [--program-dir DIR] [--stock-height H] FILE
//
// --program-dir   the program folder (catalogue, work file); default: the tool's own
// --stock-height  the answer given when the reader asks for the stock height
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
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
class Tampon {
public:
    static constexpr std::size_t kLigneMax = 256;  // nine numbers and their blanks
    explicit Tampon(std::size_t lignes) : o_(new char[lignes * kLigneMax]), p_(o_.get()) {}
    void vider() {
        std::fwrite(o_.get(), 1, std::size_t(p_ - o_.get()), stdout);
        p_ = o_.get();
    }
    void nombre(float v) {
        if (v == 0)
            *p_++ = '0';  // also for -0
        else
            p_ = std::to_chars(p_, p_ + 32, v).ptr;
    }
    void entier(int32_t v) {
        if (v >= 0 && v < 10)
            *p_++ = char('0' + v);  // most attributes and types
        else
            p_ = std::to_chars(p_, p_ + 16, v).ptr;
    }
    void car(char c) { *p_++ = c; }

private:
    std::unique_ptr<char[]> o_;
    char* p_;
};

// Moves debut..fin (inclusive) as text into `t`, one line each.
void ecrire_mouvements(Tampon& t, std::size_t debut, std::size_t fin) {
    using namespace ombrix;
    const auto &type = MVT_TYPE.raw(), &aa = MVT_ATTR_A.raw(), &ab = MVT_ATTR_B.raw(),
               &ac = MVT_ATTR_C.raw();
    const auto &x = MVT_X.raw(), &y = MVT_Y.raw(), &z = MVT_Z.raw(), &a = MVT_A.raw(),
               &c = MVT_C.raw();
    for (std::size_t i = debut; i <= fin; ++i) {
        t.entier(type[i]), t.car(' ');
        t.nombre(x[i]), t.car(' ');
        t.nombre(y[i]), t.car(' ');
        t.nombre(z[i]), t.car(' ');
        t.nombre(a[i]), t.car(' ');
        t.nombre(c[i]), t.car(' ');
        t.entier(aa[i]), t.car(' ');
        t.entier(ab[i]), t.car(' ');
        t.entier(ac[i]), t.car('\n');
    }
}

// The move list is long and writing numbers as text is most of the work: stretches
// are written by a few threads at once and go out in order.
void ecrire_liste(std::size_t nombre) {
    constexpr std::size_t kLot = std::size_t{1} << 14;
    const std::size_t en_vol = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::unique_ptr<Tampon>> libres;
    std::deque<std::pair<std::future<void>, std::unique_ptr<Tampon>>> lots;
    auto terminer_premier = [&] {
        lots.front().first.get();
        lots.front().second->vider();
        libres.push_back(std::move(lots.front().second));
        lots.pop_front();
    };
    for (std::size_t debut = 1; debut <= nombre; debut += kLot) {
        const std::size_t fin = std::min(nombre, debut + kLot - 1);
        if (lots.size() >= en_vol) terminer_premier();
        std::unique_ptr<Tampon> t;
        if (libres.empty()) {
            t = std::make_unique<Tampon>(kLot);
        } else {
            t = std::move(libres.back());
            libres.pop_back();
        }
        Tampon* l = t.get();
        try {
            lots.emplace_back(std::async(std::launch::async,
                                         [l, debut, fin] { ecrire_mouvements(*l, debut, fin); }),
                              std::move(t));
        } catch (const std::system_error&) {
            // No thread to be had: this stretch is written here.
            while (!lots.empty()) terminer_premier();
            ecrire_mouvements(*t, debut, fin);
            t->vider();
            libres.push_back(std::move(t));
        }
    }
    while (!lots.empty()) terminer_premier();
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
    if (!ouvrir_programme(fichier)) {
        std::fprintf(stderr, "movedump: no reader for %s\n", fichier.c_str());
        return 1;
    }
    if (NB_MVT > 0 && MVT_TYPE.contains(NB_MVT) && MVT_X.contains(NB_MVT) &&
        MVT_Y.contains(NB_MVT) && MVT_Z.contains(NB_MVT) && MVT_A.contains(NB_MVT) &&
        MVT_C.contains(NB_MVT) && MVT_ATTR_A.contains(NB_MVT) && MVT_ATTR_B.contains(NB_MVT) &&
        MVT_ATTR_C.contains(NB_MVT))
        ecrire_liste(std::size_t(NB_MVT));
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
    return 0;
}
