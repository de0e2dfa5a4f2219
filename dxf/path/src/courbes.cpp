// The sampling of circles, arcs (and the bulges of polylines) and ellipses: the rules' counts,
// what each curve may cost, and its chords.

#include <algorithm>
#include <cmath>

#include "convertisseur_outils.hpp"
#include "echantillonnage.hpp"

using namespace dxfpath_outils;

int32_t EchantillonneurCourbes::segments_par_tour(float rayon) const {
    if (!(Precision > 0.0f)) return 90;  // no usable precision: the floor of the rule
    const float q = 6.2831855f * rayon / Precision;
    if (!(q > 90.0f)) return 90;
    if (q >= static_cast<float>(SegmentsParTourMax)) return SegmentsParTourMax;
    return static_cast<int32_t>(q);
}

int32_t EchantillonneurCourbes::segments_arc(float rayon, double balayage) const {
    const int32_t n = segments_par_tour(rayon);
    const double fois = 2 * 3.141592653589793 / balayage;
    return fois >= n ? 1 : std::min(n, n / static_cast<int32_t>(fois) + 1);
}

int32_t EchantillonneurCourbes::cordes_arc(float rayon, double balayage, double pas,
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
int64_t EchantillonneurCourbes::points_eclaircis(double longueur, double erreur,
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
bool EchantillonneurCourbes::echantillons_bornes(double rayon, double courbure, double pas,
                                                 double erreur) const {
    const double d = ecart_sur(erreur, Precision), D = ecart_garde(erreur, Precision);
    // The parameter over which the chord reaches D where the curve is slowest and turns most.
    if (!(d > 0) || !(rayon > 0) || !(courbure > 0) || !(pas > 0) || !(D < 2 * courbure))
        return false;
    const double parametre = 2 * std::asin(D / (2 * courbure)) * courbure / rayon;
    const double calcules = (parametre - d / rayon) / pas + 2;
    return calcules <= EchantillonsParPoint;
}

void EchantillonneurCourbes::cercle(const dxfXYZ& centre, float rayon, Trait& trait) {
    const float r = rayon;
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

void EchantillonneurCourbes::arc(const dxfXYZ& centre, float rayon, double debut, double fin,
                                 double balayage, Trait& trait) {
    constexpr double pi = 3.141592653589793;
    const double w = balayage;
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

double EchantillonneurCourbes::balayage_arc(double debut, double& fin) {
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

bool EchantillonneurCourbes::arc_borne(const dxfXYZ& centre, float rayon, double balayage) const {
    const double grandeur = std::max(std::fabs(centre.x), std::fabs(centre.y)) + std::fabs(rayon);
    const double pas = balayage / segments_arc(rayon, balayage);
    return echantillons_bornes(std::fabs(rayon), std::fabs(rayon), pas, erreur_arc(grandeur));
}

bool EchantillonneurCourbes::cercle_borne(const dxfXYZ& centre, float rayon) const {
    const double r = std::fabs(rayon);
    const double grandeur = std::max(std::fabs(centre.x), std::fabs(centre.y)) + r;
    const float pas = 6.2831855f / static_cast<float>(segments_par_tour(rayon));
    return echantillons_bornes(r, r, pas, erreur_cercle(grandeur, r));
}

GeometrieEllipse EchantillonneurCourbes::geometrie_ellipse(const dxfEllipse& e) const {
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

void EchantillonneurCourbes::ellipse(const GeometrieEllipse& g, Trait& trait) {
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
void EchantillonneurCourbes::ellipse_adaptee(const GeometrieEllipse& g, Trait& trait) {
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

// ---------------------------------------------------------------- costs

namespace {

// Entries of a chord, and of the faces a thick curve makes of each chord.
constexpr int64_t Corde = 1, Quadrilatere = 6;
constexpr double Tour = 6.283185307179586;

double grandeur(const dxfXYZ& c, double r) {
    return std::max({std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)}) + r;
}

// Sampled for a thinning, a curve's chords are its points, each paid by itself.
CoutConversion adaptee(int64_t cordes, bool epais) {
    return CoutConversion{0, (cordes + 3) * (epais ? Quadrilatere : Corde)};
}

}  // namespace

// A curve of the rules keeps at most its samples, and at most what its length allows the
// thinning. The samples it computes are paid by its points, unless they are many a point
// (echantillons_bornes): they are then work that keeps nothing.
CoutConversion EchantillonneurCourbes::courbe(int64_t echantillons, double longueur,
                                              double grandeur, bool epais, bool bornee) const {
    const int64_t points = points_eclaircis(longueur, grandeur * 0x1p-20, echantillons);
    const int64_t entrees = (points + 3) * (epais ? Quadrilatere : Corde);
    return CoutConversion{bornee ? 0 : echantillons * CoutEchantillon, entrees};
}

CoutConversion EchantillonneurCourbes::cout_cercle(const dxfCircle& c) const {
    const double r = std::fabs(c.Rayon);
    if (EcartCorde > 0)
        return adaptee(cordes_arc(c.Rayon, Tour, 6.2831855f / segments_par_tour(c.Rayon),
                                  std::max(std::fabs(c.Centre.x), std::fabs(c.Centre.y)) + r),
                       c.Epaisseur != 0.0f);
    return courbe(segments_par_tour(c.Rayon), Tour * r, grandeur(c.Centre, r), c.Epaisseur != 0.0f,
                  cercle_borne(c.Centre, c.Rayon));
}

CoutConversion EchantillonneurCourbes::cout_arc(const dxfArc& a) const {
    // At most a full turn's chords, and the end point.
    const double r = std::fabs(a.Rayon);
    double fin = a.AngleFin;
    const bool fini = std::isfinite(a.AngleDebut) && std::isfinite(fin);
    if (EcartCorde > 0) {
        const double w = fini ? balayage_arc(a.AngleDebut, fin) : Tour;
        return adaptee(cordes_arc(a.Rayon, w, w / segments_arc(a.Rayon, w),
                                  std::max(std::fabs(a.Centre.x), std::fabs(a.Centre.y)) + r),
                       a.Epaisseur != 0.0f);
    }
    const bool bornee = fini && arc_borne(a.Centre, a.Rayon, balayage_arc(a.AngleDebut, fin));
    return courbe(int64_t{segments_par_tour(a.Rayon)} + 1, Tour * r, grandeur(a.Centre, r),
                  a.Epaisseur != 0.0f, bornee);
}

CoutConversion EchantillonneurCourbes::cout_ellipse(const dxfEllipse& l) const {
    const GeometrieEllipse g = geometrie_ellipse(l);
    const double r = std::max(std::fabs(g.A), std::fabs(g.B));
    // Two turns at most.
    const int64_t echantillons = 2 * int64_t{segments_par_tour(std::max(g.A, g.B))} + 4;
    if (EcartCorde > 0) {
        // Steps no shorter than where the curve turns most (|P''| <= a + b) lets them.
        const double pas =
            std::sqrt(8 * ecart_tenu(EcartCorde, g.Grandeur) /
                      ((std::fabs(g.A) + std::fabs(g.B)) * (1 + 1e-5) * FiltreCordes::Finesse));
        const double n = (g.Fin - g.Debut) / pas + 2;
        return adaptee(
            n < static_cast<double>(echantillons) ? static_cast<int64_t>(n) : echantillons,
            l.Epaisseur != 0.0f);
    }
    return courbe(echantillons, 2 * Tour * r, grandeur(g.Centre, 2 * r), l.Epaisseur != 0.0f,
                  g.Bornee);
}
