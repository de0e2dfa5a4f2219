#pragma once
// Helpers of the DXF tests: reading and writing drawings in memory, fixtures,
// and an encoder of binary DXF written apart from the library's reader.
#include <string>

#include "dxf/dxf.hpp"

namespace dxftest {

std::string chemin_donnees(const std::string& nom);
std::string LireOctets(const std::string& chemin);
// "code value" lines (the fixtures' source form) to ASCII DXF.
std::string Paires(const std::string& source);
bool Lire(const std::string& octets, dxfDrawing& dessin);
bool lire_fichier(const std::string& nom, dxfDrawing& dessin);
std::string Ecrire(dxfDrawing& dessin);
// ASCII DXF to binary DXF with 2-byte group codes, each value encoded by the
// value type of its group code.
std::string en_binaire(const std::string& ascii);
dxfEntitiesSection* Entites(dxfDrawing& dessin);
int compter_type(dxfDrawing& dessin, int32_t type);

}  // namespace dxftest
