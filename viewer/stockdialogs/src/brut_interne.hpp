// What the stock dialog's source files share: the installed form and small helpers.
#pragma once
#include <string>

#include "ombrix/dialogue_brut.hpp"
#include "ombrix/travail.hpp"
#include "suite/forms.hpp"
#include "suite/guard.hpp"

namespace ombrix::brut_detail {

using suite::forms::Form;

// The stock dialog the handlers were installed on; StepError before.
Form& brut();
bool brut_installe();
// The job the dialog shows and edits, given at installation; StepError before.
Travail& job_brut();

// A box's value in millimetres: NUM of its text times FACTEUR_UNITE, in single precision.
float valeur_boite(int k);
// A Boolean of the whole-number kind (-1/0).
inline int32_t vrai(bool b) { return b ? -1 : 0; }

// The attachments of each concern, run by installer_dialogue_brut.
void installer_bridage(Form& f);
void installer_saisie(Form& f);
void installer_grille(Form& f);

// Dialog state that lives as long as the dialog.
struct EtatBrut {
    bool saisie_en_cours = false;
    bool garde_change = false;
};
EtatBrut& etat();

// The main window is ready (its start-up steps are over).
bool fenetre_prete();

}  // namespace ombrix::brut_detail
