// One block of the scene (the stock, the cut-out mode's plates) with its caption, in
// whichever view mode is active.
#pragma once
#include "ombrix/pres_rendu.hpp"
#include "ombrix/travail.hpp"
#include <cstdint>
#include <string>

namespace ombrix {

// couleur: palette index, or 100 + index for a dimmed block; plein: non-zero asks for
// filled faces (combined with the mode flags by bitwise And).
void DESSINER_DECOR(Rendu& r, const Travail& job, float x, float y, float z, float sx, float sy,
                    float profondeur, const std::string& libelle, int32_t couleur, int16_t plein,
                    float alpha);

}  // namespace ombrix
