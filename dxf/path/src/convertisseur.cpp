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
    const std::span<std::byte> bloc = Blocs.next();
    Ecriture = reinterpret_cast<float*>(bloc.data());
    Libre = bloc.size() / OctetsPoint;
}

// ---------------------------------------------------------------- collector

namespace {
inline dxfXYZ Appliquer(const dxfTransform* t, const dxfXYZ& p) {
    return t ? t->TransformerPoint(p) : p;
}
}  // namespace

void CCollecteurCalque::AjouterLigne(const dxfXYZ& p1, const dxfXYZ& p2, uint32_t couleur,
                                     const dxfTransform* t) {
    if (Contenu) {
        *Compte += (*Contenu)->ligne(static_cast<uint8_t>(Rang), p1, p2, couleur, t);
        return;
    }
    const dxfXYZ q1 = Appliquer(t, p1);
    const size_t avant = SommetsLignes.Nombre();
    // The segment continues the run when it starts exactly where the run ends
    // (== : -0 meets +0, a NaN meets nothing).
    if (SommetsLignes.Nombre() == 0 || !(SommetsLignes.Dernier() == q1))
        SommetsLignes.Ajouter(q1, true, couleur);
    const dxfXYZ q2 = Appliquer(t, p2);
    // A segment of no length adds its end again, as the run's last point.
    const dxfXYZ dernier = SommetsLignes.Dernier();
    SommetsLignes.Ajouter(q2 == dernier ? dernier : q2, false, couleur);
    *Compte += static_cast<int64_t>(SommetsLignes.Nombre() - avant);
}

