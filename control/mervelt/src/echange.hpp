#pragma once
// What the gear and rack dialogs share: their window and preview box, their saved
// settings, the clamping of values, and the preview of an outline (the exchange between
// their fields and their members is the vectorisation dialog's too: mervelt/champs.hpp).

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "mervelt/champs.hpp"
#include "suite/forms/form.hpp"

class CChemin;

namespace mervelt::dialogue {

// A fixed dialog window of `largeur` x `hauteur` pixels, no minimise or maximise box,
// with the preview box "Apercu" at its top left around an area of `apercuLargeur` x
// `apercuHauteur` pixels.
std::unique_ptr<suite::forms::Form> Fenetre(const char* nom, const char* titre, int largeur,
                                            int hauteur, int apercuLargeur, int apercuHauteur);

// One saved setting: its name under the dialogs' key and the member it keeps.
struct Reglage {
    const char* nom;
    std::variant<double*, float*, int32_t*> membre;
};

// The saved values into their members (a member with no saved value keeps its own),
// and the members back into the key, in the list's order; the local machine's key.
void lire_reglages(const std::vector<Reglage>& reglages);
void ecrire_reglages(const std::vector<Reglage>& reglages);

// Below the range gives the low bound (NaN too), above it the high bound.
double borner(double v, double bas, double haut);
int32_t borner_entier(int32_t v, int32_t bas, int32_t haut);

// "%.2f mm".
std::string texte_mm(double v);

// Draws the outline into the preview box: the sunken frame around the area at (10, 10)
// of `largeur` x `hauteur` pixels, then the polylines scaled into it.
void Apercu(suite::forms::PictureBox& boite, const CChemin& contour, int largeur, int hauteur);

}  // namespace mervelt::dialogue
