// The renderer's state, one for the program.
#pragma once
#include "ombrix/types_rendu.hpp"

namespace ombrix {

inline EtatRendu etat_rendu;

}  // namespace ombrix
