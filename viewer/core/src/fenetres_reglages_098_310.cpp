// The settings windows' controls and handlers that settings lines 98 to 310 rely on.
#include "ombrix/fenetres_reglages_098_310.hpp"

#include <algorithm>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix::fenetres {

using namespace suite::forms;

void completer_config_098_310(Form& F, ServicesFenetre& fenetre) {
    // "Z" is a plain check box: 0, 1 or 2, as line 131 keeps it.
    F.check("OPT_Z").set_style(CheckBox::Style::Standard);
    F.check("OPT_Z").on.click = [&F, &fenetre] {
        if (F.check("OPT_Z").checked()) fenetre.dimensionner_pres();
    };
    F.array("pos_mag").on.click = [&F](int i) {
        if (F.option("pos_mag", i).value()) reglages.POSITION_PCO = i;
    };
}

namespace {

// The axes' largest feed, from the speeds that are feeds: X and Y always, Z with three
// axes or more outside lathe mode, a linear A with four axes or more; at least 60.
void maximum_des_axes(const Travail& job) {
    float m = float(std::max(reglages.VITESSE_MAXI_X, reglages.VITESSE_MAXI_Y));
    if (reglages.NB_AXES >= 3 && job.MODE_TOUR == 0)
        m = std::max(m, float(reglages.VITESSE_MAXI_Z));
    if (reglages.NB_AXES >= 4 && reglages.A_ROTATIF == 0)
        m = std::max(m, float(reglages.VITESSE_MAXI_A));
    if (m <= 60) m = 60;
    reglages.VITESSE_MAXI = m;
    reglages.VITESSE_CONSIGNE = m;
}

}  // namespace

void completer_lptav_098_310(Form& F, ServicesFenetre& fenetre) {
    // Row 12's custom text keeps its design text: the settings file does not bring it back.
    F.text("persoTXT5").set_text("Personnel");
    {
        ComboBox& a = F.combo("LST_A");
        a.clear();
        for (const char* e : {"A (°)", "A (mm)", "B (°)", "B (mm)", "C (°)", "C (mm)"})
            a.add_item(e);
        a.set_list_index(0);
    }
    reglages.A_ROTATIF = -1;  // entry 0, "A (°)", is a rotary axis
    F.combo("l_nax").on.click = [&F, &fenetre] {
        int i = F.combo("l_nax").list_index();
        if (i >= 0) reglages.NB_AXES = i + 2;
        suite::step([&] { maximum_des_axes(fenetre.travail()); });
    };
    F.combo("LST_A").on.click = [&F] {
        int i = F.combo("LST_A").list_index();
        if (i < 0) return;
        reglages.A_ROTATIF = i % 2 == 0 ? -1 : 0;
        // The same speed text is read again in the new unit.
        if (auto& h = F.array("param").on.change) h(5);
    };
    // The X travel per step is the reference of the other axes: 0.001 to 1 mm.
    F.text("mmpas").on.change = [&F] {
        suite::step([&] {
            float r =
                suite::to_single(val_fraction(F.text("mmpas").text()) * reglages.FACTEUR_UNITE);
            if (r <= 0) r = 0.001f;
            if (r > 1) r = 1;
            reglages.FACTEUR_REF = r;
        });
    };
    F.array("param").on.change = [&F, &fenetre](int i) {
        const std::string texte = F.text("param", i).text();
        suite::step([&] {
            if (i == 3)
                reglages.PAS_TOUR_A = std::max<int32_t>(1, suite::to_int32(val_fraction(texte)));
            if (i == 8)
                reglages.PAS_TOUR_C = std::max<int32_t>(1, suite::to_int32(val_fraction(texte)));
        });
        suite::step([&] {
            double s = NUM(texte);
            if (i == 2) reglages.VITESSE_MAXI_X = suite::to_int32(s * reglages.FACTEUR_VITESSE);
            if (i == 1) reglages.VITESSE_MAXI_Y = suite::to_int32(s * reglages.FACTEUR_VITESSE);
            if (i == 0) reglages.VITESSE_MAXI_Z = suite::to_int32(s * reglages.FACTEUR_VITESSE);
            if (i == 5)
                reglages.VITESSE_MAXI_A =
                    suite::to_int32(reglages.A_ROTATIF ? s : s * reglages.FACTEUR_VITESSE);
        });
        suite::step([&] { maximum_des_axes(fenetre.travail()); });
    };
}

}  // namespace ombrix::fenetres
