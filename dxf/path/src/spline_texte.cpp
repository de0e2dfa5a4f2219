// SPLINE conversion (rational B-spline sampling and the fit-point polyline)
// and TEXT conversion (glyph outlines of the text placed as the entity asks).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "convertisseur_outils.hpp"
#include "dxfpath/contours.hpp"
#include "dxfpath/convertisseur.hpp"

using namespace dxfpath_outils;

namespace {

// Point of a rational B-spline with the closed-interval Cox-de Boor basis
// (a degree-0 function is 1 on [Ki, Ki+1], both ends included). Only the basis
// functions that can be non-zero at u are computed, found by walking the knots
// (which are in order) along with u, which only grows: a sample costs O(degree^2)
// whatever the number of control points; the sums run in the same order as over
// every control point and give the same values.
class EvaluateurSpline {
public:
    EvaluateurSpline(const std::vector<float>& noeuds, const std::vector<dxfXYZ>& points,
                     const std::vector<double>& poids, int32_t degre)
        : K(noeuds), P(points), W(poids), p(degre), n(static_cast<int32_t>(points.size())) {
        imax = n - 1 + p;  // last degree-0 function the degree-p ones need
        N.resize(static_cast<size_t>(imax) + 2);
    }

    bool evaluer(double u, dxfXYZ& resultat) {
        // Ki <= u <= Ki+1  <=>  b - 1 <= i < a, with a the first knot above u and b the
        // first knot at or above it, among K0 ... K(imax + 1).
        const int32_t fin = imax + 2;
        if (u < uDernier) a = b = 0;  // u never goes back while sampling; safe if it did
        uDernier = u;
        while (a < fin && !(u < K[a])) ++a;
        while (b < fin && K[b] < u) ++b;
        const int32_t lo = std::max(b - 1, 0), hi = std::min(a - 1, imax);
        if (lo > hi) return false;
        const int32_t s0 = std::max(0, lo - p);
        Pas += static_cast<int64_t>(hi - s0 + 2) * (p + 1);
        if (s0 != Debut || hi != Haut) preparer(s0, hi);
        // The knots of the span as doubles, and their differences at each degree, worked out
        // once a span: each sample computes the same quotients from the same values.
        const double* Kd = Noeuds.data() - s0;
        const int32_t w = hi - s0 + 2;
        // Inside a span whose degree-p functions all lie within the control points, the only
        // functions of degree k that are not zero are those of j - k to j: the others stay zero
        // (each is a zero quotient of two zeros), and the sums take their zero terms all the same.
        if (lo == hi && lo >= p && hi <= n - 1) {
            if (p == 3) return regulier<3>(lo, u, Kd, w, resultat);
            if (p == 2) return regulier<2>(lo, u, Kd, w, resultat);
            return regulier<0>(lo, u, Kd, w, resultat);
        }
        for (int32_t i = s0; i <= hi + 1 && i <= imax + 1; ++i)
            N[i] = (i <= hi && Kd[i] <= u && u <= Kd[i + 1]) ? 1.0 : 0.0;
        for (int32_t k = 1; k <= p; ++k) {
            const int32_t haut = std::min(hi, imax - k);
            const double* D = Ecarts.data() + static_cast<size_t>(k - 1) * w - s0;
            for (int32_t i = s0; i <= haut; ++i) {
                const double d1 = D[i], d2 = D[i + 1];
                const double g = d1 != 0.0 ? (u - Kd[i]) / d1 * N[i] : 0.0;
                const double dr = d2 != 0.0 ? (Kd[i + k + 1] - u) / d2 * N[i + 1] : 0.0;
                N[i] = g + dr;
            }
            // Beyond the computed range the functions of this degree are zero.
            if (haut + 1 >= s0 && haut + 1 <= imax + 1) N[haut + 1] = 0.0;
        }
        return sommer(s0, std::min(hi, n - 1), resultat);
    }

    int64_t Pas = 0;  // basis steps computed so far: the work of the samples

private:
    const std::vector<float>& K;
    const std::vector<dxfXYZ>& P;
    const std::vector<double>& W;
    int32_t p, n, imax;
    int32_t a = 0, b = 0;
    double uDernier = -INFINITY;
    std::vector<double> N;
    // For the span of basis functions s0 .. hi: knots s0 .. hi + p + 1 (within the vector) as
    // doubles, and for each degree k the differences K[i + k] - K[i], i from s0 to hi + 1.
    int32_t Debut = -1, Haut = -1;
    std::vector<double> Noeuds, Ecarts;

    // The point from the functions of degree p of s0 to `dernier`, their sums in that order.
    bool sommer(int32_t s0, int32_t dernier, dxfXYZ& resultat) const {
        double x = 0, y = 0, z = 0, d = 0;
        for (int32_t i = s0; i <= dernier; ++i) {
            const double w = N[i] * W[i];
            x += w * P[i].x;
            y += w * P[i].y;
            z += w * P[i].z;
            d += w;
        }
        if (d == 0.0 || !std::isfinite(d)) return false;
        resultat =
            dxfXYZ(static_cast<float>(x / d), static_cast<float>(y / d), static_cast<float>(z / d));
        return true;
    }

