// Input that no drawing should hold, but a host can send: nothing here may crash,
// hang or exhaust memory.
#include <gtest/gtest.h>

#include <suite/host.hpp>

#include <cmath>
#include <limits>

#include "mervelt/carving.hpp"
#include "mervelt/engrenage.hpp"
#include "mervelt/geometrie_controle.hpp"
#include "mervelt/simplification.hpp"
#include "mervelt/triangulation.hpp"
#include "outils.hpp"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The four lists and the triangles are declared before `g`, which is built from them, so they
// exist when `g` is constructed. `hote` is declared before `portee`, which is built from it, so
// `portee` is destroyed first.
struct Hostile : ::testing::Test {
    CChemin s, i, e, x;
    CTriangles t;
    GeometrieControle g{s, i, e, x, t};
    suite::HeadlessHost hote;
    suite::ScopedHost portee{hote};

    // Runs every geometry method on a copy of the current segments. With `borne`, every
    // point each one leaves in the lists must be a number within `borne` of the input's
    // box (the widest offset and its corners stay within that; the medial axis, within the
    // margin its diagram keeps around the drawing).
    void tout_essayer(double borne = -1) {
        // Each method rewrites `s`, so the input is copied once here, and `remettre` restores `s`
        // from this copy before every method.
        CChemin original;
        original.Copier(s);
        // The box starts inverted at ±infinity so the first point sets it. `std::min` and
        // `std::max` keep the current value when compared with NaN, so a NaN point leaves the box
        // unchanged, while an infinite one widens it to infinity.
        double x0 = Inf, y0 = Inf, x1 = -Inf, y1 = -Inf;
        for (int32_t k = 0; k < original.Nombre; ++k) {
            x0 = std::min(x0, original.Points[k].X), x1 = std::max(x1, original.Points[k].X);
            y0 = std::min(y0, original.Points[k].Y), y1 = std::max(y1, original.Points[k].Y);
        }
        // A negative bound means no check. Otherwise every point of all four lists must be finite
        // and inside the box widened by the bound. An ASSERT here only leaves this lambda, so
        // callers test `HasFatalFailure()` themselves.
        auto verifier = [&](const char* quoi, double borne) {
            if (borne < 0) return;
            for (const CChemin* c : {&s, &i, &e, &x})
                for (int32_t k = 0; k < c->Nombre; ++k) {
                    const PointChemin& p = c->Points[k];
                    ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << quoi;
                    ASSERT_TRUE(p.X >= x0 - borne && p.X <= x1 + borne && p.Y >= y0 - borne &&
                                p.Y <= y1 + borne)
                        << quoi << ": (" << p.X << ", " << p.Y << ")";
                }
        };
        // The result lists are emptied as well, so each method is judged only on what it leaves
        // itself.
        auto remettre = [&] {
            s.Copier(original);
            i.Vider(), e.Vider(), x.Vider();
        };
        // The methods print their progress: kept out of the test's report.
        auto faire = [&](const char* quoi, auto methode, double marge = 0) {
            remettre();
            testing::internal::CaptureStdout();
            methode();
            testing::internal::GetCapturedStdout();
            // With no test bound, the check stays off. Otherwise the larger of the test bound and
            // the method's own margin applies: `tout_essayer(3)` checks the medial axis against
            // max(3, its margin).
            verifier(quoi, borne < 0 ? borne : std::max(borne, marge));
        };
        faire("triangulation", [&] { g.Trianguler(); });
        faire(
            "medial axis", [&] { g.Mediane(0.01f); }, CCarving::Marge / CCarving::Echelle + 1e-9);
        faire("outline -1", [&] { g.Detourage(-1, 0.5f, 1, 2); });
        faire("outline +1", [&] { g.Detourage(1, 0.5f, 0, 2); });
        faire("offset +0.5", [&] { g.Offset(0.5f, 0, 1, 2); });
        faire("offset -0.5", [&] { g.Offset(-0.5f, 1, 2, 2); });
        // The four boolean operations run one by one through pointers to members, all reported
        // under one label.
        for (auto op : {&GeometrieControle::Union, &GeometrieControle::Difference,
                        &GeometrieControle::Intersection, &GeometrieControle::Xor})
            faire("boolean", [&] { (g.*op)(); });
        faire("simplification", [&] { g.Simplifier(0.1f); });
        faire("optimisation", [&] { g.Optimisation(); });
    }
};

// On empty lists, triangulation, simplification and optimisation report 0 items. Offset and xor
// refuse with -1, and the medial axis leaves `i` empty.
TEST_F(Hostile, EmptyLists) {
    tout_essayer();
    EXPECT_EQ(g.Trianguler(), 0);
    EXPECT_EQ(g.Simplifier(1), 0);
    EXPECT_EQ(g.Optimisation(), 0);
    EXPECT_EQ(g.Offset(1, 1, 0, 2), -1);
    EXPECT_EQ(g.Xor(), -1);
    g.Mediane(1);
    EXPECT_EQ(i.Nombre, 0);
}

