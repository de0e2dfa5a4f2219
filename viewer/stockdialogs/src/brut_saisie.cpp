// The stock dialog's entry boxes and its own key handling.
#include "brut_interne.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/voisins.hpp"
#include "ombrix/brut.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

using namespace suite::forms;
using namespace brut_detail;

namespace {

float mm_de(const std::string& texte) {
    return suite::to_single(NUM(texte) * reglages.FACTEUR_UNITE);
}

// Box pairs copy each other's text here, and set_text on the partner fires change again for that
// box. garde_change makes that nested call return at once, so the copy is not echoed back into the
// box being typed in; the flag is cleared only at the end.
void change(DialogueBrut& d, int k) {
    DialogueBrut::Etat& e = d.etat();
    if (e.garde_change) return;
    e.garde_change = true;
    Form& f = d.forme();
    suite::step([&] {
        // With option 0 of opt_etau set, boxes 6 and 21 mirror each other, and the request always
        // goes out for box 6. For example, typing "50" in box 21 copies "50" into box 6 and sends
        // boite_brut(6, 50 times FACTEUR_UNITE). With the option clear, only box 21 sends its own
        // value.
        if (f.option("opt_etau", 0).value()) {
            if (k == 6 || k == 21) {
                int autre = k == 6 ? 21 : 6;
                f.text("param", autre).set_text(f.text("param", k).text());
                demandes::boite_brut(6, mm_de(f.text("param", 6).text()));
            }
        } else if (k == 21) {
            demandes::boite_brut(21, mm_de(f.text("param", 21).text()));
        }
    });
    suite::step([&] {
        // Boxes 2 and 22 always mirror each other. ETENDUE_Z is read from box 2 after the copy, so
        // it gets the same value whichever box was edited.
        if (k == 2 || k == 22) {
            f.text("param", k == 2 ? 22 : 2).set_text(f.text("param", k).text());
            d.travail().ETENDUE_Z = mm_de(f.text("param", 2).text());
        }
    });
    // Edits to these four boxes make the dialog answer ok_relire rather than plain ok when it is
    // validated.
    if (k == 20 || k == 25 || k == 26 || k == 27) e.retour = RetourDialogue::ok_relire;
    e.garde_change = false;
}

// The box's text as a plain number, the way the user's locale writes it.
void normaliser(TextBox& b) { b.set_text(suite::number_text(NUM(b.text()))); }

// Return is swallowed by setting code to 0, then the stock is applied, shown and IMASET runs, in
// that order. Escape keeps its code and only runs IMASET.
void touche_boite(DialogueBrut& d, int16_t& code) {
    if (code == key::Return) {
        code = 0;
        suite::step([&] { APPLIQUER_BRUT(d.fenetre().formes(), d.travail()); });
        suite::step([&] { d.AFFICHER_MARTYR(); });
        suite::step([&] { d.IMASET(); });
    } else if (code == key::Escape) {
        suite::step([&] { d.IMASET(); });
    }
}

// The box's text goes through the value prompt and comes back as a plain number. The prompt
// answers with that text, which becomes the dialog's answer: an "ok+" given before is lost,
// and "&Poursuivre" then answers "ok".
void double_clic(DialogueBrut& d, int k) {
    suite::step([&] {
        TextBox& b = d.forme().text("param", k);
        std::string t = b.text();
        double v = d.fenetre().saisie_valeur("", "", t);
        d.etat().retour = t == "ok"    ? RetourDialogue::ok
                          : t == "ok+" ? RetourDialogue::ok_relire
                                       : RetourDialogue::aucun;
        // The value is formatted before pending events are passed, and only then written into the
        // box.
        const std::string valeur = suite::number_text(v);
        suite::step([&] { PASSER_EVENEMENTS(d.fenetre().etat_rendu()); });
        b.set_text(valeur);
    });
}

// While a box has focus (saisie_en_cours, set by the boxes' got_focus), the form ignores key-down
// entirely. Otherwise F1 is swallowed, Escape hides the form, and IMASET follows every key.
void touche_dialogue(DialogueBrut& d, int16_t& code) {
    if (d.saisie_en_cours()) return;
    if (code == key::F1) code = 0;
    if (code == key::Escape) suite::step([&] { d.forme().hide(); });
    suite::step([&] { d.IMASET(); });
}

// Escape arriving as a character validates the whole dialog, and VALIDER_BRUT also hides it.
// Return and Escape are then cleared so nothing else reacts to them.
void caractere_dialogue(DialogueBrut& d, int16_t& a) {
    if (d.saisie_en_cours()) return;
    if (a == key::Escape) suite::step([&] { d.VALIDER_BRUT(); });
    if (a == key::Return || a == key::Escape) a = 0;
}

// The main window's key-up handler runs first, even during entry in a box; key-state tracking and
// IMASET run only outside entry.
void touche_relachee(DialogueBrut& d, int16_t& code, int16_t maj) {
    suite::step([&] { d.fenetre().touche_relachee(code, maj); });
    if (d.saisie_en_cours()) return;
    ETAT_TOUCHES(code);
    suite::step([&] { d.IMASET(); });
}

}  // namespace

namespace brut_detail {

// Every handler captures d by reference, so d must outlive the form's events. got_focus and
// lost_focus keep saisie_en_cours up to date for the three form-level handlers, and leaving a box
// rewrites its text as a plain number.
void installer_saisie(DialogueBrut& d) {
    Form& f = d.forme();
    ControlArray& boites = f.array("param");
    boites.on.change = [&d](int k) { change(d, k); };
    boites.on.got_focus = [&d](int k) {
        d.etat().saisie_en_cours = true;
        suite::step([&] { d.forme().text("param", k).select_all(); });
    };
    boites.on.lost_focus = [&d](int k) {
        d.etat().saisie_en_cours = false;
        suite::step([&] { normaliser(d.forme().text("param", k)); });
    };
    boites.on.key_down = [&d](int, int16_t& code, int16_t) { touche_boite(d, code); };
    boites.on.dbl_click = [&d](int k) { double_clic(d, k); };
    f.on.key_down = [&d](int16_t& code, int16_t) { touche_dialogue(d, code); };
    f.on.key_press = [&d](int16_t& a) { caractere_dialogue(d, a); };
    f.on.key_up = [&d](int16_t& code, int16_t maj) { touche_relachee(d, code, maj); };
}

}  // namespace brut_detail

}  // namespace ombrix
