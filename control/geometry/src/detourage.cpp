// Offsets and boolean operations of closed polylines through the polygon clipper, on
// integer coordinates of 0.001 mm.
#include "mervelt/detourage.hpp"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dxfpath/chemin.hpp"
#include "mervelt/courbes.hpp"
#include "mervelt/geometrie_controle.hpp"
#include "mervelt/points.hpp"
#include "mervelt/simplification.hpp"

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

// Scaled coordinates beyond this (1e12 mm) are refused: they would leave the clipper's
// range, or no longer be integers that a double can hold, once offset.
constexpr double LimiteEntier = 1e15;
// Offsets beyond 1e9 mm are refused: round joins would need millions of points.
constexpr double LimiteDelta = 1e12;

struct Refus {};

PointChemin Point(double x, double y, uint8_t premier) {
    return nouveau_point(x, y, 0, premier, 1, 255);
}

bool a_debut(const CChemin& c) {
    for (int32_t i = 0; i < c.Nombre; ++i)
        if (c.Points[i].Premier == 1) return true;
    return false;
}

// Each polyline as a path of its own; points ahead of the first start form one too.
template <class F>
void parcourir_polylignes(const CChemin& c, F&& f) {
    int32_t debut = 0;
    for (int32_t i = 1; i <= c.Nombre; ++i)
        if (i == c.Nombre || c.Points[i].Premier == 1) {
            if (i > debut) f(debut, i);
            debut = i;
        }
}

void Copier(const CChemin& source, int32_t debut, int32_t fin, CChemin& copie) {
    copie.Vider();
    copie.Reserver(fin - debut);
    for (int32_t i = debut; i < fin; ++i) copie.Ajouter(source.Points[i]);
}

cInt Entier(double mm) {
    const double v = mm * 1000;
    if (!(std::fabs(v) <= LimiteEntier)) throw Refus{};  // not a number, or out of range
    return cInt(v);                                      // toward zero
}

Path Convertir(const CChemin& c) {
    Path p;
    p.reserve(size_t(c.Nombre));
    for (int32_t i = 0; i < c.Nombre; ++i)
        p.push_back(IntPoint(Entier(c.Points[i].X), Entier(c.Points[i].Y)));
    return p;
}

void Orienter(CChemin& c, bool positif) {
    if (CheminEstPositif(c) != positif) InverserChemin(c);
}

// Whether each polyline (in the order of parcourir_polylignes) bounds material: an outer
// boundary or an island at even nesting depth, a hole at odd depth.
std::vector<bool> Matiere(const CChemin& c) {
    CListeCourbes liste;
    liste.DepuisChemin(c);
    liste.CalculerImbrication();
    std::vector<bool> matiere(size_t(liste.Nombre));
    for (int32_t k = 0; k < liste.Nombre; ++k)
        matiere[size_t(k)] = liste.Courbes[k].Courbe->Exterieur == 1;
    return matiere;
}

// The region to offset: the polylines of the segments oriented by their nesting (holes
// negative, so that they cancel the material around them), less every exclusion,
// wherever it lies. Clipper gives it back with outer boundaries positive and holes
// negative, the orientation that its offset expects.
Paths Region(const Paths& segments, const Paths& exclusions) {
    if (segments.size() + exclusions.size() <= 1) return segments;
    ClipperLib::Clipper region;
    region.AddPaths(segments, ClipperLib::ptSubject, true);
    region.AddPaths(exclusions, ClipperLib::ptClip, true);
    Paths solution;
    region.Execute(ClipperLib::ctDifference, solution, ClipperLib::pftNonZero,
                   ClipperLib::pftNonZero);
    return solution;
}

ClipperLib::JoinType type_jointure(int16_t type) {
    if (type == 0) return ClipperLib::jtMiter;
    if (type == 1) return ClipperLib::jtRound;
    return ClipperLib::jtSquare;
}

// Writes each solution ring: its first point, then every side (subdivided when `pas` > 0).
void Ecrire(const Paths& solution, double pas, CChemin& cible) {
    for (const Path& p : solution) {
        const size_t n = p.size();
        if (n == 0) continue;
        cible.Ajouter(Point(double(p[0].X) / 1000, double(p[0].Y) / 1000, 1));
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& a = p[i];
            const IntPoint& b = p[(i + 1) % n];
            if (pas == 0) {
                if (cible.Nombre >= mervelt::PointsResultatMax) throw TropDePoints();
                cible.Ajouter(Point(double(b.X) / 1000, double(b.Y) / 1000, 0));
            } else {
                SubdiviserSegment(cible, double(a.X) / 1000, double(a.Y) / 1000, double(b.X) / 1000,
                                  double(b.Y) / 1000, pas);
            }
        }
    }
}

