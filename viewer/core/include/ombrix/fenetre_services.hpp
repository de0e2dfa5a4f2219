// Services of the main window that run without it: view placement, timer switches,
// progress gauge, recent-file list, key-release state, macro help and value prompt. The
// window's members they touch are held in its state's EtatPres; the
// recent-file captions are the "PRES" form's "mnuselect" texts, which the settings file
// keeps.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ombrix/controles.hpp"

namespace ombrix {

class ServicesFenetre;
struct EtatFenetre;

constexpr float kLargeurJauge = 2460;  // twips

// Each takes the state of the window it works for: the window's own routines hand it theirs.
void ACTIVER_TIMER(EtatFenetre& etat);
void REGLER_TIMER(EtatFenetre& etat, bool actif);
void RAFRAICHIR_VARIP(ServicesFenetre& fenetre);
// The gauge in the window's progress panel, its count kept in the window's state.
void JAUGE_PROGRES(ServicesFenetre& fenetre, EtatFenetre& etat, int32_t n, int32_t total);
void JAUGE_PROGRES_0(ServicesFenetre& fenetre, EtatFenetre& etat, int32_t n, bool force);
void RAZ_JAUGE(ServicesFenetre& fenetre, EtatFenetre& etat);
// Puts an existing file first in the recent-file list, without duplicates.
void MAJ_RECENTS(ServicesFenetre& fenetre, const std::string& chemin);
// Which recent-file entries are shown: the first always, the others when they name a file.
std::array<bool, 7> recents_visibles(controles::Source& formes);
void RAZ_TOUCHES(EtatFenetre& etat, int16_t code, int16_t maj);
// Replaces the text by the macro help and returns it.
std::string AIDE_MACROS(std::string& texte);
// The value prompt: VALEUR_SAISIE = b; returns NUM(c). The text c answered is the caller's
// (the stock dialog takes it as its own answer).
double SAISIE_VALEUR(EtatFenetre& etat, const std::string& a, const std::string& b,
                     const std::string& c);

// Call points with no effect on what the rest of the system reads.
inline void ETAT_TOUCHES(int16_t) {}
inline void VIDE_CLAVIER() {}
inline void RAZ_DRAPEAU_LPT() {}
inline void RAZ_ATTENTE() {}

}  // namespace ombrix
