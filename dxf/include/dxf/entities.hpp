#pragma once
// Entities: the common base, the simple entities, polylines and splines,
// blocks and inserts, and the state of the entity walk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dxf/containers.hpp"
#include "dxf/records.hpp"

class dxfNoms;
struct dxfLayerDef;
namespace dxfdetail {
struct GroupesRepetes;  // the repeated groups of polylines and splines, read and written
}
class dxfEntity;
class dxfInsert;
class dxfBlock;

// What one walk may still do and keep, shared by all the states of the walk, and what it left
// out for want of either. Two budgets, each bought by the bytes of the drawing's file (a base,
// and an amount a byte, up to a ceiling), never by what the walk makes:
// - points kept, which is memory: each point a walk's user keeps, wherever it is kept. The work
//   that makes them (a curve's samples, its thinning) is a small fixed cost a point, and needs
//   no budget of its own. A user that thins the runs as they are made gets back the room of the
//   points it drops, and the samples beyond a few for each point it keeps are charged as work;
// - work that keeps nothing, in units of about a nanosecond on this machine class, each thing
//   charged where it is done: an inserted copy (its transform composed), an entity delivered
//   inside a block, the checks that find what an entity may cost, a text's outline made, and
//   the samples a curve or a text computes beyond a few for each point it keeps.
// An entity is converted only when what it may cost of both is left: whole or not at all.
struct dxfTravail {
    // Work: the costliest legitimate drawings of a few kilobytes (splines a metre and a half long
    // at a hundredth of a millimetre, lines of thousands of digits) fit in the base with a
    // margin, and what copies cost of large ones in what their bytes add.
    static constexpr int64_t TravailDeBase = 1'300'000'000;
    static constexpr int64_t TravailParOctet = 3'500;
    // Points: every legitimate drawing of a few kilobytes fits in the base (a perforated sheet of
    // 490 x 490 holes at 0.03 mm keeps 13 million points), and the densest large ones in what
    // their bytes add (a plate of 6,750 curves at a hundredth, 95 bytes a curve, 36.9 million),
    // up to a ceiling set by memory: a point of the converter's layers costs 12 bytes (its
    // single-precision coordinates), and 480 MB of them, 40 million points, hold that plate
    // within the 1.2 GB a drawing of a megabyte may take with its own model. A drawing of 32 KB
    // buys 15.3 million, which the costliest points (a spline's samples, printed) make in 20 G
    // instructions.
    static constexpr int64_t PointsDeBase = 14'000'000;
    static constexpr int64_t PointsParOctet = 40;
    static constexpr int64_t OctetsParPoint = 12;
    static constexpr int64_t MemoirePoints = 480'000'000;
    static constexpr int64_t PointsMax = MemoirePoints / OctetsParPoint;

    int64_t Reste = 0;             // work left
    int64_t PointsReste = 0;       // points that may still be kept
    int64_t EntitesLaissees = 0;   // entities not converted for want of work
    int64_t EntitesSansPlace = 0;  // ... for want of room for their points
    int64_t CopiesLaissees = 0;    // inserted copies not expanded for want of work
    int64_t CopiesSansPlace = 0;   // ... for want of room for their points
    bool TropProfond = false;      // a block nested beyond the limit was left unexpanded
    // Levels of INSERTs inside each block met (ProfondeurMax + 1: too many, or without end).
    std::unordered_map<const dxfBlock*, int32_t> Imbrications;

    // The work, and the points, a drawing of `octets` bytes may spend from `base`.
    static int64_t pour(int64_t octets, int64_t base = TravailDeBase);
    static int64_t points_pour(int64_t octets, int64_t base = PointsDeBase);
    // Levels of INSERTs inside `bloc`, counted once per block of a walk (ProfondeurMax + 1: too
    // many, or a block met again on its own path).
    int32_t imbrication(const dxfBlock* bloc);
    bool coupe() const {
        return EntitesLaissees > 0 || EntitesSansPlace > 0 || CopiesLaissees > 0 ||
               CopiesSansPlace > 0 || TropProfond;
    }
    // One line on the standard error stream saying what was left out, when anything was.
    void dire() const;
};

