#include "dxfpath/convertisseur.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contenu_bloc.hpp"
#include "convertisseur_outils.hpp"

using namespace dxfpath_outils;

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

// ---------------------------------------------------------------- converter

void CConvertisseurDxf::liberer_collecteurs() {
    for (CCollecteurCalque*& c : Collecteurs) {
        delete c;
        c = nullptr;
    }
    for (CCollecteurCalque*& c : CollecteursContenu) {
        delete c;
        c = nullptr;
    }
    EnCours = nullptr;
}

void CConvertisseurDxf::eclaircir(CCollecteurCalque& c, dxfTravail* travail, bool tout) {
    if (!Eclaircissement) return;
    const auto [entres, gardes] = c.SommetsLignes.Eclaircir(*Eclaircissement, tout);
    payer_eclaircis(static_cast<int64_t>(entres), static_cast<int64_t>(gardes), travail);
}

void CConvertisseurDxf::eclaircir_calques(dxfTravail* travail, bool tout) {
    if (!Eclaircissement) return;
    int64_t entres = 0, gardes = 0;
    for (CCollecteurCalque* c : Collecteurs)
        if (c) {
            const auto [n, g] = c->SommetsLignes.Eclaircir(*Eclaircissement, tout);
            entres += static_cast<int64_t>(n);
            gardes += static_cast<int64_t>(g);
        }
    payer_eclaircis(entres, gardes, travail);
}

void CConvertisseurDxf::payer_eclaircis(int64_t entres, int64_t gardes, dxfTravail* travail) {
    if (!travail || entres == 0) return;
    // The points dropped are room again; a few samples a point kept are its own cost, the rest
    // (those computed by curves whose samples their points paid, and the points handed to the
    // thinning) is work that keeps nothing.
    travail->PointsReste += entres - gardes;
    const int64_t libres = EchantillonsParPointGarde * gardes;
    travail->Reste -= std::max<int64_t>(0, EchantillonsSansTravail - libres) * CoutEchantillon +
                      std::max<int64_t>(0, entres - libres) * CoutEchantillonEclairci;
    EchantillonsSansTravail = 0;
}

bool CConvertisseurDxf::interrompre() {
    if (!Interrompu && Interrompre && ++Questions % 1024 == 0 && Interrompre()) Interrompu = true;
    return Interrompu;
}

bool CConvertisseurDxf::RemplirChemin(CChemin& chemin) {
    ViderCalques([&chemin](const PointChemin& p) { chemin.Ajouter(p); });
    return true;
}

int32_t CConvertisseurDxf::CouleurEntite(const dxfEntity* entite) const {
    if (entite->Couleur == 256) return entite->Calque ? entite->Calque->Couleur : 7;
    return entite->Couleur;
}

CCollecteurCalque* CConvertisseurDxf::CollecteurPour(const dxfEntity* entite) {
    if (PolyligneCourante && entite->Type() == dxfTYPE_VERTEX &&
        !(entite->Drapeaux & dxfEntity::COULEUR_PROPRE))
        entite = PolyligneCourante;
    int32_t n = entite->Calque ? entite->Calque->Numero : 0;
    if (n < 1) n = 1;
    // Layers beyond the 255 slots share the last one rather than being lost.
    if (n > NombreCalques) n = NombreCalques;
    int32_t c = CouleurEntite(entite);
    if (EnCours) {
        // In a block's content the layer is noted with the entity's own colour (BYBLOCK: the
        // INSERT's, which each copy gives).
        EnCours->toucher(static_cast<uint8_t>(n), c);
        CCollecteurCalque*& slot = CollecteursContenu[n - 1];
        if (!slot) slot = new CCollecteurCalque(&EnCours, n, &PointsFaits);
        return slot;
    }
    if (c == 0) c = CouleurInsert;
    return collecteur_rang(n, c);
}

CCollecteurCalque* CConvertisseurDxf::collecteur_rang(int32_t n, int32_t c) {
    c = std::abs(c);
    if (c < 1 || c > 255) {
        std::fprintf(stderr, "Illegal color number %d. Changed to 7 (white)\n", c);
        c = 7;
    }
    CCollecteurCalque*& slot = Collecteurs[n - 1];
    if (!slot) slot = new CCollecteurCalque(c, &PointsFaits);
    return slot;
}

