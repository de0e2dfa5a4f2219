// Number texts that depend on no setting: rounding for display, fractions, the first word
// of a text. The display units of lengths and feeds are the settings' (unites.hpp).
#pragma once
#include <string>
#include <string_view>

namespace ombrix {

// Rounds for display with fewer decimals as the value grows; above 1000, whole numbers
// and numbers too small or too large for plain decimals keep every digit.
double FORMAT_DECIMALES(double valeur);
// The same for a value held as text: "---" when empty, "" when it is not a number,
// otherwise the rounded number's text.
std::string FORMAT_DECIMALES(std::string_view valeur);

// "3/8" -> 0.375; a text without "/" is read with NUM; a zero denominator gives
// 99999 with the numerator's sign.
float VAL_FRACTION(std::string_view texte);

// The text up to its first blank, lower case (the whole text when it has no blank).
std::string PREMIER_MOT(std::string_view texte);

}  // namespace ombrix
