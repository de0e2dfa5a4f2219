// What the drawing code and the dialogs do to the main window's form: its status text,
// dialog centring, the lettering font and the 2D views' background. The window's layout
// and caption are the window's own (ombrix/disposition_pres.hpp).
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/pres_rendu.hpp"
#include "ombrix/travail.hpp"
#include "suite/forms.hpp"

namespace ombrix {

void AFF_STATUT(Rendu& r, const std::string& texte);
// The dialog's centre on the main window's centre; its size is kept.
void CENTRER_SUR_PRES(Rendu& r, suite::forms::Form& dialogue);
// The lettering font of "Police sérigraphie" (the settings dialog `config`) for the window
// and its labels, panels and buttons (but "+" and "-", and controls tagged 1 or 20).
void APPLIQUER_POLICE(suite::forms::Form& fenetre, suite::forms::Form& config);
void FOND_VUES_2D(Rendu& r, int16_t drapeau);

// Width of the primary display in twips, as the windowing system reports it.
double largeur_ecran_twips();

}  // namespace ombrix
