// The work a G-code conversion may do, and what it is charged.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

namespace ombrix {

// One budget of work for the whole conversion of a file: a base, and an amount for each byte
// of the file, so that a large file buys more with its size; nothing is earned from what is
// written. The work of a line read from its text goes over its bytes a bounded number of times
// (preparing it, finding its letters and codes, reading its words); a line a pass keeps is
// read so once, and each later pass costs what its words cost, whatever its bytes and digits;
// each pass of a subprogram starts a level once. So one charge from what is read and written
// bounds the work, in a unit of about one machine instruction. Each line any level takes up
// (the main level's and every pass's, before the program's end and after it, and the lines
// read once to find where passes start) is charged: read from its text, with the bytes it is
// prepared from, the bytes of the prepared line, its letters (a word, a code or a variable's
// name starts at one) and each kind of letter it holds (a word may be read after each); kept,
// with its kinds of letters and the values it holds, whether any of its letters acts and
// whether its variables were replaced. A kept line that does nothing in a pass but note a block
// number (a comment, a blank line, a bare block number, a starred line) costs nothing once
// prepared: a run of them is gone over at once, with the line after it. A number so close to
// half-way between two doubles that it is converted from all its digits is charged for them
// when it is read. Then each record written (a chord of an arc among them) and each pass
// started. Once more is charged than the budget holds, the conversion stops and says so.
//
// The base is what the costliest small program a shop writes needs at the move list's limit
// with twice the lines in each pass, and a twentieth more: a subprogram of 50 variable
// assignments and two moves reading them, called until the list is full (499,990 calls),
// written as a shop may write it (a block number on every line, values of three decimals, a
// comment on every line, lower case and tabs, all of these at once: 9,771 million units), and
// a G90 written so above each of its lines (22,279 million). A byte buys about what reading it
// a few times over costs.
class BudgetIso {
public:
    static constexpr int64_t kBase = 23'400'000'000;
    static constexpr int64_t kParOctet = 1'000;

    // What a line taken up, a line prepared from its text (read from the file, or a kept line
    // whose variables are replaced), each byte it is prepared from, each byte of the prepared
    // line and each of its letters besides, each kind of letter it holds, a record and a pass
    // cost, in that unit. Measured over every kind of line, at 10 to 1,000 bytes, read by the
    // main level and by passes, and over the small programs without end and the shop's layouts
    // (bench_bornes --genres), so that none of them costs much more a unit than the costliest
    // layout.
    static constexpr int64_t kLigne = 60;
    static constexpr int64_t kPreparation = 350;
    static constexpr int64_t kOctetLu = 5;
    static constexpr int64_t kOctet = 23;
    static constexpr int64_t kLettre = 2;
    static constexpr int64_t kSorteDeLettre = 96;
    static constexpr int64_t kEnregistrement = 400;
    static constexpr int64_t kPasse = 1'500;
    // A line whose reading a pass kept, each value it holds and each kind of letter, a letter
    // that acts (not one that does nothing alone), its variables replaced; each digit of a
    // number converted from all its digits, and the share of the conversion itself.
    static constexpr int64_t kLigneLue = 230;
    static constexpr int64_t kMot = 8;
    static constexpr int64_t kSorteLue = 12;
    static constexpr int64_t kAgit = 210;
    static constexpr int64_t kNomme = 30;
    static constexpr int64_t kLent = 14;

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
        depense_ += kLigne;
        preparation(lus);
        lecture(prepares, lettres, sortes);
    }
    // A line prepared from `lus` bytes (read from the file, or a kept line whose variables are
    // replaced).
    void preparation(std::size_t lus) {
        if (lus == 0) return;
        ++preparees_;
        lus_ += int64_t(lus);
        depense_ += kPreparation + kOctetLu * int64_t(lus);
    }
    // A prepared line of `prepares` bytes read: its letters found, its words read.
    void lecture(std::size_t prepares, std::size_t lettres = 0, std::size_t sortes = 0) {
        prepares_ += int64_t(prepares);
        lettres_ += int64_t(lettres);
        sortes_ += int64_t(sortes);
        depense_ += kOctet * int64_t(prepares) + kLettre * int64_t(lettres) +
                    kSorteDeLettre * int64_t(sortes);
    }
    // A line taken up whose reading was kept, holding `mots` values and `sortes` kinds of
    // letters, letters that act (`agit`: any but those that do nothing alone), and variables'
    // names, replaced (`nomme`).
    void ligne_lue(std::size_t mots, std::size_t sortes, bool agit, bool nomme) {
        ++lignes_;
        ++lues_;
        agissantes_ += agit;
        nommantes_ += nomme;
        mots_ += int64_t(mots);
        sortes_lues_ += int64_t(sortes);
        depense_ += kLigneLue + kMot * int64_t(mots) + kSorteLue * int64_t(sortes) +
                    (agit ? kAgit : 0) + (nomme ? kNomme : 0);
    }
    // What numbers converted from all their digits cost beyond reading them (valeur_apres).
    void lentes(std::size_t n) {
        lents_ += int64_t(n);
        depense_ += kLent * int64_t(n);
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
    int64_t lignes_lues() const { return lues_; }
    int64_t lignes_agissantes() const { return agissantes_; }
    int64_t lignes_nommantes() const { return nommantes_; }
    int64_t mots() const { return mots_; }
    int64_t lents() const { return lents_; }
    int64_t sortes_lues() const { return sortes_lues_; }

private:
    int64_t permis_;
    int64_t depense_ = 0;
    int64_t lignes_ = 0, preparees_ = 0, lus_ = 0, prepares_ = 0, lettres_ = 0, sortes_ = 0;
    int64_t enregistrements_ = 0, passes_ = 0, lues_ = 0, mots_ = 0, lents_ = 0, sortes_lues_ = 0;
    int64_t agissantes_ = 0, nommantes_ = 0;
};

}  // namespace ombrix
