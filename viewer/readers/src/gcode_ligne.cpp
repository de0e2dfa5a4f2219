// Text work on one G-code line: preparation, word reading, code recognition.
#include "ombrix/gcode_ligne.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

#include "gcode_nombre.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {

bool chiffre(char c) { return c >= '0' && c <= '9'; }

constexpr char majuscule(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Each byte of a line as the preparation writes it (upper case, a tab is a blank), and
// whether it opens a comment or a remark.
struct TablePreparation {
    char car[256];
    unsigned char marque[256];
};
constexpr TablePreparation kPreparation = [] {
    TablePreparation t{};
    for (int c = 0; c < 256; ++c) {
        t.car[c] = c == '\t' ? ' ' : majuscule(char(c));
        t.marque[c] = c == '(' || c == ';' || c == '\'';
    }
    return t;
}();

// Position just after the word, or npos.
std::size_t chercher_mot(std::string_view ligne, std::string_view mot_brut) {
    char tampon[16];
    if (mot_brut.empty() || mot_brut.size() > sizeof tampon) return std::string_view::npos;
    for (std::size_t k = 0; k < mot_brut.size(); ++k) tampon[k] = majuscule(mot_brut[k]);
    const std::string_view mot(tampon, mot_brut.size());
    std::size_t f = ligne.find(mot);
    if (f == std::string_view::npos) return f;
    if (mot.size() == 1 && f > 0 && ligne[f - 1] == 'E') {
        // That letter is the second one of an E word: look once more beyond it.
        f = f + 2 <= ligne.size() ? ligne.find(mot, f + 2) : std::string_view::npos;
        if (f == std::string_view::npos) return f;
    }
    return f + mot.size();
}

// Position just after a one-letter word (A to Z), or npos: chercher_mot for one letter,
// with the letter's first place known.
std::size_t apres_lettre(const CodesIso& codes, char lettre) {
    const std::string_view l = codes.ligne();
    std::size_t f = codes.premiere(lettre);
    if (f == std::string_view::npos) return f;
    if (f > 0 && l[f - 1] == 'E') {
        f = f + 2 <= l.size() ? l.find(lettre, f + 2) : std::string_view::npos;
        if (f == std::string_view::npos) return f;
    }
    return f + 1;
}

template <class T>
bool lire(std::string_view ligne, std::size_t i, T& valeur) {
    if (i == std::string_view::npos) return false;
    if constexpr (std::is_same_v<T, float>)
        valeur = simple_iso(detail::valeur_apres(ligne, i));
    else
        valeur = suite::to_int32(detail::valeur_apres(ligne, i));
    return true;
}

}  // namespace

bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, float& valeur) {
    return lire(ligne, chercher_mot(ligne, mot), valeur);
}
bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, int32_t& valeur) {
    return lire(ligne, chercher_mot(ligne, mot), valeur);
}
int32_t entier_iso(double v) { return suite::to_int32(v); }

float simple_iso_lent(double v) {
    const float f = suite::to_single(v);
    if (!std::isfinite(f)) throw suite::OverflowError("overflow: value does not fit in a Single");
    return f;
}
int32_t nombre_apres_iso(std::string_view ligne, std::size_t pos) {
    return suite::to_int32(detail::valeur_apres(ligne, pos));
}

namespace {
void nettoyer_numero_bloc(std::string& ligne) {
    std::size_t n0 = ligne.find("N0");
    std::size_t p = n0 == std::string::npos ? 0 : n0 + 1;  // first zero to look at
    std::size_t i = p;
    while (i < ligne.size() && ligne[i] == '0') ++i;
    if (i >= ligne.size() || i - p <= 1) return;
    ligne.erase(p, i - p);
}

// What a byte of a prepared line asks of the scan that finds its codes: a letter, one that
// starts a code, or "%".
enum Genre : unsigned char { kRien, kLettre, kCode, kPourcent };
constexpr std::array<unsigned char, 256> kGenres = [] {
    std::array<unsigned char, 256> g{};
    for (int c = 'A'; c <= 'Z'; ++c) g[std::size_t(c)] = kLettre;
    g['G'] = g['M'] = kCode;
    g['%'] = kPourcent;
    return g;
}();

// Bit 7 of each of the 8 bytes of `w` that may be a letter or "%": letters have bit 6 set;
// digits, blanks, points and signs do not.
uint64_t lettres_ou_pourcents(uint64_t w) {
    constexpr uint64_t k7F = 0x7F7F7F7F7F7F7F7Full, k25 = 0x2525252525252525ull;
    const uint64_t x = w ^ k25;  // "%" gives a zero byte
    const uint64_t pourcents = ~(((x & k7F) + k7F) | x | k7F);
    return ((w << 1) & ~k7F) | pourcents;
}

// For each second letter of an E word, 1 + its rank in CodesIso::Texte from ER.
constexpr std::array<unsigned char, 256> kSecondesE = [] {
    std::array<unsigned char, 256> s{};
    const char* const lettres = "RFBXYZPQIJ";
    for (unsigned k = 0; lettres[k]; ++k) s[static_cast<unsigned char>(lettres[k])] = 1 + k;
    return s;
}();

}  // namespace

