#pragma once
// Conversion of the entities of a DXF drawing into coloured 3D polylines in a
// path buffer, grouped by layer.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <new>
#include <type_traits>
#include <vector>

#include "dxf/dxf.hpp"
#include "dxfpath/chemin.hpp"
#include "dxfpath/contours.hpp"
#include "suite/large_pages.hpp"

// Pool of distinct vertices: a vertex equal in X, Y and Z (==) to one already
// pooled gets that one's index. Indices follow the order of first arrival. An
// exact-coordinate hash keeps each addition constant time whatever the order
// in which the points come (sorted points made a partition tree deep and slow).
class PoolSommets {
public:
    int32_t Ajouter(const dxfXYZ& p);
    int32_t Nombre() const { return static_cast<int32_t>(Points.size()); }
    const dxfXYZ& Point(int32_t i) const { return Points[static_cast<size_t>(i)]; }

private:
    void Agrandir();
    std::vector<dxfXYZ> Points;
    std::vector<int32_t> Cases;  // open addressing: point index or -1
    int32_t Dernier = 0;         // index last returned for a point of the table
};

// What a converter's user may do with each run of line points as soon as it is whole (no later
// segment can go on from it): thin it, so that the layers hold, and the walk's points count, only
// what is kept. A run is handed over twice, point by point in order: first whole (Point, then
// Fin, which says how many it keeps), then again, unless it keeps them all, each point asked
// whether it is kept (Garder). Points go in pieces of `n` points that follow each other in memory
// (x, y, z each).
class EclaircissementLignes {
public:
    virtual void Points(const float* p, size_t n) = 0;
    virtual size_t Fin() = 0;
    // Writes the places in the piece of the points kept to `gardes` (room for n); returns how many.
    virtual size_t Garder(const float* p, size_t n, uint32_t* gardes) = 0;

protected:
    ~EclaircissementLignes() = default;
};

// Points of line runs in arrival order. A run goes on only from the point just added, so
// comparing with that point gives the runs a pool would give, without a table to search. Text
// and curves may give tens of millions of points: each takes only its coordinates, in large
// blocks that are never moved, and that a consuming walk gives back one by one; where runs
// begin and where the colour changes are kept apart, for they change seldom.
class SuiteSommets {
public:
    SuiteSommets() = default;
    SuiteSommets(const SuiteSommets&) = delete;
    SuiteSommets& operator=(const SuiteSommets&) = delete;

