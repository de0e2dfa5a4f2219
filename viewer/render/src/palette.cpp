// A palette index made the current GL or 2D drawing colour.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/palette_rendu.hpp"

#include <cmath>

#include "ombrix/controles.hpp"
#include "ombrix/demandes_config.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/primitives.hpp"
#include "suite/gl/gl.hpp"
#include "suite/guard.hpp"

namespace ombrix {

namespace {

// The palette colour is scaled by the shade f before it is set through the line batch.
void gl_couleur(int32_t couleur, float f, float alpha) {
    float r, g, b;
    RVB_NORMALISER(couleur, r, g, b);
    LotDeTraits::couleur(f * r, f * g, f * b, alpha);
}

}  // namespace

void COULEUR_GL_INDICE(int32_t indice, float alpha) {
    // Indices from 100 on name palette entry indice - 100 at half brightness: 104 is entry 4
    // halved.
    int32_t k = indice >= 100 ? indice - 100 : indice;
    float r, g, b;
    RVB_NORMALISER(COULEUR_INDICE(k), r, g, b);
    if (indice >= 100) r /= 2, g /= 2, b /= 2;
    LotDeTraits::couleur(r, g, b, alpha);
}

void COULEUR_TRAIT(Rendu& r, int32_t& indice) {
    // In the 2D views both picture boxes take the colour; otherwise it goes to GL at full opacity.
    if (r.etat.choix.MODES_VUES.deux_d()) {
        suite::step([&] { r.simi(0).set_fore_color(suite::forms::Color(COULEUR_INDICE(indice))); });
        suite::step([&] { r.simi(1).set_fore_color(suite::forms::Color(COULEUR_INDICE(indice))); });
    } else {
        COULEUR_GL_INDICE(indice, 1.0f);
    }
}

void COULEUR_FOND_GL(Rendu& rendu) {
    int64_t c = int64_t(controles::valeur(rendu.controles(), "config", "bt_fond", 4));
    // The packed value holds red in the low byte, then green, then blue: 0x123456 gives red 0x56 =
    // 86, green 0x34 = 52 and blue 0x12 = 18.
    int64_t r = c % 256;
    int64_t g = ((c - r) / 256) % 256;
    int64_t b = (c / 65536) % 256;
    glClearColor(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 1.0f);
}

void COULEUR_GL_NUANCEE(float f, int16_t indice, int16_t drapeau, float alpha) {
    // The shade is taken as its magnitude and capped at 1.
    f = std::fabs(f);
    if (f > 1) f = 1;
    // Index -1 or a set flag shows the raw-stock colour at 80 % of the shade.
    if (indice == -1 || drapeau != 0) {
        COULEUR_GL_BRUT(float(0.8 * f), alpha);
        return;
    }
    gl_couleur(COULEUR_INDICE(int32_t(indice)), f, alpha);
}

void COULEUR_GL_BRUT(float f, float alpha) {
    gl_couleur(COULEUR_INDICE(demandes::indice_element_palette(demandes::Element::surface_brute)),
               f, alpha);
}

void COULEUR_GL_USINE(float f, float alpha) {
    gl_couleur(COULEUR_INDICE(demandes::indice_element_palette(demandes::Element::surface_usinee)),
               f, alpha);
}

// A depth of 0 gives no factor: DIVISER makes every depth but 0 "very deep", which the
// shading clamps back to the full colour.
void COULEUR_GL_PROFONDEUR(Rendu& r, float z, float alpha, int16_t drapeau, int16_t indice) {
    // A quotient of 0.5 from DIVISER gives f = 1 - 0.475 = 0.525; for quotients up to 1 the shade
    // stays at or above 0.05.
    float f = float(1 - 0.95 * std::fabs(double(DIVISER(z, r.etat.PROFONDEUR_MAXI))));
    COULEUR_GL_NUANCEE(f, indice, drapeau, alpha);
}

void COULEUR_GL_PROFONDEUR_DOUCE(Rendu& r, float z, float alpha, int16_t drapeau, int16_t indice) {
    // The softer ramp: 0.5 gives 0.7; past about 1.67 the inner term turns negative and the outer
    // fabs mirrors it, so 2 gives 0.2.
    float f = float(std::fabs(1 - 0.6 * std::fabs(double(DIVISER(z, r.etat.PROFONDEUR_MAXI)))));
    COULEUR_GL_NUANCEE(f, indice, drapeau, alpha);
}

}  // namespace ombrix
