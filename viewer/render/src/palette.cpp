#include "ombrix/palette.hpp"

#include <cmath>

#include "ombrix/controles.hpp"
#include "ombrix/etat_rendu.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/gl/gl.hpp"
#include "suite/guard.hpp"

namespace ombrix {

namespace {

struct Rvb {
    int16_t r, g, b;
};

// The console colours as the nearest-colour search sees them (2, 6 and 8 unreplaced).
constexpr Rvb kConsole[16] = {{0, 0, 0},     {0, 0, 128},   {0, 128, 0},     {0, 128, 128},
                              {128, 0, 0},   {128, 0, 128}, {128, 128, 0},   {192, 192, 192},
                              {128, 128, 128}, {0, 0, 255}, {0, 255, 0},     {0, 255, 255},
                              {255, 0, 0},   {255, 0, 255}, {255, 255, 0},   {255, 255, 255}};
constexpr Rvb kFixes[16] = {{255, 127, 0},   {255, 0, 127},   {127, 255, 0},   {0, 255, 127},
                            {127, 0, 255},   {0, 127, 255},   {255, 127, 127}, {127, 255, 127},
                            {127, 127, 255}, {0, 127, 127},   {127, 0, 127},   {127, 127, 0},
                            {196, 196, 0},   {196, 0, 196},   {0, 196, 196},   {0, 0, 64}};

int32_t couleur_de(Rvb c) { return int32_t(c.r) + 256 * int32_t(c.g) + 65536 * int32_t(c.b); }

void gl_couleur(int32_t couleur, float f, float alpha) {
    float r, g, b;
    RVB_NORMALISER(couleur, r, g, b);
    glColor4f(f * r, f * g, f * b, alpha);
}

}  // namespace

int32_t RVB_BORNE(int16_t& r, int16_t& g, int16_t& b) {
    for (int16_t* c : {&r, &g, &b}) {
        if (*c < 0) *c = 0;
        if (*c > 255) *c = 255;
    }
    return int32_t(r) + 256 * int32_t(g) + 65536 * int32_t(b);
}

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

void COULEUR_GL_INDICE(int32_t indice, float alpha) {
    int32_t k = indice >= 100 ? indice - 100 : indice;
    float r, g, b;
    RVB_NORMALISER(COULEUR_INDICE(k), r, g, b);
    if (indice >= 100) r /= 2, g /= 2, b /= 2;
    glColor4f(r, g, b, alpha);
}

void COULEUR_TRAIT(int32_t& indice) {
    if (MODE_2D) {
        suite::step([&] { rendu::simi(0).set_fore_color(suite::forms::Color(COULEUR_INDICE(indice))); });
        suite::step([&] { rendu::simi(1).set_fore_color(suite::forms::Color(COULEUR_INDICE(indice))); });
    } else {
        COULEUR_GL_INDICE(indice, 1.0f);
    }
}

void COULEUR_FOND_GL() {
    int64_t c = int64_t(controles::valeur("config", "bt_fond", 4));
    int64_t r = c % 256;
    int64_t g = ((c - r) / 256) % 256;
    int64_t b = (c / 65536) % 256;
    glClearColor(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 1.0f);
}

void COULEUR_GL_NUANCEE(float f, int16_t indice, int16_t drapeau, float alpha) {
    f = std::fabs(f);
    if (f > 1) f = 1;
    if (indice == -1 || drapeau != 0) {
        COULEUR_GL_BRUT(float(0.8 * f), alpha);
        return;
    }
    gl_couleur(COULEUR_INDICE(int32_t(indice)), f, alpha);
}

void COULEUR_GL_BRUT(float f, float alpha) { gl_couleur(COULEUR_INDICE(COULEUR_SURFACE_BRUTE), f, alpha); }

void COULEUR_GL_USINE(float f, float alpha) { gl_couleur(COULEUR_INDICE(COULEUR_SURFACE_USINEE), f, alpha); }

// A depth of 0 gives no factor: DIVISER makes every depth but 0 "very deep", which the
// shading clamps back to the full colour.
void COULEUR_GL_PROFONDEUR(float z, float alpha, int16_t drapeau, int16_t indice) {
    float f = float(1 - 0.95 * std::fabs(double(DIVISER(z, PROFONDEUR_MAXI))));
    COULEUR_GL_NUANCEE(f, indice, drapeau, alpha);
}

void COULEUR_GL_PROFONDEUR_DOUCE(float z, float alpha, int16_t drapeau, int16_t indice) {
    float f = float(std::fabs(1 - 0.6 * std::fabs(double(DIVISER(z, PROFONDEUR_MAXI)))));
    COULEUR_GL_NUANCEE(f, indice, drapeau, alpha);
}

}  // namespace ombrix
