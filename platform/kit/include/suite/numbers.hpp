// Numbers as the suite's programs hold them: 16- and 32-bit whole numbers rounded
// half to even, the classic Val parse, display masks and locale-aware number text.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace suite {

// Raised when a value does not fit the whole-number type it is converted to.
struct OverflowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Round half to even (2.5 -> 2, 3.5 -> 4) into a 16-bit Integer; throws OverflowError
// when the rounded value does not fit or is not a number.
int16_t to_int16(double v);
// Same into a 32-bit Long.
int32_t to_int32(double v);
// Single precision as the originals' Single: round to float, overflow is an error.
float to_single(double v);

// Booleans stored in whole numbers: -1 true, 0 false.
constexpr int16_t vb_bool(bool b) { return b ? -1 : 0; }

// The classic Val: blanks, tabs and line feeds anywhere are skipped; an optional sign,
// digits, "." and digits, an exponent with E or D; "&H" and "&O" prefixes read hex
// and octal. Reading stops at the first character that cannot continue the number;
// no digit gives 0. Only "." is a decimal point.
double val(std::string_view text);
// strtod in the C locale: "." is the decimal point whatever the process locale says.
double c_strtod(const char* text, char** end);

// The decimal separator of the user's locale (from LC_ALL, LC_NUMERIC or LANG),
// looked up without changing the process's C locale. Cached; see reset_locale_cache.
const std::string& decimal_separator();
// Forget the cached separator (after a test changes the environment), or force one.
void reset_locale_cache();
void set_decimal_separator_override(std::string_view sep);  // empty: no override
// A number written with a point (a design text such as "0.01"), as the user writes it:
// the point becomes the user's decimal separator.
std::string user_decimal(std::string_view point_text);

// Value as text with at most `significant` significant digits, no trailing zeros,
// never in exponent form, the user's decimal separator, "-" for negatives.
std::string number_text(double v, int significant = 15);
// A Single as text: at most 7 significant digits.
inline std::string single_text(float v) { return number_text(v, 7); }
// A number as a settings line writes it: sign position (blank or "-"), the value,
// one trailing blank ("-40 ", " 2,5 ", " 0 ").
std::string print_number(double v, int significant = 15);
inline std::string print_single(float v) { return print_number(v, 7); }

// Display masks: "0", "0.0", "0.00", "0.0#", "0.0###", "###0.0" and the like.
// '0' is a required digit, '#' an optional one; "." stands for the user's decimal
// separator. Rounds half away from zero on the value as it reads in decimal. An empty
// mask gives number_text(v).
std::string format_mask(double v, std::string_view mask);

}  // namespace suite