// A single contour starts again at its point nearest to (x, y).
void recommencer(CChemin& cible, double x, double y) {
    if (nombre_polylignes(cible) != 1 || cible.Nombre == 0) return;
    float meilleur = 100000000.0f;
    int32_t k = 0;
    for (int32_t i = 0; i < cible.Nombre; ++i) {
        const double dx = cible.Points[i].X - x, dy = cible.Points[i].Y - y;
        const float d = float(std::sqrt(dx * dx + dy * dy));
        if (d < meilleur) {
            meilleur = d;
            k = i;
        }
    }
    if (k <= 0) return;
    CChemin ancien;
    ancien.Copier(cible);
    cible.Vider();
    cible.Reserver(ancien.Nombre + 1);
    for (int32_t i = k; i < ancien.Nombre; ++i) {
        PointChemin p = ancien.Points[i];
        p.Premier = i == k ? 1 : 0;
        cible.Ajouter(p);
    }
    for (int32_t i = 0; i < k; ++i) {
        PointChemin p = ancien.Points[i];
        p.Premier = 0;
        cible.Ajouter(p);
    }
    PointChemin p = ancien.Points[k];
    p.Premier = 0;
    cible.Ajouter(p);
}

// The material's outlines from the segments (each turned as the material lies, and with
// `simplifier` thinned first) and the exclusions as holes; false when a point is refused.
bool Contours(const CChemin& segments, const CChemin& exclusion, bool simplifier, Paths& chemins,
              Paths& exclusions) {
    try {
        const std::vector<bool> matiere = Matiere(segments);
        CChemin copie;
        size_t k = 0;
        parcourir_polylignes(segments, [&](int32_t a, int32_t b) {
            Copier(segments, a, b, copie);
            Orienter(copie, k < matiere.size() ? matiere[k] : true);
            ++k;
            if (simplifier) SimplifierPolyligne3D(copie, 0.01);
            chemins.push_back(Convertir(copie));
        });
        parcourir_polylignes(exclusion, [&](int32_t a, int32_t b) {
            Copier(exclusion, a, b, copie);
            Orienter(copie, false);
            exclusions.push_back(Convertir(copie));
        });
    } catch (const Refus&) {
        return false;
    }
    return true;
}

// The region's outlines offset by `delta` millimetres into `cible`; false when the
// library or the point limit refuses it (`cible` may then hold part of it).
bool decaler(Paths chemins, const Paths& exclusions, float delta, int16_t typePassageAngle,
             float limite, float resolution, CChemin& cible) {
    try {
        chemins = Region(chemins, exclusions);
        ClipperLib::ClipperOffset decalage(limite, 10);
        decalage.AddPaths(chemins, type_jointure(typePassageAngle), ClipperLib::etClosedPolygon);
        Paths solution;
        decalage.Execute(solution, double(delta) * 1000);
        Ecrire(solution, resolution, cible);
    } catch (const TropDePoints&) {
        return false;
    } catch (const ClipperLib::clipperException&) {
        return false;
    }
    return true;
}

}  // namespace

bool CheminEstPositif(const CChemin& chemin) {
    const int32_t n = chemin.Nombre;
    float s = 0;
    for (int32_t i = 0; i < n; ++i) {
        const PointChemin& p = chemin.Points[i];
        const PointChemin& suivant = chemin.Points[i + 1 < n ? i + 1 : 0];
        const PointChemin& precedent = chemin.Points[i > 0 ? i - 1 : n - 1];
        s = float(double(s) + (p.X * suivant.Y - p.X * precedent.Y));
    }
    return s > 0;
}

void InverserChemin(CChemin& chemin) {
    for (int32_t i = 0, j = chemin.Nombre - 1; i < j; ++i, --j)
        std::swap(chemin.Points[i], chemin.Points[j]);
    for (int32_t i = 0; i < chemin.Nombre; ++i) chemin.Points[i].Premier = i == 0 ? 1 : 0;
}

void SubdiviserSegment(CChemin& chemin, double x0, double y0, double x1, double y1, double pas) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double pieces = std::max(std::fabs(dx), std::fabs(dy)) / pas;
    // Checked before anything is appended: a piece count that is not a number or that
    // the list cannot take refuses the whole result.
    if (!(pieces < double(mervelt::PointsResultatMax - chemin.Nombre))) throw TropDePoints();
    const int64_t n = int64_t(pieces);
    if (n - 2 > 0) {
        const double px = dx / double(n), py = dy / double(n);
        double x = x0, y = y0;
        for (int64_t k = 1; k <= n - 2; ++k) {
            x += px;
            y += py;
            PointChemin p;
            p.X = x;
            p.Y = y;
            p.Rang = 1;
            p.Couleur = 255;
            chemin.Ajouter(p);
        }
    }
    PointChemin p;
    p.X = x1;
    p.Y = y1;
    p.Rang = 1;
    p.Couleur = 255;
    chemin.Ajouter(p);
}

