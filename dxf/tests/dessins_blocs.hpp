// Drawings of block references laid out as CAD programs write them (R2000: handles, owners,
// subclass markers, block records, an OBJECTS section), and small drawings that unfold far
// beyond their size. Made in the tests that need them, so that no large file sits in the tree.
//
// The blocks: CELL, 24 LINEs and a CIRCLE; PART, a closed outline of 40 vertices and 4 CELLs;
// ASSY, 2 PARTs. A grid of INSERTs places PART and ASSY in turn; a MINSERT repeats CELL.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace dessins_blocs {

class Ecrivain {
public:
    std::string Texte;

    void g(int code, const std::string& valeur) {
        Texte += std::to_string(code);
        Texte += '\n';
        Texte += valeur;
        Texte += '\n';
    }
    void g(int code, int64_t v) { g(code, std::to_string(v)); }
    // Reals with at most 4 decimals, written without the locale.
    void r(int code, double v) {
        const bool negatif = v < 0;
        const int64_t dixmilliemes = static_cast<int64_t>((negatif ? -v : v) * 10000 + 0.5);
        std::string s = std::to_string(dixmilliemes / 10000);
        if (const int64_t f = dixmilliemes % 10000) {
            std::string d = std::to_string(f);
            d.insert(0, 4 - d.size(), '0');
            while (d.back() == '0') d.pop_back();
            s += "." + d;
        }
        g(code, (negatif && dixmilliemes ? "-" : "") + s);
    }
    void xyz(int code, double x, double y) {
        r(code, x);
        r(code + 10, y);
        r(code + 20, 0);
    }
    std::string handle() {
        char t[16];
        std::snprintf(t, sizeof t, "%X", static_cast<unsigned>(Suivant++));
        return t;
    }
    // An entity's head: type, handle, owner, AcDbEntity, layer, then its own marker.
    void entite(const char* type, const std::string& proprietaire, const char* marqueur,
                const char* calque = "0") {
        g(0, type);
        g(5, handle());
        g(330, proprietaire);
        g(100, "AcDbEntity");
        g(8, calque);
        g(100, marqueur);
    }
    uint32_t Suivant = 0x100;
};

struct Blocs {
    std::string Modele, Papier, Cell, Part, Assy;  // block record handles
};

inline void entete(Ecrivain& e) {
    e.g(0, "SECTION");
    e.g(2, "HEADER");
    e.g(9, "$ACADVER");
    e.g(1, "AC1015");
    e.g(9, "$HANDSEED");
    e.g(5, "FFFFFF");
    e.g(9, "$INSUNITS");
    e.g(70, 4);
    e.g(0, "ENDSEC");
}

inline void table(Ecrivain& e, const char* nom, const std::string& h, int n) {
    e.g(0, "TABLE");
    e.g(2, nom);
    e.g(5, h);
    e.g(330, "0");
    e.g(100, "AcDbSymbolTable");
    e.g(70, n);
}

// A table entry's head: its kind, handle, owning table and subclass.
inline void entree(Ecrivain& e, const char* genre, const std::string& handle,
                   const std::string& table, const char* sous_classe) {
    e.g(0, genre);
    e.g(5, handle);
    e.g(330, table);
    e.g(100, "AcDbSymbolTableRecord");
    e.g(100, sous_classe);
}

