// The shared state back to its start values, struct by struct.
#include "ombrix/etat.hpp"

namespace ombrix {

void reset_etat() { reglages = {}; }

}  // namespace ombrix