    // The point at u inside the span of knots j, j + 1 (j from p to n - 1), the degree `Degre`
    // when it is known (0: p), with the same quotients, sums and products as the whole scheme.
    // Of the first and last function of each degree, one term is a quotient times zero, a zero
    // of the other's sign (u lies strictly inside the span): that function is its other term.
    template <int32_t Degre>
    bool regulier(int32_t j, double u, const double* Kd, int32_t w, dxfXYZ& resultat) {
        const int32_t q = Degre > 0 ? Degre : p, s0 = j - q;
        double* B = N.data();
        for (int32_t i = s0; i < j; ++i) B[i] = 0.0;
        B[j] = 1.0;
        auto gauche = [&](const double* D, int32_t i) {
            const double d1 = D[i];
            return d1 != 0.0 ? (u - Kd[i]) / d1 * B[i] : 0.0;
        };
        auto droite = [&](const double* D, int32_t i, int32_t k) {
            const double d2 = D[i + 1];
            return d2 != 0.0 ? (Kd[i + k + 1] - u) / d2 * B[i + 1] : 0.0;
        };
        for (int32_t k = 1; k <= q; ++k) {
            const double* D = Ecarts.data() + static_cast<size_t>(k - 1) * w - s0;
            B[j - k] = droite(D, j - k, k);
            for (int32_t i = j - k + 1; i < j; ++i) B[i] = gauche(D, i) + droite(D, i, k);
            B[j] = gauche(D, j);
        }
        return sommer(s0, j, resultat);
    }

