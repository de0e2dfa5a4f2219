#include "ombrix/palette.hpp"

#include <algorithm>
#include <string>

#include "suite/guard.hpp"

namespace ombrix {

int32_t RVB_BORNE(int16_t& r, int16_t& g, int16_t& b) {
    for (int16_t* c : {&r, &g, &b}) *c = std::clamp<int16_t>(*c, 0, 255);
    return int32_t(r) + 256 * int32_t(g) + 65536 * int32_t(b);
}

namespace {
struct Rvb {
    int16_t r, g, b;
};
// Entries 2, 6 and 8 are never drawn (their index is rewritten first).
constexpr Rvb kPalette[32] = {
    {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0},     {128, 0, 128},
    {128, 128, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {255, 0, 255},   {255, 255, 0},   {255, 255, 255}, {255, 127, 0},   {255, 0, 127},
    {127, 255, 0},   {0, 255, 127},   {127, 0, 255},   {0, 127, 255},   {255, 127, 127}, {127, 255, 127},
    {127, 127, 255}, {0, 127, 127},   {127, 0, 127},   {127, 127, 0},   {196, 196, 0},   {196, 0, 196},
    {0, 196, 196},   {0, 0, 64},
};
}  // namespace

int32_t COULEUR_INDICE(int32_t& indice) {
    if (indice == 2) indice = 14;
    else if (indice == 6) indice = 16;
    else if (indice == 8) indice = 0;
    if (indice == 99) return RVB_BORNE(64, 64, 64);
    if (indice < 0 || indice > 31) throw suite::StepError("palette index " + std::to_string(indice));
    Rvb c = kPalette[indice];
    return RVB_BORNE(c.r, c.g, c.b);
}

}  // namespace ombrix