    // Appends a point; `debut` starts a new run.
    void Ajouter(const dxfXYZ& p, bool debut, uint32_t couleur) {
        if (Libre == 0) nouveau_bloc();
        Ecriture[0] = p.x;
        Ecriture[1] = p.y;
        Ecriture[2] = p.z;
        Ecriture += 3;
        --Libre;
        if (debut || N == 0) Debuts.push_back(static_cast<uint32_t>(N));
        if (Couleurs.empty() || Couleurs.back().second != couleur)
            Couleurs.emplace_back(static_cast<uint32_t>(N), couleur);
        ++N;
    }
    // Appends q as the end of a segment from the last point: q, or the last point again when
    // they are equal (==); a last point that is no number meets nothing, and the segment starts
    // a run of its own from it. Returns the points added.
    int Poursuivre(const dxfXYZ& q, uint32_t couleur) {
        const float x = Ecriture[-3], y = Ecriture[-2], z = Ecriture[-1];
        int ajoutes = 1;
        if (!(x == x && y == y && z == z)) {
            Ajouter(dxfXYZ(x, y, z), true, couleur);
            ajoutes = 2;
        }
        const bool meme = q.x == x && q.y == y && q.z == z;
        if (Libre == 0) nouveau_bloc();
        Ecriture[0] = meme ? x : q.x;
        Ecriture[1] = meme ? y : q.y;
        Ecriture[2] = meme ? z : q.z;
        Ecriture += 3;
        --Libre;
        if (Couleurs.back().second != couleur)
            Couleurs.emplace_back(static_cast<uint32_t>(N), couleur);
        ++N;
        return ajoutes;
    }
    size_t Nombre() const { return N; }
    dxfXYZ Dernier() const { return dxfXYZ(Ecriture[-3], Ecriture[-2], Ecriture[-1]); }
    // Thins the runs that are whole since the last call (every run but the last, which a segment
    // may still go on from, unless `tout`): each of three points or more goes through `e`, keeps
    // the points it keeps and, as one polyline, the colour of its last point, and is marked
    // thinned; the room left behind is given back. Returns the points of the runs thinned and
    // those kept of them.
    std::pair<size_t, size_t> Eclaircir(EclaircissementLignes& e, bool tout);
    // Hands every point to f(point, first of its run, colour), in order; and, when f takes a
    // fourth argument, whether its run was thinned by Eclaircir.
    template <class F>
    void Parcourir(F&& f) const {
        parcourir(f, [](size_t) {});
    }
    // The same walk, each block given back once walked: nothing is left after it.
    template <class F>
    void Consommer(F&& f) {
        parcourir(f, [this](size_t b) { Blocs[b] = suite::LargeBlock(); });
        Blocs.clear();
        Ecriture = nullptr;
        Libre = N = Faits = Bloc = 0;
        Debuts.clear();
        Couleurs.clear();
    }

private:
    template <class F, class Fin>
    void parcourir(F& f, Fin&& fin) const {
        size_t i = 0, debut = 0, couleur = 0;
        uint32_t c = 0;
        bool eclairci = false;
        for (size_t b = 0; b < Blocs.size(); ++b) {
            const float* k = reinterpret_cast<const float*>(Blocs[b].data());
            const size_t nombre = Blocs[b].size() / OctetsPoint;
            for (const size_t bout = std::min(N, i + nombre); i < bout; ++i, k += 3) {
                const bool premier = debut < Debuts.size() && (Debuts[debut] & ~Eclairci) == i;
                if (premier) eclairci = (Debuts[debut++] & Eclairci) != 0;
                if (couleur < Couleurs.size() && Couleurs[couleur].first == i)
                    c = Couleurs[couleur++].second;
                if constexpr (std::is_invocable_v<F&, dxfXYZ, bool, uint32_t, bool>)
                    f(dxfXYZ(k[0], k[1], k[2]), premier, c, eclairci);
                else
                    f(dxfXYZ(k[0], k[1], k[2]), premier, c);
            }
            fin(b);
        }
    }
    void nouveau_bloc();
    static constexpr size_t OctetsPoint = 3 * sizeof(float);
    // Marks, in Debuts, a run that Eclaircir thinned (a run starts below 2^31 points).
    static constexpr uint32_t Eclairci = 0x80000000u;
    // Blocks double from 4096 points to 6 MB, those on huge pages where the system
    // allows: touching new memory page by page cost more than the conversion itself on
    // drawings of tens of millions of points.
    static constexpr size_t PremierBloc = 4096, PlusGrandBloc = size_t{1} << 19;
    std::vector<suite::LargeBlock> Blocs;
    size_t Bloc = 0;            // the block being written
    float* Ecriture = nullptr;  // next point's place in it
    size_t Libre = 0;           // places left in the last block
    size_t N = 0;
    std::vector<uint32_t> Debuts;                         // first point of each run
    std::vector<std::pair<uint32_t, uint32_t>> Couleurs;  // (first point, colour) of each change
    size_t Faits = 0;  // runs (of Debuts) that Eclaircir has settled: thinned, or left as they are
    // Eclaircir's room, kept from call to call: the places of the points kept in a piece, the
    // runs and colours set aside.
    std::vector<uint32_t> Gardes;
    std::vector<uint32_t> DebutsVus;
    std::vector<std::pair<uint32_t, uint32_t>> CouleursVues;
};

struct ContenuBloc;
class BlocsConvertis;
namespace dxfpath_outils {
struct Trait;
}

