#pragma once
// Shortest text of a double that reads back exactly, as std::to_chars writes it,
// quicker for the values a drawing's points nearly always hold: single-precision
// coordinates from 1 to 2^24. Their exact value has few enough digits to find
// the shortest text with integer arithmetic; every other value goes through
// std::to_chars.

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace dxfpoints {

// Room a number's text may take (a double needs at most 24 characters); the
// writer may use all of it.
constexpr int ReelMax = 32;

namespace detail {

inline constexpr uint64_t Dix[18] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull};

// Digits of v (below 10^18).
inline int chiffres(uint64_t v) {
    int n = 1;
    while (n < 18 && v >= Dix[n]) ++n;
    return n;
}

inline constexpr char Paires[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The 8 digits of w (below 10^8) at t: w / 10^6 as a fraction of 57 bits, whose integer part
// gives two digits and whose fraction, times 100, the next two (exact for every such w).
inline void huit_chiffres(char* t, uint32_t w) {
    constexpr uint64_t fraction = (uint64_t{1} << 57) - 1;
    uint64_t x = uint64_t{w} * 144115188076ull;  // 2^57 / 10^6, rounded up
#pragma GCC unroll 4
    for (int i = 0; i < 8; i += 2) {
        std::memcpy(t + i, Paires + 2 * (x >> 57), 2);
        x = (x & fraction) * 100;
    }
}

// The 18 digits of v (below 10^18), leading zeros included, at t.
inline void dix_huit_chiffres(char* t, uint64_t v) {
    const uint64_t haut = v / 100000000u;
    huit_chiffres(t + 10, static_cast<uint32_t>(v - haut * 100000000u));
    const uint64_t tete = haut / 100000000u;  // below 100
    huit_chiffres(t + 2, static_cast<uint32_t>(haut - tete * 100000000u));
    std::memcpy(t, Paires + 2 * tete, 2);
}

}  // namespace detail

// Writes v at s, within ReelMax characters; returns the end of its text.
inline char* ecrire_reel(char* s, double v) {
    const auto lent = [&] { return std::to_chars(s, s + ReelMax, v).ptr; };
    const double a = v < 0 ? -v : v;
    if (!(a >= 1.0 && a < 16777216.0)) return lent();
    const float f = static_cast<float>(a);
    if (static_cast<double>(f) != a) return lent();
    // a = m / 2^k, m of 24 bits.
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    const uint32_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int k = 150 - static_cast<int>(bits >> 23);  // 23 - (binary exponent)
    char* d = s;
    if (v < 0) *d++ = '-';
    if (k <= 0 || (m & ((1u << k) - 1)) == 0) {
        // An integer: its own digits, unless the scientific form is shorter.
        const uint64_t n = k <= 0 ? static_cast<uint64_t>(m) << -k : m >> k;
        const int longueur = detail::chiffres(n);
        int zeros = 0;
        for (uint64_t r = n; r % 10 == 0; r /= 10) ++zeros;
        const int significatifs = longueur - zeros;
        if (longueur > significatifs + (significatifs > 1 ? 1 : 0) + 4) return lent();
        char t[32];
        detail::dix_huit_chiffres(t, n);
        std::memcpy(d, t + 18 - longueur, 8);  // at most eight digits below 2^24
        return d + longueur;
    }
    // The decimal exponent of a from its binary one: 2^E <= a < 2^(E + 1) holds at most one
    // power of ten.
    static constexpr double Puissances[9] = {1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    static constexpr int8_t Log2[24] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3,
                                        3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 6};
    int e10 = Log2[23 - k];  // decimal exponent of a
    e10 += a >= Puissances[e10];
    using detail::Dix;
    // In units u = 10^(e10 - 16), the seventeen-digit grid: a = I + R / 2^k, I of at most 57
    // bits, and the double's half gap h (2^-53 of the binary magnitude) = Hn / 2^(30 + k), at most
    // a few dozen units: a's whole and fractional units are worked apart in 64 bits.
    using u128 = unsigned __int128;
    const u128 Q = static_cast<u128>(m) * Dix[16 - e10];
    const uint64_t I = static_cast<uint64_t>(Q >> k);
    const uint64_t R = static_cast<uint64_t>(Q) & ((uint64_t{1} << k) - 1);
    const int S = 30 + k;
    const uint64_t Hn = Dix[16 - e10];
    const uint64_t Hi = Hn >> S, Hf = Hn & ((uint64_t{1} << S) - 1);
    const int64_t X = static_cast<int64_t>(R << 30) - static_cast<int64_t>(Hf);
    // Grid points that read back as a (the interval is closed: m is even as a
    // double; a is no power of two, whose lower gap would be half the upper one).
    uint64_t bas = I - Hi - static_cast<uint64_t>((-X) >> S);
    uint64_t haut = I + Hi + (((R << 30) + Hf) >> S);
    // The coarsest grid 10^j u that still has a point in [bas, haut]. The interval is a few dozen
    // units wide at most: the grid of 100 u is tried first, and when it has none, 10 u is the
    // only one left to try.
    int j = 0, dernier = 1;
    if ((bas + 99) / 100 <= haut / 100) {
        bas = (bas + 99) / 100;
        haut /= 100;
        j = 2;
        dernier = 17;
    }
    while (j < dernier) {
        const uint64_t b = (bas + 9) / 10, h = haut / 10;
        if (b > h) break;
        bas = b;
        haut = h;
        ++j;
    }
    // Its point nearest to a, ties to even: the rest of a below the grid's step, against half
    // the step, in units of 2^-k.
    const uint64_t q = I / Dix[j];
    const uint64_t r = I - q * Dix[j];
    bool plus;
    if (j <= 11) {
        const uint64_t reste = (r << k) | R, moitie = Dix[j] << (k - 1);
        plus = reste > moitie || (reste == moitie && (q & 1));
    } else {
        const u128 reste = (static_cast<u128>(r) << k) | R, moitie = static_cast<u128>(Dix[j])
                                                                     << (k - 1);
        plus = reste > moitie || (reste == moitie && (q & 1));
    }
    uint64_t c = q + plus;
    if (c > haut) c = haut;
    if (c < bas) c = bas;
    // c 10^(j + e10 - 16): its digits with the point after the units, as the
    // fixed form is the shorter for these values.
    int n = 17 - j;  // c lies within a step of 10^(16 - j) ... 10^(17 - j)
    while (n > 1 && c < Dix[n - 1]) --n;
    while (n < 18 && c >= Dix[n]) ++n;
    const int entiers = n + j + e10 - 16;  // digits before the point
    if (entiers < 1 || entiers >= n) return lent();
    // Fixed-size copies (the text stays within ReelMax): at most eight digits
    // before the point (a is below 2^24) and seventeen after it.
    char t[48];
    detail::dix_huit_chiffres(t, c);
    const char* premier = t + 18 - n;
    std::memcpy(d, premier, 8);
    d[entiers] = '.';
    std::memcpy(d + entiers + 1, premier + entiers, 16);
    if (n - entiers > 16) d[entiers + 17] = premier[entiers + 16];
    return d + n + 1;
}

}  // namespace dxfpoints
