// The stock and clamping dialog "BRUT": its control model with the behaviour attached to
// it, its layout refresh and the operations other windows call.
#pragma once
#include <memory>
#include <string>

#include "ombrix/etat_dialogue_brut.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"

namespace ombrix {

// The window's stock dialog. It shows and edits the extents, the revolution mode and the
// polar centre of the job the window shows. Made once the catalogue is open (its captions
// come from it), by the window that owns it; while it lives, its model is the window's
// stock form that the settings record reads and writes.
class DialogueBrut {
public:
    explicit DialogueBrut(ServicesFenetre& fenetre);
    ~DialogueBrut();
    // The handlers hold this object: it stays where it was made.
    DialogueBrut(const DialogueBrut&) = delete;
    DialogueBrut& operator=(const DialogueBrut&) = delete;

    suite::forms::Form& forme() { return *forme_; }
    Travail& travail() { return job_; }
    ServicesFenetre& fenetre() { return fenetre_; }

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
    // Shown modally; its answer once hidden.
    RetourDialogue montrer_modal();
    // The picture of the origin arrangement in ima_opom (plate or vice, stock, origins).
    void DESSINER_OPOM();

    // What the handlers share while the dialog lives.
    struct Etat {
        bool saisie_en_cours = false;  // a box param(k) has the focus
        bool garde_change = false;
        // The answer: emptied when the dialog is shown or made active and by "&Annuler";
        // "ok+" (ok_relire) after a change that asks for the work file to be read again.
        RetourDialogue retour = RetourDialogue::aucun;
    };
    Etat& etat() { return etat_; }
    // A box param(k) has the focus: the dialog's key handling stands aside.
    bool saisie_en_cours() const { return etat_.saisie_en_cours; }

private:
    std::unique_ptr<suite::forms::Form> forme_;
    ServicesFenetre& fenetre_;
    Travail& job_;
    Etat etat_;
};

// The interpreter's dialogs with the window's stock dialog: "JAUGE" lays it out (ENEB)
// and shows it; the other settings windows are its window's models. Until a stock dialog
// is given, none can run.
class DialoguesAvecBrut : public fenetres::DialoguesFormes {
public:
    void installer(DialogueBrut* brut) {
        brut_ = brut;
        lier(brut ? &brut->fenetre().formes() : nullptr);
    }
    RetourDialogue montrer_modal(const std::string& form) override;
    void eneb() override;

private:
    DialogueBrut* brut_ = nullptr;
};

// The fifth axis is a second Z axis for a cutter (port dialog: five axes and "Z2").
bool axe_z2(controles::Source& c);

}  // namespace ombrix