// A transform as the collectors apply it to points, the same bits as dxfTransform's own
// products: the identity's (a -0 becomes +0) and an affine one's (no division by its last row,
// which is 1) without what they would not change; a coordinate that is no finite number takes
// the products, whose NaN they spread. Null: points as they are.
class Repere {
public:
    Repere() = default;
    explicit Repere(const dxfTransform* t) : T(t) {
        if (!t) return;
        static const dxfTransform identite;
        if (std::memcmp(t->m, identite.m, sizeof t->m) == 0)
            Sorte = IDENTITE;
        else if (t->m[12] == 0.0f && t->m[13] == 0.0f && t->m[14] == 0.0f && t->m[15] == 1.0f)
            Sorte = AFFINE;
        else
            Sorte = GENERAL;
    }
    dxfXYZ operator()(const dxfXYZ& p) const {
        if (Sorte == AUCUN) return p;
        if (Sorte != GENERAL && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
            if (Sorte == IDENTITE) return dxfXYZ(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f);
            const float* m = T->m;
            return dxfXYZ(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                          m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
        }
        return T->TransformerPoint(p);
    }
    const dxfTransform* transformation() const { return T; }

private:
    enum : uint8_t { AUCUN, IDENTITE, AFFINE, GENERAL };
    const dxfTransform* T = nullptr;
    uint8_t Sorte = AUCUN;
};

// One layer's geometry before output.
class CCollecteurCalque {
public:
    // `compte`, when given, counts the points the collector adds, for the converter's bound
    // on the points kept.
    explicit CCollecteurCalque(int32_t couleur, int64_t* compte = nullptr)
        : Couleur(couleur), Compte(compte ? compte : &CompteSeul) {}
    // The collector of layer `rang` while a block's content is made: what it is given goes to
    // the content `*contenu` (the one being made), in the block's own coordinates.
    CCollecteurCalque(ContenuBloc* const* contenu, int32_t rang, int64_t* compte)
        : Couleur(0), Compte(compte), Contenu(contenu), Rang(rang) {}
    CCollecteurCalque(const CCollecteurCalque&) = delete;
    CCollecteurCalque& operator=(const CCollecteurCalque&) = delete;

    void AjouterLigne(const dxfXYZ& p1, const dxfXYZ& p2, uint32_t couleur, const dxfTransform* t);
    void AjouterLigne(const dxfXYZ& p1, const dxfXYZ& p2, uint32_t couleur, const Repere& r);
    // AjouterLigne(depuis, p, couleur, r) where the last call of this collector was a segment
    // ending on `depuis` under the same transform: a curve's segments, each point transformed
    // once.
    void Poursuivre(const dxfXYZ& depuis, const dxfXYZ& p, uint32_t couleur, const Repere& r) {
        if (Contenu)
            AjouterLigne(depuis, p, couleur, r);
        else
            *Compte += SommetsLignes.Poursuivre(r(p), couleur);
    }
    // AjouterLigne(p[i], p[i + 1]) for i from 0 to n - 2, each point transformed once.
    void AjouterSuite(const dxfXYZ* p, size_t n, uint32_t couleur, const dxfTransform* t);
    void AjouterMarque(const dxfXYZ& p, uint32_t couleur, const dxfTransform* t);
    void AjouterTriangle(const dxfXYZ& a, const dxfXYZ& b, const dxfXYZ& c, uint32_t couleur,
                         const dxfTransform* t);
    void AjouterQuadrilatere(const dxfXYZ& a, const dxfXYZ& b, const dxfXYZ& c, const dxfXYZ& d,
                             uint32_t couleur, const dxfTransform* t);
    void RemplirChemin(CChemin& chemin, int32_t rang) const;
    // The points RemplirChemin appends, in the same order, each handed to `f`; Consommer gives
    // the memory of its line runs back as it goes, and leaves the collector empty.
    template <class F>
    void Parcourir(int32_t rang, F&& f) const {
        parcourir(rang, f, [this](auto&& g) { SommetsLignes.Parcourir(g); });
    }
    template <class F>
    void Consommer(int32_t rang, F&& f) {
        parcourir(rang, f, [this](auto&& g) { SommetsLignes.Consommer(g); });
        SommetsFaces = PoolSommets();
        std::vector<int32_t>().swap(IndicesFaces);
        std::vector<uint32_t>().swap(CouleursFaces);
        std::vector<dxfXYZ>().swap(Marques);
        std::vector<uint32_t>().swap(CouleursMarques);
    }