// State of an entity walk.
struct dxfTraversal {
    enum : int32_t {
        SOMMETS = 1,           // deliver the vertices of POLYLINEs
        DEVELOPPER = 2,        // expand INSERTs into their blocks
        DANS_INSERT = 0x8000,  // set inside an expanded INSERT
    };
    // INSERTs nested deeper than this (a block that inserts itself, directly or through
    // others) are not expanded: an INSERT whose block's nesting would pass it is left whole,
    // seen before any copy is composed.
    static constexpr int32_t ProfondeurMax = 32;
    // An inserted copy: its transform composed, its block delivered; an entity delivered
    // inside an INSERT.
    static constexpr int64_t CoutCopie = 700;
    static constexpr int64_t CoutEntite = 40;

    // True when `travail` units and `points` points are left; nothing is spent.
    bool permet(int64_t travail, int64_t points = 0) const {
        return !Travail || (travail <= Travail->Reste && points <= Travail->PointsReste);
    }
    void depenser(int64_t travail, int64_t points = 0) {
        if (!Travail) return;
        Travail->Reste -= travail;
        Travail->PointsReste -= points;
    }
    // True when expanding `insert` from this state would nest blocks beyond the limit (a block
    // that inserts itself, directly or through others, included): seen before any copy is
    // composed, said once a walk.
    bool trop_profond(const dxfInsert& insert);
    // True when `travail` units and `points` points are left, nothing spent; else the entity
    // that would have cost them is counted as left out, for want of work or else of room for
    // its points.
    bool accepte(int64_t travail, int64_t points = 0) {
        if (permet(travail, points)) return true;
        if (Travail) ++(permet(travail) ? Travail->EntitesSansPlace : Travail->EntitesLaissees);
        return false;
    }

    dxfTransform Transformation;
    int32_t Drapeaux = DEVELOPPER;
    dxfInsert* InsertCourant = nullptr;
    int32_t Profondeur = 0;  // INSERT nesting of the current state
    // Packed RGB colour that BYBLOCK entities (colour 0) take: that of the INSERT
    // placing the block (white at top level).
    uint32_t CouleurBloc = 0x00FFFFFFu;
    dxfTravail* Travail = nullptr;  // shared by all states of one walk; null: no limit
};

// What a walk hands each entity to, with the walk's state (the transform to world
// coordinates, the INSERT being expanded): false ends the walk.
class dxfVisiteur {
public:
    virtual bool Visiter(dxfTraversal& parcours, dxfEntity* entite) = 0;

protected:
    ~dxfVisiteur() = default;
};

// A visitor made of a function or a lambda (traversal, entity) -> bool.
template <class F>
class dxfVisiteurDe final : public dxfVisiteur {
public:
    explicit dxfVisiteurDe(F f) : Fonction(std::move(f)) {}
    bool Visiter(dxfTraversal& parcours, dxfEntity* entite) override {
        return Fonction(parcours, entite);
    }

private:
    F Fonction;
};

class dxfEntity : public dxfRecordHolder {
public:
    enum : uint16_t {
        EN_LECTURE = 0x2,
        SOMMETS_SUIVENT = 0x4,
        COULEUR_PROPRE = 0x10,
        MARQUEURS = 0x20,
        HANDLE = 0x40,
        REACTEURS = 0x80,
        DICTIONNAIRE = 0x100,
        ESPACE_PAPIER = 0x200,
        TYPE_LIGNE = 0x400,
        ESPACE_OBJET = 0x800,  // group 67 read with 0: model space, said so
    };

