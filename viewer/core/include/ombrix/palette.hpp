// The 32-colour palette and colour <-> index conversions. A colour is R + 256*G + 65536*B
// (0x00BBGGRR). The drawing procedures that use them live with the renderer.
#pragma once
#include <cstdint>

namespace ombrix {

// Clamps each component to 0..255 in the caller's variables, then builds the colour.
int32_t RVB_BORNE(int16_t& r, int16_t& g, int16_t& b);
inline int32_t RVB_BORNE(int16_t&& r, int16_t&& g, int16_t&& b) { return RVB_BORNE(r, g, b); }
void RVB_DECOMPOSER(int32_t couleur, int16_t& r, int16_t& g, int16_t& b);
void RVB_NORMALISER(int32_t couleur, float& r, float& g, float& b);

// Colour of a palette index. Rewrites the argument first: 2 -> 14, 6 -> 16, 8 -> 0.
// Index 99 is a dark grey; any other index outside 0..31 gives black.
int32_t COULEUR_INDICE(int32_t& indice);
inline int32_t COULEUR_INDICE(int32_t&& indice) { return COULEUR_INDICE(indice); }
// Nearest palette index (0..31) by the sum of component distances, lower index on ties.
int16_t INDICE_COULEUR(int32_t couleur);

}  // namespace ombrix
