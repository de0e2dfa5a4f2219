// The G-code converter: reading levels, the block interpreter, motions and arcs.
#include "ombrix/gcode.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "ombrix/gcode_arc.hpp"
#include "ombrix/gcode_services.hpp"
#include "ombrix/helpers.hpp"
#include "suite/etapes.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace ombrix {

namespace {

constexpr int kErreurDebordement = 6;  // a number too large for its type
constexpr int kErreurFichier = 53;     // the file cannot be read
constexpr int kErreurAutre = 5;

// The program file, open for the whole conversion: every level reads it from its start
// by pieces, so that a large program costs no memory beyond a piece a level. What is
// read stops at the size the file had when it was opened.
class FichierIso {
public:
    static std::shared_ptr<const FichierIso> ouvrir(const std::filesystem::path& chemin) {
        // Regular files only: a FIFO would block the open, a device never ends.
        const int fd = suite::open_regular(chemin);
        if (fd < 0) return nullptr;
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return nullptr;
        }
        auto f = std::make_shared<FichierIso>();
        f->fd_ = fd;
        f->taille_ = std::size_t(st.st_size);
        return f;
    }
    ~FichierIso() {
        if (fd_ >= 0) ::close(fd_);
    }
    std::size_t taille() const { return taille_; }
    // Reads up to `n` bytes at `position` (fewer at the end or on a read error).
    std::size_t lire(char* o, std::size_t n, std::size_t position) const {
        if (position >= taille_) return 0;
        n = std::min(n, taille_ - position);
        std::size_t lu = 0;
        while (lu < n) {
            const ssize_t r = ::pread(fd_, o + lu, n - lu, off_t(position + lu));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            lu += std::size_t(r);
        }
        return lu;
    }

private:
    int fd_ = -1;
    std::size_t taille_ = 0;
};

// Arc centres: as the positions (G90 or G91) until a G90.1 (absolute) or a G91.1
// (offsets from the start) says otherwise.
enum class Centres { CommeLesPositions, Absolus, Relatifs };

class IndexEtiquettes;
class LignesGardees;
class ReserveLignes;
class PassesVaines;

// Repeated work (subprogram passes, G77 repeats) is bounded; reading the file once is not.
// The main level reads each line once, and a pass that reads a line no level read before (a
// long subprogram after M30, called once) reads it once too: neither is charged. Every other
// line a pass reads is charged what it costs, in a unit close to one machine instruction:
// reading it, preparing it when it is not kept prepared, finding its codes (past a dozen, with
// an allocation), noting its numbers and interpreting it, each by its characters.
// The allowance is a base of a fraction of a second, and grows with the bytes read for the
// first time and with the moves written, so that a pass that writes its moves costs what it
// earns: a subprogram setting 30 variables before its move, called 200,000 times, is read
// whole. The work charged since the last record is held to the base and to the bytes read
// since: repeats that write nothing stop as soon after a million moves as at the start.
constexpr int64_t kIsoTravailBase = 200'000'000;
constexpr int64_t kIsoTravailParOctetNeuf = 64;
constexpr int64_t kIsoTravailParMouvement = 120'000;
// What the steps of a pass's line cost, in that unit.
constexpr int64_t kIsoCoutNiveau = 1'000;  // a level's start, with its pass's checks
constexpr int64_t kIsoCoutLigne = 60;      // a kept line taken up, or a run of empty ones
constexpr int64_t kIsoCoutOctetLu = 4;     // a character read from the file again
constexpr int64_t kIsoCoutPreparation = 120;
constexpr int64_t kIsoCoutOctetPrepare = 4;
constexpr int64_t kIsoCoutCodes = 60;
constexpr int64_t kIsoCoutOctetCodes = 4;
constexpr int64_t kIsoCoutCode = 100;
constexpr int64_t kIsoCoutAllocation = 400;
constexpr int64_t kIsoCoutNombre = 120;  // a program or a block number noted
constexpr int64_t kIsoCoutInterpretation = 700;
constexpr int64_t kIsoCoutOctetInterprete = 30;  // its words are searched for many times
constexpr int64_t kIsoCoutCorde = 150;
constexpr int64_t kIsoCoutMarque = 8;  // a mark looked at to find where a pass starts

// The parts of the file read so far, by any level: what a reading adds to them is read for
// the first time.
class Couverture {
public:
    // Notes [a, b) read; the bytes of it that had not been.
    std::size_t marquer(std::size_t a, std::size_t b) {
        if (a >= b) return 0;
        std::size_t debut = a, fin = b, deja = 0;
        auto it = iv_.upper_bound(a);
        if (it != iv_.begin()) {
            const auto prec = std::prev(it);
            if (prec->second >= a) {
                if (prec->second >= b) return 0;  // inside what was read
                if (it == iv_.end() || it->first > b) {
                    // A reading that goes on where one stopped: the usual case.
                    const std::size_t neufs = b - prec->second;
                    prec->second = b;
                    return neufs;
                }
                deja = prec->second - a;
                debut = prec->first;
                iv_.erase(prec);
            }
        }
        while (it != iv_.end() && it->first <= b) {
            deja += std::min(it->second, b) - it->first;
            fin = std::max(fin, it->second);
            it = iv_.erase(it);
        }
        iv_.emplace_hint(it, debut, fin);
        return (b - a) - deja;
    }

private:
    std::map<std::size_t, std::size_t> iv_;  // start -> end, disjoint and apart
};

}  // namespace

// One conversion: its modes and bookkeeping, shared by all its levels and gone with it.
// The job receives only what the conversion produced.
struct ConversionIso {
    std::string fichier;                        // the program converted
    std::shared_ptr<const FichierIso> contenu;  // open once, read by every level
    std::shared_ptr<IndexEtiquettes> index;     // where passes start in that file, once needed
    // The lines passes read, by where they start, and where they are kept.
    std::map<std::size_t, std::shared_ptr<LignesGardees>> passes;
    std::shared_ptr<ReserveLignes> reserve;
    std::shared_ptr<PassesVaines> vaines;                      // calls known to change nothing
    int64_t travail = 0;                                       // repeated work charged so far
    Couverture lu;                                             // the file's parts read so far
    int64_t octets_neufs = 0;                                  // bytes read for the first time
    std::size_t principal_marque = 0, principal_position = 0;  // the main level's reading
    int64_t travail_au_dernier_record = 0;  // the work charged when the last record was written
    int64_t octets_au_dernier_record = 0;   // and the bytes read for the first time then
    int profondeur = 0;
    bool erreur_signalee = false;       // only the first failure is shown
    bool interrompue = false;           // a level stopped on an error or the nesting limit
    bool abandon = false;               // every level stops (nesting limit)
    RapportLecture* rapport = nullptr;  // told what the conversion shows and asks

    // Modes.
    int16_t ISO_ABSOLU = -1;      // G90 (absolute) rather than G91
    int16_t ISO_LINEAIRE = 0;     // G0 or G1 selected
    int16_t ISO_HORAIRE = 0;      // G2 selected
    int16_t ISO_ANTIHORAIRE = 0;  // G3 selected
    int16_t ISO_FIN = 0;          // the main program has ended: no more records
    float ISO_G59_X = 0, ISO_G59_Y = 0, ISO_G59_Z = 0;  // programmed origin offset
    int plan = 0;                                       // arcs in XY (G17), XZ (G18) or YZ (G19)
    Centres centres = Centres::CommeLesPositions;
    bool rayon_signale = false;  // one warning for radii too small

    // Stock extents follow every level's records, subprograms included.
    float suivi_x = 0, suivi_y = 0, max_x = 0, max_y = 0;
    bool z_note = false;  // MVT_DEC_Z already set in this program
};

namespace {

void signaler(ConversionIso& cv, const std::string& texte) {
    if (cv.erreur_signalee) return;
    cv.erreur_signalee = true;
    cv.rapport->message(texte);
}

// A note that leaves the conversion going.
void avertir(ConversionIso& cv, const std::string& texte) { cv.rapport->message(texte); }

int numero_erreur(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const suite::OverflowError&) {
        return kErreurDebordement;
    } catch (...) {
        return kErreurAutre;
    }
}

