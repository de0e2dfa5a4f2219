// Drawings that ask much work of a conversion, made in the tests and benchmarks that need them:
// legitimate ones that must come out whole (long and many splines, a perforated sheet, sign
// lettering) and small hostile ones that must stop at the work their size allows (huge circles,
// knots out of order, blocks nested beyond the limit, arrays of inserts after padding).
#pragma once
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dessins_blocs.hpp"

namespace dessins_travail {

using dessins_blocs::Ecrivain;
using Points = std::vector<std::pair<double, double>>;

// A HEADER in millimetres (or the drawing unit `unite` names), then the ENTITIES section opened.
inline void debut(Ecrivain& e, int unite = 4) {
    e.g(0, "SECTION");
    e.g(2, "HEADER");
    e.g(9, "$INSUNITS");
    e.g(70, unite);
    e.g(0, "ENDSEC");
    e.g(0, "SECTION");
    e.g(2, "ENTITIES");
}

inline std::string fin(Ecrivain& e) {
    e.g(0, "ENDSEC");
    e.g(0, "EOF");
    return e.Texte;
}

// The drawing with its lines ending in CR LF, as programs on Windows write them.
inline std::string en_crlf(const std::string& lf) {
    std::string crlf;
    crlf.reserve(lf.size() + lf.size() / 5);
    for (const char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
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

// A cubic B-spline on a clamped uniform knot vector on layer `calque`, as a CAD program writes it
// (a handle, the owner, the subclass markers, the normal).
inline void spline_cao(Ecrivain& e, const char* calque, const Points& points) {
    const int n = static_cast<int>(points.size()), degre = 3, m = n + degre + 1;
    e.entite("SPLINE", "1F", "AcDbSpline", calque);
    e.r(210, 0);
    e.r(220, 0);
    e.r(230, 1);
    e.g(70, 8);
    e.g(71, degre);
    e.g(72, m);
    e.g(73, n);
    e.g(74, 0);
    for (int i = 0; i < m; ++i) e.r(40, i <= degre ? 0 : i >= n ? n - degre : i - degre);
    for (const auto& [x, y] : points) e.xyz(10, x, y);
}

// `nombre` cubic SPLINEs of `points` control points each, waves side by side.
inline std::string splines_longues(int nombre, int points) {
    Ecrivain e;
    debut(e);
    for (int s = 0; s < nombre; ++s) {
        Points p;
        for (int i = 0; i < points; ++i) p.emplace_back(1.6 * i, 30.0 * s + 8 * std::sin(0.35 * i));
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

// 20 cubic SPLINEs 1.4 m long (millimetres), of 6 control points each; in miles (`unite` 3), as a
// fuzzer wrote them, 2,250 km long.
inline std::string splines_metre(int unite = 4) {
    Ecrivain e;
    debut(e, unite);
    for (int s = 0; s < 20; ++s) {
        Points p;
        for (int i = 0; i < 6; ++i) p.emplace_back(280.0 * i, 100.0 * s + 150 * std::sin(i));
        spline(e, 3, p);
    }
    return fin(e);
}

// The HEADER a CAD program writes, in millimetres: its drawing variables, with their usual
// values.
inline void entete_cao(Ecrivain& e) {
    e.g(0, "SECTION");
    e.g(2, "HEADER");
    e.g(9, "$ACADVER");
    e.g(1, "AC1015");
    e.g(9, "$HANDSEED");
    e.g(5, "FFFFFF");
    e.g(9, "$INSUNITS");
    e.g(70, 4);
    for (const char* point :
         {"$INSBASE", "$EXTMIN", "$EXTMAX", "$PINSBASE", "$PEXTMIN", "$PEXTMAX", "$UCSORG",
          "$UCSXDIR", "$UCSYDIR", "$PUCSORG", "$PUCSXDIR", "$PUCSYDIR", "$UCSORGTOP",
          "$UCSORGBOTTOM", "$UCSORGLEFT", "$UCSORGRIGHT", "$UCSORGFRONT", "$UCSORGBACK"}) {
        e.g(9, point);
        e.xyz(10, 0, 0);
    }
    for (const char* plan : {"$LIMMIN", "$LIMMAX", "$PLIMMIN", "$PLIMMAX"}) {
        e.g(9, plan);
        e.r(10, 0);
        e.r(20, 0);
    }
    for (const char* reel :
         {"$LTSCALE",    "$TEXTSIZE",  "$TRACEWID",  "$DIMSCALE",  "$DIMASZ",    "$DIMEXO",
          "$DIMDLI",     "$DIMEXE",    "$DIMRND",    "$DIMDLE",    "$DIMTP",     "$DIMTM",
          "$DIMTXT",     "$DIMCEN",    "$DIMTSZ",    "$DIMALTF",   "$DIMLFAC",   "$DIMTVP",
          "$DIMTFAC",    "$DIMGAP",    "$DIMALTRND", "$SKETCHINC", "$FILLETRAD", "$ELEVATION",
          "$PELEVATION", "$THICKNESS", "$CHAMFERA",  "$CHAMFERB",  "$CHAMFERC",  "$CHAMFERD",
          "$ANGBASE",    "$PDSIZE",    "$PLINEWID",  "$USERR1",    "$USERR2",    "$USERR3",
          "$USERR4",     "$USERR5",    "$FACETRES",  "$CMLSCALE",  "$CELTSCALE", "$PSVPSCALE"}) {
        e.g(9, reel);
        e.r(40, 1);
    }
    for (const char* entier :
         {"$ORTHOMODE",     "$REGENMODE",   "$FILLMODE",   "$QTEXTMODE",   "$MIRRTEXT",
          "$ATTMODE",       "$DIMTOL",      "$DIMLIM",     "$DIMTIH",      "$DIMTOH",
          "$DIMSE1",        "$DIMSE2",      "$DIMTAD",     "$DIMZIN",      "$DIMALT",
          "$DIMALTD",       "$DIMTOFL",     "$DIMSAH",     "$DIMTIX",      "$DIMSOXD",
          "$DIMCLRD",       "$DIMCLRE",     "$DIMCLRT",    "$DIMADEC",     "$DIMDEC",
          "$DIMTDEC",       "$DIMALTU",     "$DIMALTTD",   "$DIMAUNIT",    "$DIMFRAC",
          "$DIMLUNIT",      "$DIMDSEP",     "$DIMTMOVE",   "$DIMJUST",     "$DIMSD1",
          "$DIMSD2",        "$DIMTOLJ",     "$DIMTZIN",    "$DIMALTZ",     "$DIMALTTZ",
          "$DIMUPT",        "$DIMATFIT",    "$LUNITS",     "$LUPREC",      "$AUNITS",
          "$AUPREC",        "$SPLFRAME",    "$SPLINETYPE", "$SPLINESEGS",  "$SURFTAB1",
          "$SURFTAB2",      "$SURFTYPE",    "$SURFU",      "$SURFV",       "$USERI1",
          "$USERI2",        "$USERI3",      "$USERI4",     "$USERI5",      "$WORLDVIEW",
          "$SHADEDGE",      "$SHADEDIF",    "$TILEMODE",   "$MAXACTVP",    "$PLIMCHECK",
          "$UNITMODE",      "$VISRETAIN",   "$PLINEGEN",   "$PSLTSCALE",   "$TREEDEPTH",
          "$PROXYGRAPHICS", "$MEASUREMENT", "$CELWEIGHT",  "$ENDCAPS",     "$JOINSTYLE",
          "$LWDISPLAY",     "$XEDIT",       "$EXTNAMES",   "$PSSTYLEMODE", "$OLESTARTUP"}) {
        e.g(9, entier);
        e.g(70, 0);
    }
    for (const char* nom :
         {"$TEXTSTYLE",   "$CLAYER",     "$CELTYPE",       "$DIMSTYLE",   "$DIMTXSTY",
          "$UCSNAME",     "$PUCSNAME",   "$UCSBASE",       "$PUCSBASE",   "$DIMBLK",
          "$DIMBLK1",     "$DIMBLK2",    "$DIMLDRBLK",     "$CMLSTYLE",   "$DIMPOST",
          "$DIMAPOST",    "$MENU",       "$HYPERLINKBASE", "$STYLESHEET", "$FINGERPRINTGUID",
          "$VERSIONGUID", "$PROJECTNAME"}) {
        e.g(9, nom);
        e.g(nom[1] == 'U' || nom[1] == 'P' ? 2 : 7, "Standard");
    }
    e.g(0, "ENDSEC");
}

// A sheet of 2,003 mm with 400 x 400 holes of 3 mm, 5 mm apart (or `cote` x `cote`), as a CAD
// program writes it: its outline and one INSERT array of a block holding one circle.
inline std::string tole_perforee(int cote = 400) {
    Ecrivain e;
    entete_cao(e);
    const dessins_blocs::Blocs b = dessins_blocs::tables(e);
    e.g(0, "SECTION");
    e.g(2, "BLOCKS");
    dessins_blocs::debut_bloc(e, "*Model_Space", b.Modele);
    dessins_blocs::fin_bloc(e, b.Modele);
    dessins_blocs::debut_bloc(e, "*Paper_Space", b.Papier);
    dessins_blocs::fin_bloc(e, b.Papier);
    dessins_blocs::debut_bloc(e, "TROU", b.Cell);
    e.entite("CIRCLE", b.Cell, "AcDbCircle");
    e.xyz(10, 0, 0);
    e.r(40, 1.5);
    dessins_blocs::fin_bloc(e, b.Cell);
    e.g(0, "ENDSEC");
    e.g(0, "SECTION");
    e.g(2, "ENTITIES");
    e.entite("LWPOLYLINE", b.Modele, "AcDbPolyline");
    e.g(90, 4);
    e.g(70, 1);
    const double bord = 5.0 * cote + 3;
    for (auto [x, y] : Points{{0, 0}, {bord, 0}, {bord, bord}, {0, bord}}) {
        e.r(10, x);
        e.r(20, y);
    }
    e.entite("INSERT", b.Modele, "AcDbBlockReference");
    e.g(2, "TROU");
    e.xyz(10, 4, 4);
    e.g(70, cote);
    e.g(71, cote);
    e.r(44, 5);
    e.r(45, 5);
    e.g(0, "ENDSEC");
    // The objects CAD programs keep beside the drawing: its named dictionaries and their records.
    e.g(0, "SECTION");
    e.g(2, "OBJECTS");
    const std::string racine = e.handle();
    e.g(0, "DICTIONARY");
    e.g(5, racine);
    e.g(330, "0");
    e.g(100, "AcDbDictionary");
    e.g(281, 1);
    for (int i = 0; i < 120; ++i) {
        e.g(0, "XRECORD");
        e.g(5, e.handle());
        e.g(330, racine);
        e.g(100, "AcDbXrecord");
        e.g(280, 1);
        e.g(1, "PARAMETRES_DECOUPE_" + std::to_string(i));
        e.r(40, 0.1 * i);
        e.g(70, i);
    }
    e.g(0, "ENDSEC");
    e.g(0, "EOF");
    return e.Texte;
}

// `nombre` circles, arcs and ellipses in turn, of radius 20 to 200 mm, as a CAD program writes
// them (handles, owners, subclass markers), on a grid 500 mm apart.
inline std::string courbes(int nombre) {
    Ecrivain e;
    debut(e);
    for (int i = 0; i < nombre; ++i) {
        const double r = 20 + 180.0 * ((i * 7919) % 1000) / 1000.0;
        const double x = 500.0 * (i % 60), y = 500.0 * (i / 60);
        const int genre = i % 3;
        e.g(0, genre == 0 ? "CIRCLE" : genre == 1 ? "ARC" : "ELLIPSE");
        e.g(5, e.handle());
        e.g(330, "1F");
        e.g(100, "AcDbEntity");
        e.g(8, "CONTOURS");
        e.g(6, "ByLayer");
        e.g(370, -1);
        e.g(100, genre == 2 ? "AcDbEllipse" : "AcDbCircle");
        if (genre != 2) e.r(39, 0);
        e.xyz(10, x, y);
        if (genre == 2) {
            const double a = 0.1 * (i % 60);
            e.xyz(11, r * std::cos(a), r * std::sin(a));
            e.r(40, 0.3 + 0.7 * ((i * 37) % 100) / 100.0);
            e.r(41, 0);
            e.r(42, i % 2 ? 6.283185307179586 : 4.5);
            e.r(210, 0);
            e.r(220, 0);
            e.r(230, 1);
        } else {
            e.r(40, r);
            e.r(210, 0);
            e.r(220, 0);
            e.r(230, 1);
            if (genre == 1) {
                e.g(100, "AcDbArc");
                e.r(50, (i * 13) % 360);
                e.r(51, (i * 13 + 30 + (i * 29) % 300) % 360);
            }
        }
    }
    return fin(e);
}

// A flange plate of `nombre` curves, circles, arcs and ellipses in turn, of radius 20 to 200 mm on
// a grid 450 mm apart, as a CAD program on Windows writes them (lines ending in CR LF): with
// `cao`, a handle, an owner and the subclass markers each (about 150 bytes a curve); without,
// the bare groups (about 92 bytes).
inline std::string plaque_brides(int nombre, bool cao) {
    Ecrivain e;
    debut(e);
    for (int i = 0; i < nombre; ++i) {
        const double r = 20 + 180.0 * ((i * 7919) % 10007) / 10007.0;
        const double x = 450.0 * (i % 80) + 0.0001 * ((i * 7777) % 10000),
                     y = 450.0 * (i / 80) + 0.0001 * ((i * 3331) % 10000);
        const int genre = i % 3;
        e.g(0, genre == 0 ? "CIRCLE" : genre == 1 ? "ARC" : "ELLIPSE");
        if (cao) {
            e.g(5, e.handle());
            e.g(330, "1F");
            e.g(100, "AcDbEntity");
        }
        e.g(8, "BRIDES");
        if (cao) e.g(100, genre == 2 ? "AcDbEllipse" : "AcDbCircle");
        e.xyz(10, x, y);
        if (genre == 2) {
            const double a = 0.1 * (i % 60);
            e.xyz(11, r * std::cos(a), r * std::sin(a));
            e.r(40, 0.5 + 0.5 * ((i * 37) % 100) / 100.0);
            e.r(41, 0);
            e.r(42, 6.2832);
        } else {
            e.r(40, r);
            if (genre == 1) {
                if (cao) e.g(100, "AcDbArc");
                e.r(50, (i * 13) % 360);
                e.r(51, (i * 13 + 120 + (i * 29) % 200) % 360);
            }
        }
    }
    return en_crlf(fin(e));
}

// Map contours: `nombre` closed cubic SPLINEs of `points` control points, as a surveying program
// writes them (handles, owners, subclass markers, lines ending in CR LF), the rings of twelve
// hills 1.2 m apart, 5 to 150 mm from their summits.
inline std::string splines_contours(int nombre, int points) {
    Ecrivain e;
    debut(e);
    const int parColline = (nombre + 11) / 12;
    for (int s = 0; s < nombre; ++s) {
        const int colline = s / parColline, anneau = s % parColline;
        const double cx = 1200.0 * (colline % 4), cy = 1200.0 * (colline / 4);
        const double r = 5 + 145.0 * anneau / parColline;
        const int n = points;
        Points p;
        for (int i = 0; i < n; ++i) {
            // A closed ring: the last control point is the first.
            const double a = 6.283185307179586 * (i % (n - 1)) / (n - 1);
            const double bosse = 1 + 0.12 * std::sin(3 * a + colline) + 0.05 * std::cos(7 * a + s);
            p.emplace_back(cx + r * bosse * std::cos(a), cy + 0.8 * r * bosse * std::sin(a));
        }
        spline_cao(e, "COURBES_NIVEAU", p);
    }
    return en_crlf(fin(e));
}

// A car body's outline as a styling program writes it (handles, owners, subclass markers, lines
// ending in CR LF): `nombre` smooth open cubic SPLINEs of 40 to 160 control points, 0.5 to 4.8 m
// long, each a long gentle bend with a ripple, all within the car's 4.8 x 1.5 m.
inline std::string carrosserie(int nombre) {
    Ecrivain e;
    debut(e);
    for (int s = 0; s < nombre; ++s) {
        const int n = 40 + (s * 53) % 121;
        const double L = 500 + 4300.0 * ((s * 7919) % 1000) / 999.0;
        const double bombe = L * (0.02 + 0.04 * ((s * 37) % 100) / 99.0);
        const double ride = L * 0.004 * ((s * 11) % 7), phase = 0.3 * (s % 10);
        Points p;
        for (int i = 0; i < n; ++i) {
            const double u = static_cast<double>(i) / (n - 1);
            p.emplace_back(L * u, 1500.0 * s / nombre + bombe * std::sin(3.141592653589793 * u) +
                                      ride * std::sin(6.283185307179586 * 1.5 * u + phase));
        }
        spline_cao(e, "CARROSSERIE", p);
    }
    return en_crlf(fin(e));
}

// An arc-fitted contour as a CAM program or a vectoriser writes it: one closed LWPOLYLINE of
// `sommets` vertices 2 mm apart around a ring, with bulges of up to 0.4 either way (a handle, the
// vertices' identifiers, lines ending in CR LF: about 60 bytes a vertex).
inline std::string polyligne_renflee(int sommets) {
    Ecrivain e;
    debut(e);
    e.entite("LWPOLYLINE", "1F", "AcDbPolyline", "CONTOUR");
    e.g(90, sommets);
    e.g(70, 1);
    e.r(43, 0);
    const double rayon = 2.0 * sommets / 6.283185307179586;
    for (int i = 0; i < sommets; ++i) {
        const double a = 6.283185307179586 * i / sommets;
        const double r = rayon + 3 * std::sin(0.05 * i);
        e.r(10, r * std::cos(a));
        e.r(20, r * std::sin(a));
        e.g(91, i + 1);
        e.r(42, 0.4 * std::sin(0.37 * i + 0.5));
    }
    return en_crlf(fin(e));
}

// `nombre` cubic SPLINEs of 6 control points, each `longueur` millimetres long, bent as those of
// splines_metre, scaled: long curves in few bytes.
inline std::string splines_longueur(int nombre, double longueur) {
    Ecrivain e;
    debut(e);
    const double k = longueur / 1400;
    for (int s = 0; s < nombre; ++s) {
        Points p;
        for (int i = 0; i < 6; ++i)
            p.emplace_back(280.0 * k * i, 100.0 * s + 150 * k * std::sin(i));
        spline(e, 3, p);
    }
    return fin(e);
}

// One TEXT 2,000 mm high (or `hauteur`), as a sign's lettering is drawn; with `cao`, after the
// drawing variables a CAD program writes (about 14 KB in all).
inline std::string enseigne(double hauteur = 2000, bool cao = false) {
    Ecrivain e;
    if (cao) {
        entete_cao(e);
        e.g(0, "SECTION");
        e.g(2, "ENTITIES");
    } else {
        debut(e);
    }
    e.g(0, "TEXT");
    e.g(8, "0");
    e.xyz(10, 0, 0);
    e.r(40, hauteur);
    e.g(1, "SIGNAGE 2026");
    return fin(e);
}

// A binary drawing in metres holding two TEXTs of `chiffres` digits 1 m high, one above the
// other, after the drawing variables a CAD program writes (about 17 KB for 5,000 digits).
inline std::string textes_chiffres_binaire(int chiffres) {
    std::string t("AutoCAD Binary DXF\r\n\x1a\0", 22);
    auto code = [&](int c) {
        t += static_cast<char>(c & 0xFF);
        t += static_cast<char>((c >> 8) & 0xFF);
    };
    auto texte = [&](int c, const std::string& v) {
        code(c);
        t += v;
        t += '\0';
    };
    auto reel = [&](int c, double v) {
        code(c);
        char b[8];
        std::memcpy(b, &v, 8);
        t.append(b, 8);
    };
    auto entier16 = [&](int c, int v) {
        code(c);
        t += static_cast<char>(v & 0xFF);
        t += static_cast<char>((v >> 8) & 0xFF);
    };
    texte(0, "SECTION");
    texte(2, "HEADER");
    texte(9, "$ACADVER");
    texte(1, "AC1015");
    texte(9, "$INSUNITS");
    entier16(70, 6);
    for (int i = 0; i < 150; ++i) {
        texte(9, "$USERR" + std::to_string(i));
        reel(40, 0.5 * i);
        texte(9, "$USERI" + std::to_string(i));
        entier16(70, i);
    }
    texte(0, "ENDSEC");
    texte(0, "SECTION");
    texte(2, "ENTITIES");
    for (int k = 0; k < 2; ++k) {
        std::string nombre;
        for (int i = 0; i < chiffres; ++i) nombre += static_cast<char>('0' + (i * 7 + k) % 10);
        texte(0, "TEXT");
        texte(5, std::to_string(100 + k));
        texte(100, "AcDbEntity");
        texte(8, "0");
        texte(100, "AcDbText");
        reel(10, 0);
        reel(20, -2.0 * k);
        reel(30, 0);
        reel(40, 1);
        texte(1, nombre);
    }
    texte(0, "ENDSEC");
    texte(0, "EOF");
    return t;
}

// `nombre` CIRCLEs of a thousand kilometres: a million samples each at any usual precision.
inline std::string cercles_geants(int nombre) {
    std::string t = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < nombre; ++i)
        t += "0\nCIRCLE\n10\n" + std::to_string(i) + "\n20\n0\n40\n1000000\n";
    return t + "0\nENDSEC\n0\nEOF\n";
}

// `nombre` CIRCLEs of two metres: at a hundredth of a millimetre each computes a million
// samples, of which it draws an eighth and the thinning keeps one in forty.
inline std::string cercles_deux_metres(int nombre) {
    std::string t = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < nombre; ++i)
        t += "0\nCIRCLE\n10\n" + std::to_string(i) + "\n20\n0\n40\n2000\n";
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

// A circle of 100 km in a block placed by a MINSERT of 1000 x 1000: 163 bytes.
inline std::string cercle_minsert() {
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nCIRCLE\n10\n0\n20\n0\n40\n"
           "100000\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB\n70\n1000\n71\n"
           "1000\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
}

// Blocks that insert each other down to one LINE, as a fuzzer finds them: 30 blocks, each
// placing the next three times and the one after it twice, after comments up to `octets` bytes.
inline std::string eventail_rembourre(size_t octets) {
    std::string t = "0\nSECTION\n2\nBLOCKS\n";
    for (int i = 0; i < 30; ++i) {
        t += "0\nBLOCK\n2\nN" + std::to_string(i) + "\n";
        if (i == 29) t += "0\nLINE\n11\n1\n";
        for (int k = 0; k < 3 && i + 1 < 30; ++k)
            t += "0\nINSERT\n2\nN" + std::to_string(i + 1) + "\n10\n" + std::to_string(k) + "\n";
        for (int k = 0; k < 2 && i + 2 < 30; ++k)
            t += "0\nINSERT\n2\nN" + std::to_string(i + 2) + "\n20\n" + std::to_string(k) + "\n";
        t += "0\nENDBLK\n";
    }
    t += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nN0\n0\nENDSEC\n0\nEOF\n";
    std::string notes;
    while (notes.size() + t.size() < octets)
        notes += "999\nquelques mots d'une longue note sans rien a dessiner\n";
    return notes + t;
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

// A drawing as a machine maker's sample: one INSERT of a block that holds entities and inserts
// six other blocks, `courbes` curves of large radius in each (35 in all by default).
inline std::string blocs_machine(int courbes = 5) {
    Ecrivain e;
    e.g(0, "SECTION");
    e.g(2, "BLOCKS");
    for (int b = 0; b < 7; ++b) {
        e.g(0, "BLOCK");
        e.g(2, "P" + std::to_string(b));
        e.xyz(10, 0, 0);
        for (int k = 0; k < courbes; ++k) {
            const double r = 900 + 37 * (courbes * b + k);
            e.g(0, k % 3 == 0 ? "CIRCLE" : k % 3 == 1 ? "ARC" : "ELLIPSE");
            e.r(10, 10 * k);
            e.r(20, -7 * b);
            if (k % 3 == 2) {
                e.r(11, r);
                e.r(21, 0);
                e.r(40, 0.5);
                e.r(41, 0);
                e.r(42, 6.2831853);
            } else {
                e.r(40, r);
                if (k % 3 == 1) {
                    e.r(50, 10);
                    e.r(51, 300);
                }
            }
        }
        if (b == 0)
            for (int i = 1; i < 7; ++i) {
                e.g(0, "INSERT");
                e.g(2, "P" + std::to_string(i));
                e.r(10, 5 * i);
                e.r(20, 0);
                e.r(50, 15 * i);
            }
        e.g(0, "ENDBLK");
    }
    e.g(0, "ENDSEC");
    e.g(0, "SECTION");
    e.g(2, "ENTITIES");
    e.g(0, "INSERT");
    e.g(2, "P0");
    e.r(10, 100);
    e.r(20, 50);
    return fin(e);
}

// One TEXT of 200 characters in a block placed by a MINSERT of 1000 x 1000.
inline std::string texte_en_tableau() {
    std::string texte;
    for (int i = 0; i < 200; ++i) texte += static_cast<char>('A' + i % 26);
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nT\n0\nTEXT\n40\n1\n1\n" + texte +
           "\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nT\n70\n1000\n71\n"
           "1000\n44\n300\n45\n2\n0\nENDSEC\n0\nEOF\n";
}

// An LWPOLYLINE of `sommets` bulged vertices 200,000 units apart in a block placed by a MINSERT
// of 4000 x 4000.
inline std::string polyligne_en_tableau(int sommets) {
    std::string t = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nP\n0\nLWPOLYLINE\n90\n" +
                    std::to_string(sommets) + "\n";
    for (int i = 0; i < sommets; ++i) t += "10\n" + std::to_string(200000 * i) + "\n20\n0\n42\n1\n";
    return t +
           "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nP\n70\n4000\n71\n"
           "4000\n0\nENDSEC\n0\nEOF\n";
}

// 20 HATCHes with nothing to draw in a block placed by a MINSERT of 1000 x 1000 in a block placed
// by another, after comments up to `octets` bytes.
inline std::string hachures_en_tableaux(size_t octets) {
    std::string t = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nH\n";
    for (int i = 0; i < 20; ++i) t += "0\nHATCH\n8\n0\n";
    t += "0\nENDBLK\n0\nBLOCK\n2\nG\n0\nINSERT\n2\nH\n70\n1000\n71\n1000\n0\nENDBLK\n"
         "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nG\n70\n1000\n71\n1000\n0\n"
         "ENDSEC\n0\nEOF\n";
    std::string notes;
    while (notes.size() + t.size() < octets)
        notes += "999\nquelques mots d'une longue note sans rien a dessiner\n";
    return notes + t;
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