    dxfEntity();
    // In a drawing's memory (Creer, dxfdetail::faire).
    explicit dxfEntity(dxfPlace place);
    dxfEntity(const dxfEntity& autre) = default;

    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_ENTITY || dxfRecordHolder::EstDeType(id);
    }
    bool Lire(dxfReader& lecteur) override;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool DoitEcrireEnregistrement(int32_t code) const override;

    virtual void FixerCalque(dxfLayerDef* calque);
    virtual const char* NomEntite() const = 0;
    virtual dxfEntity* Copier() const = 0;
    virtual void Afficher() const {}
    // Geometry as vertex and index lists; the base gives none.
    virtual bool ExtraireGeometrie(dxfList<dxfXYZ>& sommets, dxfList<int32_t>& indices,
                                   dxfXYZ& extrusion, float& epaisseur) const;
    virtual bool Parcourir(dxfTraversal& parcours, dxfVisiteur& visiteur);
    // The blocks its inserts name, found among the drawing's names.
    virtual void ResoudreReferences(const dxfNoms&) {}

    // An entity of the kind `nom` names, in `memoire` (null: the heap).
    static dxfEntity* Creer(const char* nom, dxfMemoire* memoire = nullptr);
    // Reads entities up to `nomFin` into `liste`, made in the list's memory.
    static bool LireEntites(dxfReader& lecteur, dxfList<dxfEntity*>& liste, const char* nomFin);
    // The head every entity writes first, then its stored records up to its last subclass
    // marker (group 100), each where it stood.
    bool EcrireCommun(dxfWriter& ecrivain) const;
    // The stored records after the last subclass marker: those that follow the fields the
    // entity's kind writes.
    bool EcrireEnregistrements(dxfWriter& ecrivain) const;
    uint32_t CouleurRGB() const;
    // Packed colour (red in the lowest byte) of a colour index 1 to 255.
    static uint32_t couleur_index(int32_t index);
    const char* nom_calque() const;

    // First: it fills the room the holder's fields leave.
    uint32_t CouleurVraie = 0xFFFFFFFFu;
    dxfLayerDef* Calque;
    uint16_t Drapeaux = 0;
    int16_t Couleur = 256;
    uint8_t Actif = 1;

protected:
    struct CaptureCalque {
        std::string Nom;
        bool Lu = false;
    };
    CaptureCalque* NomCalqueLu = nullptr;  // layer name captured while reading
};

// A literal name, as a template argument.
template <std::size_t N>
struct dxfNom {
    char texte[N];
    constexpr dxfNom(const char (&t)[N]) {
        for (std::size_t i = 0; i < N; ++i) texte[i] = t[i];
    }
};

// What every kind of entity says of itself: its type id, the kinds it belongs to, its
// name in a drawing, and a copy of itself.
template <class Derive, class Base, int32_t Id, dxfNom Nom>
class dxfEntiteDe : public Base {
public:
    using Base::Base;
    int32_t Type() const override { return Id; }
    bool EstDeType(int32_t id) const override { return id == Id || Base::EstDeType(id); }
    const char* NomEntite() const override { return Nom.texte; }
    dxfEntity* Copier() const override {
        return dxfdetail::copier(static_cast<const Derive&>(*this));
    }
};

class dxfExtrusionEntity : public dxfEntity {
public:
    using dxfEntity::dxfEntity;
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_EXTRUSION_ENTITY || dxfEntity::EstDeType(id);
    }
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool EcrireExtrusion(dxfWriter& ecrivain) const;

    dxfXYZ Extrusion{0, 0, 1};
    float Epaisseur = 0;
};

class dxfFaceEntity : public dxfEntity {
public:
    using dxfEntity::dxfEntity;
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_FACE_ENTITY || dxfEntity::EstDeType(id);
    }
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    virtual float LireEpaisseur() const { return 0; }
    virtual dxfXYZ LireExtrusion() const { return dxfXYZ(0, 0, 1); }
    virtual bool CoinsPermutes() const { return false; }
    bool EcrireCoins(dxfWriter& ecrivain) const;
    void LireSommets(dxfXYZ& p0, dxfXYZ& p1, dxfXYZ& p2, dxfXYZ& p3) const;

    dxfXYZ Coins[4];
};

