// Section of the settings record (types_reglages.hpp) held by settings lines 311 to 581:
// axis positions, the port dialog's ramp profiles, stock values, element colours, fonts
// and marker points. Fields of these lines that other sections hold (AXE_CHOISI,
// COULEUR_FILAIRE_2D, COULEUR_FACADE, NIVEAU_THEME, HAUTEUR_AXE_A, BRUT_P29, BRUT_P18,
// INDEX_WEBCAM, VITESSE_INTERFACE, FACTEUR_C) stay there.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <array>
#include <cstdint>

#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "suite/guard.hpp"

namespace ombrix {

struct EtatReglages311581 {
    int16_t CODE_VUE = 0;  // line 318: -2, -1, 2 or 0, the view mode at saving

    // Axis positions in motor pulses (lines 326 to 329 and 375): written, never read back.
    int32_t POSITION_X = 0, POSITION_Y = 0, POSITION_Z = 0, POSITION_A = 0, POSITION_C = 0;

    // Ramp profile of each axis button 0 to 5 of the port dialog (lines 348 to 367, 371 to 374).
    std::array<int32_t, 6> VITESSE_AXE{};
    std::array<int32_t, 6> CURSEUR_VITESSE_AXE{};
    std::array<int32_t, 6> ACCEL_AXE{};
    std::array<int32_t, 6> CURSEUR_ACCEL_AXE{};

    int32_t MVT_ARRET = 0;  // line 376: last move of a partial run
    int32_t MVT_TOTAL = 0;  // moves of the loaded program

    int16_t TYPE_AXE_C = 0;  // kinematics type, index of the port dialog's TYP_C

    // Stock-dialog values (lines 404, 406, 431, 432, 436, 442, 443) and the cradle (405).
    // BRUT_P30 and BRUT_P31 live with lines 98 to 310, which clear them for an earlier layout.
    float BRUT_P17 = 0, BRUT_P19 = 0, BRUT_P32 = 15;
    float BRUT_P34 = 0, BRUT_P33 = 0;  // always 0
    int16_t BRUT_BERCEAU = 0;

    // Element colours, palette indexes (lines 409/569 and 567, 568, 571, 572).
    int32_t COULEUR_BRUT_2D = 10;
    int32_t COULEUR_FILAIRE_3D = 9;
    int32_t COULEUR_MARTYR = 0;
    int32_t COULEUR_SURFACE_USINEE = 11;
    int32_t COULEUR_SURFACE_NON_USINEE = 11;

    int16_t TAUX_POURCENT = 100;             // line 464, 50 to 150
    int32_t RESERVE_LONG = 180;              // line 495
    int16_t TAILLE_POLICE_SERIGRAPHIE = 10;  // line 510
    int16_t CHOIX_POLICE_2 = 10;             // line 512: bt_pol(10) to bt_pol(15)

    // Six marker points of the 2D views (lines 533 to 544), elements 1 to 6.
    suite::Array1<float> POINT_REPERE_X{6};
    suite::Array1<float> POINT_REPERE_Y{6};
};

}  // namespace ombrix
