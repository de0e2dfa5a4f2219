// Curves of every kind a DXF drawing gives as chords (circles near and far from the origin, an
// arc, ellipses, bulges, a cubic SPLINE, a rational one that is a quarter circle, glyphs), each
// in a drawing of its own with the distance from a point to its exact curve, worked out apart
// from the converter: for the tests that check that what a reader keeps lies on the curve.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dessins_travail.hpp"
#include "dxfpath/contours.hpp"

namespace courbes_exactes {

struct Courbe {
    const char* nom;
    std::string dxf;  // a drawing in millimetres holding only this curve
    std::function<double(double x, double y)> distance;
    bool texte = false;  // glyphs: their corners may be cut by the minimum-distance rule
};

// The distance from (x, y) to the curve t -> f(t), t from t0 to t1: the nearest of its samples,
// then the nearest point about it by golden section.
template <class F>
double distance_parametree(const F& f, double t0, double t1, double x, double y,
                           int samples = 800) {
    auto d2 = [&](double t) {
        const auto [px, py] = f(t);
        return (px - x) * (px - x) + (py - y) * (py - y);
    };
    int meilleur = 0;
    double dm = HUGE_VAL;
    for (int i = 0; i <= samples; ++i) {
        const double d = d2(t0 + (t1 - t0) * i / samples);
        if (d < dm) dm = d, meilleur = i;
    }
    double a = t0 + (t1 - t0) * std::max(meilleur - 1, 0) / samples;
    double b = t0 + (t1 - t0) * std::min(meilleur + 1, samples) / samples;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int k = 0; k < 80; ++k) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        if (d2(c) < d2(d))
            b = d;
        else
            a = c;
    }
    return std::sqrt(std::min(dm, d2((a + b) / 2)));
}

// Point of a B-spline of degree p (rational with weights w) at u, by de Boor in double precision.
inline std::pair<double, double> de_boor(const std::vector<double>& K,
                                         const std::vector<std::pair<double, double>>& P,
                                         const std::vector<double>& w, int p, double u) {
    const int n = static_cast<int>(P.size());
    int k = p;
    while (k < n - 1 && u >= K[k + 1]) ++k;
    std::vector<double> X(p + 1), Y(p + 1), W(p + 1);
    for (int j = 0; j <= p; ++j) {
        W[j] = w[k - p + j];
        X[j] = P[k - p + j].first * W[j];
        Y[j] = P[k - p + j].second * W[j];
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const int i = k - p + j;
            const double a = (u - K[i]) / (K[i + p + 1 - r] - K[i]);
            X[j] = (1 - a) * X[j - 1] + a * X[j];
            Y[j] = (1 - a) * Y[j - 1] + a * Y[j];
            W[j] = (1 - a) * W[j - 1] + a * W[j];
        }
    return {X[p] / W[p], Y[p] / W[p]};
}

inline std::string dessin(const std::function<void(dessins_travail::Ecrivain&)>& entite) {
    dessins_travail::Ecrivain e;
    dessins_travail::debut(e);
    entite(e);
    return dessins_travail::fin(e);
}

inline Courbe cercle(const char* nom, double cx, double cy, double r) {
    return {nom, dessin([=](dessins_travail::Ecrivain& e) {
                e.g(0, "CIRCLE");
                e.g(8, "0");
                e.xyz(10, cx, cy);
                e.r(40, r);
            }),
            [=](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - r); }};
}

