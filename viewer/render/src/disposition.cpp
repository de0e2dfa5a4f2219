// The main window's status texts, dialog centring, lettering font and 2D views' background.
#include "ombrix/disposition.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/guard.hpp"

namespace ombrix {

using namespace suite::forms;
namespace {
// Twips per pixel.
constexpr double kTwipsPx = 15;
}  // namespace

// Width of the primary screen in twips; with no GUI application or no primary screen it falls back
// to a 1920-pixel width, 28800 twips.
double largeur_ecran_twips() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* s = app->primaryScreen()) return s->geometry().width() * kTwipsPx;
    return 1920 * kTwipsPx;
}

void AFF_STATUT(Rendu& r, const std::string& texte) {
    // Label1 of the main window holds the status text.
    suite::step([&] { r.pres().control("Label1").set_caption(texte); });
}

void CENTRER_SUR_PRES(Rendu& r, Form& dialogue) {
    Form& p = r.pres();
    // Centres the dialog on the main window: a window at left 1000 and 9600 wide with a 3000-wide
    // dialog gives 1000 + 4800 - 1500 = 4300; the top is placed the same way.
    suite::step([&] { dialogue.set_left(p.left() + p.width() / 2 - dialogue.width() / 2); });
    suite::step([&] { dialogue.set_top(p.top() + p.height() / 2 - dialogue.height() / 2); });
}

void APPLIQUER_POLICE(Form& fenetre, Form& config) {
    Font modele;
    // Nothing changes when the sample font of the config form's POLIC control cannot be read.
    if (!suite::step([&] { modele = config.control("POLIC").font(); })) return;
    // Copies the face, bold and italic only; each control keeps its own size.
    auto appliquer = [&](Control& c) {
        c.set_font_name(modele.name);
        c.set_font_bold(modele.bold);
        c.set_font_italic(modele.italic);
    };
    suite::step([&] { appliquer(fenetre); });
    for (Control* c : fenetre.controls()) {
        suite::step([&] {
            const Kind k = c->kind();
            bool qualifie =
                k == Kind::Label || k == Kind::Panel ||
                (k == Kind::CommandButton && c->caption() != "+" && c->caption() != "-");
            // Labels, panels and command buttons take the font, except buttons captioned + or -
            // and controls tagged 1 or 20.
            if (qualifie && c->tag() != "1" && c->tag() != "20") appliquer(*c);
        });
    }
}

void FOND_VUES_2D(Rendu& r, int16_t drapeau) {
    // A zero flag leaves both backgrounds as they are.
    if (drapeau == 0) return;
    suite::step([&] { r.simi(1).set_back_color(Color(uint32_t(reglages.COULEUR_FOND_VUES))); });
    // simi(0) copies simi(1)'s background so the two views stay equal.
    suite::step([&] { r.simi(0).set_back_color(r.simi(1).back_color()); });
}

}  // namespace ombrix
