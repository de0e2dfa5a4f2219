// What the stock dialog's source files share: small helpers and the attachments of each
// concern.
#pragma once
#include <string>

#include "ombrix/dialogue_brut.hpp"
#include "ombrix/travail.hpp"
#include "suite/forms.hpp"
#include "suite/guard.hpp"

namespace ombrix::brut_detail {

using suite::forms::Form;

// A box's value in millimetres: NUM of its text times FACTEUR_UNITE, in single precision.
float valeur_boite(Form& f, int k);
// A Boolean of the whole-number kind (-1/0).
inline int32_t vrai(bool b) { return b ? -1 : 0; }

// The attachments of each concern, run when the dialog is made.
void installer_bridage(DialogueBrut& d);
void installer_saisie(DialogueBrut& d);
void installer_grille(DialogueBrut& d);

// The main window is ready (its start-up steps are over).
bool fenetre_prete(ServicesFenetre& fenetre);

}  // namespace ombrix::brut_detail