inline Blocs tables(Ecrivain& e) {
    e.g(0, "SECTION");
    e.g(2, "TABLES");
    const std::string tLtype = e.handle();
    table(e, "LTYPE", tLtype, 1);
    entree(e, "LTYPE", e.handle(), tLtype, "AcDbLinetypeTableRecord");
    e.g(2, "Continuous");
    e.g(70, 0);
    e.g(3, "Solid line");
    e.g(72, 65);
    e.g(73, 0);
    e.r(40, 0);
    e.g(0, "ENDTAB");
    const std::string tLayer = e.handle();
    table(e, "LAYER", tLayer, 1);
    entree(e, "LAYER", e.handle(), tLayer, "AcDbLayerTableRecord");
    e.g(2, "0");
    e.g(70, 0);
    e.g(62, 7);
    e.g(6, "Continuous");
    e.g(0, "ENDTAB");
    const std::string tRecords = e.handle();
    table(e, "BLOCK_RECORD", tRecords, 5);
    Blocs b;
    for (auto [nom, h] : {std::pair<const char*, std::string*>{"*Model_Space", &b.Modele},
                          {"*Paper_Space", &b.Papier},
                          {"CELL", &b.Cell},
                          {"PART", &b.Part},
                          {"ASSY", &b.Assy}}) {
        *h = e.handle();
        entree(e, "BLOCK_RECORD", *h, tRecords, "AcDbBlockTableRecord");
        e.g(2, nom);
    }
    e.g(0, "ENDTAB");
    e.g(0, "ENDSEC");
    return b;
}

inline void debut_bloc(Ecrivain& e, const char* nom, const std::string& record) {
    e.entite("BLOCK", record, "AcDbBlockBegin");
    e.g(2, nom);
    e.g(70, 0);
    e.xyz(10, 0, 0);
    e.g(3, nom);
    e.g(1, "");
}

inline void fin_bloc(Ecrivain& e, const std::string& record) {
    e.entite("ENDBLK", record, "AcDbBlockEnd");
}

inline void insert(Ecrivain& e, const std::string& proprietaire, const char* nom, double x,
                   double y, int colonnes = 1, int lignes = 1, double dx = 0, double dy = 0) {
    e.entite("INSERT", proprietaire, "AcDbBlockReference");
    e.g(2, nom);
    e.xyz(10, x, y);
    if (colonnes != 1 || lignes != 1) {
        e.g(70, colonnes);
        e.g(71, lignes);
        e.r(44, dx);
        e.r(45, dy);
    }
}

inline void blocs(Ecrivain& e, const Blocs& b) {
    e.g(0, "SECTION");
    e.g(2, "BLOCKS");
    debut_bloc(e, "*Model_Space", b.Modele);
    fin_bloc(e, b.Modele);
    debut_bloc(e, "*Paper_Space", b.Papier);
    fin_bloc(e, b.Papier);
    // CELL, 10 x 10: a comb of 24 separate strokes and a hole.
    debut_bloc(e, "CELL", b.Cell);
    for (int i = 0; i < 24; ++i) {
        e.entite("LINE", b.Cell, "AcDbLine");
        const double x = 0.4 * i;
        e.xyz(10, x, i % 2 ? 0.5 : 1);
        e.xyz(11, x + 0.2, i % 2 ? 4 : 4.5);
    }
    e.entite("CIRCLE", b.Cell, "AcDbCircle");
    e.xyz(10, 5, 7.5);
    e.r(40, 2);
    fin_bloc(e, b.Cell);
    // PART, 50 x 30: an outline of 40 vertices and four CELLs.
    debut_bloc(e, "PART", b.Part);
    e.entite("LWPOLYLINE", b.Part, "AcDbPolyline");
    e.g(90, 40);
    e.g(70, 1);
    for (int i = 0; i < 40; ++i) {
        const int cote = i / 10, k = i % 10;
        const double x = cote == 0 ? 5 * k : cote == 1 ? 50 : cote == 2 ? 50 - 5 * k : 0;
        const double y = cote == 0 ? 0 : cote == 1 ? 3 * k : cote == 2 ? 30 : 30 - 3 * k;
        e.r(10, x);
        e.r(20, y);
    }
    for (int i = 0; i < 4; ++i) insert(e, b.Part, "CELL", 2 + 12 * i, 10);
    fin_bloc(e, b.Part);
    debut_bloc(e, "ASSY", b.Assy);
    insert(e, b.Assy, "PART", 0, 0);
    insert(e, b.Assy, "PART", 0, 40);
    fin_bloc(e, b.Assy);
    e.g(0, "ENDSEC");
}