void CCollecteurCalque::AjouterSuite(const dxfXYZ* p, size_t n, uint32_t couleur,
                                     const dxfTransform* t) {
    if (n < 2) return;
    const size_t avant = SommetsLignes.Nombre();
    // As AjouterLigne of each point and the next: the next call's first point is this one's
    // last, transformed alike, so it continues the run unless it is no number.
    dxfXYZ q1 = Appliquer(t, p[0]);
    for (size_t i = 1; i < n; ++i) {
        if (SommetsLignes.Nombre() == 0 || !(SommetsLignes.Dernier() == q1))
            SommetsLignes.Ajouter(q1, true, couleur);
        const dxfXYZ q2 = Appliquer(t, p[i]);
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
    Marques.push_back(Appliquer(t, p));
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
    const int32_t ia = SommetsFaces.Ajouter(Appliquer(t, a));
    const int32_t ib = SommetsFaces.Ajouter(Appliquer(t, b));
    const int32_t ic = SommetsFaces.Ajouter(Appliquer(t, c));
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
    const int32_t ia = SommetsFaces.Ajouter(Appliquer(t, a));
    const int32_t ib = SommetsFaces.Ajouter(Appliquer(t, b));
    const int32_t ic = SommetsFaces.Ajouter(Appliquer(t, c));
    const int32_t id = SommetsFaces.Ajouter(Appliquer(t, d));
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

CConvertisseurDxf::CConvertisseurDxf() = default;

CConvertisseurDxf::~CConvertisseurDxf() { liberer_collecteurs(); }

void CConvertisseurDxf::liberer_collecteurs() {
    for (CCollecteurCalque*& c : Collecteurs) {
        delete c;
        c = nullptr;
    }
    for (CCollecteurCalque*& c : CollecteursContenu) {
        delete c;
        c = nullptr;
    }
    Contenus.clear();
    EnCours = nullptr;
}

bool CConvertisseurDxf::RemplirChemin(CChemin& chemin) {
    for (int32_t k = 1; k <= NombreCalques; ++k) {
        CCollecteurCalque*& c = Collecteurs[k - 1];
        if (!c) continue;
        c->RemplirChemin(chemin, k);
        delete c;
        c = nullptr;
    }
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

// ---------------------------------------------------------------- thinning of curves

namespace {

// The thinning keeps a sample whose squared distance from the last point kept, in single
// precision, is above the precision. A point of a curve whose coordinates are at most `grandeur`
// is computed within grandeur x 2^-22 of its exact place in each coordinate (single precision
// cos and sin within an ulp, a product and a sum rounded; or double then single), so two points'
// computed distance is within grandeur x 2^-20 of their exact distance, the rounding of the
// square and sum within 2^-22 of it: the distance two points kept are surely apart is the square
// root of the precision less that (0 when nothing is sure).
double ecart_sur(double grandeur, float precision) {
    if (!(precision > 0.0f) || !std::isfinite(grandeur)) return 0;
    const double d = std::sqrt(static_cast<double>(precision)) * (1 - 0x1p-20) - grandeur * 0x1p-20;
    return d > 0 ? d : 0;
}

// The step in parameter under which a sample is surely dropped, on a curve whose points move
// at most `vitesse` a unit of parameter: its point need not be computed. 0: every sample is.
double pas_sans_point(double vitesse, double grandeur, float precision) {
    const double d = ecart_sur(grandeur, precision);
    if (!(vitesse > 0.0) || !std::isfinite(vitesse)) return 0;
    return d / (vitesse * (1 + 0x1p-20));
}

}  // namespace

// Points the thinning keeps at most of a curve of length at most `longueur`: each is surely
// apart from the last one kept, and the ends.
int64_t CConvertisseurDxf::points_eclaircis(double longueur, double grandeur,
                                            int64_t echantillons) const {
    const double d = ecart_sur(grandeur, Precision);
    if (!(d > 0) || !std::isfinite(longueur)) return echantillons;
    const double n = longueur / d + 3;
    return n < static_cast<double>(echantillons) ? static_cast<int64_t>(n) : echantillons;
}

namespace {}  // namespace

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
    const float pas = 6.2831855f / static_cast<float>(n);
    const double proche = pas_sans_point(
        std::fabs(r), std::max(std::fabs(centre.x), std::fabs(centre.y)) + std::fabs(r), Precision);
    float a = 0, garde = 0;  // the angle of the last point kept
    int64_t evalues = 0;
    for (int32_t i = 1; i < n; ++i) {
        a += pas;
        if (static_cast<double>(a) - garde < proche) continue;
        ++evalues;
        const dxfXYZ p(centre.x + r * std::cos(a), centre.y + r * std::sin(a), centre.z);
        if (distance2(p, dernier) > Precision) {
            trait.Segment(dernier, p);
            dernier = p;
            garde = a;
        }
    }
    trait.Segment(dernier, premier);
    TravailEchantillons += n * CoutPas + evalues * CoutEchantillon;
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
    fin = amener_apres(debut, fin, 360.0, false);
    double w = (fin - debut) * pi / 180.0;
    // A zero sweep is a full turn; so is a sweep beyond a full turn (it would only retrace it).
    if (w == 0.0 || w > 2 * pi) {
        fin = debut + 360.0;
        w = 2 * pi;
    }
    const dxfTransform m = repere(t, extrusion);
    Trait trait(collecteur, couleur, &m, epaisseur);
    const int32_t segments = segments_arc(rayon, w);
    const double pas = w / segments;
    auto point = [&](double a) {
        return dxfXYZ(static_cast<float>(centre.x + rayon * std::cos(a)),
                      static_cast<float>(centre.y + rayon * std::sin(a)), centre.z);
    };
    double a = debut * pi / 180.0, garde = a;  // the angle of the last point kept
    const double proche = pas_sans_point(
        std::fabs(rayon), std::max(std::fabs(centre.x), std::fabs(centre.y)) + std::fabs(rayon),
        Precision);
    int64_t evalues = 2;
    dxfXYZ dernier = point(a);
    for (int32_t i = 1; i < segments; ++i) {
        a += pas;
        if (a - garde < proche) continue;
        ++evalues;
        const dxfXYZ p = point(a);
        if (distance2(p, dernier) > Precision) {
            trait.Segment(dernier, p);
            dernier = p;
            garde = a;
        }
    }
    trait.Segment(dernier, point(fin * pi / 180.0));
    TravailEchantillons += segments * CoutPas + evalues * CoutEchantillon;
}

void CConvertisseurDxf::convertir_arc(const dxfArc& e, const dxfTransform& t,
                                      CCollecteurCalque& c) {
    dxfXYZ centre = e.Centre;
    lire_elevation(e, centre.z);
    Arc(centre, e.Rayon, e.AngleDebut, e.AngleFin, e.Extrusion, e.Epaisseur, CouleurRGB(e), t, c);
}

void CConvertisseurDxf::convertir_ellipse(const dxfEllipse& e, const dxfTransform& t,
                                          CCollecteurCalque& c) {
    dxfXYZ centre = e.Centre;
    lire_elevation(e, centre.z);
    const dxfXYZ& M = e.GrandAxe;
    const float a = std::sqrt(M.x * M.x + M.y * M.y + M.z * M.z);
    if (!(a > 0.0f) || !std::isfinite(a)) return;  // no axis, no ellipse
    const dxfXYZ u(M.x / a, M.y / a, M.z / a);
    // The minor axis turns from the major one about the extrusion direction, so
    // that a reversed extrusion mirrors the ellipse as its coordinate system asks.
    dxfXYZ normale = e.Extrusion;
    normale.Normaliser();
    dxfXYZ v = vectoriel(normale, u);
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) v = vectoriel(dxfXYZ(0, 0, 1), u);
    v.Normaliser();
    const float b = e.Rapport * a;
    constexpr double deuxPi = 2 * 3.141592653589793;
    double s = e.ParamDebut, f = e.ParamFin;
    if (!std::isfinite(s) || !std::isfinite(f)) return;
    f = amener_apres(s, f, deuxPi, true);
    if (f - s > 2 * deuxPi) f = s + deuxPi;  // more than two turns only retraces the curve
    const int32_t n = segments_par_tour(std::max(a, b));
    const double pas = deuxPi / n;
    auto point = [&](double p) {
        const double co = std::cos(p), si = std::sin(p);
        return dxfXYZ(static_cast<float>(centre.x + co * a * u.x + si * b * v.x),
                      static_cast<float>(centre.y + co * a * u.y + si * b * v.y),
                      static_cast<float>(centre.z + co * a * u.z + si * b * v.z));
    };
    Trait trait(c, CouleurRGB(e), &t, 0.0f);
    trait.Decalage = Fois(e.Extrusion, e.Epaisseur);
    trait.Epais = e.Epaisseur != 0.0f;
    dxfXYZ dernier = point(s);
    const double grandeur =
        std::max({std::fabs(centre.x), std::fabs(centre.y), std::fabs(centre.z)}) +
        static_cast<double>(a) + std::fabs(static_cast<double>(b));
    const double proche = pas_sans_point(std::hypot(static_cast<double>(a), static_cast<double>(b)),
                                         grandeur, Precision);
    // The sweep is at most two turns: 2n + 2 samples bound the walk even where
    // huge parameters would absorb the step.
    double p = s + pas, garde = s;  // the parameter of the last point kept
    int32_t i = 0;
    int64_t evalues = 2;
    for (; p < f && i < 2 * n + 2; ++i, p += pas) {
        if (p - garde < proche) continue;
        ++evalues;
        const dxfXYZ q = point(p);
        if (distance2(q, dernier) > Precision) {
            trait.Segment(dernier, q);
            dernier = q;
            garde = p;
        }
    }
    trait.Segment(dernier, point(f));
    TravailEchantillons += i * CoutPas + evalues * CoutEchantillon;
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