    void preparer(int32_t s0, int32_t hi) {
        Debut = s0;
        Haut = hi;
        const int32_t dernier = std::min(hi + p + 1, imax + 1);
        Noeuds.resize(static_cast<size_t>(dernier - s0 + 1));
        for (int32_t j = s0; j <= dernier; ++j) Noeuds[static_cast<size_t>(j - s0)] = K[j];
        const int32_t w = hi - s0 + 2;
        Ecarts.assign(static_cast<size_t>(p) * w, 0.0);
        for (int32_t k = 1; k <= p; ++k)
            for (int32_t i = s0; i <= hi + 1 && i + k <= imax + 1; ++i)
                Ecarts[static_cast<size_t>(k - 1) * w + (i - s0)] =
                    static_cast<double>(K[i + k]) - K[i];
    }
};

// How a SPLINE's curve is sampled: not at all (`N` 0) when its knots do not cover its control
// points and degree, or are out of order (`desordre`), or its degree is absurd.
struct Echantillonnage {
    int32_t N = 0;
    bool desordre = false;
};

Echantillonnage echantillonnage(const dxfSpline& e, float precision) {
    const std::vector<dxfXYZ>& P = e.PointsControle;
    const std::vector<float>& K = e.Noeuds;
    const int32_t n = static_cast<int32_t>(P.size());
    const int32_t p = e.Degre;
    Echantillonnage r;
    if (n < 1 || p < 0 || p > CConvertisseurDxf::DegreSplineMax ||
        static_cast<int64_t>(K.size()) < static_cast<int64_t>(n) + p + 1)
        return r;
    // Knots out of order (or that are no numbers) make no curve.
    for (size_t i = 0; i < K.size(); ++i)
        if (std::isnan(K[i]) || (i > 0 && K[i] < K[i - 1])) {
            r.desordre = true;
            return r;
        }
    double L = 0;
    for (int32_t i = 0; i + 1 < n; ++i)
        L += std::sqrt(static_cast<double>(distance2(P[i], P[i + 1])));
    int32_t N = CConvertisseurDxf::EchantillonsSansPrecision;
    if (precision > 0.0f) {
        const double q = 2.0 * L / precision;
        N = !(q < CConvertisseurDxf::EchantillonsSplineMax)
                ? (std::isnan(q) ? 0 : CConvertisseurDxf::EchantillonsSplineMax)
                : static_cast<int32_t>(q);
    }
    r.N = std::max(N, n);
    return r;
}

// The weights of a SPLINE's control points: its own when it is rational, else 1.
std::vector<double> poids(const dxfSpline& e) {
    const size_t n = e.PointsControle.size();
    std::vector<double> W(n, 1.0);
    if (e.EstRationnelle())
        for (size_t i = 0; i < n && i < e.Poids.size(); ++i) W[i] = e.Poids[i];
    return W;
}

// An upper bound of |C''| over the span [Kj, Kj+1] (Kj < Kj+1, p <= j < n) of a B-spline of
// degree p >= 2, NaN when there is none (a weight that is not a positive number). The homogeneous
// curve H = w (C - c), w (c a control point of the span) is a B-spline whose derivatives are
// B-splines of the control points' differences, so each is within their largest there; with C
// within its control points (of positive weights), C' = (H' - w' (C - c)) / w and
// C'' = (H'' - 2 w' C' - w'' (C - c)) / w are bounded in turn.
double courbure_span(const std::vector<float>& K, const std::vector<dxfXYZ>& P,
                     const std::vector<double>& W, int32_t p, int32_t j) {
    double H[CConvertisseurDxf::DegreSplineMax + 1][4];
    const dxfXYZ& c = P[static_cast<size_t>(j)];
    double D = 0, wmin = HUGE_VAL;
    for (int32_t i = 0; i <= p; ++i) {
        const size_t g = static_cast<size_t>(j - p + i);
        const double w = W[g];
        const double x = static_cast<double>(P[g].x) - c.x, y = static_cast<double>(P[g].y) - c.y,
                     z = static_cast<double>(P[g].z) - c.z;
        D = std::max(D, std::sqrt(x * x + y * y + z * z));
        wmin = std::min(wmin, w);
        H[i][0] = w * x;
        H[i][1] = w * y;
        H[i][2] = w * z;
        H[i][3] = w;
    }
    if (!(wmin > 0) || !std::isfinite(D)) return NAN;
    // Differences of degree p - 1, then p - 2, in place: H[i] for i from 0 to p - k.
    double plus[2][2] = {};  // for each order, the largest |point| and |weight|
    for (int32_t k = 1; k <= 2; ++k) {
        for (int32_t i = 0; i <= p - k; ++i) {
            const int32_t g = j - p + i;
            const double du = static_cast<double>(K[static_cast<size_t>(g + p + 1)]) -
                              K[static_cast<size_t>(g + k)];
            const double f = (p - k + 1) / du;
            double n2 = 0;
            for (int32_t d = 0; d < 4; ++d) {
                H[i][d] = f * (H[i + 1][d] - H[i][d]);
                if (d < 3) n2 += H[i][d] * H[i][d];
            }
            plus[k - 1][0] = std::max(plus[k - 1][0], std::sqrt(n2));
            plus[k - 1][1] = std::max(plus[k - 1][1], std::fabs(H[i][3]));
        }
    }
    const double v1 = plus[0][0], w1 = plus[0][1], v2 = plus[1][0], w2 = plus[1][1];
    const double vitesse = (v1 + w1 * D) / wmin;
    return (v2 + 2 * w1 * vitesse + w2 * D) / wmin * (1 + 1e-9);
}

// How a SPLINE is sampled for the thinning: each span of its curve's range (knots p to n) evenly
// in the parameter, its ends included, in as many steps as its sharpest turn needs for every
// chord to stay within `ecart` of it (a chord of h strays at most h^2 |C''| / 8). False when its
// weights are not all positive numbers, or when that would take more than `plafond` samples.
struct PlanSpline {
    std::vector<int32_t> Pas;  // the steps of span p + k; 0 for an empty one
    int64_t Nombre = 0;        // samples in all
    double Ecart = 0;          // how far its chords may stray (ecart_tenu)
};

// Whether the points all have the same Z, to the bit.
bool plan_xy(const std::vector<dxfXYZ>& P) {
    for (const dxfXYZ& q : P)
        if (std::memcmp(&q.z, &P[0].z, sizeof q.z) != 0) return false;
    return true;
}

bool plan_adapte(const dxfSpline& e, double ecart, int64_t plafond, PlanSpline& plan) {
    const std::vector<float>& K = e.Noeuds;
    const int32_t n = static_cast<int32_t>(e.PointsControle.size()), p = e.Degre;
    const std::vector<double> W = poids(e);
    // Its points lie within its control points.
    double grandeur = 0;
    for (const dxfXYZ& q : e.PointsControle)
        grandeur =
            std::max({grandeur, std::fabs(static_cast<double>(q.x)),
                      std::fabs(static_cast<double>(q.y)), std::fabs(static_cast<double>(q.z))});
    plan.Ecart = ecart = ecart_tenu(ecart, grandeur);
    // A plane curve's samples go through a FiltreCordes, which keeps about one in three: finer.
    if (plan_xy(e.PointsControle)) ecart /= FiltreCordes::Finesse;
    plan.Pas.assign(static_cast<size_t>(std::max(n - p, 0)), 0);
    plan.Nombre = 1;
    for (int32_t j = p; j < n; ++j) {
        const double du =
            static_cast<double>(K[static_cast<size_t>(j + 1)]) - K[static_cast<size_t>(j)];
        if (!(du > 0)) continue;
        double pas = 1;
        if (p >= 2) {
            const double m = courbure_span(K, e.PointsControle, W, p, j);
            if (!std::isfinite(m)) return false;
            const double h = m > 0 ? std::sqrt(8 * ecart / m) : HUGE_VAL;
            pas = std::ceil(du / h);
            if (!(pas >= 1)) pas = 1;
        }
        if (!(pas <= static_cast<double>(plafond - plan.Nombre))) return false;
        plan.Pas[static_cast<size_t>(j - p)] = static_cast<int32_t>(pas);
        plan.Nombre += static_cast<int64_t>(pas);
    }
    return true;
}

}  // namespace