// Lines of the program file, read by pieces into a buffer of their own: CR LF, a lone
// CR or a lone LF end a line; a UTF-8 mark in front of the file is skipped.
class Lignes {
public:
    // From the file's start, or from the start of a line found before (`depart`).
    // A subprogram's pass often reads a few lines: its first piece is small and the
    // pieces grow as it reads on.
    static constexpr std::size_t kMorceau = 64 * 1024, kPetitMorceau = 4 * 1024;
    explicit Lignes(const FichierIso* f, std::size_t depart = 0, std::size_t premier = kMorceau)
        : f_(f), premier_(premier), lu_(depart) {
        if (!f_ || depart > 0) return;
        while (fin_ < 3 && remplir()) {}
        if (fin_ >= 3 && std::string_view(t_.get(), 3) == "\xEF\xBB\xBF") pos_ = 3;
    }
    // Where the next line starts in the file.
    std::size_t position() const { return lu_ - (fin_ - pos_); }
    bool reste() { return pos_ < fin_ || remplir(); }
    // The next line (call after reste() said there is one).
    std::string_view suivante() {
        for (;;) {
            // The end of the line: the first LF, or a CR before it.
            const char* d = t_.get() + pos_;
            const std::size_t reste = fin_ - pos_;
            const auto* lf = static_cast<const char*>(std::memchr(d, '\n', reste));
            std::size_t longueur = lf ? std::size_t(lf - d) : reste;
            const auto* cr = static_cast<const char*>(std::memchr(d, '\r', longueur));
            if (cr) longueur = std::size_t(cr - d);
            const std::size_t fin = pos_ + longueur;
            // A line that runs to the end of the buffer, or a CR that may be followed by
            // a LF not read yet, waits for more of the file.
            if ((fin == fin_ || (cr && fin + 1 == fin_)) && remplir()) continue;
            std::string_view l(d, longueur);
            if (fin == fin_)
                pos_ = fin;
            else if (t_[fin] == '\r' && fin + 1 < fin_ && t_[fin + 1] == '\n')
                pos_ = fin + 2;
            else
                pos_ = fin + 1;
            return l;
        }
    }

private:
    // Keeps the unread text at the front of the buffer (doubled when a line fills it)
    // and reads more behind it; false at the end of the file.
    bool remplir() {
        if (!f_ || lu_ >= f_->taille()) return false;
        if (pos_ > 0) {
            std::memmove(t_.get(), t_.get() + pos_, fin_ - pos_);
            fin_ -= pos_;
            pos_ = 0;
        }
        if (fin_ == capacite_ || capacite_ < kMorceau) {
            const std::size_t c = std::max<std::size_t>(capacite_ * 2, premier_);
            std::unique_ptr<char[]> t(new char[c]);
            if (fin_ > 0) std::memcpy(t.get(), t_.get(), fin_);
            t_ = std::move(t);
            capacite_ = c;
        }
        const std::size_t n = f_->lire(t_.get() + fin_, capacite_ - fin_, lu_);
        if (n == 0) {
            lu_ = f_->taille();  // a read error ends the file there
            return false;
        }
        fin_ += n;
        lu_ += n;
        return true;
    }
    const FichierIso* f_;
    std::size_t premier_;
    std::unique_ptr<char[]> t_;
    std::size_t capacite_ = 0, pos_ = 0, fin_ = 0;
    std::size_t lu_ = 0;  // where the reading stands in the file
};

using Codes = CodesIso;

// Notes [a, b) of the file read: the bytes read for the first time widen the allowance.
std::size_t lire_octets(ConversionIso& cv, std::size_t a, std::size_t b) {
    const std::size_t neufs = cv.lu.marquer(a, b);
    cv.octets_neufs += int64_t(neufs);
    return neufs;
}

// What the main level has read since it was last noted.
void noter_lecture_principale(ConversionIso& cv) {
    lire_octets(cv, cv.principal_marque, cv.principal_position);
    cv.principal_marque = cv.principal_position;
}

// Where a conversion keeps the lines its passes read: blocks that stay where they are while
// it runs (a line being interpreted may call a pass that keeps more lines), up to a bound.
class ReserveLignes {
public:
    // A copy of `t`.
    std::string_view garder(std::string_view t) {
        if (t.empty()) return {};
        if (libre_ < t.size()) {
            const std::size_t taille = std::max(kBloc, t.size());
            blocs_.emplace_back(new char[taille]);
            suivant_ = blocs_.back().get();
            libre_ = taille;
            octets_ += taille;
        }
        char* o = suivant_;
        std::memcpy(o, t.data(), t.size());
        suivant_ += t.size();
        libre_ -= t.size();
        return {o, t.size()};
    }
    // Memory taken besides the copies.
    void compter(std::size_t octets) { octets_ += octets; }
    // No more is kept: up to 64 MiB, more than any real subprogram needs.
    bool pleine() const { return octets_ > kOctetsGardes; }

private:
    static constexpr std::size_t kOctetsGardes = std::size_t(64) << 20;
    static constexpr std::size_t kBloc = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocs_;
    char* suivant_ = nullptr;  // where the last block is free, for libre_ bytes
    std::size_t libre_ = 0;
    std::size_t octets_ = 0;
};

// The lines of a subprogram pass, read from the file once and kept with their preparation,
// so that a repeat costs what interpreting its lines costs. A subprogram level starts
// without variables and never strips block-number zeros, so a line prepared once is the
// same at every pass unless it names a variable L0 to L5: only such a line is prepared
// again at each pass. Lines left empty (comments, blank lines) are gone over in runs.
class LignesGardees {
public:
    struct Ligne {
        std::string_view brute;
        std::string_view preparee;
        int64_t octets_avant;  // the characters of the kept lines before it, with their ends
        uint32_t suite_vide;   // its run of empty lines, or kAucune
        bool variable;         // names a variable: prepared again at each pass
        bool neuve;            // no level had read it when it was kept
    };
    static constexpr uint32_t kAucune = ~0u;

    // The lines from `depart` on, kept in `reserve` as passes read them.
    LignesGardees(ConversionIso& cv, const FichierIso* f, std::size_t depart,
                  std::shared_ptr<ReserveLignes> reserve)
        : cv_(cv), lecteur_(f, depart, Lignes::kPetitMorceau), reserve_(std::move(reserve)) {}

    std::size_t nombre() const { return lignes_.size(); }
    const Ligne& operator[](std::size_t k) const { return lignes_[k]; }
    // Where the run of empty lines `suite` ends, as far as its lines are kept.
    std::size_t fin_vide(uint32_t suite) const { return fins_vides_[suite]; }
    // The characters of the kept lines before line k (k up to nombre()).
    int64_t octets_avant(std::size_t k) const {
        return k < lignes_.size() ? lignes_[k].octets_avant : octets_lus_;
    }
    // Lines k to fin - 1 are taken up by a pass: true when it is the first one to, and no
    // level had read them before (the first line stands for a run, which no pass starts in).
    bool premiere_lecture(std::size_t k, std::size_t fin) {
        const bool premiere = k >= lues_ && lignes_[k].neuve;
        lues_ = std::max(lues_, fin);
        return premiere;
    }
    // The work of keeping lines that some level had read before, not yet charged.
    int64_t frais() { return std::exchange(frais_, 0); }

    // Keeps one more line; false at the end of the file or once the bytes allowed to keeping
    // are spent (the pass then reads on from the file, at position()).
    bool une_de_plus() {
        if (plein_ || !lecteur_.reste()) return false;
        if (reserve_->pleine()) {
            plein_ = true;
            return false;
        }
        const std::size_t debut = lecteur_.position();
        const std::string_view brute = lecteur_.suivante();
        const bool neuve = lire_octets(cv_, debut, lecteur_.position()) > 0;
        preparer_ligne_iso(brute, false, kSansVariables, tampon_);
        if (!neuve)
            frais_ += int64_t(brute.size()) * (kIsoCoutOctetLu + kIsoCoutOctetPrepare) +
                      kIsoCoutPreparation;
        bool variable = false;
        for (std::size_t p = tampon_.find('L'); p != std::string::npos && !variable;
             p = tampon_.find('L', p + 1))
            variable = p + 1 < tampon_.size() && tampon_[p + 1] >= '0' && tampon_[p + 1] <= '5';
        uint32_t suite = kAucune;
        if (!variable && tampon_.empty()) {
            if (lignes_.empty() || lignes_.back().suite_vide == kAucune) {
                suite = uint32_t(fins_vides_.size());
                fins_vides_.push_back(0);
            } else {
                suite = lignes_.back().suite_vide;
            }
            fins_vides_[suite] = lignes_.size() + 1;
        }
        const std::string_view b = reserve_->garder(brute);
        const std::string_view p = variable ? std::string_view() : reserve_->garder(tampon_);
        lignes_.push_back({b, p, octets_lus_, suite, variable, neuve});
        octets_lus_ += int64_t(brute.size()) + 2;
        reserve_->compter(sizeof(Ligne));
        return true;
    }
    // Where the file goes on after the kept lines, and whether the bytes allowed are spent.
    std::size_t position() const { return lecteur_.position(); }
    bool plein() const { return plein_; }

private:
    static constexpr std::array<float, 6> kSansVariables{};

