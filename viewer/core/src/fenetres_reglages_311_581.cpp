// Controls and handlers of the settings windows that settings lines 311 to 581 rely on,
// added to the models that fenetres_reglages.cpp builds.
#include <cstddef>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "suite/guard.hpp"

namespace ombrix::fenetres {

using namespace suite::forms;

namespace {

void completer_lptav(Form& f) {
    // The ramp picture, whose vertical scale follows the maximum speed.
    f.add<PictureBox>("ima2");
    // The machining acceleration ratio: positions 0 to 8.
    f.slider("SLIDEM").set_max(8);
    // The kinematics type list keeps its index.
    auto typ_avant = f.combo("TYP_C").on.click;
    f.combo("TYP_C").on.click = [&f, typ_avant] {
        if (typ_avant) typ_avant();
        int i = f.combo("TYP_C").list_index();
        if (i >= 0) reglages.TYPE_AXE_C = int16_t(i);
    };
    // Choosing a ramp axis puts its saved slider positions back on the two sliders.
    auto avant = f.array("SELAX").on.click;
    f.array("SELAX").on.click = [&f, avant](int k) {
        if (avant) avant(k);
        if (k < 0 || k > 5) return;
        suite::step(
            [&] { f.slider("vite").set_value(reglages.CURSEUR_VITESSE_AXE.at(std::size_t(k))); });
        suite::step(
            [&] { f.slider("acce").set_value(reglages.CURSEUR_ACCEL_AXE.at(std::size_t(k))); });
    };
}

void completer_brut(Form& f) {
    // "Enregistrer automatiquement le pilote CN" has three states: clear, checked, grey.
    f.check("OPT_SAVE_AUTO").set_style(CheckBox::Style::Standard);
}

}  // namespace

void completer_fenetre_311_581(Form& f) {
    if (f.name() == "lptav")
        completer_lptav(f);
    else if (f.name() == "BRUT")
        completer_brut(f);
}

}  // namespace ombrix::fenetres
