// Text work on one line of a G-code program: preparation (comments, remarks,
// variables, block-number zeros), word reading and code recognition.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

// Reads the value of `mot` in `ligne` (any letter case). A one-letter word preceded by
// "E" belongs to an E word (EX, EY...), so the search is made once more further on.
// The value runs over the number characters ("-", digits, ".", ",", blank) and is read
// with NUM; no digits give 0. False (value unchanged) when the word is absent.
// A value too large for the place raises suite::OverflowError.
bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, float& valeur);
bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, int32_t& valeur);
// The same on a line whose letters are known (faster for one-letter words).
class CodesIso;
bool lire_mot_iso(const CodesIso& codes, std::string_view mot, float& valeur);
bool lire_mot_iso(const CodesIso& codes, std::string_view mot, int32_t& valeur);
bool lire_mot_iso(const CodesIso& codes, char lettre, float& valeur);
bool lire_mot_iso(const CodesIso& codes, char lettre, int32_t& valeur);
// The value of a word whose number starts at `pos` in the line.
float lire_valeur_iso(const CodesIso& codes, std::size_t pos);

// Removes leading zeros of a block number when at least two follow "N" ("N0010" ->
// "N10"); a line without "N0" loses two or more leading zeros.
std::string NETTOYER_NUMERO_BLOC(std::string_view ligne);

// What reading numbers took: how many were read, and how many of them needed the general
// reading (a text other than a plain decimal number), with their characters.
struct LectureNombres {
    int64_t nombres = 0, lents = 0, octets_lents = 0;
};

// The number written right after position `pos` (0-based index of the first character
// of the number): the run of number characters read with NUM, rounded half to even.
// An empty run gives 0; too large a number raises suite::OverflowError. `lecture`, when
// given, counts what the reading took.
int32_t nombre_apres_iso(std::string_view ligne, std::size_t pos,
                         LectureNombres* lecture = nullptr);

// One prepared line with the set of letters it holds, so that most "line contains"
// tests need no search, and its G and M codes collected in one pass. A code is a
// whole word: "G02" is G2, "G21" is not; a code with a decimal part ("G91.1") is
// another code than its integer part. It also counts what reading the line's numbers took.
class CodesIso {
public:
    explicit CodesIso(std::string_view l);
    // The integer code (G91, not G91.1). Asked dozens of times a line: always inlined.
    [[gnu::always_inline]] bool a(char lettre, int numero) const {
        if (numero >= 0 && numero < kCodesVus && (lettre == 'G' || lettre == 'M'))
            return (lettre == 'G' ? g_ : m_)[std::size_t(numero)];
        return position(lettre, numero) != std::string_view::npos;
    }
    std::size_t position(char lettre, int numero) const { return chercher(lettre, numero, -1); }
    bool a_decimale(char lettre, int numero, int decimale) const {
        return chercher(lettre, numero, decimale) != std::string_view::npos;
    }
    bool lettre(char c) const { return (lettres_ >> (c - 'A')) & 1u; }
    // Where the letter first occurs in the line, or npos.
    std::size_t premiere(char c) const {
        return lettre(c) ? std::size_t(premieres_[std::size_t(c - 'A')]) : std::string_view::npos;
    }
    // Where the first "%" (a program's start) is, or npos.
    std::size_t pourcent() const { return pourcent_; }
    std::string_view ligne() const { return l_; }
    // How many G and M codes the line holds (past a dozen they take an allocation).
    std::size_t nombre() const { return nb_ + autres_.size(); }
    static constexpr std::size_t kCodesSansAllocation = 12;
    // The text is in the line; its letters are checked first.
    bool contient(std::string_view t) const {
        for (char c : t)
            if (c >= 'A' && c <= 'Z' && !lettre(c)) return false;
        return l_.find(t) != std::string_view::npos;
    }
    // nombre_apres_iso in this line, counted with its words.
    int32_t nombre_apres(std::size_t pos) const { return nombre_apres_iso(l_, pos, &lecture_); }
    // What reading its words and numbers took so far (the word readers count it too).
    LectureNombres& lecture() const { return lecture_; }

private:
    struct Code {
        char lettre;
        int numero;
        int decimale;
        std::size_t pos;
    };
    void ajouter(const Code& c) {
        if (c.decimale == -1 && c.numero >= 0 && c.numero < kCodesVus)
            (c.lettre == 'G' ? g_ : m_)[std::size_t(c.numero)] = true;
        if (nb_ < premiers_.size())
            premiers_[nb_++] = c;
        else
            ajouter_autre(c);
    }
    void ajouter_autre(const Code& c);
    std::size_t chercher(char lettre, int numero, int decimale) const {
        for (std::size_t k = 0; k < nb_; ++k)
            if (premiers_[k].lettre == lettre && premiers_[k].numero == numero &&
                premiers_[k].decimale == decimale)
                return premiers_[k].pos;
        for (const auto& c : autres_)
            if (c.lettre == lettre && c.numero == numero && c.decimale == decimale) return c.pos;
        return std::string_view::npos;
    }
    std::string_view l_;
    uint32_t lettres_ = 0;
    std::array<uint32_t, 26> premieres_;
    std::size_t pourcent_ = std::string_view::npos;
    std::array<Code, kCodesSansAllocation> premiers_;  // the first nb_ are set
    std::size_t nb_ = 0;
    std::vector<Code> autres_;
    mutable LectureNombres lecture_;
    // The whole codes below kCodesVus, for the many questions an interpreted line asks.
    static constexpr int kCodesVus = 256;
    std::bitset<kCodesVus> g_, m_;
};

