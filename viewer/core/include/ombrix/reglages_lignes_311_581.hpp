// Row builders shared by settings lines 311 to 581 (see reglages_lignes.hpp).
#pragma once
#include <string>

#include "ombrix/reglages_lignes.hpp"

namespace ombrix::lignes_reglages {

// That conversion: StepError for a text that is not a number.
double convertir(const std::string& s);

// Check box or option button, written "-1"/"0". `arrondi`: the plain value rounded to a
// Long decides (0.4 clears); otherwise any non-zero plain value sets. A text that is not
// a number reads as 0.
Ligne drapeau(int n, Champ c, bool arrondi = true);
// Check box read by conversion: a text that is not a number leaves it as it is.
Ligne drapeau_ou(int n, Champ c);
// List index written as an Integer, read as the plain value rounded to an Integer.
Ligne liste_val(int n, Champ c);
// List index read by conversion: a text that is not a number leaves the list as it is.
Ligne liste_ou(int n, Champ c);
// Text box read with NUM and put back as the number's text.
Ligne texte_num(int n, Champ c);
// Text box read with the plain value and put back as the number's text.
Ligne texte_val(int n, Champ c);
// Text box read without its blanks around.
Ligne texte_net(int n, Champ c);
// A line read and dropped, written empty.
Ligne ignoree(int n, std::string defaut = {});

inline Champ cfg(const char* ctrl, int i = -1, Prop p = Prop::Valeur) {
    return ctl("config", ctrl, i, p);
}
inline Champ cfg_t(const char* ctrl, int i = -1) { return ctl("config", ctrl, i, Prop::Texte); }
inline Champ lpt(const char* ctrl, int i = -1, Prop p = Prop::Valeur) {
    return ctl("lptav", ctrl, i, p);
}
inline Champ lpt_t(const char* ctrl, int i = -1) { return ctl("lptav", ctrl, i, Prop::Texte); }

// The speed defaults that a file ending before line 466 brings (the port dialog's ramps),
// read against the port dialog's controls in `c`.
void vitesses_par_defaut(Champs& c);

}  // namespace ombrix::lignes_reglages
