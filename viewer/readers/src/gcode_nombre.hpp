// The value of a G-code word's number, for the line's reading alone.
#pragma once
#include <cstddef>
#include <string_view>

namespace ombrix::detail {

// The run of number characters of `ligne` from `pos` on, as a correctly rounded double.
double valeur_apres(std::string_view ligne, std::size_t pos);
// The same; a value that close to half-way between two doubles that it is converted from all
// its digits adds to `lents` its digits and kLenteFixe: what that costs beyond reading them.
double valeur_apres(std::string_view ligne, std::size_t pos, std::size_t& lents);
inline constexpr std::size_t kLenteFixe = 36;

}  // namespace ombrix::detail