    int32_t Couleur;
    PoolSommets SommetsFaces;
    std::vector<int32_t> IndicesFaces;
    std::vector<uint32_t> CouleursFaces;
    SuiteSommets SommetsLignes;
    std::vector<dxfXYZ> Marques;
    std::vector<uint32_t> CouleursMarques;

private:
    template <class F, class Lignes>
    void parcourir(int32_t rang, F& f, Lignes&& lignes) const;
    int64_t* Compte;
    int64_t CompteSeul = 0;
    ContenuBloc* const* Contenu = nullptr;
    int32_t Rang = 0;
};

template <class F, class Lignes>
void CCollecteurCalque::parcourir(int32_t rang, F& f, Lignes&& lignes) const {
    if (IndicesFaces.empty() && SommetsLignes.Nombre() == 0 && Marques.empty()) return;
    // f(point) or, when it takes it, f(point, whether its run was thinned by Eclaircir).
    auto donner = [&f](const PointChemin& p, bool eclairci) {
        if constexpr (std::is_invocable_v<F&, const PointChemin&, bool>)
            f(p, eclairci);
        else
            f(p);
    };
    auto point = [&](const dxfXYZ& s, bool premier, uint32_t couleur, bool eclairci = false) {
        PointChemin p;
        p.X = s.x;
        p.Y = s.y;
        p.Z = s.z;
        p.Premier = premier ? 1 : 0;
        p.Rang = rang;
        p.Couleur = static_cast<int32_t>(couleur);
        donner(p, eclairci);
    };
    bool premier = true;
    for (size_t i = 0; i < IndicesFaces.size(); ++i) {
        if (IndicesFaces[i] < 0) {
            premier = true;
            continue;
        }
        point(SommetsFaces.Point(IndicesFaces[i]), premier, CouleursFaces[i]);
        premier = false;
    }
    lignes(point);
    for (size_t i = 0; i < Marques.size(); ++i) {
        PointChemin p;
        p.X = Marques[i].x;
        p.Y = Marques[i].y;
        p.Z = Marques[i].z;
        p.Premier = 1;
        p.Rang = rang;
        p.Couleur = static_cast<int32_t>(CouleursMarques[i]);
        donner(p, false);
        p.Z = static_cast<double>(Marques[i].z) - static_cast<double>(0.01f);
        p.Premier = 0;
        donner(p, false);
    }
}

// One straight polyline segment with widths; a wide one is drawn as the outline
// of a ribbon whose full width is the DXF width.
struct SegmentLarge {
    enum : uint8_t { COINS = 1, RACCORDE = 2 };

    void Initialiser(const dxfXYZ& debut, const dxfXYZ& fin, float largeurDebut, float largeurFin,
                     float epaisseur);
    void CalculerCoins();
    void Raccorder(SegmentLarge& suivant);
    void Emettre(SegmentLarge* precedent, SegmentLarge* suivant, CCollecteurCalque& collecteur,
                 uint32_t couleur, const dxfTransform* t);