dxfTransform CConvertisseurDxf::repere(const dxfTransform& t, const dxfXYZ& extrusion) const {
    if (extrusion.est_axe_z()) return t;
    // In a block's content, the entity's system alone: each copy's transform multiplies it as
    // the walk's multiplies it here.
    if (EnCours) return CalculerMatriceOcs(extrusion);
    dxfTransform m = t;
    m.Multiplier(CalculerMatriceOcs(extrusion));
    return m;
}

int32_t CConvertisseurDxf::segments_par_tour(float rayon) const {
    if (!(Precision > 0.0f)) return 90;  // no usable precision: the floor of the rule
    const float q = 6.2831855f * rayon / Precision;
    if (!(q > 90.0f)) return 90;
    if (q >= static_cast<float>(SegmentsParTourMax)) return SegmentsParTourMax;
    return static_cast<int32_t>(q);
}

int32_t CConvertisseurDxf::segments_arc(float rayon, double balayage) const {
    const int32_t n = segments_par_tour(rayon);
    const double fois = 2 * 3.141592653589793 / balayage;
    return fois >= n ? 1 : std::min(n, n / static_cast<int32_t>(fois) + 1);
}

int32_t CConvertisseurDxf::cordes_arc(float rayon, double balayage, double pas,
                                      double grandeur) const {
    constexpr double tour = 2 * 3.141592653589793;
    const double r = std::fabs(static_cast<double>(rayon));
    if (!(r > 0) || !std::isfinite(r) || !(balayage > 0)) return 1;
    // The chord of angle a strays r (1 - cos(a / 2)) = 2 r sin(a / 4)^2 from the arc.
    const double e = ecart_tenu(EcartCorde, grandeur) / (2 * r);
    double angle = e >= 1 ? tour : 4 * std::asin(std::sqrt(e));
    // The rule keeps the first of its samples farther than sqrt(Precision) from the last one
    // kept: its points are at most that plus one of its chords apart.
    const double espacement =
        std::sqrt(static_cast<double>(std::max(Precision, 0.0f))) + 2 * r * std::sin(pas / 2);
    angle = espacement >= 2 * r ? tour : std::max(angle, 2 * std::asin(espacement / (2 * r)));
    const double n = std::ceil(balayage / angle * (1 - 1e-12));
    if (!(n > 1)) return 1;
    return n >= SegmentsParTourMax ? SegmentsParTourMax : static_cast<int32_t>(n);
}

// ---------------------------------------------------------------- thinning of curves

namespace {

// How far two computed points of a curve whose coordinates are at most G may be from each other
// beyond their exact distance: each coordinate of each point within e of its exact value, the
// distance within 2 e sqrt(2) (a circle or an arc, in its plane) or 2 e sqrt(3). A CIRCLE is
// computed in single precision: cos and sin within 2^-24, the product by r and the sum with the
// centre each rounded, e <= (G + 2 r) 2^-24; an arc or an ellipse in double precision then
// rounded to single, e <= G 2^-24 and a trifle.
double erreur_cercle(double grandeur, double rayon) { return 3 * (grandeur + 2 * rayon) * 0x1p-24; }
double erreur_arc(double grandeur) { return 3 * grandeur * 0x1p-24; }
double erreur_ellipse(double grandeur) { return 4 * grandeur * 0x1p-24; }

// The thinning keeps a sample whose squared distance from the last point kept, in single
// precision, is above the precision (the rounding of the differences, squares and sums well
// within 2^-20 of the distance): two points the thinning keeps are surely this far apart (0
// when nothing is sure), the computed distances being within `erreur` of the exact ones...
double ecart_sur(double erreur, float precision) {
    if (!(precision > 0.0f) || !std::isfinite(erreur)) return 0;
    const double d = std::sqrt(static_cast<double>(precision)) * (1 - 0x1p-20) - erreur;
    return d > 0 ? d : 0;
}

// ... and a sample this far from the last point kept, or farther, surely is kept.
double ecart_garde(double erreur, float precision) {
    return std::sqrt(static_cast<double>(std::max(precision, 0.0f))) * (1 + 0x1p-20) + erreur;
}

// The step in parameter under which a sample is surely dropped, on a curve whose points move
// at most `vitesse` a unit of parameter: its point need not be computed. 0: every sample is.
double pas_sans_point(double vitesse, double erreur, float precision) {
    const double d = ecart_sur(erreur, precision);
    if (!(vitesse > 0.0) || !std::isfinite(vitesse)) return 0;
    return d / (vitesse * (1 + 0x1p-20));
}

}  // namespace

