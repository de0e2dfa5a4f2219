// Where the G-code converter's levels take their lines: the program file, read by pieces, the
// lines subprogram passes keep prepared, and where each pass starts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <array>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ombrix/gcode_budget.hpp"
#include "ombrix/gcode_ligne.hpp"

namespace ombrix::detail {

// The program file, open for the whole conversion: every level reads it from its start
// by pieces, so that a large program costs no memory beyond a piece a level. What is
// read stops at the size the file had when it was opened.
class FichierIso {
public:
    static std::shared_ptr<const FichierIso> ouvrir(const std::filesystem::path& chemin);
    FichierIso() = default;
    FichierIso(const FichierIso&) = delete;
    FichierIso& operator=(const FichierIso&) = delete;
    ~FichierIso();
    std::size_t taille() const { return taille_; }
    // Reads up to `n` bytes at `position` (fewer at the end or on a read error).
    std::size_t lire(char* o, std::size_t n, std::size_t position) const;

private:
    int fd_ = -1;
    std::size_t taille_ = 0;
};

// Lines of the program file, read by pieces into a buffer of their own: CR LF, a lone
// CR or a lone LF end a line; a UTF-8 mark in front of the file is skipped.
class Lignes {
public:
    // From the file's start, or from the start of a line found before (`depart`).
    // A subprogram's pass often reads a few lines: its first piece is small and the
    // pieces grow as it reads on.
    static constexpr std::size_t kMorceau = 64 * 1024, kPetitMorceau = 4 * 1024;
    explicit Lignes(const FichierIso* f, std::size_t depart = 0, std::size_t premier = kMorceau);
    // Where the next line starts in the file.
    std::size_t position() const { return lu_ - (fin_ - pos_); }
    bool reste() { return pos_ < fin_ || remplir(); }
    // The next line (call after reste() said there is one). Every line of a program comes
    // this way: it is defined here, where its callers see it.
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
    bool remplir();
    const FichierIso* f_;
    std::size_t premier_;
    std::unique_ptr<char[]> t_;
    std::size_t capacite_ = 0, pos_ = 0, fin_ = 0;
    std::size_t lu_ = 0;  // where the reading stands in the file
};

// Where a conversion keeps the lines its passes read: blocks that stay where they are while
// it runs (a line being interpreted may call a pass that keeps more lines), up to a bound.
class ReserveLignes {
public:
    // A copy of `t`.
    std::string_view garder(std::string_view t);
    // A copy of a line's reading and of its values.
    const LueIso* garder(const LueIso& l);
    // Memory taken besides the copies.
    void compter(std::size_t octets) { octets_ += octets; }
    // No more is kept: up to 64 MiB, more than any real subprogram needs.
    bool pleine() const { return octets_ > kOctetsGardes; }

private:
    // `n` bytes, aligned for any of the values kept.
    char* place(std::size_t n);
    static constexpr std::size_t kOctetsGardes = std::size_t(64) << 20;
    static constexpr std::size_t kBloc = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocs_;
    char* suivant_ = nullptr;  // where the last block is free, for libre_ bytes
    std::size_t libre_ = 0;
    std::size_t octets_ = 0;
};

// The lines of a subprogram pass, read from the file once and kept with their preparation,
// and, once a third pass reads them, with their reading (the values of their words), so that a
// repeat costs what interpreting their words costs; a subprogram called once, or called and
// read through again after the program's end, keeps no reading. A subprogram level starts without variables and never strips block-number zeros,
// so a line prepared once is the same at every pass unless it names a variable L0 to L5: such
// a line is kept prepared but for its variables, and with the first replacement a pass made of
// them (and its reading, once used again), given again to a pass whose variables hold the same
// values (a pass assigns the same values as the one before it). Lines that only note a block
// number (comments, blank lines, bare block numbers, starred lines) are gone over in runs.
// Reading and preparing a line to keep it, and reading its words to keep them, is charged to
// `budget` when it is done.
class LignesGardees {
public:
    struct Ligne {
        std::string_view brute;
        std::string_view preparee;  // but for its variables
        const LueIso* lue;          // its reading, or how many passes read it (kLues)
        int64_t octets_avant;       // the characters of the kept lines before it, with their ends
        // Its run of lines that only note a block number (ligne_neutre_iso), or kAucune; and its
        // run of such lines that a pass does not interpret either (empty, "(" or "*" first).
        uint32_t suite_neutre, suite_vide;
        // The last line of its run up to it that notes a block number (or kAucune), and that
        // number.
        uint32_t dernier_bloc;
        int32_t bloc;
        uint32_t variables;  // for a line naming a variable, its replacement; else kAucune
    };
    static constexpr uint32_t kAucune = ~0u;

