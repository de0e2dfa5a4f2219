// RapportHote: a read's reports applied to the host and the settings.
#include "ombrix/rapport_hote.hpp"

#include "ombrix/brut.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/unites.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

// Fills the options from two sources: four come from the control source's config options and
// parameters, each read in its own suite::step, and the rest are copied from the global
// `reglages`. z_plus is set only when both of its options are on.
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
    // Any non-zero ROTATION_USINAGE counts as on.
    o.rotation = reglages.ROTATION_USINAGE != 0;
    return o;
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

// The Y origin comes from demandes::brut_centre_y and is written to parameter 4 of the BRUT
// controls, formatted by FORMAT_COTE_V.
void RapportHote::centrer_brut_y(const Travail& job, double decalage) {
    const float origine_y = demandes::brut_centre_y(job, decalage);
    controles_.set_texte("BRUT", "param", 4, FORMAT_COTE_V(origine_y));
}

// The value goes both to the settings request and to BRUT parameter 21, so the setting and its
// displayed field agree.
void RapportHote::z_martyr(float valeur) {
    demandes::z_martyr(valeur);
    controles_.set_texte("BRUT", "param", 21, FORMAT_COTE_V(valeur));
}

// Unlike z_martyr, the field text comes from suite::single_text rather than FORMAT_COTE_V.
void RapportHote::z_degagement(float valeur) {
    demandes::z_degagement(valeur);
    controles_.set_texte("config", "param", 7, suite::single_text(valeur));
    // The header gives the height: "Dégager au plus haut hors matière" is unticked.
    controles_.set_valeur("config", "OPT", 5, 0);
}

// Only the setting is set to 0. The config field and option 5 keep their values.
void RapportHote::sans_degagement() { demandes::z_degagement(0); }
void RapportHote::sens_y(int16_t sens) { demandes::sens_y(sens); }
void RapportHote::vitesse_broche(int32_t vitesse) { demandes::vitesse_broche(vitesse); }

// Clears config option 51, which options_lecture reads as the compas flag.
void RapportHote::sans_compas() { controles_.set_valeur("config", "OPT", 51, 0); }

void RapportHote::appliquer_brut(const Travail& job) { APPLIQUER_BRUT(controles_, job); }

void RapportHote::outils_lus(const Travail& job) {
    suite::step([&] { CHERCHER_OUTIL(job); });
}

// The initial limit is set before DECODER_RAPPORT reads the controls.
void RapportHote::reglages_apres_lecture() {
    demandes::limite_e_initiale();
    suite::step([this] { DECODER_RAPPORT(controles_); });
}

void RapportHote::date_travail(const std::string& date) { demandes::date_travail(date); }

// The unit settings are read before CALCUL_Z_PIECE runs. The plate origin is requested only when
// the job has MODE_PLA set.
void RapportHote::usinage_ouvert(const Travail& job) {
    suite::step([] { LIRE_INI_UNITE(); });
    suite::step([&] { CALCUL_Z_PIECE(controles_, job); });
    if (job.MODE_PLA) demandes::origine_plateau(job);
}

// Only Gravite::Alerte shows an exclamation icon; every other level shows none. The box always has
// a single Ok button.
void RapportHote::message(const std::string& texte, const std::string& titre, Gravite gravite) {
    suite::host().message_box(
        texte, suite::MsgButtons::Ok, titre,
        gravite == Gravite::Alerte ? suite::MsgIcon::Exclamation : suite::MsgIcon::None);
}

// `defaut` is the box's initial text, and the host's optional answer is returned unchanged.
std::optional<std::string> RapportHote::hauteur_brut(const std::string& defaut) {
    return suite::host().input_box("Hauteur du brut ?", "Pièce brute", defaut);
}

// CALCUL_Z_DEGAGEMENT runs first, and the result is then read back from reglages. The triple is
// whatever that step left, in the same order options_lecture uses.
Degagement RapportHote::degagement(const Travail& job) {
    suite::step([&] { CALCUL_Z_DEGAGEMENT(controles_, job); });
    return {reglages.Z_DEGAGEMENT, reglages.APPROCHE_DZ, reglages.APPROCHE_V};
}

}  // namespace ombrix
