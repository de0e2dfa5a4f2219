// The value of a G-code word's number, for the line's reading alone.
#pragma once
#include <cstddef>
#include <string_view>

namespace ombrix::detail {

// The run of number characters of `ligne` from `pos` on, as a correctly rounded double.
double valeur_apres(std::string_view ligne, std::size_t pos);

}  // namespace ombrix::detail