CConvertisseurDxf::Cout CConvertisseurDxf::cout_spline(const dxfSpline& e) const {
    const Echantillonnage plan = echantillonnage(e, Precision);
    const int64_t p = e.Degre, N = plan.N >= 2 ? plan.N : 0;
    PlanSpline adapte;
    if (EcartCorde > 0 && N > 0 && plan_adapte(e, EcartCorde, N, adapte)) {
        // Its samples are paid by its points, but for their basis beyond a cubic's.
        const int64_t entrees = adapte.Nombre + static_cast<int64_t>(e.PointsLissage.size()) + 3;
        const int64_t pas = adapte.Nombre * std::max<int64_t>((p + 2) * (p + 1) - PasCubique, 0) +
                            static_cast<int64_t>(e.Noeuds.size()) * (p + 1);
        const int64_t controle =
            static_cast<int64_t>(e.Noeuds.size() + e.PointsControle.size() * (p + 1) + 1) *
            CoutControle;
        return {pas * CoutPasSpline, entrees, controle};
    }
    // Each sample's basis, and at each knot its repeats; the chords and the fit points.
    const int64_t pas =
        N > 0 ? N * (p + 2) * (p + 1) + static_cast<int64_t>(e.Noeuds.size()) * (p + 1) : 0;
    const int64_t entrees = N + static_cast<int64_t>(e.PointsLissage.size()) + 3;
    // The check went over the knots and the control points.
    const int64_t controle =
        static_cast<int64_t>(e.Noeuds.size() + e.PointsControle.size() + 1) * CoutControle;
    return {N * CoutEchantillonSpline + pas * CoutPasSpline, entrees, controle};
}

void CConvertisseurDxf::ConvertirSpline(const dxfSpline& e, const dxfTransform& t,
                                        CCollecteurCalque& c) {
    const uint32_t couleur = CouleurRGB(e);
    const float pasMin = Precision / 3.0f;
    auto loin = [&](const dxfXYZ& a, const dxfXYZ& b) {
        return std::sqrt(distance2(a, b)) > pasMin;
    };

    const std::vector<dxfXYZ>& P = e.PointsControle;
    const std::vector<float>& K = e.Noeuds;
    const int32_t n = static_cast<int32_t>(P.size());
    const int32_t mk = static_cast<int32_t>(K.size());
    const int32_t p = e.Degre;
    const Echantillonnage plan = echantillonnage(e, Precision);
    if (plan.desordre) ++SplinesDesordre;
    // A spline whose knots do not cover its control points and degree, or are out of order,
    // is not drawn (its fit points still are); nor is one of an absurd degree.
    const int32_t N = plan.N;
    PlanSpline adapte;
    if (N >= 2 && EcartCorde > 0 && plan_adapte(e, EcartCorde, N, adapte)) {
        // Sampled as the thinning keeps it: each span in its steps, its knots kept as the rule
        // keeps them, and no other sample nearer the last one kept than the rule's step.
        const std::vector<double> W = poids(e);
        EvaluateurSpline evaluateur(K, P, W, p);
        Trait trait(c, couleur, &t, 0.0f);
        FiltreCordes filtre(adapte.Ecart);
        const bool plane = plan_xy(P);
        bool commence = false;
        dxfXYZ courant, dernierPoint;
        int64_t evalues = 0;
        auto garder = [&](const dxfXYZ& q, bool toujours) {
            if (toujours || loin(q, courant)) {
                trait.Segment(courant, q);
                courant = q;
            }
        };
        for (int32_t j = p; j < n && !Interrompu; ++j) {
            const int32_t pas = adapte.Pas[static_cast<size_t>(j - p)];
            if (pas == 0) continue;
            const double k0 = K[static_cast<size_t>(j)], k1 = K[static_cast<size_t>(j + 1)];
            for (int32_t i = commence ? 1 : 0; i <= pas; ++i) {
                const double u = i == pas ? k1 : k0 + (k1 - k0) * i / pas;
                if (++evalues % 4096 == 0 && Interrompre && Interrompre()) {
                    Interrompu = true;
                    break;
                }
                dxfXYZ point, garde;
                if (!evaluateur.evaluer(u, point)) continue;
                if (!commence) {
                    courant = dernierPoint = point;
                    commence = true;
                    filtre.Ajouter(point, garde);
                    continue;
                }
                if (!plane)
                    garder(point, false);
                else if (filtre.Ajouter(point, garde))
                    garder(garde, false);
                dernierPoint = point;
            }
        }
        // Its end is always kept (a curve of one point, as a chord of none).
        if (commence && (plane || !(dernierPoint == courant) || !trait.Enchaine))
            garder(dernierPoint, true);
        // Its samples are paid by its points, but for their basis beyond a cubic's.
        EchantillonsSansTravail += evalues;
        TravailEchantillons +=
            std::max<int64_t>(evaluateur.Pas - evalues * PasCubique, 0) * CoutPasSpline;
    } else if (N >= 2) {
        const std::vector<double> W = poids(e);
        EvaluateurSpline evaluateur(K, P, W, p);
        // The curve's own range, knot p to knot n (m - 1 - p of a knot vector of
        // m = n + p + 1 knots), wherever the knots start.
        const double debut = K[p], fin = K[n];
        int32_t j = 0;
        bool commence = false;
        dxfXYZ courant, precedent;
        double uPrecedent = std::nan("");
        int32_t evalues = 0;
        // Each chord starts where the one before ended: after the first, only its end is
        // transformed and stored.
        Trait trait(c, couleur, &t, 0.0f);
        for (int32_t i = 0; i < N; ++i) {
            double u = i == N - 1 ? fin : debut + i * (fin - debut) / (N - 1);
            bool noeud = false;
            while (j < mk && u >= K[j]) {
                u = K[j];
                noeud = true;
                ++j;
            }
            if (!(u >= K[p])) continue;  // below the curve's domain (or not a number)
            dxfXYZ point;
            if (u == uPrecedent) {
                point = precedent;
            } else {
                // Long samplings ask now and then whether the conversion must end.
                if (++evalues % 4096 == 0 && Interrompre && Interrompre()) {
                    Interrompu = true;
                    break;
                }
                if (!evaluateur.evaluer(u, point)) continue;
                uPrecedent = u;
                precedent = point;
            }
            if (!commence) {
                courant = point;
                commence = true;
            } else if (loin(point, courant) || i == N - 1 || noeud) {
                trait.Segment(courant, point);
                courant = point;
            }
        }
        TravailEchantillons +=
            int64_t{evalues} * CoutEchantillonSpline + evaluateur.Pas * CoutPasSpline;
    }

    const std::vector<dxfXYZ>& F = e.PointsLissage;
    for (size_t i = 1, courant = 0; i < F.size(); ++i) {
        if (loin(F[i], F[courant]) || i + 1 == F.size()) {
            c.AjouterLigne(F[courant], F[i], couleur, &t);
            courant = i;
        }
    }
}