std::string NETTOYER_NUMERO_BLOC(std::string_view ligne) {
    std::string r(ligne);
    nettoyer_numero_bloc(r);
    return r;
}

[[gnu::always_inline]] inline std::size_t CodesIso::code(std::size_t f) {
    const char* const t = l_.data();
    const std::size_t taille = l_.size();
    const char c = t[f];
    // A G or M code: its number, leading zeros and all, past 255 one nothing asks for.
    std::size_t e = f + 1;
    if (e >= taille) return e;
    unsigned n = unsigned(static_cast<unsigned char>(t[e])) - '0';
    if (n > 9) return e;
    for (unsigned d; ++e < taille && (d = unsigned(static_cast<unsigned char>(t[e])) - '0') <= 9;)
        n = n < unsigned(kCodesVus) ? n * 10 + d : n;
    if (n >= unsigned(kCodesVus)) return e;
    bool decimale = false, un = false;  // a decimal part, and whether it reads 1
    if (e + 1 < taille && t[e] == '.' && chiffre(t[e + 1])) [[unlikely]] {
        std::size_t g = e + 1, zeros = 0;
        for (; g < taille && chiffre(t[g]); ++g) zeros += t[g] == '0';
        // "G1.0" is G1; "G90.1" and "G90.01" are G90.1, "G90.10" is not.
        decimale = zeros < g - e - 1;
        un = t[g - 1] == '1' && zeros == g - e - 2;
    }
    if (!decimale) {
        (c == 'G' ? g_ : m_)[n] = true;
        if (c == 'G' && n == 77 && g77_ == std::string_view::npos) g77_ = f;
    } else if (c == 'G' && un) {
        s_.g90_1 = s_.g90_1 || n == 90;
        s_.g91_1 = s_.g91_1 || n == 91;
    }
    return e;
}

CodesIso::CodesIso(std::string_view l) : l_(l) {
    const char* const t = l.data();
    const std::size_t taille = l.size();
    // Only its letters and "%" need a look; a code's digits are passed over with it, and a run
    // of digits and blanks 8 bytes at a time.
    uint32_t vues = 0, nb = 0, sortes = 0;  // the letters, how many, and how many kinds
    for (std::size_t p = 0; p < taille;) {
        const char c = t[p];
        const unsigned genre = kGenres[static_cast<unsigned char>(c)];
        if (genre == kRien) {
            ++p;
            if (taille - p >= 8 && kGenres[static_cast<unsigned char>(t[p])] == kRien) {
                uint64_t w;
                std::memcpy(&w, t + p, 8);
                const uint64_t vus = lettres_ou_pourcents(w);
                p += vus == 0 ? 8 : std::size_t(std::countr_zero(vus) / 8);
            }
            continue;
        }
        if (genre == kPourcent) {
            if (pourcent_ == std::string_view::npos) pourcent_ = p;
            ++p;
            continue;
        }
        const unsigned rang = unsigned(c - 'A');
        if (!(vues >> rang & 1u)) premieres_[rang] = uint32_t(p), ++sortes;
        vues |= 1u << rang;
        ++nb;
        if (c == 'E' && p + 1 < taille) {
            // An E word (ER, EX...): the first of each kind.
            const unsigned e = kSecondesE[static_cast<unsigned char>(t[p + 1])];
            if (e != 0 && !(s_.textes >> (ER + e - 1) & 1u)) {
                s_.textes |= 1u << (ER + e - 1);
                positions_[ER + e - 1] = uint32_t(p);
            }
        }
        p = genre == kCode ? code(p) : p + 1;
    }
    s_.lettres = vues;
    s_.nb_lettres = nb;
    s_.nb_sortes = sortes;
    // The texts searched, where the line holds all their letters, and where each first is.
    const auto toutes = [this](uint32_t lettres) { return (s_.lettres & lettres) == lettres; };
    const auto chercher = [&](std::string_view m, Texte x) {
        const std::size_t p = l.find(m);
        if (p == std::string_view::npos) return;
        s_.textes |= 1u << x;
        positions_[x] = uint32_t(p);
    };
    constexpr uint32_t kXoff = lettres_iso("XOF"), kBrut = lettres_iso("BRUT"),
                       kDec = lettres_iso("DEC"), kResol = lettres_iso("RESOL");
    if (toutes(kXoff)) chercher("XOFF", XOFF);
    if (toutes(kBrut)) {
        chercher("BRUT", BRUT);
        if (s_.textes >> BRUT & 1u) {
            if (lettre('X')) chercher("XBRUT", XBRUT);
            if (lettre('Y')) chercher("YBRUT", YBRUT);
            if (lettre('Z')) chercher("ZBRUT", ZBRUT);
        }
    }
    if (toutes(kDec)) {
        chercher("DEC", DEC);
        if (s_.textes >> DEC & 1u) {
            if (lettre('X')) chercher("XDEC", XDEC);
            if (lettre('Y')) chercher("YDEC", YDEC);
            if (lettre('Z')) chercher("ZDEC", ZDEC);
            if (lettre('A')) chercher("ADEC", ADEC);
        }
    }
    if (toutes(kResol)) chercher("RESOL", RESOL);
}

