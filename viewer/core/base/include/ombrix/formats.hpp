// UNITE_AVANCE, FACTEUR_UNITE and FACTEUR_REF live with the core state.
// Display units and number texts: lengths are held in mm and feeds in mm/min; only
// what the user sees is converted.
#pragma once
#include <string>
#include <string_view>

#include "ombrix/etat_core.hpp"

namespace ombrix {

inline float FACTEUR_VITESSE = 1.0f;       // mm/min in one display unit of feed
inline std::string UNITE_LONGUEUR = "mm";  // "inch" or "mm"
inline std::string MASQUE_COTE = "0.00";   // display mask of lengths

// Chooses the feed factor and the length unit from UNITE_AVANCE; an inch feed unit
// shows lengths in inches too.
void REGLER_UNITE_VITESSE();

// A length in display units with MASQUE_COTE (the user's decimal separator).
std::string FORMAT_COTE(double valeur);
std::string FORMAT_COTE_V(double valeur);

// A feed given in mm/min, in the display unit; "" for an unknown unit.
std::string FORMAT_VITESSE(double valeur);

// Rounds for display with fewer decimals as the value grows; above 1000, whole numbers
// and numbers too small or too large for plain decimals keep every digit.
double FORMAT_DECIMALES(double valeur);
// The same for a value held as text: "---" when empty, "" when it is not a number,
// otherwise the rounded number's text.
std::string FORMAT_DECIMALES(std::string_view valeur);

// "3/8" -> 0.375; a text without "/" is read with NUM; a zero denominator gives
// 99999 with the numerator's sign.
float VAL_FRACTION(std::string_view texte);

// The text up to its first blank, lower case (the whole text when it has no blank).
std::string PREMIER_MOT(std::string_view texte);

}  // namespace ombrix