// The bad value sits in the middle of a closed polyline of five points plus its closing point,
// that is six points, next to a normal square. The refused union must leave those six points
// untouched.
TEST_F(Hostile, PointsThatAreNotNumbersOrInfinite) {
    for (double v : {NaN, Inf, -Inf}) {
        s.Vider();
        Polyligne(s, {{0, 0}, {10, 0}, {v, 5}, {10, 10}, {0, 10}}, true);
        Carre(s, 20, 20, 30, 30);
        tout_essayer();
        s.Vider();
        Polyligne(s, {{0, 0}, {10, 0}, {v, 5}, {10, 10}, {0, 10}}, true);
        EXPECT_EQ(g.Union(), -1);  // no integer can stand for such a point
        EXPECT_EQ(s.Nombre, 6);
    }
}

// A square of side 1e9 has a perimeter of 4e9. Cut every 0.01, that gives 4e11 points, so the
// outline is refused before anything is written to `i`. A huge or infinite distance is refused on
// a small square.
TEST_F(Hostile, HugeCoordinatesAndResultsAreRefused) {
    Carre(s, 0, 0, 1e14, 1e14);
    EXPECT_EQ(g.Detourage(-1, 1, 0, 2), -1);
    s.Vider();
    Carre(s, 0, 0, 1e9, 1e9);  // fits, but cut every 0.01 mm it would be 4e11 points
    EXPECT_EQ(g.Detourage(-1, 0.01f, 0, 2), -1);
    EXPECT_EQ(i.Nombre, 0);
    s.Vider();
    Carre(s, 0, 0, 10, 10);
    EXPECT_EQ(g.Offset(1e30f, 1, 1, 2), -1);
    EXPECT_EQ(s.Nombre, 5);  // a refused offset leaves the segments alone
    EXPECT_EQ(g.Detourage(std::numeric_limits<float>::infinity(), 1, 1, 2), -1);
    tout_essayer();
    s.Vider();
    Carre(s, -1e12, -1e12, 1e12, 1e12);
    tout_essayer();
}

// Each shape is closed and gets two identical squares laid across it, so overlaps and duplicate
// rings come on top of the shape's own flaw.
TEST_F(Hostile, SelfIntersectionsOverlapsAndRepeatedPoints) {
    const std::initializer_list<std::pair<double, double>> formes[] = {
        {{0, 0}, {10, 10}, {10, 0}, {0, 10}},                             // bow tie
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}},  // runs twice round
        {{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}},   // repeated points
        {{0, 0}, {10, 0}, {5, 0}, {5, 10}},                               // folds back on itself
        {{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}},             // touches itself
        {{3, 3}},                                                         // a single point
        {{0, 0}, {1e-9, 0}, {0, 1e-9}},                                   // below every resolution
    };
    for (const auto& f : formes) {
        s.Vider();
        Polyligne(s, f, true);
        Carre(s, 2, 2, 4, 4);  // a hole across the self-crossing
        Carre(s, 2, 2, 4, 4);  // and its twin
        SCOPED_TRACE(&f - formes);
        // Every point left in the lists must stay within 3 of the input's box. Stopping at the
        // first fatal failure keeps one shape's breakage from flooding the report.
        tout_essayer(3);
        if (HasFatalFailure()) return;
    }
    // The shapes with an area still have one, grown by an offset.
    for (size_t k = 0; k < 5; ++k) {
        s.Vider();
        Polyligne(s, formes[k], true);
        testing::internal::CaptureStdout();
        const int32_t n = g.Offset(0.5f, 0, 1, 2);
        testing::internal::GetCapturedStdout();
        EXPECT_GT(n, 3) << "shape " << k;
        EXPECT_EQ(n, s.Nombre) << "shape " << k;
    }
}

// Under the expected count, the 400 rings pair into 200 bands. Each band has 8 corners around one
// hole, giving 8 triangles, so 200 × 8 = 1600.
TEST_F(Hostile, ManyNestedRingsAndLongCurves) {
    // Deep nesting: each ring inside the previous one.
    for (int k = 0; k < 400; ++k) Carre(s, k, k, 2000 - k, 2000 - k);
    testing::internal::CaptureStdout();
    EXPECT_EQ(g.Trianguler(), 400 / 2 * 8);
    testing::internal::GetCapturedStdout();
    g.Mediane(0.01f);
    EXPECT_GT(i.Nombre, 0);

    s.Vider();
    // The ring has n + 1 points, the last one back on the first. Odd points stand 0.3 outward, so
    // the edge zigzags at every point.
    const int n = 20000;
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * M_PI * k / n;
        s.Ajouter(Pt(100 * std::cos(a) + (k % 2) * 0.3, 100 * std::sin(a), 0, k == 0));
    }
    CChemin cercle;
    cercle.Copier(s);
    testing::internal::CaptureStdout();
    EXPECT_GT(g.Trianguler(), n - 10);
    testing::internal::GetCapturedStdout();
    g.Mediane(0.1f);
    EXPECT_GT(i.Nombre, 0);
    s.Vider();
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * M_PI * k / n;
        s.Ajouter(Pt(100 * std::cos(a), 100 * std::sin(a), 0, k == 0));
    }
    EXPECT_GT(g.Detourage(-2, 0.5f, 1, 2), 0);
    s.Copier(cercle);
    // The 0.3 ruffle is below the 0.5 tolerance, so far fewer than a tenth of the points should
    // survive.
    EXPECT_LT(g.Simplifier(0.5f), n / 10);
}