class dxf3DFace : public dxfEntiteDe<dxf3DFace, dxfFaceEntity, dxfTYPE_3DFACE, "3DFACE"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;

    int16_t DrapeauxAretes = 0;
};

// What SOLID and TRACE share: a face with a thickness and an extrusion direction.
class dxfFaceEpaisse : public dxfFaceEntity {
public:
    using dxfFaceEntity::dxfFaceEntity;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    float LireEpaisseur() const override { return Epaisseur; }
    dxfXYZ LireExtrusion() const override { return Extrusion; }
    bool CoinsPermutes() const override { return true; }

    dxfXYZ Extrusion{0, 0, 1};
    float Epaisseur = 0;
};

class dxfSolid : public dxfEntiteDe<dxfSolid, dxfFaceEpaisse, dxfTYPE_SOLID, "SOLID"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
};

class dxfTrace : public dxfEntiteDe<dxfTrace, dxfFaceEpaisse, dxfTYPE_TRACE, "TRACE"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
};

class dxfLine : public dxfEntiteDe<dxfLine, dxfExtrusionEntity, dxfTYPE_LINE, "LINE"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;

    dxfXYZ Debut, Fin;
};

class dxfPoint : public dxfEntiteDe<dxfPoint, dxfExtrusionEntity, dxfTYPE_POINT, "POINT"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;

    dxfXYZ Position;
};

class dxfCircle : public dxfEntiteDe<dxfCircle, dxfExtrusionEntity, dxfTYPE_CIRCLE, "CIRCLE"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;

    dxfXYZ Centre;
    float Rayon = 0;
};

class dxfArc : public dxfEntiteDe<dxfArc, dxfExtrusionEntity, dxfTYPE_ARC, "ARC"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;

    dxfXYZ Centre;
    float Rayon = 0;
    float AngleDebut = 0;         // degrees
    float AngleFin = 6.2831855f;  // degrees
};

class dxfEllipse : public dxfEntiteDe<dxfEllipse, dxfExtrusionEntity, dxfTYPE_ELLIPSE, "ELLIPSE"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;

    dxfXYZ Centre;
    dxfXYZ GrandAxe{0, 0, 1};  // end of the major axis, relative to the centre
    float Rapport = 1;
    float ParamDebut = 0;         // radians
    float ParamFin = 6.2831855f;  // radians
};

class dxfText : public dxfEntiteDe<dxfText, dxfExtrusionEntity, dxfTYPE_TEXT, "TEXT"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    const char* Chaine() const { return AChaine ? Texte.c_str() : nullptr; }
    const char* nom_style() const { return AStyle ? Style.c_str() : nullptr; }

    dxfXYZ Point1, Point2;
    uint8_t SecondPoint = 0;
    float Hauteur = 0;
    float Largeur = 0;   // estimated width
    float Rotation = 0;  // degrees
    float FacteurLargeur = 0;
    int16_t JustificationH = 0;
    int16_t JustificationV = 0;
    std::string Texte;
    bool AChaine = false;
    std::string Style;
    bool AStyle = false;

    // The estimated width from the text's length and height.
    void calculer_largeur();
};

// Any entity kind the model does not interpret, kept as raw records.
class dxfUnknownEntity : public dxfEntity {
public:
    explicit dxfUnknownEntity(const char* nom) : Nom(nom ? nom : "") {}
    dxfUnknownEntity(dxfPlace place, const char* nom) : dxfEntity(place), Nom(nom ? nom : "") {}
    int32_t Type() const override { return dxfTYPE_UNKNOWN_ENTITY; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_UNKNOWN_ENTITY || dxfEntity::EstDeType(id);
    }
    const char* NomEntite() const override { return Nom.c_str(); }
    dxfEntity* Copier() const override { return dxfdetail::copier(*this); }
    bool Ecrire(dxfWriter& ecrivain) const override;

