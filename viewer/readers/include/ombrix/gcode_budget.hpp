// The work a G-code conversion may do, and what it is charged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

namespace ombrix {

// One budget of work for the whole conversion of a file: a base, and an amount for each byte
// of the file, so that a large file buys more with its size; nothing is earned from what is
// written. The work of a line, whatever it holds, goes over its bytes a bounded number of
// times (preparing it, finding its letters and codes, reading its words), and each pass of a
// subprogram starts a level once: so one charge from what is read and written bounds it, in a
// unit close to one machine instruction. Each line any level takes up (the main level's and
// every pass's, before the program's end and after it, and the lines read once to find where
// passes start) is charged, with the bytes it is prepared from (none for a line kept
// prepared), the bytes of the prepared line, its letters (a word, a code or a variable's name
// starts at one) and each kind of letter it holds (a word may be read after each), then each
// record written (a chord of an arc among them) and each pass started. Once more is charged than the
// budget holds, the conversion stops and says so.
//
// The base is what the costliest small program a shop writes needs at the move list's limit:
// a subprogram of 50 variable assignments and two moves reading them, called until the list
// is full (500,000 calls, 515 bytes, some 13,050 million units), with a margin of 1 %. A byte
// buys about what reading it a few times over costs.
class BudgetIso {
public:
    static constexpr int64_t kBase = 13'200'000'000;
    static constexpr int64_t kParOctet = 1'000;

    // What a line taken up, a line prepared from its text (read from the file, or a kept line
    // whose variables are replaced), each byte it is prepared from, each byte of the prepared
    // line and each of its letters besides, each kind of letter it holds, a record and a pass
    // cost, in that unit. Measured over every kind of line, at 10 to 1,000 bytes, read by the
    // main level and by passes.
    static constexpr int64_t kLigne = 130;
    static constexpr int64_t kPreparation = 400;
    static constexpr int64_t kOctetLu = 6;
    static constexpr int64_t kOctet = 24;
    static constexpr int64_t kLettre = 2;
    static constexpr int64_t kSorteDeLettre = 145;
    static constexpr int64_t kEnregistrement = 395;
    static constexpr int64_t kPasse = 1'800;

    // The budget of the conversion of a file of `octets` bytes.
    static BudgetIso pour_fichier(uint64_t octets) {
        constexpr uint64_t kPlafond =
            uint64_t(std::numeric_limits<int64_t>::max() - kBase) / uint64_t(kParOctet);
        return BudgetIso(kBase + kParOctet * int64_t(octets < kPlafond ? octets : kPlafond));
    }
    // A budget of `permis` units (without limit: a benchmark's measure of the charges).
    explicit BudgetIso(int64_t permis = std::numeric_limits<int64_t>::max()) : permis_(permis) {}

    int64_t permis() const { return permis_; }
    int64_t depense() const { return depense_; }
    bool epuise() const { return depense_ > permis_; }

    // A line taken up, the bytes it was prepared from (none when it was kept prepared), the
    // bytes of the prepared line, its letters and their kinds.
    void ligne(std::size_t lus, std::size_t prepares, std::size_t lettres = 0,
               std::size_t sortes = 0) {
        ++lignes_;
        preparees_ += lus > 0;
        lus_ += int64_t(lus);
        prepares_ += int64_t(prepares);
        lettres_ += int64_t(lettres);
        sortes_ += int64_t(sortes);
        depense_ += kLigne + (lus > 0 ? kPreparation : 0) + kOctetLu * int64_t(lus) +
                    kOctet * int64_t(prepares) + kLettre * int64_t(lettres) +
                    kSorteDeLettre * int64_t(sortes);
    }
    void enregistrement() {
        ++enregistrements_;
        depense_ += kEnregistrement;
    }
    void passe() {
        ++passes_;
        depense_ += kPasse;
    }

    // What was charged, step by step.
    int64_t lignes() const { return lignes_; }
    int64_t lignes_preparees() const { return preparees_; }
    int64_t octets_lus() const { return lus_; }
    int64_t octets_prepares() const { return prepares_; }
    int64_t lettres() const { return lettres_; }
    int64_t sortes_de_lettres() const { return sortes_; }
    int64_t enregistrements() const { return enregistrements_; }
    int64_t passes() const { return passes_; }

private:
    int64_t permis_;
    int64_t depense_ = 0;
    int64_t lignes_ = 0, preparees_ = 0, lus_ = 0, prepares_ = 0, lettres_ = 0, sortes_ = 0;
    int64_t enregistrements_ = 0, passes_ = 0;
};

}  // namespace ombrix