namespace {

// Receives the flattened glyph outlines at 100 times the drawing units and
// keeps them, back at drawing scale, thinned by the precision rule.
struct PuitsTexte {
    PuitsTexte(TraceTexte& trace, const LimitesTexte& limites, float precision)
        : Trace(trace), Limites(limites), Precision(precision) {}
    TraceTexte& Trace;
    const LimitesTexte& Limites;
    float Precision;
    bool Arret = false;  // the limits were passed: the flattening stops
    bool ADernier = false;
    float DernierX = 0, DernierY = 0;  // last outline point, enlarged
    dxfXYZ Courant;
    double CourantX = 0, CourantY = 0;  // the point kept, enlarged (exactly)
    // Squared distance (enlarged units) from the point kept under which a sample
    // is surely too close to be kept, rounding included; 0 tests every sample.
    double ProcheSur2 = 0;
    double Proche = 0;  // its square root
    // A sample this near the point kept may let the flattening pass over the next ones (Ecart):
    // nearer than Proche by more than what the flattening gives in Marge. 0: none does.
    double SautSur2 = 0;
    double EcartDernier = 0;   // how much nearer than Proche the last sample was, when dropped so
    int64_t Echantillons = 0;  // outline samples handed in: the work of the flattening

    double Ecart() const { return EcartDernier; }
    void Marge(double marge) {
        const double saut = Proche - marge;
        SautSur2 = saut > 0 ? saut * saut : 0;
    }
    bool Dernier(double& x, double& y) const {
        if (!ADernier) return false;
        x = DernierX;
        y = DernierY;
        return true;
    }
    [[gnu::always_inline]] void Ajouter(float x, float y, bool premier) {
        if ((++Echantillons & 4095) == 0 &&
            Echantillons - Limites.ParPoint * static_cast<int64_t>(Trace.Points.size()) >
                Limites.Exces)
            Arret = true;
        ADernier = true;
        DernierX = x;
        DernierY = y;
        // Most samples fall near the point kept: no need to scale them back.
        if (!premier && pres(x, y)) return;
        const dxfXYZ p(static_cast<float>(static_cast<double>(x) / 100.0),
                       static_cast<float>(static_cast<double>(y) / 100.0), 0);
        if (premier) {
            garder(p);
            Trace.Debuts.push_back(static_cast<uint32_t>(Trace.Points.size()));
            Trace.Points.push_back({p.x, p.y});
        } else if (distance2(p, Courant) > Precision) {
            garder(p);
            Trace.Points.push_back({p.x, p.y});
            pres(x, y);  // the next samples are measured from this one
        }
    }
    // True when the sample is surely dropped (Ajouter would drop it): it is then only counted,
    // and `ecart` tells how much nearer than Proche it is when that may let the next samples
    // be passed over (0 otherwise). The last sample of a piece is always handed to Ajouter.
    [[gnu::always_inline]] bool Passe(float x, float y, double& ecart) {
        const double ex = x - CourantX, ey = y - CourantY;
        const double e2 = ex * ex + ey * ey;
        if (!(e2 < ProcheSur2)) return false;
        if ((++Echantillons & 4095) == 0 &&
            Echantillons - Limites.ParPoint * static_cast<int64_t>(Trace.Points.size()) >
                Limites.Exces)
            Arret = true;
        ecart = e2 < SautSur2 ? Proche * (1.0 - 1e-9) - std::sqrt(e2) : 0;
        return true;
    }
    void garder(const dxfXYZ& p) {
        if (static_cast<int64_t>(Trace.Points.size() + Trace.Debuts.size()) >= Limites.Points)
            Arret = Trace.SansPlace = true;
        Courant = p;
        CourantX = 100.0 * static_cast<double>(p.x);
        CourantY = 100.0 * static_cast<double>(p.y);
    }
    // True when the sample (x, y) is surely too close to the point kept; sets
    // EcartDernier.
    [[gnu::always_inline]] bool pres(float x, float y) {
        EcartDernier = 0;
        const double ex = x - CourantX, ey = y - CourantY;
        const double e2 = ex * ex + ey * ey;
        if (!(e2 < ProcheSur2)) return false;
        if (e2 < SautSur2) EcartDernier = Proche * (1.0 - 1e-9) - std::sqrt(e2);
        return true;
    }
};

// True when a curve piece from the sink's last point through p, q, r would
// give no point: its control points, and so the whole curve, lie within the
// thinning distance `rayon` (enlarged units) of the last point kept, by a
// margin far above the rounding of the samples. Small text is mostly such
// pieces, whose samples need not be computed at all.
// Also sets the sink's sure-rejection distance for the piece's samples: they lie
// within the magnitude of its control points, and so does every point kept
// while the piece is sampled (the margin covers their rounding).
bool piece_sans_point(PuitsTexte& k, const CheminGraphique::Sommet& p,
                      const CheminGraphique::Sommet& q, const CheminGraphique::Sommet& r,
                      double rayon) {
    k.ProcheSur2 = k.Proche = k.SautSur2 = 0;
    if (!k.ADernier) return false;
    const double cx = k.CourantX, cy = k.CourantY;
    const double xs[4] = {k.DernierX, p.X, q.X, r.X}, ys[4] = {k.DernierY, p.Y, q.Y, r.Y};
    double grandeur = std::max(std::abs(cx), std::abs(cy));
    for (int i = 0; i < 4; ++i) grandeur = std::max({grandeur, std::abs(xs[i]), std::abs(ys[i])});
    // A sample this near the point kept is dropped: brought back to the drawing's scale each
    // coordinate moves by half a unit of its last place at most (G 2^-24), and the thinning's
    // own test in single precision is within a few of those units of the distance.
    const double limite = rayon * (1 - 0x1p-22) - grandeur * 0x1p-23;
    if (!(limite > 0.0)) return false;  // also a NaN or infinite coordinate
    k.ProcheSur2 = limite * limite;
    k.Proche = limite;
    // The samples of a piece lie within its control points' hull, each computed in single
    // precision within 2^-21 G of its place in each coordinate.
    const double piece = limite - grandeur * 0x1p-20;
    if (!(piece > 0.0)) return false;
    for (int i = 0; i < 4; ++i) {
        const double dx = xs[i] - cx, dy = ys[i] - cy;
        if (!(dx * dx + dy * dy < piece * piece)) return false;
    }
    return true;
}

// The finest step the piece's samples can hold apart: a unit in the last place of its largest
// coordinate. Far from the origin a finer step only computes samples that round onto each other,
// tens of them for each point the thinning keeps; near it the precision's step is the coarser.
float pas_tenu(const PuitsTexte& k, const CheminGraphique::Sommet& p,
               const CheminGraphique::Sommet& q, const CheminGraphique::Sommet& r) {
    const float grandeur =
        std::max({std::fabs(k.DernierX), std::fabs(k.DernierY), std::fabs(p.X), std::fabs(p.Y),
                  std::fabs(q.X), std::fabs(q.Y), std::fabs(r.X), std::fabs(r.Y)});
    if (!std::isfinite(grandeur)) return 0.0f;
    const float ulp = std::nextafter(grandeur, INFINITY) - grandeur;
    return std::isfinite(ulp) ? ulp : 0.0f;
}

// Flattening of one cubic piece from the sink's last point for a thinning (see
// CConvertisseurDxf::EcartCorde): evenly in its parameter, in as many steps as keep each chord
// within `ecart` of it (|B''| is at most six times the larger of its control points' second
// differences), and never more than the arcs' rule of `pas` takes (aplatir_bezier_pas).
void aplatir_bezier_ecart(PuitsTexte& puits, const CheminGraphique::Sommet& p,
                          const CheminGraphique::Sommet& q, const CheminGraphique::Sommet& r,
                          double ecart, float pas) {
    double dx0, dy0;
    if (!puits.Dernier(dx0, dy0)) return;
    const float x0 = static_cast<float>(dx0), y0 = static_cast<float>(dy0);
    const double ax = p.X - x0, ay = p.Y - y0, bx = q.X - p.X, by = q.Y - p.Y, cx = r.X - q.X,
                 cy = r.Y - q.Y;
    const double longueur =
        std::sqrt(ax * ax + ay * ay) + std::sqrt(bx * bx + by * by) + std::sqrt(cx * cx + cy * cy);
    if (!(longueur > 0.0) || !std::isfinite(longueur)) return;
    const double d1 = std::hypot(bx - ax, by - ay), d2 = std::hypot(cx - bx, cy - by);
    const double courbure = 6 * std::max(d1, d2);
    ecart = ecart_tenu(ecart,
                       std::max({std::fabs(x0), std::fabs(y0), std::fabs(p.X), std::fabs(p.Y),
                                 std::fabs(q.X), std::fabs(q.Y), std::fabs(r.X), std::fabs(r.Y)}));
    // Samples finer, of which a FiltreCordes keeps what the thinning keeps.
    double n = std::ceil(std::sqrt(courbure * dxfpath_outils::FiltreCordes::Finesse / (8 * ecart)));
    if (pas > 0.0f) n = std::min(n, std::ceil(longueur / pas));
    n = std::min(n, static_cast<double>(CChemin::EchantillonsBezierMax));
    const int32_t segments = n < 1.0 ? 1 : static_cast<int32_t>(n);
    dxfpath_outils::FiltreCordes filtre(ecart);
    dxfXYZ garde;
    filtre.Ajouter(dxfXYZ(x0, y0, 0), garde);
    for (int32_t i = 1; i < segments && !puits.Arret; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments), u = 1.0f - t;
        const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
        const dxfXYZ x(a * x0 + b * p.X + c * q.X + d * r.X, a * y0 + b * p.Y + c * q.Y + d * r.Y,
                       0);
        if (filtre.Ajouter(x, garde)) puits.Ajouter(garde.x, garde.y, false);
    }
    if (filtre.Ajouter(dxfXYZ(r.X, r.Y, 0), garde)) puits.Ajouter(garde.x, garde.y, false);
    puits.Ajouter(r.X, r.Y, false);
}

}  // namespace