    ConversionIso& cv_;
    Lignes lecteur_;
    std::shared_ptr<ReserveLignes> reserve_;
    std::deque<Ligne> lignes_;
    std::vector<std::size_t> fins_vides_;  // where each run of empty lines ends
    int64_t octets_lus_ = 0;               // of all the kept lines
    std::size_t lues_ = 0;                 // lines some pass has taken up
    int64_t frais_ = 0;
    std::string tampon_;
    bool plein_ = false;
};

// The lines a level reads: from the file by pieces, or those its pass keeps (and, once no
// more may be kept, from the file after them).
class SourceLignes {
public:
    struct Ligne {
        std::string_view brute;
        std::string_view preparee;
        bool prete;     // `preparee` holds the prepared line
        bool premiere;  // no level had read it: a pass reading it is not charged
    };
    // Empty kept lines gone over at once: how many, their bytes, whether read the first time.
    struct Vides {
        int64_t lignes = 0, octets = 0;
        bool premiere = false;
    };

    // `cv` is given to a subprogram level, which notes what it reads from the file.
    SourceLignes(ConversionIso* cv, const FichierIso* f, std::size_t depart, std::size_t premier)
        : cv_(cv), f_(f), direct_(std::in_place, f, depart, premier) {}
    SourceLignes(ConversionIso* cv, const FichierIso* f, std::shared_ptr<LignesGardees> gardees)
        : cv_(cv), f_(f), gardees_(std::move(gardees)) {}

    bool reste() {
        if (gardees_) {
            if (k_ < gardees_->nombre() || gardees_->une_de_plus()) return true;
            if (!gardees_->plein()) return false;
            direct_.emplace(f_, gardees_->position(), Lignes::kPetitMorceau);
            frais_ += gardees_->frais();
            gardees_.reset();
        }
        return direct_->reste();
    }
    // Where the next line starts in the file, when read from it.
    std::size_t position() const { return direct_ ? direct_->position() : 0; }
    // The work of reading lines that some level had read before, not yet charged.
    int64_t frais() {
        if (gardees_) frais_ += gardees_->frais();
        return std::exchange(frais_, 0);
    }
    // The next line (call after reste() said there is one).
    Ligne suivante() {
        if (gardees_) {
            const std::size_t k = k_++;
            const LignesGardees::Ligne& l = (*gardees_)[k];
            return {l.brute, l.preparee, !l.variable, gardees_->premiere_lecture(k, k + 1)};
        }
        const std::size_t debut = direct_->position();
        const std::string_view brute = direct_->suivante();
        bool premiere = false;
        if (cv_) {
            premiere = lire_octets(*cv_, debut, direct_->position()) > 0;
            if (!premiere) frais_ += int64_t(brute.size()) * kIsoCoutOctetLu;
        }
        return {brute, {}, false, premiere};
    }
    // When the next line is a kept empty one (call after reste() said there is a line): goes
    // over it and the kept empty lines after it.
    Vides vides() {
        if (!gardees_) return {};
        LignesGardees& g = *gardees_;
        const uint32_t suite = g[k_].suite_vide;
        if (suite == LignesGardees::kAucune) return {};
        const std::size_t debut = k_, fin = g.fin_vide(suite);
        k_ = fin;
        return {int64_t(fin - debut), g.octets_avant(fin) - g.octets_avant(debut),
                g.premiere_lecture(debut, fin)};
    }

private:
    ConversionIso* cv_;
    const FichierIso* f_;
    std::optional<Lignes> direct_;
    std::shared_ptr<LignesGardees> gardees_;
    std::size_t k_ = 0;
    int64_t frais_ = 0;
};

// Where each subprogram pass starts reading. A pass interprets no line before its first
// line in range and starts as a fresh level (no variables, no word memory, no pending
// shift), so the program and block numbers it notes on the way there depend on the file
// alone: they are noted once per conversion, and every pass starts at its first line in
// range rather than reading the file from its start.
class IndexEtiquettes {
public:
    struct Depart {
        std::size_t octet = 0;  // where the first line to read starts
        int64_t ligne = 0;      // lines before it
        int32_t programme = 0, bloc = 0;
    };

    explicit IndexEtiquettes(const FichierIso* f) {
        const std::array<float, 6> sans_variables{};
        Lignes lignes(f);
        std::string ligne;
        int32_t programme = 0, bloc = 0;
        while (lignes.reste()) {
            const std::size_t octet = lignes.position();
            const std::string_view brute = lignes.suivante();
            ++lignes_;
            bool erreur = false;
            try {
                preparer_ligne_iso(brute, false, sans_variables, ligne);
                const Codes codes(ligne);
                const std::size_t p = codes.pourcent();
                const std::size_t q = codes.premiere('N');
                if (p == std::string::npos && q == std::string::npos) continue;
                if (p != std::string::npos) {
                    bloc = 0;
                    programme = nombre_apres_iso(ligne, p + 1);
                }
                if (q != std::string::npos) bloc = nombre_apres_iso(ligne, q + 1);
            } catch (...) {
                erreur = true;
            }
            marques_.push_back({octet, lignes_, programme, bloc, erreur});
            // A level stops at a failing line: nothing after it is ever reached this way.
            if (erreur) break;
        }
        fin_ = lignes.position();
    }

    // The first line that a fresh level for `programme`, blocks `debut` to `fin` (all of
    // them when `debut` is 0), interprets or fails on, with the numbers noted before it;
    // the file's end when there is none. `cout` counts the marks looked at.
    Depart depart(int32_t programme, int32_t debut, int32_t fin, int64_t& cout) {
        const auto cle = std::tuple(programme, debut, fin);
        if (auto v = vus_.find(cle); v != vus_.end()) return v->second;
        auto dedans = [&](int32_t p, int32_t b) {
            return p == programme && (debut == 0 || (b >= debut && b <= fin));
        };
        Depart d;
        if (!dedans(0, 0)) {
            d = {fin_, lignes_, 0, 0};
            for (const Marque& m : marques_) {
                ++cout;
                if (m.erreur || dedans(m.programme, m.bloc)) {
                    d.octet = m.octet;
                    d.ligne = m.ligne - 1;
                    break;
                }
                d.programme = m.programme;
                d.bloc = m.bloc;
            }
        }
        vus_.emplace(cle, d);
        return d;
    }

private:
    // A line holding "%" or "N", or failing, with the numbers noted after it.
    struct Marque {
        std::size_t octet;
        int64_t ligne;  // counted from 1
        int32_t programme, bloc;
        bool erreur;
    };
    std::vector<Marque> marques_;
    int64_t lignes_ = 0;
    std::size_t fin_ = 0;
    std::map<std::tuple<int32_t, int32_t, int32_t>, Depart> vus_;
};

// Word memory of a level: last value read for each word.
struct Mots {
    float X = 0, Y = 0, Z = 0, A = 0, C = 0, B = 0, I = 0, J = 0, K = 0, P = 0, Q = 0, R = 0;
    float ER = 0, EF = 0, EB = 0, EX = 0, EY = 0, EZ = 0, EP = 0, EQ = 0, EI = 0, EJ = 0;
};

struct Niveau {
    ConversionIso* conv = nullptr;  // the conversion the level belongs to
    bool principal = true;
    Mots mots;
    int32_t dernier_s = 0;
    std::array<float, 6> variables{};
    bool rapide = true;
    float avance = 0;
    // The feed whose whole value avance_entiere holds (none yet).
    float avance_vue = std::numeric_limits<float>::quiet_NaN();
    int32_t avance_entiere = 0;
    int32_t broche = 0;
    int32_t programme = 0;
    int32_t bloc = 0;
    double registre = 0;    // last S, T, dwell or M value
    int32_t attente_b = 0;  // second attribute of the next record
    bool fin_sous_programme = false;
    int erreur = 0;
    bool coordonnees_machine = false;  // a G52 line shifted the position
    bool r_ligne = false;              // the line has an R word of its own
    bool facturee = false;             // the line read is charged as repeated work
    double octets = 0;
    int64_t numero_ligne = 0;
    std::string texte_erreur;  // the line where the level failed
    float *x = nullptr, *y = nullptr, *z = nullptr;
    int32_t *debut = nullptr, *fin = nullptr;
};

