// Text work on one line of a G-code program: preparation (comments, remarks,
// variables, block-number zeros), word reading and code recognition. Each step goes over
// the line a bounded number of times, whatever it holds: its work is linear in its bytes.
#pragma once
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace ombrix {

// Reads the value of `mot` in `ligne` (any letter case). A one-letter word preceded by
// "E" belongs to an E word (EX, EY...), so the search is made once more further on.
// The value runs over the number characters ("-", digits, ".", ",", blank), a leading "+"
// taken as its sign, and is read as NUM reads it; no digits give 0. False (value unchanged) when the word is absent.
// A value too large for the place raises suite::OverflowError.
bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, float& valeur);
bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, int32_t& valeur);
// A word's value (read as a double) in the Single it goes to: one that does not fit raises
// suite::OverflowError. The usual value fits, and takes no call.
float simple_iso_lent(double v);
inline float simple_iso(double v) {
    return std::fabs(v) <= double(std::numeric_limits<float>::max()) ? float(v)
                                                                     : simple_iso_lent(v);
}
// The same as a whole number, halves to even: suite::OverflowError beyond 32 bits.
int32_t entier_iso(double v);

// Removes leading zeros of a block number when at least two follow "N" ("N0010" ->
// "N10"); a line without "N0" loses two or more leading zeros.
std::string NETTOYER_NUMERO_BLOC(std::string_view ligne);

// The number written right after position `pos` (0-based index of the first character
// of the number): the run of number characters read as NUM reads it, rounded half to
// even. An empty run gives 0; too large a number raises suite::OverflowError.
int32_t nombre_apres_iso(std::string_view ligne, std::size_t pos);

// The letters of `m` (A to Z) as a line's summary holds them.
constexpr uint32_t lettres_iso(std::string_view m) {
    uint32_t b = 0;
    for (char c : m) b |= 1u << (c - 'A');
    return b;
}

// The letters that do nothing alone in a line: block numbers (N), the letters that only count
// with others (D of XDEC, H of a G77 line) or never (O, U, V, W).
inline constexpr uint32_t kLettresSansEffetIso = lettres_iso("DHNOUVW");

// The codes the interpreter acts on, each a bit of a line's summary.
enum CodeIso : unsigned {
    kG0,
    kG1,
    kG2,
    kG3,
    kG4,
    kG17,
    kG18,
    kG19,
    kG40,
    kG41,
    kG42,
    kG45,
    kG52,
    kG59,
    kG77,
    kG90,
    kG91,
    kM0,
    kM1,
    kM2,
    kM3,
    kM4,
    kM5,
    kM7,
    kM8,
    kM9,
    kM30,
    kM104,
    kM106,
    kM107,
    kM140,
    kCodesIso
};

// Each of them as a letter and a number.
inline constexpr char kLettresCodes[kCodesIso] = {
    'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G', 'G',
    'G', 'M', 'M', 'M', 'M', 'M', 'M', 'M', 'M', 'M', 'M', 'M', 'M', 'M', 'M'};
inline constexpr int kNumerosCodes[kCodesIso] = {0,  1,  2,  3,  4,  17,  18,  19,  40, 41, 42,
                                                 45, 52, 59, 77, 90, 91,  0,   1,   2,  3,  4,
                                                 5,  7,  8,  9,  30, 104, 106, 107, 140};

// What a line holds, as the interpreter tests it: its letters, the texts searched in it, how
// many letters and kinds of letters (what reading it costs), and G90.1 or G91.1.
struct SommaireIso {
    uint32_t lettres = 0, textes = 0;
    uint32_t nb_lettres = 0, nb_sortes = 0;
    bool g90_1 = false, g91_1 = false;
};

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
    bool g90_1() const { return s_.g90_1; }
    bool g91_1() const { return s_.g91_1; }
    // Where the first G77 code starts (its letter), or npos.
    std::size_t position_g77() const { return g77_; }
    bool lettre(char c) const { return (s_.lettres >> (c - 'A')) & 1u; }
    // No letter: no word and no code.
    bool sans_lettre() const { return s_.lettres == 0; }
    // How many letters the line holds, each one a word, a code or a name may start at.
    std::size_t nombre_lettres() const { return s_.nb_lettres; }
    // How many letters the line holds once each, A to Z: a word may be read after each.
    std::size_t sortes_de_lettres() const { return s_.nb_sortes; }
    const SommaireIso& sommaire() const { return s_; }
    // Where the letter first occurs in the line, or npos.
    std::size_t premiere(char c) const {
        return lettre(c) ? std::size_t(premieres_[std::size_t(c - 'A')]) : std::string_view::npos;
    }
    // Where the first "%" (a program's start) is, or npos.
    std::size_t pourcent() const { return pourcent_; }
    std::string_view ligne() const { return l_; }
    bool contient(Texte t) const { return (s_.textes >> t) & 1u; }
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
    SommaireIso s_;  // its kinds of letters counted as they are found: no bit count per line
    std::array<uint32_t, 26> premieres_;
    std::array<uint32_t, kTextes> positions_;
    std::size_t pourcent_ = std::string_view::npos;
    std::size_t g77_ = std::string_view::npos;
    std::bitset<kCodesVus> g_, m_;
};

