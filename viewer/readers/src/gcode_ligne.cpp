// Text work on one G-code line: preparation, word reading, code recognition.
#include "ombrix/gcode_ligne.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "ombrix/helpers.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {

bool chiffre(char c) { return c >= '0' && c <= '9'; }

constexpr const char* kNomsVariables[6] = {"L0", "L1", "L2", "L3", "L4", "L5"};
bool caractere_nombre(char c) { return chiffre(c) || c == '-' || c == '.' || c == ',' || c == ' '; }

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

// The run of number characters starting at `pos`, read with NUM. The plain form that
// programs write ("-12.5", "3", ".25") is read straight away with the same result.
// Digits and a power of ten that are both exact doubles: one division rounds the
// value as a full decimal conversion does.
double division_exacte(uint64_t m, std::size_t decimales, bool moins) {
    static constexpr double kPuissances[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // At most 15 digits: the whole number converts exactly, as a signed one.
    const double v = double(int64_t(m)) / kPuissances[decimales];
    return moins ? -v : v;
}

double valeur_apres(std::string_view ligne, std::size_t pos, LectureNombres* lecture = nullptr) {
    if (lecture) ++lecture->nombres;
    if (pos >= ligne.size()) return 0;
    {
        // The plain form ended by the next word or the line's end, read in one pass.
        const char* k = ligne.data() + pos;
        const char* const e = ligne.data() + ligne.size();
        const bool moins = *k == '-';
        if (moins) ++k;
        const char* const premier = k;
        uint64_t m = 0;
        while (k < e && chiffre(*k)) m = m * 10 + uint64_t(*k++ - '0');
        std::size_t chiffres = std::size_t(k - premier), decimales = 0;
        if (k < e && *k == '.') {
            const char* const d = ++k;
            while (k < e && chiffre(*k)) m = m * 10 + uint64_t(*k++ - '0');
            decimales = std::size_t(k - d);
            chiffres += decimales;
        }
        const char* fin = k;  // blanks may close the run before the next word
        while (fin < e && *fin == ' ') ++fin;
        if ((fin == e || !caractere_nombre(*fin)) && chiffres > 0 && chiffres <= 15)
            return division_exacte(m, decimales, moins);
    }
    std::size_t fin = pos;
    while (fin < ligne.size() && caractere_nombre(ligne[fin])) ++fin;
    if (lecture) ++lecture->lents, lecture->octets_lents += int64_t(fin - pos);
    std::size_t a = pos, b = fin;
    while (a < b && ligne[a] == ' ') ++a;
    while (b > a && ligne[b - 1] == ' ') --b;
    std::size_t k = a;
    const bool moins = k < b && ligne[k] == '-';
    if (moins) ++k;
    std::size_t chiffres = 0, decimales = 0;
    uint64_t m = 0;  // the digits as a whole number, while it stays exact
    while (k < b && chiffre(ligne[k])) m = m * 10 + uint64_t(ligne[k++] - '0'), ++chiffres;
    if (k < b && ligne[k] == '.') {
        ++k;
        while (k < b && chiffre(ligne[k]))
            m = m * 10 + uint64_t(ligne[k++] - '0'), ++chiffres, ++decimales;
    }
    if (k == b && chiffres > 0 && chiffres <= 15) return division_exacte(m, decimales, moins);
    if (k == b && chiffres > 0) {
        double v = 0;
        auto r = std::from_chars(ligne.data() + a, ligne.data() + b, v);
        if (r.ec == std::errc() && r.ptr == ligne.data() + b) return v;
    }
    return NUM(ligne.substr(pos, fin - pos));
}

// A Single from a word: a value that does not fit (or reads as infinite) is an overflow.
float simple_fini(double v) {
    // The usual value fits: the same as below, without a call.
    if (std::fabs(v) <= double(std::numeric_limits<float>::max())) return float(v);
    const float f = suite::to_single(v);
    if (!std::isfinite(f)) throw suite::OverflowError("overflow: value does not fit in a Single");
    return f;
}

// Position just after the word, or npos. `codes`, when given, knows where each letter
// of the line first occurs.
std::size_t chercher_mot(std::string_view ligne, std::string_view mot_brut,
                         const CodesIso* codes = nullptr) {
    char tampon[16];
    if (mot_brut.empty() || mot_brut.size() > sizeof tampon) return std::string_view::npos;
    for (std::size_t k = 0; k < mot_brut.size(); ++k) tampon[k] = majuscule(mot_brut[k]);
    const std::string_view mot(tampon, mot_brut.size());
    const bool lettre = mot.size() == 1 && mot[0] >= 'A' && mot[0] <= 'Z';
    std::size_t f = codes && lettre ? codes->premiere(mot[0]) : ligne.find(mot);
    if (f == std::string_view::npos) return f;
    if (mot.size() == 1 && f > 0 && ligne[f - 1] == 'E') {
        // That letter is the second one of an E word: look once more beyond it.
        f = f + 2 <= ligne.size() ? ligne.find(mot, f + 2) : std::string_view::npos;
        if (f == std::string_view::npos) return f;
    }
    return f + mot.size();
}

}  // namespace

bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, float& valeur) {
    std::size_t i = chercher_mot(ligne, mot);
    if (i == std::string_view::npos) return false;
    valeur = simple_fini(valeur_apres(ligne, i));
    return true;
}

bool LIRE_MOT_ISO(std::string_view ligne, std::string_view mot, int32_t& valeur) {
    std::size_t i = chercher_mot(ligne, mot);
    if (i == std::string_view::npos) return false;
    valeur = suite::to_int32(valeur_apres(ligne, i));
    return true;
}

bool lire_mot_iso(const CodesIso& codes, std::string_view mot, float& valeur) {
    std::size_t i = chercher_mot(codes.ligne(), mot, &codes);
    if (i == std::string_view::npos) return false;
    valeur = simple_fini(valeur_apres(codes.ligne(), i, &codes.lecture()));
    return true;
}

bool lire_mot_iso(const CodesIso& codes, std::string_view mot, int32_t& valeur) {
    std::size_t i = chercher_mot(codes.ligne(), mot, &codes);
    if (i == std::string_view::npos) return false;
    valeur = suite::to_int32(valeur_apres(codes.ligne(), i, &codes.lecture()));
    return true;
}

namespace {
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
}  // namespace

float lire_valeur_iso(const CodesIso& codes, std::size_t pos) {
    return simple_fini(valeur_apres(codes.ligne(), pos, &codes.lecture()));
}

bool lire_mot_iso(const CodesIso& codes, char lettre, float& valeur) {
    const std::size_t i = apres_lettre(codes, lettre);
    if (i == std::string_view::npos) return false;
    valeur = simple_fini(valeur_apres(codes.ligne(), i, &codes.lecture()));
    return true;
}

bool lire_mot_iso(const CodesIso& codes, char lettre, int32_t& valeur) {
    const std::size_t i = apres_lettre(codes, lettre);
    if (i == std::string_view::npos) return false;
    valeur = suite::to_int32(valeur_apres(codes.ligne(), i, &codes.lecture()));
    return true;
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
}  // namespace

std::string NETTOYER_NUMERO_BLOC(std::string_view ligne) {
    std::string r(ligne);
    nettoyer_numero_bloc(r);
    return r;
}

int32_t nombre_apres_iso(std::string_view ligne, std::size_t pos, LectureNombres* lecture) {
    return suite::to_int32(valeur_apres(ligne, pos, lecture));
}

