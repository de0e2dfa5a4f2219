#include "mervelt/simplification.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <tuple>
#include <vector>

#include "dxfpath/chemin.hpp"
#include "mervelt/blocs.hpp"
#include "suite/large_pages.hpp"

using std::size_t;

namespace {

// Shared by the plane and space versions: D coordinates per point.
template <int D>
double distance_carree(const double* a, const double* b) {
    double s = 0;
#pragma GCC unroll 3
    for (int k = 0; k < D; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
    return s;
}

// The squared distance from a point to the chord s0-s1, with what depends only on the chord
// worked out once: a range of Douglas-Peucker measures every point against the same chord.
template <int D>
struct Corde {
    const double *s0, *s1;
    double v[D];
    double c2 = 0;

    Corde(const double* debut, const double* fin) : s0(debut), s1(fin) {
#pragma GCC unroll 3
        for (int k = 0; k < D; ++k) v[k] = s1[k] - s0[k];
#pragma GCC unroll 3
        for (int k = 0; k < D; ++k) c2 += v[k] * v[k];
    }

    double distance(const double* p) const {
        double w[D];
        double c1 = 0;
#pragma GCC unroll 3
        for (int k = 0; k < D; ++k) {
            w[k] = p[k] - s0[k];
            c1 += w[k] * v[k];
        }
        if (c1 <= 0) return distance_carree<D>(p, s0);
        if (c2 <= c1) return distance_carree<D>(p, s1);
        const float ratio = float(c1) / float(c2);
        double proj[D];
#pragma GCC unroll 3
        for (int k = 0; k < D; ++k) proj[k] = s0[k] + double(ratio) * v[k];
        return distance_carree<D>(p, proj);
    }
};

template <int D>
double distance_segment(const double* s0, const double* s1, const double* p) {
    return Corde<D>(s0, s1).distance(p);
}

// The farthest point found so far of a range, the later one of equal distances.
struct Loin {
    double maximum;
    int64_t indice;
};

// Measures plane points debut .. fin - 1 against the chord as Corde<2>::distance does (the same
// operations in the same order) and keeps in `loin` the farthest, the later of equal ones. Every
// range of Douglas-Peucker is scanned so, and a noisy run is split down to ranges of a few points:
// each point's three candidate distances are all computed and the right one picked, so that the
// scan runs without a jump the processor could mispredict. `Interieur`, the likely case of a
// range: every point is taken to project between the chord's ends and to come after the farthest
// found so far, so that only its distance to its projection is measured; the scan stops, leaving
// `loin` as it was, and says so, at the first point that does not project there.
template <bool Interieur>
inline bool mesurer_plan(const double* P, int64_t debut, int64_t fin, const Corde<2>& corde,
                         Loin& loin) {
    const double x0 = corde.s0[0], y0 = corde.s0[1], x1 = corde.s1[0], y1 = corde.s1[1];
    const double vx = corde.v[0], vy = corde.v[1], c2 = corde.c2;
    const float c2f = float(c2);
    double maximum = loin.maximum;
    int64_t indice = loin.indice;
    for (int64_t i = debut; i < fin; ++i) {
        const double x = P[2 * i], y = P[2 * i + 1];
        const double wx = x - x0, wy = y - y0;
        const double c1 = wx * vx + wy * vy;
        const double r = double(float(c1) / c2f);
        const double px = x - (x0 + r * vx), py = y - (y0 + r * vy);
        double d = px * px + py * py;
        bool plus;
        if constexpr (Interieur) {
            if (!(c1 > 0 && c1 < c2)) return false;
            plus = d >= maximum;
        } else {
            const double d0 = wx * wx + wy * wy;
            const double ux = x - x1, uy = y - y1;
            const double d1 = ux * ux + uy * uy;
            d = c2 <= c1 ? d1 : d;
            d = c1 <= 0 ? d0 : d;
            plus = d > maximum || (d == maximum && i > indice);
        }
        maximum = plus ? d : maximum;
        indice = plus ? i : indice;
    }
    loin.maximum = maximum;
    loin.indice = indice;
    return true;
}

// The farthest of plane points debut .. fin - 1 from the chord s0-s1, kept in `loin` with the
// later of equal ones: measured as if every point projected between the chord's ends first, and
// in full should one not.
inline void balayer_plan(const double* P, int64_t debut, int64_t fin, const double* s0,
                         const double* s1, Loin& loin) {
    const Corde<2> corde(s0, s1);
    if (loin.indice < debut && mesurer_plan<true>(P, debut, fin, corde, loin)) return;
    mesurer_plan<false>(P, debut, fin, corde, loin);
}

template <int D>
bool copie_simple(const double* debut, const double* fin, double tolerance) {
    const int64_t valeurs = fin - debut;
    return valeurs < 0 || valeurs % D != 0 || valeurs / D < 2 || tolerance == 0;
}

template <int D>
double* Copier(const double* debut, const double* fin, double* sortie) {
    for (const double* p = debut; p < fin; ++p) *sortie++ = *p;
    return sortie;
}

template <int D>
double* radiale(const double* debut, const double* fin, double* sortie, double tolerance) {
    if (copie_simple<D>(debut, fin, tolerance)) return Copier<D>(debut, fin, sortie);
    const double t2 = tolerance * tolerance;
    const double* dernier = fin - D;
    // The reference is held apart, so that `sortie` may be the input itself.
    double reference[D];
    for (int k = 0; k < D; ++k) *sortie++ = reference[k] = debut[k];
    for (const double* p = debut + D; p < dernier; p += D) {
        if (distance_carree<D>(p, reference) >= t2)
            for (int k = 0; k < D; ++k) *sortie++ = reference[k] = p[k];
    }
    for (int k = 0; k < D; ++k) *sortie++ = dernier[k];
    return sortie;
}

// An upper bound of distance_segment from bounds of a point's distance to the chord's line and of
// its overshoot past the chord's ends, with margins for the rounding of the measures and the
// single-precision projection of distance_segment.
double borne_carree(double ligne, double depasse, double longueur) {
    const double borne = ligne * ligne + depasse * depasse;
    return borne * (1 + 1e-9) + 1e-9 * longueur * longueur;
}

// A range's chord as the search trees measure against it: its ends, its length and its direction,
// and the farthest point found so far.
struct Portee {
    int64_t a, b;
    const double *s0, *s1;
    double longueur = 0, vx = 0, vy = 0;
    double maximum = -1;
    int64_t indice = -1;

    Portee(const double* P, int64_t debut, int64_t fin)
        : a(debut), b(fin), s0(P + 2 * debut), s1(P + 2 * fin) {
        const double dx = s1[0] - s0[0], dy = s1[1] - s0[1];
        longueur = std::sqrt(dx * dx + dy * dy);
        if (longueur > 0) {
            vx = dx / longueur;
            vy = dy / longueur;
        }
    }
};

// Convex hulls of runs of consecutive plane points, kept in a binary tree over the
// polyline, so that the point farthest from a chord is found without measuring every
// point between its ends. A dense ring of hooked teeth splits its Douglas-Peucker
// ranges one tooth at a time: measuring every point made it quadratic.
class Enveloppes {
public:
    // Ranges up to this many points are scanned: walking the tree would cost more.
    static constexpr int64_t Balayage = 1024;

    Enveloppes(const double* points, int64_t n) : P(points) {
        Noeuds.reserve(size_t(4 * (n / Feuille + 1)));
        int32_t racine;
        Construire(0, n, racine);
    }

    // The farthest point from the chord a-b among a+1 .. b-1, by distance_segment, the
    // later one of equal distances, as a plain scan would find it.
    std::pair<double, int64_t> plus_loin(int64_t a, int64_t b) {
        Requete q(P, a, b);
        if (q.longueur > 0) q.angle = std::atan2(q.vy, q.vx);
        visiter(0, q);
        return {q.maximum, q.indice};
    }

private:
    static constexpr int64_t Feuille = 256;
    // Hulls larger than this and than an eighth of their points are not kept (their
    // node is searched through its children): memory stays linear on convex input.
    static constexpr size_t EnveloppeMax = 64;

    struct Noeud {
        int64_t debut, fin;
        int32_t gauche = -1, droite = -1;
        // The hull's k vertices: x[0..k), then their y, then their edges' angles.
        const double* sommets = nullptr;
        size_t taille = 0;
        bool enveloppe = false;
    };
    struct Requete : Portee {
        using Portee::Portee;
        double angle = 0;  // of (vx, vy)
    };

    const double* P;
    std::vector<Noeud> Noeuds;
    // Hulls are laid end to end in large blocks that never move: growing one array
    // copied every hull kept so far, and touched its pages again, at each doubling.
    std::vector<BlocMemoire> Blocs;
    double* Libre = nullptr;
    size_t Reste = 0;

    double* place(size_t valeurs) {
        if (valeurs > Reste) {
            Reste = std::max<size_t>(size_t(1) << 19, valeurs);
            Blocs.emplace_back(Reste * sizeof(double));
            Libre = reinterpret_cast<double*>(Blocs.back().octets());
        }
        double* debut = Libre;
        Libre += valeurs;
        Reste -= valeurs;
        return debut;
    }

    using Sommets = std::vector<std::pair<double, double>>;
    Sommets Chaine;  // the hull being made

    // Counter-clockwise hull (Andrew's monotone chain) of vertices sorted by x then y;
    // returns its vertices sorted the same way, for the parent's merge.
    static Sommets envelopper(const Sommets& v, Sommets& h) {
        // Grown from room set aside, not from a zeroed array: every node's hull is made here.
        h.clear();
        h.reserve(2 * v.size() + 1);
        auto tourne = [](const auto& o, const auto& a, const auto& b) {
            return (a.first - o.first) * (b.second - o.second) -
                   (a.second - o.second) * (b.first - o.first);
        };
        for (size_t i = 0; i < v.size(); ++i) {
            while (h.size() >= 2 && tourne(h[h.size() - 2], h.back(), v[i]) <= 0) h.pop_back();
            h.push_back(v[i]);
        }
        const size_t bas = h.size();  // the lower chain, in the input's order
        for (size_t i = v.size() - 1; i-- > 0;) {
            while (h.size() > bas && tourne(h[h.size() - 2], h.back(), v[i]) <= 0) h.pop_back();
            h.push_back(v[i]);
        }
        if (v.size() > 1) h.pop_back();  // the last vertex repeats the first
        // Both chains are runs of the sorted input (the upper one backwards): merged, they
        // give the hull's vertices sorted without sorting again.
        Sommets tries;
        tries.reserve(h.size());
        std::merge(h.begin(), h.begin() + std::ptrdiff_t(bas), h.rbegin(),
                   h.rend() - std::ptrdiff_t(bas), std::back_inserter(tries));
        return tries;
    }

    // Keeps a hull with the unwrapped angle of each of its edges.
    void Garder(const Sommets& h, Noeud& noeud) {
        const size_t k = h.size();
        double* x = place(3 * k);
        double* y = x + k;
        double* angles = y + k;
        noeud.sommets = x;
        noeud.taille = k;
        double precedent = 0;
        for (size_t i = 0; i < k; ++i) {
            x[i] = h[i].first;
            y[i] = h[i].second;
            const auto& suivant = h[(i + 1) % k];
            double angle = std::atan2(suivant.second - h[i].second, suivant.first - h[i].first);
            while (i > 0 && angle < precedent) angle += 2 * std::numbers::pi;
            angles[i] = angle;
            precedent = angle;
        }
        noeud.enveloppe = true;
    }

    // Builds the node of points debut..fin-1 and returns its hull's vertices, sorted.
    Sommets Construire(int64_t debut, int64_t fin, int32_t& indice) {
        indice = int32_t(Noeuds.size());
        Noeuds.push_back(Noeud{debut, fin});
        Sommets sommets;
        if (fin - debut <= Feuille) {
            sommets.reserve(size_t(fin - debut));
            for (int64_t i = debut; i < fin; ++i) sommets.emplace_back(P[2 * i], P[2 * i + 1]);
            std::sort(sommets.begin(), sommets.end());
        } else {
            const int64_t milieu = debut + (fin - debut) / 2;
            int32_t g, d;
            const Sommets a = Construire(debut, milieu, g);
            const Sommets b = Construire(milieu, fin, d);
            Noeuds[size_t(indice)].gauche = g;
            Noeuds[size_t(indice)].droite = d;
            sommets.resize(a.size() + b.size());
            std::merge(a.begin(), a.end(), b.begin(), b.end(), sommets.begin());
        }
        sommets.erase(std::unique(sommets.begin(), sommets.end()), sommets.end());
        // The children are built by now: one hull buffer serves every node in turn.
        Sommets tries = envelopper(sommets, Chaine);
        if (Chaine.size() <= std::max(EnveloppeMax, size_t(fin - debut) / 8))
            Garder(Chaine, Noeuds[size_t(indice)]);
        return tries;
    }

    // Largest p.(ux, uy) over the hull: the vertex whose outgoing edge is the first to turn
    // past the direction's normal, and its neighbours against rounding of the angles.
    double support(const Noeud& n, double ux, double uy, double angle) const {
        const size_t k = n.taille;
        const double* x = n.sommets;
        const double* y = x + k;
        const double* angles = y + k;
        double meilleur = -std::numeric_limits<double>::infinity();
        if (k <= 3) {
            for (size_t i = 0; i < k; ++i) meilleur = std::max(meilleur, x[i] * ux + y[i] * uy);
            return meilleur;
        }
        double cible = angle + std::numbers::pi / 2;
        while (cible < angles[0]) cible += 2 * std::numbers::pi;
        while (cible >= angles[0] + 2 * std::numbers::pi) cible -= 2 * std::numbers::pi;
        const size_t i = size_t(std::lower_bound(angles, angles + k, cible) - angles) % k;
        for (size_t j : {i + k - 1, i, i + 1})
            meilleur = std::max(meilleur, x[j % k] * ux + y[j % k] * uy);
        return meilleur;
    }

    // An upper bound of distance_segment over the node's points: the distance to the line
    // and the overshoot past the chord's ends, each at its largest, with a margin for the
    // single-precision projection of distance_segment.
    double Borne(const Noeud& n, const Requete& q) const {
        if (!n.enveloppe || !(q.longueur > 0)) return std::numeric_limits<double>::infinity();
        const double nx = -q.vy, ny = q.vx;
        const double o = q.s0[0] * nx + q.s0[1] * ny, t = q.s0[0] * q.vx + q.s0[1] * q.vy;
        constexpr double pi = std::numbers::pi;
        const double ligne = std::max({support(n, nx, ny, q.angle + pi / 2) - o,
                                       support(n, -nx, -ny, q.angle - pi / 2) + o, 0.0});
        const double depasse = std::max({support(n, q.vx, q.vy, q.angle) - t - q.longueur,
                                         support(n, -q.vx, -q.vy, q.angle + pi) + t, 0.0});
        return borne_carree(ligne, depasse, q.longueur);
    }

    void visiter(int32_t indice, Requete& q) {
        const Noeud& n = Noeuds[size_t(indice)];
        const int64_t debut = std::max(n.debut, q.a + 1), fin = std::min(n.fin, q.b);
        if (debut >= fin) return;
        // Later points are measured first: an earlier one replaces them only when farther.
        if (q.maximum >= 0 && Borne(n, q) <= q.maximum) return;
        if (n.gauche < 0) {
            const Corde<2> corde(q.s0, q.s1);
            for (int64_t i = fin - 1; i >= debut; --i) {
                const double d = corde.distance(P + 2 * i);
                if (d > q.maximum) {
                    q.maximum = d;
                    q.indice = i;
                }
            }
            return;
        }
        const int32_t gauche = n.gauche, droite = n.droite;
        visiter(droite, q);
        visiter(gauche, q);
    }
};

// Runs of consecutive plane points, each held as the chord from its first point to its last and
// how far its points lie from that chord at most (its thickness), in a binary tree over the
// polyline. Every point of a run lies within that thickness of the chord, so its distance to any
// segment is bounded from the chord's two ends: on a curve sampled finely, whose runs are thin,
// the point farthest from a range's chord is found among the few runs near it. A circle of ten
// thousand points split range after range cost ten measures a point.
class Bandes {
public:
    // Ranges up to this many points are scanned.
    static constexpr int64_t Balayage = 256;
    struct Noeud {
        int64_t debut, fin;  // points debut .. fin - 1
        double epaisseur;
        int32_t gauche, droite;
    };

    // `noeuds`: room kept from one polyline to the next.
    Bandes(const double* points, int64_t n, std::vector<Noeud>& noeuds) : P(points), N(noeuds) {
        N.clear();
        N.reserve(size_t(2 * (n / Feuille + 1)));
        construire(0, n);
    }

    // Whether the chord a-b is one the search serves: its squared length stays well within single
    // precision, where distance_segment measures it (a chord too short or too long for it, which
    // only hostile coordinates give, is scanned).
    bool sert(int64_t a, int64_t b) const {
        const double dx = P[2 * b] - P[2 * a], dy = P[2 * b + 1] - P[2 * a + 1];
        const double c2 = dx * dx + dy * dy;
        return c2 > 0x1p-100 && c2 < 0x1p100;
    }

    // The farthest point from the chord a-b among a+1 .. b-1 by distance_segment, the later one
    // of equal distances, as a plain scan finds it.
    std::pair<double, int64_t> plus_loin(int64_t a, int64_t b) {
        Requete q(P, a, b);
        // The middle point first: on a curve it is near the farthest, and the bound of most runs
        // falls below it at once.
        const int64_t m = a + (b - a) / 2;
        q.maximum = Corde<2>(q.s0, q.s1).distance(P + 2 * m);
        q.indice = m;
        visiter(0, q);
        return {q.maximum, q.indice};
    }

private:
    static constexpr int64_t Feuille = 32;

    using Requete = Portee;

    const double* P;
    std::vector<Noeud>& N;

    // Distance from p to the segment a-b, exactly but for the rounding of doubles.
    static double ecart(const double* a, const double* b, const double* p) {
        const double vx = b[0] - a[0], vy = b[1] - a[1], wx = p[0] - a[0], wy = p[1] - a[1];
        const double c1 = wx * vx + wy * vy, c2 = vx * vx + vy * vy;
        if (c1 <= 0 || !(c2 > 0)) return std::sqrt(wx * wx + wy * wy);
        if (c2 <= c1) {
            const double ux = p[0] - b[0], uy = p[1] - b[1];
            return std::sqrt(ux * ux + uy * uy);
        }
        return std::fabs(wx * vy - wy * vx) / std::sqrt(c2);
    }
    // Margin over the rounding of an ecart between points of extent `g`.
    static double arrondi(double e, double g) { return e * (1 + 1e-9) + 1e-12 * g; }

    int32_t construire(int64_t debut, int64_t fin) {
        const int32_t indice = int32_t(N.size());
        N.push_back(Noeud{debut, fin, 0, -1, -1});
        const double* a = P + 2 * debut;
        const double* b = P + 2 * (fin - 1);
        const double vx = b[0] - a[0], vy = b[1] - a[1];
        const double c2 = vx * vx + vy * vy, g = std::sqrt(c2);
        double e = 0;
        if (fin - debut <= Feuille) {
            // Each point's distance is at most the root of the squares of its distance to the
            // chord's line and of its overshoot past the chord's ends: at most that of the
            // largest of each, both found in units of the chord's length without a root apiece.
            if (c2 > 0) {
                double croix = 0, depasse = 0;
                for (int64_t i = debut + 1; i + 1 < fin; ++i) {
                    const double wx = P[2 * i] - a[0], wy = P[2 * i + 1] - a[1];
                    const double t = wx * vx + wy * vy;
                    croix = std::max(croix, std::fabs(wx * vy - wy * vx));
                    depasse = std::max({depasse, -t, t - c2});
                }
                e = std::sqrt(croix * croix + depasse * depasse) / g;
            } else {
                for (int64_t i = debut + 1; i + 1 < fin; ++i)
                    e = std::max(e, ecart(a, b, P + 2 * i));
            }
        } else {
            const int64_t milieu = debut + (fin - debut) / 2;
            const int32_t gauche = construire(debut, milieu), droite = construire(milieu, fin);
            N[size_t(indice)].gauche = gauche;
            N[size_t(indice)].droite = droite;
            // A child's chord lies within the larger distance of its ends from this one.
            for (const int32_t k : {gauche, droite}) {
                const Noeud& c = N[size_t(k)];
                const double* ca = P + 2 * c.debut;
                const double* cb = P + 2 * (c.fin - 1);
                e = std::max(e,
                             c.epaisseur + std::max(ecart(a, b, ca), ecart(a, b, cb)) +
                                 1e-12 * (g + std::fabs(cb[0] - ca[0]) + std::fabs(cb[1] - ca[1])));
            }
        }
        N[size_t(indice)].epaisseur = arrondi(e, g);
        return indice;
    }

    // An upper bound of distance_segment over the node's points: their distance to the chord's
    // line and their overshoot past its ends, each at most that of the run's chord ends and its
    // thickness, with margins for the rounding of both measures (and the single-precision
    // projection of distance_segment).
    double borne(const Noeud& n, const Requete& q) const {
        if (!(q.longueur > 0)) return std::numeric_limits<double>::infinity();
        double ligne = 0, depasse = 0, g = q.longueur;
        for (const int64_t i : {n.debut, n.fin - 1}) {
            const double wx = P[2 * i] - q.s0[0], wy = P[2 * i + 1] - q.s0[1];
            const double t = wx * q.vx + wy * q.vy;
            ligne = std::max(ligne, std::fabs(wx * q.vy - wy * q.vx));
            depasse = std::max({depasse, -t, t - q.longueur});
            g = std::max({g, std::fabs(wx), std::fabs(wy)});
        }
        return borne_carree(ligne + n.epaisseur + 1e-12 * g, depasse + n.epaisseur + 1e-12 * g,
                            q.longueur);
    }

    // The farthest point, whatever the order the nodes are visited in: a farther one, or an
    // equally far later one, replaces the one found.
    void visiter(int32_t indice, Requete& q) {
        const Noeud& n = N[size_t(indice)];
        const int64_t debut = std::max(n.debut, q.a + 1), fin = std::min(n.fin, q.b);
        if (debut >= fin) return;
        // A node that reaches out of the range holds points that may lie far from its chord: its
        // bound would tell nothing.
        if (debut == n.debut && fin == n.fin) {
            const double limite = borne(n, q);
            if (limite < q.maximum || (limite == q.maximum && fin - 1 <= q.indice)) return;
        }
        if (n.gauche < 0) {
            // Ascending, the later of equal distances replaces the one found: a point of this
            // run found farther, or as far and later.
            Loin loin{q.maximum, q.indice};
            balayer_plan(P, debut, fin, q.s0, q.s1, loin);
            q.maximum = loin.maximum;
            q.indice = loin.indice;
            return;
        }
        // The nearer child to the middle first.
        const int64_t m = q.a + (q.b - q.a) / 2;
        const Noeud& g = N[size_t(n.gauche)];
        if (m < g.fin) {
            visiter(n.gauche, q);
            visiter(n.droite, q);
        } else {
            visiter(n.droite, q);
            visiter(n.gauche, q);
        }
    }
};

using Pile = std::vector<std::pair<int64_t, int64_t>>;

// How the farthest point of a range is found: through hulls on long polylines (Enveloppes),
// through thin runs (Bandes), or by measuring every point whatever the range's length.
enum class Recherche { ENVELOPPES, BANDES, BALAYAGE };

// What Douglas-Peucker needs beside the points, room kept from one polyline to the next: the
// ranges still to split, and the runs of Bandes.
struct Memoire {
    Pile pile;
    std::vector<Bandes::Noeud> bandes;
};

template <int D>
void douglas_peucker(const double* points, int64_t n, double tolerance, uint8_t* cles,
                     Recherche recherche, Memoire& memoire) {
    if (n < 1) return;
    const double t2 = tolerance * tolerance;
    cles[0] = cles[n - 1] = 1;
    // Short polylines are scanned: the trees would cost more than they save.
    std::optional<Enveloppes> arbre;
    std::optional<Bandes> bandes;
    if constexpr (D == 2)
        if (recherche != Recherche::BALAYAGE &&
            n >= (recherche == Recherche::ENVELOPPES ? 4096 : Bandes::Balayage) &&
            std::all_of(points, points + 2 * n, [&](double v) {
                // The runs' measures, and distance_segment in single precision, square differences
                // of coordinates: they must stay finite.
                return recherche == Recherche::ENVELOPPES ? std::isfinite(v) : std::fabs(v) < 1e18;
            })) {
            if (recherche == Recherche::ENVELOPPES)
                arbre.emplace(points, n);
            else
                bandes.emplace(points, n, memoire.bandes);
        }
    Pile& pile = memoire.pile;
    pile.assign(1, {0, n - 1});
    while (!pile.empty()) {
        const auto [a, b] = pile.back();
        pile.pop_back();
        double maximum = 0;
        int64_t indice = -1;
        if (arbre && b - a > Enveloppes::Balayage) {
            std::tie(maximum, indice) = arbre->plus_loin(a, b);
        } else if (bandes && b - a > Bandes::Balayage && bandes->sert(a, b)) {
            std::tie(maximum, indice) = bandes->plus_loin(a, b);
        } else if (D == 2 && b - a > 8 && recherche != Recherche::BALAYAGE) {
            Loin loin{0, -1};
            balayer_plan(points, a + 1, b, points + a * D, points + b * D, loin);
            maximum = loin.maximum;
            indice = loin.indice;
        } else {
            const Corde<D> corde(points + a * D, points + b * D);
            for (int64_t i = a + 1; i < b; ++i) {
                const double d = corde.distance(points + i * D);
                if (d >= maximum) {
                    maximum = d;
                    indice = i;
                }
            }
        }
        // A range of two points has nothing to split.
        if (indice > 0 && maximum > t2) {
            cles[indice] = 1;
            if (b - indice > 1) pile.emplace_back(indice, b);
            if (indice - a > 1) pile.emplace_back(a, indice);
        }
    }
}

template <int D>
void douglas_peucker(const double* points, int64_t n, double tolerance, uint8_t* cles,
                     Recherche recherche = Recherche::ENVELOPPES) {
    Memoire memoire;
    douglas_peucker<D>(points, n, tolerance, cles, recherche, memoire);
}

// Whether Douglas-Peucker surely keeps every point of a plane polyline, found in one pass: its
// points are the corners, in turn, of a convex polygon (closed by the chord from its last point
// to its first, or by its last point lying on its first), and each point that is not an end lies
// farther from the line through its two neighbours than the tolerance. A chord between a point
// before it and a point after it is then a diagonal of that polygon, on the far side of that line,
// so no range can hold it within the tolerance. Arcs, circles and ellipses sampled more finely
// than the thinning's tolerance are such polylines: measured range by range, a circle of a
// million points cost twenty measures a point. The margins cover the rounding of the measures.
bool tous_gardes(const double* p, int64_t n, double tolerance) {
    if (n < 8 || !(tolerance >= 0)) return false;
    double m = 0;
    for (int64_t i = 0; i < 2 * n; ++i) {
        if (!std::isfinite(p[i])) return false;
        m = std::max(m, std::abs(p[i]));
    }
    const double marge = 1e-9 * m, seuil = tolerance * (1 + 1e-9) + marge;
    // A last point on the first, or as near as rounding leaves a circle's end, closes the polygon.
    const bool ferme = std::abs(p[0] - p[2 * (n - 1)]) <= 0.1 * marge &&
                       std::abs(p[1] - p[2 * (n - 1) + 1]) <= 0.1 * marge;
    const int64_t k = ferme ? n - 1 : n;  // the polygon's corners
    const double marge2 = marge * marge, seuil2 = seuil * seuil;
    double sens = 0;
    int changements = 0;  // of the sign of the edges' dy, all round: twice for a single turn
    double dernier_dy = 0;
    for (int64_t i = 0; i < k; ++i) {
        const double* a = p + 2 * (i == 0 ? k - 1 : i - 1);
        const double* b = p + 2 * i;
        const double* c = p + 2 * (i + 1 == k ? 0 : i + 1);
        const double ex = c[0] - a[0], ey = c[1] - a[1];
        const double croix = ex * (b[1] - a[1]) - ey * (b[0] - a[0]);
        const double l2 = ex * ex + ey * ey;
        // Every corner turns the same way, clear of rounding; a point that is not an end of the
        // polyline is farther than the tolerance from its neighbours' line.
        const bool bout = i == 0 || (!ferme && i == k - 1);
        if (!(croix * croix > (bout ? marge2 : seuil2) * l2)) return false;
        if (sens == 0) sens = croix;
        if ((croix > 0) != (sens > 0)) return false;
        const double dy = c[1] - b[1];
        if (dy != 0) {
            if (dernier_dy != 0 && (dy > 0) != (dernier_dy > 0)) ++changements;
            dernier_dy = dy;
        }
    }
    // The edges' directions go round once, not twice: the first edge's sign against the last's.
    for (int64_t i = 0; i < k; ++i) {
        const double dy = p[2 * (i + 1 == k ? 0 : i + 1) + 1] - p[2 * i + 1];
        if (dy != 0) {
            if ((dy > 0) != (dernier_dy > 0)) ++changements;
            break;
        }
    }
    return changements == 2;
}

// What thinning a polyline needs beside its points, kept from one polyline to the next: a
// path of many polylines allocates it once.
struct Atelier {
    std::vector<uint8_t> cles;
    Memoire memoire;
    // Room for one polyline's coordinates, never zeroed: each is written before it is read.
    std::unique_ptr<double[]> valeurs;
    size_t capacite = 0;

    double* place(size_t n) {
        if (n > capacite) {
            capacite = std::max(n, 2 * capacite);
            valeurs.reset(new double[capacite]);
        }
        return valeurs.get();
    }
};

// Polylines of more points than Longue the radial pass keeps are thinned in runs of Troncon.
constexpr int64_t Longue = 1 << 18, Troncon = 1024;

// Douglas-Peucker over the `n` points at `v`, the kept ones packed there in place (a kept point
// never moves forward); returns the end of what is kept. A polyline longer than Longue is thinned
// in runs of `troncon` points that share their ends: a run's ranges split at most its depth deep,
// so a ring of a million points that keeps nearly all of them costs ten measures a point, not
// twenty, and the run is all that must be held of it while it comes. Each run's end is kept.
template <int D>
double* garder(double* v, int64_t n, double tolerance, Atelier& atelier, Recherche recherche,
               int64_t troncon) {
    if constexpr (D == 2)
        if (tous_gardes(v, n, tolerance)) return v + n * D;
    atelier.cles.assign(size_t(n), 0);
    uint8_t* cles = atelier.cles.data();
    for (int64_t a = 0; a + 1 < n; a += troncon) {
        const int64_t b = std::min(n - 1, a + troncon);
        douglas_peucker<D>(v + a * D, b - a + 1, tolerance, cles + a, recherche, atelier.memoire);
    }
    double* gardes = v;
    for (int64_t i = 0; i < n; ++i)
        if (cles[i])
            for (int k = 0; k < D; ++k) *gardes++ = v[i * D + k];
    return gardes;
}

// The radial pass writes into `sortie`, and what Douglas-Peucker keeps is packed there: a dense
// ring needs no second copy of its points.
template <int D>
double* Simplifier(const double* debut, const double* fin, double* sortie, double tolerance,
                   Atelier& atelier, Recherche recherche = Recherche::ENVELOPPES) {
    if (copie_simple<D>(debut, fin, tolerance)) return Copier<D>(debut, fin, sortie);
    const int64_t n = (radiale<D>(debut, fin, sortie, tolerance) - sortie) / D;
    return garder<D>(sortie, n, tolerance, atelier, recherche, n > Longue ? Troncon : n);
}

template <int D>
double* Simplifier(const double* debut, const double* fin, double* sortie, double tolerance) {
    Atelier atelier;
    return Simplifier<D>(debut, fin, sortie, tolerance, atelier);
}

}  // namespace

double* SimplifierPolyligne(const double* debut, const double* fin, double* sortie,
                            double tolerance) {
    return Simplifier<2>(debut, fin, sortie, tolerance);
}
double* ReductionRadiale(const double* debut, const double* fin, double* sortie, double tolerance) {
    return radiale<2>(debut, fin, sortie, tolerance);
}
void ApproximationDP(const double* points, int64_t nombreValeurs, double tolerance, uint8_t* cles) {
    douglas_peucker<2>(points, nombreValeurs / 2, tolerance, cles);
}
void approximation_dp_balayee(const double* points, int64_t nombreValeurs, double tolerance,
                              uint8_t* cles) {
    douglas_peucker<2>(points, nombreValeurs / 2, tolerance, cles, Recherche::BALAYAGE);
}
double DistanceSegmentCarree(const double* s0, const double* s1, const double* p) {
    return distance_segment<2>(s0, s1, p);
}

double* SimplifierPoints3D(const double* debut, const double* fin, double* sortie,
                           double tolerance) {
    return Simplifier<3>(debut, fin, sortie, tolerance);
}
double* ReductionRadiale3D(const double* debut, const double* fin, double* sortie,
                           double tolerance) {
    return radiale<3>(debut, fin, sortie, tolerance);
}
void ApproximationDP3D(const double* points, int64_t nombrePoints, double tolerance,
                       uint8_t* cles) {
    douglas_peucker<3>(points, nombrePoints, tolerance, cles);
}
double DistanceSegmentCarree3D(const double* s0, const double* s1, const double* p) {
    return distance_segment<3>(s0, s1, p);
}

void SimplifierPolyligne3D(CChemin& chemin, double tolerance) {
    // Scaled by 10000 so that millimetre data stays far from the rounding of the tests.
    std::vector<double> entree(size_t(chemin.Nombre) * 3);
    for (int32_t i = 0; i < chemin.Nombre; ++i) {
        entree[size_t(i) * 3] = chemin.Points[i].X * 10000;
        entree[size_t(i) * 3 + 1] = chemin.Points[i].Y * 10000;
        entree[size_t(i) * 3 + 2] = chemin.Points[i].Z * 10000;
    }
    std::vector<double> sortie(entree.size());
    const double* fin = SimplifierPoints3D(entree.data(), entree.data() + entree.size(),
                                           sortie.data(), tolerance * 10000);
    const int64_t n = (fin - sortie.data()) / 3;
    chemin.Vider();
    chemin.Reserver(int32_t(n));
    for (int64_t i = 0; i < n; ++i) {
        PointChemin p;
        p.X = sortie[size_t(i) * 3] / 10000;
        p.Y = sortie[size_t(i) * 3 + 1] / 10000;
        p.Z = sortie[size_t(i) * 3 + 2] / 10000;
        p.Premier = i == 0 ? 1 : 0;
        chemin.Ajouter(p);
    }
}

namespace {

// Whether the points share one height, to the bit, that stays finite once scaled.
bool plat(const PointChemin* points, int32_t n) {
    const uint64_t z = std::bit_cast<uint64_t>(points[0].Z);
    if (!std::isfinite(points[0].Z * 10000)) return false;
    for (int32_t i = 1; i < n; ++i)
        if (std::bit_cast<uint64_t>(points[i].Z) != z) return false;
    return true;
}

// The `i`-th point kept of a thinned polyline of D coordinates a point, scaled back (`z`, scaled,
// the height of a polyline thinned in the plane).
PointChemin point_garde(const double* v, int D, int64_t i, double z, int32_t rang,
                        int32_t couleur) {
    PointChemin p;
    p.X = v[size_t(i) * D] / 10000;
    p.Y = v[size_t(i) * D + 1] / 10000;
    p.Z = (D == 3 ? v[size_t(i) * D + 2] : z) / 10000;
    p.Premier = i == 0 ? 1 : 0;
    p.Rang = rang;
    p.Couleur = couleur;
    return p;
}

// Thins one polyline of `n` points, scaled as SimplifierPolyligne3D scales it, and writes
// what it keeps from `sortie` on (which may lie over the points: they are all read first).
// D = 2 for a polyline of one height: measured in the plane, every distance is the same to the
// last bit (the height's differences are all zero), point by point as in space.
template <int D>
PointChemin* amincir(const PointChemin* points, int32_t n, double tolerance, int32_t rang,
                     int32_t couleur, Atelier& atelier, PointChemin* sortie) {
    double* v = atelier.place(size_t(n) * D);
    for (int32_t i = 0; i < n; ++i) {
        v[size_t(i) * D] = points[i].X * 10000;
        v[size_t(i) * D + 1] = points[i].Y * 10000;
        if constexpr (D == 3) v[size_t(i) * D + 2] = points[i].Z * 10000;
    }
    const double z = points[0].Z * 10000;
    const int64_t gardes =
        (Simplifier<D>(v, v + size_t(n) * D, v, tolerance * 10000, atelier, Recherche::BANDES) -
         v) /
        D;
    for (int64_t i = 0; i < gardes; ++i) *sortie++ = point_garde(v, D, i, z, rang, couleur);
    return sortie;
}

}  // namespace

namespace {

// One polyline of `n` points simplified as SimplifierChemin simplifies each of its polylines,
// written from `sortie` on; returns the end of what it wrote.
PointChemin* simplifier_polyligne(const PointChemin* points, int32_t n, double tolerance,
                                  Atelier& atelier, PointChemin* sortie) {
    const int32_t rang = points[n - 1].Rang, couleur = points[n - 1].Couleur;
    if (n <= 2) {
        for (int32_t i = 0; i < n; ++i) {
            PointChemin p = points[i];
            p.Rang = rang;
            p.Couleur = couleur;
            *sortie++ = p;
        }
        return sortie;
    }
    const auto amincir_run = plat(points, n) ? &amincir<2> : &amincir<3>;
    return amincir_run(points, n, tolerance, rang, couleur, atelier, sortie);
}

}  // namespace

void SimplifierChemin(CChemin& chemin, double tolerance) {
    // Each polyline is simplified apart and written back over the path: never longer than it
    // was, it never reaches what is still to be read, and the path needs no second copy.
    // Its coordinates are scaled as SimplifierPolyligne3D scales them, in room shared by all
    // the polylines.
    Atelier atelier;
    PointChemin* points = chemin.Points;
    PointChemin* ecrits = points;
    for (int32_t debut = 0; debut < chemin.Nombre;) {
        int32_t fin = debut + 1;
        while (fin < chemin.Nombre && points[fin].Premier != 1) ++fin;
        ecrits = simplifier_polyligne(points + debut, fin - debut, tolerance, atelier, ecrits);
        debut = fin;
    }
    chemin.Nombre = int32_t(ecrits - points);
}

// The run of the polyline being handed over that the radial pass keeps, its coordinates scaled as
// amincir scales them (X, Y and Z of each point in turn), in room that grows by moving its pages,
// never by copying them: a run holds at most Troncon + 1 points, however long the polyline.
struct SimplificationSuivie::Outils : Atelier {
    double* coordonnees = nullptr;
    size_t place = 0;  // doubles
    double attente[3] =
        {};             // the last point in, kept whatever its distance if it ends the polyline
    double t2 = 0;      // the square of the scaled tolerance
    bool tout = false;  // a tolerance of zero: the radial pass keeps every point
    Outils() = default;
    Outils(const Outils&) = delete;
    Outils& operator=(const Outils&) = delete;
    ~Outils() {
        if (coordonnees) suite::large_pages_free(coordonnees, place * sizeof(double));
    }
    double* agrandir(size_t doubles) {
        if (doubles > place) {
            const size_t nouvelle = std::max({doubles, 2 * place, size_t(3) << 12});
            coordonnees = static_cast<double*>(
                coordonnees ? suite::large_pages_resize(coordonnees, place * sizeof(double),
                                                        nouvelle * sizeof(double))
                            : suite::large_pages_allocate(nouvelle * sizeof(double)));
            place = nouvelle;
        }
        return coordonnees;
    }
    void garder(const double* p, int32_t& n) {
        double* v = agrandir(size_t(n + 1) * 3);
        for (int k = 0; k < 3; ++k) v[size_t(n) * 3 + k] = p[k];
        ++n;
    }
};

SimplificationSuivie::SimplificationSuivie(CChemin& chemin, double tolerance, int32_t plafond)
    : Chemin(chemin), Tolerance(tolerance), Plafond(plafond), Place(std::make_unique<Outils>()) {
    const double t = tolerance * 10000;
    Place->t2 = t * t;
    Place->tout = t == 0;
}

SimplificationSuivie::~SimplificationSuivie() = default;

// The radial pass and Douglas-Peucker run as Simplifier runs them on the whole polyline, a run of
// Troncon + 1 points at a time: the points the radial pass keeps are known as they come (a point
// is measured from the last one kept, and only the polyline's last is kept whatever its
// distance), and each run is thinned alone there too. Its rank and colour, those of its last
// point, are written once it ends.
void SimplificationSuivie::Ajouter(const PointChemin& p) {
    // A point inside a polyline that is not cut, and whose run is not full once it is in: the
    // radial pass alone, what it reads held in locals (a coordinate stored may, for all the
    // compiler knows, change a member).
    if (Entrees >= 2 && p.Premier != 1 && !Coupe && N < (Long ? Troncon : Longue - 1)) {
        Outils& o = *Place;
        double* v = o.coordonnees + size_t(N) * 3;
        const double* attente = o.attente;
        if (o.tout || distance_carree<3>(attente, v - 3) >= o.t2) {
            if (size_t(N + 1) * 3 > o.place) v = o.agrandir(size_t(N + 1) * 3) + size_t(N) * 3;
            v[0] = attente[0];
            v[1] = attente[1];
            v[2] = attente[2];
            ++N;
        }
        o.attente[0] = p.X * 10000;
        o.attente[1] = p.Y * 10000;
        o.attente[2] = p.Z * 10000;
        Rang = p.Rang;
        Couleur = p.Couleur;
        ++Entrees;
        return;
    }
    if (Entrees > 0 && p.Premier == 1) Terminer();
    if (Coupe) return;
    if (Entrees < 2) Premiers[Entrees] = p;
    const double s[3] = {p.X * 10000, p.Y * 10000, p.Z * 10000};
    if (Entrees == 0) {
        Debut = Chemin.Nombre;
        Suite = false;
        Long = false;
        N = 0;
        Place->garder(s, N);
    } else {
        if (Entrees >= 2) {
            // The point before is not the last: the radial pass keeps it or not, in space (the
            // same distance to the bit as in the plane when the heights are equal).
            const double t = Tolerance * 10000;
            const double* reference = Place->coordonnees + size_t(N - 1) * 3;
            if (t == 0 || distance_carree<3>(Place->attente, reference) >= t * t) {
                Place->garder(Place->attente, N);
                // Once the polyline is known to be long, each run as soon as it is in.
                if (N == Longue && !Long) {
                    Long = true;
                    int32_t d = 0;
                    for (; N - d >= Troncon + 1 && !Coupe; d += Troncon)
                        Vider(false, d, Troncon + 1);
                    double* v = Place->coordonnees;
                    if (!Coupe) {
                        std::copy(v + size_t(d) * 3, v + size_t(N) * 3, v);
                        N -= d;
                    }
                } else if (Long && N == Troncon + 1) {
                    Vider(false, 0, N);
                    double* v = Place->coordonnees;
                    if (!Coupe) {
                        std::copy(v + size_t(N - 1) * 3, v + size_t(N) * 3, v);
                        N = 1;
                    }
                }
                if (Coupe) return;
            }
        }
        for (int k = 0; k < 3; ++k) Place->attente[k] = s[k];
    }
    Rang = p.Rang;
    Couleur = p.Couleur;
    ++Entrees;
}

// Thins the `m` points held from `debut` on as a run and writes them to the path, all but the
// last unless it ends the polyline: that one starts the next run, left in its place (what the
// run keeps is packed from its start, and reaches that place only with that very point).
void SimplificationSuivie::Vider(bool dernier, int32_t debut, int32_t m) {
    double* v = Place->coordonnees + size_t(debut) * 3;
    const uint64_t hauteur = std::bit_cast<uint64_t>(v[2]);
    bool plat = std::isfinite(v[2]);
    for (int32_t i = 1; i < m && plat; ++i)
        plat = std::bit_cast<uint64_t>(v[size_t(i) * 3 + 2]) == hauteur;
    // As amincir<2> or amincir<3>: in the plane when every point has the same height.
    const int D = plat ? 2 : 3;
    const double z = v[2];
    if (plat)
        for (int32_t i = 1; i < m; ++i) {
            v[size_t(i) * 2] = v[size_t(i) * 3];
            v[size_t(i) * 2 + 1] = v[size_t(i) * 3 + 1];
        }
    const double t = Tolerance * 10000;
    const int64_t n = t == 0 ? m
                      : plat ? (garder<2>(v, m, t, *Place, Recherche::BANDES, m) - v) / 2
                             : (garder<3>(v, m, t, *Place, Recherche::BANDES, m) - v) / 3;
    const int64_t ecrits = dernier ? n : n - 1;
    // A polyline that would take the path past its ceiling is left out, and all that follows.
    if (ecrits > int64_t(Plafond) - Chemin.Nombre) {
        Chemin.Nombre = Debut;
        Coupe = true;
        N = 0;
        return;
    }
    for (int64_t i = 0; i < ecrits; ++i) {
        PointChemin p = point_garde(v, D, i, z, Rang, Couleur);
        p.Premier = i == 0 && !Suite ? 1 : 0;
        Chemin.Ajouter(p);
    }
    Suite = true;
}

void SimplificationSuivie::AjouterGarde(const PointChemin& p) {
    if (p.Premier == 1) {
        Terminer();
        Debut = Chemin.Nombre;
    }
    if (Coupe) return;
    if (Chemin.Nombre >= Plafond) {
        Chemin.Nombre = Debut;
        Coupe = true;
        return;
    }
    Chemin.Ajouter(p);
}

void SimplificationSuivie::Terminer() {
    if (Entrees == 0 || Coupe) {
        Entrees = 0;
        return;
    }
    const int32_t avant = Debut;
    if (Entrees <= 2) {
        for (int32_t i = 0; i < Entrees; ++i) {
            PointChemin p = Premiers[i];
            p.Rang = Rang;
            p.Couleur = Couleur;
            Chemin.Ajouter(p);
        }
        if (Chemin.Nombre > Plafond) {
            Chemin.Nombre = avant;
            Coupe = true;
        }
    } else {
        Place->garder(Place->attente, N);
        // A long polyline's last run; a short one whole.
        Vider(true, 0, N);
        if (!Coupe)
            for (int32_t i = avant; i < Chemin.Nombre; ++i) {
                Chemin.Points[i].Rang = Rang;
                Chemin.Points[i].Couleur = Couleur;
            }
    }
    Entrees = 0;
    N = 0;
}
