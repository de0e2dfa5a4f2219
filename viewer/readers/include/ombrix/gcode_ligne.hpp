// Text work on one line of a G-code program: preparation (comments, remarks,
// variables, block-number zeros), word reading and code recognition. Each step goes over
// the line a bounded number of times, whatever it holds: its work is linear in its bytes.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix {

// Reads the value of `mot` in `ligne` (any letter case). A one-letter word preceded by
// "E" belongs to an E word (EX, EY...), so the search is made once more further on.
// The value runs over the number characters ("-", digits, ".", ",", blank) and is read
// as NUM reads it; no digits give 0. False (value unchanged) when the word is absent.
// A value too large for the place raises suite::OverflowError.
bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, float& valeur);
bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, int32_t& valeur);
// The same for a one-letter word on a line whose letters are known.
class CodesIso;
bool lire_mot_iso(const CodesIso& codes, char lettre, float& valeur);
bool lire_mot_iso(const CodesIso& codes, char lettre, int32_t& valeur);
// The value of a word whose number starts at `pos` in the line.
float lire_valeur_iso(const CodesIso& codes, std::size_t pos);

// Removes leading zeros of a block number when at least two follow "N" ("N0010" ->
// "N10"); a line without "N0" loses two or more leading zeros.
std::string NETTOYER_NUMERO_BLOC(std::string_view ligne);

// The number written right after position `pos` (0-based index of the first character
// of the number): the run of number characters read as NUM reads it, rounded half to
// even. An empty run gives 0; too large a number raises suite::OverflowError.
int32_t nombre_apres_iso(std::string_view ligne, std::size_t pos);

// One prepared line with what the interpreter asks of it, found in one pass: the letters it
// holds and where each first occurs, its whole G and M codes, the few texts the dialect
// searches for, and its first "%". A code is a whole word: "G02" is G2, "G21" is not; a code
// with a decimal part ("G91.1") is another code than its integer part.
class CodesIso {
public:
    // The texts searched anywhere in a line.
    enum Texte : unsigned {
        XOFF,
        XBRUT,
        YBRUT,
        ZBRUT,
        XDEC,
        YDEC,
        ZDEC,
        ADEC,
        DEC,
        BRUT,
        RESOL,
        ER,
        EF,
        EB,
        EX,
        EY,
        EZ,
        EP,
        EQ,
        EI,
        EJ,
        kTextes
    };

    explicit CodesIso(std::string_view l);
    // The whole code (G91, not G91.1); only G and M codes below 256 are asked for.
    [[gnu::always_inline]] bool a(char lettre, int numero) const {
        return (lettre == 'G' ? g_ : m_)[std::size_t(numero)];
    }
    // G90.1 and G91.1: arc centres absolute, or offsets from the start.
    bool g90_1() const { return g90_1_; }
    bool g91_1() const { return g91_1_; }
    // Where the first G77 code starts (its letter), or npos.
    std::size_t position_g77() const { return g77_; }
    bool lettre(char c) const { return (lettres_ >> (c - 'A')) & 1u; }
    // No letter: no word and no code.
    bool sans_lettre() const { return lettres_ == 0; }
    // How many letters the line holds, each one a word, a code or a name may start at.
    std::size_t nombre_lettres() const { return nb_lettres_; }
    // How many letters the line holds once each, A to Z: a word may be read after each.
    std::size_t sortes_de_lettres() const { return nb_sortes_; }
    // Where the letter first occurs in the line, or npos.
    std::size_t premiere(char c) const {
        return lettre(c) ? std::size_t(premieres_[std::size_t(c - 'A')]) : std::string_view::npos;
    }
    // Where the first "%" (a program's start) is, or npos.
    std::size_t pourcent() const { return pourcent_; }
    std::string_view ligne() const { return l_; }
    bool contient(Texte t) const { return (textes_ >> t) & 1u; }
    // Where the text first is (when the line holds it), and how long it is.
    std::size_t position(Texte t) const { return positions_[t]; }
    static std::size_t longueur(Texte t) {
        constexpr unsigned char kLongueurs[kTextes] = {4, 5, 5, 5, 4, 4, 4, 4, 3, 4, 5,
                                                       2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
        return kLongueurs[t];
    }
    int32_t nombre_apres(std::size_t pos) const { return nombre_apres_iso(l_, pos); }

private:
    // The code whose letter is at `f`; where its number ends.
    std::size_t code(std::size_t f);
    static constexpr int kCodesVus = 256;
    std::string_view l_;
    uint32_t lettres_ = 0;
    uint32_t nb_lettres_ = 0;
    uint32_t nb_sortes_ = 0;  // counted as the letters are found: no bit count per line
    uint32_t textes_ = 0;
    std::array<uint32_t, 26> premieres_;
    std::array<uint32_t, kTextes> positions_;
    std::size_t pourcent_ = std::string_view::npos;
    std::size_t g77_ = std::string_view::npos;
    bool g90_1_ = false, g91_1_ = false;
    std::bitset<kCodesVus> g_, m_;
};

// A word that is one of the texts the line's scan finds (XBRUT, XDEC, the E words...).
bool lire_mot_iso(const CodesIso& codes, CodesIso::Texte mot, float& valeur);

// True when the line holds the code `lettre``numero` (G or M, below 256) as a whole word:
// the letter, optional leading zeros, the number, no further digit and no decimal part
// ("G02" is G2, "G21" and "G2.1" are not).
bool code_iso(std::string_view ligne, char lettre, int numero);

// A variable's value as the program text that replaces "L0".."L5": the shortest
// decimal form of the Single, point separator, no exponent, ".5" for 0.5.
std::string texte_variable_iso(float v);

// The texts of the variables' values, each made once while its value stays: a program that
// computes with variables names them far more often than it assigns them. `tampon` is where a
// line is rewritten with them, its memory used again from line to line.
class TextesVariables {
public:
    std::string_view texte(int k, float v);
    std::string tampon;

private:
    std::array<uint32_t, 6> bits_{};
    std::array<std::string, 6> textes_;
    std::array<bool, 6> connus_{};
};

// Prepares one line before interpretation: upper-cased, trimmed, first comment in
// parentheses removed, emptied when it holds ";" or "'", then variables L0..L5 replaced by
// their values when not 0 (remplacer_variables_iso). `nettoyer_bloc` strips block-number
// zeros first (the main level does it once a block number has been read).
std::string preparer_ligne_iso(std::string_view brute, bool nettoyer_bloc,
                               const std::array<float, 6>& variables);
// The same into `ligne`, whose memory is used again from line to line, the values' texts
// kept in `textes`.
void preparer_ligne_iso(std::string_view brute, bool nettoyer_bloc,
                        const std::array<float, 6>& variables, std::string& ligne,
                        TextesVariables& textes);

// True when a prepared line names one of L0 to L5: only such a line changes with the
// variables.
bool nomme_variable_iso(std::string_view preparee);

// The last step of the preparation on a line prepared but for its variables: each variable
// in turn, L0 to L5, when it is not 0, replaced wherever the line left by the ones before
// names it. A value's text may make a new name with an L written before it ("LL0" with L0 at
// 3 names L3, replaced in turn when it comes later than L0); so the line is gone over once,
// each run of L's before a name followed to its end. The line, when nothing is replaced, or
// `tampon` holding the result.
std::string_view remplacer_variables_iso(std::string_view preparee,
                                         const std::array<float, 6>& variables, std::string& tampon,
                                         TextesVariables& textes);

}  // namespace ombrix