int64_t tracer_texte(const dxfText& e, float precision, CheminGraphique& g, TraceTexte& trace,
                     const LimitesTexte& limites, double ecart) {
    trace.Points.clear();
    trace.Debuts.clear();
    trace.Complete = true;
    trace.SansPlace = false;
    if (!e.Chaine()) return 0;
    // What the text shows: its carets read, up to a NUL if one was written.
    const std::string affiche = dxfDecoderCarets(e.Chaine());
    const char* chaine = affiche.c_str();
    if (!*chaine) return 0;
    g.Vider();
    double avance = 0;
    g.ajouter_chaine(points_code_texte(chaine), "Arial", 50.0f, 0, 0, &avance);
    g.echelonner(1, -1);
    float bx, by, bw, bh;
    if (!g.Bornes(bx, by, bw, bh) || !(bh > 0.0f)) return 0;  // nothing with ink
    const float h = e.Hauteur;
    const float echelleX = e.FacteurLargeur > 0.0f ? e.FacteurLargeur : 1.0f;
    const float s = 100.0f * h / bh;
    // Width of the line as the font sets it: from the ink's start to the pen's
    // end after the last glyph's advance, in drawing units.
    const double W = (avance - bx) * s * echelleX / 100.0;
    const int16_t jh = e.JustificationH, jv = e.JustificationV;
    // The text box is placed against its alignment point in the text's own axes,
    // then turned about that point.
    dxfXYZ ancre = e.Point1;
    double dx = 0, dy = 0;
    if (jh != 0 || jv != 0) {
        // A justified text without its second point is placed on its first one.
        if (e.SecondPoint) ancre = e.Point2;
        if (jh == 2)
            dx = -W;
        else if (jh == 1 || jh == 4)
            dx = -W / 2;
        // Top-justified text hangs below its point; bottom-justified text stands on it.
        if (jh == 4)
            dy = -h / 2.0;
        else if (jv == 3)
            dy = -h;
        else if (jv == 2)
            dy = -h / 2.0;
    }
    // Ink to the origin, scale, justification, rotation, alignment point: each
    // map rounded in turn as the path's own would, in one pass over the points.
    Affinite etapes[5];
    int nombre = 0;
    etapes[nombre++] = Affinite::translation(-bx, -by);
    etapes[nombre++] = Affinite::Echelle(s * echelleX, s);
    if (dx != 0 || dy != 0)
        etapes[nombre++] =
            Affinite::translation(static_cast<float>(100.0 * dx), static_cast<float>(100.0 * dy));
    if (e.Rotation != 0.0f) etapes[nombre++] = Affinite::Rotation(e.Rotation);
    etapes[nombre++] = Affinite::translation(100.0f * ancre.x, 100.0f * ancre.y);
    for (CheminGraphique::Sommet& p : g.Points)
        for (int i = 0; i < nombre; ++i) etapes[i].Appliquer(p);
    const float pas = 100.0f * precision;
    PuitsTexte puits(trace, limites, precision);
    // Glyph curves are flattened as arcs are, at the converter's precision (in
    // the enlarged units of the outline).
    if (!(precision > 0.0f)) {
        contours::parcourir_figures(g, puits, CChemin::EchantillonsBezierMax);
        trace.Complete = !puits.Arret;
        return puits.Echantillons;
    }
    const double rayon = 100.0 * std::sqrt(static_cast<double>(precision));
    using S = CheminGraphique::Sommet;
    // Sampled for a thinning: in the enlarged units too.
    const double ecartGrand = 100.0 * ecart;
    contours::parcourir_figures_avec(
        g, puits, [pas, rayon, ecartGrand](PuitsTexte& k, const S& p, const S& q, const S& r) {
            if (piece_sans_point(k, p, q, r, rayon)) {
                k.DernierX = r.X;
                k.DernierY = r.Y;
            } else if (ecartGrand > 0) {
                aplatir_bezier_ecart(k, p, q, r, ecartGrand, std::max(pas, pas_tenu(k, p, q, r)));
            } else {
                contours::aplatir_bezier_pas(k, p.X, p.Y, q.X, q.Y, r.X, r.Y,
                                             std::max(pas, pas_tenu(k, p, q, r)),
                                             CChemin::EchantillonsBezierMax);
            }
            // The bound holds for this piece's samples only (a line or a new
            // figure may lie anywhere).
            k.ProcheSur2 = k.Proche = k.SautSur2 = 0;
        });
    trace.Complete = !puits.Arret;
    return puits.Echantillons;
}