    dxfXYZ Debut, Fin;
    float LargeurDebut = 0, LargeurFin = 0;
    float Epaisseur = 0;
    dxfXYZ Decalage, Direction, Cote;
    uint8_t Etat = 0;
    dxfXYZ GaucheDebut, GaucheFin, DroiteDebut, DroiteFin;
    dxfXYZ GaucheFinRaccord, DroiteFinRaccord;
    dxfXYZ GaucheDebutSuivant, DroiteDebutSuivant;
};

// Intersection in the XY plane of line (a, b) with line (c, d); b and false when parallel.
dxfXYZ IntersecterDroites(const dxfXYZ& a, const dxfXYZ& b, const dxfXYZ& c, const dxfXYZ& d,
                          bool& trouve);

// The chords of one TEXT in its own coordinates (Z 0), before the walk's
// transform: its points in order, a chord from each to the next except into
// the points that start a run.
struct TraceTexte {
    std::vector<CheminGraphique::Sommet> Points;
    std::vector<uint32_t> Debuts;  // indices of the points that start a run, ascending
    // False when the flattening stopped at its limits before the end, for want of room for its
    // points (SansPlace) or else of work.
    bool Complete = true;
    bool SansPlace = false;
};

// What a TEXT's flattening may spend, checked as it goes: the points (and run starts) its trace
// may keep, and the samples beyond ParPoint a point kept; past either it stops.
struct LimitesTexte {
    int64_t Points = INT64_MAX;
    int64_t Exces = INT64_MAX;
    int64_t ParPoint = 0;
};

// Glyph outlines of a TEXT placed as the entity asks, flattened and thinned at
// the precision (flattened for a thinning when `ecart` is set: CConvertisseurDxf::EcartCorde).
// Depends on the text, the precision and `ecart` only, unless `limites` stop it.
// Returns the samples taken.
int64_t tracer_texte(const dxfText& texte, float precision, CheminGraphique& contours,
                     TraceTexte& trace, const LimitesTexte& limites = {}, double ecart = 0);

class CConvertisseurDxf final : public dxfVisiteur {
public:
    static constexpr int32_t NombreCalques = 255;
    // Bounds that keep absurd precisions or sizes from stalling the conversion.
    static constexpr int32_t SegmentsParTourMax = 1000000;
    static constexpr int32_t EchantillonsSplineMax = 1000000;
    static constexpr int32_t EchantillonsSansPrecision = 256;
    static constexpr int32_t DegreSplineMax = 64;
    // The work of an entity that is no point kept, in the walk's units (dxfTravail): a sample of
    // a circle, arc or ellipse computed, where they are many a point kept (the samples of the
    // others are paid by their points: EchantillonsParPoint at most a point, those the thinning
    // surely drops not computed at all); one of a text's outline beyond EchantillonsParPointTexte
    // a point it keeps; a step of a SPLINE sample's basis (a sample of degree p takes about
    // (p + 1)^2 of them, found by walking the knots in order, whatever the number of control
    // points) with the sample's own work; a vertex, control point or knot the check of what an
    // entity may cost goes over; a character whose outline is made.
    static constexpr int64_t CoutEchantillon = 30;
    static constexpr double EchantillonsParPoint = 16;
    static constexpr int64_t CoutEchantillonTexte = 10;
    static constexpr int64_t EchantillonsParPointTexte = 16;
    static constexpr int64_t CoutPasSpline = 3;
    static constexpr int64_t PasCubique = 20;  // basis steps of a cubic SPLINE's sample
    static constexpr int64_t CoutEchantillonSpline = 10;
    static constexpr int64_t CoutControle = 20;
    static constexpr int64_t CoutCaractere = 10000;
    static constexpr int64_t EchantillonsParPointGarde = 8;
    static constexpr int64_t CoutEchantillonEclairci = 30;

    // What converting an entity may cost at most: work and points kept; and the work of the
    // check that found it, paid whether the entity is converted or not.
    struct Cout {
        int64_t Travail = 0;
        int64_t Points = 0;
        int64_t Controle = 0;
    };

    CConvertisseurDxf();
    ~CConvertisseurDxf();
    CConvertisseurDxf(const CConvertisseurDxf&) = delete;
    CConvertisseurDxf& operator=(const CConvertisseurDxf&) = delete;

