// What the main window's source files share among themselves.
#pragma once
#include <string>

#include "suite/guard.hpp"

namespace ombrix {

// What the window makes of a path by its extension, in any case: a machining file
// (".upa"), the marker that names its sibling ".upa" file (".upa_"), a G-code program as
// the command line names one (".iso"), or another file.
enum class GenreFichier { Usinage, MarqueurUsinage, Iso, Autre };
GenreFichier genre_fichier(const std::string& chemin);

// The program folder as a text (CHEMIN_APPLI).
std::string CHEMIN_APPLI();

}  // namespace ombrix
