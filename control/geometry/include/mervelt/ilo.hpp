#pragma once
// ILO engraving files: a text header, then one line per straight segment in
// thousandths of a millimetre with fixed engraving parameters.

#include <ctime>
#include <filesystem>
#include <string>

class CChemin;

// The whole file as it is written (Windows-1252, CR LF), dated `date`.
std::string texte_ilo(const CChemin& contour, const std::tm& date);
// One coordinate field: six digits, "-" and six digits when negative.
std::string champ_ilo(double millimetres);

enum class ResultatIlo { Ecrit, RienAEcrire, EchecOuverture, EchecEcriture };

// Writes the outline to `fichier`, dated now; nothing when the working list is empty.
// A failure shows its message through the host and leaves any earlier file whole.
ResultatIlo exporter_ilo(const std::filesystem::path& fichier, const CChemin& contour,
                         bool listeVide);
