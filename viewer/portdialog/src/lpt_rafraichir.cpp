// The dialog refresh, the ramp picture scale, the tab click, the interface profiles, the
// port list and the port calibration.
#include <cmath>

#include "lpt_interne.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

using namespace lpt;

// Called from activation, the tab click, the OPT_OUT_LASER click and the port calibration. Rows
// are first shown and enabled, then hidden or disabled by the current checks, list choices,
// reglages and job_. A row hidden by an earlier refresh therefore comes back when the state
// allows.
void DialogueLpt::RAFRAICHIR_LPT() {
    Form& f = forme();
    auto visible = [&](const char* n, int i, bool v) {
        suite::step([&] { f.control(n, i).set_visible(v); });
    };
    auto actif = [&](const char* n, int i, bool v) {
        suite::step([&] { f.control(n, i).set_enabled(v); });
    };
    auto gras = [&](const char* n, int i, bool v) {
        suite::step([&] { f.control(n, i).set_font_bold(v); });
    };
    // True when in_pin i has an entry past the first selected, following assignee.
    auto pin = [&](int i) {
        bool a = false;
        suite::step([&] { a = assignee(f, "in_pin", i); });
        return a;
    };

    // 1. Parabolic acceleration fields.
    bool parab = false;
    suite::step([&] { parab = f.check("OPT_G_PARAB").checked(); });
    for (const char* n :
         {"Label4", "Label5", "Label6", "Label7", "SEUIL_G", "GAIN_G", "FCT_ACC", "T_FILTRE"})
        actif(n, -1, parab);
    // 2.
    actif("listf", -1, true);
    // 3. Output rows 0 to 12.
    for (int i = 0; i <= 12; ++i) {
        visible("in_etic", i, true);
        visible("in_inv", i, true);
        visible("in_pin", i, true);
    }
    // 4.
    actif("in_etic", 13, true);
    actif("forme", -1, true);
    // 5, 6. Input rows.
    for (int i = 0; i <= 7; ++i) {
        actif("out_pin", i, true);
        actif("out_etic", i, true);
        actif("out_inv", i, true);
    }
    actif("vite", -1, true);
    actif("acce", -1, true);
    // After bold is set from the assignment, enabled is copied from bold. An unassigned input
    // label ends up disabled even though step 5 enabled it.
    for (int i = 0; i <= 7; ++i) {
        bool a = false;
        suite::step([&] { a = assignee(f, "out_pin", i); });
        gras("out_etic", i, a);
        gras("out_pin", i, a);
        suite::step(
            [&] { f.control("out_etic", i).set_enabled(f.control("out_etic", i).font().bold); });
    }
    // 7, 8. Generator buttons and the pin rows of pins 8, 9, 14, 16, 17 and 1.
    for (int i = 0; i <= 2; ++i) visible("OUTGEN", i, false);
    // These rows are hidden on every refresh; the loop at step 3 only covers 0 to 12.
    for (int i = 17; i <= 22; ++i) visible("in_etic", i, false);
    for (int i = 13; i <= 18; ++i) visible("in_pin", i, false);
    // 9. While the interface status is set, the first six rows are hidden.
    if (reglages.ETAT_INTERFACE != 0)
        for (int i = 0; i <= 5; ++i) {
            visible("in_pin", i, false);
            visible("in_etic", i, false);
        }
    // When ETAT_INTERFACE is non-zero, rows 0 to 5 are not re-enabled but still get bold from
    // their selection.
    for (int i = 0; i <= 14; ++i) {
        bool a = pin(i);
        if (!(reglages.ETAT_INTERFACE != 0 && i <= 5)) actif("in_pin", i, true);
        gras("in_pin", i, a);
        gras("in_etic", i, a);
        gras("in_inv", i, a);
    }
    // 10, 11. Custom output 3 and the laser redirection.
    bool p19 = pin(19);
    // in_etic 16 is the label of in_pin 19, as page_sorties lays them out.
    gras("in_etic", 16, p19);
    gras("in_pin", 19, p19);
    bool p6 = pin(6);
    bool laser = false;
    suite::step([&] { laser = f.check("OPT_OUT_LASER").checked(); });
    for (int i = 0; i <= 1; ++i) gras("OUT_LASER", i, p6);
    actif("OPT_OUT_LASER", -1, p6);
    // The laser outputs are enabled only when in_pin 6 is assigned and OPT_OUT_LASER is checked.
    // If it is assigned but unchecked, they are bold yet disabled.
    for (int i = 0; i <= 1; ++i) actif("OUT_LASER", i, p6 && laser);
    // 12, 13, 14.
    visible("ima2", -1, true);
    // Axis letters: the machine's axis names are the design letters; a lathe title drops one.
    const char* lettres[] = {"X", "Y", "Z"};
    // Captions are reset before the title tests, so a letter blanked for "TOUR 2D" returns once
    // the title changes.
    for (int i = 0; i <= 2; ++i)
        suite::step([&] { f.control("out_etic", i).set_caption(lettres[i]); });
    suite::step([&] { f.control("out_etic", 6).set_caption("A"); });
    suite::step([&] { f.control("out_etic", 7).set_caption("C"); });
    const std::string& titre = job_.LIGNE_TITRE;
    if (titre == "TOUR 2D") suite::step([&] { f.control("out_etic", 1).set_caption(""); });
    if (titre == "TOUR 2D+") suite::step([&] { f.control("out_etic", 2).set_caption(""); });
    // The A and C labels show only when MODE_TOUR and MODE_CUT3D are both 0.
    bool axes_45 = job_.MODE_TOUR == 0 && job_.MODE_CUT3D == 0;
    visible("out_etic", 6, axes_45);
    visible("out_etic", 7, axes_45);
    visible("in_etic", 13, false);
    visible("forme", -1, false);
    // 15. Caption.
    suite::step(
        [&] { f.set_caption(reglages.ETAT_INTERFACE == 0 ? TXT(2051) : " : " + TXT(3274)); });
    // 16.
    visible("l525", 1, false);
    visible("out_etic", 11, false);
    // 17. The number-of-axes reaction.
    suite::step([this] { reaction_nombre_axes(*this); });
    // 18, 19.
    gras("Etiquette5", -1, job_.MODE_TOUR == 0);
    // For example, AXE_CHOISI = 2 copies the caption of SELAX 2, "Y", into euz.
    suite::step(
        [&] { f.label("euz").set_caption(f.control("SELAX", reglages.AXE_CHOISI).caption()); });
    // 20.
    suite::step([this] { ENEB_Auto(); });
}

