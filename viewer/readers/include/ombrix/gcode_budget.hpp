// The work a G-code conversion may do, and what each step of it costs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

#include "ombrix/gcode_ligne.hpp"

namespace ombrix {

// One budget of work for the whole conversion of a file: a base, and an amount for each byte
// of the file, so that a large file buys more with its size; nothing is earned from what is
// written. Every line any level reads, the main level's and every subprogram pass's, before
// the program's end and after it, is charged what it costs where the work is done, in a unit
// close to one machine instruction: the line taken up, its preparation (variables replaced
// included), its codes, its numbers, its interpretation, the records it writes, the chords of
// its arc, the levels it calls. Once more is charged than the budget holds, the conversion
// stops and says so.
//
// The base is what the costliest small program a shop writes needs, with a margin: a
// subprogram of 50 variable assignments and two moves reading them, called 200,000 times
// (515 bytes, charged some 16 thousand million, a few seconds). A byte buys about what reading
// it a few times over costs, lines of many variables included (a few hundred a character).
// The move list's own limit bounds what writing moves costs.
class BudgetIso {
public:
    static constexpr int64_t kBase = 20'000'000'000;
    static constexpr int64_t kParOctet = 1'000;

    // What the steps cost, in that unit.
    static constexpr int64_t kLigne = 150;         // a line taken up by a level
    static constexpr int64_t kLigneLue = 100;      // a line read from the file
    static constexpr int64_t kOctetLu = 1;         // and its characters
    static constexpr int64_t kLigneGardee = 40;    // a kept line, or a run of empty ones
    static constexpr int64_t kGarde = 200;         // a line kept for the passes
    static constexpr int64_t kPreparation = 120;   // a line upper-cased, trimmed
    static constexpr int64_t kOctetPrepare = 4;    // its characters
    static constexpr int64_t kMarques = 100;       // a comment or a remark looked for
    static constexpr int64_t kOctetMarques = 5;    // over its characters
    static constexpr int64_t kRemplacement = 150;  // a line written again with values
    static constexpr int64_t kVariable = 200;      // each variable's value written in it
    static constexpr int64_t kTexte = 560;         // the text of a value, made once
    static constexpr int64_t kOccurrence = 30;     // each place the variable is named
    static constexpr int64_t kOctetRemplace = 2;   // the line's characters, gone over for it
    static constexpr int64_t kCodes = 150;         // the codes of a line found
    static constexpr int64_t kOctetCodes = 4;      // its characters
    static constexpr int64_t kCode = 100;          // each G or M code
    static constexpr int64_t kAllocation = 600;    // past a dozen codes
    static constexpr int64_t kNombre = 180;        // a number read: a word, a block number
    static constexpr int64_t kNombreLent = 1'200;  // a number that is not plainly written
    static constexpr int64_t kOctetLent = 30;      // its characters
    static constexpr int64_t kInterpretation = 450;
    static constexpr int64_t kOctetInterprete = 2;
    static constexpr int64_t kEnregistrement = 280;  // a record written in the move list
    static constexpr int64_t kArc = 500;             // an arc's centre and angles
    static constexpr int64_t kCorde = 200;           // each of its chords, besides its record
    static constexpr int64_t kAppel = 400;           // a pass of a call, looked at first
    static constexpr int64_t kNiveau = 600;          // a level started
    static constexpr int64_t kMarque = 8;            // a mark looked at to find a pass's start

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
    void charger(int64_t unites) { depense_ += unites; }

    // The steps, as the converter charges them.
    void ligne() { charger(kLigne); }
    void ligne_lue(std::size_t octets) { charger(kLigneLue + kOctetLu * int64_t(octets)); }
    void ligne_gardee() { charger(kLigneGardee); }
    void garde(std::size_t octets) { charger(kGarde + kOctetLu * int64_t(octets)); }
    void preparation(std::size_t octets, const PreparationIso& p) {
        const auto n = int64_t(octets);
        charger(kPreparation + kOctetPrepare * n + (p.marques ? kMarques + kOctetMarques * n : 0) +
                (p.variables > 0 ? kRemplacement : 0) + kVariable * p.variables +
                kTexte * p.textes + kOccurrence * p.occurrences + kOctetRemplace * p.octets);
    }
    void codes(const CodesIso& c) {
        charger(kCodes + kOctetCodes * int64_t(c.ligne().size()) + kCode * int64_t(c.nombre()) +
                (c.nombre() > CodesIso::kCodesSansAllocation ? kAllocation : 0));
    }
    void nombres(const LectureNombres& l) {
        charger(kNombre * l.nombres + kNombreLent * l.lents + kOctetLent * l.octets_lents);
    }
    void interpretation(std::size_t octets) {
        charger(kInterpretation + kOctetInterprete * int64_t(octets));
    }
    void enregistrement() { charger(kEnregistrement); }
    void arc() { charger(kArc); }
    void cordes(int64_t n) { charger(kCorde * n); }
    void appel() { charger(kAppel); }
    void niveau() { charger(kNiveau); }
    void marques(int64_t n) { charger(kMarque * n); }

private:
    int64_t permis_;
    int64_t depense_ = 0;
};

}  // namespace ombrix
