// The sampling of SPLINEs: a rational B-spline's curve, by its rule's samples or as a thinning
// keeps them, and its fit points as a polyline of their own.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "convertisseur_outils.hpp"
#include "echantillonnage.hpp"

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
    if (n < 1 || p < 0 || p > EchantillonneurCourbes::DegreSplineMax ||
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
    int32_t N = EchantillonneurCourbes::EchantillonsSansPrecision;
    if (precision > 0.0f) {
        const double q = 2.0 * L / precision;
        N = !(q < EchantillonneurCourbes::EchantillonsSplineMax)
                ? (std::isnan(q) ? 0 : EchantillonneurCourbes::EchantillonsSplineMax)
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
    double H[EchantillonneurCourbes::DegreSplineMax + 1][4];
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

CoutConversion EchantillonneurCourbes::cout_spline(const dxfSpline& e) const {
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

void EchantillonneurCourbes::spline(const dxfSpline& e, const dxfTransform& t, uint32_t couleur,
                                    CCollecteurCalque& c) {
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