namespace {

// The letters and texts whose words the interpreter reads.
constexpr uint32_t kLettresMots = lettres_iso("XYZACBIJKPQRSFTH");
constexpr uint32_t kTextesMots = (1u << CodesIso::XBRUT) | (1u << CodesIso::YBRUT) |
                                 (1u << CodesIso::ZBRUT) | (1u << CodesIso::XDEC) |
                                 (1u << CodesIso::YDEC) | (1u << CodesIso::ZDEC) |
                                 (((1u << 10) - 1) << CodesIso::ER);

}  // namespace

double LigneTexte::valeur_en(std::size_t pos) const {
    return detail::valeur_apres(c_.ligne(), pos, lents_);
}

bool LigneTexte::mot(char nom, double& v) const {
    const std::size_t p = apres_lettre(c_, nom);
    if (p == std::string_view::npos) return false;
    v = detail::valeur_apres(c_.ligne(), p, lents_);
    return true;
}

bool LigneTexte::mot(CodesIso::Texte t, double& v) const {
    if (!c_.contient(t)) return false;
    v = detail::valeur_apres(c_.ligne(), c_.position(t) + CodesIso::longueur(t), lents_);
    return true;
}

bool LigneTexte::lire(char nom, float& place) const {
    const std::size_t p = apres_lettre(c_, nom);
    if (p == std::string_view::npos) return false;
    place = simple_iso(detail::valeur_apres(c_.ligne(), p, lents_));
    return true;
}

bool LigneTexte::lire(char nom, int32_t& place) const {
    const std::size_t p = apres_lettre(c_, nom);
    if (p == std::string_view::npos) return false;
    place = suite::to_int32(detail::valeur_apres(c_.ligne(), p, lents_));
    return true;
}

bool LigneTexte::lire(CodesIso::Texte t, float& place) const {
    if (!c_.contient(t)) return false;
    place = simple_iso(
        detail::valeur_apres(c_.ligne(), c_.position(t) + CodesIso::longueur(t), lents_));
    return true;
}

bool LigneTexte::plage_appel(double& debut, double& fin) const {
    const std::string_view l = c_.ligne();
    if (c_.position_g77() == std::string_view::npos) return false;
    const std::size_t q = l.find('N', c_.position_g77());
    if (q == std::string_view::npos) return false;
    const std::size_t r = l.find('N', q + 1);
    debut = valeur_en(q + 1);
    fin = valeur_en(r == std::string_view::npos ? 0 : r + 1);
    return true;
}

