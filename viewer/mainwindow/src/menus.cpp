// The views' context menu: fixed camera directions, projection and drawing toggles,
// fitting, opening and the recent files (MenuVues).
#include "ombrix/cadrage.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/helpers.hpp"
#include "suite/guard.hpp"
#include "pres_interne.hpp"

namespace ombrix {

using namespace suite::forms;

namespace {
void basculer(controles::Source& c, int k) {
    c.set_valeur("config", "OPT", k, controles::config_opt(c, k) ? 0 : -1);
}
}  // namespace

void MenuVues::montrer_menu_contextuel(float x, float y) {
    Form& f = forme();
    // Empty recent entries are not shown.
    for (int k = 1; k <= 6; ++k)
        suite::step([&] {
            auto& m = f.menu("mnuselect", k);
            m.set_visible(!m.caption().empty());
        });
    mnu3d_Click();
    f.popup_menu(f.menu("mnu3d"), x, y);
    // The menu stopped the timer, and under X no pointer move follows its closing: a
    // choice, Escape or a click outside must not wait for the mouse to act.
    suite::step([this] { ACTIVER_TIMER(etat_); });
}

void MenuVues::mnu3d_Click() { fenetre_.minuterie().INHIBER_TIMER(); }

void MenuVues::mnu_choix_vue_Click(int index) {
    Travail& job = travail_;
    suite::step([&] {
        switch (index) {
            case 0:
                rendu_.etat.camera.VUE_ELEVATION = 0,
                rendu_.etat.camera.VUE_AZIMUT = float(PI_VB / 2);
                break;
            case 1:
                rendu_.etat.camera.VUE_ELEVATION = 0,
                rendu_.etat.camera.VUE_AZIMUT = float(-PI_VB / 2);
                break;
            case 2: rendu_.etat.camera.VUE_ELEVATION = 0, rendu_.etat.camera.VUE_AZIMUT = 0; break;
            case 3:
                rendu_.etat.camera.VUE_ELEVATION = 0, rendu_.etat.camera.VUE_AZIMUT = 3.1415927f;
                break;
            case 4:
                rendu_.etat.camera.VUE_ELEVATION = float(-PI_VB / 2 + 0.001),
                rendu_.etat.camera.VUE_AZIMUT = float(PI_VB / 2);
                break;
            case 5:
                rendu_.etat.camera.VUE_ELEVATION = float(PI_VB / 2 - 0.001),
                rendu_.etat.camera.VUE_AZIMUT = float(PI_VB / 2);
                break;
            case 6: basculer(formes_, 40); break;
            case 7:
                basculer(formes_, 39);
                rendu_.etat.choix.MODE_VUE = controles::config_opt(formes_, 39) ? -1 : 0;
                break;
            default: break;
        }
    });
    if (index == 6)
        suite::step([&] { RECADRER(rendu_, services_, true); });
    else
        suite::step([&] { RENDU_3D(rendu_, job); });
}

void MenuVues::mnu_centrer_Click() {
    suite::step([&] { CADRER_CAMERA(rendu_, services_); });
    services_.demander(Demande::redessin);
}

void MenuVues::mnu_vue_brut_Click() {
    rendu_.etat.CADRAGE_BRUT = -1;
    suite::step([&] { CADRER_CAMERA(rendu_, services_); });
    services_.demander(Demande::redessin);
    rendu_.etat.CADRAGE_BRUT = 0;
}

void MenuVues::mnu_choix_vue_pan_Click() {
    suite::step([&] { CENTRAGE(rendu_, services_); });
}
void MenuVues::mnu_chemin_Click() { services_.demander(Demande::redessin); }

void MenuVues::mnu_redess_3d_Click() {
    etat_.REDESSIN_DEMANDE = -1;
    services_.demander(Demande::redessin);
}

void MenuVues::mnu_2D_Click() {
    suite::step([&] { formes_.set_valeur("config", "bt_bout_2d", -1, -1); });
}
void MenuVues::mnu_2D_ISO_Click() {
    suite::step([&] { formes_.set_valeur("config", "bt3diso", -1, -1); });
}
void MenuVues::mnu_ouvrir_Click() { fenetre_.ouverture().OUVERTURE_UPA(); }

// The stock and the port dialogs, like the settings dialog, open from the queue at the
// next tick, between a backup of the settings and their restore when not confirmed.
void MenuVues::mnu_brut_Click() {
    suite::step([this] { ENVOYER_COMMANDE(etat_, "JAUGE"); });
}
void MenuVues::mnu_interface_Click() {
    suite::step([this] { ENVOYER_COMMANDE(etat_, "LPT"); });
}

}  // namespace ombrix
