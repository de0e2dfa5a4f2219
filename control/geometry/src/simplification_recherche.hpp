#pragma once
// The searches that find a long range's farthest point without measuring every point between its
// ends: through convex hulls of runs (Enveloppes), and through thin runs (Bandes).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "mervelt/blocs.hpp"
#include "simplification_mesures.hpp"

namespace simplification_detail {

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

}  // namespace simplification_detail