// Points the thinning keeps at most of a curve of length at most `longueur`: each is surely
// apart from the last one kept, and the ends.
int64_t CConvertisseurDxf::points_eclaircis(double longueur, double erreur,
                                            int64_t echantillons) const {
    const double d = ecart_sur(erreur, Precision);
    if (!(d > 0) || !std::isfinite(longueur)) return echantillons;
    const double n = longueur / d + 3;
    return n < static_cast<double>(echantillons) ? static_cast<int64_t>(n) : echantillons;
}

// The samples a curve computes are those the thinning may keep: after a point kept, the ones
// closer than ecart_sur are passed over uncomputed, and the first one as far as ecart_garde is
// kept. Those in between are computed, kept or not: about (ecart_garde - ecart_sur) over the
// chord of a step, a few a point kept on the curves of any drawing, unless the rounding of
// coordinates far from the origin, or a curve that turns within the thinning's distance, makes
// most of the samples such. Returns whether that stays within EchantillonsParPoint.
bool CConvertisseurDxf::echantillons_bornes(double rayon, double courbure, double pas,
                                            double erreur) const {
    const double d = ecart_sur(erreur, Precision), D = ecart_garde(erreur, Precision);
    // The parameter over which the chord reaches D where the curve is slowest and turns most.
    if (!(d > 0) || !(rayon > 0) || !(courbure > 0) || !(pas > 0) || !(D < 2 * courbure))
        return false;
    const double parametre = 2 * std::asin(D / (2 * courbure)) * courbure / rayon;
    const double calcules = (parametre - d / rayon) / pas + 2;
    return calcules <= EchantillonsParPoint;
}

// ---------------------------------------------------------------- simple entities

void CConvertisseurDxf::convertir_point(const dxfPoint& e, const dxfTransform& t,
                                        CCollecteurCalque& c) {
    dxfXYZ p = e.Position;
    lire_elevation(e, p.z);
    const uint32_t couleur = CouleurRGB(e);
    if (e.Epaisseur == 0.0f)
        c.AjouterMarque(p, couleur, &t);
    else
        c.AjouterLigne(p, Plus(p, Fois(e.Extrusion, e.Epaisseur)), couleur, &t);
}

void CConvertisseurDxf::convertir_ligne(const dxfLine& e, const dxfTransform& t,
                                        CCollecteurCalque& c) {
    dxfXYZ p1 = e.Debut, p2 = e.Fin;
    float z;
    if (lire_elevation(e, z)) p1.z = p2.z = z;
    const uint32_t couleur = CouleurRGB(e);
    if (e.Epaisseur == 0.0f) {
        c.AjouterLigne(p1, p2, couleur, &t);
    } else {
        const dxfXYZ d = Fois(e.Extrusion, e.Epaisseur);
        c.AjouterQuadrilatere(p1, p2, Plus(p2, d), Plus(p1, d), couleur, &t);
    }
}

void CConvertisseurDxf::convertir_3d_face(const dxf3DFace& e, const dxfTransform& t,
                                          CCollecteurCalque& c) {
    const dxfXYZ* k = e.Coins;
    if (k[2] == k[3])
        c.AjouterTriangle(k[0], k[1], k[2], CouleurRGB(e), &t);
    else
        c.AjouterQuadrilatere(k[0], k[1], k[2], k[3], CouleurRGB(e), &t);
}

