// The display units of lengths and feeds: lengths are held in mm and feeds in mm/min; only
// what the user sees is converted, by the factors the settings record keeps beside
// UNITE_AVANCE and FACTEUR_UNITE (FACTEUR_VITESSE, UNITE_LONGUEUR, MASQUE_COTE).
#pragma once
#include <string>

namespace ombrix {

// Chooses the feed factor and the length unit from UNITE_AVANCE; an inch feed unit
// shows lengths in inches too.
void REGLER_UNITE_VITESSE();

// A length in display units with MASQUE_COTE (the user's decimal separator).
std::string FORMAT_COTE(double valeur);
std::string FORMAT_COTE_V(double valeur);

// A feed given in mm/min, in the display unit; "" for an unknown unit.
std::string FORMAT_VITESSE(double valeur);

}  // namespace ombrix