std::array<std::size_t, 6> LigneTexte::positions_affectations(const CodesIso& c) {
    std::array<std::size_t, 6> ou;
    ou.fill(std::string_view::npos);
    const std::string_view l = c.ligne();
    for (std::size_t p = c.premiere('L'); p != std::string_view::npos; p = l.find('L', p + 1))
        if (p + 2 < l.size() && l[p + 1] >= '0' && l[p + 1] <= '5' && l[p + 2] == '=' &&
            ou[std::size_t(l[p + 1] - '0')] == std::string_view::npos)
            ou[std::size_t(l[p + 1] - '0')] = p;
    return ou;
}

LueIso lire_ligne_iso(const CodesIso& c, double* valeurs, std::size_t& lents) {
    const LigneTexte t(c);
    LueIso l;
    l.sommaire = c.sommaire();
    for (unsigned k = 0; k < kCodesIso; ++k)
        if (c.a(kLettresCodes[k], kNumerosCodes[k])) l.codes |= uint64_t(1) << k;
    l.valeurs = valeurs;
    // In the order of the places.
    const auto garder = [&](unsigned place, double v) {
        valeurs[l.nombre++] = v;
        l.places |= uint64_t(1) << place;
    };
    double v;
    for (uint32_t m = c.sommaire().lettres & kLettresMots; m != 0; m &= m - 1) {
        const auto k = unsigned(std::countr_zero(m));
        if (t.mot(char('A' + k), v)) garder(kPlaceLettre + k, v);
    }
    for (uint32_t m = c.sommaire().textes & kTextesMots; m != 0; m &= m - 1) {
        const auto k = unsigned(std::countr_zero(m));
        if (t.mot(CodesIso::Texte(k), v)) garder(kPlaceTexte + k, v);
    }
    t.affectations([&](unsigned k, double x) { garder(kPlaceAffectation + k, x); });
    if (t.a_programme()) garder(kPlaceProgramme, t.programme());
    if (t.a_bloc()) garder(kPlaceBloc, t.bloc());
    double debut, fin;
    if (t.plage_appel(debut, fin)) {
        garder(kPlaceDebutAppel, debut);
        garder(kPlaceFinAppel, fin);
    }
    for (unsigned k = 1; k < 8; ++k)
        l.avant[k] =
            static_cast<uint8_t>(l.avant[k - 1] + kBitsOctet[(l.places >> (8 * (k - 1))) & 255]);
    lents += t.lents();
    return l;
}

bool code_iso(std::string_view ligne, char lettre, int numero) {
    return CodesIso(ligne).a(lettre, numero);
}

std::string texte_variable_iso(float v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc()) return "0";
    std::string s(buf, res.ptr);
    // The program's own form drops the zero before the point: "0.5" -> ".5".
    if (s.rfind("0.", 0) == 0)
        s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
        s.erase(1, 1);
    return s;
}

std::string_view TextesVariables::texte(int k, float v) {
    const auto i = std::size_t(k);
    const auto bits = std::bit_cast<uint32_t>(v);
    if (!connus_[i] || bits_[i] != bits) {
        textes_[i] = texte_variable_iso(v);
        bits_[i] = bits;
        connus_[i] = true;
    }
    return textes_[i];
}

namespace {
// Copies `n` bytes upper-cased, a tab as a blank; true when one of them opens a comment
// or a remark.
bool copier_majuscules(const char* p, std::size_t n, char* o) {
    constexpr uint64_t k01 = 0x0101010101010101ull, k7F = 0x7F7F7F7F7F7F7F7Full,
                       k80 = 0x8080808080808080ull;
    // Bit 7 of each byte of `w` equal to `c`; and whether there is one, in fewer steps.
    const auto egaux = [](uint64_t w, uint64_t c) {
        const uint64_t x = w ^ (c * k01);
        return ~(((x & k7F) + k7F) | x | k7F);
    };
    const auto un_egal = [](uint64_t w, uint64_t c) {
        const uint64_t x = w ^ (c * k01);
        return (x - k01) & ~x & k80;
    };
    uint64_t marques = 0;
    std::size_t k = 0;
    // 8 bytes at a time: a to z lose bit 5, a tab becomes a blank.
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        std::memcpy(&w, p + k, 8);
        const uint64_t b = w & k7F;
        const uint64_t minuscules =
            (b + (0x80 - 'a') * k01) & ~(b + (0x80 - 'z' - 1) * k01) & ~w & k80;
        w ^= minuscules >> 2;
        if (un_egal(w, '\t')) w ^= (egaux(w, '\t') >> 7) * ('\t' ^ ' ');
        marques |= un_egal(w, '(') | un_egal(w, ';') | un_egal(w, '\'');
        std::memcpy(o + k, &w, 8);
    }
    unsigned vues = marques != 0;
    for (; k < n; ++k) {
        const auto c = static_cast<unsigned char>(p[k]);
        o[k] = kPreparation.car[c];
        vues |= kPreparation.marque[c];
    }
    return vues != 0;
}

