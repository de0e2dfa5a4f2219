// RapportHote: a read's reports applied to the host and the settings.
#include "ombrix/rapport_hote.hpp"

#include "ombrix/brut.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/unites.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

OptionsLecture options_lecture(controles::Source& s) {
    OptionsLecture o;
    suite::step([&] { o.laser = controles::config_opt(s, 26); });
    suite::step([&] { o.z_plus = controles::config_opt(s, 8) && controles::config_opt(s, 30); });
    suite::step([&] { o.decalage_sym = NUM(controles::config_param(s, 67)); });
    suite::step([&] { o.compas = controles::config_opt(s, 51); });
    o.echelles = {reglages.ECHELLE_X, reglages.ECHELLE_Y, reglages.ECHELLE_Z, reglages.ECHELLE_AUX};
    o.degagement = {reglages.Z_DEGAGEMENT, reglages.APPROCHE_DZ, reglages.APPROCHE_V};
    o.vitesse_z_plus = reglages.VITESSE_MAXI_ZPLUS;
    o.vitesse_limite = reglages.VITESSE_LIMITE;
    o.rotation = reglages.ROTATION_USINAGE != 0;
    return o;
}

void CHERCHER_OUTIL(const Travail& job) {
    if (!job.DRAPEAU_OUTILS && !job.MODE_TOUR) return;
    reglages.OUTIL_INDEX = 0;
    // A count beyond the table ends the search at the table's end.
    for (int32_t i = 1; i <= job.NB_OUTILS && job.OUTIL_NUM.contains(i); ++i)
        if (job.OUTIL_NUM(i) == reglages.OUTIL_COURANT) {
            reglages.OUTIL_INDEX = static_cast<int16_t>(i);
            return;
        }
}

void RapportHote::fenetre_active(bool active) {
    suite::host().set_window_enabled(active);
    // The host's own timer is stopped with the window; the window's 20 ms timer comes
    // back through minuterie().
    if (!active) suite::host().set_timer_enabled(false);
}

void RapportHote::occupe(bool oui) { suite::host().set_busy(oui); }
void RapportHote::etat(const std::string& texte) { suite::host().status_text(texte); }
void RapportHote::legende(const std::string& texte) { suite::host().set_caption(texte); }

void RapportHote::centrer_brut_y(const Travail& job, double decalage) {
    reglages.BRUT_P4 = static_cast<float>(((reglages.COURSE_Y + reglages.LIMITE_Y_MOINS) / 2 -
                                           job.ETENDUE_Y / 2 * reglages.SIGNE_OM_Y) *
                                              reglages.SIGNE_OM_Y +
                                          decalage);
    reglages.ORIGINE_Y = reglages.BRUT_P4;
    controles_.set_texte("BRUT", "param", 4, FORMAT_COTE_V(reglages.ORIGINE_Y));
}

void RapportHote::z_martyr(float valeur) {
    reglages.MARTYR_Z = reglages.Z_PIECE = valeur;
    controles_.set_texte("BRUT", "param", 21, FORMAT_COTE_V(valeur));
}

void RapportHote::z_degagement(float valeur) {
    reglages.Z_DEGAGEMENT = valeur;
    controles_.set_texte("config", "param", 7, suite::single_text(valeur));
    // The header gives the height: "Dégager au plus haut hors matière" is unticked.
    controles_.set_valeur("config", "OPT", 5, 0);
}

void RapportHote::sans_degagement() { reglages.Z_DEGAGEMENT = 0; }
void RapportHote::sens_y(int16_t sens) { reglages.SENS_Y = sens; }
void RapportHote::vitesse_broche(int32_t vitesse) { reglages.VITESSE_BROCHE = vitesse; }

void RapportHote::sans_compas() { controles_.set_valeur("config", "OPT", 51, 0); }

void RapportHote::appliquer_brut(const Travail& job) { APPLIQUER_BRUT(controles_, job); }

void RapportHote::outils_lus(const Travail& job) {
    suite::step([&] { CHERCHER_OUTIL(job); });
}

void RapportHote::reglages_apres_lecture() {
    reglages.LIMITE_E = reglages.LIMITE_E_INITIALE;
    suite::step([this] { DECODER_RAPPORT(controles_); });
}

void RapportHote::date_travail(const std::string& date) { reglages.DATE_UPA = date; }

void RapportHote::usinage_ouvert(const Travail& job) {
    suite::step([] { LIRE_INI_UNITE(); });
    suite::step([&] { CALCUL_Z_PIECE(controles_, job); });
    if (job.MODE_PLA) {
        reglages.BRUT_P4 = reglages.BRUT_P18 - job.DEC_OP_Y;
        reglages.ORIGINE_Y = reglages.BRUT_P4;
    }
}

void RapportHote::message(const std::string& texte, const std::string& titre, Gravite gravite) {
    suite::host().message_box(
        texte, suite::MsgButtons::Ok, titre,
        gravite == Gravite::Alerte ? suite::MsgIcon::Exclamation : suite::MsgIcon::None);
}

std::optional<std::string> RapportHote::hauteur_brut(const std::string& defaut) {
    return suite::host().input_box("Hauteur du brut ?", "Pièce brute", defaut);
}

Degagement RapportHote::degagement(const Travail& job) {
    suite::step([&] { CALCUL_Z_DEGAGEMENT(controles_, job); });
    return {reglages.Z_DEGAGEMENT, reglages.APPROCHE_DZ, reglages.APPROCHE_V};
}

}  // namespace ombrix
