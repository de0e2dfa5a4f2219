// The display units of lengths and feeds, and the texts of lengths and feeds in them.
#include "ombrix/unites.hpp"

#include <string>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

// Sets the factor from one display feed unit to mm/min, for example in/s gives 25.4 × 60 = 1524,
// and switches lengths to inches for the two inch units. An unknown unit leaves FACTEUR_VITESSE as
// it was but still resets lengths to mm.
void REGLER_UNITE_VITESSE() {
    bool pouces = false;
    const std::string& u = reglages.UNITE_AVANCE;
    if (u == "mm/s")
        reglages.FACTEUR_VITESSE = 60.0f;
    else if (u == "Hz")
        reglages.FACTEUR_VITESSE = reglages.FACTEUR_REF * 60.0f;
    else if (u == "mm/min")
        reglages.FACTEUR_VITESSE = 1.0f;
    else if (u == "m/min")
        reglages.FACTEUR_VITESSE = 1000.0f;
    else if (u == "in/min") {
        reglages.FACTEUR_VITESSE = 25.4f;
        pouces = true;
    } else if (u == "in/s") {
        reglages.FACTEUR_VITESSE = 1524.0f;
        pouces = true;
    }
    reglages.FACTEUR_UNITE = pouces ? 25.4f : 1.0f;
    reglages.UNITE_LONGUEUR = pouces ? "inch" : "mm";
}

// Lengths are held in mm; dividing by FACTEUR_UNITE gives inches when it is 25.4, so 25.4 is shown
// as 1 under MASQUE_COTE.
std::string FORMAT_COTE(double valeur) {
    return suite::format_mask(valeur / static_cast<double>(reglages.FACTEUR_UNITE),
                              reglages.MASQUE_COTE);
}

std::string FORMAT_COTE_V(double valeur) { return FORMAT_COTE(valeur); }

// v is in mm/min. Above 300 fewer decimals are shown, so 600 mm/min in mm/s gives 10 under
// "###0.0". A unit not listed gives an empty text.
std::string FORMAT_VITESSE(double v) {
    const std::string& u = reglages.UNITE_AVANCE;
    bool grand = v > 300;
    if (u == "mm/s") return suite::format_mask(v / 60, grand ? "###0.0" : "###0.00");
    // Hz divides by the reference factor times 60 through DIVISER rather than with a plain
    // division.
    if (u == "Hz")
        return suite::format_mask(DIVISER(v, reglages.FACTEUR_REF * 60.0f),
                                  grand ? "###0" : "###0.0");
    if (u == "mm/min") return suite::format_mask(v, grand ? "###0" : "###0.0");
    if (u == "m/min") return suite::format_mask(v / 1000, grand ? "###0.000" : "###0.0000");
    if (u == "in/min") return suite::format_mask(v / 25.4, grand ? "###0.00" : "###0.000");
    if (u == "in/s") return suite::format_mask(v / 1524, grand ? "###0.000" : "###0.0000");
    return {};
}

}  // namespace ombrix
