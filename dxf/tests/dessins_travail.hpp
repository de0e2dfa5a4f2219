// Drawings that ask much work of a conversion, made in the tests and benchmarks that need them:
// legitimate ones that must come out whole (long and many splines, a perforated sheet, sign
// lettering) and small hostile ones that must stop at the work their size allows (huge circles,
// knots out of order, blocks nested beyond the limit, arrays of inserts after padding).
#pragma once
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "dessins_blocs.hpp"

namespace dessins_travail {

using dessins_blocs::Ecrivain;
using Points = std::vector<std::pair<double, double>>;

// A HEADER in millimetres, then the ENTITIES section opened.
inline void debut(Ecrivain& e) {
    e.g(0, "SECTION");
    e.g(2, "HEADER");
    e.g(9, "$INSUNITS");
    e.g(70, 4);
    e.g(0, "ENDSEC");
    e.g(0, "SECTION");
    e.g(2, "ENTITIES");
}

inline std::string fin(Ecrivain& e) {
    e.g(0, "ENDSEC");
    e.g(0, "EOF");
    return e.Texte;
}

// A B-spline of degree `degre` on a clamped uniform knot vector, or on `noeuds` when given.
inline void spline(Ecrivain& e, int degre, const Points& points,
                   const std::vector<double>& noeuds = {}) {
    const int n = static_cast<int>(points.size()), m = n + degre + 1;
    e.g(0, "SPLINE");
    e.g(8, "0");
    e.g(70, 8);
    e.g(71, degre);
    e.g(72, m);
    e.g(73, n);
    e.g(74, 0);
    for (int i = 0; i < m; ++i)
        e.r(40, noeuds.empty() ? (i <= degre ? 0 : i >= n ? n - degre : i - degre) : noeuds[i]);
    for (const auto& [x, y] : points) e.xyz(10, x, y);
}

// `nombre` cubic SPLINEs of `points` control points each, waves 600 long side by side.
inline std::string splines_longues(int nombre, int points) {
    Ecrivain e;
    debut(e);
    for (int s = 0; s < nombre; ++s) {
        Points p;
        for (int i = 0; i < points; ++i) p.emplace_back(2.0 * i, 30.0 * s + 8 * std::sin(0.35 * i));
        spline(e, 3, p);
    }
    return fin(e);
}

// `nombre` closed cubic outlines of 13 control points, as a font's glyphs give them.
inline std::string splines_glyphes(int nombre) {
    Ecrivain e;
    debut(e);
    for (int s = 0; s < nombre; ++s) {
        const double x0 = 4.0 * (s % 500), y0 = 5.0 * (s / 500), r = 0.8 + (s % 7) * 0.1;
        Points p;
        for (int k = 0; k <= 12; ++k) {
            const double a = 6.283185307179586 * (k % 12) / 12;
            const double bosse = k % 3 == 0 ? 1.3 : 1.0;
            p.emplace_back(x0 + r * bosse * std::cos(a), y0 + 1.4 * r * std::sin(a));
        }
        spline(e, 3, p);
    }
    return fin(e);
}

// 20 cubic SPLINEs 1.4 m long (millimetres), of 6 control points each.
inline std::string splines_metre() {
    Ecrivain e;
    debut(e);
    for (int s = 0; s < 20; ++s) {
        Points p;
        for (int i = 0; i < 6; ++i) p.emplace_back(280.0 * i, 100.0 * s + 150 * std::sin(i));
        spline(e, 3, p);
    }
    return fin(e);
}

// A sheet of 1,203 mm with 400 x 400 holes of 1.5 mm: its outline and one INSERT array of a
// block holding one circle.
inline std::string tole_perforee() {
    Ecrivain e;
    e.g(0, "SECTION");
    e.g(2, "HEADER");
    e.g(9, "$INSUNITS");
    e.g(70, 4);
    e.g(0, "ENDSEC");
    e.g(0, "SECTION");
    e.g(2, "BLOCKS");
    e.g(0, "BLOCK");
    e.g(2, "TROU");
    e.xyz(10, 0, 0);
    e.g(0, "CIRCLE");
    e.g(8, "0");
    e.xyz(10, 0, 0);
    e.r(40, 0.75);
    e.g(0, "ENDBLK");
    e.g(0, "ENDSEC");
    e.g(0, "SECTION");
    e.g(2, "ENTITIES");
    e.g(0, "LWPOLYLINE");
    e.g(8, "0");
    e.g(90, 4);
    e.g(70, 1);
    for (auto [x, y] : Points{{0, 0}, {1203, 0}, {1203, 1203}, {0, 1203}}) {
        e.r(10, x);
        e.r(20, y);
    }
    e.g(0, "INSERT");
    e.g(8, "0");
    e.g(2, "TROU");
    e.xyz(10, 3, 3);
    e.g(70, 400);
    e.g(71, 400);
    e.r(44, 3);
    e.r(45, 3);
    return fin(e);
}

// One TEXT 2,000 mm high, as a sign's lettering is drawn.
inline std::string enseigne() {
    Ecrivain e;
    debut(e);
    e.g(0, "TEXT");
    e.g(8, "0");
    e.xyz(10, 0, 0);
    e.r(40, 2000);
    e.g(1, "SIGNAGE 2026");
    return fin(e);
}

// `nombre` CIRCLEs of a thousand kilometres: a million samples each at any usual precision.
inline std::string cercles_geants(int nombre) {
    std::string t = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < nombre; ++i)
        t += "0\nCIRCLE\n10\n" + std::to_string(i) + "\n20\n0\n40\n1000000\n";
    return t + "0\nENDSEC\n0\nEOF\n";
}

