// Services of the main window that run without it: view placement, timer switches,
// progress gauge, recent-file list, key-release state, macro help and value prompt. The
// window's members they touch are held in its state's EtatPres; the
// recent-file captions are the "PRES" form's "mnuselect" texts, which the settings file
// keeps.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace ombrix {

class ServicesFenetre;

constexpr float kLargeurJauge = 2460;  // twips

void ACTIVER_TIMER(ServicesFenetre& fenetre);
void REGLER_TIMER(ServicesFenetre& fenetre, bool actif);
void RAFRAICHIR_VARIP(ServicesFenetre& fenetre);
void JAUGE_PROGRES(ServicesFenetre& fenetre, int32_t n, int32_t total);
void JAUGE_PROGRES_0(ServicesFenetre& fenetre, int32_t n, bool force);
void RAZ_JAUGE(ServicesFenetre& fenetre);
// Puts an existing file first in the recent-file list, without duplicates.
void MAJ_RECENTS(ServicesFenetre& fenetre, const std::string& chemin);
void RAZ_TOUCHES(ServicesFenetre& fenetre, int16_t code, int16_t maj);
// Replaces the text by the macro help and returns it.
std::string AIDE_MACROS(std::string& texte);
// The value prompt: VALEUR_SAISIE = b; returns NUM(c). The text c answered is the caller's
// (the stock dialog takes it as its own answer).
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