// Most programs set no variable: their lines are not looked at for names (0 and -0 alike).
bool sans_variable(const std::array<float, 6>& variables) {
    uint32_t bits = 0;
    for (float v : variables) bits |= std::bit_cast<uint32_t>(v) << 1;
    return bits == 0;
}

// The preparation but for the variables: upper case, blanks trimmed, block-number zeros,
// the first comment, the remarks.
void preparer_sans_variables(std::string_view brute, bool nettoyer_bloc, std::string& ligne) {
    // Upper case, a tab is a blank; block-number zeros go before the blanks are
    // trimmed at both ends.
    std::size_t a = 0, b = brute.size();
    while (a < b && (brute[a] == ' ' || brute[a] == '\t')) ++a;
    while (b > a && (brute[b - 1] == ' ' || brute[b - 1] == '\t')) --b;
    bool marques = false;  // "(", ";" or "'" seen
    if (!nettoyer_bloc || (a == 0 && b == brute.size())) {
        // The usual line: trimmed and upper-cased in one copy (with no blanks at its
        // ends, block-number zeros are found the same before or after trimming).
        ligne.resize(b - a);
        marques = copier_majuscules(brute.data() + a, b - a, ligne.data());
        if (nettoyer_bloc) {
            // Leading zeros taken off ("00 G1") may leave a blank in front.
            nettoyer_numero_bloc(ligne);
            std::size_t d = 0;
            while (d < ligne.size() && ligne[d] == ' ') ++d;
            ligne.erase(0, d);
        }
    } else {
        ligne.resize(brute.size());
        marques = copier_majuscules(brute.data(), brute.size(), ligne.data());
        nettoyer_numero_bloc(ligne);
        const std::size_t d = ligne.find_first_not_of(' ');
        if (d == std::string::npos) {
            ligne.clear();
        } else {
            ligne.resize(ligne.find_last_not_of(' ') + 1);
            ligne.erase(0, d);
        }
    }
    if (!marques) return;

    const std::size_t p = ligne.find('(');
    if (p != std::string::npos) {
        const std::size_t q = ligne.find(')');
        // Everything before "(" and after ")"; with no ")" the comment runs to the end.
        if (q == std::string::npos)
            ligne.resize(p);
        else if (q > p)
            ligne.erase(p, q + 1 - p);
        else
            ligne = ligne.substr(0, p) + ligne.substr(q + 1);
    }
    if (ligne.find_first_of(";'") != std::string::npos) ligne.clear();
}

// A variable's name at `p`: "L" and a digit 0 to 5.
int nom(std::string_view l, std::size_t p) {
    return p + 1 < l.size() && l[p] == 'L' && l[p + 1] >= '0' && l[p + 1] <= '5' ? l[p + 1] - '0'
                                                                                 : -1;
}
}  // namespace

bool nomme_variable_iso(std::string_view l) {
    for (std::size_t p = l.find('L'); p != std::string_view::npos; p = l.find('L', p + 1))
        if (nom(l, p) >= 0) return true;
    return false;
}

bool ligne_neutre_iso(std::string_view l, LigneNeutreIso& n, std::size_t& lents) {
    n = {};
    if (l.empty()) return true;
    n.interpretee = l[0] != '(' && l[0] != '*' && l[0] != '\'';
    std::size_t premier_n = std::string_view::npos;
    for (std::size_t k = 0; k < l.size(); ++k) {
        const char c = l[k];
        if (c == '%') return false;
        if (c < 'A' || c > 'Z') continue;
        if (n.interpretee && ((kLettresSansEffetIso >> (c - 'A')) & 1u) == 0) return false;
        if (c == 'N' && premier_n == std::string_view::npos) premier_n = k;
    }
    if (premier_n == std::string_view::npos) return true;
    const double v = detail::valeur_apres(l, premier_n + 1, lents);
    try {
        n.bloc = suite::to_int32(v);
    } catch (...) {
        return false;  // a block number too large stops the level where it is read
    }
    n.note_bloc = true;
    return true;
}

