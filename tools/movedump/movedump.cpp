// movedump: reads one machining job (UPA text or binary form, or G-code) headless and
// prints the move list, the tool table, then the extents and modes.
//
//   movedump [--program-dir DIR] [--stock-height H] FILE
//
// --program-dir   the program folder (catalogue, work file); default: the tool's own
// --stock-height  the answer given when the reader asks for the stock height
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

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
    suite::MsgAnswer message_box(const std::string& text, suite::MsgButtons, const std::string& title,
                                 suite::MsgIcon) override {
        std::fprintf(stderr, "movedump: %s%s%s\n", title.c_str(), title.empty() ? "" : ": ", text.c_str());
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

// The move list is long: its lines are built in one buffer and written in large pieces.
class Tampon {
public:
    ~Tampon() { vider(); }
    void vider() {
        std::fwrite(o_.data(), 1, o_.size(), stdout);
        o_.clear();
    }
    void nombre(float v) {
        if (v == 0) {
            o_ += '0';  // also for -0
            return;
        }
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        o_.append(buf, r.ptr);
    }
    void entier(int32_t v) {
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        o_.append(buf, r.ptr);
    }
    void car(char c) {
        o_ += c;
        if (o_.size() > (1 << 16)) vider();
    }

private:
    std::string o_;
};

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
        if (a == "--program-dir" && i + 1 < argc) suite::set_program_dir(argv[++i]);
        else if (a == "--stock-height" && i + 1 < argc) hote.hauteur = argv[++i];
        else if (!a.empty() && a[0] == '-') return usage();
        else if (fichier.empty()) fichier = a;
        else return usage();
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
    {
        Tampon t;
        for (int32_t i = 1; i <= NB_MVT; ++i) {
            t.entier(MVT_TYPE(i)), t.car(' ');
            t.nombre(MVT_X(i)), t.car(' ');
            t.nombre(MVT_Y(i)), t.car(' ');
            t.nombre(MVT_Z(i)), t.car(' ');
            t.nombre(MVT_A(i)), t.car(' ');
            t.nombre(MVT_C(i)), t.car(' ');
            t.entier(MVT_ATTR_A(i)), t.car(' ');
            t.entier(MVT_ATTR_B(i)), t.car(' ');
            t.entier(MVT_ATTR_C(i)), t.car('\n');
        }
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
    std::printf("titre \"%s\" binaire %d iso %d tour %d cut %d cut3d %d revol %d pla %d axz %d interrompu %d\n",
                LIGNE_TITRE.c_str(), UPA_BINAIRE, MODE_ISO, MODE_TOUR, MODE_CUT, MODE_CUT3D, MODE_REVOL, MODE_PLA,
                MODE_AXZ, CHARGEMENT_INTERROMPU);
    return 0;
}
