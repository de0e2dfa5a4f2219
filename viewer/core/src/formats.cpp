// Number texts that depend on no setting.
#include "ombrix/formats.hpp"

#include <cmath>
#include <string>

#include "ombrix/helpers.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {
// Whether the platform's plain number text of a would show a decimal separator:
// not for whole numbers, nor for those it writes with an exponent.
bool texte_avec_separateur(double a) {
    if (a == std::floor(a)) return false;
    return a >= 1e-4 && a < 1e15;
}
}  // namespace

double FORMAT_DECIMALES(double valeur) {
    if (!std::isfinite(valeur)) return valeur;
    double a = std::fabs(valeur);
    if (a == 0) return 0;
    if (texte_avec_separateur(a)) {
        const char* masque = nullptr;
        if (a <= 0.001)
            masque = "0.0#####";
        else if (a <= 0.01)
            masque = "0.0####";
        else if (a <= 0.1)
            masque = "0.0###";
        else if (a <= 1)
            masque = "0.0##";
        else if (a <= 10)
            masque = "0.0#";
        else if (a <= 100)
            masque = "0.0";
        else if (a <= 1000)
            masque = "0";
        if (masque) a = NUM(suite::format_mask(a, masque));
    }
    return valeur < 0 ? -a : a;
}

std::string FORMAT_DECIMALES(std::string_view valeur) {
    if (valeur.empty()) return "---";
    // A text that is not a number has no rounded form.
    bool chiffre = false;
    for (char c : valeur)
        if (c >= '0' && c <= '9') chiffre = true;
    if (!chiffre) return {};
    return suite::number_text(FORMAT_DECIMALES(NUM(valeur)));
}

float VAL_FRACTION(std::string_view texte) {
    std::size_t p = texte.find('/');
    if (p == std::string_view::npos) return static_cast<float>(NUM(texte));
    return DIVISER(NUM(texte.substr(0, p)), NUM(texte.substr(p + 1)));
}

std::string PREMIER_MOT(std::string_view texte) {
    std::size_t p = texte.find(' ');
    std::string mot(p == std::string_view::npos ? texte : texte.substr(0, p));
    // Lower case, Latin letters with accents included (UTF-8 "À".."Þ").
    for (std::size_t i = 0; i < mot.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(mot[i]);
        if (c >= 'A' && c <= 'Z')
            mot[i] = static_cast<char>(c + 32);
        else if (c == 0xC3 && i + 1 < mot.size()) {
            unsigned char d = static_cast<unsigned char>(mot[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97) mot[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return mot;
}

}  // namespace ombrix