std::string_view remplacer_variables_iso(std::string_view l, const std::array<float, 6>& variables,
                                         std::string& tampon, TextesVariables& textes) {
    // The texts of the variables that hold a value, each made once.
    std::array<std::string_view, 6> valeurs;
    std::size_t plus_long = 0;
    for (std::size_t k = 0; k < 6; ++k)
        if (variables[k] != 0) {
            valeurs[k] = textes.texte(int(k), variables[k]);
            plus_long = std::max(plus_long, valeurs[k].size());
        }
    if (plus_long == 0) return l;
    const char* const d = l.data();
    const std::size_t n = l.size();
    const auto suivant = [&](std::size_t a) -> std::size_t {
        if (a >= n) return n;
        if (d[a] == 'L') return a;
        const void* p = std::memchr(d + a, 'L', n - a);
        return p ? std::size_t(static_cast<const char*>(p) - d) : n;
    };
    std::size_t p = suivant(0);
    if (p == n) return l;
    // The line written again into `tampon`, made larger as it fills.
    if (tampon.size() < n + 6 * plus_long) tampon.resize(2 * (n + 6 * plus_long));
    char* o = tampon.data();
    const auto place = [&](std::size_t m) {
        const std::size_t ecrits = std::size_t(o - tampon.data());
        if (ecrits + m > tampon.size()) {
            tampon.resize(2 * (ecrits + m));
            o = tampon.data() + ecrits;
        }
    };
    const auto copier = [&o](const char* s, std::size_t m) {
        if (m <= 16) {
            for (std::size_t k = 0; k < m; ++k) o[k] = s[k];
        } else {
            std::memcpy(o, s, m);
        }
        o += m;
    };
    std::size_t a = 0;  // what is not yet copied
    bool remplace = false;
    std::string_view restes[6];
    while (p < n) {
        // A run of L's: only its last one may start a name.
        std::size_t q = p;
        while (q < n && d[q] == 'L') ++q;
        if (q == n || d[q] < '0' || d[q] > '5' || variables[std::size_t(d[q] - '0')] == 0) {
            p = suivant(q);
            continue;
        }
        remplace = true;
        // The name gives its value; an L before it and the value's first digit make the name
        // of a later variable, replaced in its turn, and so on while L's are left. Each step
        // keeps the rest of the value it replaced, after what replaces the new name.
        std::size_t k = std::size_t(d[q] - '0');
        std::size_t reste_l = q - 1 - p;  // the L's before the name
        std::string_view texte = valeurs[k];
        std::size_t nb_restes = 0;
        while (reste_l > 0 && texte[0] > char('0' + k) && texte[0] <= '5' &&
               variables[std::size_t(texte[0] - '0')] != 0) {
            k = std::size_t(texte[0] - '0');
            restes[nb_restes++] = texte.substr(1);
            texte = valeurs[k];
            --reste_l;
        }
        // What is copied, and at most six texts: the name's and those of its run of L's.
        place(p + reste_l - a + 6 * plus_long);
        copier(d + a, p + reste_l - a);
        copier(texte.data(), texte.size());
        while (nb_restes > 0) {
            const std::string_view r = restes[--nb_restes];
            copier(r.data(), r.size());
        }
        a = q + 1;
        p = suivant(a);
    }
    if (!remplace) return l;
    place(n - a);
    copier(d + a, n - a);
    return {tampon.data(), std::size_t(o - tampon.data())};
}

void preparer_ligne_iso(std::string_view brute, bool nettoyer_bloc,
                        const std::array<float, 6>& variables, std::string& ligne,
                        TextesVariables& textes) {
    preparer_sans_variables(brute, nettoyer_bloc, ligne);
    if (sans_variable(variables) || ligne.find('L') == std::string::npos) return;
    const std::string_view faite = remplacer_variables_iso(ligne, variables, textes.tampon, textes);
    if (faite.data() == textes.tampon.data()) {
        textes.tampon.resize(faite.size());
        ligne.swap(textes.tampon);
    }
}

std::string preparer_ligne_iso(std::string_view brute, bool nettoyer_bloc,
                               const std::array<float, 6>& variables) {
    std::string ligne;
    TextesVariables textes;
    preparer_ligne_iso(brute, nettoyer_bloc, variables, ligne, textes);
    return ligne;
}

}  // namespace ombrix
