#include "ombrix/etat_reglages_311_581.hpp"

namespace ombrix {

namespace reglages {
// A function-local static returned by reference, so every caller reads and sets the same flag; the
// reset below puts it back to false.
bool& design_par_defaut_ref() {
    static bool du = false;
    return du;
}
}  // namespace reglages

void reset_etat_reglages_311_581() {
    CODE_VUE = 0;
    POSITION_X = POSITION_Y = POSITION_Z = POSITION_A = POSITION_C = 0;
    VITESSE_AXE.fill(0);
    CURSEUR_VITESSE_AXE.fill(0);
    ACCEL_AXE.fill(0);
    CURSEUR_ACCEL_AXE.fill(0);
    MVT_ARRET = 0;
    MVT_TOTAL = 0;
    TYPE_AXE_C = 0;
    BRUT_P17 = BRUT_P19 = BRUT_P30 = BRUT_P31 = 0;
    BRUT_P32 = 15;
    BRUT_P34 = BRUT_P33 = 0;
    BRUT_BERCEAU = 0;
    COULEUR_BRUT_2D = 10;
    COULEUR_FILAIRE_3D = 9;
    COULEUR_MARTYR = 0;
    COULEUR_SURFACE_USINEE = 11;
    COULEUR_SURFACE_NON_USINEE = 11;
    TAUX_POURCENT = 100;
    RESERVE_LONG = 180;
    TAILLE_POLICE_SERIGRAPHIE = 10;
    CHOIX_POLICE_2 = 10;
    for (int i = 1; i <= 6; ++i) POINT_REPERE_X(i) = POINT_REPERE_Y(i) = 0;
    reglages::design_par_defaut_ref() = false;
}

}  // namespace ombrix