// Runs one statement of a line; a failure is recorded and the next statement runs.
template <class F>
void etape(Niveau& n, F&& f) {
    try {
        f();
    } catch (...) {
        if (n.erreur == 0) n.erreur = numero_erreur(std::current_exception());
    }
}

int32_t entier(double v) { return suite::to_int32(v); }

// ---- Record writer ------------------------------------------------------------------

// A record stored at `index` counts in the stock extents and may be the first height change.
void suivre(Travail& job, ConversionIso& cv, int32_t index, int32_t type, float dx, float dy,
            float dz) {
    if (type == 0) {
        cv.suivi_x += dx;
        cv.suivi_y += dy;
    }
    cv.max_x = std::max(cv.max_x, cv.suivi_x);
    cv.max_y = std::max(cv.max_y, cv.suivi_y);
    if (dz != 0 && !cv.z_note) [[unlikely]] {
        cv.z_note = true;
        job.MVT_DEC_Z = index;
    }
}

// Every level stops, the load is marked cut short, and the reason is said.
[[gnu::noinline, gnu::cold]] void abandonner(ConversionIso& cv, const std::string& texte) {
    cv.abandon = true;
    cv.interrompue = true;
    signaler(cv, texte);
}

// The list is full: what follows could never be shown, so the conversion stops.
void liste_pleine(Travail& job, const Niveau& n) {
    abandonner(*n.conv, "Programme ISO trop long : lecture arrêtée à " +
                            std::to_string(job.NB_MVT) + " mouvements, ligne " +
                            std::to_string(n.numero_ligne) + " :\n" + n.conv->fichier);
}

// The conversion has done more work than any real program needs: it stops there, and says
// which limit that is.
void trop_long(const Niveau& n) {
    abandonner(*n.conv, "Programme ISO arrêté ligne " + std::to_string(n.numero_ligne) +
                            " : limite de calcul atteinte (répétitions ou appels de "
                            "sous-programmes sans fin ?) :\n" +
                            n.conv->fichier);
}

// The repeated work a conversion is allowed: in all, the base and what the bytes read for the
// first time and the records written earn; since the last record, the base and what the bytes
// read since earn, so that what the moves earned is not spent by passes that write nothing.
int64_t travail_permis(const Travail& job, const ConversionIso& cv) {
    return std::min(kIsoTravailBase + kIsoTravailParOctetNeuf * cv.octets_neufs +
                        kIsoTravailParMouvement * int64_t(std::max(0, int(job.NB_MVT))),
                    cv.travail_au_dernier_record + kIsoTravailBase +
                        kIsoTravailParOctetNeuf * (cv.octets_neufs - cv.octets_au_dernier_record));
}

void ecrire(Travail& job, Niveau& n, int32_t type, float dx, float dy, float dz, int32_t attr_a,
            int32_t attr_b) {
    n.attente_b = 0;
    if (n.conv->ISO_FIN != 0 || n.conv->abandon) return;
    if (attr_a > 37000) attr_a = 37000;
    // The running values only matter on a polar machine, which a G-code program never is.
    PositionCourante pos;
    if (n.conv->ISO_ABSOLU == 0) pos = {.x = *n.x, .y = *n.y, .v3 = *n.z};
    bool continuer = true;
    Mouvement m{.type = type,
                .dX = dx,
                .dY = dy,
                .dZ = dz,
                .attrA = attr_a,
                .attrB = attr_b,
                .attrC = n.bloc};
    AJOUTER_MVT(job, continuer, m, pos);
    if (!continuer) {
        liste_pleine(job, n);
        return;
    }
    suivre(job, *n.conv, job.NB_MVT, type, dx, dy, dz);
    n.conv->travail_au_dernier_record = n.conv->travail;
    n.conv->octets_au_dernier_record = n.conv->octets_neufs;
}

void ecrire_code_m(Travail& job, Niveau& n, int32_t code, int32_t second) {
    n.registre = code;
    ecrire(job, n, 37, 0, 0, 0, entier(n.registre), second);
}

// ---- Arcs ---------------------------------------------------------------------------

// The arc plane selected by G17, G18 or G19: its two axes (u, v) with their centre
// words, and the third axis w along which a helix climbs. Axes: 0 X, 1 Y, 2 Z.
struct Plan {
    int u, v, w;
    char centre_u, centre_v;
};
constexpr Plan kPlans[3] = {{0, 1, 2, 'I', 'J'}, {2, 0, 1, 'K', 'I'}, {1, 2, 0, 'J', 'K'}};

// An arc to cut: its chords, from (px, py) to (ex, ey) in its plane, with the step of a
// helix along the third axis.
struct ArcACouper {
    CoupeArc coupe;
    Plan plan;
    double pas_w;
    float px, py, ex, ey;
};

// The chords of an arc along X, Y and Z, taken in order, the closing chord last; a
// helix spreads its step over all of them.
class CordesArc {
public:
    explicit CordesArc(const ArcACouper& a) : a_(a), suite_(a.coupe) {}
    // Chord k (0 <= k < cordes), after chord k - 1.
    void corde(int64_t k, float (&d)[3]) {
        float du, dv;
        suite_.corde(k, du, dv);
        su_ += du;
        sv_ += dv;
        placer(du, dv, k, d);
    }
    // The closing chord, to the end point.
    void fermeture(float (&d)[3]) {
        placer(float(double(a_.ex) - (double(a_.px) + su_)),
               float(double(a_.ey) - (double(a_.py) + sv_)), a_.coupe.cordes, d);
    }

private:
    void placer(float du, float dv, int64_t k, float (&d)[3]) {
        float dw = 0;
        if (a_.pas_w != 0) {
            const int64_t total = a_.coupe.cordes + 1;
            const double cible =
                k + 1 == total ? a_.pas_w : a_.pas_w * double(k + 1) / double(total);
            dw = float(cible - sw_);
            sw_ += dw;
        }
        d[a_.plan.u] = du, d[a_.plan.v] = dv, d[a_.plan.w] = dw;
    }
    const ArcACouper& a_;
    SuiteCordesIso suite_;
    double su_ = 0, sv_ = 0, sw_ = 0;
};

// ---- Motions (type-0 records) -------------------------------------------------------

// A displacement that does not fit a Single stops the level like any number too large.
[[noreturn, gnu::noinline, gnu::cold]] void deborde() {
    throw suite::OverflowError("overflow: move does not fit in a Single");
}
void fini(float v) {
    if (!std::isfinite(v)) [[unlikely]]
        deborde();
}

// The first attribute of a motion: 37000 for a rapid, else the feed (kept within 10 to
// 37000) as a whole number.
int32_t attribut_avance(Niveau& n) {
    if (n.avance > 37000) n.avance = 37000;
    if (n.avance < 10) n.avance = 10;
    if (!n.rapide && n.avance != n.avance_vue) {
        // The feed changes seldom: its whole value is worked out once for it.
        n.avance_entiere = entier(n.avance);
        n.avance_vue = n.avance;
    }
    return n.rapide ? 37000 : n.avance_entiere;
}

void mouvement(Travail& job, Niveau& n, float dx, float dy, float dz) {
    fini(dx), fini(dy), fini(dz);
    ecrire(job, n, 0, dx, dy, dz, attribut_avance(n), n.broche);
    n.attente_b = n.broche;
}

float mot_centre(const Mots& m, char lettre) {
    return lettre == 'I' ? m.I : lettre == 'J' ? m.J : m.K;
}

