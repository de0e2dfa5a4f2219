// The type of the renderer's state (the 3D view, the 2D views and the simulation): camera,
// display lists, view modes, segment state, element colours, the simulation's few lasting
// values, the view fitting's own values and the stroke font's anchors.
// Booleans held in whole numbers are -1 (true) and 0 (false).
#pragma once
#include <array>
#include <cstdint>

#include "ombrix/etat_core.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/etat_reglages_311_581.hpp"

namespace ombrix {

constexpr double PI_RENDU = 3.141592654;
constexpr float kElevationDefaut = float(-PI_RENDU / 4);
constexpr float kAzimutDefaut = float(PI_RENDU / 2);
constexpr int kNbListes = 60;

// What the window shows: its 3D view, solid or wireframe, or its two 2D views, plan or
// isometric. The view buttons and menus switch it whole. A read of a text job turns the
// 3D view on and leaves the 2D views as they were, until the window's next choice of view
// settles it; the wireframe choice outlives a turn to the 2D views.
class ModeVues {
public:
    bool trois_d() const { return trois_d_; }
    bool deux_d() const { return deux_d_; }
    bool iso() const { return iso_; }          // the 2D views drawn in isometric
    bool filaire() const { return filaire_; }  // the 3D view without the simulated stock

    void vue_3d(bool filaire) {
        trois_d_ = true;
        deux_d_ = iso_ = false;
        filaire_ = filaire;
    }
    void vues_2d(bool iso) {
        trois_d_ = false;
        deux_d_ = true;
        iso_ = iso;
    }
    void avec_3d() { trois_d_ = true; }
    void avec_2d() { deux_d_ = true; }
    bool operator==(const ModeVues&) const = default;

private:
    bool trois_d_ = false, deux_d_ = true, iso_ = false, filaire_ = false;
};

// How the window's views are drawn, as the window and its dialogs choose it: the renderer
// is handed it whole (ServicesFenetre::choisir_vues), so that a new choice is one field here.
// Booleans held in whole numbers are -1 (true) and 0 (false).
struct ChoixVues {
    ModeVues MODES_VUES;
    int16_t MODE_VUE = 0;          // "Filaire 3D": polygons as outlines
    int16_t MODE_3D_DEGRADE = 0;   // "3D dégradé": a coarser simulation
    float MARGE_TABLE = 0;         // below the stock: a cut's alert margin, 0.8 once the
                                   // settings dialog's boxes have changed
    int16_t TYPE_CINEMATIQUE = 0;  // 5-axis kinematics of the port dialog, 0 none
    bool operator==(const ChoixVues&) const = default;
};

// The 3D view's camera: angles in radians, lengths in mm. The settings file keeps all but the
// zoom step (lines 25, 181 to 183, 187 and 317), read into the renderer's and written from it.
struct Camera {
    float VUE_ELEVATION = 0, VUE_AZIMUT = 0;
    float VUE_DISTANCE = -150;  // negative: the eye lies on the far side of the target
    float VUE_PAS_ZOOM = 1.0f;  // the dolly's step, taken from the distance at each pointer move
    float VUE_PAN_X = 0, VUE_PAN_Y = 0, VUE_PAN_Z = 0;  // the target
};

struct EtatRendu {
    // ---- What the window sets for the views it has drawn: how they are drawn, the last move
    // shown, a button held in a view, a stop the user asked for.
    ChoixVues choix;
    int32_t MVT_FIN = 0;
    int32_t DRAPEAU_SOURIS = 0;
    int16_t ARRET_DEMANDE = 0;

    // ---- Camera: the main window's load sets its start values, its navigation, the view
    // fitting and the settings file's read change it.
    Camera camera;

    // ---- OpenGL.
    uint32_t GL_BASE_LISTES = 0;  // first of the 60 reserved list names; 0: none
    std::array<float, 4> LUMIERE_AMBIANTE{}, LUMIERE_DIFFUSE{}, LUMIERE_SPECULAIRE{},
        LUMIERE_POSITION{};

    // ---- A drawing under way.
    int16_t DESSIN_EN_COURS = 0;

    // ---- Segment state of the drawing primitives.
    int16_t TRAIT_ALERTE = 0;     // 0 none, 1 yellow band, 2 grey and yellow bands
    int16_t TRAIT_POINTILLE = 0;  // 2 while a rapid is drawn
    int16_t TRAIT_USINAGE = 0;
    float DIAMETRE_OUTIL_TRAIT = 0;
    float AVANCE_TRAIT = 0;  // feed of the move being drawn

    // ---- Element colours (palette indexes). The settings record holds the element
    // colours and the views' background (COULEUR_FOND_VUES, a whole colour).
    int32_t COULEUR_PLONGEE = 8;

    // ---- Simulation values that outlive one run.
    float PROFONDEUR_MAXI = 0;
    float PAS_GRILLE_X = 0;
    float RAYON_PROFIL = 0;

    // ---- View fitting.
    int16_t CADRAGE_BRUT = 0;
    float DECALAGE_Y_ETAU = 0;

    // ---- Layout.
    int32_t LARGEUR_VUE_2D_PX = 0, HAUTEUR_VUE_2D_PX = 0;

    // ---- Stroke font.
    std::array<float, 3> ANCRE_ECRITURE{}, ANCRE_TRACE{};
    float Z_TEXTE_COURANT = 0;
};

}  // namespace ombrix