    // Walks the drawing's entities, each converted whole or not at all within the work and the
    // points its size allows; a block is converted once, and each of its copies is that content
    // under the copy's transform. False when Interrompre ended it.
    bool Convertir(dxfDrawing& dessin);
    // Convertir in two halves, for a walk of one's own: the collectors emptied and the work of
    // the drawing set; then the POLYLINE still waiting for its vertices drawn and what was left
    // out said.
    void Commencer(const dxfDrawing& dessin);
    void Finir();
    bool RemplirChemin(CChemin& chemin);
    // The points RemplirChemin appends, each handed to `f` in the same order, each layer's
    // collector emptied and deleted as it goes, so that its memory is given back while the
    // points go where they are kept.
    template <class F>
    void ViderCalques(F&& f) {
        for (int32_t k = 1; k <= NombreCalques; ++k) {
            CCollecteurCalque*& c = Collecteurs[k - 1];
            if (!c) continue;
            c->Consommer(k, f);
            delete c;
            c = nullptr;
        }
    }
    // One entity converted in the walk's state (its transform, its INSERT); an INSERT expanded
    // by the walk itself is never given here.
    bool ConvertirEntite(dxfEntity* entite, dxfTraversal& parcours);
    // The walk of Convertir: INSERTs are expanded here, each block's content made once; every
    // other entity goes to ConvertirEntite.
    bool Visiter(dxfTraversal& parcours, dxfEntity* entite) override;
    CCollecteurCalque* CollecteurPour(const dxfEntity* entite);
    int32_t CouleurEntite(const dxfEntity* entite) const;
    // Packed RGB colour of the entity's points: BYBLOCK (colour 0) takes the
    // colour of the INSERT placing the block.
    uint32_t CouleurRGB(const dxfEntity& entite) const {
        return entite.Couleur == 0 && entite.CouleurVraie == 0xFFFFFFFFu ? CouleurBloc
                                                                         : entite.CouleurRGB();
    }
    // True when the last conversion left something out for want of work or room, or nesting.
    bool Coupe() const { return Travail.coupe(); }
    // True when part of the drawing was not drawn, whatever the cause (a SPLINE whose knots are
    // out of order too).
    bool Partiel() const { return Coupe() || SplinesDesordre > 0; }

    void ConvertirPolyligne(const dxfPolyline& polyligne, const dxfTransform& t,
                            CCollecteurCalque& collecteur);
    void ConvertirPolyligneLegere(const dxfLWPolyline& polyligne, const dxfTransform& t,
                                  CCollecteurCalque& collecteur);
    void ConvertirSpline(const dxfSpline& spline, const dxfTransform& t,
                         CCollecteurCalque& collecteur);
    void ConvertirTexte(const dxfText& texte, const dxfTransform& t, CCollecteurCalque& collecteur);

    CCollecteurCalque* Collecteurs[NombreCalques] = {};
    float Precision = 0;
    // Set (drawing units) by a user that thins what it keeps: curves (circles, arcs, bulges,
    // ellipses, splines and glyphs) are then sampled as that thinning keeps them, each chord
    // straying at most this far from its curve and none shorter than the spacing the
    // minimum-distance rules keep, so that a curve costs what it keeps and keeps no more points
    // than the rules' own samples would. Far from the origin, where the points' own rounding
    // (single precision) is coarser, that rounding. Unset (0): the rules' own samples, point for
    // point.
    double EcartCorde = 0;
    int32_t CouleurInsert = 7;
    uint32_t CouleurBloc = 0x00FFFFFFu;  // RGB of BYBLOCK entities of the current walk step
    const dxfPolyline* PolyligneCourante = nullptr;
    // Whether TEXT entities are converted (a thumbnail leaves them out).
    bool Textes = true;
    // When set, each layer's line runs are thinned by it as soon as they are whole, after the
    // entity (or the copies of an INSERT) that made them: the points it drops go back to the
    // walk's points, and the samples beyond EchantillonsParPointGarde a point it keeps are
    // charged to the work (those the curves computed CoutEchantillon each, those handed to the
    // thinning CoutEchantillonEclairci), so that a drawing whose samples are all thinned away
    // does not sample without end. Unset: every point is kept.
    EclaircissementLignes* Eclaircissement = nullptr;
    // Asked now and then inside long work (a SPLINE's samples, a walk's entities and copies):
    // true ends the conversion, which then fails. Unset: never.
    std::function<bool()> Interrompre;
    bool Interrompu = false;
    // The work and points the conversion may still spend, and what it left out.
    dxfTravail Travail;
    // Points added to the collectors, and the work of the samples evaluated, by the entity
    // being converted.
    int64_t PointsFaits = 0;
    int64_t TravailEchantillons = 0;
    // Samples computed by curves whose points pay them (echantillons_bornes) since the last line
    // runs were thinned: what the thinning drops of their points leaves them unpaid.
    int64_t EchantillonsSansTravail = 0;
    dxfTraversal* Parcours = nullptr;  // the walk state of the entity being converted
    int64_t SplinesDesordre = 0;       // SPLINEs not drawn: their knots are out of order
    CheminGraphique ContoursTexte;     // glyph outlines of the TEXT being converted
    TraceTexte TraceCourante;          // and its points (their room kept from text to text)

