// The settings windows' control values as the rest of the viewer reads them.
#include "ombrix/controles.hpp"

#include <map>
#include <tuple>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "suite/guard.hpp"

namespace ombrix::controles {

struct Memoire::Impl {
    using Key = std::tuple<std::string, std::string, int>;
    std::map<Key, std::string> textes;
    std::map<Key, double> valeurs;
};

Memoire::Memoire() : impl_(std::make_shared<Impl>()) {}

std::string Memoire::texte(std::string_view form, std::string_view ctrl, int index) {
    auto it = impl_->textes.find({std::string(form), std::string(ctrl), index});
    return it == impl_->textes.end() ? std::string() : it->second;
}

double Memoire::valeur(std::string_view form, std::string_view ctrl, int index) {
    auto it = impl_->valeurs.find({std::string(form), std::string(ctrl), index});
    return it == impl_->valeurs.end() ? 0.0 : it->second;
}

void Memoire::set_texte(std::string_view form, std::string_view ctrl, int index,
                        const std::string& v) {
    impl_->textes[{std::string(form), std::string(ctrl), index}] = v;
}

void Memoire::set_valeur(std::string_view form, std::string_view ctrl, int index, double v) {
    impl_->valeurs[{std::string(form), std::string(ctrl), index}] = v;
}

}  // namespace ombrix::controles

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

}  // namespace ombrix
