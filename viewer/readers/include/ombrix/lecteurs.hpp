// Reading a machining job: the UPA text and binary forms, the program-name line, the
// header's keys and the small services around the readers.
#pragma once
#include <cstdint>
#include <string>

#include "ombrix/controles.hpp"
#include "ombrix/rapport_lecture.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/mouvements.hpp"

namespace ombrix {

// ---- Opening. Each read is given the settings' options for it (options_lecture()), and
// tells `rapport` what the window is to show or ask; it calls nothing of the window.
// Reads the job file `chemin` into `job`: the binary reader when its first 35 bytes are a
// data-file magic, the text reader otherwise. lireHauteur: the text header's depth becomes
// ETENDUE_Z, and the display lists are rebuilt after the read. The window is told to take
// no input and to stop its timer while the file is read. Returns the file the window records as open
// (FICHIER_TRAVAIL): the work file once a text header has named the program, else `chemin`.
std::string OUVRIR_USINAGE(Travail& job, const std::string& chemin, int16_t lireHauteur,
                           const OptionsLecture& options, RapportLecture& rapport);

// Whether 35 bytes are one of the three accepted data-file magic forms.
bool est_magie_donnees(const std::string& debut);

// The work file PARLO.UPA in the program folder.
std::string chemin_fichier_travail();

// Copies a job to the work file (unless it is that file), keeping the source's
// modification time so that the work-file watch sees no change. False on failure;
// the work file is then left as it was.
bool copier_vers_fichier_travail(const std::string& source);

// Whether a path names a machining file: it ends in ".upa", in any case. Anything else
// is read as a G-code program.
bool est_fichier_usinage(const std::string& chemin);

// Opens any program into `job`: a machining file through OUVRIR_USINAGE (lireHauteur
// True), anything else through the G-code converter (told the program's name through
// `titre`). Returns the file the window records as open: OUVRIR_USINAGE's, or `chemin`
// for a G-code program. A missing machining file leaves an empty job.
std::string ouvrir_programme(Travail& job, const std::string& chemin, const OptionsLecture& options,
                             RapportLecture& rapport);

// Path helpers for paths written with "\" (a "/" counts as a separator too).
std::string NOM_FICHIER(const std::string& chemin);
std::string DOSSIER_FICHIER(const std::string& chemin);

// ---- Readers: each empties `job` and fills it from the file `chemin`. The text reader
// returns the file the window records as open (as OUVRIR_USINAGE).
std::string LIRE_UPA_TEXTE(Travail& job, const std::string& chemin, int16_t lireHauteur,
                           const OptionsLecture& options, RapportLecture& rapport);
void LIRE_UPA_BINAIRE(Travail& job, const std::string& chemin, const OptionsLecture& options,
                      RapportLecture& rapport);
// Applies the keys of an operation title (SYM, ZMAR, ZAXEA, ZDECA, YDECA, ZDEG),
// consuming them from the front: ZAXEA, ZDECA and YDECA go to `job`, the others to the
// settings through `rapport`. Returns the clearance the settings give the job then.
Degagement LIRE_CLES_ENTETE(Travail& job, std::string& titre, const OptionsLecture& options,
                            RapportLecture& rapport);

// ---- Tool files.
// The magazine's tool file NUMERO_OUTIL_MAGASIN becomes the job's current tool.
void LIRE_OUTIL_MAGASIN(Travail& job);
void SUPPRIMER_FICHIER(const std::string& chemin);

}  // namespace ombrix