CodesIso::CodesIso(std::string_view l) : l_(l) {
    const char* const t = l.data();
    const std::size_t taille = l.size();
    for (std::size_t f = 0; f < taille; ++f) {
        const char c = t[f];
        if (c == '%' && pourcent_ == std::string_view::npos) pourcent_ = f;
        // Most bytes of a line are digits and blanks: only its letters need a look.
        if (c < 'A' || c > 'Z') continue;
        const unsigned rang = unsigned(c - 'A');
        const uint32_t bit = 1u << rang;
        if (!(lettres_ & bit)) premieres_[rang] = uint32_t(f);
        lettres_ |= bit;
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

void CodesIso::ajouter_autre(const Code& c) {
    // A code takes two characters at least: one allocation holds the rest of them.
    if (autres_.empty()) autres_.reserve((l_.size() - c.pos + 1) / 2);
    autres_.push_back(c);
}

std::size_t position_code_iso(std::string_view ligne, char lettre, int numero) {
    return CodesIso(ligne).position(lettre, numero);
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

namespace {
// Copies `n` bytes upper-cased, a tab as a blank; true when one of them opens a comment
// or a remark.
bool copier_majuscules(const char* p, std::size_t n, char* o) {
    unsigned vues = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const auto c = static_cast<unsigned char>(p[k]);
        o[k] = kPreparation.car[c];
        vues |= kPreparation.marque[c];
    }
    return vues != 0;
}
}  // namespace

std::string_view TextesVariables::texte(int k, float v, bool& fait) {
    const auto i = std::size_t(k);
    const auto bits = std::bit_cast<uint32_t>(v);
    fait = !connus_[i] || bits_[i] != bits;
    if (fait) {
        textes_[i] = texte_variable_iso(v);
        bits_[i] = bits;
        connus_[i] = true;
    }
    return textes_[i];
}

unsigned variables_nommees_iso(std::string_view ligne, std::size_t debut) {
    unsigned nommees = 0;
    for (std::size_t p = ligne.find('L', debut); p != std::string_view::npos;
         p = ligne.find('L', p + 1))
        if (p + 1 < ligne.size() && ligne[p + 1] >= '0' && ligne[p + 1] <= '5')
            nommees |= 1u << (ligne[p + 1] - '0');
    return nommees;
}

namespace {
// Most programs set no variable: their lines are not looked at for names (0 and -0 alike).
bool sans_variable(const std::array<float, 6>& variables) {
    uint32_t bits = 0;
    for (float v : variables) bits |= std::bit_cast<uint32_t>(v) << 1;
    return bits == 0;
}

// The text of variable k's value, kept in `textes` when given, else made into `texte`.
std::string_view texte_de(int k, float v, TextesVariables* textes, std::string& texte,
                          PreparationIso* preparation) {
    bool fait = true;
    std::string_view t;
    if (textes) {
        t = textes->texte(k, v, fait);
    } else {
        texte = texte_variable_iso(v);
        t = texte;
    }
    if (preparation) preparation->textes += fait;
    return t;
}

// Each variable in turn over the line the previous ones left, as a text replacement each:
// what a line whose value may make a new name with an L before it needs.
void remplacer_une_a_une(std::string& ligne, const std::array<float, 6>& variables,
                         std::size_t premier, PreparationIso* preparation, TextesVariables* textes);

void remplacer_variables(std::string& ligne, const std::array<float, 6>& variables,
                         PreparationIso* preparation, TextesVariables* textes) {
    // A value's text holds no L: what is left to look at starts at the line's first L.
    const std::size_t premier = ligne.find('L');
    if (premier == std::string::npos) return;
    // Replacing the variables one after the other gives what one pass over the line gives,
    // as long as no name to replace follows an L (with it, a value could make a new name).
    std::string propre, texte;
    std::string& faite = textes ? textes->ligne : propre;
    faite.clear();
    std::size_t a = 0;
    unsigned remplacees = 0;
    int64_t occurrences = 0;
    for (std::size_t p = premier; p != std::string::npos; p = ligne.find('L', p + 1)) {
        if (p + 1 >= ligne.size() || ligne[p + 1] < '0' || ligne[p + 1] > '5') continue;
        const int k = ligne[p + 1] - '0';
        if (variables[std::size_t(k)] == 0) continue;
        if (p > 0 && ligne[p - 1] == 'L')
            return remplacer_une_a_une(ligne, variables, premier, preparation, textes);
        if (!(remplacees >> k & 1u) && preparation) ++preparation->variables;
        remplacees |= 1u << k;
        faite.append(ligne, a, p - a);
        faite += texte_de(k, variables[std::size_t(k)], textes, texte, preparation);
        a = p + 2;
        ++occurrences;
        ++p;
    }
    if (preparation) preparation->octets += int64_t(ligne.size() - premier);
    if (occurrences == 0) return;
    faite.append(ligne, a);
    ligne.swap(faite);
    if (preparation) {
        preparation->occurrences += occurrences;
        preparation->octets += int64_t(ligne.size());
    }
}

void remplacer_une_a_une(std::string& ligne, const std::array<float, 6>& variables,
                         std::size_t premier, PreparationIso* preparation,
                         TextesVariables* textes) {
    unsigned nommees = variables_nommees_iso(ligne, premier);
    if (preparation) preparation->octets += int64_t(ligne.size() - premier);
    std::string propre, texte;
    std::string& faite = textes ? textes->ligne : propre;
    for (int k = 0; k < 6; ++k) {
        if (variables[k] == 0 || !(nommees >> k & 1u)) continue;
        // Each variable in turn, over the line the previous ones left (as a text
        // replacement each), every place it is named from left to right.
        const std::string_view nom(kNomsVariables[k], 2);
        const std::string_view valeur = texte_de(k, variables[k], textes, texte, preparation);
        faite.clear();
        std::size_t a = 0;
        int64_t n = 0;
        bool apres_l = false;  // an L right before it: the value may make a new name with it
        for (std::size_t p = ligne.find(nom, premier); p != std::string::npos;
             p = ligne.find(nom, a), ++n) {
            apres_l |= p > 0 && ligne[p - 1] == 'L';
            faite.append(ligne, a, p - a);
            faite += valeur;
            a = p + nom.size();
        }
        faite.append(ligne, a);
        ligne.swap(faite);
        premier = ligne.find('L', premier);
        if (apres_l) nommees = variables_nommees_iso(ligne, premier);
        if (preparation) {
            ++preparation->variables;
            preparation->occurrences += n;
            preparation->octets += int64_t(ligne.size());
        }
        if (premier == std::string::npos) break;
    }
}
}  // namespace

void preparer_ligne_iso(std::string_view brute, bool nettoyer_bloc,
                        const std::array<float, 6>& variables, std::string& ligne,
                        PreparationIso* preparation, TextesVariables* textes) {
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
        for (std::size_t k = 0; k < brute.size(); ++k) {
            const char c = brute[k];
            ligne[k] = c == '\t' ? ' ' : majuscule(c);
        }
        nettoyer_numero_bloc(ligne);
        const std::size_t d = ligne.find_first_not_of(' ');
        if (d == std::string::npos) {
            ligne.clear();
        } else {
            ligne.resize(ligne.find_last_not_of(' ') + 1);
            ligne.erase(0, d);
        }
        marques = true;
    }
    if (!marques) {
        if (!sans_variable(variables)) remplacer_variables(ligne, variables, preparation, textes);
        return;
    }
    if (preparation) preparation->marques = true;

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

    for (char c : ligne)
        if (c == ';' || c == '\'') {
            ligne.clear();
            return;
        }
    if (!sans_variable(variables)) remplacer_variables(ligne, variables, preparation, textes);
}

std::string preparer_ligne_iso(std::string_view brute, bool nettoyer_bloc,
                               const std::array<float, 6>& variables) {
    std::string ligne;
    preparer_ligne_iso(brute, nettoyer_bloc, variables, ligne);
    return ligne;
}

}  // namespace ombrix
