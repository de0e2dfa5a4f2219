// The settings record, one for the program: what the settings file holds, the settings
// windows edit and the rest of the viewer reads. Defined once, in the state library: a
// library that does not link it cannot write it, whatever path includes this header.
//
// Its owner is the state library, with the core: the core's settings file reads and writes
// it, and the core's requests (demandes_reglages.hpp) change it for the dialogs, the main
// window and the host, which only read it. The build checks that: their sources are
// compiled once more with the record read-only (OMBRIX_REGLAGES_LUS, couches_reglages_lus in
// viewer/CMakeLists.txt), where a write does not build.
#pragma once
#include "ombrix/types_reglages.hpp"

namespace ombrix {

#ifdef OMBRIX_REGLAGES_LUS
extern const Reglages& reglages;
#else
extern Reglages reglages;
#endif

}  // namespace ombrix