void CConvertisseurDxf::ConvertirTexte(const dxfText& e, const dxfTransform& t,
                                       CCollecteurCalque& c) {
    // Whole or not at all: its outline's making is work, paid by its characters; once the
    // outline is made and placed, the points its flattening keeps at most are known before any
    // is kept, and its samples, which are paid by those points unless the rounding of far
    // coordinates makes them many a point (they are then work too).
    dxfTraversal* parcours = Parcours;
    const int64_t caracteres =
        e.Chaine() ? static_cast<int64_t>(std::strlen(e.Chaine())) * CoutCaractere : 0;
    if (parcours && !parcours->accepte(caracteres)) return;
    TravailEchantillons += caracteres;
    LimitesTexte limites;
    if (parcours && parcours->Travail) {
        limites.Points = parcours->Travail->PointsReste;
        limites.Exces =
            std::max<int64_t>(parcours->Travail->Reste - caracteres, 0) / CoutEchantillonTexte;
        limites.ParPoint = EchantillonsParPointTexte;
    }
    const int64_t echantillons =
        tracer_texte(e, Precision, ContoursTexte, TraceCourante, limites, EcartCorde);
    const int64_t gardes = static_cast<int64_t>(TraceCourante.Points.size());
    if (!TraceCourante.Complete) {
        // Stopped at its limits: its samples kept nothing, and it is left out.
        TravailEchantillons += echantillons * CoutEchantillonTexte;
        if (parcours)
            parcours->accepte(TraceCourante.SansPlace ? 0 : INT64_MAX,
                              TraceCourante.SansPlace ? INT64_MAX : 0);
        return;
    }
    TravailEchantillons += std::max<int64_t>(echantillons - EchantillonsParPointTexte * gardes, 0) *
                           CoutEchantillonTexte;
    const int64_t entrees = gardes + static_cast<int64_t>(TraceCourante.Debuts.size());
    if (parcours && !parcours->accepte(TravailEchantillons, entrees)) return;
    const TraceTexte* trace = &TraceCourante;
    const uint32_t couleur = CouleurRGB(e);
    dxfXYZ courant;
    size_t debut = 0;
    const std::vector<CheminGraphique::Sommet>& points = trace->Points;
    for (size_t i = 0; i < points.size(); ++i) {
        const dxfXYZ p(points[i].X, points[i].Y, 0);
        if (debut < trace->Debuts.size() && trace->Debuts[debut] == i) {
            ++debut;
        } else {
            c.AjouterLigne(courant, p, couleur, &t);
        }
        courant = p;
    }
}