void CConvertisseurDxf::convertir_solide(const dxfFaceEntity& e, const dxfTransform& t,
                                         CCollecteurCalque& c) {
    dxfXYZ coins[4];
    e.LireSommets(coins[0], coins[1], coins[2], coins[3]);
    float z;
    if (lire_elevation(e, z))
        for (dxfXYZ& k : coins) k.z = z;
    const dxfTransform m = repere(t, e.LireExtrusion());
    const float ep = e.LireEpaisseur();
    const dxfXYZ d(0, 0, ep);
    dxfXYZ u[4];
    int k = 0;
    for (const dxfXYZ& p : coins) {
        bool vu = false;
        for (int i = 0; i < k; ++i) vu = vu || u[i] == p;
        if (!vu) u[k++] = p;
    }
    const uint32_t couleur = CouleurRGB(e);
    auto cote = [&](const dxfXYZ& a, const dxfXYZ& b) {
        c.AjouterQuadrilatere(a, b, Plus(b, d), Plus(a, d), couleur, &m);
    };
    switch (k) {
        case 1:
            if (ep == 0.0f)
                c.AjouterMarque(u[0], couleur, &m);
            else
                c.AjouterLigne(u[0], Plus(u[0], d), couleur, &m);
            break;
        case 2:
            if (ep == 0.0f)
                c.AjouterLigne(u[0], u[1], couleur, &m);
            else
                cote(u[0], u[1]);
            break;
        case 3:
            c.AjouterTriangle(u[0], u[1], u[2], couleur, &m);
            if (ep != 0.0f) {
                c.AjouterTriangle(Plus(u[0], d), Plus(u[1], d), Plus(u[2], d), couleur, &m);
                cote(u[0], u[1]);
                cote(u[1], u[2]);
                cote(u[2], u[0]);
            }
            break;
        case 4:
            c.AjouterQuadrilatere(u[0], u[1], u[3], u[2], couleur, &m);
            if (ep != 0.0f) {
                c.AjouterQuadrilatere(Plus(u[0], d), Plus(u[1], d), Plus(u[3], d), Plus(u[2], d),
                                      couleur, &m);
                cote(u[0], u[1]);
                cote(u[1], u[3]);
                cote(u[3], u[2]);
                cote(u[2], u[0]);
            }
            break;
        default: break;
    }
}

void CConvertisseurDxf::convertir_cercle(const dxfCircle& e, const dxfTransform& t,
                                         CCollecteurCalque& c) {
    dxfXYZ centre = e.Centre;
    lire_elevation(e, centre.z);
    const dxfTransform m = repere(t, e.Extrusion);
    const float r = e.Rayon;
    Trait trait(c, CouleurRGB(e), &m, e.Epaisseur);
    const int32_t n = segments_par_tour(r);
    const dxfXYZ premier(centre.x + r, centre.y, centre.z);
    dxfXYZ dernier = premier;
    if (EcartCorde > 0) {
        // Sampled as the thinning keeps it: chords of equal angles, each one kept.
        const int32_t cordes =
            cordes_arc(r, 2 * 3.141592653589793, 6.2831855f / n,
                       std::max(std::fabs(centre.x), std::fabs(centre.y)) + std::fabs(r));
        for (int32_t i = 1; i < cordes; ++i) {
            const double a = 2 * 3.141592653589793 * i / cordes;
            const dxfXYZ p(static_cast<float>(centre.x + r * std::cos(a)),
                           static_cast<float>(centre.y + r * std::sin(a)), centre.z);
            trait.Segment(dernier, p);
            dernier = p;
        }
        trait.Segment(dernier, premier);
        EchantillonsSansTravail += cordes;
        return;
    }
    const float pas = 6.2831855f / static_cast<float>(n);
    const double grandeur = std::max(std::fabs(centre.x), std::fabs(centre.y)) + std::fabs(r);
    const double proche =
        pas_sans_point(std::fabs(r), erreur_cercle(grandeur, std::fabs(r)), Precision);
    float a = 0, garde = 0;  // the angle of the last point kept
    // Runs of many skipped samples are passed at once (sauter); short ones a step at a time.
    const bool sauts = proche > SautMin * pas;
    int64_t evalues = 0;
    for (int32_t i = 1; i < n; ++i) {
        a += pas;
        if (static_cast<double>(a) - garde < proche) {
            if (sauts) {
                auto passe = [garde, proche](float x) {
                    return static_cast<double>(x) - garde < proche;
                };
                i += static_cast<int32_t>(sauter(a, pas, n - 1 - i, garde + proche, passe));
            }
            continue;
        }
        ++evalues;
        const dxfXYZ p(centre.x + r * std::cos(a), centre.y + r * std::sin(a), centre.z);
        if (distance2(p, dernier) > Precision) {
            trait.Segment(dernier, p);
            dernier = p;
            garde = a;
        }
    }
    trait.Segment(dernier, premier);
    if (!cercle_borne(centre, r))
        TravailEchantillons += evalues * CoutEchantillon;
    else
        EchantillonsSansTravail += evalues;
}