void modes_et_arc(Travail& job, Niveau& n, std::string_view l, const Codes& c) {
    if (c.a('G', 0))
        n.rapide = true, n.conv->ISO_LINEAIRE = -1, n.conv->ISO_HORAIRE = 0,
        n.conv->ISO_ANTIHORAIRE = 0;
    if (c.a('G', 1))
        n.rapide = false, n.conv->ISO_LINEAIRE = -1, n.conv->ISO_HORAIRE = 0,
        n.conv->ISO_ANTIHORAIRE = 0;
    if (c.a('G', 2))
        n.conv->ISO_LINEAIRE = 0, n.conv->ISO_HORAIRE = -1, n.conv->ISO_ANTIHORAIRE = 0;
    if (c.a('G', 3))
        n.conv->ISO_LINEAIRE = 0, n.conv->ISO_HORAIRE = 0, n.conv->ISO_ANTIHORAIRE = -1;

    if (n.conv->ISO_HORAIRE == 0 && n.conv->ISO_ANTIHORAIRE == 0) return;
    const Plan& plan = kPlans[n.conv->plan];
    const bool i = c.lettre('I'), j = c.lettre('J'), k = c.lettre('K');
    const bool deux = (i && j) || (j && k) || (k && i);
    const bool un_centre = c.lettre(plan.centre_u) || c.lettre(plan.centre_v);
    // An arc given by its radius alone: the same lines as a straight move qualify.
    const bool rayon = n.r_ligne && !c.a('G', 59) && !c.a('G', 45) && !c.contient("XOFF") &&
                       !c.contient("DEC") && !c.contient("BRUT");
    if (!deux && !un_centre && !rayon) return;

    n.rapide = false;
    float* pos[3] = {n.x, n.y, n.z};
    const float mem[3] = {n.mots.X, n.mots.Y, n.mots.Z};
    const char lettres[3] = {'X', 'Y', 'Z'};
    // End point: an axis not written stays where it is, in either mode.
    float fin[3];
    for (int a = 0; a < 3; ++a) {
        const bool ecrit = c.lettre(lettres[a]);
        if (n.conv->ISO_ABSOLU != 0)
            fin[a] = ecrit ? mem[a] : *pos[a];
        else
            fin[a] = *pos[a] + (ecrit ? mem[a] : 0.0f);
        fini(fin[a]);
    }
    // Centre: absolute coordinates under G90.1, or under G90 without G91.1 (a word left
    // out keeps its last value); offsets from the start under G91.1, or under G91 without
    // G90.1 (a word left out is 0).
    const bool centre_absolu =
        n.conv->centres == Centres::Absolus ||
        (n.conv->centres == Centres::CommeLesPositions && n.conv->ISO_ABSOLU != 0);
    auto centre = [&](char lettre, int axe) {
        if (centre_absolu) return mot_centre(n.mots, lettre);
        return *pos[axe] + (c.lettre(lettre) ? mot_centre(n.mots, lettre) : 0.0f);
    };

    ArcIso arc;
    arc.px = *pos[plan.u], arc.py = *pos[plan.v];
    arc.ex = fin[plan.u], arc.ey = fin[plan.v];
    arc.cx = centre(plan.centre_u, plan.u), arc.cy = centre(plan.centre_v, plan.v);
    arc.rayon = n.r_ligne ? n.mots.R : 0.0f;
    arc.horaire = n.conv->ISO_HORAIRE != 0;
    arc.resolution = kResolutionIso;
    const CoupeArc coupe = preparer_arc_iso(arc);
    if (n.r_ligne) {
        // R is raised to half the chord, which gives a half circle: say so once.
        if (std::fabs(coupe.rayon) > std::fabs(arc.rayon) * 1.001f && !n.conv->rayon_signale) {
            n.conv->rayon_signale = true;
            avertir(*n.conv, "Rayon R trop petit pour l'arc ligne " +
                                 std::to_string(n.numero_ligne) + " : tracé en demi-cercle.\n" +
                                 std::string(l));
        }
        n.mots.R = coupe.rayon;
    }

    // Once the program has ended, or the reading was stopped, no chord would be written:
    // none is computed, and the tool is only taken to the arc's end.
    if (n.conv->ISO_FIN != 0 || n.conv->abandon) {
        for (int k = 0; k < 3; ++k) *pos[k] = fin[k];
        return;
    }
    // A pass's chords count in the conversion's work as its lines do.
    if (n.facturee) n.conv->travail += coupe.cordes * kIsoCoutCorde;
    const ArcACouper a{coupe,  plan,  double(fin[plan.w]) - double(*pos[plan.w]), arc.px, arc.py,
                       arc.ex, arc.ey};
    CordesArc cordes(a);
    for (int64_t k = 0; k < coupe.cordes && !n.conv->abandon; ++k) {
        float d[3];
        cordes.corde(k, d);
        mouvement(job, n, d[0], d[1], d[2]);
    }
    if (!n.conv->abandon) {
        float d[3];
        cordes.fermeture(d);
        mouvement(job, n, d[0], d[1], d[2]);
    }
    for (int k = 0; k < 3; ++k) *pos[k] = fin[k];
}

void ligne_droite(Travail& job, Niveau& n, const Codes& c) {
    if (n.conv->ISO_LINEAIRE == 0) return;
    if (c.a('G', 59) || c.a('G', 45) || c.contient("XOFF") || c.contient("DEC") ||
        c.contient("BRUT"))
        return;
    if (!c.lettre('X') && !c.lettre('Y') && !c.lettre('Z') && !c.lettre('A') && !c.lettre('C') &&
        !c.lettre('B'))
        return;
    float d[3] = {0, 0, 0};
    const char axes[3] = {'X', 'Y', 'Z'};
    float* pos[3] = {n.x, n.y, n.z};
    const float mem[3] = {n.mots.X, n.mots.Y, n.mots.Z};
    for (int a = 0; a < 3; ++a) {
        if (!c.lettre(axes[a])) continue;
        if (n.conv->ISO_ABSOLU != 0) {
            d[a] = mem[a] - *pos[a];
            *pos[a] = mem[a];
        } else {
            d[a] = mem[a];
            *pos[a] += mem[a];
        }
    }
    mouvement(job, n, d[0], d[1], d[2]);
}

// ---- Start-of-line work and interpretation -----------------------------------------

// The line after a G52 line is back in program coordinates.
void retour_coordonnees_programme(const Travail& job, Niveau& n) {
    if (n.coordonnees_machine) {
        *n.x -= job.DEC_X + n.conv->ISO_G59_X;
        *n.y -= job.DEC_Y + n.conv->ISO_G59_Y;
        *n.z -= n.conv->ISO_G59_Z;
        n.coordonnees_machine = false;
    }
}

void debut_de_ligne(Travail& job, Niveau& n, const Codes& c) {
    retour_coordonnees_programme(job, n);
    if (c.a('G', 45)) {
        Mots& m = n.mots;
        m.X = m.Y = m.Z = m.I = m.J = m.P = m.Q = m.EX = m.EY = m.EZ = m.EB = 0;
    }
}

void lire_mots(Travail& job, Niveau& n, const Codes& c) {
    Mots& m = n.mots;
    // Most words are not in a line: its letters say so before any search.
    auto mot = [&](std::string_view nom, float& place,
                   std::initializer_list<std::string_view> sauf = {}) {
        if (!c.lettre(nom[0]) || (nom.size() > 1 && !c.contient(nom))) return false;
        for (std::string_view s : sauf)
            if (c.contient(s)) return false;
        bool lu = false;
        etape(n, [&] { lu = lire_mot_iso(c, nom, place); });
        return lu;
    };
    // A one-letter word, found where the line's letters say it is.
    auto lettre = [&](char nom, float& place) {
        if (!c.lettre(nom)) return false;
        bool lu = false;
        etape(n, [&] { lu = lire_mot_iso(c, nom, place); });
        return lu;
    };
    if (c.lettre('X') && !c.contient("XOFF") && !c.contient("XBRUT") && !c.contient("XDEC"))
        lettre('X', m.X);
    if (c.lettre('Y') && !c.contient("YBRUT") && !c.contient("YDEC")) lettre('Y', m.Y);
    if (c.lettre('Z') && !c.contient("ZBRUT") && !c.contient("ZDEC")) lettre('Z', m.Z);
    if (c.lettre('A') && !c.contient("ADEC")) lettre('A', m.A);
    lettre('C', m.C);
    lettre('B', m.B);
    if (c.lettre('L')) {
        static const char* const kVariables[6] = {"L0=", "L1=", "L2=", "L3=", "L4=", "L5="};
        for (int k = 0; k < 6; ++k) mot(kVariables[k], n.variables[k]);
    }
    lettre('I', m.I);
    lettre('J', m.J);
    lettre('K', m.K);
    lettre('P', m.P);
    lettre('Q', m.Q);
    // R belongs to its own line: an R left from an earlier arc decides nothing.
    n.r_ligne = lettre('R', m.R) && m.R != 0;
    if (c.lettre('S')) etape(n, [&] { lire_mot_iso(c, 'S', n.dernier_s); });
    if (c.lettre('E')) {
        mot("ER", m.ER);
        mot("EF", m.EF);
        mot("EB", m.EB);
        mot("EX", m.EX);
        mot("EY", m.EY);
        mot("EZ", m.EZ);
        mot("EP", m.EP);
        mot("EQ", m.EQ);
        mot("EI", m.EI);
        mot("EJ", m.EJ);
    }
    if (c.lettre('B')) {
        mot("XBRUT", job.ETENDUE_X);
        mot("YBRUT", job.ETENDUE_Y);
        // A negative stock height would leave the 3D view empty: refused, as 0 is by the
        // stock question.
        float hauteur = job.ETENDUE_Z;
        if (mot("ZBRUT", hauteur) && hauteur >= 0) job.ETENDUE_Z = hauteur;
    }
    if (c.lettre('D')) {
        if (c.contient("XDEC"))
            etape(n, [&] {
                lire_mot_iso(c, "XDEC", job.DEC_X);
                n.conv->suivi_x = job.DEC_X;
                *n.x = 0;
            });
        if (c.contient("YDEC"))
            etape(n, [&] {
                lire_mot_iso(c, "YDEC", job.DEC_Y);
                n.conv->suivi_y = job.DEC_Y;
                *n.y = 0;
            });
        mot("ZDEC", job.DEC_Z);
    }
}

