// The settings record, one for the program: what the settings file holds, the settings
// windows edit and the rest of the viewer reads.
#pragma once
#include "ombrix/types_reglages.hpp"

namespace ombrix {

inline Reglages reglages;

namespace lignes_reglages {
inline bool& design_par_defaut_ref() { return reglages.design_par_defaut; }
}  // namespace lignes_reglages

}  // namespace ombrix
