// Output pins and output functions, input functions, and the filling of their lists.
#include <array>
#include <cmath>

#include "lpt_interne.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {

// Pin-signal entries: the short list is entries 0 to 10.
constexpr std::array<const char*, 15> kSignaux = {"---",   "DIR x",  "PUL X",  "DIR y",  "PUL Y",
                                                  "DIR z", "PUL Z",  "DIR a",  "PUL A",  "DIR c",
                                                  "PUL C", "OUT7 0", "OUT8 1", "OUT9 2", "OUT10 3"};

// Rows 0–5 and 13–18 are the pin lines that take signal entries; the other rows take output
// choices.
bool ligne_de_broche(int i) { return (i >= 0 && i <= 5) || (i >= 13 && i <= 18); }

}  // namespace

// The current selections of the 20 input and 8 output lists are kept (-1 where a read fails), the
// lists are emptied and refilled, then the selections are put back. Rows 0–5, 13 and 14 get all 15
// signals; rows 15–18 get only entries 0 to 10.
void DialogueLpt::REMPLIR_LISTES_BROCHES() {
    using namespace lpt;
    Form& f = forme();
    std::array<int, 20> in_avant{};
    std::array<int, 8> out_avant{};
    in_avant.fill(-1);
    out_avant.fill(-1);
    for (int i = 0; i <= 19; ++i)
        suite::step([&] {
            auto& l = f.combo("in_pin", i);
            in_avant[std::size_t(i)] = l.list_index();
            l.clear();
        });
    for (int i = 0; i <= 7; ++i)
        suite::step([&] {
            auto& l = f.combo("out_pin", i);
            out_avant[std::size_t(i)] = l.list_index();
            l.clear();
        });
    for (int i = 0; i <= 18; ++i) {
        if (!ligne_de_broche(i)) continue;
        suite::step([&] {
            auto& l = f.combo("in_pin", i);
            int fin = (i <= 5 || i == 13 || i == 14) ? 14 : 10;
            for (int k = 0; k <= fin; ++k) l.add_item(kSignaux[std::size_t(k)]);
        });
    }
    bool master = false;
    suite::step([&] { master = f.check("opt_master").checked(); });
    // Each row gets TXT(1802) and then OUT1 to OUT10. With opt_master checked, entries 8 to 10
    // instead end with the character whose code is n + 57.
    for (int i : {6, 7, 8, 9, 10, 11, 12, 19})
        suite::step([&] {
            auto& l = f.combo("in_pin", i);
            l.add_item(TXT(1802));
            for (int n = 1; n <= 10; ++n) {
                if (master && n >= 8)
                    l.add_item(std::string("OUT") + char(n + 57));
                else
                    l.add_item("OUT" + std::to_string(n));
            }
        });
    // Each output list ends up with 12 entries: TXT(1802), "IN 1" to "IN 10", then "---".
    for (int i = 0; i <= 7; ++i)
        suite::step([&] {
            auto& l = f.combo("out_pin", i);
            l.add_item(TXT(1802));
            for (int n = 1; n <= 10; ++n) l.add_item("IN " + std::to_string(n));
            l.add_item("---");
        });
    // Row 12 gets a trailing "---" entry that the other output-choice rows lack.
    suite::step([&] { f.combo("in_pin", 12).add_item("---"); });
    // Putting the selections back raises the lists' reactions where they change.
    for (int i = 0; i <= 7; ++i)
        suite::step([&] { f.combo("out_pin", i).set_list_index(out_avant[std::size_t(i)]); });
    for (int i = 0; i <= 19; ++i)
        suite::step([&] { f.combo("in_pin", i).set_list_index(in_avant[std::size_t(i)]); });
    // The refresh comes last, once every list holds its entries and its selection again.
    suite::step([this] { RAFRAICHIR_LPT(); });
}

namespace lpt {

namespace {

// The output mode is the config form's L_mode value, truncated to an int.
int mode_sortie(DialogueLpt& d) {
    return int(controles::valeur(d.fenetre().formes(), "config", "L_mode"));
}

// For row 8, etic 18 and param 24 show only when the pin is assigned and the output mode is
// neither 2 nor 3. Any index above 0 counts as chosen. Only rows 6 and 8 send sortie_broche; rows
// 7, 11 and 12 only enable their fields. Every click ends with a refresh.
void clic_broche(DialogueLpt& d, int i) {
    Form& f = d.forme();
    if (i == 8)
        suite::step([&] {
            int m = mode_sortie(d);
            bool voir = assignee(f, "in_pin", 8) && m != 2 && m != 3;
            f.control("etic", 18).set_visible(voir);
            f.control("param", 24).set_visible(voir);
        });
    int k = -1;
    suite::step([&] { k = f.combo("in_pin", i).list_index(); });
    bool oui = k > 0;
    suite::step([&] {
        switch (i) {
            case 6:
                demandes::sortie_broche(6, k);
                f.control("persoTXT3").set_enabled(oui);
                break;
            case 7: f.control("persoTXT1").set_enabled(oui); break;
            case 8: demandes::sortie_broche(8, k); break;
            case 11: f.control("persoTXT2").set_enabled(oui); break;
            case 12:
                f.control("personoalim").set_enabled(oui);
                f.control("persoalim").set_enabled(oui);
                break;
            default: break;
        }
    });
    suite::step([&d] { d.RAFRAICHIR_LPT(); });
}

// The box is read two ways: checked() enables the two power fields, and value() != 0 enables input
// labels 14 and 15. Both are read before any step runs.
void clic_alim(Form& f) {
    bool on = f.check("opt_alim").checked();
    bool etat = f.check("opt_alim").value() != 0;
    suite::step([&] { f.control("personoalim").set_enabled(on); });
    suite::step([&] { f.control("persoalim").set_enabled(on); });
    suite::step([&] { f.control("in_etic", 14).set_enabled(etat); });
    suite::step([&] { f.control("in_etic", 15).set_enabled(etat); });
}

}  // namespace

void installer_broches(DialogueLpt& d) {
    Form& f = d.forme();
    f.array("in_pin").on.click = [&d](int i) { clic_broche(d, i); };
    f.array("in_inv").on.click = [](int) {};  // the box's own state is the setting
    f.check("opt_alim").on.click = [&f] { clic_alim(f); };
    // OUTGEN button 3 puts all twelve pin lines back to entry 0, and each change raises that
    // list's reaction.
    f.array("OUTGEN").on.click = [&f](int i) {
        if (i != 3) return;
        for (int r : {0, 1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18})
            suite::step([&] { f.combo("in_pin", r).set_list_index(0); });
    };
}

void installer_entrees(DialogueLpt& d) {
    Form& f = d.forme();
    // Output list 4 asks for the lists to be rebuilt only while DIALOGUE_OUVERT is nonzero. Every
    // output list then refreshes.
    f.array("out_pin").on.click = [&d](int i) {
        if (i == 4 && d.fenetre().etat().DIALOGUE_OUVERT != 0)
            d.fenetre().demander(Demande::listes_a_refaire);
        suite::step([&d] { d.RAFRAICHIR_LPT(); });
    };
    f.array("out_inv").on.click = [](int) {};
    f.button("aucune").on.click = [&f] {
        for (int i = 0; i <= 7; ++i) suite::step([&] { f.combo("out_pin", i).set_list_index(0); });
    };
    f.label("e_IN").on.click = [&f] { f.label("e_IN").set_caption("---"); };
}

}  // namespace lpt
}  // namespace ombrix
