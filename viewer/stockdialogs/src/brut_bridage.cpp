// Clamping options of the stock dialog: plate or vice, cylinder stock, cradle, set
// points; the clamping-height display and the origin picture.
#include <algorithm>

#include "brut_interne.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/palette.hpp"
#include "ombrix/voisins.hpp"
#include "ombrix/unites.hpp"
#include "ombrix/brut.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

using namespace suite::forms;
using namespace brut_detail;

namespace {

constexpr Color kBrunMartyr = rgb(85, 70, 45), kRougeEtau = rgb(255, 0, 0);

bool sur_martyr(Form& f) { return f.option("opt_etau", 0).value(); }

void clic_etau(DialogueBrut& d) {
    suite::step([&] { d.BOLD(); });
    suite::step([&] { APPLIQUER_BRUT(d.fenetre().formes(), d.travail()); });
    suite::step([&] { d.AFFICHER_MARTYR(); });
    suite::step([&] { d.IMASET(); });
}

}  // namespace

void DialogueBrut::AFFICHER_MARTYR() {
    Form& f = forme();
    suite::step([&] { f.label("etic", 4).set_visible(axe_z2(fenetre().formes())); });
    suite::step(
        [&] { f.text("param", 21).set_back_color(sur_martyr(f) ? kBrunMartyr : kRougeEtau); });
    // Dark text on the dark brown (or the red) cannot be read.
    suite::step([&] { f.text("param", 21).set_fore_color(rgb(255, 255, 255)); });
    // The box's change handling stores the height back at the display's precision.
    suite::step([&] { f.text("param", 21).set_text(FORMAT_COTE(reglages.Z_PIECE)); });
    suite::step([&] {
        float reste =
            suite::to_single(double(reglages.BRUT_P24) - job_.ETENDUE_Z - reglages.Z_PIECE);
        f.text("param", 23).set_text(FORMAT_COTE(reste));
    });
    suite::step([this] { DESSINER_OPOM(); });
}

void DialogueBrut::BOLD() {
    if (reglages.MODE_MACHINE) return;
    Form& f = forme();
    const bool martyr = sur_martyr(f);
    for (int k : {3, 29, 18, 4}) suite::step([&] { f.text("param", k).set_font_bold(martyr); });
    for (int k : {9, 12, 10}) suite::step([&] { f.text("param", k).set_font_bold(!martyr); });
    for (int k : {2, 9}) suite::step([&] { f.label("Label3", k).set_enabled(martyr); });
    for (int k : {3, 4}) suite::step([&] { f.text("param", k).set_enabled(martyr); });
    for (int k : {9, 10, 12}) suite::step([&] { f.text("param", k).set_enabled(!martyr); });
    for (int k : {3, 7}) suite::step([&] { f.label("Label3", k).set_enabled(!martyr); });
}

void DialogueBrut::IMASET() {
    suite::step([this] {
        PictureBox& p = forme().picture("ima_opom");
        if (p.visible() && fenetre_prete(fenetre())) p.set_focus();
    });
}

// A side view of the clamping: the table, the plate (in its palette colour) or the vice
// jaws, the stock on top, and the origin of the chosen mode as a cross on the stock's
// corner. Sizes are fitted to the picture, not to scale.
void DialogueBrut::DESSINER_OPOM() {
    Form& f = forme();
    PictureBox& p = f.picture("ima_opom");
    p.set_scale_mode(ScaleMode::Pixels);
    p.set_back_color(rgb(255, 255, 255));
    p.cls();
    const double w = p.client_px_w(), h = p.client_px_h();
    if (w < 20 || h < 20) return;
    const double table = h - 10, gauche = 10, droite = w - 10;
    p.box(0, table, w - 1, h - 1, rgb(128, 128, 128), true);
    double dessous = table;
    if (sur_martyr(f)) {
        int32_t indice = reglages.COULEUR_MARTYR;
        p.box(gauche, table - 12, droite, table - 1, Color(COULEUR_INDICE(indice)), true);
        dessous = table - 12;
    } else {
        p.box(gauche, table - 30, gauche + 12, table - 1, rgb(255, 0, 0), true);
        p.box(droite - 12, table - 30, droite, table - 1, rgb(255, 0, 0), true);
        dessous = table - 8;
    }
    const double haut = std::max(4.0, dessous - 28);
    p.box(gauche + 14, haut, droite - 14, dessous - 1, rgb(230, 200, 120), true);
    p.box(gauche + 14, haut, droite - 14, dessous - 1, rgb(0, 0, 0), false);
    // The part origin: on the stock's left corner with the plate and square, at its
    // centre in the vice.
    const double ox = sur_martyr(f) ? gauche + 14 : w / 2, oy = haut;
    p.line(ox - 6, oy, ox + 6, oy, rgb(0, 0, 255));
    p.line(ox, oy - 6, ox, oy + 6, rgb(0, 0, 255));
    p.refresh();
}

namespace brut_detail {

void installer_bridage(DialogueBrut& d) {
    Form& f = d.forme();
    f.array("opt_etau").on.click = [&d](int) { clic_etau(d); };
    f.check("OPT_BERCEAU").on.click = [&f] {
        Form& b = f;
        int16_t v = b.check("OPT_BERCEAU").value();
        demandes::berceau(v);
        suite::step([&] { b.text("param", 17).set_enabled(reglages.BRUT_BERCEAU != 0); });
    };
    f.check("OPT_CONSIGNE").on.click = [&f] {
        Form& b = f;
        bool v = b.check("OPT_CONSIGNE").value() != 0;
        suite::step([&] { b.text("param", 34).set_enabled(v); });
        suite::step([&] { b.text("param", 33).set_enabled(v); });
    };
    f.check("OPT_REVOL").on.click = [&d] {
        d.travail().MODE_REVOL = vrai(d.forme().check("OPT_REVOL").value() != 0);
        d.etat().retour = RetourDialogue::ok_relire;
    };
}

}  // namespace brut_detail

}  // namespace ombrix