    // The lines from `depart` on, kept in `reserve` as passes read them.
    LignesGardees(BudgetIso& budget, const FichierIso* f, std::size_t depart,
                  std::shared_ptr<ReserveLignes> reserve);

    std::size_t nombre() const { return nombre_; }
    const Ligne& operator[](std::size_t k) const { return blocs_[k >> kBits][k & kMasque]; }
    // The reading of line k, which names no variable, for a pass that reads it: none the
    // first two times, made the third and kept.
    const LueIso* lue(std::size_t k) {
        Ligne& g = blocs_[k >> kBits][k & kMasque];
        if (g.lue == nullptr || g.lue == &kLues[0]) {
            g.lue = g.lue ? &kLues[1] : &kLues[0];
            return nullptr;
        }
        return g.lue == &kLues[1] ? lire(g.preparee, g.lue) : g.lue;
    }
    // A run of lines that only note a block number, or of such lines not interpreted, as far as
    // its lines are kept: where it starts and ends, and the last block number it notes.
    struct Suite {
        std::size_t debut, fin;
        bool note_bloc;
        int32_t bloc;
    };
    const Suite& suite_neutre(uint32_t s) const { return suites_neutres_[s]; }
    const Suite& suite_vide(uint32_t s) const { return suites_vides_[s]; }
    // The characters of the kept lines before line k (k up to nombre()), with their ends.
    int64_t octets_avant(std::size_t k) const {
        return k < nombre_ ? (*this)[k].octets_avant : octets_lus_;
    }
    // Line k, which names a variable, prepared with `variables` (in `tampon` or where it is
    // kept), and its reading when that is kept (else null); `octets` tells what a replacement
    // made here and not kept went over.
    std::string_view remplacee(std::size_t k, const std::array<float, 6>& variables,
                               std::string& tampon, TextesVariables& textes, std::size_t& octets,
                               const LueIso*& lue);