// Each piece is 0.5 long and starts 0.5 past the previous one's end, with 317 pieces per row, so
// no piece can join another. The point counts must come out unchanged.
TEST_F(Hostile, ManyLoosePiecesChainQuickly) {
    for (int k = 0; k < 100000; ++k)
        Polyligne(s,
                  {{double(k % 317), double(k / 317)}, {double(k % 317) + 0.5, double(k / 317)}});
    g.Optimisation();
    EXPECT_EQ(s.Nombre, 200000);
    // Every piece ends on the same point.
    s.Vider();
    // 5000 pieces share their end point at the origin. Only the count is checked, and it must stay
    // at 10000 points.
    for (int k = 0; k < 5000; ++k) Polyligne(s, {{double(k), 1}, {0, 0}});
    g.Optimisation();
    EXPECT_EQ(s.Nombre, 10000);
}

// Each case spoils one parameter of an otherwise default set. Building the contour must return,
// with fewer than 20 million points.
TEST(HostileEngrenage, ValuesTheDialogNeverLetsThrough) {
    struct Cas {
        const char* nom;
        void (*regler)(ParametresEngrenage&);
    };
    const Cas cas[] = {
        {"module NaN", [](ParametresEngrenage& p) { p.Module = NaN; }},
        {"module 0", [](ParametresEngrenage& p) { p.Module = 0; }},
        {"teeth 1e9", [](ParametresEngrenage& p) { p.NombreDents = 1000000000; }},
        {"teeth -5", [](ParametresEngrenage& p) { p.NombreDents = -5; }},
        {"limit -3", [](ParametresEngrenage& p) { p.LimiteNombreDents = -3; }},
        {"pressure 90", [](ParametresEngrenage& p) { p.AnglePression = 90; }},
        {"ratchet undercut 1e30",
         [](ParametresEngrenage& p) {
             p.ChkCliquet = 1;
             p.AngleRetrait = 1e30f;
         }},
        {"ratchet teeth 2e9",
         [](ParametresEngrenage& p) {
             p.ChkCliquet = 1;
             p.NombreCliquets = 2000000000;
         }},
        {"ratchet NaN",
         [](ParametresEngrenage& p) {
             p.ChkCliquet = 1;
             p.DiametreExterieurCliquet = NAN;
         }},
        {"spokes 1e9", [](ParametresEngrenage& p) { p.NombreRayons = 1000000000; }},
        {"spoke share 1e9", [](ParametresEngrenage& p) { p.ProportionRayon = 1e9; }},
        {"one spoke half",
         [](ParametresEngrenage& p) {
             p.NombreRayons = 1;
             p.ProportionRayon = 50;
         }},
        {"bore NaN",
         [](ParametresEngrenage& p) {
             p.DiametreAlesage = NaN;
             p.LargeurClavette = 3;
             p.EpaisseurClavette = 1;
         }},
        {"keyway Inf",
         [](ParametresEngrenage& p) {
             p.LargeurClavette = 1;
             p.EpaisseurClavette = Inf;
         }},
        {"hub Inf", [](ParametresEngrenage& p) { p.DiametreMoyeu = Inf; }},
    };
    for (const Cas& c : cas) {
        ParametresEngrenage p;
        c.regler(p);
        CListeVecteurs liste;
        CChemin contour;
        std::optional<double> largeur;
        construire_contour_engrenage(p, liste, contour, largeur);
        EXPECT_LT(contour.Nombre, 20000000) << c.nom;
    }
}

// `sortie` holds 8 doubles, more than any case below writes. Results are measured in doubles from
// its start.
TEST(HostileSimplification, DegenerateArrays) {
    double sortie[8];
    const double un[2] = {1, 2};
    EXPECT_EQ(SimplifierPolyligne(un, un + 2, sortie, 1) - sortie, 2);
    EXPECT_EQ(SimplifierPolyligne(un, un, sortie, 1) - sortie, 0);
    const double nan[6] = {0, 0, NaN, NaN, 2, 0};
    EXPECT_EQ(SimplifierPolyligne(nan, nan + 6, sortie, NaN) - sortie, 4);
    EXPECT_EQ(SimplifierPoints3D(nan, nan + 6, sortie, 1) - sortie, 6);
}

}  // namespace
