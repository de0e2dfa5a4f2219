// The 32-colour palette, colour <-> index conversions and the procedures that make a
// palette index the current GL colour or the 2D views' drawing colour, plain, at half
// intensity (index 100 + i) or shaded by a factor. A colour is R + 256*G + 65536*B.
#pragma once
#include <cstdint>

namespace ombrix {

// Clamps each component to 0..255 in the caller's variables, then builds the colour.
int32_t RVB_BORNE(int16_t& r, int16_t& g, int16_t& b);
void RVB_DECOMPOSER(int32_t couleur, int16_t& r, int16_t& g, int16_t& b);
void RVB_NORMALISER(int32_t couleur, float& r, float& g, float& b);

// Colour of a palette index. Rewrites the argument first: 2 -> 14, 6 -> 16, 8 -> 0.
// Index 99 is a dark grey; any other index outside 0..31 gives black.
int32_t COULEUR_INDICE(int32_t& indice);
inline int32_t COULEUR_INDICE(int32_t&& indice) { return COULEUR_INDICE(indice); }
// Nearest palette index (0..31) by the sum of component distances, lower index on ties.
int16_t INDICE_COULEUR(int32_t couleur);

// glColor4f of a palette index; 100 + i is index i at half intensity.
void COULEUR_GL_INDICE(int32_t indice, float alpha);
// Drawing colour of the next segment: both 2D views in the 2D modes, GL otherwise.
void COULEUR_TRAIT(int32_t& indice);
inline void COULEUR_TRAIT(int32_t&& indice) { COULEUR_TRAIT(indice); }
// GL clear colour from the settings button "Arrière-plan 2D/3D".
void COULEUR_FOND_GL();

void COULEUR_GL_NUANCEE(float f, int16_t indice, int16_t drapeau, float alpha);
void COULEUR_GL_BRUT(float f, float alpha);
void COULEUR_GL_USINE(float f, float alpha);
void COULEUR_GL_PROFONDEUR(float z, float alpha, int16_t drapeau, int16_t indice);
void COULEUR_GL_PROFONDEUR_DOUCE(float z, float alpha, int16_t drapeau, int16_t indice);

}  // namespace ombrix
