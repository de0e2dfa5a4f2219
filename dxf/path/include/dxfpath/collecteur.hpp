#pragma once
// The collectors of a conversion's layers: a layer's faces (pooled vertices), its line runs and
// its marks, kept until they are given to the path; and what a user that thins the runs as they
// become whole does with them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "dxf/dxf.hpp"
#include "dxfpath/chemin.hpp"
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
    [[gnu::always_inline]] int Poursuivre(const dxfXYZ& q, uint32_t couleur) {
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
    [[gnu::always_inline]] void Poursuivre(const dxfXYZ& depuis, const dxfXYZ& p, uint32_t couleur,
                                           const Repere& r) {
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
