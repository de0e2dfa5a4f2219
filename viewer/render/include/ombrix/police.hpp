// Stroke-font labels: each character is a small file of segments under
// SYSTEM\polices ("ISO." and the character's code in three digits), drawn through
// TRAIT_3D so that labels become display-list geometry like any other line.
#pragma once
#include "ombrix/pres_rendu.hpp"
#include "ombrix/travail.hpp"
#include <string>

namespace ombrix {

// Character size 3 at (x, y); a label at the same anchor as the previous call lies 1 mm
// lower than that one. `drapeau` is handed to TRAIT_3D (true: plan view only in 2D).
void ECRIRE_TEXTE_3D(Rendu& r, const Travail& job, float x, float y, float z,
                     const std::string& texte, bool drapeau);
// The text at (x, y, z) with the given character size; nothing while a mouse button is
// held on a view.
void TRACER_TEXTE(Rendu& r, const Travail& job, float x, float y, float z, const std::string& texte,
                  float hauteur_texte, bool drapeau);

}  // namespace ombrix
