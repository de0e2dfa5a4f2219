// The fake window's forms and their plain store.
#include "formes_factices.hpp"

#include <map>
#include <tuple>

#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix::test {

using lignes_reglages::Champ;
using lignes_reglages::Prop;

// Each field is keyed by form, control, index and property; texts and numbers are kept in separate
// maps, so writing a number to a field leaves the text read from that same field unchanged.
struct ChampsMemoire::Impl {
    using Key = std::tuple<std::string, std::string, int, int>;
    std::map<Key, std::string> textes;
    std::map<Key, double> nombres;
    static Key key(const Champ& c) { return {c.form, c.ctrl, c.index, int(c.prop)}; }
};

// Copies of this store share the same maps through the shared pointer, but each copy keeps its own
// list of clicks.
ChampsMemoire::ChampsMemoire() : impl_(std::make_shared<Impl>()) {}

std::string ChampsMemoire::lire_texte(const Champ& c) {
    auto it = impl_->textes.find(Impl::key(c));
    // The lookup uses find rather than operator[], so reading a field never creates it; an unset
    // field reads as "".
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
    // The negated comparison also rejects NaN: 0, -2 or NaN throws StepError with the number's
    // text, and nothing is stored.
    if (c.prop == Prop::PoliceTaille && !(v > 0))
        throw suite::StepError("font size " + suite::number_text(v));
    impl_->nombres[Impl::key(c)] = v;
}
void ChampsMemoire::cliquer(std::string_view form, std::string_view ctrl, int index) {
    // For example, cliquer("config", "bt", 3) records "config.bt(3)".
    clics.push_back(std::string(form) + "." + std::string(ctrl) + "(" + std::to_string(index) +
                    ")");
}
void ChampsMemoire::vider() {
    clics.clear();
    impl_->textes.clear();
    impl_->nombres.clear();
}

std::string FormesFactices::lire_texte(const Champ& c) {
    // The target is chosen on every call: once a model is posed, calls go to the models, and
    // values already written to memoire are not carried over.
    return modeles() ? FormesReglages::lire_texte(c) : memoire.lire_texte(c);
}
double FormesFactices::lire_nombre(const Champ& c) {
    return modeles() ? FormesReglages::lire_nombre(c) : memoire.lire_nombre(c);
}
void FormesFactices::ecrire_texte(const Champ& c, const std::string& v) {
    modeles() ? FormesReglages::ecrire_texte(c, v) : memoire.ecrire_texte(c, v);
}
void FormesFactices::ecrire_nombre(const Champ& c, double v) {
    modeles() ? FormesReglages::ecrire_nombre(c, v) : memoire.ecrire_nombre(c, v);
}
void FormesFactices::cliquer(std::string_view form, std::string_view ctrl, int index) {
    modeles() ? FormesReglages::cliquer(form, ctrl, index) : memoire.cliquer(form, ctrl, index);
}

}  // namespace ombrix::test