inline void objets(Ecrivain& e) {
    e.g(0, "SECTION");
    e.g(2, "OBJECTS");
    e.g(0, "DICTIONARY");
    e.g(5, e.handle());
    e.g(330, "0");
    e.g(100, "AcDbDictionary");
    e.g(281, 1);
    e.g(0, "ENDSEC");
    e.g(0, "EOF");
}

// `n` INSERTs of PART and ASSY in turn, 100 to a row.
inline std::string grille(int n) {
    Ecrivain e;
    entete(e);
    const Blocs b = tables(e);
    blocs(e, b);
    e.g(0, "SECTION");
    e.g(2, "ENTITIES");
    for (int i = 0; i < n; ++i)
        insert(e, b.Modele, i % 2 ? "ASSY" : "PART", 60.0 * (i % 100), 80.0 * (i / 100));
    e.g(0, "ENDSEC");
    objets(e);
    return e.Texte;
}

// One MINSERT of CELL, `colonnes` x `lignes`.
inline std::string minsert(int colonnes, int lignes) {
    Ecrivain e;
    entete(e);
    const Blocs b = tables(e);
    blocs(e, b);
    e.g(0, "SECTION");
    e.g(2, "ENTITIES");
    insert(e, b.Modele, "CELL", 0, 0, colonnes, lignes, 12, 12);
    e.g(0, "ENDSEC");
    objets(e);
    return e.Texte;
}

// One SPLINE of degree 64 whose control points zig-zag 100,000 units up and down (a clamped
// knot vector): sampling it at a fine precision evaluates a million points of degree 64.
inline void spline_zigzag(Ecrivain& e, const std::string& proprietaire) {
    constexpr int degre = 64, points = 80;
    e.entite("SPLINE", proprietaire, "AcDbSpline");
    e.g(70, 8);
    e.g(71, degre);
    e.g(72, points + degre + 1);
    e.g(73, points);
    e.g(74, 0);
    for (int i = 0; i < points + degre + 1; ++i)
        e.g(40, i <= degre ? 0 : i >= points ? points - degre : i - degre);
    for (int i = 0; i < points; ++i) {
        e.g(10, i);
        e.g(20, i % 2 ? 100000 : 0);
        e.g(30, 0);
    }
}

// Bare ASCII groups, without handles: what a few hundred bytes can be.
inline std::string spline_seule() {
    Ecrivain e;
    e.g(0, "SECTION");
    e.g(2, "ENTITIES");
    spline_zigzag(e, "0");
    e.g(0, "ENDSEC");
    e.g(0, "EOF");
    return e.Texte;
}

// The same SPLINE in a block inserted 10 x 10.
inline std::string spline_inseree() {
    Ecrivain e;
    e.g(0, "SECTION");
    e.g(2, "BLOCKS");
    e.g(0, "BLOCK");
    e.g(2, "S");
    spline_zigzag(e, "0");
    e.g(0, "ENDBLK");
    e.g(0, "ENDSEC");
    e.g(0, "SECTION");
    e.g(2, "ENTITIES");
    e.g(0, "INSERT");
    e.g(2, "S");
    e.g(70, 10);
    e.g(71, 10);
    e.g(44, 1);
    e.g(45, 1);
    e.g(0, "ENDSEC");
    e.g(0, "EOF");
    return e.Texte;
}

// Arrays of inserts of arrays: a block A of one LINE and an INSERT of B, 32767 x 32767 each,
// B of a LINE; a few hundred bytes for hundreds of millions of lines.
inline std::string tableau_inserts() {
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nINSERT\n"
           "2\nB\n70\n32767\n71\n32767\n44\n2\n45\n2\n0\nENDBLK\n0\nBLOCK\n2\nB\n0\nLINE\n11\n1\n0"
           "\n"
           "ENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n70\n32767\n71\n32767\n"
           "44\n3\n45\n3\n0\nENDSEC\n0\nEOF\n";
}

}  // namespace dessins_blocs
