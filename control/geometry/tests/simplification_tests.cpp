#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "mervelt/geometrie_controle.hpp"
#include "mervelt/simplification.hpp"
#include "mervelt/triangulation.hpp"
#include "outils.hpp"

namespace {

std::vector<double> Plan(std::vector<double> entree, double tolerance) {
    std::vector<double> sortie(entree.size());
    const double* fin =
        SimplifierPolyligne(entree.data(), entree.data() + entree.size(), sortie.data(), tolerance);
    sortie.resize(size_t(fin - sortie.data()));
    return sortie;
}

// The same thinning done in place, as the gear finishing does it.
std::vector<double> SurPlace(std::vector<double> v, double tolerance) {
    v.resize(
        size_t(SimplifierPolyligne(v.data(), v.data() + v.size(), v.data(), tolerance) - v.data()));
    return v;
}

std::vector<uint8_t> cles_balayees(const std::vector<double>& p, double tolerance) {
    std::vector<uint8_t> cles(p.size() / 2, 0);
    approximation_dp_balayee(p.data(), int64_t(p.size()), tolerance, cles.data());
    return cles;
}

// Long polylines are searched through hulls of point runs; they must keep the keys that
// measuring every point gives.
TEST(ApproximationDP, LongPolylinesKeepThePointsOfThePlainSearch) {
    std::vector<std::vector<double>> lignes(3);
    // A ring of hooked ratchet teeth (the range splits one tooth at a time), closed on itself.
    for (int k = 0; k < 300; ++k)
        for (int i = 0; i < 100; ++i) {
            const double r = std::cos(i * std::numbers::pi / 200) * 10000 + 50000,
                         t = (k + i / 100.0) * 2 * std::numbers::pi / 300;
            lignes[0].insert(lignes[0].end(), {r * std::cos(t), r * std::sin(t)});
        }
    lignes[0].insert(lignes[0].end(), {60000, 0});
    // A circle (every point on the hull) and a zigzag with many equal distances.
    for (int i = 0; i < 20000; ++i) {
        const double t = i * 2 * std::numbers::pi / 20000;
        lignes[1].insert(lignes[1].end(), {50000 * std::cos(t), 50000 * std::sin(t)});
        lignes[2].insert(lignes[2].end(), {double(i), double((i % 7) * 3 - (i / 100) % 5)});
    }
    for (size_t c = 0; c < lignes.size(); ++c) {
        for (double tolerance : {1.0, 10.0, 2000.0}) {
            std::vector<uint8_t> cles(lignes[c].size() / 2, 0);
            ApproximationDP(lignes[c].data(), int64_t(lignes[c].size()), tolerance, cles.data());
            EXPECT_EQ(cles, cles_balayees(lignes[c], tolerance))
                << "polyline " << c << ", tolerance " << tolerance;
            EXPECT_EQ(SurPlace(lignes[c], tolerance), Plan(lignes[c], tolerance))
                << "polyline " << c << ", tolerance " << tolerance;
        }
    }
}

// Short ranges are scanned without jumps, every candidate distance computed and the right one
// picked: that must keep what the plain measure keeps, ties to the later point included. Arcs of a
// large circle whose coordinates are rounded to single precision, as a drawing's are (a noisy run
// split down to ranges of a few points), zigzags of many equal distances, ranges of every length
// from 3 to 40 points, and a point that is no number.
TEST(ApproximationDP, RangesScannedWithoutJumpsKeepThePointsOfThePlainSearch) {
    std::vector<std::vector<double>> lignes;
    for (const double rayon : {1e6, 2e3}) {
        std::vector<double> v;
        for (int i = 0; i < 6000; ++i) {
            const double t = i * 1e-5;
            v.insert(v.end(), {double(float(rayon * std::cos(t))) * 10000,
                               double(float(rayon * std::sin(t))) * 10000});
        }
        lignes.push_back(std::move(v));
    }
    for (int periode = 3; periode <= 40; ++periode) {
        std::vector<double> v;
        for (int i = 0; i < 500; ++i)
            v.insert(v.end(), {double(i), double((i % periode) % 3 == 1 ? 5 : (i / periode) % 2)});
        lignes.push_back(std::move(v));
    }
    lignes.push_back(
        {0, 0, 1, 3, 2, 0, 3, std::nan(""), 4, 0, 5, 3, 6, 0, 7, 3, 8, 0, 9, 3, 10, 0});
    for (size_t c = 0; c < lignes.size(); ++c) {
        const std::vector<double>& l = lignes[c];
        for (double tolerance : {0.5, 1.0, 4.0, 2000.0}) {
            std::vector<uint8_t> cles(l.size() / 2, 0);
            ApproximationDP(l.data(), int64_t(l.size()), tolerance, cles.data());
            EXPECT_EQ(cles, cles_balayees(l, tolerance))
                << "polyline " << c << ", tolerance " << tolerance;
        }
    }
}

// Closed or open curves sampled more finely than the tolerance keep every point, found without
// splitting range after range; what they keep must be what the plain search keeps, on those
// curves and on ones whose every point stands off its neighbours' line without being convex.
TEST(SimplifierPolyligne, CurvesThatKeepEveryPointKeepThePointsOfThePlainSearch) {
    using std::numbers::pi;
    struct Cas {
        const char* nom;
        std::vector<double> v;
    };
    std::vector<Cas> cas;
    auto courbe = [&](const char* nom, int n, auto point) {
        Cas c{nom, {}};
        for (int i = 0; i <= n; ++i) {
            const auto [x, y] = point(double(i) / n);
            c.v.insert(c.v.end(), {x, y});
        }
        cas.push_back(std::move(c));
    };
    courbe("circle", 1000, [](double t) {
        return std::pair(1e7 * std::cos(2 * pi * t), 1e7 * std::sin(2 * pi * t));
    });
    courbe("arc far off", 1000, [](double t) {
        return std::pair(4e9 + 2e5 * std::cos(2 * t), -3e9 + 2e5 * std::sin(2 * t));
    });
    courbe("ellipse, clockwise", 1000, [](double t) {
        return std::pair(3e6 * std::cos(2 * pi * t), 2e5 * std::sin(-2 * pi * t));
    });
    // Twice round, and nine tenths of a turn that closes in on itself.
    courbe("twice round", 60, [](double t) {
        return std::pair((1000 + 40 * t) * std::cos(4 * pi * t),
                         (1000 + 40 * t) * std::sin(4 * pi * t));
    });
    courbe("spiral", 40, [](double t) {
        return std::pair((1000 - 900 * t) * std::cos(1.8 * pi * t),
                         (1000 - 900 * t) * std::sin(1.8 * pi * t));
    });
    // A star of ten points drawn three times round, squashed into a strip.
    courbe("star", 10, [](double t) {
        const double a = 2 * pi * 3 * double(std::lround(t * 10)) / 10 + 0.1;
        return std::pair(t == 1 ? 1000 * std::cos(0.1) : 1000 * std::cos(a),
                         t == 1 ? 0.3 * std::sin(0.1) : 0.3 * std::sin(a));
    });
    // Once round, but turning left and right in turn.
    courbe("zigzag", 12, [](double t) {
        const int k = int(std::lround(t * 12));
        return std::pair(k == 0 || k == 12 ? 0.25 : (k % 2) * 0.5, 10.0 * k);
    });
    for (const Cas& c : cas) {
        for (double tolerance : {0.3, 1.0, 30.0, 200.0}) {
            std::vector<double> r(c.v.size()), attendu;
            r.resize(
                size_t(ReductionRadiale(c.v.data(), c.v.data() + c.v.size(), r.data(), tolerance) -
                       r.data()));
            const std::vector<uint8_t> cles = cles_balayees(r, tolerance);
            for (size_t i = 0; i < cles.size(); ++i)
                if (cles[i]) attendu.insert(attendu.end(), {r[2 * i], r[2 * i + 1]});
            EXPECT_EQ(SurPlace(c.v, tolerance), attendu) << c.nom << ", tolerance " << tolerance;
        }
    }
}

TEST(SimplifierPolyligne, TableOfCases) {
    struct Cas {
        std::vector<double> entree;
        double tolerance;
        std::vector<double> attendu;
    };
    const Cas cas[] = {
        {{0, 0, 5, 5}, 100, {0, 0, 5, 5}},                    // two points stay
        {{0, 0, 1, 0.3, 2, 0}, 0, {0, 0, 1, 0.3, 2, 0}},      // tolerance 0 copies
        {{0, 0, 1, 0, 2, 0}, 0.5, {0, 0, 2, 0}},              // collinear
        {{0, 0, 1, 1, 2, 0}, 0.5, {0, 0, 1, 1, 2, 0}},        // 1 from the chord
        {{0, 0, 1, 1, 2, 0}, 1.5, {0, 0, 2, 0}},              // radial pass drops it
        {{0, 0, 1, 1, 2, 0, 3}, 0.5, {0, 0, 1, 1, 2, 0, 3}},  // odd count copies
        {{0, 0, 1, 1, 2, 1, 3, 0}, 0.9, {0, 0, 2, 1, 3, 0}},  // equal distances: the later splits
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(Plan(c.entree, c.tolerance), c.attendu);
        EXPECT_EQ(SurPlace(c.entree, c.tolerance), c.attendu);
    }
}

TEST(SimplifierPolyligne, BoundaryDistancesAtTheTolerance) {
    // Exactly the tolerance from the chord: dropped by Douglas-Peucker (only more keeps).
    EXPECT_EQ(Plan({0, 0, 2, 1, 4, 0}, 1), (std::vector<double>{0, 0, 4, 0}));
    // Exactly the tolerance from the last kept point: kept by the radial pass.
    std::vector<double> r(6);
    const std::vector<double> e{0, 0, 1, 0, 1.5, 0};
    const double* fin = ReductionRadiale(e.data(), e.data() + e.size(), r.data(), 1);
    EXPECT_EQ(fin - r.data(), 6);
}

TEST(SimplifierChemin, ZCountsAndEachRunTakesTheRankOfItsLastPoint) {
    CChemin c;
    c.Ajouter(Pt(0, 0, 0, 1, 1));
    c.Ajouter(Pt(1, 0.1, 0, 0, 1));
    c.Ajouter(Pt(2, 0, 0, 0, 2, 9));
    c.Ajouter(Pt(0, 0, 0, 1, 1));
    c.Ajouter(Pt(1, 0, 1, 0, 1));
    c.Ajouter(Pt(2, 0, 0, 0, 1));
    c.Ajouter(Pt(7, 7, 0, 1, 3));
    c.Ajouter(Pt(8, 8, 0, 0, 5));
    SimplifierChemin(c, 0.5);
    ASSERT_EQ(c.Nombre, 2 + 3 + 2);
    EXPECT_EQ(c.Points[0].Premier, 1);
    EXPECT_DOUBLE_EQ(c.Points[1].X, 2);
    EXPECT_EQ(c.Points[0].Rang, 2);
    EXPECT_EQ(c.Points[1].Couleur, 9);
    EXPECT_DOUBLE_EQ(c.Points[3].Z, 1);  // the lift in Z keeps the middle point
    EXPECT_EQ(c.Points[5].Rang, 5);      // a run of two: unchanged but for rank and colour
    EXPECT_EQ(c.Points[5].Premier, 1);

    CChemin d;
    Polyligne(d, {{0, 0}, {1, 0.1}, {2, 0}});
    SimplifierChemin(d, 0);
    EXPECT_EQ(d.Nombre, 3);
}

// Each polyline thinned alone by SimplifierPolyligne3D, with the rank and colour of its last
// point: what SimplifierChemin must give, whether its polylines keep one height or not.
TEST(SimplifierChemin, GivesEachPolylineWhatItsOwnThinningGives) {
    CChemin c;
    c.Ajouter(Pt(5, 5, 2, 0, 4));  // a path that begins with a continuing point
    c.Ajouter(Pt(6, 5.0004, 2, 0, 4));
    c.Ajouter(Pt(7, 5, 2, 0, 4));
    const double hauteurs[] = {-3, -0.0, 0, 1e300};
    int rang = 1;
    for (double z : hauteurs) {
        // A ring of 6000 points far from the origin, ruffled below and above the tolerance.
        for (int i = 0; i < 6000; ++i) {
            const double t = i * 2 * std::numbers::pi / 6000, r = 2000 + (i % 3) * 0.0007;
            c.Ajouter(Pt(1e5 + r * std::cos(t), -7e4 + r * std::sin(t), z, i == 0, ++rang, i));
        }
        c.Ajouter(Pt(1, 1, z, 1));  // a lone point, then a run of two
        c.Ajouter(Pt(2, 2, z, 1));
        c.Ajouter(Pt(2.0001, 2, z, 0, 8, 3));
    }
    for (int i = 0; i < 500; ++i)  // a helix: its height changes at every point
        c.Ajouter(Pt(std::cos(i * 0.05), std::sin(i * 0.05), i * 0.0001, i == 0, 9));

    std::vector<PointChemin> attendu;
    for (int32_t debut = 0; debut < c.Nombre;) {
        int32_t fin = debut + 1;
        while (fin < c.Nombre && c.Points[fin].Premier != 1) ++fin;
        CChemin run;
        for (int32_t i = debut; i < fin; ++i) run.Ajouter(c.Points[i]);
        if (run.Nombre > 2) SimplifierPolyligne3D(run, 0.001);
        for (int32_t i = 0; i < run.Nombre; ++i) {
            PointChemin p = run.Points[i];
            p.Rang = c.Points[fin - 1].Rang;
            p.Couleur = c.Points[fin - 1].Couleur;
            attendu.push_back(p);
        }
        debut = fin;
    }
    SimplifierChemin(c, 0.001);
    ASSERT_EQ(size_t(c.Nombre), attendu.size());
    ASSERT_LT(c.Nombre, 24000);  // the rings were thinned
    for (int32_t i = 0; i < c.Nombre; ++i) {
        const PointChemin &a = attendu[size_t(i)], &p = c.Points[i];
        // To the bit: a height of -0 stays -0.
        EXPECT_TRUE(std::memcmp(&a.X, &p.X, 3 * sizeof(double)) == 0 && a.Premier == p.Premier &&
                    a.Rang == p.Rang && a.Couleur == p.Couleur)
            << "point " << i;
    }
}

// Curves as the DXF import hands them over, at its tolerance: samples a tenth of a millimetre
// apart in single precision, which the thinning mostly drops, its ranges searched through thin
// runs of points. Each must keep what the plain search over each polyline alone keeps.
TEST(SimplifierChemin, SampledCurvesKeepThePointsOfThePlainSearch) {
    using std::numbers::pi;
    struct Cas {
        const char* nom;
        int n;
        std::function<std::pair<double, double>(double)> point;  // t from 0 to 1
    };
    auto f = [](double v) { return double(float(v)); };
    const Cas cas[] = {
        {"circle of 20 mm", 1257,
         [&](double t) {
             return std::pair(f(30 + 20 * std::cos(2 * pi * t)), f(40 + 20 * std::sin(2 * pi * t)));
         }},
        {"circle of 200 mm", 12566,
         [&](double t) {
             return std::pair(f(-500 + 200 * std::cos(2 * pi * t)), f(200 * std::sin(2 * pi * t)));
         }},
        {"arc of 120 mm, a third of a turn", 2513,
         [&](double t) { return std::pair(f(120 * std::cos(2 * t)), f(120 * std::sin(2 * t))); }},
        {"ellipse 150 x 40 mm", 6000,
         [&](double t) {
             return std::pair(f(150 * std::cos(2 * pi * t)), f(40 * std::sin(2 * pi * t)));
         }},
        {"arc 100 km off", 3000,
         [&](double t) {
             return std::pair(f(1e5 + 90 * std::cos(3 * t)), f(-7e4 + 90 * std::sin(3 * t)));
         }},
        {"wave", 5000,
         [&](double t) { return std::pair(f(300 * t), f(0.02 * std::sin(40 * pi * t))); }},
        {"spiral", 4000,
         [&](double t) {
             return std::pair(f((5 + 60 * t) * std::cos(12 * pi * t)),
                              f((5 + 60 * t) * std::sin(12 * pi * t)));
         }},
        // Equal distances everywhere: the later of equal ones splits.
        {"steps", 3000,
         [](double t) {
             const int i = int(std::lround(t * 3000));
             return std::pair(0.1 * i, 0.0015 * (i % 4));
         }},
        {"ring, closed on itself", 2000,
         [&](double t) {
             return std::pair(f(10 * std::cos(2 * pi * t)), f(10 * std::sin(2 * pi * t)));
         }},
    };
    for (const Cas& k : cas) {
        CChemin c, seul;
        for (int i = 0; i <= k.n; ++i) {
            const auto [x, y] = k.point(double(i) / k.n);
            c.Ajouter(Pt(x, y, 1.5, i == 0));
        }
        seul.Copier(c);
        SimplifierPolyligne3D(seul, 0.001);
        SimplifierChemin(c, 0.001);
        ASSERT_EQ(c.Nombre, seul.Nombre) << k.nom;
        EXPECT_LT(c.Nombre, k.n) << k.nom;
        for (int32_t i = 0; i < c.Nombre; ++i)
            ASSERT_TRUE(c.Points[i].X == seul.Points[i].X && c.Points[i].Y == seul.Points[i].Y)
                << k.nom << ", point " << i;
    }
}

struct Optimiser : ::testing::Test {
    CChemin s, i, e, x;
    CTriangles t;
    GeometrieControle g{s, i, e, x, t};
};

TEST_F(Optimiser, JoinsTouchingPolylinesInPlace) {
    Polyligne(s, {{0, 0}, {1, 0}});
    Polyligne(s, {{1.05, 0}, {2, 0}});
    EXPECT_EQ(g.Optimisation(), 4);
    EXPECT_EQ(nombre_polylignes(s), 1);
}

TEST_F(Optimiser, ChainsAReversedPieceAfterTheChain) {
    Polyligne(s, {{0, 0}, {1, 0}});
    Polyligne(s, {{2, 0}, {1.05, 0}});
    g.Optimisation();
    ASSERT_EQ(s.Nombre, 4);
    EXPECT_EQ(nombre_polylignes(s), 1);
    const double xs[] = {0, 1, 1.05, 2};
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(s.Points[k].X, xs[k]);
}

TEST_F(Optimiser, FarApartPolylinesStayAsTheyAre) {
    Polyligne(s, {{0, 0}, {1, 0}});
    Polyligne(s, {{5, 0}, {6, 0}});
    Polyligne(s, {{10, 0}, {11, 0}});
    g.Optimisation();
    ASSERT_EQ(s.Nombre, 6);
    EXPECT_EQ(nombre_polylignes(s), 3);
    EXPECT_DOUBLE_EQ(s.Points[2].X, 5);
}

TEST_F(Optimiser, AttachingBeforeTheChainReversesCoordinatesButNotRanks) {
    s.Ajouter(Pt(5, 0, 0, 1, 1, 11));
    s.Ajouter(Pt(6, 0, 0, 0, 2, 12));
    s.Ajouter(Pt(0, 0, 0, 1, 3, 13));
    s.Ajouter(Pt(4.95, 0, 0, 0, 4, 14));
    g.Optimisation();
    ASSERT_EQ(s.Nombre, 4);
    const double xs[] = {6, 5, 4.95, 0};
    const int32_t rangs[] = {1, 2, 4, 3};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(s.Points[k].X, xs[k]) << k;
        EXPECT_EQ(s.Points[k].Rang, rangs[k]) << k;
        EXPECT_EQ(s.Points[k].Premier, k == 0 ? 1 : 0);
    }
}

TEST(Chainer, JoinsBelowATenthOnly) {
    for (double ecart : {0.05, 0.15}) {
        CChemin c;
        Polyligne(c, {{0, 0}, {1, 0}});
        Polyligne(c, {{1 + ecart, 0}, {2, 0}});
        Chainer(c);
        EXPECT_EQ(nombre_polylignes(c), ecart < 0.1 ? 1 : 2) << ecart;
    }
}

TEST(Chainer, ManyPiecesChainIntoOneLineInEitherDirection) {
    // Pieces of a long line given out of order and half of them reversed.
    CChemin c;
    const int n = 2000;
    for (int k = 0; k < n; ++k) {
        const int j = (k * 7919) % n;
        if (j % 2)
            Polyligne(c, {{double(j + 1), 0}, {double(j), 0}});
        else
            Polyligne(c, {{double(j), 0}, {double(j + 1), 0}});
    }
    Chainer(c);
    EXPECT_EQ(nombre_polylignes(c), 1);
    ASSERT_EQ(c.Nombre, 2 * n);
    for (int32_t i = 1; i < c.Nombre; ++i)
        EXPECT_LE(std::fabs(c.Points[i].X - c.Points[i - 1].X), 1.0);
}

}  // namespace