// True when the line holds the code `lettre``numero` as a whole word: the letter,
// optional leading zeros, the number no further digit and no
// decimal part ("G02" is G2, "G21" and "G2.1" are not).
bool code_iso(std::string_view ligne, char lettre, int numero);
// Where that code starts (its letter), or npos.
std::size_t position_code_iso(std::string_view ligne, char lettre, int numero);

// A variable's value as the program text that replaces "L0".."L5": the shortest
// decimal form of the Single, point separator, no exponent, ".5" for 0.5.
std::string texte_variable_iso(float v);

// The variables L0 to L5 that `ligne` names from `debut` on, one bit each (bit k for Lk).
unsigned variables_nommees_iso(std::string_view ligne, std::size_t debut = 0);

// The texts of the variables' values, each made once while its value stays: a program that
// computes with variables names them far more often than it assigns them. `ligne` is where a
// line is rewritten with them, its memory used again from line to line.
class TextesVariables {
public:
    // The text of `v`, the value of variable k; `fait` is set when it was made for it.
    std::string_view texte(int k, float v, bool& fait);
    std::string ligne;

private:
    std::array<uint32_t, 6> bits_{};
    std::array<std::string, 6> textes_;
    std::array<bool, 6> connus_{};
};

// Prepares one line before interpretation: upper-cased, trimmed, first comment in
// parentheses removed, emptied when it holds ";" or "'", variables L0..L5 replaced by
// their values when not 0. `nettoyer_bloc` strips block-number zeros first (the main
// level does it once a block number has been read).
std::string preparer_ligne_iso(std::string_view brute, bool nettoyer_bloc,
                               const std::array<float, 6>& variables);
// What preparing a line took besides going over its characters: a comment or a remark
// looked for, and for the variables, the values written, the texts made for them, the places
// they were named at and the characters of the line gone over for them.
struct PreparationIso {
    bool marques = false;
    int64_t variables = 0, textes = 0, occurrences = 0, octets = 0;
};
// The same into `ligne`, whose memory is used again from line to line; `preparation`, when
// given, grows by what it took; `textes`, when given, keeps the values' texts.
void preparer_ligne_iso(std::string_view brute, bool nettoyer_bloc,
                        const std::array<float, 6>& variables, std::string& ligne,
                        PreparationIso* preparation = nullptr, TextesVariables* textes = nullptr);

}  // namespace ombrix
