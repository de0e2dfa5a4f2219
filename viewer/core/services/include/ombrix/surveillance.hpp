// Services the main window runs at start-up and from its 20 ms timer: the work-file
// watch, the machining program's priority, the feed-rate unit, the closing guard, the
// open dialog's initial folder and the yield to pending window events.
#pragma once
#include <filesystem>
#include <string>

#include "ombrix/controles.hpp"
#include "ombrix/fichier_travail.hpp"
#include "ombrix/types_rendu.hpp"

namespace ombrix {

class ServicesFenetre;
struct EtatFenetre;

// One tick of the watch for the window whose state `etat` is; returns whether it looked
// (false during start-up). Queues "RELOAD" once per change of the work file's date while a
// date is recorded.
bool SURVEILLER_UPA(EtatFenetre& etat);

// Raises the priority of the running machining program's processes; any failure is silent.
void PRIORITE_USINAGE();

// The Windows folder stand-in: SUITE_WINDOWS_DIR, else the program folder.
std::filesystem::path rep_windows();
// UNITE_AVANCE from the fourth line of TELVEX.INI ("mm/s" or "mm/min"), then the
// speed factors and bounds.
void LIRE_INI_UNITE();

// When VALEUR_333 is exactly 333: the message, then the program ends at once.
void CONTROLE_FERMETURE(ServicesFenetre& fenetre);

// Initial folder of an open-file dialog from the folder options; an empty `dossier`
// becomes the program folder (the caller's variable changes).
void INIT_DIR(controles::Source& c, std::string& dossier, std::string& dossier_initial_dialogue);

// Processes pending window events unless a mouse button is held in a view (with the
// interface active).
void PASSER_EVENEMENTS(const EtatRendu& rendu);
// A call point with no effect.
inline void VIDE_LECTURE() {}

}  // namespace ombrix
