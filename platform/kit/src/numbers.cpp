/*
 * Converts numbers between widths and to and from text. Conversions to smaller types round ties to
 * even and throw OverflowError when out of range. val reads a number leniently, skipping
 * whitespace even inside digits and accepting &h and &o prefixes, and always parses in the C
 * locale. Output uses the user's decimal separator, looked up once behind a mutex and replaceable
 * by an override; number_text, print_number and format_mask all build on it.
 */
#include "suite/numbers.hpp"

#include <cfenv>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <limits>
#include <locale.h>
#include <mutex>
#include <optional>

namespace suite {

namespace {
// In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double round_half_even(double v) {
    // nearbyint honours the current rounding mode; the suite never changes it.
    return std::nearbyint(v);
}
}  // namespace

int16_t to_int16(double v) {
    double r = round_half_even(v);
    // The negated test also rejects NaN, since every comparison with NaN is false; 32767.5 rounds
    // to 32768 and throws.
    if (!(r >= -32768.0 && r <= 32767.0))
        throw OverflowError("overflow: value does not fit in 16 bits");
    return static_cast<int16_t>(r);
}

int32_t to_int32(double v) {
    double r = round_half_even(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw OverflowError("overflow: value does not fit in 32 bits");
    return static_cast<int32_t>(r);
}

float to_single(double v) {
    if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
    // Infinities pass through as float infinities; only finite values beyond the largest float
    // throw.
    if (std::fabs(v) > double(std::numeric_limits<float>::max()) && !std::isinf(v))
        throw OverflowError("overflow: value does not fit in a Single");
    return static_cast<float>(v);
}

// Reads the leading number and ignores what follows; text without digits gives 0. Spaces, tabs and
// newlines are skipped even between digits, so "1 2.5" reads as 12.5.
double val(std::string_view text) {
    std::size_t i = 0, n = text.size();
    auto skip = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    };
    skip();
    if (i + 1 < n && text[i] == '&') {
        // OR-ing 0x20 lower-cases an ASCII letter, so &H and &h both select hex; any other letter
        // leaves base 0 and the decimal path then stops at the '&'.
        char k = char(text[i + 1] | 0x20);
        int base = k == 'h' ? 16 : k == 'o' ? 8 : 0;
        if (base) {
            i += 2;
            unsigned long long acc = 0;
            bool any = false;
            for (; i < n; ++i) {
                char c = text[i];
                if (c == ' ' || c == '\t' || c == '\n') continue;
                // 99 exceeds any base, so every character that is not a digit of this base ends
                // the loop.
                int d = (c >= '0' && c <= '9') ? c - '0'
                        : (base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                            ? (c | 0x20) - 'a' + 10
                            : 99;
                if (d >= base) break;
                any = true;
                acc = acc * base + d;
                // Stops once the value passes 32 bits so the accumulator cannot overflow; later
                // digits are ignored.
                if (acc > 0xFFFFFFFFull) break;
            }
            if (!any) return 0;
            // 16-bit and 32-bit hex literals are signed, as the classic runtime reads them.
            if (acc <= 0xFFFF) return double(int16_t(uint16_t(acc)));
            return double(int32_t(uint32_t(acc)));
        }
    }
    std::string s;
    auto take_digits = [&] {
        bool any = false;
        for (; i < n; ++i) {
            char c = text[i];
            if (c == ' ' || c == '\t' || c == '\n') continue;
            if (c < '0' || c > '9') break;
            s += c;
            any = true;
        }
        return any;
    };
    // A sign is taken only right after the leading whitespace.
    if (i < n && (text[i] == '-' || text[i] == '+')) s += text[i++];
    bool digits = take_digits();
    skip();
    if (i < n && text[i] == '.') {
        s += '.';
        ++i;
        // Digits on either side of the point are enough, so "5." and ".5" both read, while "."
        // alone gives 0.
        digits = take_digits() || digits;
    }
    if (!digits) return 0;
    skip();
    // D is taken as an exponent marker like E; if no digits follow, the exponent is rolled back,
    // so "12e" reads as 12.
    if (i < n && ((text[i] | 0x20) == 'e' || (text[i] | 0x20) == 'd')) {
        std::size_t save_i = i;
        std::string save_s = s;
        s += 'e';
        ++i;
        skip();
        if (i < n && (text[i] == '-' || text[i] == '+')) s += text[i++];
        if (!take_digits()) {
            i = save_i;
            s = save_s;
        }
    }
    // s now holds only a sign, digits, a point and an exponent, so the C-locale parse sees exactly
    // what was accepted.
    return c_strtod(s.c_str(), nullptr);
}

double c_strtod(const char* text, char** end) {
    // The process locale is the user's, whose decimal point may be a comma: numbers are
    // read in the C locale whatever the desktop says.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(text, end, c_locale);
}

namespace {
// The user's decimal separator: the process's locale is one for the program, so is this; it is
// looked up once, and tests may set another.
struct DecimalSeparator {
    // Guards both fields below.
    std::mutex mutex;
    // Empty until the first lookup, and again after reset_locale_cache.
    std::optional<std::string> cached;
    // An empty string means no override is set.
    std::string override_;
};
DecimalSeparator g_separator;

std::string lookup_separator() {
    // The empty name takes LC_NUMERIC from the environment; "." is used when that locale cannot be
    // made or reports no radix.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (!loc) return ".";
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    std::string sep = (radix && *radix) ? radix : ".";
    freelocale(loc);
    return sep;
}
}  // namespace

const std::string& decimal_separator() {
    DecimalSeparator& d = g_separator;
    std::lock_guard<std::mutex> lock(d.mutex);
    // A non-empty override always wins over the cached lookup.
    if (!d.override_.empty()) return d.override_;
    if (!d.cached) d.cached = lookup_separator();
    return *d.cached;
}

// Only the cached lookup is dropped: the next call reads the environment again and the override
// stays.
void reset_locale_cache() {
    std::lock_guard<std::mutex> lock(g_separator.mutex);
    g_separator.cached.reset();
}

// Only the first point is replaced: "3.14" with a comma separator gives "3,14".
std::string user_decimal(std::string_view point_text) {
    std::string t(point_text);
    const std::size_t p = t.find('.');
    if (p != std::string::npos) t.replace(p, 1, decimal_separator());
    return t;
}

void set_decimal_separator_override(std::string_view sep) {
    std::lock_guard<std::mutex> lock(g_separator.mutex);
    g_separator.override_ = std::string(sep);
}

namespace {
// Digits and decimal exponent of |v| rounded to `sig` significant digits:
// v = 0.d1d2d3... x 10^exp10 with d1 != 0 (digits without trailing zeros).
void significant_digits(double v, int sig, std::string& digits, int& exp10) {
    char buf[64];
    // Scientific with sig-1 fraction digits yields sig significant digits, correctly rounded; for
    // 1234.5 with sig 3 this writes "1.23e+03".
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, sig - 1);
    // buf: d.ddddde[+-]xx
    digits.clear();
    const char* p = buf;
    for (; p != res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int e = 0;
    if (p != res.ptr) {
        ++p;
        if (p != res.ptr && *p == '+') ++p;
        std::from_chars(p, res.ptr, e);
    }
    // Moves from d.ddd x 10^e to 0.ddd x 10^exp10; in the example digits become "123" and exp10
    // becomes 4.
    exp10 = e + 1;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// Places the point exp10 digits in: "123" gives "1230" for exp10 4, "12" sep "3" for 2, and "0"
// sep "0123" for -1.
std::string plain_from_digits(const std::string& digits, int exp10, const std::string& sep) {
    std::string out;
    if (exp10 <= 0) {
        out = "0" + sep + std::string(std::size_t(-exp10), '0') + digits;
    } else if (std::size_t(exp10) >= digits.size()) {
        out = digits + std::string(std::size_t(exp10) - digits.size(), '0');
    } else {
        out = digits.substr(0, std::size_t(exp10)) + sep + digits.substr(std::size_t(exp10));
    }
    return out;
}
}  // namespace

// Never uses exponent notation: large or tiny values are written in full with zeros, and
// significant is clamped to 1..17.
std::string number_text(double v, int significant) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
    if (significant < 1) significant = 1;
    if (significant > 17) significant = 17;
    if (v == 0) return "0";
    std::string digits;
    int exp10 = 0;
    significant_digits(v, significant, digits, exp10);
    if (digits == "0") return "0";
    std::string body = plain_from_digits(digits, exp10, decimal_separator());
    return v < 0 ? "-" + body : body;
}

// Non-negative numbers get a space on each side and negative ones only a trailing space: " 5 " and
// "-5 ".
std::string print_number(double v, int significant) {
    std::string t = number_text(v, significant);
    if (!t.empty() && t[0] == '-') return t + " ";
    return " " + t + " ";
}

// In the mask, '0's before the point set the minimum whole digits; after it, '0' is a required
// decimal and '#' an optional one; other characters are ignored.
std::string format_mask(double v, std::string_view mask) {
    // No mask is the general format: the number as it reads ("0" for zero, never "").
    if (mask.empty() || std::isnan(v) || std::isinf(v)) return number_text(v);
    // Split the mask at its decimal point.
    std::size_t dot = mask.find('.');
    std::string_view ip = mask.substr(0, dot);
    std::string_view fp = dot == std::string_view::npos ? std::string_view{} : mask.substr(dot + 1);
    int min_int = 0;
    for (char c : ip)
        if (c == '0') ++min_int;
    int req = 0, opt = 0;
    for (char c : fp) {
        if (c == '0')
            ++req;
        else if (c == '#')
            ++opt;
    }
    int decimals = req + opt;

    // The value as it reads in decimal (shortest round trip), then rounded half away
    // from zero on those digits.
    char buf[64];
    // Fixed format without a precision gives the shortest round-trip digits, so 0.1 reads as
    // "0.1", not its full binary expansion.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    std::string s(buf, res.ptr);
    std::size_t p = s.find('.');
    std::string ipart = p == std::string::npos ? s : s.substr(0, p);
    std::string fpart = p == std::string::npos ? "" : s.substr(p + 1);
    // Only the first dropped digit decides: 3.14159 with "00.0##" keeps "141", sees '5', and
    // becomes 3.142, printed as "03.142".
    bool round_up = fpart.size() > std::size_t(decimals) && fpart[std::size_t(decimals)] >= '5';
    fpart.resize(std::size_t(decimals), '0');
    if (round_up) {
        std::string all = ipart + fpart;
        int k = int(all.size()) - 1;
        while (k >= 0) {
            if (all[std::size_t(k)] == '9') {
                all[std::size_t(k)] = '0';
                --k;
            } else {
                ++all[std::size_t(k)];
                break;
            }
        }
        // A carry out of every digit adds a leading 1: 9.96 with one decimal goes "99" to "00" and
        // then "100", giving 10.0.
        if (k < 0) all.insert(all.begin(), '1');
        ipart = all.substr(0, all.size() - std::size_t(decimals));
        fpart = all.substr(all.size() - std::size_t(decimals));
    }
    // Optional decimals drop their trailing zeros.
    while (int(fpart.size()) > req && !fpart.empty() && fpart.back() == '0') fpart.pop_back();
    // Whole part: strip leading zeros, then pad to the required digits.
    std::size_t nz = ipart.find_first_not_of('0');
    // A whole part of zero becomes empty, so 0.5 with "#.#" prints ".5", while "0.#" pads it back
    // to "0.5".
    ipart = nz == std::string::npos ? "" : ipart.substr(nz);
    if (int(ipart.size()) < min_int) ipart.insert(0, std::size_t(min_int) - ipart.size(), '0');
    // A value that rounds to zero gets no minus sign: -0.001 with "0.00" prints "0.00".
    bool zero = ipart.find_first_not_of('0') == std::string::npos &&
                fpart.find_first_not_of('0') == std::string::npos;
    std::string out = ipart;
    if (dot != std::string_view::npos && (!fpart.empty()))
        out += decimal_separator() + fpart;
    else if (dot != std::string_view::npos && req == 0 && opt > 0)
        out += decimal_separator();
    if (v < 0 && !zero) out.insert(0, "-");
    return out;
}

}  // namespace suite