namespace {

// End angle brought past the start (or onto it, when `egal` is false) as by
// adding whole turns, without looping forever on huge or absorbed values.
double amener_apres(double debut, double fin, double tour, bool egal) {
    auto avant = [&](double f) { return egal ? f <= debut : f < debut; };
    if (!avant(fin)) return fin;
    if (debut - fin < tour * 1e6) {
        for (int i = 0; i < 1000002 && avant(fin); ++i) fin += tour;
    } else {
        fin += tour * std::ceil((debut - fin) / tour);
    }
    if (avant(fin)) fin = egal ? debut + tour : debut;
    return fin;
}

}  // namespace

void CConvertisseurDxf::Arc(const dxfXYZ& centre, float rayon, double debut, double fin,
                            const dxfXYZ& extrusion, float epaisseur, uint32_t couleur,
                            const dxfTransform& t, CCollecteurCalque& collecteur) {
    if (!std::isfinite(debut) || !std::isfinite(fin)) return;
    constexpr double pi = 3.141592653589793;
    const double w = balayage_arc(debut, fin);
    const dxfTransform m = repere(t, extrusion);
    Trait trait(collecteur, couleur, &m, epaisseur);
    const int32_t segments = segments_arc(rayon, w);
    const double pas = w / segments;
    auto point = [&](double a) {
        return dxfXYZ(static_cast<float>(centre.x + rayon * std::cos(a)),
                      static_cast<float>(centre.y + rayon * std::sin(a)), centre.z);
    };
    if (EcartCorde > 0) {
        // Sampled as the thinning keeps it: chords of equal angles, each one kept.
        const int32_t cordes = cordes_arc(
            rayon, w, pas, std::max(std::fabs(centre.x), std::fabs(centre.y)) + std::fabs(rayon));
        const double a0 = debut * pi / 180.0;
        dxfXYZ dernier = point(a0);
        for (int32_t i = 1; i < cordes; ++i) {
            const dxfXYZ p = point(a0 + w * i / cordes);
            trait.Segment(dernier, p);
            dernier = p;
        }
        trait.Segment(dernier, point(fin * pi / 180.0));
        EchantillonsSansTravail += cordes + 1;
        return;
    }
    double a = debut * pi / 180.0, garde = a;  // the angle of the last point kept
    const double grandeur = std::max(std::fabs(centre.x), std::fabs(centre.y)) + std::fabs(rayon);
    const double proche = pas_sans_point(std::fabs(rayon), erreur_arc(grandeur), Precision);
    const bool sauts = proche > SautMin * pas;
    int64_t evalues = 2;
    dxfXYZ dernier = point(a);
    for (int32_t i = 1; i < segments; ++i) {
        a += pas;
        if (a - garde < proche) {
            if (sauts) {
                auto passe = [garde, proche](double x) { return x - garde < proche; };
                i += static_cast<int32_t>(sauter(a, pas, segments - 1 - i, garde + proche, passe));
            }
            continue;
        }
        ++evalues;
        const dxfXYZ p = point(a);
        if (distance2(p, dernier) > Precision) {
            trait.Segment(dernier, p);
            dernier = p;
            garde = a;
        }
    }
    trait.Segment(dernier, point(fin * pi / 180.0));
    if (!arc_borne(centre, rayon, w))
        TravailEchantillons += evalues * CoutEchantillon;
    else
        EchantillonsSansTravail += evalues;
}

double CConvertisseurDxf::balayage_arc(double debut, double& fin) {
    constexpr double pi = 3.141592653589793;
    fin = amener_apres(debut, fin, 360.0, false);
    const double w = (fin - debut) * pi / 180.0;
    // A zero sweep is a full turn; so is a sweep beyond a full turn (it would only retrace it).
    if (w == 0.0 || w > 2 * pi) {
        fin = debut + 360.0;
        return 2 * pi;
    }
    return w;
}

bool CConvertisseurDxf::arc_borne(const dxfXYZ& centre, float rayon, double balayage) const {
    const double grandeur = std::max(std::fabs(centre.x), std::fabs(centre.y)) + std::fabs(rayon);
    const double pas = balayage / segments_arc(rayon, balayage);
    return echantillons_bornes(std::fabs(rayon), std::fabs(rayon), pas, erreur_arc(grandeur));
}