// Where the values of a line's words are kept: a place for each value the interpreter may
// read.
enum PlaceIso : unsigned {
    kPlaceLettre = 0,                 // a one-letter word, A to Z
    kPlaceTexte = kPlaceLettre + 26,  // a text's word (XBRUT, XDEC, EX...)
    kPlaceAffectation = kPlaceTexte + unsigned(CodesIso::kTextes),  // "L0=" ... "L5="
    kPlaceProgramme = kPlaceAffectation + 6,                        // after the first "%"
    kPlaceBloc,                                                     // after the first "N"
    kPlaceDebutAppel,                                               // the range of the first G77
    kPlaceFinAppel,
    kPlaces
};

// How many bits each byte holds.
inline constexpr std::array<uint8_t, 256> kBitsOctet = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned k = 1; k < 256; ++k) t[k] = static_cast<uint8_t>(t[k >> 1] + (k & 1));
    return t;
}();

// A prepared line read once: what it holds and the values of all its words, so that reading it
// again costs what its words cost, whatever its bytes and digits.
struct LueIso {
    SommaireIso sommaire;
    uint32_t nombre = 0;              // how many values
    uint64_t codes = 0;               // the codes the interpreter acts on (CodeIso) it holds
    uint64_t places = 0;              // the places holding a value
    uint8_t avant[8]{};               // how many values each eighth of the places comes after
    const double* valeurs = nullptr;  // in the order of their places
    bool nomme = false;               // read from a line whose variables were replaced
    bool a(unsigned place) const { return (places >> place) & 1u; }
    double valeur(unsigned place) const {
        const unsigned huitieme = place >> 3;
        const unsigned dessous = unsigned(places >> (8 * huitieme)) & ((1u << (place & 7)) - 1);
        return valeurs[avant[huitieme] + kBitsOctet[dessous]];
    }
};

// Reads the line `c` once: its summary and every value its words hold, written to `valeurs`
// (kPlaces at most), which the result then points to. `lents` grows by what the values read
// slowly cost (see valeur_apres).
LueIso lire_ligne_iso(const CodesIso& c, double* valeurs, std::size_t& lents);

// What the interpreter tests of a prepared line: its letters, texts and codes.
class SommaireLigne {
public:
    explicit SommaireLigne(const SommaireIso& s) : s_(&s) {}
    bool lettre(char c) const { return (s_->lettres >> (c - 'A')) & 1u; }
    // The letters it holds, A as bit 0 (lettres_iso).
    uint32_t lettres() const { return s_->lettres; }
    bool sans_lettre() const { return s_->lettres == 0; }
    bool contient(CodesIso::Texte t) const { return (s_->textes >> t) & 1u; }
    bool g90_1() const { return s_->g90_1; }
    bool g91_1() const { return s_->g91_1; }

private:
    const SommaireIso* s_;
};

