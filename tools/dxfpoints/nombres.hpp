#pragma once
// Shortest text of a double that reads back exactly, as std::to_chars writes it,
// quicker for the values a drawing's points nearly always hold: single-precision
// coordinates from 1 to 2^24. Their exact value has few enough digits to find
// the shortest text with integer arithmetic; every other value goes through
// std::to_chars.

#include <array>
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

// The 8 digits of w (below 10^8), leading zeros included, as the bytes of a
// word in memory order: each lane split in two by a multiplication and a shift
// (exact below 10^4, then below 10^2), eight digits at once in plain integer
// arithmetic.
inline uint64_t huit_chiffres(uint32_t w) {
    static_assert(std::endian::native == std::endian::little, "digits in memory order");
    const uint64_t deux = uint64_t{w / 10000u} | (uint64_t{w % 10000u} << 32);
    const uint64_t cents = ((deux * 10486u) >> 20) & 0x0000007F0000007Full;
    const uint64_t quatre = cents | ((deux - 100u * cents) << 16);
    const uint64_t dizaines = ((quatre * 103u) >> 10) & 0x000F000F000F000Full;
    const uint64_t unites = quatre - 10u * dizaines;
    return (dizaines | (unites << 8)) + 0x3030303030303030ull;
}

}  // namespace detail

// Writes v at s, within ReelMax characters; returns the end of its text.
inline char* ecrire_reel(char* s, double v) {
    const auto lent = [&] { return std::to_chars(s, s + ReelMax, v).ptr; };
    // A single-precision value from 1 to 2^24 holds its 24 significant bits in the top of the
    // double's mantissa, the other 29 bits zero.
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    const int exposant = static_cast<int>((bits >> 52) & 0x7FF) - 1023;  // binary exponent
    if (exposant < 0 || exposant >= 24 || (bits & ((uint64_t{1} << 29) - 1)) != 0) return lent();
    // |v| = m / 2^k, m of 24 bits.
    const uint32_t m = static_cast<uint32_t>((bits >> 29) & 0x7FFFFFu) | 0x800000u;
    const int k = 23 - exposant;
    char* d = s;
    if (bits >> 63) *d++ = '-';
    if ((m & ((1u << k) - 1)) == 0) {
        // An integer: its own digits, unless the scientific form is shorter.
        const uint64_t n = m >> k;
        const int longueur = detail::chiffres(n);
        int zeros = 0;
        for (uint64_t r = n; r % 10 == 0; r /= 10) ++zeros;
        const int significatifs = longueur - zeros;
        if (longueur > significatifs + (significatifs > 1 ? 1 : 0) + 4) return lent();
        // At most eight digits below 2^24: the word's without its leading zeros.
        const uint64_t texte =
            detail::huit_chiffres(static_cast<uint32_t>(n)) >> (8 * (8 - longueur));
        std::memcpy(d, &texte, 8);
        return d + longueur;
    }
    using detail::Dix;
    // The decimal exponent from the binary one: 2^E <= |v| < 2^(E + 1) holds at most one power
    // of ten, 10^(Log2[E] + 1), which |v| reaches when m reaches it times 2^k.
    static constexpr int8_t Log2[24] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3,
                                        3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 6};
    static constexpr auto Seuils = [] {
        std::array<uint64_t, 24> t{};
        for (int e = 0; e < 24; ++e) t[e] = Dix[Log2[e] + 1] << (23 - e);
        return t;
    }();
    const int e10 = Log2[exposant] + (m >= Seuils[exposant]);
    // In units u = 10^(e10 - 16), the seventeen-digit grid: |v| = I + R / 2^k, I of 17 digits,
    // and the double's half gap (2^-53 of the binary magnitude) = Hn / 2^(30 + k), between
    // about 0.55 and 11.1 units.
    using u128 = unsigned __int128;
    const uint64_t Hn = Dix[16 - e10];
    const u128 Q = static_cast<u128>(m) * Hn;
    const uint64_t I = static_cast<uint64_t>(Q >> k);
    const uint64_t R = static_cast<uint64_t>(Q) & ((uint64_t{1} << k) - 1);
    const int S = 30 + k;
    // Grid points that read back as |v|, [bas, haut]: the interval is closed, as m is even as a
    // double (and |v| is no power of two, whose lower gap would be half the upper one). Its
    // bounds lie less than a unit from I + R / 2^k +- Hn / 2^S.
    const int64_t sous = static_cast<int64_t>(Hn) - static_cast<int64_t>(R << 30);
    const uint64_t bas = I - static_cast<uint64_t>(sous >> S);
    const uint64_t haut = I + (((R << 30) + Hn) >> S);
    // The coarsest grid 10^j u with a point in [bas, haut], and its point nearest |v|, ties to
    // even: the interval is centred on |v|, so the nearest point is in it whenever any is. It is
    // under 23 units wide: it holds at most one multiple of 100, which is then the point.
    uint64_t c;
    int j;
    const uint64_t cent = haut / 100 * 100;
    if (cent >= bas) {
        c = cent / 100;
        j = 2;
        while (j < 16 && c % 10 == 0) {
            c /= 10;
            ++j;
        }
    } else if (haut / 10 * 10 >= bas) {
        const uint64_t q = I / 10;
        const uint64_t reste = ((I - q * 10) << k) | R, moitie = uint64_t{5} << k;
        c = q + (reste > moitie || (reste == moitie && (q & 1)));
        j = 1;
    } else {
        const uint64_t moitie = uint64_t{1} << (k - 1);
        c = I + (R > moitie || (R == moitie && (I & 1)));
        j = 0;
    }
    // c 10^(j + e10 - 16) lies within a hundred-millionth of |v|, whose fraction is at least
    // 2^-23 from a whole number: its whole part is |v|'s, m / 2^k, of e10 + 1 digits, and its
    // fraction has 16 - e10 - j digits (checked all the same). It is written with the point
    // after the units, as the fixed form is the shorter for these values.
    const uint64_t entier = m >> k;
    const int decimales = 16 - e10 - j;
    if (decimales < 1) return lent();
    const uint64_t fraction = c - entier * Dix[decimales];
    if (fraction >= Dix[decimales]) return lent();
    // Fixed-size stores and no load back (the text stays within ReelMax): the whole part's
    // eight digits without their leading zeros, the point, then sixteen digits of the fraction
    // and the zeros after it.
    const int entiers = e10 + 1;
    const uint64_t tete =
        detail::huit_chiffres(static_cast<uint32_t>(entier)) >> (8 * (8 - entiers));
    std::memcpy(d, &tete, 8);
    d[entiers] = '.';
    const uint64_t seize = fraction * Dix[16 - decimales];
    const uint64_t haut8 = seize / 100000000u;
    const uint64_t mots[2] = {
        detail::huit_chiffres(static_cast<uint32_t>(haut8)),
        detail::huit_chiffres(static_cast<uint32_t>(seize - haut8 * 100000000u))};
    std::memcpy(d + entiers + 1, mots, 16);
    return d + entiers + 1 + decimales;
}

}  // namespace dxfpoints
