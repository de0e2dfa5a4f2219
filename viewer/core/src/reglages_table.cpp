// The table of the settings file's lines, put together from the range files, and the
// conversions its rows share.
#include <cctype>
#include <stdexcept>

#include "ombrix/helpers.hpp"
#include "ombrix/reglages_lignes.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix::lignes_reglages {

// A row that carries only its number; every other field keeps what a default-built Ligne holds.
Ligne vide(int n) {
    Ligne l;
    l.numero = n;
    return l;
}
// A row whose written form is the fixed text t, not a value taken from a target.
Ligne litteral(int n, std::string t) {
    Ligne l;
    l.numero = n;
    l.ecrit = Ecrit::Litteral;
    l.litteral = std::move(t);
    return l;
}
// Common builder for the rows that tie a target to a write kind and a read kind; the public
// helpers below only choose that pair.
static Ligne rangee(int n, Cible c, Ecrit e, Lu lu) {
    Ligne l;
    l.numero = n;
    l.cible = std::move(c);
    l.ecrit = e;
    l.lu = lu;
    return l;
}
Ligne texte(int n, Cible c) { return rangee(n, std::move(c), Ecrit::Texte, Lu::Texte); }
Ligne booleen(int n, Cible c) { return rangee(n, std::move(c), Ecrit::Booleen, Lu::Booleen); }
// Rows that write a Single and read it back through NUM, for a plain float or for a float member
// of Camera.
Ligne simple_num(int n, float* v) { return rangee(n, v, Ecrit::Single, Lu::NumSingle); }
Ligne simple_num(int n, float Camera::*v) { return rangee(n, v, Ecrit::Single, Lu::NumSingle); }
Ligne long_num(int n, int32_t* v) { return rangee(n, v, Ecrit::Long, Lu::NumLong); }
Ligne integer_num(int n, int16_t* v) { return rangee(n, v, Ecrit::Integer, Lu::NumInteger); }
// The Val variants write the same way as the Num ones but read through suite::val instead of NUM.
Ligne simple_val(int n, float* v) { return rangee(n, v, Ecrit::Single, Lu::ValSingle); }
Ligne long_val(int n, int32_t* v) { return rangee(n, v, Ecrit::Long, Lu::ValLong); }
Ligne integer_val(int n, int16_t* v) { return rangee(n, v, Ecrit::Integer, Lu::ValInteger); }
// A control row is always written as a Long; only its read kind is left to the caller.
Ligne nombre_ctl(int n, Champ c, Lu lu) { return rangee(n, std::move(c), Ecrit::Long, lu); }
// The fixed default is captured by value, so the lambda stays valid after the caller's string is
// gone.
Ligne avec_defaut(Ligne l, std::string d) {
    l.defaut = [d] { return d; };
    return l;
}
Ligne avec_defaut(Ligne l, std::function<std::string()> d) {
    l.defaut = std::move(d);
    return l;
}

// Each reader parses with NUM or suite::val, then narrows the result through suite's to_single,
// to_int32 or to_int16.
float lire_num_single(const std::string& s) { return suite::to_single(NUM(s)); }
int32_t lire_num_long(const std::string& s) { return suite::to_int32(NUM(s)); }
int16_t lire_num_integer(const std::string& s) { return suite::to_int16(NUM(s)); }
float lire_val_single(const std::string& s) { return suite::to_single(suite::val(s)); }
int32_t lire_val_long(const std::string& s) { return suite::to_int32(suite::val(s)); }
int16_t lire_val_integer(const std::string& s) { return suite::to_int16(suite::val(s)); }

// A text coerced to a number: blanks around it, a sign, digits, and one decimal
// separator ("." or the user's); anything else is not a number.
bool est_nombre(const std::string& s) {
    // Leading and trailing blanks are skipped by moving i and n inward, so "  -1.5 " is checked as
    // "-1.5".
    std::size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    while (n > i && s[n - 1] == ' ') --n;
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    bool chiffres = false, point = false;
    const std::string& sep = suite::decimal_separator();
    while (i < n) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            chiffres = true;
            ++i;
        } else if (!point && (s[i] == '.' || s.compare(i, sep.size(), sep) == 0)) {
            point = true;
            // A '.' takes one character, while the user's separator is skipped by its own length.
            i += s[i] == '.' ? 1 : sep.size();
        } else {
            return false;
        }
    }
    // A lone sign, a lone separator or an all-blank text has no digits and is not a number.
    return chiffres;
}

// A non-number throws, so the step keeps the old value; a number whose 16-bit value is non-zero
// gives -1, so "2" gives -1 and "0" gives 0.
int16_t lire_booleen(const std::string& s) {
    if (!est_nombre(s)) throw suite::StepError("not a Boolean: " + s);
    return suite::to_int16(NUM(s)) != 0 ? -1 : 0;
}

std::string ecrire_single(float v) { return suite::print_single(v); }
std::string ecrire_long(int32_t v) { return suite::print_number(v); }
std::string ecrire_integer(int16_t v) { return suite::print_number(v); }

// The range files append in order; the loop then checks that the numbers run kPremiereLigne,
// kPremiereLigne + 1 and so on, with no gap or repeat.
static std::vector<Ligne> construire() {
    std::vector<Ligne> t;
    lignes_001_097(t);
    lignes_098_196(t);
    lignes_197_310(t);
    lignes_311_438(t);
    lignes_439_515(t);
    lignes_516_581(t);
    int attendu = kPremiereLigne;
    for (const Ligne& l : t) {
        if (l.numero != attendu)
            throw std::logic_error("settings line table: line " + std::to_string(attendu) +
                                   " expected, " + std::to_string(l.numero) + " found");
        ++attendu;
    }
    // Catches a table that stops short of kDerniereLigne or runs past it.
    if (attendu != kDerniereLigne + 1) throw std::logic_error("settings line table is incomplete");
    return t;
}

const std::vector<Ligne>& table() {
    // Built on the first call; if construire throws, the static stays unset and a later call tries
    // again.
    static const std::vector<Ligne> t = construire();
    return t;
}

// construire proved that line k sits at index k - kPremiereLigne; at() throws out_of_range for a
// number outside the table.
const Ligne& ligne(int numero) { return table().at(std::size_t(numero - kPremiereLigne)); }

}  // namespace ombrix::lignes_reglages
