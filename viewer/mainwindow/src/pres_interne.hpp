// What the main window's source files share among themselves.
#pragma once
#include <functional>
#include <string>

#include "suite/guard.hpp"

namespace ombrix {

// The program folder as a text (CHEMIN_APPLI).
std::string CHEMIN_APPLI();
// Runs f with the toolbar's click handlers silenced: the window sets button values
// that only show a state.
void sans_clic(const std::function<void()>& f);
bool clic_silencieux();
// A 3D rebuild was asked before the view's GL context existed: it runs once it does.
void attendre_contexte_gl();

}  // namespace ombrix
