// The settings record's fields that are controls of the settings windows.
#include "ombrix/reglages_champs.hpp"

#include <map>
#include <tuple>

#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix::lignes_reglages {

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

struct ChampsMemoire::Impl {
    using Key = std::tuple<std::string, std::string, int, int>;
    std::map<Key, std::string> textes;
    std::map<Key, double> nombres;
    static Key key(const Champ& c) { return {c.form, c.ctrl, c.index, int(c.prop)}; }
};

ChampsMemoire::ChampsMemoire() : impl_(std::make_shared<Impl>()) {}

std::string ChampsMemoire::lire_texte(const Champ& c) {
    auto it = impl_->textes.find(Impl::key(c));
    return it == impl_->textes.end() ? std::string() : it->second;
}
double ChampsMemoire::lire_nombre(const Champ& c) {
    auto it = impl_->nombres.find(Impl::key(c));
    return it == impl_->nombres.end() ? 0.0 : it->second;
}
void ChampsMemoire::ecrire_texte(const Champ& c, const std::string& v) {
    impl_->textes[Impl::key(c)] = v;
}
void ChampsMemoire::ecrire_nombre(const Champ& c, double v) {
    if (c.prop == Prop::PoliceTaille && !(v > 0))
        throw suite::StepError("font size " + suite::number_text(v));
    impl_->nombres[Impl::key(c)] = v;
}
void ChampsMemoire::cliquer(std::string_view form, std::string_view ctrl, int index) {
    clics.push_back(std::string(form) + "." + std::string(ctrl) + "(" + std::to_string(index) +
                    ")");
}
void ChampsMemoire::vider() {
    clics.clear();
    impl_->textes.clear();
    impl_->nombres.clear();
}

namespace {
Champs* g_champs = nullptr;
}

ChampsMemoire& champs_memoire() {
    static ChampsMemoire m;
    return m;
}
Champs& champs() { return g_champs ? *g_champs : champs_memoire(); }
void set_champs(Champs* c) { g_champs = c; }

}  // namespace ombrix::lignes_reglages