bool CConvertisseurDxf::cercle_borne(const dxfXYZ& centre, float rayon) const {
    const double r = std::fabs(rayon);
    const double grandeur = std::max(std::fabs(centre.x), std::fabs(centre.y)) + r;
    const float pas = 6.2831855f / static_cast<float>(segments_par_tour(rayon));
    return echantillons_bornes(r, r, pas, erreur_cercle(grandeur, r));
}

void CConvertisseurDxf::convertir_arc(const dxfArc& e, const dxfTransform& t,
                                      CCollecteurCalque& c) {
    dxfXYZ centre = e.Centre;
    lire_elevation(e, centre.z);
    Arc(centre, e.Rayon, e.AngleDebut, e.AngleFin, e.Extrusion, e.Epaisseur, CouleurRGB(e), t, c);
}

CConvertisseurDxf::GeometrieEllipse CConvertisseurDxf::geometrie_ellipse(
    const dxfEllipse& e) const {
    GeometrieEllipse g;
    g.Centre = e.Centre;
    lire_elevation(e, g.Centre.z);
    const dxfXYZ& M = e.GrandAxe;
    g.A = std::sqrt(M.x * M.x + M.y * M.y + M.z * M.z);
    if (!(g.A > 0.0f) || !std::isfinite(g.A)) return g;  // no axis, no ellipse
    g.U = dxfXYZ(M.x / g.A, M.y / g.A, M.z / g.A);
    // The minor axis turns from the major one about the extrusion direction, so
    // that a reversed extrusion mirrors the ellipse as its coordinate system asks.
    dxfXYZ normale = e.Extrusion;
    normale.Normaliser();
    g.V = vectoriel(normale, g.U);
    if (g.V.x == 0.0f && g.V.y == 0.0f && g.V.z == 0.0f) g.V = vectoriel(dxfXYZ(0, 0, 1), g.U);
    g.V.Normaliser();
    g.B = e.Rapport * g.A;
    constexpr double deuxPi = 2 * 3.141592653589793;
    g.Debut = e.ParamDebut;
    g.Fin = e.ParamFin;
    if (!std::isfinite(g.Debut) || !std::isfinite(g.Fin)) return g;
    g.Fin = amener_apres(g.Debut, g.Fin, deuxPi, true);
    if (g.Fin - g.Debut > 2 * deuxPi) g.Fin = g.Debut + deuxPi;  // more only retraces the curve
    g.N = segments_par_tour(std::max(g.A, g.B));
    g.Pas = deuxPi / g.N;
    g.Grandeur = std::max({std::fabs(g.Centre.x), std::fabs(g.Centre.y), std::fabs(g.Centre.z)}) +
                 static_cast<double>(g.A) + std::fabs(static_cast<double>(g.B));
    // The slowest place, and the sharpest turn (a radius of b^2 / a at the ends of the major
    // axis), decide how many samples a point kept takes.
    const double a = g.A, b = std::fabs(static_cast<double>(g.B));
    const double lent = std::min(a, b);
    g.Bornee =
        echantillons_bornes(lent, lent * lent / std::max(a, b), g.Pas, erreur_ellipse(g.Grandeur));
    return g;
}

namespace {

// How fast an ellipse's point moves, a unit of parameter: with P(t) = a cos t U + b sin t V,
// |P'(t)|^2 = (a sin t)^2 + (b cos t)^2 - 2 a b sin t cos t (U.V). Over [t, t + h] each sine and
// cosine moves by at most h: the speed there is at most sur(h), and never more than plafond.
struct VitesseEllipse {
    double a, b, uv;  // the semi-axes and |U.V| (0 up to rounding)
    double plafond;   // the speed anywhere
    double s = 0, c = 1;

    VitesseEllipse(double a_, double b_, double uv_) : a(a_), b(std::fabs(b_)), uv(uv_) {
        plafond = borne(1, 1);
    }
    double borne(double sin, double cos) const {
        return std::sqrt(a * a * sin * sin + b * b * cos * cos + 2 * a * b * sin * cos * uv) *
               (1 + 0x1p-20);
    }
    double sur(double h) const {
        return std::min(plafond, borne(std::min(1.0, s + h), std::min(1.0, c + h)));
    }
    // The step in parameter from the point kept at t (|sin t| = s, |cos t| = c) that stays
    // within `ecart` of it: the speed at t first, then over that step.
    double pas_sur(double ecart) const {
        if (!(ecart > 0) || !(plafond > 0) || !std::isfinite(plafond)) return 0;
        const double h = ecart / sur(0);
        if (h * sur(h) <= ecart) return h;
        return ecart / sur(h);
    }
};

}  // namespace

