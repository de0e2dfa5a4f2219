// Shared state of the 3D view, the 2D views and the simulation: camera, display lists,
// view modes, segment state, element colours, the simulation's few lasting values, the
// view fitting's own values and the stroke font's anchors.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <array>
#include <cstdint>

#include "ombrix/etat_core.hpp"
#include "ombrix/etat_lecteurs.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/etat_reglages_311_581.hpp"

namespace ombrix {

constexpr double PI_RENDU = 3.141592654;

// ---- Camera (VUE_ELEVATION, VUE_AZIMUT, VUE_DISTANCE and the target VUE_PAN_* live with
// the readers and the settings record). The main window's load sets the start values.
inline float VUE_PAS_ZOOM = 1.0f;
constexpr float kElevationDefaut = float(-PI_RENDU / 4);
constexpr float kAzimutDefaut = float(PI_RENDU / 2);

// ---- OpenGL.
constexpr int kNbListes = 60;
inline uint32_t GL_BASE_LISTES = 0;  // first of the 60 reserved list names; 0: none
inline std::array<float, 4> LUMIERE_AMBIANTE{}, LUMIERE_DIFFUSE{}, LUMIERE_SPECULAIRE{},
    LUMIERE_POSITION{};

// ---- View modes.
inline int16_t MODE_3D_FILAIRE = 0;
inline int16_t MODE_2D = -1;
inline int16_t DESSIN_EN_COURS = 0;
inline int16_t MODE_VUE = 0;  // copy of "Filaire 3D": polygons as outlines

// ---- Segment state of the drawing primitives.
inline int16_t TRAIT_ALERTE = 0;     // 0 none, 1 yellow band, 2 grey and yellow bands
inline int16_t TRAIT_POINTILLE = 0;  // 2 while a rapid is drawn
inline int16_t TRAIT_USINAGE = 0;
inline float DIAMETRE_OUTIL_TRAIT = 0;
inline float MARGE_TABLE = 0;         // 0.8 once the settings dialog's boxes have changed
inline float AVANCE_TRAIT = 0;        // feed of the move being drawn
inline int16_t TYPE_CINEMATIQUE = 0;  // 5-axis kinematics of the port dialog, 0 none

// ---- Element colours (palette indexes) and the background (a whole colour). The
// settings record holds the element colours; two of them go by other names here.
inline int32_t& COULEUR_SURFACE_BRUTE = COULEUR_SURFACE_NON_USINEE;
inline int32_t& COULEUR_ELEMENT_10 = COULEUR_MARTYR;
inline int32_t COULEUR_PLONGEE = 8;
inline int32_t COULEUR_FOND = 0;

// ---- Simulation values that outlive one run.
inline float PROFONDEUR_MAXI = 0;
inline float PAS_GRILLE_X = 0;
inline float RAYON_PROFIL = 0;
inline int16_t MODE_3D_DEGRADE = 0;

// ---- View fitting.
inline float& DEGAGEMENT_Z_PLUS = CONFIG_P14;  // Z+ clearance, bounded by the stock services
inline float COURSE_X_MOINS = 0;               // travel on the - side of X, a magnitude
inline int16_t CADRAGE_BRUT = 0;
inline float DECALAGE_Y_ETAU = 0;

// ---- Layout.
inline int32_t LARGEUR_VUE_2D_PX = 0, HAUTEUR_VUE_2D_PX = 0;

// ---- Stroke font.
inline std::array<float, 3> ANCRE_ECRITURE{}, ANCRE_TRACE{};
inline float Z_TEXTE_COURANT = 0;

// Camera angles, distance and zoom step as the main window's load sets them.
void CAMERA_DEFAUT();
// Puts every value above back to its start value (tests).
void reset_etat_rendu();

}  // namespace ombrix
