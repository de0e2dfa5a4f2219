// The tool-gauge grid of lathe jobs and its edit box TT. Nothing reads the cells: they
// live as long as the dialog.
#include "brut_interne.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/voisins.hpp"

namespace ombrix {

using namespace suite::forms;
using namespace brut_detail;

namespace {

FlexGrid& grille(Form& f) { return f.grid("GRILL"); }
TextBox& tt(Form& f) { return f.text("TT"); }

// Only columns 1 and 2 are copied into TT; a click in any other column leaves TT and the focus as
// they are.
void clic_cellule(Form& f) {
    suite::step([&] {
        int c = grille(f).col();
        if (c == 1 || c == 2) {
            tt(f).set_text(grille(f).text());
            tt(f).set_focus();
        }
    });
}

void tt_change(DialogueBrut& d) {
    Form& f = d.forme();
    suite::step([&] {
        int c = grille(f).col();
        // Column 1 is always written back. Column 2 is written back only on lathe jobs, so on
        // other jobs an edit to column 2 shows in TT but the cell keeps its text.
        if (c == 1 || (d.travail().MODE_TOUR && c == 2)) grille(f).set_text(tt(f).text());
    });
}

// Each of the two forms is switched in its own step, so a failure on pres still lets the dialog
// change.
void fenetres_actives(DialogueBrut& d, bool oui) {
    suite::step([&] { d.fenetre().formes().pres().set_enabled(oui); });
    suite::step([&] { d.forme().set_enabled(oui); });
}

// Rows start at 1. Return moves right, and past the last column it goes to column 1 of the next
// row; Down goes to the next row in the same column; both wrap from the last row to row 1. Example
// with 5 rows and 3 columns: Return at row 4, column 2 goes to row 1, column 1. Up wraps from row
// 1 to row 4.
void deplacer(Form& f, int16_t& code) {
    FlexGrid& g = grille(f);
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
    // The key is cleared even for Left and Right, which move nothing. The selection then shrinks
    // to the current cell, and TT shows that cell's text.
    code = 0;
    g.set_row_sel(g.row());
    g.set_col_sel(g.col());
    tt(f).set_text(g.text());
}

void tt_touche(DialogueBrut& d, int16_t& code) {
    Form& f = d.forme();
    fenetres_actives(d, false);
    if (code == key::Return || code == key::Down || code == key::Up || code == key::Left ||
        code == key::Right) {
        // On jobs that are not lathe jobs, the key is not cleared and the cell does not move; only
        // TT's text is selected.
        if (d.travail().MODE_TOUR) suite::step([&] { deplacer(f, code); });
        suite::step([&] { tt(f).select_all(); });
    }
    fenetres_actives(d, true);
}

}  // namespace

namespace brut_detail {

// The handlers keep references to d and its form, so the dialog must stay where it was made for as
// long as they can fire.
void installer_grille(DialogueBrut& d) {
    Form& f = d.forme();
    f.grid("GRILL").on.click = [&f] { clic_cellule(f); };
    TextBox& t = f.text("TT");
    t.on.got_focus = [&f] { suite::step([&] { tt(f).select_all(); }); };
    t.on.change = [&d] { tt_change(d); };
    t.on.key_down = [&d](int16_t& code, int16_t) { tt_touche(d, code); };
    t.on.key_press = [](int16_t& a) {
        if (a == key::Return || a == key::Escape) a = 0;
    };
}

}  // namespace brut_detail

}  // namespace ombrix
