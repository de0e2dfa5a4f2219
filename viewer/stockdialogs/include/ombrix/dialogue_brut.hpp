// The stock and clamping dialog "BRUT": the behaviour attached to its control model
// (fenetres::Brut()), its layout refresh and the operations other windows call.
#pragma once
#include "ombrix/etat_dialogue_brut.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "suite/forms.hpp"

namespace ombrix {

// Completes the stock dialog's model (once): the controls the settings record does not
// hold, its loading steps, and every handler of the dialog. Call after
// charger_fenetres_reglages(). The dialog shows and edits the extents, the revolution
// mode and the polar centre of `job`, the job the main window shows.
void lier_dialogue_brut(Travail& job);
// The same on a given model (tests build their own).
void installer_dialogue_brut(suite::forms::Form& brut, Travail& job);

// The interpreter's dialogs with ENEB as the layout that "JAUGE" runs before showing
// the stock dialog.
class DialoguesAvecBrut : public fenetres::DialoguesFormes {
public:
    void eneb() override;
};

// Layout refresh: fills the boxes from the stored values and decides what is shown,
// editable, italic and captioned for the loaded job and the machine configuration.
void ENEB();
// Font weight and enabled state of the origin boxes of the chosen clamping mode.
void BOLD();
// Focus back to the origin picture, so that keys reach the dialog's own handling.
void IMASET();
// Clamping height and Z travel left, from Z_PIECE and the stored travel.
void AFFICHER_MARTYR();
// The "&Poursuivre" action: stores the boxes, applies and saves, answers "ok"/"ok+".
void VALIDER_BRUT();

// A box param(k) has the focus: the dialog's key handling stands aside.
bool saisie_en_cours();
// The fifth axis is a second Z axis for a cutter (port dialog: five axes and "Z2").
bool axe_z2();

// The picture of the origin arrangement in ima_opom (plate or vice, stock, origins).
void DESSINER_OPOM();

}  // namespace ombrix