// Circles near and far from the origin, an arc, a partial and a turned ellipse, a closed
// polyline of bulges either way, a cubic spline, a rational quadratic spline drawing a quarter
// circle, and a TEXT.
inline std::vector<Courbe> courbes() {
    using dessins_travail::Ecrivain;
    constexpr double pi = 3.141592653589793;
    std::vector<Courbe> c;
    c.push_back(cercle("cercle", 10, 20, 7));
    c.push_back(cercle("grand_cercle", -3000, 500, 1200));
    c.push_back(cercle("cercle_lointain", 250000, -90000, 35));
    c.push_back({"arc", dessin([](Ecrivain& e) {
                     e.g(0, "ARC");
                     e.g(8, "0");
                     e.xyz(10, 50, 50);
                     e.r(40, 30);
                     e.r(50, 20);
                     e.r(51, 250);
                 }),
                 [](double x, double y) { return std::fabs(std::hypot(x - 50, y - 50) - 30); }});
    // Major axis (40, 15), ratio 0.4, parameters 0.3 to 5.5.
    {
        const double a = std::hypot(40, 15), ux = 40 / a, uy = 15 / a, b = 0.4 * a;
        auto f = [=](double t) {
            return std::pair{100 + a * std::cos(t) * ux - b * std::sin(t) * uy,
                             a * std::cos(t) * uy + b * std::sin(t) * ux};
        };
        c.push_back({"ellipse", dessin([](Ecrivain& e) {
                         e.g(0, "ELLIPSE");
                         e.g(8, "0");
                         e.xyz(10, 100, 0);
                         e.xyz(11, 40, 15);
                         e.r(40, 0.4);
                         e.r(41, 0.3);
                         e.r(42, 5.5);
                     }),
                     [=](double x, double y) { return distance_parametree(f, 0.3, 5.5, x, y); }});
    }
    {
        auto f = [](double t) {
            return std::pair{-0.7 * 60 * std::sin(t), -100 + 60 * std::cos(t)};
        };
        c.push_back({"ellipse_entiere", dessin([](Ecrivain& e) {
                         e.g(0, "ELLIPSE");
                         e.g(8, "0");
                         e.xyz(10, 0, -100);
                         e.xyz(11, 0, 60);
                         e.r(40, 0.7);
                         e.r(41, 0);
                         e.r(42, 2 * pi);
                     }),
                     [=](double x, double y) { return distance_parametree(f, 0, 2 * pi, x, y); }});
    }
    // A closed polyline of three bulged segments: each an arc through its ends.
    {
        const std::vector<std::pair<double, double>> s = {{0, 0}, {20, 0}, {20, 20}};
        const std::vector<double> bulges = {0.5, -0.9, 0.3};
        c.push_back({"renflements", dessin([=](Ecrivain& e) {
                         e.g(0, "LWPOLYLINE");
                         e.g(8, "0");
                         e.g(90, 3);
                         e.g(70, 1);
                         for (size_t i = 0; i < s.size(); ++i) {
                             e.r(10, s[i].first);
                             e.r(20, s[i].second);
                             e.r(42, bulges[i]);
                         }
                     }),
                     [=](double x, double y) {
                         double d = HUGE_VAL;
                         for (size_t i = 0; i < s.size(); ++i) {
                             const auto [fx, fy] = s[i];
                             const auto [gx, gy] = s[(i + 1) % s.size()];
                             const double corde = std::hypot(gx - fx, gy - fy);
                             const double theta = 4 * std::atan(bulges[i]);
                             const double r = corde / (2 * std::sin(theta / 2));
                             // The centre lies on the chord's bisector, r cos(theta / 2) from it,
                             // on the left of the chord for a positive bulge.
                             const double h = r * std::cos(theta / 2);
                             const double mx = (fx + gx) / 2, my = (fy + gy) / 2;
                             const double nx = -(gy - fy) / corde, ny = (gx - fx) / corde;
                             d = std::min(
                                 d, std::fabs(std::hypot(x - (mx + h * nx), y - (my + h * ny)) -
                                              std::fabs(r)));
                         }
                         return d;
                     }});
    }
    // A cubic spline of 8 control points on a clamped uniform knot vector.
    {
        const std::vector<std::pair<double, double>> P = {
            {0, 0}, {30, 40}, {60, -20}, {90, 50}, {120, 0}, {150, 80}, {180, -30}, {210, 10}};
        std::vector<double> K;
        for (int i = 0; i < 12; ++i) K.push_back(i <= 3 ? 0 : i >= 8 ? 5 : i - 3);
        const std::vector<double> w(P.size(), 1.0);
        c.push_back({"spline", dessin([=](Ecrivain& e) { dessins_travail::spline(e, 3, P); }),
                     [=](double x, double y) {
                         return distance_parametree(
                             [&](double u) { return de_boor(K, P, w, 3, u); }, 0, 5, x, y);
                     }});
    }
    // A rational quadratic spline whose curve is a quarter of the circle of radius 80.
    c.push_back({"spline_rationnelle", dessin([](Ecrivain& e) {
                     e.g(0, "SPLINE");
                     e.g(8, "0");
                     e.g(70, 12);
                     e.g(71, 2);
                     e.g(72, 6);
                     e.g(73, 3);
                     e.g(74, 0);
                     for (double k : {0, 0, 0, 1, 1, 1}) e.r(40, k);
                     for (const char* w : {"1", "0.7071067811865476", "1"}) e.g(41, w);
                     e.xyz(10, 80, 0);
                     e.xyz(10, 80, 80);
                     e.xyz(10, 0, 80);
                 }),
                 [](double x, double y) { return std::fabs(std::hypot(x, y) - 80); }});
    // A TEXT 10 high at (200, 200): its glyphs' outline placed as the converter places it (the
    // ink's box from the origin, scaled to the height, then moved to its point), each piece a
    // line or a cubic Bezier.
    {
        CheminGraphique g;
        g.ajouter_chaine(U"Sg8", "Arial", 50.0f, 0, 0);
        g.echelonner(1, -1);
        float bx = 0, by = 0, bw = 0, bh = 1;
        g.Bornes(bx, by, bw, bh);
        const double s = 10.0 / bh;
        std::vector<std::array<std::pair<double, double>, 4>> pieces;
        auto placer = [&](const CheminGraphique::Sommet& p) {
            return std::pair{200 + (p.X - bx) * s, 200 + (p.Y - by) * s};
        };
        std::pair<double, double> premier{}, dernier{};
        const int n = g.nombre_points();
        for (int i = 0; i < n; ++i) {
            const uint8_t t = g.Types[i] & 0x0F;
            const auto q = placer(g.Points[i]);
            if (t == CheminGraphique::DEBUT) {
                if (i > 0) pieces.push_back({dernier, dernier, premier, premier});
                premier = dernier = q;
            } else if (t == CheminGraphique::LIGNE) {
                pieces.push_back({dernier, dernier, q, q});
                dernier = q;
            } else if (t == CheminGraphique::BEZIER && i + 2 < n) {
                const auto r = placer(g.Points[i + 1]), u = placer(g.Points[i + 2]);
                pieces.push_back({dernier, q, r, u});
                dernier = u;
                i += 2;
            }
        }
        pieces.push_back({dernier, dernier, premier, premier});
        c.push_back(
            {"texte", dessin([](Ecrivain& e) {
                 e.g(0, "TEXT");
                 e.g(8, "0");
                 e.xyz(10, 200, 200);
                 e.r(40, 10);
                 e.g(1, "Sg8");
             }),
             [pieces](double x, double y) {
                 double d = HUGE_VAL;
                 for (const auto& k : pieces) {
                     auto f = [&k](double t) {
                         const double u = 1 - t, a = u * u * u, b = 3 * u * u * t,
                                      c = 3 * u * t * t, e = t * t * t;
                         return std::pair{
                             a * k[0].first + b * k[1].first + c * k[2].first + e * k[3].first,
                             a * k[0].second + b * k[1].second + c * k[2].second + e * k[3].second};
                     };
                     d = std::min(d, distance_parametree(f, 0, 1, x, y, 40));
                 }
                 return d;
             },
             true});
    }
    return c;
}

}  // namespace courbes_exactes