void CConvertisseurDxf::convertir_ellipse(const dxfEllipse& e, const dxfTransform& t,
                                          CCollecteurCalque& c) {
    const GeometrieEllipse g = geometrie_ellipse(e);
    if (!(g.N > 0)) return;
    const dxfXYZ &centre = g.Centre, &u = g.U, &v = g.V;
    const float a = g.A, b = g.B;
    const double s = g.Debut, f = g.Fin, pas = g.Pas;
    const int32_t n = g.N;
    double co = 0, si = 0;  // of the last point computed
    auto point = [&](double p) {
        co = std::cos(p);
        si = std::sin(p);
        return dxfXYZ(static_cast<float>(centre.x + co * a * u.x + si * b * v.x),
                      static_cast<float>(centre.y + co * a * u.y + si * b * v.y),
                      static_cast<float>(centre.z + co * a * u.z + si * b * v.z));
    };
    Trait trait(c, CouleurRGB(e), &t, 0.0f);
    trait.Decalage = Fois(e.Extrusion, e.Epaisseur);
    trait.Epais = e.Epaisseur != 0.0f;
    dxfXYZ dernier = point(s);
    if (EcartCorde > 0) {
        ellipse_adaptee(g, trait);
        return;
    }
    // The unit vectors are unit within rounding: a margin on the axes covers it.
    const double uv = std::fabs(static_cast<double>(u.x) * v.x + static_cast<double>(u.y) * v.y +
                                static_cast<double>(u.z) * v.z) +
                      1e-6;
    VitesseEllipse vitesse(static_cast<double>(a) * (1 + 1e-6), static_cast<double>(b) * (1 + 1e-6),
                           uv);
    const double ecart = ecart_sur(erreur_ellipse(g.Grandeur), Precision);
    auto garder = [&](double p) {
        vitesse.s = std::fabs(si) + 1e-12;
        vitesse.c = std::fabs(co) + 1e-12;
        return p;
    };
    // The sweep is at most two turns: 2n + 2 samples bound the walk even where
    // huge parameters would absorb the step.
    double p = s + pas, garde = garder(s);  // the parameter of the last point kept
    double proche = vitesse.pas_sur(ecart);
    int32_t i = 0;
    int64_t evalues = 2;
    for (; p < f && i < 2 * n + 2; ++i, p += pas) {
        if (p - garde < proche) {
            if (proche > SautMin * pas) {
                auto passe = [garde, proche, f](double x) { return x < f && x - garde < proche; };
                i += static_cast<int32_t>(
                    sauter(p, pas, 2 * n + 2 - 1 - i, std::min(garde + proche, f), passe));
            }
            continue;
        }
        ++evalues;
        const dxfXYZ q = point(p);
        if (distance2(q, dernier) > Precision) {
            trait.Segment(dernier, q);
            dernier = q;
            garde = garder(p);
            proche = vitesse.pas_sur(ecart);
        }
    }
    trait.Segment(dernier, point(f));
    if (!g.Bornee)
        TravailEchantillons += evalues * CoutEchantillon;
    else
        EchantillonsSansTravail += evalues;
}

namespace {

// How sharply an ellipse's point turns, a unit of parameter: |P''(t)| = |a cos t U + b sin t V|,
// at most `sur(h)` over [t, t + h] (each sine and cosine moving by at most h), with a margin for
// axes that are unit and apart within rounding.
struct CourbureEllipse {
    double a, b, uv;
    double c = 1, s = 0;  // |cos t| and |sin t| where the step starts

    double sur(double h) const {
        const double x = std::min(1.0, c + h), y = std::min(1.0, s + h);
        return std::sqrt(a * a * x * x + b * b * y * y + 2 * a * b * x * y * uv) * (1 + 1e-6);
    }
    // The step from t whose chord strays at most `ecart` from the curve (h^2 / 8 |P''|).
    double pas(double ecart) const {
        const double h = std::sqrt(8 * ecart / sur(0));
        if (!std::isfinite(h)) return HUGE_VAL;
        return std::sqrt(8 * ecart / sur(h));
    }
};

}  // namespace