void lire_niveau(ConversionIso& cv, Travail& job, bool jauge, bool principal, float& x, float& y,
                 float& z, int32_t programme, int32_t& debut, int32_t& fin);

// Everything a pass of a subprogram may change, bit for bit, and so everything the next
// pass starts from (a level's own memory starts afresh at every pass): the position, the
// range, the list's and the tool table's counts, the converter's modes and offsets, the
// extents and their bookkeeping, and what was said or stopped.
struct EtatPasse {
    std::array<uint32_t, 37> valeurs;
    std::string lettre_outil;
    bool operator==(const EtatPasse&) const = default;
};

EtatPasse etat_passe(Travail& job, const Niveau& n) {
    auto b = [](float v) { return std::bit_cast<uint32_t>(v); };
    auto e = [](auto v) { return uint32_t(v); };
    return {{b(*n.x),
             b(*n.y),
             b(*n.z),
             e(*n.debut),
             e(*n.fin),
             e(job.NB_MVT),
             e(job.NB_OUTILS),
             e(n.conv->ISO_ABSOLU),
             e(n.conv->ISO_LINEAIRE),
             e(n.conv->ISO_HORAIRE),
             e(n.conv->ISO_ANTIHORAIRE),
             e(n.conv->ISO_FIN),
             b(n.conv->ISO_G59_X),
             b(n.conv->ISO_G59_Y),
             b(n.conv->ISO_G59_Z),
             b(job.DEC_X),
             b(job.DEC_Y),
             b(job.DEC_Z),
             b(job.ETENDUE_X),
             b(job.ETENDUE_Y),
             b(job.ETENDUE_Z),
             e(job.MVT_DEC_Z),
             e(job.MODE_ISO),
             e(n.conv->rapport->arret_demande()),
             e(n.conv->centres),
             e(n.conv->plan),
             e(n.conv->interrompue),
             e(n.conv->abandon),
             e(n.conv->erreur_signalee),
             e(n.conv->rayon_signale),
             e(n.conv->profondeur),
             b(n.conv->suivi_x),
             b(n.conv->suivi_y),
             b(n.conv->max_x),
             b(n.conv->max_y),
             e(n.conv->z_note)},
            job.LETTRE_OUTIL};
}

// The tool table's state that decides what the next tool rows are.
struct Outils {
    int32_t nombre, code, taille, angle;
    std::string lettre;
    bool operator==(const Outils&) const = default;
};

Outils outils(const Travail& job) {
    return {job.NB_OUTILS, job.outil_precedent.code, job.outil_precedent.taille,
            job.outil_precedent.angle, job.LETTRE_OUTIL};
}

// A pass depends on the file, on what it starts from (the state above and the last tool) and
// on the program and range it runs: a call made from where an earlier call of the same program
// and range started, which changed nothing, would change nothing either, and is not made. So a
// tree of calls after the program's end, each writing nothing, costs its depth, not its leaves.
class PassesVaines {
public:
    using Cle = std::tuple<int32_t, int32_t, int32_t>;
    bool vaine(const Cle& c, const EtatPasse& e, const Outils& o) const {
        const auto v = vues_.find(c);
        return v != vues_.end() && v->second.first == e && v->second.second == o;
    }
    void noter(const Cle& c, const EtatPasse& e, const Outils& o) { vues_[c] = {e, o}; }

private:
    std::map<Cle, std::pair<EtatPasse, Outils>> vues_;
};

void appel_sous_programme(Travail& job, Niveau& n, std::string_view l, const Codes& c) {
    int32_t programme = n.programme;
    int32_t repetitions = 1;
    etape(n, [&] {
        *n.debut = 0;
        *n.fin = 0;
    });
    if (c.lettre('H')) etape(n, [&] { lire_mot_iso(c, 'H', programme); });
    if (c.lettre('S'))
        etape(n, [&] {
            lire_mot_iso(c, 'S', repetitions);
            n.dernier_s = repetitions;
        });
    etape(n, [&] {
        const std::size_t p = c.position('G', 77);
        const std::size_t q = l.find('N', p);
        if (q == std::string_view::npos) return;
        const std::size_t r = l.find('N', q + 1);
        *n.debut = nombre_apres_iso(l, q + 1);
        // Without a second N the end is read at the very start of the line.
        *n.fin = nombre_apres_iso(l, r == std::string_view::npos ? 0 : r + 1);
    });
    if (*n.fin < *n.debut) std::swap(*n.debut, *n.fin);
    if (repetitions < 1) repetitions = 1;
    for (int32_t k = 0; k < repetitions; ++k) {
        if (n.conv->abandon || n.conv->rapport->arret_demande()) break;
        if (n.conv->profondeur >= kIsoProfondeurMax) {
            abandonner(*n.conv, "Sous-programmes imbriqués sur plus de " +
                                    std::to_string(kIsoProfondeurMax) +
                                    " niveaux : lecture arrêtée ligne " +
                                    std::to_string(n.numero_ligne) + "\n" + std::string(l));
            break;
        }
        const EtatPasse avant = etat_passe(job, n);
        const Outils outils_avant = outils(job);
        if (!n.conv->vaines) n.conv->vaines = std::make_shared<PassesVaines>();
        const PassesVaines::Cle cle{programme, *n.debut, *n.fin};
        if (n.conv->vaines->vaine(cle, avant, outils_avant)) break;
        lire_niveau(*n.conv, job, false, false, *n.x, *n.y, *n.z, programme, *n.debut, *n.fin);
        if (etat_passe(job, n) == avant && outils(job) == outils_avant)
            n.conv->vaines->noter(cle, avant, outils_avant);
        // A pass that changed nothing (no record, no mode, no position; a program that is
        // not in the file among them) would be followed by passes that change nothing
        // either: a count of two thousand million of them would take hours.
        if (etat_passe(job, n) == avant) break;
        // Once the program has ended a pass writes no record: what it may still do is add
        // tool rows. A pass that added none, from the same last tool, is followed by passes
        // that add none either.
        if (n.conv->ISO_FIN != 0 && outils(job) == outils_avant) break;
    }
}