    // Keeps one more line; false at the end of the file or once the bytes allowed to keeping
    // are spent (the pass then reads on from the file, at position()).
    bool une_de_plus();
    // Where the file goes on after the kept lines, and whether the bytes allowed are spent.
    std::size_t position() const { return lecteur_.position(); }
    bool plein() const { return plein_; }

private:
    // The lines by blocks that stay where they are as more are kept.
    static constexpr std::size_t kBits = 8, kMasque = (std::size_t(1) << kBits) - 1;
    // A replacement kept, and the variables it was made with (0 and -0 alike).
    struct Remplacement {
        std::array<uint32_t, 6> valeurs{};
        std::string_view texte;
        const LueIso* lue = nullptr;  // its reading, once kept
        bool fait = false;
    };
    // Where a line read once and twice will have its reading.
    static const LueIso kLues[2];
    // The reading of the prepared line `t` for a pass reading it, kept in `lue`: none the first
    // two times, made and charged the third, none for an empty line or once the reserve is full.
    // relue() reads a line whose variables were replaced (`nomme`).
    const LueIso* relue(std::string_view t, const LueIso*& lue);
    const LueIso* lire(std::string_view t, const LueIso*& lue, bool nomme = false);
    BudgetIso& budget_;
    Lignes lecteur_;
    std::shared_ptr<ReserveLignes> reserve_;
    std::vector<std::unique_ptr<Ligne[]>> blocs_;
    std::size_t nombre_ = 0;
    std::vector<Suite> suites_neutres_, suites_vides_;
    std::vector<Remplacement> remplacements_;
    int64_t octets_lus_ = 0;  // of all the kept lines
    std::string tampon_;
    TextesVariables textes_;  // none: a kept line is prepared without variables
    bool plein_ = false;
};

// The lines a level reads: from the file by pieces, or those its pass keeps (and, once no
// more may be kept, from the file after them).
class SourceLignes {
public:
    struct Ligne {
        std::string_view brute;
        std::size_t gardee;  // its place among the kept lines, or kDirecte
    };
    static constexpr std::size_t kDirecte = ~std::size_t(0);
    // Kept lines that only note a block number gone over at once: how many, their bytes, and
    // the last block number they note.
    struct Vides {
        int64_t lignes = 0, octets = 0;
        bool note_bloc = false;
        int32_t bloc = 0;
    };

    SourceLignes(const FichierIso* f, std::size_t depart, std::size_t premier)
        : f_(f), direct_(std::in_place, f, depart, premier) {}
    SourceLignes(const FichierIso* f, LignesGardees* gardees) : f_(f), gardees_(gardees) {}