    std::string Nom;
};

class dxfPolyline;

class dxfVertex : public dxfEntiteDe<dxfVertex, dxfEntity, dxfTYPE_VERTEX, "VERTEX"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    int32_t NombreIndices() const;

    int16_t DrapeauxSommet = 0;
    int16_t Indices[4] = {0, 0, 0, 0};
    dxfXYZ Position;
    dxfPolyline* Polyligne = nullptr;
};

class dxfPolyline
    : public dxfEntiteDe<dxfPolyline, dxfExtrusionEntity, dxfTYPE_POLYLINE, "POLYLINE"> {
public:
    dxfPolyline() = default;
    explicit dxfPolyline(dxfPlace place) : dxfEntiteDe(place) {}
    dxfPolyline(const dxfPolyline& autre);
    ~dxfPolyline() override;

    bool Lire(dxfReader& lecteur) override;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    void FixerCalque(dxfLayerDef* calque) override;
    bool Parcourir(dxfTraversal& parcours, dxfVisiteur& visiteur) override;

    // Coordinate vertex named by index k (0 to 3) of a polyface face record, or
    // null when that index is 0 or names no vertex (the sign, an invisible edge, is ignored).
    dxfVertex* sommet_face(const dxfVertex& face, int32_t k) const;
    // Vertex (m, n) of an M x N polygon mesh, or null outside the mesh or the vertices held.
    dxfVertex* sommet_maillage(int32_t m, int32_t n) const;

    int16_t DrapeauxPolyligne = 0;  // 70
    int16_t NombreM = 0;            // 71
    int16_t NombreN = 0;            // 72
    int16_t DensiteM = 0;           // 73
    int16_t DensiteN = 0;           // 74
    int16_t TypeSurface = 0;        // 75
    dxfXYZ Elevation;               // 10, 20, 30
    dxfList<dxfVertex*> SommetsCoordonnees{memoire(), 1};
    dxfList<dxfVertex*> SommetsFaces{memoire(), 1};
    dxfList<dxfVertex*> PointsCadre{memoire(), 1};
    dxfEntity* FinSequence = nullptr;
};

class dxfLWPolyline
    : public dxfEntiteDe<dxfLWPolyline, dxfExtrusionEntity, dxfTYPE_LWPOLYLINE, "LWPOLYLINE"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
    bool Lire(dxfReader& lecteur) override;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;

    // Vertices actually held (x, y, bulge and, when present, widths); after
    // reading, NombreSommets equals it.
    int32_t sommets_tenus() const;
    // Per-vertex widths exist (the constant width was 0 when the vertices came).
    bool avec_largeurs() const;

    float LargeurConstante = 0;     // 43
    float Elevation = 0;            // 38
    int16_t DrapeauxPolyligne = 0;  // 70
    int32_t NombreSommets = 0;      // 90
    dxfTableau<float> X{memoire()}, Y{memoire()}, LargeursDebut{memoire()}, LargeursFin{memoire()},
        Renflements{memoire()};

private:
    friend struct dxfdetail::GroupesRepetes;
    bool Tableaux = false;  // arrays created (first vertex group met)
    bool Largeurs = false;  // width arrays exist
    int32_t IndexCourant = 0;
    uint8_t GroupesVus = 0;
    bool TropSignale = false, IllegalSignale = false;
};

class dxfSpline : public dxfEntiteDe<dxfSpline, dxfEntity, dxfTYPE_SPLINE, "SPLINE"> {
public:
    using dxfEntiteDe::dxfEntiteDe;
    bool Lire(dxfReader& lecteur) override;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    bool EstRationnelle() const;

