// The stock dialog's entry boxes and its own key handling.
#include "brut_interne.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/voisins.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

using namespace suite::forms;
using namespace brut_detail;

namespace {

float mm_de(const std::string& texte) { return suite::to_single(NUM(texte) * FACTEUR_UNITE); }

void change(int k) {
    EtatBrut& e = etat();
    if (e.garde_change) return;
    e.garde_change = true;
    Form& f = brut();
    suite::step([&] {
        if (f.option("opt_etau", 0).value()) {
            if (k == 6 || k == 21) {
                int autre = k == 6 ? 21 : 6;
                f.text("param", autre).set_text(f.text("param", k).text());
                MARTYR_Z = mm_de(f.text("param", 6).text());
            }
        } else if (k == 21) {
            ETAU_Z = mm_de(f.text("param", 21).text());
        }
    });
    suite::step([&] {
        if (k == 2 || k == 22) {
            f.text("param", k == 2 ? 22 : 2).set_text(f.text("param", k).text());
            job_brut().ETENDUE_Z = mm_de(f.text("param", 2).text());
        }
    });
    if (k == 20 || k == 25 || k == 26 || k == 27) RETOUR_DIALOGUE = "ok+";
    e.garde_change = false;
}

// The box's text as a plain number, the way the user's locale writes it.
void normaliser(TextBox& b) { b.set_text(suite::number_text(NUM(b.text()))); }

void touche_boite(int, int16_t& code, int16_t) {
    if (code == key::Return) {
        code = 0;
        suite::step([] { APPLIQUER_BRUT(job_brut()); });
        suite::step(AFFICHER_MARTYR);
        suite::step(IMASET);
    } else if (code == key::Escape) {
        suite::step(IMASET);
    }
}

void double_clic(int k) {
    suite::step([&] {
        TextBox& b = brut().text("param", k);
        std::string t = b.text();
        double v = SAISIE_VALEUR("", "", t);
        VALEUR_SAISIE = suite::number_text(v);
        suite::step(PASSER_EVENEMENTS);
        b.set_text(VALEUR_SAISIE);
    });
}

void touche_dialogue(int16_t& code, int16_t) {
    if (etat().saisie_en_cours) return;
    if (code == key::F1) code = 0;
    if (code == key::Escape) suite::step([] { brut().hide(); });
    suite::step(IMASET);
}

void caractere_dialogue(int16_t& a) {
    if (etat().saisie_en_cours) return;
    if (a == key::Escape) suite::step(VALIDER_BRUT);
    if (a == key::Return || a == key::Escape) a = 0;
}

void touche_relachee(int16_t& code, int16_t maj) {
    suite::step([&] { RAZ_TOUCHES(code, maj); });
    if (etat().saisie_en_cours) return;
    ETAT_TOUCHES(code);
    suite::step(IMASET);
}

}  // namespace

namespace brut_detail {

void installer_saisie(Form& f) {
    ControlArray& boites = f.array("param");
    boites.on.change = change;
    boites.on.got_focus = [](int k) {
        etat().saisie_en_cours = true;
        suite::step([&] { brut().text("param", k).select_all(); });
    };
    boites.on.lost_focus = [](int k) {
        etat().saisie_en_cours = false;
        suite::step([&] { normaliser(brut().text("param", k)); });
    };
    boites.on.key_down = touche_boite;
    boites.on.dbl_click = double_clic;
    f.on.key_down = touche_dialogue;
    f.on.key_press = caractere_dialogue;
    f.on.key_up = touche_relachee;
}

}  // namespace brut_detail

}  // namespace ombrix