int32_t GeometrieControle::Detourage(float Offset, float Resolution, int16_t TypePassageAngle,
                                     float Limite) {
    m_Interieur.Vider();
    m_Exterieur.Vider();
    if (m_Segments.Nombre == 0) return -1;
    // Written so that values that are not numbers are refused too.
    if (!(std::fabs(Offset) >= 0.01f) || !(Resolution >= 0.01f)) return -1;
    if (!(std::fabs(double(Offset)) * 1000 <= LimiteDelta) || !std::isfinite(Resolution) ||
        !std::isfinite(Limite))
        return -1;
    SimplifierChemin(m_Segments, 0.01);
    SimplifierChemin(m_Exclusion, 0.01);
    if (m_Segments.Nombre == 0 || !a_debut(m_Segments)) return -1;

    Paths chemins, exclusions;
    if (!Contours(m_Segments, m_Exclusion, false, chemins, exclusions)) return -1;
    CChemin& cible = Offset < 0 ? m_Interieur : m_Exterieur;
    if (!decaler(chemins, exclusions, Offset, TypePassageAngle, Limite, Resolution, cible)) {
        cible.Vider();
        return -1;
    }
    recommencer(cible, m_Segments.Points[0].X, m_Segments.Points[0].Y);
    return m_Interieur.Nombre;
}

void GeometrieControle::Detourer(float Diametre, float Precision) {
    Detourage(Diametre * 0.5f, Precision, 0, Diametre * 0.25f);
}

int32_t GeometrieControle::Offset(float Longueur, float Resolution, int16_t TypePassageAngle,
                                  float Limite) {
    m_Interieur.Vider();
    m_Exterieur.Vider();
    if (m_Segments.Nombre == 0 || !(Resolution >= 0) || !a_debut(m_Segments)) return -1;
    if (!(std::fabs(double(Longueur)) * 1000 <= LimiteDelta) || !std::isfinite(Resolution) ||
        !std::isfinite(Limite))
        return -1;

    Paths chemins, exclusions;
    if (!Contours(m_Segments, m_Exclusion, true, chemins, exclusions)) return -1;
    // The result is built aside: a refusal leaves the current segments as they were.
    CChemin resultat;
    if (!decaler(chemins, exclusions, Longueur, TypePassageAngle, Limite, Resolution, resultat))
        return -1;
    m_Segments.Copier(resultat);
    return m_Segments.Nombre;
}

int32_t GeometrieControle::OperationBooleenne(int type) {
    m_Interieur.Vider();
    m_Exterieur.Vider();
    if (type < ClipperLib::ctIntersection || type > ClipperLib::ctXor) return -1;
    if (m_Segments.Nombre == 0 || !a_debut(m_Segments)) return -1;
    Paths chemins;
    try {
        CChemin copie;
        parcourir_polylignes(m_Segments, [&](int32_t a, int32_t b) {
            Copier(m_Segments, a, b, copie);
            chemins.push_back(Convertir(copie));
        });
    } catch (const Refus&) {
        return -1;
    }
    CChemin resultat;
    try {
        ClipperLib::Clipper operation;
        operation.AddPath(chemins[0], ClipperLib::ptSubject, true);
        for (size_t k = 1; k < chemins.size(); ++k)
            operation.AddPath(chemins[k], ClipperLib::ptClip, true);
        Paths solution;
        operation.Execute(ClipperLib::ClipType(type), solution, ClipperLib::pftNonZero,
                          ClipperLib::pftNonZero);
        Ecrire(solution, 0, resultat);
    } catch (const TropDePoints&) {
        return -1;
    } catch (const ClipperLib::clipperException&) {
        return -1;
    }
    m_Segments.Copier(resultat);
    return m_Segments.Nombre;
}

int32_t GeometrieControle::Union() { return OperationBooleenne(ClipperLib::ctUnion); }
int32_t GeometrieControle::Difference() { return OperationBooleenne(ClipperLib::ctDifference); }
int32_t GeometrieControle::Intersection() { return OperationBooleenne(ClipperLib::ctIntersection); }
int32_t GeometrieControle::Xor() { return OperationBooleenne(ClipperLib::ctXor); }
