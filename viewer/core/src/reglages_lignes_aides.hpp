// Row builders shared by the range files of lines 98 to 310.
#pragma once
#include <string>

#include "ombrix/reglages_lignes.hpp"

namespace ombrix::lignes_reglages::aides {

Champ config(const char* ctrl, int i = -1, Prop p = Prop::Valeur);
Champ config_t(const char* ctrl, int i = -1);
Champ lpt(const char* ctrl, int i = -1, Prop p = Prop::Valeur);
Champ lpt_t(const char* ctrl, int i = -1);

// "Or" rule: a number text (point or the user's separator) as a whole number, halves to
// even; anything else throws StepError, so the control keeps its value.
int32_t lire_ou(const std::string& s);

// A text box read with NUM and shown back through a format mask ("0.0###", "0"...).
Ligne texte_masque(int n, Champ c, std::string masque);
// The same with the counters' format as it stands when the line is read.
Ligne texte_format_compteurs(int n, Champ c);
// A check box written "-1"/"0" and read by the "Or" rule (not a number: unchanged).
Ligne case_ou(int n, Champ c);
// A check box read by the plain value: non-zero checks, zero or not a number clears.
Ligne case_valeur(int n, Champ c);
// A list written as its index and read by the "Or" rule, 16-bit.
Ligne liste_ou(int n, Champ c);
// A list written as its index and read by the plain value, 16-bit.
Ligne liste_valeur(int n, Champ c);
// `effet` runs after the line, whether the line got a text or not.
Ligne toujours(Ligne l, Effet effet);

}  // namespace ombrix::lignes_reglages::aides