void interpreter(Travail& job, Niveau& n, std::string_view l, const Codes& c) {
    lire_mots(job, n, c);

    if (c.a('G', 77)) appel_sous_programme(job, n, l, c);

    if (!n.principal && (c.contient("XOFF") || (*n.fin != 0 && n.bloc >= *n.fin)))
        n.fin_sous_programme = true;

    if (c.a('G', 41) || c.a('G', 42))
        etape(n, [&] { ecrire(job, n, c.a('G', 42) ? 142 : 141, 0, 0, 0, 0, 0); });

    if (c.a('G', 90)) n.conv->ISO_ABSOLU = -1;
    if (c.a('G', 91)) n.conv->ISO_ABSOLU = 0;
    // Arc centres absolute (G90.1) or offsets from the start (G91.1), whatever G90 or G91
    // says of the positions.
    if (c.a_decimale('G', 90, 1)) n.conv->centres = Centres::Absolus;
    if (c.a_decimale('G', 91, 1)) n.conv->centres = Centres::Relatifs;
    // The arc plane.
    if (c.a('G', 17)) n.conv->plan = 0;
    if (c.a('G', 18)) n.conv->plan = 1;
    if (c.a('G', 19)) n.conv->plan = 2;

    if (c.lettre('F') && !c.a('G', 4) && !c.contient("XOFF"))
        etape(n, [&] { lire_mot_iso(c, 'F', n.avance); });

    if (c.lettre('S') && !c.contient("RESOL") && !c.a('M', 104) && !c.a('M', 140))
        etape(n, [&] {
            float s = float(n.registre);
            if (lire_mot_iso(c, 'S', s)) n.registre = s;
            if (n.registre > 37000) n.registre = 37000;
            ecrire(job, n, 39, 0, 0, 0, entier(n.registre), 0);
        });

    if (c.lettre('T') && !c.contient("BRUT"))
        etape(n, [&] {
            float t = float(n.registre);
            if (lire_mot_iso(c, 'T', t)) n.registre = t;
            const int32_t outil = entier(n.registre);
            ecrire(job, n, 38, 0, 0, 0, outil, 0);
            ajouter_outil_iso(job, outil);
            ecrire(job, n, 35, 0, 0, 0, outil, 0);
            n.registre = 6;
        });

    // M codes, in the order of the code table.
    if (c.a('M', 3) || c.a('M', 4))
        etape(n, [&] {
            n.broche = 1;
            ecrire_code_m(job, n, 3, n.attente_b);
        });
    if (c.a('M', 5))
        etape(n, [&] {
            n.broche = 0;
            ecrire_code_m(job, n, 5, n.attente_b);
        });
    if (c.a('M', 0)) etape(n, [&] { ecrire_code_m(job, n, 0, n.attente_b); });
    if (c.a('M', 9) || c.a('M', 107)) {
        etape(n, [&] { ecrire_code_m(job, n, 9, n.attente_b); });
    } else if (c.a('M', 7) || c.a('M', 8) || c.a('M', 106)) {
        etape(n, [&] { ecrire_code_m(job, n, 7, n.attente_b); });
    } else if (c.a('M', 1) || c.a('M', 104) || c.a('M', 140)) {
        etape(n, [&] {
            if (c.a('M', 140))
                ecrire_code_m(job, n, 140, n.dernier_s);
            else if (c.a('M', 104))
                ecrire_code_m(job, n, 104, n.dernier_s);
            else
                ecrire_code_m(job, n, 1, n.attente_b);
        });
    }
    if (n.principal && (c.a('M', 2) || c.a('M', 30)))
        etape(n, [&] {
            ecrire_code_m(job, n, 2, n.attente_b);
            n.conv->ISO_FIN = -1;
        });

    if (c.a('G', 4))
        etape(n, [&] {
            if (c.lettre('F')) {
                float f = float(n.registre);
                if (lire_mot_iso(c, 'F', f)) n.registre = f;
            }
            // In single precision: F0.29 is 29 hundredths, not 28.
            const float centiemes = 100.0f * float(n.registre);
            ecrire(job, n, 30, 0, 0, 0, entier(std::floor(double(centiemes))), 0);
        });

    etape(n, [&] { modes_et_arc(job, n, l, c); });

    if (c.a('G', 52))
        etape(n, [&] {
            n.coordonnees_machine = true;
            *n.x += job.DEC_X + n.conv->ISO_G59_X;
            *n.y += job.DEC_Y + n.conv->ISO_G59_Y;
            *n.z += n.conv->ISO_G59_Z;
        });

    if (c.a('G', 59))
        etape(n, [&] {
            float* decalage[3] = {&n.conv->ISO_G59_X, &n.conv->ISO_G59_Y, &n.conv->ISO_G59_Z};
            float* pos[3] = {n.x, n.y, n.z};
            const float mem[3] = {n.mots.X, n.mots.Y, n.mots.Z};
            const char axes[3] = {'X', 'Y', 'Z'};
            for (int a = 0; a < 3; ++a) {
                if (!c.lettre(axes[a])) continue;
                if (n.conv->ISO_ABSOLU != 0) {
                    const float t = mem[a] - *decalage[a];
                    *decalage[a] = mem[a];
                    *pos[a] -= t;
                } else {
                    *decalage[a] += mem[a];
                    *pos[a] -= mem[a];
                }
            }
        });

    etape(n, [&] { ligne_droite(job, n, c); });

    if (c.a('G', 40)) etape(n, [&] { ecrire(job, n, 140, 0, 0, 0, 0, 0); });
}

// ---- Reading level -----------------------------------------------------------------

void etendues_du_brut(Travail& job, const ConversionIso& cv) {
    const double mx = cv.max_x, my = cv.max_y;
    const double m = mx > my ? mx : my;
    double marge = m > 100 ? std::nearbyint(0.1 * m) : 10;
    marge = std::nearbyint(marge + job.DIAM_OUTIL);
    if (!std::isfinite(marge)) return;
    job.ETENDUE_X = float(mx + marge);
    job.ETENDUE_Y = float(my + marge);
}

