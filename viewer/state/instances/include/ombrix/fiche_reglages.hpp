// The settings record, one for the program: what the settings file holds, the settings
// windows edit and the rest of the viewer reads. Defined once, in the state library: a
// library that does not link it cannot write it, whatever path includes this header.
#pragma once
#include "ombrix/types_reglages.hpp"

namespace ombrix {

extern Reglages reglages;

}  // namespace ombrix
