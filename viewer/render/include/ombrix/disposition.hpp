// The main window's layout (tool strip, status label, progress panel, 3D view and the
// two 2D views), its caption, status texts, dialog centring, the lettering font and
// the 2D views' background.
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/travail.hpp"
#include "suite/forms.hpp"

namespace ombrix {

void DIMENSIONNER_PRES(const Travail& job);
// The first 2D view over the whole 3D view (isometric, 3D cut, lathe or cut mode, or "Z"
// off), else back beside the side view; the first call only records that it was made.
void DISPOSER_PRES(const Travail& job);
// "Parlo " & " - " & NOM_PROGRAMME.
void TITRE_FENETRE(const Travail& job);
void AFF_STATUT(const std::string& texte);
// The dialog's centre on the main window's centre; its size is kept.
void CENTRER_SUR_PRES(suite::forms::Form& dialogue);
// The lettering font of "Police sérigraphie" for the window and its labels, panels and
// buttons (but "+" and "-", and controls tagged 1 or 20).
void APPLIQUER_POLICE(suite::forms::Form& fenetre);
void FOND_VUES_2D(int16_t drapeau);

// Width of the primary display in twips, as the windowing system reports it.
double largeur_ecran_twips();

}  // namespace ombrix
