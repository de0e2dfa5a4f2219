// Text work on one line of a G-code program: preparation (comments, remarks,
// variables, block-number zeros), word reading and code recognition.
#pragma once
#include <array>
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

// Removes leading zeros of a block number when at least two follow "N" ("N0010" ->
// "N10"); a line without "N0" loses two or more leading zeros.
std::string NETTOYER_NUMERO_BLOC(std::string_view ligne);

// The number written right after position `pos` (0-based index of the first character
// of the number): the run of number characters read with NUM, rounded half to even.
// An empty run gives 0; too large a number raises suite::OverflowError.
int32_t nombre_apres_iso(std::string_view ligne, std::size_t pos);

// One prepared line with the set of letters it holds, so that most "line contains"
// tests need no search, and its G and M codes collected in one pass. A code is a
// whole word: "G02" is G2, "G21" is not; a code with a decimal part ("G91.1") is
// another code than its integer part.
class CodesIso {
public:
    explicit CodesIso(std::string_view l) : l_(l) {
        for (std::size_t f = 0; f < l.size(); ++f) {
            const char c = l[f];
            if (c >= 'A' && c <= 'Z') lettres_ |= 1u << (c - 'A');
            if (c != 'G' && c != 'M') continue;
            std::size_t d = f + 1, e = d;
            while (e < l.size() && l[e] >= '0' && l[e] <= '9') ++e;
            if (e == d) continue;
            while (d + 1 < e && l[d] == '0') ++d;
            int n = -1;
            if (e - d <= 6) {
                n = 0;
                for (std::size_t k = d; k < e; ++k) n = n * 10 + (l[k] - '0');
            }
            int decimale = -1;  // none
            if (e + 1 < l.size() && l[e] == '.' && l[e + 1] >= '0' && l[e + 1] <= '9') {
                std::size_t g = e + 1;
                int v = 0;
                bool nul = true;
                for (; g < l.size() && l[g] >= '0' && l[g] <= '9'; ++g) {
                    if (l[g] != '0') nul = false;
                    if (v < 100000) v = v * 10 + (l[g] - '0');
                }
                if (!nul) decimale = v;  // "G1.0" is G1
            }
            ajouter({c, n, decimale, f});
        }
    }
    // The integer code (G91, not G91.1).
    bool a(char lettre, int numero) const { return position(lettre, numero) != std::string_view::npos; }
    std::size_t position(char lettre, int numero) const { return chercher(lettre, numero, -1); }
    bool a_decimale(char lettre, int numero, int decimale) const {
        return chercher(lettre, numero, decimale) != std::string_view::npos;
    }
    bool lettre(char c) const { return (lettres_ >> (c - 'A')) & 1u; }
    // The text is in the line; its letters are checked first.
    bool contient(std::string_view t) const {
        for (char c : t)
            if (c >= 'A' && c <= 'Z' && !lettre(c)) return false;
        return l_.find(t) != std::string_view::npos;
    }

private:
    struct Code {
        char lettre;
        int numero;
        int decimale;
        std::size_t pos;
    };
    void ajouter(const Code& c) {
        if (nb_ < premiers_.size()) premiers_[nb_++] = c;
        else autres_.push_back(c);
    }
    std::size_t chercher(char lettre, int numero, int decimale) const {
        for (std::size_t k = 0; k < nb_; ++k)
            if (premiers_[k].lettre == lettre && premiers_[k].numero == numero && premiers_[k].decimale == decimale)
                return premiers_[k].pos;
        for (const auto& c : autres_)
            if (c.lettre == lettre && c.numero == numero && c.decimale == decimale) return c.pos;
        return std::string_view::npos;
    }
    std::string_view l_;
    uint32_t lettres_ = 0;
    std::array<Code, 12> premiers_{};
    std::size_t nb_ = 0;
    std::vector<Code> autres_;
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

// Prepares one line before interpretation: upper-cased, trimmed, first comment in
// parentheses removed, emptied when it holds ";" or "'", variables L0..L5 replaced by
// their values when not 0. `nettoyer_bloc` strips block-number zeros first (the main
// level does it once a block number has been read).
std::string preparer_ligne_iso(std::string_view brute, bool nettoyer_bloc, const std::array<float, 6>& variables);

}  // namespace ombrix