// A cubic SPLINE of 300 control points zig-zagging 1,000 units whose knots are out of order.
inline std::string spline_noeuds_desordre() {
    Ecrivain e;
    debut(e);
    const int n = 300;
    Points p;
    for (int i = 0; i < n; ++i) p.emplace_back(i, i % 2 ? 1000 : 0);
    std::vector<double> noeuds;
    for (int i = 0; i < n + 4; ++i) noeuds.push_back((i * 37) % (n + 4));
    spline(e, 3, p, noeuds);
    return fin(e);
}

// Blocks N0 ... N(niveaux - 1), each inserting the next `fois` times (as one INSERT array when
// `tableau`, else as INSERTs of their own), the last one a LINE; one INSERT of N0 at top level.
inline std::string eventail(int niveaux, int fois, bool tableau) {
    std::string t = "0\nSECTION\n2\nBLOCKS\n";
    for (int i = 0; i < niveaux; ++i) {
        t += "0\nBLOCK\n2\nN" + std::to_string(i) + "\n";
        if (i + 1 == niveaux) {
            t += "0\nLINE\n11\n1\n";
        } else if (tableau) {
            t += "0\nINSERT\n2\nN" + std::to_string(i + 1) + "\n70\n" + std::to_string(fois) +
                 "\n44\n1\n";
        } else {
            for (int k = 0; k < fois; ++k)
                t +=
                    "0\nINSERT\n2\nN" + std::to_string(i + 1) + "\n10\n" + std::to_string(k) + "\n";
        }
        t += "0\nENDBLK\n";
    }
    return t + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nN0\n0\nENDSEC\n0\nEOF\n";
}

// The array of inserts of arrays after `octets` bytes of comments; with `vide`, its blocks
// hold nothing to draw.
inline std::string tableau_rembourre(size_t octets, bool vide) {
    std::string t;
    while (t.size() < octets) t += "999\nquelques mots d'une longue note sans rien a dessiner\n";
    std::string tableau = dessins_blocs::tableau_inserts();
    if (vide)
        for (const char* ligne : {"0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n", "0\nLINE\n11\n1\n"})
            tableau.erase(tableau.find(ligne), std::string(ligne).size());
    return t + tableau;
}

// 250 INSERT arrays of 60 x 60 copies of a block holding one circle of radius 20.
inline std::string cercles_en_tableau() {
    std::string t =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nC\n0\nCIRCLE\n40\n20\n0\nENDBLK\n"
        "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 250; ++i)
        t += "0\nINSERT\n2\nC\n10\n" + std::to_string(50 * i) + "\n70\n60\n71\n60\n44\n5\n45\n5\n";
    return t + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace dessins_travail
