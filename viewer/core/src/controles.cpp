// The settings windows' control values as the rest of the viewer reads them.
#include "ombrix/controles.hpp"

#include <map>
#include <tuple>

namespace ombrix::controles {

// Text and numeric values are kept in separate maps under the same (form, control, index) key, so
// one control can hold both.
struct Memoire::Impl {
    using Key = std::tuple<std::string, std::string, int>;
    std::map<Key, std::string> textes;
    std::map<Key, double> valeurs;
};

Memoire::Memoire() : impl_(std::make_shared<Impl>()) {}

// A missing key reads as an empty string here and as 0.0 in valeur. Neither lookup inserts the
// key.
std::string Memoire::texte(std::string_view form, std::string_view ctrl, int index) {
    auto it = impl_->textes.find({std::string(form), std::string(ctrl), index});
    return it == impl_->textes.end() ? std::string() : it->second;
}

double Memoire::valeur(std::string_view form, std::string_view ctrl, int index) {
    auto it = impl_->valeurs.find({std::string(form), std::string(ctrl), index});
    return it == impl_->valeurs.end() ? 0.0 : it->second;
}

// Inserts the key or overwrites its earlier value.
void Memoire::set_texte(std::string_view form, std::string_view ctrl, int index,
                        const std::string& v) {
    impl_->textes[{std::string(form), std::string(ctrl), index}] = v;
}

void Memoire::set_valeur(std::string_view form, std::string_view ctrl, int index, double v) {
    impl_->valeurs[{std::string(form), std::string(ctrl), index}] = v;
}

}  // namespace ombrix::controles
