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
    bool texte;  // always plain text: declared a kind of text/plain
    int poids;   // glob weight: below the usual 50 where other programs use the extension too
};

// In the order of registration.
inline constexpr TypeFichier kTypes[] = {
    {"ilo", "application/x-vakor-ilo", "Fichier de gravure ILO", true, 50},
    {"dxf", "image/vnd.dxf", "Dessin DXF", false, 50},
    {"cor", "application/x-vakor-cor", "Profil COR", true, 30},
    {"dat", "application/x-vakor-dat", "Profil DAT", true, 10},
    {"plt", "application/x-vakor-plt", "Tracé HPGL", true, 30},
    {"stl", "model/stl", "Modèle STL", false, 50},
    {"c3d", "application/x-vakor-c3d", "Modèle de découpe 3D C3D", false, 50},
    {"upa", "application/x-vakor-upa", "Usinage UPA", false, 50},
    {"grv", "application/x-vakor-grv", "Gravure GRV", false, 50},
    {"vc3", "application/x-vakor-vc3", "Fichier VC3", true, 50},
    {"clp", "application/x-vakor-clp", "Fichier CLP", true, 30},
    {"tur", "application/x-vakor-tur", "Fichier TUR", true, 50},
};

std::string entree_thumbnailer(const std::filesystem::path& programme);
std::string paquet_mime();
std::filesystem::path dossier_donnees_par_defaut(bool utilisateur);
// Registers (or removes) the component and writes (or removes) the freedesktop files under `donnees`,
// then brings the MIME database there up to date.
HRESULT Enregistrer(bool installer, bool utilisateur, const std::filesystem::path& donnees);

}  // namespace vakor