    // Arc of the ARC rules (angles in degrees, in the object coordinate system of
    // `extrusion`, under the transform t), shared with bulged polyline segments.
    void Arc(const dxfXYZ& centre, float rayon, double debut, double fin, const dxfXYZ& extrusion,
             float epaisseur, uint32_t couleur, const dxfTransform& t,
             CCollecteurCalque& collecteur);
    int32_t segments_par_tour(float rayon) const;
    // Points the thinning keeps at most of a curve `longueur` long, of `echantillons` samples, the
    // distances of whose computed points are within `erreur` of the exact ones.
    int64_t points_eclaircis(double longueur, double erreur, int64_t echantillons) const;
    // Chords of an arc of radius `rayon` sweeping `balayage` radians (0 to a full turn).
    int32_t segments_arc(float rayon, double balayage) const;
    // The same arc's chords when it is sampled for the thinning (EcartCorde set), its rule's
    // samples `pas` radians apart, its coordinates at most `grandeur`.
    int32_t cordes_arc(float rayon, double balayage, double pas, double grandeur) const;
    // Whether a curve sampled every `pas` of its parameter, whose points move at least `rayon` a
    // unit of it and turn on a radius of at least `courbure`, and whose computed points' distances
    // are within `erreur` of the exact ones, computes at most EchantillonsParPoint samples a point
    // it keeps: its samples are then paid by its points.
    bool echantillons_bornes(double rayon, double courbure, double pas, double erreur) const;
    // The same for a CIRCLE, an arc of the ARC rules sweeping `balayage` radians (as
    // balayage_arc gives it, which brings `fin` past `debut`, in degrees) and an ELLIPSE.
    bool cercle_borne(const dxfXYZ& centre, float rayon) const;
    static double balayage_arc(double debut, double& fin);
    bool arc_borne(const dxfXYZ& centre, float rayon, double balayage) const;
    struct GeometrieEllipse {
        dxfXYZ Centre, U, V;  // its centre after the elevation, its axes' directions
        float A = 0, B = 0;   // its semi-axes
        double Debut = 0, Fin = 0, Pas = 0, Grandeur = 0;
        int32_t N = 0;  // samples a turn; 0: no ellipse
        bool Bornee = false;
    };
    GeometrieEllipse geometrie_ellipse(const dxfEllipse& e) const;
    void ellipse_adaptee(const GeometrieEllipse& g, dxfpath_outils::Trait& trait);
    // And for the arc of a polyline's bulge from f to g (true when it draws no arc).
    bool renflement_borne(const dxfXYZ& f, const dxfXYZ& g, float renflement) const;

private:
    struct VuePolyligne;
    // What the entity may cost at most; a TEXT's is known once its outline is made.
    Cout cout_entite(const dxfEntity& e) const;
    Cout cout_polyligne(const dxfPolyline& p) const;
    Cout cout_vue(const VuePolyligne& vue) const;
    Cout cout_polyligne_legere(const dxfLWPolyline& e) const;
    Cout cout_spline(const dxfSpline& e) const;
    // Converts the entity when its cost is left, and charges what it spent.
    bool convertir_paye(dxfEntity* entite, dxfTraversal& parcours, CCollecteurCalque& collecteur,
                        const Cout& cout);
    // The transform of an entity's own coordinate system (its extrusion) under the walk's `t`.
    dxfTransform repere(const dxfTransform& t, const dxfXYZ& extrusion) const;
    void convertir_vue(const VuePolyligne& vue, const dxfTransform& t,
                       CCollecteurCalque& collecteur);
    void polyligne_2d(const VuePolyligne& vue, const dxfTransform& t);
    void polyligne_3d(const VuePolyligne& vue, const dxfTransform& t);
    void maillage_polygones(const VuePolyligne& vue, const dxfTransform& t,
                            CCollecteurCalque& collecteur);
    void maillage_polyfaces(const VuePolyligne& vue, const dxfTransform& t);
    void Renflement(const dxfXYZ& f, const dxfXYZ& g, float renflement, const dxfXYZ& extrusion,
                    uint32_t couleur, const dxfTransform& t, CCollecteurCalque& collecteur);
    void convertir_point(const dxfPoint& e, const dxfTransform& t, CCollecteurCalque& c);
    void convertir_ligne(const dxfLine& e, const dxfTransform& t, CCollecteurCalque& c);
    void convertir_3d_face(const dxf3DFace& e, const dxfTransform& t, CCollecteurCalque& c);
    void convertir_solide(const dxfFaceEntity& e, const dxfTransform& t, CCollecteurCalque& c);
    void convertir_cercle(const dxfCircle& e, const dxfTransform& t, CCollecteurCalque& c);
    void convertir_arc(const dxfArc& e, const dxfTransform& t, CCollecteurCalque& c);
    void convertir_ellipse(const dxfEllipse& e, const dxfTransform& t, CCollecteurCalque& c);
    void terminer_polyligne_sans_sommets(dxfTraversal& parcours);
    void liberer_collecteurs();
    // The runs of the layer's collector `c` that are whole thinned by Eclaircissement (every run,
    // with `tout`), what it dropped given back to the walk's points and what it cost charged.
    void eclaircir(CCollecteurCalque& c, dxfTravail* travail, bool tout);
    void eclaircir_calques(dxfTravail* travail, bool tout);
    void payer_eclaircis(int64_t entres, int64_t gardes, dxfTravail* travail);

