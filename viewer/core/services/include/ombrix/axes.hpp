// Axis factors from the interface's travel per pulse, pulse/millimetre conversions,
// the speed bounds and the bounded setting of Config.param(27).
#pragma once
#include <cstdint>

#include "ombrix/controles.hpp"
#include "ombrix/travail.hpp"

namespace ombrix {

// Recomputes the drawing scales and the axis factors from the settings; each step runs
// on its own, a box that cannot be read leaves its value unchanged.
void CALCUL_FACTEURS_AXES(controles::Source& c, const Travail& job);

double PAS_VERS_MM_X(double v);
double PAS_VERS_MM_Y(double v);
double PAS_VERS_MM_Z(double v);
double PAS_VERS_MM_A(double v);
double PAS_VERS_MM_C(double v);
// Millimetres to pulses, rounded half to even; suite::OverflowError beyond a Long.
int32_t MM_VERS_PAS_X(double mm);
int32_t MM_VERS_PAS_Y(double mm);
int32_t MM_VERS_PAS_Z(double mm);
// Degrees on a rotary axis (0 when the pulses per turn are unknown), else mm.
double PAS_VERS_DEG_A(double v);
double PAS_VERS_DEG_C(double v);

// VITESSE_COURANTE into VITESSE_LIMITE .. VITESSE_MAXI (the maximum wins).
void BORNER_VITESSE();
// VITESSE_INTERFACE at least VITESSE_LIMITE and at least 2.
void BORNER_VITESSE_LPT();
// CONFIG_P27 = Config.param(27) in mm within 0.2 .. 1.0, and the box shows it "0.0#".
void REGLE_P27(controles::Source& c);

}  // namespace ombrix