// An ellipse sampled as the thinning keeps it: each step as long as the curve's turning there
// lets its chord stay within EcartCorde, and no point nearer the last one than the spacing the
// minimum-distance rule keeps.
void CConvertisseurDxf::ellipse_adaptee(const GeometrieEllipse& g, Trait& trait) {
    const dxfXYZ &centre = g.Centre, &u = g.U, &v = g.V;
    const double a = g.A, b = g.B;
    double co = 1, si = 0;  // of the last point computed
    auto point = [&](double p) {
        co = std::cos(p);
        si = std::sin(p);
        return dxfXYZ(static_cast<float>(centre.x + co * a * u.x + si * b * v.x),
                      static_cast<float>(centre.y + co * a * u.y + si * b * v.y),
                      static_cast<float>(centre.z + co * a * u.z + si * b * v.z));
    };
    const double uv = std::fabs(static_cast<double>(u.x) * v.x + static_cast<double>(u.y) * v.y +
                                static_cast<double>(u.z) * v.z) +
                      1e-6;
    CourbureEllipse courbure{std::fabs(a), std::fabs(b), uv};
    const double espacement = std::sqrt(static_cast<double>(std::max(Precision, 0.0f))) +
                              g.Pas * std::max(std::fabs(a), std::fabs(b));
    const double e2 = espacement * espacement;
    // In the XY plane, samples finer, of which a FiltreCordes keeps what the thinning keeps; out
    // of it, each sample kept.
    const bool plane = u.z == 0.0f && v.z == 0.0f;
    const double tenu = ecart_tenu(EcartCorde, g.Grandeur);
    const double ecart = plane ? tenu / FiltreCordes::Finesse : tenu;
    FiltreCordes filtre(tenu);
    dxfXYZ dernier = point(g.Debut), garde;
    filtre.Ajouter(dernier, garde);
    auto garder = [&](const dxfXYZ& x) {
        if (static_cast<double>(distance2(x, dernier)) > e2) {
            trait.Segment(dernier, x);
            dernier = x;
        }
    };
    double p = g.Debut;
    int64_t evalues = 2;
    // At most the rule's own samples.
    for (int64_t i = 0; i < 2 * int64_t{g.N} + 2; ++i) {
        courbure.c = std::fabs(co);
        courbure.s = std::fabs(si);
        p += std::max(courbure.pas(ecart), g.Pas);
        if (!(p < g.Fin)) break;
        const dxfXYZ x = point(p);
        ++evalues;
        if (!plane)
            garder(x);
        else if (filtre.Ajouter(x, garde))
            garder(garde);
    }
    const dxfXYZ fin = point(g.Fin);
    if (plane && filtre.Ajouter(fin, garde)) garder(garde);
    trait.Segment(dernier, fin);
    EchantillonsSansTravail += evalues;
}

// ---------------------------------------------------------------- units

float facteur_unites(const dxfDrawing& dessin) {
    const dxfSection* s = dessin.ChercherSection("HEADER");
    if (!s || s->Type() != dxfTYPE_HEADER_SECTION) return 1.0f;
    int32_t code = 0;
    dxfValeur valeur = dxfValeur::de_entier32(0);
    if (static_cast<const dxfHeaderSection*>(s)->LireVariable("$INSUNITS", &code, &valeur, 1) != 1)
        return 1.0f;
    int32_t unite;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 178) ||
        (code >= 1060 && code <= 1070))
        unite = valeur.Entier16;
    else if ((code >= 90 && code <= 99) || code == 1071)
        unite = valeur.Entier32;
    else if ((code >= 270 && code <= 275) || (code >= 280 && code <= 289))
        unite = valeur.Entier8;
    else
        return 1.0f;
    switch (unite) {
        case 1: return 25.4f;
        case 2: return 304.8f;
        case 3: return 1609344.0f;
        case 5: return 10.0f;
        case 6: return 1000.0f;
        case 7: return 1000000.0f;
        case 14: return 100.0f;
        case 15: return 10000.0f;
        case 16: return 100000.0f;
        default: return 1.0f;
    }
}
