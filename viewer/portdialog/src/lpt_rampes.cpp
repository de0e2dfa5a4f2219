// Speed and acceleration ramps: the ramp axis buttons, the two sliders, the step
// buttons, the machining ratio, the preset, the XY coupling and parabolic acceleration.
#include <cmath>

#include "lpt_interne.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/axes.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "suite/numbers.hpp"

namespace ombrix::lpt {

namespace {

// While the settings file is read, the sliders only show the ramp of the axis that the
// reader selects again: writing it into the other down axes would overwrite ramps that
// were just read.
bool lecture_en_cours() { return reglages.LECTURE_REGLAGES_EN_COURS.value_or(false); }

// v starts false, so the button counts as up whenever the step does not assign it. Every ramp
// handler below skips an axis for which this returns false.
bool bas(Form& f, int k) {
    bool v = false;
    suite::step([&] { v = f.button("SELAX", k).value(); });
    return v;
}

// The index goes to choix_lpt before any check, so an index outside 0 to 5 is still recorded but
// changes nothing on the form. For a down button, the sliders take axis i's stored ramps, then the
// buttons are recoloured.
void clic_axe(Form& f, int i) {
    demandes::choix_lpt(demandes::ChoixLpt::axe_choisi, i);
    if (i < 0 || i > 5) return;
    if (bas(f, i)) {
        // A ramp not set yet (0 on a first start) leaves the slider where it is, as the
        // slider would refuse it anyway.
        const auto montrer = [&](const char* nom, int32_t v) {
            if (v != 0) suite::step([&] { f.slider(nom).set_value(v); });
        };
        montrer("vite", reglages.CURSEUR_VITESSE_AXE.at(std::size_t(i)));
        montrer("acce", reglages.CURSEUR_ACCEL_AXE.at(std::size_t(i)));
    }
    auto poser = [&](int k, uint32_t couleur, bool vif) {
        suite::step([&] {
            auto& b = f.button("SELAX", k);
            b.set_fore_color(couleur);
            b.set_font_bold(vif);
        });
    };
    // Axis 0 stands alone. Clicking it highlights button 0 and greys 1 to 5. Clicking any other
    // axis greys 0 and highlights 1 to 5, with 4 and 5 taking the colours of the LST_A and LST_C
    // lists.
    if (i == 0) {
        poser(0, couleurs_lpt::Lineaire, true);
        for (int k = 1; k <= 5; ++k) poser(k, couleurs_lpt::Gris, false);
    } else {
        poser(0, couleurs_lpt::Gris, false);
        for (int k = 1; k <= 3; ++k) poser(k, couleurs_lpt::Lineaire, true);
        suite::step([&] { poser(4, f.control("LST_A").fore_color(), true); });
        suite::step([&] { poser(5, f.control("LST_C").fore_color(), true); });
    }
    // This runs after the recolouring, so the label and the VMAXI line take the colour that button
    // i has just been given.
    suite::step([&] {
        Color c = f.button("SELAX", i).fore_color();
        f.label("euz").set_fore_color(c);
        auto& l = f.line("VMAXI");
        l.border_color = c;
        l.changed();
    });
}

// The ramp speed falls as the slider rises: with VITESSE_MAXI 5000 and v 120, r = 380 × 10 = 3800.
// At v 500 the product is 0, and r is replaced by VITESSE_MAXI / 1000, which is 5 here.
void vitesse(Form& f) {
    int v = 0;
    suite::step([&] { v = f.slider("vite").value(); });
    for (int k = 0; k <= 5; ++k) {
        // While a read is in progress nothing is written per axis, but the interface speed and the
        // bound below still run.
        if (!bas(f, k) || lecture_en_cours()) continue;
        suite::step([&] {
            int32_t r = suite::to_int32(float(500 - v) * (reglages.VITESSE_MAXI / 500.0f));
            if (r == 0) r = suite::to_int32(reglages.VITESSE_MAXI / 1000.0f);
            auto poser = [&](int a) { demandes::rampe_vitesse(a, r, v); };
            poser(k);
            bool coupler = f.check("OPT_COUPLER").checked();
            // With OPT_COUPLER checked, axes 1 and 2 both get whatever ramp either of them gets.
            if (coupler && k == 1) poser(2);
            if (coupler && k == 2) poser(1);
        });
    }
    suite::step([&] { demandes::vitesse_interface(bas(f, 0)); });
    suite::step(BORNER_VITESSE_LPT);
}

// r is the slider value times FACTEUR_ACCELERATION, so with the factor of 600 set at load, a value
// of 5 gives 3000. acceleration_courante gets the value even during a read.
void acceleration(DialogueLpt& d) {
    Form& f = d.forme();
    int a = 0;
    suite::step([&] { a = f.slider("acce").value(); });
    for (int k = 0; k <= 5; ++k) {
        if (!bas(f, k) || lecture_en_cours()) continue;
        suite::step([&] {
            int32_t r = suite::to_int32(double(a) * d.FACTEUR_ACCELERATION);
            auto poser = [&](int x) { demandes::rampe_acceleration(x, r, a); };
            poser(k);
            bool coupler = f.check("OPT_COUPLER").checked();
            if (coupler && k == 1) poser(2);
            if (coupler && k == 2) poser(1);
        });
    }
    demandes::acceleration_courante(a);
}

}  // namespace

// The handlers hold references to the form and the dialog, so both must outlive them.
void installer_rampes(DialogueLpt& d) {
    Form& f = d.forme();
    f.array("SELAX").on.click = [&f](int i) { clic_axe(f, i); };
    f.slider("vite").on.change = [&f] { vitesse(f); };
    f.slider("vite").on.scroll = [&f] { vitesse(f); };
    f.slider("acce").on.change = [&d] { acceleration(d); };
    f.slider("acce").on.scroll = [&d] { acceleration(d); };
    // Indexes 0 and 1 lower and raise acceleration, and 2 and 3 raise and lower the speed slider.
    // Raising that slider lowers the ramp speed computed in vitesse. Other indexes do nothing.
    f.array("BT_mp").on.click = [&f](int i) {
        suite::step([&] {
            auto& a = f.slider("acce");
            auto& v = f.slider("vite");
            switch (i) {
                case 0: a.set_value(a.value() - 1); break;
                case 1: a.set_value(a.value() + 1); break;
                case 2: v.set_value(v.value() + 1); break;
                case 3: v.set_value(v.value() - 1); break;
                default: break;
            }
        });
    };
    // The machining ratio is shown in steps of ten: a slider value of 0 shows "100 %", and 3 shows
    // "70 %".
    auto ratio = [&f] {
        suite::step([&] {
            int s = f.slider("SLIDEM").value();
            f.label("etic", 3).set_caption(std::to_string((10 - s) * 10) + " %");
        });
    };
    f.slider("SLIDEM").on.change = ratio;
    f.slider("SLIDEM").on.scroll = ratio;
    // The preset sets the ratio to 100 %, the speed to 95 % of its maximum (475 for a maximum of
    // 500) and the acceleration to its minimum. Going through the maximum first makes the last set
    // a change whenever the minimum and maximum differ.
    f.button("autoSET").on.click = [&f] {
        suite::step([&] { f.slider("SLIDEM").set_value(0); });
        suite::step([&] {
            auto& v = f.slider("vite");
            v.set_value(v.max() - suite::to_int32(v.max() * 0.05));
        });
        suite::step([&] { f.slider("acce").set_value(f.slider("acce").max()); });
        suite::step([&] { f.slider("acce").set_value(f.slider("acce").min()); });
    };
    // Unchecking copies nothing. With axis 2 chosen, copier_rampe runs with (2, 1) and then (1,
    // 2); with any other axis only (1, 2) runs.
    f.check("OPT_COUPLER").on.click = [&f] {
        if (!f.check("OPT_COUPLER").checked()) return;
        if (reglages.AXE_CHOISI == 2) demandes::copier_rampe(2, 1);
        demandes::copier_rampe(1, 2);
    };
    f.check("OPT_G_PARAB").on.click = [&d] { suite::step([&d] { d.RAFRAICHIR_LPT(); }); };
}

}  // namespace ombrix::lpt
