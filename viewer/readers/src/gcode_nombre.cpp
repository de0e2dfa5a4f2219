// Numbers of G-code words, read as the text reader reads them and rounded as it rounds them.
#include "gcode_nombre.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace ombrix::detail {

namespace {

bool chiffre(char c) { return c >= '0' && c <= '9'; }
bool caractere_nombre(char c) { return chiffre(c) || c == '-' || c == '.' || c == ',' || c == ' '; }
// A sign in front of the digits: "-", or "+" as CAM posts that sign every value write it. A "+"
// anywhere else ends the number, as it always did.
bool signe(char c) { return c == '-' || c == '+'; }

// Digits and a power of ten that are both exact doubles: one division rounds the value as a
// full decimal conversion does.
double division_exacte(uint64_t m, std::size_t decimales, bool moins) {
    static constexpr double kPuissances[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // At most 15 digits: the whole number converts exactly, as a signed one.
    const double v = double(int64_t(m)) / kPuissances[decimales];
    return moins ? -v : v;
}

// Bit 7 of each of the 8 bytes of `w` that is a digit.
uint64_t bits_chiffres(uint64_t w) {
    constexpr uint64_t k7F = 0x7F7F7F7F7F7F7F7Full, k80 = 0x8080808080808080ull;
    // On 7 bits, b + 0x50 reaches 0x80 from "0" on, and b + 0x46 from ":" on.
    const uint64_t b = w & k7F;
    return (b + 0x5050505050505050ull) & ~(b + 0x4646464646464646ull) & ~w & k80;
}

// Bit 7 of each of the 8 bytes of `w` that is a blank.
uint64_t bits_blancs(uint64_t w) {
    constexpr uint64_t k7F = 0x7F7F7F7F7F7F7F7Full, k20 = 0x2020202020202020ull;
    const uint64_t x = w ^ k20;  // a blank gives a zero byte
    return ~(((x & k7F) + k7F) | x | k7F);
}

// How many bytes from the start of `w` (8 bytes, in memory order) are digits, up to 8.
std::size_t chiffres_en_tete(uint64_t w) {
    const uint64_t pas_chiffre = ~bits_chiffres(w) & 0x8080808080808080ull;
    return pas_chiffre == 0 ? 8 : std::size_t(std::countr_zero(pas_chiffre) / 8);
}

// Past the digits from `c` on (before `e`), 8 at a time.
const char* apres_chiffres(const char* c, const char* e) {
    while (e - c >= 8) {
        uint64_t w;
        std::memcpy(&w, c, 8);
        const std::size_t n = chiffres_en_tete(w);
        c += n;
        if (n < 8) return c;
    }
    while (c < e && chiffre(*c)) ++c;
    return c;
}

// The double nearest (x + f) x 2^e, f in [0, 1) being 0 exactly when `exact`: ties to even.
// x holds at least 55 bits when it is not exact, so f only ever decides a tie.
double arrondi(unsigned __int128 x, bool exact, int e) {
    uint64_t m;
    if (uint64_t(x >> 64) != 0) {
        // More than 64 bits: those beyond 64 go, the last of them kept as a sticky bit.
        const int d = 64 - std::countl_zero(uint64_t(x >> 64));
        exact = exact && (uint64_t(x) & ((uint64_t(1) << d) - 1)) == 0;
        m = uint64_t(x >> d) | uint64_t(!exact);
        e += d;
    } else {
        m = uint64_t(x);
    }
    const int bits = 64 - std::countl_zero(m);
    if (bits > 53) {
        const int d = bits - 53;
        const uint64_t reste = m & ((uint64_t(1) << d) - 1), moitie = uint64_t(1) << (d - 1);
        m >>= d;
        if (reste > moitie || (reste == moitie && (!exact || (m & 1))))
            if (++m == (uint64_t(1) << 53)) m >>= 1, ++e;
        e += d;
    }
    if (m < (uint64_t(1) << 52)) return std::ldexp(double(m), e);
    // 53 bits: the double's own fields, its exponent within range here.
    return std::bit_cast<double>((uint64_t(e + 52 + 1023) << 52) | (m & ((uint64_t(1) << 52) - 1)));
}

// The double nearest w x 10^p, exactly, for |p| <= 19: an integer product, or a quotient whose
// remainder tells whether it is exact.
double decimal_exact(uint64_t w, int p) {
    // 10^0 to 10^19, all below 2^64.
    static constexpr auto kDix = [] {
        std::array<uint64_t, 20> t{};
        uint64_t v = 1;
        for (uint64_t& x : t) x = v, v *= 10;
        return t;
    }();
    if (w == 0) return 0;
    if (p >= 0) return arrondi((unsigned __int128)w * kDix[p], true, 0);
    const uint64_t d = kDix[-p];
    // Shifted so that the quotient holds 56 bits or more: w << s stays under 2^120.
    const int s = std::max(0, 56 + (64 - std::countl_zero(d)) - (64 - std::countl_zero(w)));
    const unsigned __int128 n = (unsigned __int128)w << s;
    const unsigned __int128 q = n / d;
    return arrondi(q, n - q * d == 0, -s);
}

// The plain form programs write ("-12.5", "+3", ".25"), at most 15 digits, ended by the next
// word or the line's end, blanks before it or not, read in one short pass: true with its value.
[[gnu::always_inline]] inline bool valeur_simple(const char* c, const char* e, double& v) {
    const bool moins = c < e && *c == '-';
    if (c < e && signe(*c)) ++c;
    uint64_t m = 0;
    const char* const debut = c;
    while (c < e && chiffre(*c) && c - debut < 16) m = m * 10 + uint64_t(*c++ - '0');
    std::size_t chiffres = std::size_t(c - debut), decimales = 0;
    if (c < e && *c == '.') {
        const char* const d = ++c;
        while (c < e && chiffre(*c) && c - d < 16) m = m * 10 + uint64_t(*c++ - '0');
        decimales = std::size_t(c - d);
        chiffres += decimales;
    }
    while (c < e && *c == ' ') ++c;
    if ((c != e && caractere_nombre(*c)) || chiffres == 0 || chiffres > 15) return false;
    v = division_exacte(m, decimales, moins);
    return true;
}

// The digits of a run of number characters: its sign, its whole digits, and its decimals with
// the blanks among them, up to where their last digit ends.
struct Chiffres {
    bool moins = false;
    const char* entiers = nullptr;
    std::size_t nb_entiers = 0;
    const char *decimales = nullptr, *dernier = nullptr;
    std::size_t nb_decimales = 0;
    bool sans_blanc() const { return std::size_t(dernier - decimales) == nb_decimales; }
};

// The digits of the run from `k` to `e`, as the text reader takes them: blanks first skipped;
// an optional sign, "-" or "+"; the whole digits up to the first other character; when that character is
// ".", "," or a blank, it is the decimal point and the decimals follow, blanks among them
// skipped, up to the next ".", "," or "-". Reaching the end of the run counts as a digit (the
// reader ends the text with a decimal "0"). False when the run holds none: it reads as 0.
bool lire_chiffres(const char* k, const char* e, Chiffres& c) {
    while (k < e && *k == ' ') ++k;
    c.moins = k < e && *k == '-';
    if (k < e && signe(*k)) ++k;
    c.entiers = k;
    k = apres_chiffres(k, e);
    c.nb_entiers = std::size_t(k - c.entiers);
    const char* fin = k;
    c.decimales = c.dernier = k;
    if (k == e || !caractere_nombre(*k)) return true;
    if (*k == '-') return c.nb_entiers > 0;
    c.decimales = fin = c.dernier = k + 1;
    // Digits alone, as programs write them; then, after a blank, digits and blanks.
    const char* const f = apres_chiffres(fin, e);
    if (f != fin) c.nb_decimales = std::size_t(f - fin), c.dernier = f;
    fin = f;
    while (fin < e && (fin > f || *fin == ' ')) {
        if (e - fin >= 8) {
            // 8 bytes of digits and blanks at a time.
            uint64_t w;
            std::memcpy(&w, fin, 8);
            const uint64_t b = bits_chiffres(w);
            if ((b | bits_blancs(w)) == 0x8080808080808080ull) {
                if (b != 0) {
                    c.nb_decimales += std::size_t(std::popcount(b));
                    c.dernier = fin + 8 - std::countl_zero(b) / 8;
                }
                fin += 8;
                continue;
            }
        }
        if (chiffre(*fin))
            ++c.nb_decimales, c.dernier = fin + 1;
        else if (*fin != ' ')
            break;
        ++fin;
    }
    return c.nb_entiers > 0 || c.nb_decimales > 0 || fin == e || !caractere_nombre(*fin);
}

// At most 15 digits: the whole number they make is exact, one division rounds it.
double valeur_exacte(const Chiffres& c) {
    uint64_t m = 0;
    for (const char* d = c.entiers; d < c.entiers + c.nb_entiers; ++d)
        m = m * 10 + uint64_t(*d - '0');
    for (const char* d = c.decimales; d < c.dernier; ++d)
        if (*d != ' ') m = m * 10 + uint64_t(*d - '0');
    return division_exacte(m, c.nb_decimales, c.moins);
}

// Many digits. The first 19 significant ones, w, and the power of ten of the last, p: the value
// lies from w to w + 1 units of that digit, and when both ends round to the same double, so
// does the value (true). Only a value that close to half-way between two doubles is not decided.
bool valeur_19_chiffres(const Chiffres& c, double& v) {
    uint64_t w = 0;
    std::ptrdiff_t n = 0;  // significant digits in w
    int64_t p = 0;
    bool apres = false;  // a digit other than 0 beyond w
    const char* d = c.entiers;
    const char* const fin_entiers = c.entiers + c.nb_entiers;
    while (d < fin_entiers && *d == '0') ++d;
    n = std::min<std::ptrdiff_t>(fin_entiers - d, 19);
    for (const char* const f = d + n; d < f; ++d) w = w * 10 + uint64_t(*d - '0');
    p += fin_entiers - d;
    for (; d < fin_entiers && !apres; ++d) apres = *d != '0';
    d = c.decimales;
    if (c.sans_blanc()) {
        if (n == 0)
            for (; d < c.dernier && *d == '0'; ++d) --p;
        const std::ptrdiff_t k = std::min<std::ptrdiff_t>(c.dernier - d, 19 - n);
        for (const char* const f = d + k; d < f; ++d) w = w * 10 + uint64_t(*d - '0');
        n += k, p -= k;
        for (; d < c.dernier && !apres; ++d) apres = *d != '0';
    } else {
        for (; d < c.dernier && n < 19; ++d)
            if (*d != ' ') {
                if (w = w * 10 + uint64_t(*d - '0'); w != 0) ++n;
                --p;
            }
        for (; d < c.dernier && !apres; ++d) apres = *d != '0' && *d != ' ';
    }
    if (p < -19 || p > 19) return false;
    const double bas = decimal_exact(w, int(p));
    if (apres && decimal_exact(w + 1, int(p)) != bas) return false;
    v = c.moins ? -bas : bas;
    return true;
}

// All the digits written out plainly ("-", digits, ".", digits) and converted.
double conversion_complete(const Chiffres& c) {
    const std::size_t nb = c.nb_entiers + c.nb_decimales;
    char pile[96];
    std::string tas;
    char* const t = nb + 2 <= sizeof pile ? pile : (tas.resize(nb + 2), tas.data());
    char* o = t;
    if (c.moins) *o++ = '-';
    std::memcpy(o, c.entiers, c.nb_entiers);
    o += c.nb_entiers;
    *o++ = '.';
    if (c.sans_blanc()) {
        std::memcpy(o, c.decimales, c.nb_decimales);
        o += c.nb_decimales;
    } else {
        for (const char* d = c.decimales; d < c.dernier; ++d)
            if (*d != ' ') *o++ = *d;
    }
    double v = 0;
    const auto r = std::from_chars(t, o, v);
    if (r.ec == std::errc::result_out_of_range) {
        // Too small gives 0; too large, infinity, as the C library's reading does.
        bool grand = false;
        for (const char* d = c.entiers; d < c.entiers + c.nb_entiers && !grand; ++d)
            grand = *d != '0';
        v = grand ? std::numeric_limits<double>::infinity() : 0.0;
        if (c.moins) v = -v;
    }
    return v;
}

}  // namespace

// The run of number characters starting at `pos`, read as NUM reads it (lire_chiffres). The
// digits are converted once: exactly when there are few, else from their first 19, or by a
// correctly rounded conversion of them all written out plainly.
double valeur_apres(std::string_view ligne, std::size_t pos) {
    std::size_t lents = 0;
    return valeur_apres(ligne, pos, lents);
}

double valeur_apres(std::string_view ligne, std::size_t pos, std::size_t& lents) {
    const char* const k = ligne.data() + std::min(pos, ligne.size());
    const char* const e = ligne.data() + ligne.size();
    double v;
    if (valeur_simple(k, e, v)) return v;
    Chiffres c;
    if (!lire_chiffres(k, e, c)) return 0;
    const std::size_t nb = c.nb_entiers + c.nb_decimales;
    if (nb <= 15) return valeur_exacte(c);
    if (valeur_19_chiffres(c, v)) return v;
    lents += nb + kLenteFixe;
    return conversion_complete(c);
}

}  // namespace ombrix::detail
