// The work file a machining job is handed over in, and its date as the work-file watch
// compares it: what the readers record of the file they open, and the watch reads.
#pragma once
#include <filesystem>
#include <string>

namespace ombrix {

// A file's modification date and time as the text DATE_UPA holds (to the second);
// empty when it cannot be read. The machining-file opener records the work file's.
std::string date_fichier_texte(const std::filesystem::path& p);
// The work file CHEMIN_APPLI\parlo.upa and the marker that switches the watch off.
std::filesystem::path fichier_travail();
std::filesystem::path fichier_marqueur_duvrel();

}  // namespace ombrix
