// The procedures that make a palette index the current GL colour or the 2D views'
// drawing colour: plain, at half intensity (index 100 + i) or shaded by a factor.
#pragma once
#include <cstdint>

#include "ombrix/pres_rendu.hpp"
#include "ombrix/palette.hpp"

namespace ombrix {

// glColor4f of a palette index; 100 + i is index i at half intensity.
void COULEUR_GL_INDICE(int32_t indice, float alpha);
// Drawing colour of the next segment: both 2D views in the 2D modes, GL otherwise.
void COULEUR_TRAIT(Rendu& r, int32_t& indice);
inline void COULEUR_TRAIT(Rendu& r, int32_t&& indice) { COULEUR_TRAIT(r, indice); }
// GL clear colour from the settings button "Arrière-plan 2D/3D".
void COULEUR_FOND_GL(Rendu& r);

void COULEUR_GL_NUANCEE(float f, int16_t indice, int16_t drapeau, float alpha);
void COULEUR_GL_BRUT(float f, float alpha);
void COULEUR_GL_USINE(float f, float alpha);
void COULEUR_GL_PROFONDEUR(Rendu& r, float z, float alpha, int16_t drapeau, int16_t indice);
void COULEUR_GL_PROFONDEUR_DOUCE(Rendu& r, float z, float alpha, int16_t drapeau, int16_t indice);

}  // namespace ombrix
