// movedump: reads one machining job (UPA text or binary form, or G-code) headless and
// prints the move list, the tool table, then the extents and modes.
//
//   movedump [--program-dir DIR] [--stock-height H] FILE
//
// --program-dir   the program folder (catalogue, work file); default: the tool's own
// --stock-height  the answer given when the reader asks for the stock height
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ombrix/catalogue.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/mouvements.hpp"
#include "ombrix/rapport_hote.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "ecriture_ordonnee.hpp"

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

// A line of the list: nine numbers and their blanks, four whole numbers of at most 11
// characters and five floats of at most 15 ("-1.17549435e-38"). A column's text is copied
// 16 bytes at a time, hence some slack after a stretch's last line.
constexpr std::size_t kLigneMax = 4 * 11 + 5 * 15 + 9;

// Writes `n` bytes out whole on stdout; false if they could not be.
bool ecrire_tout(const char* d, std::size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(STDOUT_FILENO, d, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        d += k;
        n -= std::size_t(k);
    }
    return true;
}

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

using Colonnes = ombrix::ListeMouvements::Colonnes;

// Moves debut..fin (inclusive) as text at `t`, one line each; returns the text's length.
std::size_t ecrire_mouvements(char* t, const Colonnes& m, std::size_t debut, std::size_t fin) {
    Colonne col[9];
    char* p = t;
    for (std::size_t i = debut; i <= fin; ++i) {
        entier(p, m.type[i], col[0]), *p++ = ' ';
        nombre(p, m.x[i], col[1]), *p++ = ' ';
        nombre(p, m.y[i], col[2]), *p++ = ' ';
        nombre(p, m.z[i], col[3]), *p++ = ' ';
        nombre(p, m.a[i], col[4]), *p++ = ' ';
        nombre(p, m.c[i], col[5]), *p++ = ' ';
        entier(p, m.attr_a[i], col[6]), *p++ = ' ';
        entier(p, m.attr_b[i], col[7]), *p++ = ' ';
        entier(p, m.attr_c[i], col[8]), *p++ = '\n';
    }
    return std::size_t(p - t);
}

// Moves 1..total as text on stdout; false if the output failed. Writing numbers as text is
// a large part of the work: stretches are written on the threads the process may use, and
// go out in order.
bool ecrire_liste(const ombrix::Travail& job, std::size_t total) {
    constexpr std::size_t kLot = 2048;  // moves a stretch: its text stays in cache
    using Stretch = std::pair<std::size_t, std::size_t>;
    const Colonnes m = job.MVT.colonnes();
    outils::EcritureOrdonnee<Stretch> ecriture(
        outils::fils_ecriture(), kLot * kLigneMax + 16,
        [m](const Stretch& s, char* t) { return ecrire_mouvements(t, m, s.first, s.second); },
        ecrire_tout);
    for (std::size_t debut = 1; debut <= total; debut += kLot) {
        ecriture.entree() = {debut, std::min(total, debut + kLot - 1)};
        ecriture.confier();
    }
    return ecriture.finir();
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
    Travail job;
    ouvrir_catalogue();
    if (!EXISTE(fichier)) {
        std::fprintf(stderr, "movedump: cannot read %s\n", fichier.c_str());
        return 1;
    }
    RapportHote rapport;
    ouvrir_programme(job, fichier, options_lecture(rapport.controles()), rapport);
    const bool entier = job.NB_MVT > 0 && job.MVT.tient(job.NB_MVT);
    std::fflush(stdout);
    if (!ecrire_liste(job, entier ? std::size_t(job.NB_MVT) : 0)) return echec_sortie();
    for (int16_t t = 1; t <= job.NB_OUTILS; ++t) {
        std::printf("outil %d \"%s\" %s %s %d %s %s %d %d\n", t, job.OUTIL_LETTRE(t).c_str(),
                    nombre(job.OUTIL_DIAMETRE(t)).c_str(), nombre(job.OUTIL_DEMI_ANGLE(t)).c_str(),
                    job.OUTIL_NUM.contains(t) ? job.OUTIL_NUM(t) : 0,
                    nombre(job.OUTIL_TOUR_Y(t)).c_str(), nombre(job.OUTIL_TOUR_Z(t)).c_str(),
                    job.OUTIL_TOUR_AVANCE(t), job.OUTIL_TOUR_CYCLE(t));
    }
    std::printf("mouvements %d lus %d\n", job.NB_MVT, job.NB_MVT_LU);
    std::printf("etendue %s %s %s\n", nombre(job.ETENDUE_X).c_str(), nombre(job.ETENDUE_Y).c_str(),
                nombre(job.ETENDUE_Z).c_str());
    std::printf("decalage %s %s\n", nombre(job.DEC_X).c_str(), nombre(job.DEC_Y).c_str());
    std::printf(
        "titre \"%s\" binaire %d iso %d tour %d cut %d cut3d %d revol %d pla %d axz %d interrompu "
        "%d\n",
        job.LIGNE_TITRE.c_str(), job.UPA_BINAIRE, job.MODE_ISO, job.MODE_TOUR, job.MODE_CUT,
        job.MODE_CUT3D, job.MODE_REVOL, job.MODE_PLA, job.MODE_POLAIRE, job.CHARGEMENT_INTERROMPU);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return echec_sortie();
    // What was read is out, but it is not the whole job (a full list, a bad number, an
    // Escape): not a success either.
    if (job.CHARGEMENT_INTERROMPU != 0) {
        std::fprintf(stderr, "movedump: %s was read only in part\n", fichier.c_str());
        return 1;
    }
    return 0;
}
