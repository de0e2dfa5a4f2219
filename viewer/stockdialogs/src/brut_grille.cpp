// The tool-gauge grid of lathe jobs and its edit box TT. Nothing reads the cells: they
// live as long as the dialog.
#include "brut_interne.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/voisins.hpp"

namespace ombrix {

using namespace suite::forms;
using namespace brut_detail;

namespace {

FlexGrid& grille() { return brut().grid("GRILL"); }
TextBox& tt() { return brut().text("TT"); }

void clic_cellule() {
    suite::step([] {
        int c = grille().col();
        if (c == 1 || c == 2) {
            tt().set_text(grille().text());
            tt().set_focus();
        }
    });
}

void tt_change() {
    suite::step([] {
        int c = grille().col();
        if (c == 1 || (job_brut().MODE_TOUR && c == 2)) grille().set_text(tt().text());
    });
}

void fenetres_actives(bool oui) {
    suite::step([&] { fenetres::forme("PRES").set_enabled(oui); });
    suite::step([&] { brut().set_enabled(oui); });
}

void deplacer(int16_t& code) {
    FlexGrid& g = grille();
    const int derniere_ligne = g.rows() - 1, derniere_colonne = g.cols() - 1;
    if (code == key::Return || code == key::Down) {
        if (code == key::Return && g.col() < derniere_colonne) {
            g.set_col(g.col() + 1);
        } else {
            if (code == key::Return) g.set_col(1);
            g.set_row(g.row() < derniere_ligne ? g.row() + 1 : 1);
        }
    } else if (code == key::Up) {
        g.set_row(g.row() > 1 ? g.row() - 1 : derniere_ligne);
    }
    code = 0;
    g.set_row_sel(g.row());
    g.set_col_sel(g.col());
    tt().set_text(g.text());
}

void tt_touche(int16_t& code, int16_t) {
    fenetres_actives(false);
    if (code == key::Return || code == key::Down || code == key::Up || code == key::Left ||
        code == key::Right) {
        if (job_brut().MODE_TOUR) suite::step([&] { deplacer(code); });
        suite::step([] { tt().select_all(); });
    }
    fenetres_actives(true);
}

}  // namespace

namespace brut_detail {

void installer_grille(Form& f) {
    f.grid("GRILL").on.click = clic_cellule;
    TextBox& t = f.text("TT");
    t.on.got_focus = [] { suite::step([] { tt().select_all(); }); };
    t.on.change = tt_change;
    t.on.key_down = tt_touche;
    t.on.key_press = [](int16_t& a) {
        if (a == key::Return || a == key::Escape) a = 0;
    };
}

}  // namespace brut_detail

}  // namespace ombrix
