// Axis factors, pulse conversions and speed bounds of the interface.
#include "ombrix/axes.hpp"

#include "ombrix/controles.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/voisins.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

void CALCUL_FACTEURS_AXES(const Travail& job) {
    using namespace controles;
    ECHELLE_X = ECHELLE_Y = ECHELLE_Z = ECHELLE_AUX = 1;
    suite::step([&] {
        if (!config_opt(4)) return;
        suite::step([] { ECHELLE_X = suite::to_single(NUM(config_param(31))); });
        if (coche("config", "opte", 0)) {
            suite::step([] { ECHELLE_Y = suite::to_single(NUM(config_param(30))); });
            suite::step([] { ECHELLE_Z = suite::to_single(NUM(config_param(29))); });
        } else {
            ECHELLE_Y = ECHELLE_Z = ECHELLE_X;
        }
        if (job.MODE_CUT3D) {
            ECHELLE_Z = ECHELLE_X;
            ECHELLE_AUX = ECHELLE_Y;
        }
    });
    float r = FACTEUR_REF;
    suite::step([&] {
        r = val_fraction(texte("lptav", "mmpas")) * FACTEUR_UNITE;
        FACTEUR_REF = r;
    });
    struct Axe {
        float* facteur;
        int boite;
    };
    for (Axe a : {Axe{&FACTEUR_Y, 11}, {&FACTEUR_Z, 12}, {&FACTEUR_A, 3}, {&FACTEUR_C, 8}})
        suite::step([&] {
            *a.facteur = DIVISER(r, val_fraction(interface_param(a.boite)) * FACTEUR_UNITE);
        });
}

double PAS_VERS_MM_X(double v) { return v * FACTEUR_REF; }
double PAS_VERS_MM_Y(double v) { return v * DIVISER(FACTEUR_REF, FACTEUR_Y); }
double PAS_VERS_MM_Z(double v) { return v * DIVISER(FACTEUR_REF, FACTEUR_Z); }
double PAS_VERS_MM_A(double v) { return v * DIVISER(FACTEUR_REF, FACTEUR_A); }
double PAS_VERS_MM_C(double v) { return v * DIVISER(FACTEUR_REF, FACTEUR_C); }

int32_t MM_VERS_PAS_X(double mm) { return suite::to_int32(DIVISER(mm, FACTEUR_REF)); }
int32_t MM_VERS_PAS_Y(double mm) {
    return suite::to_int32(DIVISER(mm, DIVISER(FACTEUR_REF, FACTEUR_Y)));
}
int32_t MM_VERS_PAS_Z(double mm) {
    return suite::to_int32(DIVISER(mm, DIVISER(FACTEUR_REF, FACTEUR_Z)));
}

double PAS_VERS_DEG_A(double v) {
    if (!A_ROTATIF) return PAS_VERS_MM_A(v);
    return PAS_TOUR_A != 0 ? v / PAS_TOUR_A * 360.0 : 0.0;
}

double PAS_VERS_DEG_C(double v) {
    if (!C_ROTATIF) return PAS_VERS_MM_C(v);
    return PAS_TOUR_C != 0 ? v / PAS_TOUR_C * 360.0 : 0.0;
}

void BORNER_VITESSE() {
    if (INDIC_INACTIF) return;
    suite::step([] {
        if (VITESSE_LIMITE > VITESSE_COURANTE) VITESSE_COURANTE = suite::to_int32(VITESSE_LIMITE);
    });
    suite::step([] {
        if (VITESSE_COURANTE > VITESSE_MAXI) VITESSE_COURANTE = suite::to_int32(VITESSE_MAXI);
    });
}

void BORNER_VITESSE_LPT() {
    suite::step([] {
        if (VITESSE_LIMITE > VITESSE_INTERFACE) VITESSE_INTERFACE = suite::to_int32(VITESSE_LIMITE);
    });
    if (VITESSE_INTERFACE < 2) VITESSE_INTERFACE = 2;
}

void REGLE_P27() {
    suite::step(
        [] { CONFIG_P27 = suite::to_single(NUM(controles::config_param(27)) * FACTEUR_UNITE); });
    if (!(CONFIG_P27 >= 0.2f)) CONFIG_P27 = 0.2f;
    if (CONFIG_P27 > 1.0f) CONFIG_P27 = 1.0f;
    suite::step([] {
        controles::source().set_texte("config", "param", 27,
                                      suite::format_mask(CONFIG_P27, "0.0#"));
    });
}

}  // namespace ombrix
