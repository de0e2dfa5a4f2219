#include "dxfpath/collecteur.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "contenu_bloc.hpp"

// ---------------------------------------------------------------- vertex pool

namespace {

inline uint32_t Bits(float f) {
    f += 0.0f;  // -0 and +0 are the same coordinate
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline uint64_t Melanger(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Whole-number coordinates have zero low bits: every bit of the key is mixed.
inline uint64_t Empreinte(const dxfXYZ& p) {
    return Melanger((static_cast<uint64_t>(Bits(p.x)) | static_cast<uint64_t>(Bits(p.y)) << 32) ^
                    Melanger(Bits(p.z)));
}

}  // namespace

void PoolSommets::Agrandir() {
    const size_t taille = Cases.empty() ? 64 : Cases.size() * 2;
    Cases.assign(taille, -1);
    const size_t masque = taille - 1;
    for (size_t i = 0; i < Points.size(); ++i) {
        const dxfXYZ& p = Points[i];
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) continue;
        size_t k = Empreinte(p) & masque;
        while (Cases[k] >= 0) k = (k + 1) & masque;
        Cases[k] = static_cast<int32_t>(i);
    }
}

int32_t PoolSommets::Ajouter(const dxfXYZ& p) {
    if (Points.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    // A NaN coordinate equals nothing, not even itself: such a point is always new.
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) {
        Points.push_back(p);
        return static_cast<int32_t>(Points.size() - 1);
    }
    // Runs chain their segments: the start of a segment is most often the point just pooled.
    if (!Points.empty() && Points[static_cast<size_t>(Dernier)] == p) return Dernier;
    if ((Points.size() + 1) * 2 > Cases.size()) Agrandir();
    const size_t masque = Cases.size() - 1;
    size_t k = Empreinte(p) & masque;
    while (Cases[k] >= 0) {
        if (Points[static_cast<size_t>(Cases[k])] == p) return Dernier = Cases[k];
        k = (k + 1) & masque;
    }
    Points.push_back(p);
    Cases[k] = static_cast<int32_t>(Points.size() - 1);
    return Dernier = Cases[k];
}

// ---------------------------------------------------------------- line runs

void SuiteSommets::nouveau_bloc() {
    if (N >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    // The block Eclaircir left free after the last point, if any.
    if (Bloc + 1 < Blocs.size()) {
        ++Bloc;
        Ecriture = reinterpret_cast<float*>(Blocs[Bloc].data());
        Libre = Blocs[Bloc].size() / OctetsPoint;
        return;
    }
    const size_t points = Blocs.empty()
                              ? PremierBloc
                              : std::min(2 * (Blocs.back().size() / OctetsPoint), PlusGrandBloc);
    Blocs.emplace_back(points * OctetsPoint);
    Bloc = Blocs.size() - 1;
    Ecriture = reinterpret_cast<float*>(Blocs.back().data());
    Libre = points;
}

namespace {

// A place among the points of a SuiteSommets' blocks, moved forward one point at a time.
struct Curseur {
    const std::vector<suite::LargeBlock>& Blocs;
    size_t B = 0;
    float* P = nullptr;
    size_t Reste = 0;  // points of block B from P on

    static size_t taille(const suite::LargeBlock& b) { return b.size() / (3 * sizeof(float)); }
    // Onto the point `i`.
    void aller(size_t i) {
        B = 0;
        while (i >= taille(Blocs[B])) i -= taille(Blocs[B++]);
        P = reinterpret_cast<float*>(Blocs[B].data()) + 3 * i;
        Reste = taille(Blocs[B]) - i;
    }
    // The next `n` points at most that follow each other in memory from here (as many as
    // returned); then onto the point after them.
    size_t morceau(size_t n, float*& q) {
        if (Reste == 0) {
            P = reinterpret_cast<float*>(Blocs[++B].data());
            Reste = taille(Blocs[B]);
        }
        q = P;
        n = std::min(n, Reste);
        P += 3 * n;
        Reste -= n;
        return n;
    }
    // The point here; then onto the next.
    float* avancer() {
        float* q;
        morceau(1, q);
        return q;
    }
};

}  // namespace

std::pair<size_t, size_t> SuiteSommets::Eclaircir(EclaircissementLignes& e, bool tout) {
    const size_t fin = tout ? Debuts.size() : Debuts.size() - std::min<size_t>(Debuts.size(), 1);
    auto debut = [this](size_t r) { return r < Debuts.size() ? Debuts[r] & ~Eclairci : N; };
    // Runs of one or two points are left as they are: where no other is whole, nothing moves.
    size_t r0 = Faits;
    while (r0 < fin && debut(r0 + 1) - debut(r0) < 3) ++r0;
    Faits = r0;
    if (Faits >= fin) return {0, 0};
    // From the first run not settled on, the points are read and written back packed, the runs
    // started and the colours noted again at their new places.
    const size_t depart = Debuts[Faits] & ~Eclairci;
    Curseur lecture{Blocs}, ecriture{Blocs};
    lecture.aller(depart);
    ecriture.aller(depart);
    size_t c0 = 0;  // the colour in force at `depart`, and those after it, set aside
    while (c0 + 1 < Couleurs.size() && Couleurs[c0 + 1].first <= depart) ++c0;
    std::vector<std::pair<uint32_t, uint32_t>>& couleurs = CouleursVues;
    couleurs.assign(Couleurs.begin() + static_cast<std::ptrdiff_t>(c0), Couleurs.end());
    Couleurs.resize(Couleurs[c0].first < depart ? c0 + 1 : c0);
    size_t v = 0;
    auto couleur_de = [&](size_t i) {
        while (v + 1 < couleurs.size() && couleurs[v + 1].first <= i) ++v;
        return couleurs[v].second;
    };
    auto noter = [this](size_t i, uint32_t c) {
        if (Couleurs.empty() || Couleurs.back().second != c)
            Couleurs.emplace_back(static_cast<uint32_t>(i), c);
    };
    std::vector<uint32_t>& debuts = DebutsVus;
    debuts.assign(Debuts.begin() + static_cast<std::ptrdiff_t>(Faits), Debuts.end());
    Debuts.resize(Faits);
    size_t w = depart, entres = 0, gardes = 0;
    for (size_t r = 0; r < debuts.size(); ++r) {
        const size_t s = debuts[r] & ~Eclairci;
        const size_t f = r + 1 < debuts.size() ? debuts[r + 1] & ~Eclairci : N;
        const size_t nouveau = w;
        bool eclairci = false;
        if (Faits + r < fin && f - s >= 3) {
            Curseur tour = lecture;
            float* q;
            for (size_t i = s; i < f;) {
                const size_t m = tour.morceau(f - i, q);
                e.Points(q, m);
                i += m;
            }
            entres += f - s;
            eclairci = true;
        }
        // A run thinned of nothing is moved whole, as those left as they are.
        if (eclairci && e.Fin() < f - s) {
            float* q;
            for (size_t i = s; i < f;) {
                const size_t m = lecture.morceau(f - i, q);
                if (Gardes.size() < m) Gardes.resize(m);
                const size_t k = e.Garder(q, m, Gardes.data());
                for (size_t j = 0; j < k; ++j) {
                    const float* a = q + 3 * size_t{Gardes[j]};
                    float* d = ecriture.avancer();
                    d[0] = a[0];
                    d[1] = a[1];
                    d[2] = a[2];
                }
                w += k;
                i += m;
            }
            Debuts.push_back(static_cast<uint32_t>(nouveau) | Eclairci);
            noter(nouveau, couleur_de(f - 1));
            gardes += w - nouveau;
        } else {
            // Moved whole, its colours with it (a run thinned takes its last point's).
            if (eclairci) {
                noter(nouveau, couleur_de(f - 1));
                gardes += f - s;
            } else {
                noter(nouveau, couleur_de(s));
                while (v + 1 < couleurs.size() && couleurs[v + 1].first < f) {
                    ++v;
                    noter(couleurs[v].first - s + nouveau, couleurs[v].second);
                }
            }
            for (size_t i = s; i < f;) {
                float* q;
                const size_t m = lecture.morceau(f - i, q);
                for (size_t j = 0; j < m;) {
                    float* d;
                    const size_t k = ecriture.morceau(m - j, d);
                    if (d != q + 3 * j) std::memmove(d, q + 3 * j, 3 * sizeof(float) * k);
                    j += k;
                }
                i += m;
            }
            w += f - s;
            Debuts.push_back(static_cast<uint32_t>(nouveau) |
                             (eclairci ? Eclairci : debuts[r] & Eclairci));
        }
    }
    Faits = fin;
    // What lies past the last point kept goes back, but for one block (the next runs would
    // otherwise take a block and give it back again and again): the writing goes on right after
    // that point.
    N = w;
    if (N == 0) {
        Blocs.clear();
        Bloc = 0;
        Ecriture = nullptr;
        Libre = 0;
    } else {
        Curseur dernier{Blocs};
        dernier.aller(N - 1);
        Blocs.resize(std::min(Blocs.size(), dernier.B + 2));
        Bloc = dernier.B;
        Ecriture = dernier.P + 3;
        Libre = dernier.Reste - 1;
    }
    return {entres, gardes};
}

// ---------------------------------------------------------------- collector

void CCollecteurCalque::AjouterLigne(const dxfXYZ& p1, const dxfXYZ& p2, uint32_t couleur,
                                     const dxfTransform* t) {
    AjouterLigne(p1, p2, couleur, Repere(t));
}

void CCollecteurCalque::AjouterLigne(const dxfXYZ& p1, const dxfXYZ& p2, uint32_t couleur,
                                     const Repere& r) {
    if (Contenu) {
        *Compte +=
            (*Contenu)->ligne(static_cast<uint8_t>(Rang), p1, p2, couleur, r.transformation());
        return;
    }
    const dxfXYZ q1 = r(p1);
    const size_t avant = SommetsLignes.Nombre();
    // The segment continues the run when it starts exactly where the run ends
    // (== : -0 meets +0, a NaN meets nothing).
    if (SommetsLignes.Nombre() == 0 || !(SommetsLignes.Dernier() == q1))
        SommetsLignes.Ajouter(q1, true, couleur);
    const dxfXYZ q2 = r(p2);
    // A segment of no length adds its end again, as the run's last point.
    const dxfXYZ dernier = SommetsLignes.Dernier();
    SommetsLignes.Ajouter(q2 == dernier ? dernier : q2, false, couleur);
    *Compte += static_cast<int64_t>(SommetsLignes.Nombre() - avant);
}

void CCollecteurCalque::AjouterSuite(const dxfXYZ* p, size_t n, uint32_t couleur,
                                     const dxfTransform* t) {
    if (n < 2) return;
    const Repere r(t);
    const size_t avant = SommetsLignes.Nombre();
    // As AjouterLigne of each point and the next: the next call's first point is this one's
    // last, transformed alike, so it continues the run unless it is no number.
    dxfXYZ q1 = r(p[0]);
    for (size_t i = 1; i < n; ++i) {
        if (SommetsLignes.Nombre() == 0 || !(SommetsLignes.Dernier() == q1))
            SommetsLignes.Ajouter(q1, true, couleur);
        const dxfXYZ q2 = r(p[i]);
        const dxfXYZ dernier = SommetsLignes.Dernier();
        SommetsLignes.Ajouter(q2 == dernier ? dernier : q2, false, couleur);
        q1 = q2;
    }
    *Compte += static_cast<int64_t>(SommetsLignes.Nombre() - avant);
}

void CCollecteurCalque::AjouterMarque(const dxfXYZ& p, uint32_t couleur, const dxfTransform* t) {
    if (Contenu) {
        *Compte +=
            (*Contenu)->points(ContenuBloc::MARQUES, static_cast<uint8_t>(Rang), &p, 1, couleur, t);
        return;
    }
    Marques.push_back(Repere(t)(p));
    CouleursMarques.push_back(couleur);
    *Compte += 2;
}

void CCollecteurCalque::AjouterTriangle(const dxfXYZ& a, const dxfXYZ& b, const dxfXYZ& c,
                                        uint32_t couleur, const dxfTransform* t) {
    if (Contenu) {
        const dxfXYZ coins[3] = {a, b, c};
        *Compte += (*Contenu)->points(ContenuBloc::TRIANGLES, static_cast<uint8_t>(Rang), coins, 3,
                                      couleur, t);
        return;
    }
    const Repere r(t);
    const int32_t ia = SommetsFaces.Ajouter(r(a));
    const int32_t ib = SommetsFaces.Ajouter(r(b));
    const int32_t ic = SommetsFaces.Ajouter(r(c));
    for (int32_t i : {ia, ib, ic, ia, -1}) {
        IndicesFaces.push_back(i);
        CouleursFaces.push_back(couleur);
    }
    *Compte += 4;
}

void CCollecteurCalque::AjouterQuadrilatere(const dxfXYZ& a, const dxfXYZ& b, const dxfXYZ& c,
                                            const dxfXYZ& d, uint32_t couleur,
                                            const dxfTransform* t) {
    if (Contenu) {
        const dxfXYZ coins[4] = {a, b, c, d};
        *Compte += (*Contenu)->points(ContenuBloc::QUADRILATERES, static_cast<uint8_t>(Rang), coins,
                                      4, couleur, t);
        return;
    }
    const Repere r(t);
    const int32_t ia = SommetsFaces.Ajouter(r(a));
    const int32_t ib = SommetsFaces.Ajouter(r(b));
    const int32_t ic = SommetsFaces.Ajouter(r(c));
    const int32_t id = SommetsFaces.Ajouter(r(d));
    for (int32_t i : {ia, ib, ic, id, ia, -1}) {
        IndicesFaces.push_back(i);
        CouleursFaces.push_back(couleur);
    }
    *Compte += 5;
}

void CCollecteurCalque::RemplirChemin(CChemin& chemin, int32_t rang) const {
    Parcourir(rang, [&chemin](const PointChemin& p) { chemin.Ajouter(p); });
}