void lire_niveau(ConversionIso& cv, Travail& job, bool jauge, bool principal, float& x, float& y,
                 float& z, int32_t programme, int32_t& debut, int32_t& fin) {
    Niveau n;
    n.conv = &cv;
    n.principal = principal;
    n.x = &x, n.y = &y, n.z = &z;
    n.debut = &debut, n.fin = &fin;

    if (principal) {
        // Reset once per program: subprogram levels share the tool table, DEC_Z and
        // the extents bookkeeping with their caller.
        job.NB_OUTILS = 0;
        job.LETTRE_OUTIL.clear();
        job.DEC_Z = 0;
        cv.suivi_x = job.DEC_X;
        cv.suivi_y = job.DEC_Y;
        cv.max_x = cv.max_y = 0;
        cv.z_note = false;
        cv.profondeur = 0;
        cv.abandon = false;
    }
    job.MODE_ISO = -1;
    cv.ISO_LINEAIRE = -1;
    cv.rapport->clavier_libre();
    // A subprogram's pass names the program its caller named: the caption is not made again
    // for each of a repeat's passes.
    if (principal || job.NOM_PROGRAMME != cv.fichier) {
        job.NOM_PROGRAMME = cv.fichier;
        cv.rapport->programme_nomme(job);
    }

    std::shared_ptr<const FichierIso> contenu;
    // The file is opened once by the main level; subprogram levels read it again.
    if (!principal && cv.contenu) {
        contenu = cv.contenu;
    } else {
        contenu = FichierIso::ouvrir(suite::from_windows(cv.fichier));
        cv.index.reset();
        cv.passes.clear();
        cv.reserve.reset();
        cv.lu = {};
        cv.vaines.reset();
        cv.principal_marque = cv.principal_position = 0;
        if (contenu) {
            cv.contenu = contenu;
        } else {
            n.erreur = kErreurFichier;
        }
    }
    const double taille = contenu ? double(contenu->taille()) : 0;

    // A subprogram pass starts at its first line in range, and reads the lines that passes
    // from there keep.
    std::size_t depart = 0;
    std::shared_ptr<LignesGardees> gardees;
    if (!principal && contenu && contenu == n.conv->contenu) {
        if (!n.conv->index) n.conv->index = std::make_shared<IndexEtiquettes>(contenu.get());
        // What the main level read so far is read: a pass over it is charged.
        noter_lecture_principale(*n.conv);
        int64_t marques = 0;
        const auto d = n.conv->index->depart(programme, debut, fin, marques);
        n.conv->travail += marques * kIsoCoutMarque;
        depart = d.octet;
        n.numero_ligne = d.ligne;
        n.programme = d.programme;
        n.bloc = d.bloc;
        if (!n.conv->reserve) n.conv->reserve = std::make_shared<ReserveLignes>();
        auto& g = n.conv->passes[depart];
        if (!g)
            g = std::make_shared<LignesGardees>(*n.conv, contenu.get(), depart, n.conv->reserve);
        gardees = g;
        n.conv->travail += kIsoCoutNiveau;
    }

    ++n.conv->profondeur;
    std::string preparee;  // a line prepared here, its memory used again
    ConversionIso* const suivie = principal ? nullptr : n.conv;  // notes what it reads
    SourceLignes lignes = gardees
                              ? SourceLignes(suivie, contenu.get(), gardees)
                              : SourceLignes(suivie, contenu.get(), depart,
                                             principal ? Lignes::kMorceau : Lignes::kPetitMorceau);
    RapportLecture& rapport = *n.conv->rapport;
    auto borne = [](double v) { return int32_t(std::clamp(v, 0.0, 2147483647.0)); };
    uint64_t vides = 0;  // empty lines read
    while (n.erreur == 0 && !rapport.arret_demande() && !n.conv->abandon && lignes.reste() &&
           (principal || !n.fin_sous_programme)) {
        if (n.conv->travail > travail_permis(job, *n.conv)) [[unlikely]] {
            trop_long(n);
            break;
        }
        if (const SourceLignes::Vides v = lignes.vides(); v.lignes > 0) {
            // Kept comments and blank lines note nothing and run nothing: a run of them is
            // gone over at once.
            if (!v.premiere) n.conv->travail += kIsoCoutLigne;
            n.numero_ligne += v.lignes;
            n.octets += double(v.octets);
            if ((vides + uint64_t(v.lignes)) / 64 != vides / 64) rapport.evenements();
            vides += uint64_t(v.lignes);
            if (rapport.arret_demande()) break;
            etape(n, [&] { retour_coordonnees_programme(job, n); });
            continue;
        }
        const SourceLignes::Ligne lue = lignes.suivante();
        const std::string_view brute = lue.brute;
        // The main level reads each line once, and so does the first pass to read a line no
        // level had read: only the passes that read a line again are charged for it.
        n.facturee = !principal && !lue.premiere;
        int64_t cout = 0;
        if (principal) {
            n.conv->principal_position = lignes.position();
            if (n.conv->principal_position - n.conv->principal_marque >= Lignes::kMorceau)
                noter_lecture_principale(*n.conv);
        } else {
            cout += lignes.frais();
        }
        ++n.numero_ligne;
        n.octets += double(brute.size()) + 2;

        std::string_view ligne = lue.preparee;
        if (!lue.prete) {
            int64_t remplacements = 0;
            etape(n, [&] {
                preparer_ligne_iso(brute, principal && n.bloc != 0, n.variables, preparee,
                                   &remplacements);
            });
            cout +=
                kIsoCoutPreparation + kIsoCoutOctetPrepare * int64_t(brute.size()) + remplacements;
            ligne = preparee;
        }
        if (n.facturee) n.conv->travail += kIsoCoutLigne + cout;
        // Events are let through after every line that holds something, and after every
        // 64th empty one: a comment costs less than the window's look at its clock.
        if (!ligne.empty() || ++vides % 64 == 0) rapport.evenements();
        if (jauge && job.NB_MVT % 100 == 0) rapport.progression(borne(n.octets), borne(taille));
        if (rapport.arret_demande()) break;

        if (ligne.empty()) {
            // A comment or a blank line: it notes nothing and runs nothing.
            etape(n, [&] { retour_coordonnees_programme(job, n); });
            if (n.erreur != 0 && n.texte_erreur.empty()) n.texte_erreur = std::string(brute);
            continue;
        }
        const Codes codes(ligne);
        etape(n, [&] { debut_de_ligne(job, n, codes); });

        std::size_t p = codes.pourcent();
        if (p != std::string::npos)
            etape(n, [&] {
                // A new program has no block yet: the caller's last N (often on the
                // G77 line itself) must not decide the called program's range.
                n.bloc = 0;
                n.programme = nombre_apres_iso(ligne, p + 1);
            });
        const std::size_t q = codes.premiere('N');
        if (q != std::string::npos) etape(n, [&] { n.bloc = nombre_apres_iso(ligne, q + 1); });

        const bool dans_plage = principal || (n.programme == programme &&
                                              (debut == 0 || (n.bloc >= debut && n.bloc <= fin)));
        const bool executee = dans_plage && ligne[0] != '(' && ligne[0] != '*' && ligne[0] != '\'';
        if (n.facturee) {
            // Finding its codes goes through it once; a line passed over costs that too.
            const auto nb = int64_t(codes.nombre());
            n.conv->travail +=
                kIsoCoutCodes + kIsoCoutOctetCodes * int64_t(ligne.size()) + kIsoCoutCode * nb +
                (nb > int64_t(Codes::kCodesSansAllocation) ? kIsoCoutAllocation : 0) +
                kIsoCoutNombre * ((p != std::string::npos) + (q != std::string::npos));
            // Its words are searched for anywhere in it, some dozens of times.
            if (executee)
                n.conv->travail +=
                    kIsoCoutInterpretation + kIsoCoutOctetInterprete * int64_t(ligne.size());
        }
        if (executee) interpreter(job, n, ligne, codes);

        if (n.erreur != 0 && n.texte_erreur.empty()) n.texte_erreur = std::string(brute);
    }
    --n.conv->profondeur;
    if (n.conv->profondeur == 0) {
        n.conv->contenu.reset();
        n.conv->index.reset();
        n.conv->passes.clear();
        n.conv->reserve.reset();
        n.conv->vaines.reset();
    }

    if (n.erreur != 0) {
        // The rest of the program is not read: say where, and mark the load as cut short.
        n.conv->interrompue = true;
        std::string cause = n.erreur == kErreurDebordement ? "nombre trop grand"
                            : n.erreur == kErreurFichier   ? "fichier illisible"
                                                           : "erreur";
        std::string ou =
            n.numero_ligne > 0 ? " ligne " + std::to_string(n.numero_ligne) : std::string();
        signaler(cv, "Programme ISO lu en partie (" + cause + ")" + ou + " :\n" + cv.fichier +
                         (n.texte_erreur.empty() ? std::string() : "\n" + n.texte_erreur));
    }
    etendues_du_brut(job, cv);
}

}  // namespace

void LIRE_BLOC_ISO(ConversionIso& cv, Travail& job, bool jauge, bool principal, float& x, float& y,
                   float& z, int32_t programme, int32_t& debut, int32_t& fin) {
    lire_niveau(cv, job, jauge, principal, x, y, z, programme, debut, fin);
}

void LIRE_ISO(Travail& job, const std::string& chemin, RapportLecture& rapport) {
    suite::Etape etape(job.chrono, "lecture et conversion");
    ConversionIso cv;
    cv.fichier = chemin;
    cv.rapport = &rapport;
    // Each step on its own; the first failure is shown, the next step runs.
    auto pas = [&cv](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            signaler(cv, e.what());
        } catch (...) {
            signaler(cv, "Erreur");
        }
    };
    pas([] { supprimer_fichier_travail_iso(); });
    pas([&] { rapport.minuterie(false); });

    pas([&] {
        job.MODE_ISO = -1;
        job.MODE_CUT3D = 0;
        job.MODE_POLAIRE = 0;
        job.DEC_X = job.DEC_Y = job.DEC_A = 0;
        job.DEC_OP_X = job.DEC_OP_Y = 0;
        job.ETENDUE_X = 400;
        job.ETENDUE_Y = 250;
        job.NB_MVT = 0;
        rapport.oublier_arret();
        job.LIGNE_TITRE = "[ISO G0]";
        job.MVT_DEC_Z = 0;
        job.NB_MVT_MAX = 2000;
        redim_mvt_iso(job);
        // A new program starts with no previous tool, so its first T word adds a row.
        oublier_outil_iso(job);
    });

    bool jauge = false;
    pas([&] {
        std::error_code ec;
        auto longueur = std::filesystem::file_size(suite::from_windows(chemin), ec);
        if (!ec && longueur > 10000) {
            jauge = true;
            rapport.lecture_longue();
        }
        // A program line of a few bytes gives one record or more (arcs give many).
        if (!ec) reserver_mouvements(job, int64_t(longueur / 4));
    });

    pas([&] {
        float x = 0, y = 0, z = 0;
        int32_t debut = 0, fin = 0;
        LIRE_BLOC_ISO(cv, job, jauge, true, x, y, z, 0, debut, fin);
    });

    pas([&] {
        // A negative height is refused like 0, and the question is asked again (a few
        // times: a host that answers the same forever must not hold the program).
        for (int essai = 0; essai < 5; ++essai) {
            auto reponse = rapport.hauteur_brut(format_hauteur_iso(job.ETENDUE_Z));
            if (!reponse) return;
            const double h = NUM(*reponse);
            if (h < 0) continue;
            if (h != 0) job.ETENDUE_Z = suite::to_single(h);
            return;
        }
    });
    pas([&] { rapport.appliquer_brut(job); });

    pas([&] {
        job.CHARGEMENT_INTERROMPU = (rapport.arret_demande() || cv.interrompue) ? -1 : 0;
        rapport.oublier_arret();
        job.NB_MVT_LU = job.NB_MVT;
        if (job.NB_MVT > 1000000) job.NB_MVT = 1000000;
    });
    pas([&] { rapport.fenetre_active(true); });
    pas([&] { rapport.minuterie(true); });
}

}  // namespace ombrix
