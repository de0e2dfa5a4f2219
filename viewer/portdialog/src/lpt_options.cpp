// Machine kinematics and interface options: kinematics type, second Z, simulator,
// micro-vectors, laser redirection, and the Enter key of param(4).
#include "lpt_interne.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/lecteurs.hpp"

namespace ombrix::lpt {

void installer_options(DialogueLpt& d) {
    Form& f = d.forme();
    // The settings record keeps the chosen index (TYPE_AXE_C); the working type stays 0.
    auto typ = f.combo("TYP_C").on.click;
    f.combo("TYP_C").on.click = [typ, &d] {
        if (typ) suite::step(typ);
        changer_vues(d.fenetre(), [](ChoixVues& c) { c.TYPE_CINEMATIQUE = 0; });
        demandes::choix_lpt(demandes::ChoixLpt::revol_cinematique, 0);
        suite::step([&d] { d.fenetre().demander(Demande::decalage_vue_nul); });
    };
    f.check("OPT_2Z").on.click = [&f] {
        suite::step([&] { demandes::second_z(f.check("OPT_2Z").checked()); });
    };
    f.check("OPT_SIMUL").on.click = [&f] {
        suite::step(
            [&] { f.combo("pport").set_list_index(f.check("OPT_SIMUL").checked() ? 0 : 4); });
    };
    f.check("OPT_IL").on.click = [&f] {
        bool on = f.check("OPT_IL").checked();
        for (int i : {13, 14}) suite::step([&] { f.control("param", i).set_enabled(on); });
        for (int i : {6, 7}) suite::step([&] { f.control("etic", i).set_enabled(on); });
    };
    f.check("OPT_OUT_LASER").on.click = [&d] { suite::step([&d] { d.RAFRAICHIR_LPT(); }); };
    f.array("param").on.key_press = [](int i, int16_t& k) {
        if (i == 4 && k == 13) k = 0;
    };
}

}  // namespace ombrix::lpt
