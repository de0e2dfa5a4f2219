// The 32-colour palette and its colour and index conversions.
#include "ombrix/palette.hpp"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace ombrix {

namespace {

// Components are signed 16-bit so that RVB_BORNE can see and clamp values outside 0..255.
struct Rvb {
    int16_t r, g, b;
};

// The console colours (2, 6 and 8 are rewritten before COULEUR_INDICE looks them up).
constexpr Rvb kConsole[16] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                              {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                              {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                              {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
// Colours for indices 16 to 31 of COULEUR_INDICE and INDICE_COULEUR.
constexpr Rvb kFixes[16] = {{255, 127, 0},   {255, 0, 127}, {127, 255, 0},   {0, 255, 127},
                            {127, 0, 255},   {0, 127, 255}, {255, 127, 127}, {127, 255, 127},
                            {127, 127, 255}, {0, 127, 127}, {127, 0, 127},   {127, 127, 0},
                            {196, 196, 0},   {196, 0, 196}, {0, 196, 196},   {0, 0, 64}};

// Red is the low byte: {0, 0, 128} packs to 128 × 65536 = 8388608.
int32_t couleur_de(Rvb c) { return int32_t(c.r) + 256 * int32_t(c.g) + 65536 * int32_t(c.b); }

}  // namespace

// Each component is clamped to 0..255 in place, so the caller's variables change too, and then
// packed with red in the low byte.
int32_t RVB_BORNE(int16_t& r, int16_t& g, int16_t& b) {
    for (int16_t* c : {&r, &g, &b}) {
        if (*c < 0) *c = 0;
        if (*c > 255) *c = 255;
    }
    return int32_t(r) + 256 * int32_t(g) + 65536 * int32_t(b);
}

// Red is the low byte, green the next and blue the third. For example, 8421504 gives 128, 128,
// 128.
void RVB_DECOMPOSER(int32_t couleur, int16_t& r, int16_t& g, int16_t& b) {
    const double c = couleur;
    r = int16_t(couleur & 255);
    g = int16_t(int64_t(std::floor(c / 256)) & 255);
    b = int16_t(int64_t(std::floor(std::floor(c / 256) / 256)) & 255);
}

void RVB_NORMALISER(int32_t couleur, float& r, float& g, float& b) {
    int16_t ir, ig, ib;
    RVB_DECOMPOSER(couleur, ir, ig, ib);
    r = float(ir) / 255.0f;
    g = float(ig) / 255.0f;
    b = float(ib) / 255.0f;
}

// The index is rewritten in the caller's variable (2 becomes 14, 6 becomes 16, 8 becomes 0) before
// lookup. 99 gives dark grey, and any index outside 0..31 gives 0.
int32_t COULEUR_INDICE(int32_t& indice) {
    if (indice == 2) indice = 14;
    if (indice == 6) indice = 16;
    if (indice == 8) indice = 0;
    if (indice >= 16 && indice <= 31) {
        Rvb c = kFixes[indice - 16];
        return RVB_BORNE(c.r, c.g, c.b);
    }
    if (indice == 99) return couleur_de({64, 64, 64});
    if (indice >= 0 && indice <= 15) return couleur_de(kConsole[indice]);
    return 0;
}

// Returns the entry with the smallest sum of absolute component differences over all 32 colours.
// Only a strictly smaller sum replaces the best, so ties keep the lower index; 765 is the largest
// possible sum (3 × 255).
int16_t INDICE_COULEUR(int32_t couleur) {
    int16_t r, g, b;
    RVB_DECOMPOSER(couleur, r, g, b);
    float meilleure = 765;
    int16_t indice = 0;
    for (int16_t i = 0; i < 32; ++i) {
        const Rvb& c = i < 16 ? kConsole[i] : kFixes[i - 16];
        float d = float(std::abs(r - c.r) + std::abs(g - c.g) + std::abs(b - c.b));
        if (d < meilleure) {
            meilleure = d;
            indice = i;
        }
    }
    return indice;
}

}  // namespace ombrix
