/*
 * Decodes the scrambled numeric fields of machining files with the three values of a UpaCode:
 * built-in ones, overridden key by key from a settings file, and cached in g_code. The cache fills
 * at the first upa_code() call and stays until set_upa_code replaces it or reload_upa_code empties
 * it, so the next call reads the file again. Decoding subtracts the key digit times the
 * multiplier, XORs with the mask, subtracts the constant and then applies the sign character.
 */
#include "suite/upa_code.hpp"

#include <cctype>
#include <charconv>
#include <optional>
#include <string>

#include "suite/guard.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace suite {

namespace {
std::optional<UpaCode> g_code;

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::optional<int64_t> parse_integer(std::string_view s) {
    s = trim(s);
    bool neg = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        neg = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    // Needs a character after "0x", so a bare "0x" stays decimal and then fails on the "x";
    // "-0x10" gives -16.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    int64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // An empty string or a lone sign gives nothing, and so does any trailing character from_chars
    // did not consume.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return neg ? -v : v;
}
}  // namespace

UpaCode upa_code_builtin() { return UpaCode{1234567, 0x05A5C3E1u, 7654321}; }

UpaCode read_upa_code(const std::filesystem::path& file) {
    UpaCode code = upa_code_builtin();
    auto lines = read_text_lines(file);
    if (!lines) return code;
    for (const std::string& raw : *lines) {
        std::string_view line = raw;
        if (auto c = line.find_first_of(";#"); c != std::string_view::npos)
            line = line.substr(0, c);
        auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string key(trim(line.substr(0, eq)));
        for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        auto v = parse_integer(line.substr(eq + 1));
        if (!v) continue;
        // An out-of-range value is ignored and the earlier value stays; mask accepts negatives, so
        // "mask=-1" wraps to 0xFFFFFFFF. A later line for the same key wins.
        if (key == "multiplier" && *v >= INT32_MIN && *v <= INT32_MAX)
            code.multiplier = static_cast<int32_t>(*v);
        else if (key == "mask" && *v >= INT32_MIN && *v <= int64_t(UINT32_MAX))
            code.mask = static_cast<uint32_t>(*v);
        else if (key == "constant" && *v >= INT32_MIN && *v <= INT32_MAX)
            code.constant = static_cast<int32_t>(*v);
    }
    return code;
}

const UpaCode& upa_code() {
    if (!g_code) g_code = read_upa_code(suite_path("SYSTEM\\CODE_UPA.SET"));
    return *g_code;
}

void set_upa_code(const UpaCode& code) { g_code = code; }
void reload_upa_code() { g_code.reset(); }

int32_t decode_upa_number(std::string_view field, const UpaCode& code) {
    if (field.empty()) throw StepError("empty scrambled field");
    const unsigned char first = static_cast<unsigned char>(field[0]);
    const int64_t key = std::isdigit(first) ? first - '0' : 0;
    // Characters 2 to 10 form the magnitude: the key digit and the unused character are skipped,
    // and in a 12-character field the sign character is left out.
    std::string_view digits = field.size() > 2 ? trim(field.substr(2, 9)) : std::string_view{};
    if (digits.empty()) throw StepError("scrambled field without magnitude");
    int64_t magnitude = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            throw StepError("scrambled magnitude is not a number");
        magnitude = magnitude * 10 + (c - '0');
    }
    // With multiplier 1, mask 0 and constant -2147483647, "0x999999999A" has key 0 and magnitude
    // 999999999, so d and x are 999999999 and v is 3147483646, past INT32_MAX, which throws below.
    const int64_t d = magnitude - key * int64_t(code.multiplier);
    if (d < INT32_MIN || d > INT32_MAX) throw OverflowError("scrambled field out of range");
    const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(d) ^ code.mask);
    int64_t v = int64_t(x) - code.constant;
    if (field.back() == '-') v = -v;
    if (v < INT32_MIN || v > INT32_MAX) throw OverflowError("scrambled field out of range");
    return static_cast<int32_t>(v);
}

}  // namespace suite
