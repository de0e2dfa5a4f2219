// The settings record's fields that are controls of the settings windows.
#include "ombrix/reglages_champs.hpp"

namespace ombrix::lignes_reglages {

// Each accessor builds a Champ from the form, the control, the index and a property (Texte for
// text, Valeur for numbers), then reads or writes through the matching typed call. The views are
// copied into strings for ctl.
std::string Champs::texte(std::string_view form, std::string_view ctrl, int index) {
    return lire_texte(ctl(std::string(form), std::string(ctrl), index, Prop::Texte));
}
double Champs::valeur(std::string_view form, std::string_view ctrl, int index) {
    return lire_nombre(ctl(std::string(form), std::string(ctrl), index, Prop::Valeur));
}
void Champs::set_texte(std::string_view form, std::string_view ctrl, int index,
                       const std::string& v) {
    ecrire_texte(ctl(std::string(form), std::string(ctrl), index, Prop::Texte), v);
}
void Champs::set_valeur(std::string_view form, std::string_view ctrl, int index, double v) {
    ecrire_nombre(ctl(std::string(form), std::string(ctrl), index, Prop::Valeur), v);
}

}  // namespace ombrix::lignes_reglages
