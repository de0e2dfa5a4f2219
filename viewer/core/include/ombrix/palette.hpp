// The drawing palette as the settings need it: packing a colour and the colour of a
// palette index. Colours are 0x00BBGGRR.
#pragma once
#include <cstdint>

namespace ombrix {

// Clamps each component into 0..255 in place, then packs r + 256 g + 65536 b.
int32_t RVB_BORNE(int16_t& r, int16_t& g, int16_t& b);
inline int32_t RVB_BORNE(int16_t&& r, int16_t&& g, int16_t&& b) { return RVB_BORNE(r, g, b); }

// The colour of a palette index. The index itself is first rewritten: 2 becomes 14,
// 6 becomes 16 and 8 becomes 0. Indexes 0 to 31 and 99 have a colour; any other
// throws suite::StepError.
int32_t COULEUR_INDICE(int32_t& indice);

}  // namespace ombrix
