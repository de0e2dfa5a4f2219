// The main window's own layout (tool strip, status label, progress panel, 3D view and the
// two 2D views) and its caption. They act on the form the renderer draws in (its pres():
// the window's once bound, the stand-in before), so that they run headless in tests.
#pragma once
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/travail.hpp"

namespace ombrix {

// Lays the window's controls out for its size and the job's proportions.
void DIMENSIONNER_PRES(Rendu& r, const Travail& job, EtatPres& pres);
// The first 2D view over the whole 3D view (isometric, 3D cut, lathe or cut mode, or "Z"
// off), else back beside the side view; the first call only records that it was made.
void DISPOSER_PRES(Rendu& r, const Travail& job, EtatPres& pres);
// "Parlo " & " - " & NOM_PROGRAMME.
void TITRE_FENETRE(Rendu& r, const Travail& job);

}  // namespace ombrix
