// Registration of the server library: the twelve file kinds and the freedesktop files.
#pragma once
#include <filesystem>
#include <string>

#include "vakorviewer/shell.hpp"

namespace vakor {

struct TypeFichier {
    const char* extension;
    const char* mime;
    const char* description;
};

// In the order of registration.
inline constexpr TypeFichier kTypes[] = {
    {"ilo", "application/x-vakor-ilo", "Fichier de gravure ILO"},
    {"dxf", "image/vnd.dxf", "Dessin DXF"},
    {"cor", "application/x-vakor-cor", "Profil COR"},
    {"dat", "application/x-vakor-dat", "Profil DAT"},
    {"plt", "application/x-vakor-plt", "Tracé HPGL"},
    {"stl", "model/stl", "Modèle STL"},
    {"c3d", "application/x-vakor-c3d", "Modèle de découpe 3D C3D"},
    {"upa", "application/x-vakor-upa", "Usinage UPA"},
    {"grv", "application/x-vakor-grv", "Gravure GRV"},
    {"vc3", "application/x-vakor-vc3", "Fichier VC3"},
    {"clp", "application/x-vakor-clp", "Fichier CLP"},
    {"tur", "application/x-vakor-tur", "Fichier TUR"},
};

std::string EntreeThumbnailer(const std::filesystem::path& programme);
std::string PaquetMime();
std::filesystem::path DossierDonneesParDefaut(bool utilisateur);
// Registers (or removes) the component and writes (or removes) the freedesktop files under `donnees`.
HRESULT Enregistrer(bool installer, bool utilisateur, const std::filesystem::path& donnees);

}  // namespace vakor
