// Axis factors, pulse conversions and speed bounds of the interface.
#include "ombrix/axes.hpp"

#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/voisins.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

void CALCUL_FACTEURS_AXES(controles::Source& c, const Travail& job) {
    using namespace controles;
    // Each scale starts at 1, so when config option 4 is off or a step fails before setting it,
    // that scale stays 1.
    reglages.ECHELLE_X = reglages.ECHELLE_Y = reglages.ECHELLE_Z = reglages.ECHELLE_AUX = 1;
    suite::step([&] {
        if (!config_opt(c, 4)) return;
        suite::step([&] { reglages.ECHELLE_X = suite::to_single(NUM(config_param(c, 31))); });
        // With "opte" box 0 checked, Y and Z take their own boxes (30, 29); otherwise both follow
        // X's box 31.
        if (coche(c, "config", "opte", 0)) {
            suite::step([&] { reglages.ECHELLE_Y = suite::to_single(NUM(config_param(c, 30))); });
            suite::step([&] { reglages.ECHELLE_Z = suite::to_single(NUM(config_param(c, 29))); });
        } else {
            reglages.ECHELLE_Y = reglages.ECHELLE_Z = reglages.ECHELLE_X;
        }
        // In CUT3D mode, Z is forced back to X's scale and the auxiliary scale takes Y's, whatever
        // the boxes said.
        if (job.MODE_CUT3D) {
            reglages.ECHELLE_Z = reglages.ECHELLE_X;
            reglages.ECHELLE_AUX = reglages.ECHELLE_Y;
        }
    });
    // If the "mmpas" text cannot be read, r keeps the previous FACTEUR_REF, and the axis factors
    // are still recomputed from it.
    float r = reglages.FACTEUR_REF;
    suite::step([&] {
        r = val_fraction(texte(c, "lptav", "mmpas")) * reglages.FACTEUR_UNITE;
        reglages.FACTEUR_REF = r;
    });
    struct Axe {
        float* facteur;
        int boite;
    };
    // Each factor is the ratio of the reference travel per pulse to that axis's travel per pulse.
    // For example, mmpas "1/200" (0.005) and box 11 "1/400" (0.0025) with a unit factor of 1 give
    // FACTEUR_Y = 2.
    for (Axe a : {Axe{&reglages.FACTEUR_Y, 11},
                  {&reglages.FACTEUR_Z, 12},
                  {&reglages.FACTEUR_A, 3},
                  {&reglages.FACTEUR_C, 8}})
        suite::step([&] {
            *a.facteur =
                DIVISER(r, val_fraction(interface_param(c, a.boite)) * reglages.FACTEUR_UNITE);
        });
}

// X's travel per pulse is FACTEUR_REF itself. Other axes divide it by their factor: with the
// numbers above, PAS_VERS_MM_Y(v) = v * 0.0025.
double PAS_VERS_MM_X(double v) { return v * reglages.FACTEUR_REF; }
double PAS_VERS_MM_Y(double v) { return v * DIVISER(reglages.FACTEUR_REF, reglages.FACTEUR_Y); }
double PAS_VERS_MM_Z(double v) { return v * DIVISER(reglages.FACTEUR_REF, reglages.FACTEUR_Z); }
double PAS_VERS_MM_A(double v) { return v * DIVISER(reglages.FACTEUR_REF, reglages.FACTEUR_A); }
double PAS_VERS_MM_C(double v) { return v * DIVISER(reglages.FACTEUR_REF, reglages.FACTEUR_C); }

int32_t MM_VERS_PAS_X(double mm) { return suite::to_int32(DIVISER(mm, reglages.FACTEUR_REF)); }
int32_t MM_VERS_PAS_Y(double mm) {
    return suite::to_int32(DIVISER(mm, DIVISER(reglages.FACTEUR_REF, reglages.FACTEUR_Y)));
}
int32_t MM_VERS_PAS_Z(double mm) {
    return suite::to_int32(DIVISER(mm, DIVISER(reglages.FACTEUR_REF, reglages.FACTEUR_Z)));
}

// A rotary axis turns pulses into a fraction of a turn: 1000 pulses at 4000 per turn give 90
// degrees.
double PAS_VERS_DEG_A(double v) {
    if (!reglages.A_ROTATIF) return PAS_VERS_MM_A(v);
    return reglages.PAS_TOUR_A != 0 ? v / reglages.PAS_TOUR_A * 360.0 : 0.0;
}

double PAS_VERS_DEG_C(double v) {
    if (!reglages.C_ROTATIF) return PAS_VERS_MM_C(v);
    return reglages.PAS_TOUR_C != 0 ? v / reglages.PAS_TOUR_C * 360.0 : 0.0;
}

// Does nothing while the interface is inactive. The limit is applied before the maximum, so with
// limit 500, maximum 300 and current 100, the result is 300.
void BORNER_VITESSE() {
    if (reglages.INDIC_INACTIF) return;
    suite::step([] {
        if (reglages.VITESSE_LIMITE > reglages.VITESSE_COURANTE)
            reglages.VITESSE_COURANTE = suite::to_int32(reglages.VITESSE_LIMITE);
    });
    suite::step([] {
        if (reglages.VITESSE_COURANTE > reglages.VITESSE_MAXI)
            reglages.VITESSE_COURANTE = suite::to_int32(reglages.VITESSE_MAXI);
    });
}

void BORNER_VITESSE_LPT() {
    suite::step([] {
        if (reglages.VITESSE_LIMITE > reglages.VITESSE_INTERFACE)
            reglages.VITESSE_INTERFACE = suite::to_int32(reglages.VITESSE_LIMITE);
    });
    // The floor of 2 sits outside the step, so it holds even when the limit comparison fails.
    if (reglages.VITESSE_INTERFACE < 2) reglages.VITESSE_INTERFACE = 2;
}

void REGLE_P27(controles::Source& c) {
    suite::step([&] {
        reglages.CONFIG_P27 =
            suite::to_single(NUM(controles::config_param(c, 27)) * reglages.FACTEUR_UNITE);
    });
    // Written as a negated test so that a NaN, which fails every comparison, also becomes 0.2.
    if (!(reglages.CONFIG_P27 >= 0.2f)) reglages.CONFIG_P27 = 0.2f;
    if (reglages.CONFIG_P27 > 1.0f) reglages.CONFIG_P27 = 1.0f;
    // The box is rewritten with the bounded value, so an entry out of range shows as its bound.
    suite::step([&] {
        c.set_texte("config", "param", 27, suite::format_mask(reglages.CONFIG_P27, "0.0#"));
    });
}

}  // namespace ombrix
