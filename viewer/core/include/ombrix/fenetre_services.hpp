// Services of the main window that run without it: view placement, timer switches,
// progress gauge, recent-file list, key-release state, macro help and value prompt. The
// window's members they touch are held in EtatPres (the main window mirrors them); the
// recent-file captions are the "PRES" form's "mnuselect" texts, which the settings file
// keeps.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ombrix {

class ServicesFenetre;

struct RectTwips {
    float left = 0, top = 0, width = 0, height = 0;
    bool operator==(const RectTwips&) const = default;
};

struct EtatPres {
    bool tim_enabled = false;  // the 20 ms timer
    float ggv_width = 0;       // progress gauge, twips
    RectTwips vue;             // 3D view
    RectTwips simi0;           // first 2D view
    RectTwips simi0_plan;      // its place beside the side view, from the last layout
    std::array<bool, 7> mnuselect_visible{true, false, false, false, false, false, false};
    bool disposer_deja_appele = false;
    int32_t jauge_dernier = 0;   // last count shown by JAUGE_PROGRES
    int32_t jauge0_dernier = 0;  // last count shown by JAUGE_PROGRES_0
};

inline EtatPres etat_pres;
constexpr float kLargeurJauge = 2460;  // twips

void ACTIVER_TIMER(ServicesFenetre& fenetre);
void REGLER_TIMER(ServicesFenetre& fenetre, bool actif);
void RAFRAICHIR_VARIP(ServicesFenetre& fenetre);
void JAUGE_PROGRES(int32_t n, int32_t total);
void JAUGE_PROGRES_0(int32_t n, bool force);
void RAZ_JAUGE();
// Puts an existing file first in the recent-file list, without duplicates.
void MAJ_RECENTS(const std::string& chemin);
void RAZ_TOUCHES(ServicesFenetre& fenetre, int16_t code, int16_t maj);
// Replaces the text by the macro help and returns it.
std::string AIDE_MACROS(std::string& texte);
// RETOUR_DIALOGUE = c, VALEUR_SAISIE = b; returns NUM(c).
double SAISIE_VALEUR(ServicesFenetre& fenetre, const std::string& a, const std::string& b,
                     const std::string& c);
// The view's shift back to none.
void RAZ_DECALAGE_VUE(ServicesFenetre& fenetre);

// Call points with no effect on what the rest of the system reads.
inline void ETAT_TOUCHES(int16_t) {}
inline void VIDE_CLAVIER() {}
inline void RAZ_DRAPEAU_LPT() {}
inline void RAZ_ATTENTE() {}

}  // namespace ombrix
