// Colour buttons and the palette editor, the background style, the counter fonts and
// the counter and façade theme shortcuts.
#include <cmath>

#include "config_interne.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/config_dialogue.hpp"
#include "ombrix/demandes_config.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/palette.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "suite/numbers.hpp"

namespace ombrix::config {

using namespace suite::forms;

namespace {

// The element colour that button n (7 to 12) shows, as a palette index.
int32_t indice_element(int n) { return demandes::indice_element(demandes::element_du_bouton(n)); }

// Button 2 keeps its colour in its text colour and every other bt_fond button in its background;
// poser_couleur uses the same split, so a colour read here and written back lands on the same
// property.
Color couleur_de(Form& f, int n) {
    auto& b = f.button("bt_fond", n);
    return n == 2 ? b.fore_color() : b.back_color();
}

void poser_couleur(Form& f, int n, Color c) {
    auto& b = f.button("bt_fond", n);
    if (n == 2)
        b.set_fore_color(c);
    else
        b.set_back_color(c);
}

// The counter colour presets: large-counter background and digits.
struct Preset {
    // Each triple is red, green, blue; fond goes to the large counters' background button 0 and
    // chiffres to their digits button 1.
    int fond[3], chiffres[3];
};
// One entry per prep_digit picture, 0 to 14, which the dialog adds in the same count.
constexpr Preset kPresets[15] = {
    {{1, 208, 162}, {9, 49, 12}},   {{200, 200, 200}, {0, 0, 0}},   {{11, 11, 62}, {194, 235, 255}},
    {{192, 244, 147}, {47, 59, 7}}, {{210, 210, 220}, {0, 0, 0}},   {{0, 0, 32}, {0, 255, 255}},
    {{0, 0, 0}, {255, 255, 255}},   {{32, 19, 8}, {245, 225, 132}}, {{0, 0, 0}, {248, 116, 98}},
    {{1, 147, 208}, {0, 0, 0}},     {{255, 255, 255}, {0, 0, 0}},   {{245, 225, 132}, {32, 19, 8}},
    {{0, 0, 0}, {95, 254, 32}},     {{0, 0, 0}, {40, 225, 255}},    {{0, 0, 0}, {250, 252, 63}}};

// The three components are narrowed to int16_t and passed to RVB_BORNE, whose result becomes the
// button colour.
int32_t couleur_preset(const int c[3]) {
    int16_t r = int16_t(c[0]), g = int16_t(c[1]), b = int16_t(c[2]);
    return RVB_BORNE(r, g, b);
}

// Only an index from 0 to 14 picks a preset; for example 2 sets button 0 to {11, 11, 62} and
// button 1 to {194, 235, 255}. Any index, in range or not, then copies buttons 0 and 1 to the
// small counters' buttons 5 and 6.
void clic_preset(Form& f, int i) {
    if (i >= 0 && i <= 14) {
        const Preset& p = kPresets[i];
        // Preset 11 sets the digits first; the result is the same.
        if (i == 11) {
            suite::step([&] { poser_couleur(f, 1, Color(uint32_t(couleur_preset(p.chiffres)))); });
            suite::step([&] { poser_couleur(f, 0, Color(uint32_t(couleur_preset(p.fond)))); });
        } else {
            suite::step([&] { poser_couleur(f, 0, Color(uint32_t(couleur_preset(p.fond)))); });
            suite::step([&] { poser_couleur(f, 1, Color(uint32_t(couleur_preset(p.chiffres)))); });
        }
    }
    // Copied from the buttons rather than from the preset, so an out-of-range index still brings
    // the small counters in line with the large ones.
    suite::step([&] { poser_couleur(f, 5, couleur_de(f, 0)); });
    suite::step([&] { poser_couleur(f, 6, couleur_de(f, 1)); });
}

// Nothing is recorded when OUVRIR_FONT reports no choice; otherwise the size is bounded and
// recorded before the font reaches the drawing and the refresh runs.
void clic_polic(DialogueConfig& d) {
    Form& f = d.forme();
    // Set before the chooser opens, on the same DIAL that OUVRIR_FONT shows.
    suite::step([&] { f.dialog("DIAL").cancel_error = true; });
    bool choisie = false;
    suite::step([&] { choisie = d.OUVRIR_FONT(f.button("POLIC")); });
    if (!choisie) return;
    suite::step([&] {
        // The chosen size is kept within 8 to 16: a 20-point choice becomes 16 and a 6-point
        // choice becomes 8. The same bounded value is both recorded and written back to the
        // button.
        int t = suite::to_int16(f.button("POLIC").font().size);
        if (t < 8) t = 8;
        if (t > 16) t = 16;
        demandes::choix_config(demandes::ChoixConfig::taille_police, t);
        f.button("POLIC").set_font_size(float(t));
    });
    // Runs after the bounding, so the views are drawn with the bounded size.
    suite::step([&] { APPLIQUER_POLICE(d.rendu().pres(), f); });
    suite::step([&] { d.RAFRAICHIR_CONFIG(); });
}

// Only the font name is copied; size and bold stay as they were. Presets from 10 up set the second
// counter font BTFT2, and those below 10 set BTFT. The index is recorded as police_choisie, and
// the refresh then shows which preset matches.
void clic_bt_pol(DialogueConfig& d, int i) {
    Form& f = d.forme();
    suite::step([&] {
        const std::string nom = f.button("bt_pol", i).font().name;
        if (i >= 10) {
            f.button("BTFT2").set_font_name(nom);
        } else {
            f.button("BTFT").set_font_name(nom);
        }
        demandes::choix_config(demandes::ChoixConfig::police_choisie, i);
    });
    suite::step([&] { d.RAFRAICHIR_CONFIG(); });
}

// Indices follow the small buttons the dialog adds: 1, 2 and 11 act on BTFT2, and 8, 9 and 10 act
// on BTFT. Any other index only refreshes.
void clic_btfont(DialogueConfig& d, int i) {
    Form& f = d.forme();
    suite::step([&] {
        auto plus = [&](const char* b) { f.button(b).set_font_size(f.button(b).font().size + 1); };
        auto moins = [&](const char* b) {
            // A size shrinks only while it is above 10, so a whole size stops at 10.
            if (f.button(b).font().size > 10)
                f.button(b).set_font_size(f.button(b).font().size - 1);
        };
        auto gras = [&](const char* b) { f.button(b).set_font_bold(!f.button(b).font().bold); };
        switch (i) {
            case 1: plus("BTFT2"); break;
            case 2: moins("BTFT2"); break;
            case 8: plus("BTFT"); break;
            case 9: moins("BTFT"); break;
            case 10: gras("BTFT"); break;
            case 11: gras("BTFT2"); break;
            default: break;
        }
    });
    suite::step([&] { d.RAFRAICHIR_CONFIG(); });
}

}  // namespace

// Button 4 is the views' background, the one colour whose edit does not ask for a redraw after the
// settings. The button's colour seeds COULEUR_EDITEE, the editor runs modally, and the edited
// colour goes back into the button. Button 4's colour is then recorded again whatever n was.
void EDITER_COULEUR(DialogueConfig& d, int n) {
    Form& f = d.forme();
    if (n != 4) d.fenetre().demander(Demande::redessin_apres_reglages);
    suite::step([&] { demandes::couleur_editee(int32_t(couleur_de(f, n))); });
    demandes::palette_ouverte(true);
    // The editor takes the button's index as its tag, "0" to "12".
    suite::step([&] { d.voisinage().editer_palette(int16_t(n)); });
    suite::step([&] { poser_couleur(f, n, Color(uint32_t(reglages.COULEUR_EDITEE))); });
    suite::step([&] {
        demandes::choix_config(demandes::ChoixConfig::couleur_fond_vues, int32_t(couleur_de(f, 4)));
    });
    // Buttons 7 to 12 show element colours: the element gets the palette index of the edited
    // colour.
    if (n >= 7 && n <= 12) {
        suite::step([&] {
            demandes::couleur_element(demandes::element_du_bouton(n),
                                      INDICE_COULEUR(reglages.COULEUR_EDITEE));
        });
        // All six buttons are repainted from their palette indices, so each one shows the
        // palette's colour for that index rather than the raw edited one.
        for (int k = 7; k <= 12; ++k)
            suite::step(
                [&] { poser_couleur(f, k, Color(uint32_t(COULEUR_INDICE(indice_element(k))))); });
    }
    demandes::palette_ouverte(false);
}

// The chooser is seeded with the target's font, its size rounded to a whole number. If the user
// picks a font, its name, bold, italic and rounded size are copied into the target; colour is not
// copied.
bool DialogueConfig::OUVRIR_FONT(Control& cible) {
    Form& f = forme();
    std::string nom;  // the font chosen; none when the chooser is cancelled
    // The chooser's size list starts at 7 points.
    int position = 0;
    suite::step([&] {
        auto& d = f.dialog("DIAL");
        Font p = cible.font();
        // Example: a 9.6-point font gives position 3, so the chooser starts at 10 points.
        position = int(std::nearbyint(p.size)) - 7;
        p.size = float(position + 7);
        d.chosen_font = p;
    });
    suite::step([&] {
        auto& d = f.dialog("DIAL");
        if (d.show_font()) nom = d.chosen_font.name;
    });
    // False when the chooser was cancelled or gave no name; the target is then untouched.
    if (nom.empty()) return false;
    suite::step([&] {
        const Font& choix = f.dialog("DIAL").chosen_font;
        position = int(std::nearbyint(choix.size)) - 7;
        cible.set_font_name(nom);
        cible.set_font_bold(choix.bold);
        cible.set_font_italic(choix.italic);
        cible.set_font_size(float(position + 7));
    });
    return true;
}

// The refresh runs only when a font was actually copied into the button.
void CLIC_BTFT(DialogueConfig& d, const char* bouton) {
    bool choisie = false;
    suite::step([&] { choisie = d.OUVRIR_FONT(d.forme().button(bouton)); });
    if (choisie) suite::step([&] { d.RAFRAICHIR_CONFIG(); });
}

void installer_couleurs_polices(DialogueConfig& d) {
    Form& f = d.forme();
    f.array("bt_fond").on.click = [&d](int n) { EDITER_COULEUR(d, n); };
    // Background style: the gradient slider only for a gradient.
    f.combo("ARR_PLAN").on.click = [&f] {
        suite::step([&] { f.slider("param81").set_enabled(true); });
        activer(f, "Label3", 63, true);
        bool degrade = f.combo("ARR_PLAN").list_index() != 0;
        suite::step([&] { f.slider("param82").set_visible(degrade); });
        montrer(f, "Label3", 73, degrade);
    };
    f.button("BTFT").on.click = [&d] { CLIC_BTFT(d, "BTFT"); };
    f.button("BTFT2").on.click = [&d] { CLIC_BTFT(d, "BTFT2"); };
    // The preset font buttons stay down to show the font in use; the settings record
    // presses the chosen one when it reads the file, which copies its font.
    for (int k : f.array("bt_pol").indices()) f.button("bt_pol", k).set_toggle(true);
    // Keeps the click handler already on the array and wraps it. If none was installed, copie is
    // empty and a click copies nothing.
    auto copie = f.array("bt_pol").on.click;
    f.array("bt_pol").on.click = [copie, &d](int k) {
        if (!d.pressage_polices() && copie) copie(k);
    };
    // The choice is recorded and the refresh runs on mouse_up, separately from the wrapped click
    // that copies the font.
    f.array("bt_pol").on.mouse_up = [&d](int i, int16_t, int16_t, float, float) {
        clic_bt_pol(d, i);
    };
    f.array("BTfont").on.click = [&d](int i) { clic_btfont(d, i); };
    f.array("prep_digit").on.click = [&f](int i) { clic_preset(f, i); };
    f.button("POLIC").on.click = [&d] { clic_polic(d); };
    f.button("MATRIX").on.mouse_down = [&d](int16_t, int16_t, float, float) {
        suite::step([&] { d.fenetre().load_images(); });
    };
    // Each counter panel opens the chooser for its own font: SSPanel for BTFT and SSPanel1 for
    // BTFT2.
    f.control("SSPanel").on.click = [&d] { CLIC_BTFT(d, "BTFT"); };
    f.control("SSPanel1").on.click = [&d] { CLIC_BTFT(d, "BTFT2"); };
    f.control("Picture7").on.click = [&d] { EDITER_COULEUR(d, 3); };
    // The clickable captions act like the controls they name: 62 "Police 1" and 61 "Police 2" open
    // the two counter fonts, and 72 and 74 edit colours 2 and 3. Other indices do nothing.
    f.array("Label3").on.click = [&d](int k) {
        if (k == 62)
            CLIC_BTFT(d, "BTFT");
        else if (k == 61)
            CLIC_BTFT(d, "BTFT2");
        else if (k == 72)
            EDITER_COULEUR(d, 2);
        else if (k == 74)
            EDITER_COULEUR(d, 3);
    };
}

}  // namespace ombrix::config