    bool reste() {
        if (gardees_) {
            if (k_ < gardees_->nombre() || gardees_->une_de_plus()) return true;
            if (!gardees_->plein()) return false;
            direct_.emplace(f_, gardees_->position(), Lignes::kPetitMorceau);
            gardees_ = nullptr;
        }
        return direct_->reste();
    }
    // The next line (call after reste() said there is one), in `l`. A kept line that only notes
    // a block number is gone over first, with the lines of its run after it, `v` telling them
    // (v.lignes is 0 when there were none); false when no line is left after them. Where a
    // pass's range has an end (`fin_de_plage`), an interpreted line may end the pass: only the
    // lines not interpreted are gone over.
    [[gnu::always_inline]] bool suivante(bool fin_de_plage, Ligne& l, Vides& v) {
        v.lignes = 0;
        if (gardees_) {
            const LignesGardees::Ligne* g = &(*gardees_)[k_];
            if (const uint32_t suite = fin_de_plage ? g->suite_vide : g->suite_neutre;
                suite != LignesGardees::kAucune) [[unlikely]] {
                g = passer_vides(fin_de_plage, suite, *g, v);
                if (!g) {
                    if (!reste()) return false;
                    if (!gardees_) {
                        l = {direct_->suivante(), kDirecte};
                        return true;
                    }
                    g = &(*gardees_)[k_];
                }
            }
            l = {g->brute, k_++};
            return true;
        }
        l = {direct_->suivante(), kDirecte};
        return true;
    }
    // The line prepared with the level's variables (`nettoyer_bloc`: block-number zeros
    // stripped too), in `tampon` or where it is kept, and its reading when that is kept (else
    // null). `octets` tells what that went over: the line read, or the kept line whose
    // variables were replaced, or nothing.
    std::string_view preparer(const Ligne& l, bool nettoyer_bloc,
                              const std::array<float, 6>& variables, std::string& tampon,
                              TextesVariables& textes, std::size_t& octets, const LueIso*& lue) {
        octets = 0;
        lue = nullptr;
        if (l.gardee == kDirecte) {
            preparer_ligne_iso(l.brute, nettoyer_bloc, variables, tampon, textes);
            octets = l.brute.size();
            return tampon;
        }
        const LignesGardees::Ligne& g = (*gardees_)[l.gardee];
        if (g.variables == LignesGardees::kAucune) {
            lue = gardees_->lue(l.gardee);
            return g.preparee;
        }
        return gardees_->remplacee(l.gardee, variables, tampon, textes, octets, lue);
    }

private:
    // Goes over the run `suite` of kept lines from k_ (line `premiere`) on, keeping more lines
    // while they are of it: the kept line after it, or null when none could be kept.
    [[gnu::always_inline]] const LignesGardees::Ligne* passer_vides(
        bool fin_de_plage, uint32_t suite, const LignesGardees::Ligne& premiere, Vides& v) {
        LignesGardees& g = *gardees_;
        const std::size_t depart = k_;
        v.note_bloc = false;
        const LignesGardees::Ligne* l;
        for (;;) {
            const LignesGardees::Suite& r =
                fin_de_plage ? g.suite_vide(suite) : g.suite_neutre(suite);
            if (r.debut == k_) {
                // The whole run, as passes after the first go over it.
                if (r.note_bloc) v.note_bloc = true, v.bloc = r.bloc;
            } else if (const LignesGardees::Ligne& d = g[r.fin - 1];
                       d.dernier_bloc != LignesGardees::kAucune && d.dernier_bloc >= k_) {
                v.note_bloc = true, v.bloc = d.bloc;
            }
            k_ = r.fin;
            // A run takes in every kept line it may: the next kept line is none of it. The run
            // may go on in lines not kept yet.
            if (k_ < g.nombre()) {
                l = &g[k_];
                break;
            }
            if (!g.une_de_plus()) {
                l = nullptr;
                break;
            }
            l = &g[k_];
            if ((fin_de_plage ? l->suite_vide : l->suite_neutre) != suite) break;
        }
        v.lignes = int64_t(k_ - depart);
        v.octets = (l ? l->octets_avant : g.octets_avant(k_)) - premiere.octets_avant;
        return l;
    }
    const FichierIso* f_;
    std::optional<Lignes> direct_;
    LignesGardees* gardees_ = nullptr;  // those of the pass, owned by the conversion
    std::size_t k_ = 0;
};

// Where each subprogram pass starts reading. A pass interprets no line before its first
// line in range and starts as a fresh level (no variables, no word memory, no pending
// shift), so the program and block numbers it notes on the way there depend on the file
// alone: they are noted once per conversion (and charged then), and every pass starts at
// its first line in range rather than reading the file from its start. That line is found
// among the lines of its program, ordered by block number, in a number of steps that grows
// with the logarithm of their count.
class IndexEtiquettes {
public:
    struct Depart {
        std::size_t octet = 0;  // where the first line to read starts
        int64_t ligne = 0;      // lines before it
        int32_t programme = 0, bloc = 0;
    };

    IndexEtiquettes(BudgetIso& budget, const FichierIso* f);

    // The first line that a fresh level for `programme`, blocks `debut` to `fin` (all of
    // them when `debut` is 0), interprets or fails on, with the numbers noted before it;
    // the file's end when there is none.
    Depart depart(int32_t programme, int32_t debut, int32_t fin);

private:
    // A line holding "%" or "N", or failing, with the numbers noted after it.
    struct Marque {
        std::size_t octet;
        int64_t ligne;  // counted from 1
        int32_t programme, bloc;
        bool erreur;
    };
    // A mark by its program and block number.
    struct Rang {
        int32_t programme, bloc;
        uint32_t marque;
    };
    // The first of the marks ranked [a, b), or kAucune.
    uint32_t premiere(std::size_t a, std::size_t b) const;
    static constexpr uint32_t kAucune = ~0u;

    std::vector<Marque> marques_;
    int64_t lignes_ = 0;
    std::size_t fin_ = 0;
    std::vector<Rang> rangs_;      // ordered by program, block, then place in the file
    std::vector<uint32_t> arbre_;  // the first mark of each span of rangs_, as a tree
    std::map<std::tuple<int32_t, int32_t, int32_t>, Depart> vus_;
};

}  // namespace ombrix::detail
