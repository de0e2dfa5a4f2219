// The number boxes param(k): what a change of text does at once, the duplication fill
// buttons and total, and the cutter blades' offsets.
#include <algorithm>
#include <cmath>

#include "config_interne.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/axes.hpp"
#include "ombrix/config_dialogue.hpp"
#include "ombrix/demandes_config.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/voisins.hpp"
#include "suite/numbers.hpp"

namespace ombrix::config {

using namespace suite::forms;

namespace {

// True for boxes 0 to 3, 5 to 8, 29 to 37 and 62; a change in any of them asks the window to
// redraw on return. For example, i = 4 gives false and i = 30 gives true.
bool redessine(int i) {
    return (i >= 0 && i <= 3) || (i >= 5 && i <= 8) || (i >= 29 && i <= 37) || i == 62;
}

// Runs on every change of text in any param box. Whatever box changed, it first sets the table
// margin to 0.8 and resends the smoothing factor read from box 61; only then does the work for
// that box.
void changement(DialogueConfig& d, int i) {
    Form& f = d.forme();
    changer_vues(d.fenetre(), [](ChoixVues& c) { c.MARGE_TABLE = 0.8f; });
    suite::step([&] {
        // to_int16 takes the number read from box 61, so a value outside the 16-bit range is never
        // sent as a smoothing factor.
        int16_t v = suite::to_int16(NUM(texte(f, "param", 61)));
        demandes::choix_config(demandes::ChoixConfig::facteur_lissage, v);
    });
    if (redessine(i)) d.fenetre().demander(Demande::redessin_au_retour);
    // XYZA(0) to XYZA(4) and Opt_INV_xyz stay enabled only while box 58 is empty; typing any text
    // there disables all six.
    if (i == 58) {
        bool libre = texte(f, "param", 58).empty();
        for (int k = 0; k <= 4; ++k) activer(f, "XYZA", k, libre);
        activer(f, "Opt_INV_xyz", libre);
    }
    // These are the blade offset boxes that LIRE_OFFSET_CUTTER reads through its x and y tables,
    // so editing one sends the chosen blade again.
    if (i == 82 || (i >= 92 && i <= 96)) suite::step([&] { d.LIRE_OFFSET_CUTTER(); });
    // Box 59 drives the rule that shows Label3(39) only when box 59 is empty, so the whole refresh
    // is run again.
    if (i == 59) suite::step([&] { d.RAFRAICHIR_CONFIG(); });
    // The bounded resolution is written back: a different text is a change of its own.
    if (i == 27) suite::step([&] { REGLE_P27(d.fenetre().formes()); });
    // Runs last for every box, so a change to box 0 or box 1 updates the total at once.
    suite::step([&] { d.AFFICHER_TOTAL_DUPLICATION(); });
}

// Steps from the part's extents and the margin; with the counts, from the travel too.
void remplir_pas(DialogueConfig& d, bool comptes) {
    Form& f = d.forme();
    float m = 0;
    // The margin from box 46 is added to both steps below, and to both divisors when the counts
    // are filled.
    suite::step([&] { m = suite::to_single(NUM(texte(f, "param", 46))); });
    suite::step([&] {
        // Step X is the part's X extent plus the margin: an extent of 40 with a margin of 2.5
        // writes "42.5" with the "0.0###" mask.
        f.text("param", 2)
            .set_text(suite::format_mask(double(d.travail().ETENDUE_X + m), "0.0###"));
    });
    suite::step([&] {
        f.text("param", 3)
            .set_text(suite::format_mask(double(d.travail().ETENDUE_Y + m), "0.0###"));
    });
    // btajuster stops here with the steps alone; btremplir goes on to fill the counts.
    if (!comptes) return;
    suite::step([&] {
        // Count along X is floor((VALEUR_333 - ORIGINE_X) / step). For example, a travel of 300,
        // an origin of 10 and a step of 42.5 give 290 / 42.5 = 6.8, so box 0 gets "6".
        double n = std::floor(DIVISER(double(reglages.VALEUR_333) - reglages.ORIGINE_X,
                                      double(d.travail().ETENDUE_X + m)));
        f.text("param", 0).set_text(std::to_string(suite::to_int32(n)));
    });
    suite::step([&] {
        double n = std::floor(DIVISER(double(reglages.COURSE_Y) - reglages.ORIGINE_Y,
                                      double(d.travail().ETENDUE_Y + m)));
        f.text("param", 1).set_text(std::to_string(suite::to_int32(n)));
    });
}

}  // namespace

// The total is the product of the counts in boxes 0 and 1. Exactly 1 takes TXT(569) and any other
// total takes TXT(570); counts of 3 and 4 show " 12 " followed by TXT(570).
void DialogueConfig::AFFICHER_TOTAL_DUPLICATION() {
    Form& f = forme();
    double total = 0;
    suite::step(
        [&] { total = suite::val(texte(f, "param", 0)) * suite::val(texte(f, "param", 1)); });
    suite::step([&] {
        std::string mot = total == 1 ? TXT(569) : TXT(570);
        f.label("totalex").set_caption(" " + suite::number_text(total) + " " + mot);
    });
}

void DialogueConfig::LIRE_OFFSET_CUTTER() {
    Form& f = forme();
    // Blade 0 uses boxes 82 and 92, blade 1 uses 93 and 94, and blade 2 uses 95 and 96; the depth
    // comes from box 97 for every blade.
    const int x[] = {82, 93, 95}, y[] = {92, 94, 96};
    int k = 0;
    // The last chosen SS_CUT option wins, and with none chosen blade 0 is used.
    for (int i = 0; i <= 2; ++i)
        if (choisi(f, "SS_CUT", i)) k = i;
    // Each value is kept once read: one that does not fit leaves those before it taken.
    LameCutter lame = reglages.LAME_CUTTER;
    lame.indice = int16_t(k);
    demandes::lame_cutter(lame);
    // Lengths are multiplied by FACTEUR_UNITE, so in inch mode a typed 1 is sent as 25.4.
    lame.x = suite::to_single(NUM(texte(f, "param", x[k])) * reglages.FACTEUR_UNITE);
    demandes::lame_cutter(lame);
    lame.y = suite::to_single(NUM(texte(f, "param", y[k])) * reglages.FACTEUR_UNITE);
    demandes::lame_cutter(lame);
    lame.profondeur = suite::to_single(NUM(texte(f, "param", 97)) * reglages.FACTEUR_UNITE);
    demandes::lame_cutter(lame);
}

// The handlers capture d and f by reference, so the dialog must outlive the form's events.
void installer_saisie(DialogueConfig& d) {
    Form& f = d.forme();
    f.array("param").on.change = [&d](int i) { changement(d, i); };
    // Selecting all of the text on focus makes the first key typed replace the whole value.
    f.array("param").on.got_focus = [&f](int i) {
        suite::step([&] { f.text("param", i).select_all(); });
    };
    f.button("btajuster").on.click = [&d] { remplir_pas(d, false); };
    f.button("btremplir").on.click = [&d] { remplir_pas(d, true); };
}

}  // namespace ombrix::config
