#pragma once
// The exchange between a dialog's fields and its members, as the gear, rack and
// vectorisation dialogs make it: numbers read whole, with a point, and a word when a field
// holds none.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "suite/forms/form.hpp"

namespace mervelt::dialogue {

// One field bound to one member.
struct Liaison {
    std::string controle;
    std::variant<double*, float*, int32_t*> membre;
    bool caseACocher = false;  // a check box holding 0 or 1
};

// Members into fields (lire false) or fields into members (lire true). A field that does
// not hold a number is reported once per exchange and its member keeps its value; false then.
bool echanger(suite::forms::Form& f, const std::vector<Liaison>& liaisons, bool lire);

// The number in a field: blanks around it allowed, a point as decimal separator, the
// whole text used; false for anything else (no infinity, no NaN).
bool LireReel(const std::string& texte, double& valeur);
bool LireEntier(const std::string& texte, int32_t& valeur);
// A number as a field shows it: 15 significant digits for doubles, 6 for singles.
std::string texte_reel(double v, int chiffres);

}  // namespace mervelt::dialogue
