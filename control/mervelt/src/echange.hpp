#pragma once
// What the gear and rack dialogs share: their window and preview box, their saved
// settings, the exchange between their fields and their members, the clamping of
// values, and the preview of an outline.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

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

// One field bound to one member.
struct Liaison {
    std::string controle;
    std::variant<double*, float*, int32_t*> membre;
    bool caseACocher = false;  // a check box holding 0 or 1
};

// Members into fields (lire false) or fields into members (lire true). A field that does
// not hold a number is reported once per exchange and its member keeps its value.
void echanger(suite::forms::Form& f, const std::vector<Liaison>& liaisons, bool lire);

// The number in a field: blanks around it allowed, a point as decimal separator, the
// whole text used; false for anything else (no infinity, no NaN).
bool LireReel(const std::string& texte, double& valeur);
bool LireEntier(const std::string& texte, int32_t& valeur);
// A number as a field shows it: 15 significant digits for doubles, 6 for singles.
std::string texte_reel(double v, int chiffres);

// Below the range gives the low bound (NaN too), above it the high bound.
double borner(double v, double bas, double haut);
int32_t borner_entier(int32_t v, int32_t bas, int32_t haut);

// "%.2f mm".
std::string texte_mm(double v);

// Draws the outline into the preview box: the sunken frame around the area at (10, 10)
// of `largeur` x `hauteur` pixels, then the polylines scaled into it.
void Apercu(suite::forms::PictureBox& boite, const CChemin& contour, int largeur, int hauteur);

}  // namespace mervelt::dialogue