    CCollecteurCalque* collecteur_rang(int32_t rang, int32_t couleur);
    // True once Interrompre, asked now and then, said to end.
    bool interrompre();

    // The drawing's blocks: each INSERT of the walk is handed to them, with the converter,
    // and they own the content of each block, made once (blocs.cpp).
    friend class BlocsConvertis;
    std::unique_ptr<BlocsConvertis> Blocs;
    // The content of the block being made, if any: the collectors below record into it.
    ContenuBloc* EnCours = nullptr;
    CCollecteurCalque* CollecteursContenu[NombreCalques] = {};
    uint32_t Questions = 0;  // steps since Interrompre was last asked

    // A POLYLINE read without group 66 has its VERTEX entities delivered after it
    // as entities of their own; they are gathered here and the POLYLINE is drawn
    // with them when the next other entity (or the end of the walk) comes.
    struct PolyligneEnAttente {
        const dxfPolyline* Polyligne = nullptr;
        dxfTransform Transformation;
        int32_t CouleurInsert = 7;
        uint32_t CouleurBloc = 0x00FFFFFFu;
        std::vector<const dxfVertex*> Sommets;
    } EnAttente;
};

// Millimetres per drawing unit, from the HEADER variable $INSUNITS (1 when absent or unknown).
float facteur_unites(const dxfDrawing& dessin);
