// The settings record, and the shared state back to its start values, struct by struct.
#include "ombrix/etat.hpp"

namespace ombrix {

Reglages reglages;

void reset_etat() { reglages = {}; }

}  // namespace ombrix
