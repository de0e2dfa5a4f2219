#pragma once
// Test helpers: drawings written in a compact "code value" notation, read
// through the DXF model and converted into a path buffer.

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/dxf.hpp"
#include "dxfpath/chemin.hpp"
#include "dxfpath/convertisseur.hpp"

namespace dxfpath_test {

// A number with six decimals and a point whatever the test's locale.
inline std::string Nombre(double v) {
    char tampon[400];
    return std::string(
        tampon, std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::fixed, 6).ptr);
}

// "0 LINE\n10 1.5\n..." -> DXF pairs, one "code value" per line.
inline std::string Paires(const std::string& compact) {
    std::istringstream in(compact);
    std::string ligne, sortie;
    while (std::getline(in, ligne)) {
        const size_t debut = ligne.find_first_not_of(' ');
        if (debut == std::string::npos) continue;
        ligne = ligne.substr(debut);
        const size_t espace = ligne.find(' ');
        sortie += ligne.substr(0, espace) + "\n";
        sortie += (espace == std::string::npos ? std::string() : ligne.substr(espace + 1)) + "\n";
    }
    return sortie;
}

inline std::string Fichier(const std::string& entites, const std::string& blocs = "",
                           const std::string& tables = "") {
    std::string s;
    if (!tables.empty()) s += "0 SECTION\n2 TABLES\n" + tables + "0 ENDSEC\n";
    if (!blocs.empty()) s += "0 SECTION\n2 BLOCKS\n" + blocs + "0 ENDSEC\n";
    s += "0 SECTION\n2 ENTITIES\n" + entites + "0 ENDSEC\n0 EOF\n";
    return Paires(s);
}

inline bool LireTexte(const std::string& octets, dxfDrawing& dessin) {
    std::string copie = octets;
    FILE* f = fmemopen(copie.data(), copie.size(), "rb");
    if (!f) return false;
    dxfReader lecteur;
    const bool ok = lecteur.Attacher(f) && dessin.Lire(lecteur);
    std::fclose(f);
    return ok;
}

struct Pt {
    double X, Y, Z;
    int Premier, Rang, Couleur;
};

inline std::vector<Pt> Points(const CChemin& c) {
    std::vector<Pt> r;
    for (int i = 0; i < c.Nombre; ++i) {
        const PointChemin& p = c.Points[i];
        r.push_back({p.X, p.Y, p.Z, p.Premier, p.Rang, p.Couleur});
    }
    return r;
}

// Converts a drawing read.
inline std::vector<Pt> convertir_dessin(dxfDrawing& dessin, float precision) {
    CConvertisseurDxf convertisseur;
    convertisseur.Precision = precision;
    convertisseur.Convertir(dessin);
    CChemin chemin;
    convertisseur.RemplirChemin(chemin);
    return Points(chemin);
}

// Converts a drawing given in compact notation; `lu` tells whether it was read.
inline std::vector<Pt> Convertir(const std::string& entites, float precision,
                                 const std::string& blocs = "", const std::string& tables = "",
                                 bool* lu = nullptr) {
    dxfDrawing dessin;
    const bool ok = LireTexte(Fichier(entites, blocs, tables), dessin);
    if (lu) *lu = ok;
    return convertir_dessin(dessin, precision);
}

// Converts a drawing of the fixtures folder (nothing when it cannot be read).
inline std::vector<Pt> convertir_fichier(const std::string& nom, float precision) {
    dxfDrawing dessin;
    FILE* f = std::fopen((std::string(SUITE_TESTDATA) + "/" + nom).c_str(), "rb");
    if (!f) return {};
    dxfReader lecteur;
    const bool ok = lecteur.Attacher(f) && dessin.Lire(lecteur);
    std::fclose(f);
    return ok ? convertir_dessin(dessin, precision) : std::vector<Pt>{};
}

// Polylines of a point list (runs starting at Premier = 1).
inline std::vector<std::vector<Pt>> Polylignes(const std::vector<Pt>& points) {
    std::vector<std::vector<Pt>> r;
    for (const Pt& p : points) {
        if (p.Premier || r.empty()) r.emplace_back();
        r.back().push_back(p);
    }
    return r;
}

}  // namespace dxfpath_test
