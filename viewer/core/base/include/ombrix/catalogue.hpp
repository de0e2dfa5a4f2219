// The text catalogue SYSTEM\textes.frn: fixed 80-byte records, record n holds text n.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace ombrix {

constexpr int kCatalogueRecord = 80;

// Opens the catalogue (the main window does it once at start-up); false when missing.
bool ouvrir_catalogue(const std::filesystem::path& path);
// Opens CHEMIN_APPLI\SYSTEM\textes.frn.
bool ouvrir_catalogue();
void fermer_catalogue();

// Text number n, trimmed of blanks. A failed read (catalogue closed, n not positive or
// not a whole number) returns the previous text again; beyond the end gives "".
std::string TXT(double n);

// The one record buffer, as the last read left it (80 characters, UTF-8).
const std::string& tampon_txt();

}  // namespace ombrix