void DialogueLpt::ECHELLE_RAMPE() {
    Form& f = forme();
    // Speed 0 on the bottom edge, 1.2 times the maximum speed on the top edge, as the
    // settings reader sets it after a read.
    suite::step([&] {
        auto& p = f.picture("ima2");
        // For example, VITESSE_MAXI = 1000 gives top 1200 and height -1200, so the bottom edge is
        // 0 and values grow upward.
        p.set_scale_top(1.2 * reglages.VITESSE_MAXI);
        p.set_scale_height(-1.2 * reglages.VITESSE_MAXI);
    });
    // The maximum speed as a level across the picture, in the selected axis's colour.
    suite::step([&] {
        auto& p = f.picture("ima2");
        const double v = reglages.VITESSE_MAXI;
        // The line spans the whole scale width at height v.
        f.line("VMAXI").set_points(p.scale_left(), v, p.scale_left() + p.scale_width(), v);
    });
    suite::step(demandes::rampe_choisie_bornee);
}

// Both buttons are disabled on every call, with no condition. The refresh, the tab click and the
// listf click all call it.
void DialogueLpt::ENEB_Auto() {
    Form& f = forme();
    suite::step([&] { f.control("bt_in_auto").set_enabled(false); });
    suite::step([&] { f.control("bt_init_in").set_enabled(false); });
    suite::step([&] { f.control("bt_init_in").set_caption("INIT Ulvard"); });
}

namespace lpt {

void calibration_port(DialogueLpt& d) {
    Form& f = d.forme();
    // A zero maximum speed stops the calibration with a message, before anything is saved.
    if (reglages.VITESSE_MAXI == 0) {
        suite::host().message_box(TXT(2188) + reglages.SAUT_LIGNE + "V maxi = 0 !",
                                  suite::MsgButtons::Ok, "VAKOR", suite::MsgIcon::Critical);
        return;
    }
    suite::step([&d] { ENREGISTRER_SI_PERMIS(d.fenetre()); });
    d.fenetre().demander(Demande::clavier_libre);
    // The LPT button stays disabled, with the hourglass showing, only around the choix_lpt call.
    suite::step([&] {
        f.set_mouse_pointer(MousePointer::Hourglass);
        f.control("LPT").set_enabled(false);
    });
    demandes::choix_lpt(demandes::ChoixLpt::etat_interface, 0);
    suite::step([&] {
        f.control("LPT").set_enabled(true);
        f.set_mouse_pointer(MousePointer::Arrow);
    });
    suite::step([&d] { d.RAFRAICHIR_LPT(); });
    suite::step(demandes::vitesse_consigne_entiere);
}

void installer_profils(DialogueLpt& d) {
    Form& f = d.forme();
    f.combo("listf").on.click = [&d] { suite::step([&d] { d.ENEB_Auto(); }); };
    f.button("LPT").on.click = [&d] { calibration_port(d); };
}

void installer_rafraichir(DialogueLpt& d) {
    Form& f = d.forme();
    // Each tab click refreshes, rescales the ramp and runs ENEB_Auto. The page index is read
    // before these steps.
    f.tab("Tab1").on.click = [&f, &d] {
        int p = f.tab("Tab1").tab();
        suite::step([&d] { d.RAFRAICHIR_LPT(); });
        suite::step([&d] { d.ECHELLE_RAMPE(); });
        suite::step([&d] { d.ENEB_Auto(); });
        // On page 1 only, opt_alim enables or disables persoalim, personoalim and in_etic 14 and
        // 15.
        if (p == 1) {
            bool on = false;
            suite::step([&] { on = f.check("opt_alim").checked(); });
            for (const char* n : {"persoalim", "personoalim"})
                suite::step([&] { f.control(n).set_enabled(on); });
            for (int i : {14, 15}) suite::step([&] { f.control("in_etic", i).set_enabled(on); });
        }
    };
}

}  // namespace lpt
}  // namespace ombrix