    int16_t DrapeauxSpline = 8;                  // 70
    int16_t Degre = 3;                           // 71
    int16_t NombreNoeuds = 0;                    // 72
    int16_t NombrePointsControle = 0;            // 73
    int16_t NombrePointsLissage = 0;             // 74
    float ToleranceNoeuds = 0.0000001f;          // 42
    float TolerancePointsControle = 0.0000001f;  // 43
    float ToleranceLissage = 0.0000001f;         // 44
    // After reading, each count equals the number of values held in its array.
    std::vector<float> Noeuds;
    std::vector<float> Poids;
    std::vector<dxfXYZ> PointsControle;
    std::vector<dxfXYZ> PointsLissage;

private:
    friend struct dxfdetail::GroupesRepetes;
    // Reading state: next index of each kind and the room its array was given
    // at its first value (-1 before).
    int32_t IndexNoeud = 0, IndexPoids = 0, IndexControle = 0, IndexLissage = 0;
    int32_t CapNoeuds = -1, CapPoids = -1, CapControle = -1, CapLissage = -1;
};

class dxfBlock : public dxfEntiteDe<dxfBlock, dxfEntity, dxfTYPE_BLOCK, "BLOCK"> {
public:
    dxfBlock() = default;
    explicit dxfBlock(dxfPlace place) : dxfEntiteDe(place) {}
    dxfBlock(const dxfBlock& autre);
    ~dxfBlock() override;

    bool Lire(dxfReader& lecteur) override;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    bool Parcourir(dxfTraversal& parcours, dxfVisiteur& visiteur) override;
    void ResoudreReferences(const dxfNoms& noms) override;
    void FixerNom(const char* nom);

    int16_t DrapeauxBloc = 0;
    const char* Nom = nullptr;  // pooled in the drawing's block table, or owned
    dxfXYZ PointBase;
    dxfList<dxfEntity*> Entites{memoire(), 4};
    dxfEntity* FinBloc = nullptr;

private:
    bool NomPossede = false;
};

class dxfInsert : public dxfEntiteDe<dxfInsert, dxfEntity, dxfTYPE_INSERT, "INSERT"> {
public:
    dxfInsert() = default;
    explicit dxfInsert(dxfPlace place) : dxfEntiteDe(place) {}
    dxfInsert(const dxfInsert& autre);
    ~dxfInsert() override;

    bool Lire(dxfReader& lecteur) override;
    bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    bool Parcourir(dxfTraversal& parcours, dxfVisiteur& visiteur) override;
    void ResoudreReferences(const dxfNoms& noms) override;
    void Transformation(dxfTransform& m) const;
    // Copies of the array: rows times columns, none when either is not positive.
    int64_t Copies() const;
    // The state in which the copies of the block are walked from `parcours`: this INSERT
    // current, one level deeper, and the colour BYBLOCK entities take (its own, or the one it
    // was given when it is BYBLOCK itself).
    dxfTraversal etat_copies(const dxfTraversal& parcours) const;
    // The placement of the copy in column `colonne`, row `ligne` of the array: the
    // grid turns with the insert (columns along its rotated X) and is not scaled.
    void transformation_copie(dxfTransform& m, int32_t colonne, int32_t ligne) const;
    void fixer_nom_bloc(const char* nom);

    int16_t AttributsSuivent = 0;   // 66
    const char* NomBloc = nullptr;  // pooled in the drawing's block table, or owned
    dxfXYZ Point;
    dxfXYZ Extrusion{0, 0, 1};
    dxfXYZ Echelle{1, 1, 1};
    float Rotation = 0;  // degrees
    int16_t NombreColonnes = 1;
    int16_t NombreLignes = 1;
    float EspacementColonnes = 0;
    float EspacementLignes = 0;
    dxfList<dxfEntity*> Attributs{memoire(), 1};
    dxfEntity* FinSequence = nullptr;
    dxfBlock* Bloc = nullptr;

private:
    bool NomPossede = false;
};