// A prepared line as the interpreter reads it now: each value read from its text when it is
// asked. LigneGardee answers the same of a line read once before.
class LigneTexte : public SommaireLigne {
public:
    explicit LigneTexte(const CodesIso& c) : SommaireLigne(c.sommaire()), c_(c) {}
    std::string_view texte() const { return c_.ligne(); }
    [[gnu::always_inline]] bool a(CodeIso code) const {
        return c_.a(kLettresCodes[code], kNumerosCodes[code]);
    }
    // The value of the word of the letter `nom` (X, Y, Z, A, C, B, I, J, K, P, Q, R, S, F, T or
    // H), or of the text `t` (XBRUT, XDEC, the E words...), when the line holds it.
    bool mot(char nom, double& v) const;
    bool mot(CodesIso::Texte t, double& v) const;
    // The same into its place, a Single or a whole number: false when the line does not hold
    // it; a value too large for the place raises suite::OverflowError and leaves it unchanged.
    bool lire(char nom, float& place) const;
    bool lire(char nom, int32_t& place) const;
    bool lire(CodesIso::Texte t, float& place) const;
    // The numbers after the first "%" and the first "N", when the line holds them.
    bool a_programme() const { return c_.pourcent() != std::string_view::npos; }
    double programme() const { return valeur_en(c_.pourcent() + 1); }
    bool a_bloc() const { return c_.lettre('N'); }
    double bloc() const { return valeur_en(c_.premiere('N') + 1); }
    // The blocks a G77 names: the numbers after the first N from the code on and after the
    // next N (without a second N, the one at the very start of the line); false without an N.
    bool plage_appel(double& debut, double& fin) const;
    // The first assignment to each of L0 to L5, in that order: f(k, value).
    template <class F>
    void affectations(F&& f) const {
        if (!lettre('L')) return;
        const std::array<std::size_t, 6> ou = positions_affectations(c_);
        for (unsigned k = 0; k < 6; ++k)
            if (ou[k] != std::string_view::npos) f(k, valeur_en(ou[k] + 3));
    }
    // What the values read so far cost beyond the line's bytes (see valeur_apres).
    std::size_t lents() const { return lents_; }

    // Where the first "L0=" ... "L5=" of a line are (npos where there is none).
    static std::array<std::size_t, 6> positions_affectations(const CodesIso& c);

private:
    double valeur_en(std::size_t pos) const;
    const CodesIso& c_;
    mutable std::size_t lents_ = 0;
};

// A prepared line read once before (lire_ligne_iso), as the interpreter reads it: what
// LigneTexte answers, its values kept.
class LigneGardee : public SommaireLigne {
public:
    LigneGardee(const LueIso& l, std::string_view texte)
        : SommaireLigne(l.sommaire), l_(l), texte_(texte) {}
    std::string_view texte() const { return texte_; }
    bool a(CodeIso code) const { return (l_.codes >> code) & 1u; }
    bool mot(char nom, double& v) const { return valeur(kPlaceLettre + unsigned(nom - 'A'), v); }
    bool mot(CodesIso::Texte t, double& v) const { return valeur(kPlaceTexte + unsigned(t), v); }
    template <class M>
    bool lire(M mot, float& place) const {
        double v;
        if (!this->mot(mot, v)) return false;
        place = simple_iso(v);
        return true;
    }
    bool lire(char nom, int32_t& place) const {
        double v;
        if (!mot(nom, v)) return false;
        place = entier_iso(v);
        return true;
    }
    bool a_programme() const { return l_.a(kPlaceProgramme); }
    double programme() const { return l_.valeur(kPlaceProgramme); }
    bool a_bloc() const { return l_.a(kPlaceBloc); }
    double bloc() const { return l_.valeur(kPlaceBloc); }
    bool plage_appel(double& debut, double& fin) const {
        return valeur(kPlaceDebutAppel, debut) && valeur(kPlaceFinAppel, fin);
    }
    template <class F>
    void affectations(F&& f) const {
        for (unsigned k = 0; k < 6; ++k)
            if (l_.a(kPlaceAffectation + k)) f(k, l_.valeur(kPlaceAffectation + k));
    }
    std::size_t lents() const { return 0; }

private:
    bool valeur(unsigned place, double& v) const {
        if (!l_.a(place)) return false;
        v = l_.valeur(place);
        return true;
    }
    const LueIso& l_;
    std::string_view texte_;
};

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

// A prepared line whose only effect in a subprogram pass is to note its block number, if it
// has one: an empty line; a line not interpreted (its first character "(" or "*"); a line whose
// letters all do nothing alone (kLettresSansEffetIso). None holds "%", and its block number fits
// its place.
struct LigneNeutreIso {
    bool interpretee = false;  // interpreted: the end of a pass's range may fall on it
    bool note_bloc = false;    // it notes a block number, `bloc`
    int32_t bloc = 0;
};
// True when `preparee` is such a line, described in `n`; `lents` grows as for valeur_apres.
bool ligne_neutre_iso(std::string_view preparee, LigneNeutreIso& n, std::size_t& lents);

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
