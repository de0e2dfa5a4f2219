#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "outils_test.hpp"

using namespace dxfpath_test;

namespace {

// ------------------------------------------------------------------ SPLINE

struct Boite {
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
};

struct Spline {
    int degre = 3;
    std::vector<float> noeuds;
    std::vector<dxfXYZ> points;
    std::vector<float> poids;
    std::vector<dxfXYZ> lissage;

    std::string Dxf() const {
        std::string s = "0 SPLINE\n71 " + std::to_string(degre) + "\n72 " +
                        std::to_string(noeuds.size()) + "\n73 " + std::to_string(points.size()) +
                        "\n74 " + std::to_string(lissage.size()) + "\n";
        auto reel = [&](int code, float v) {
            char tampon[64];
            const auto r = std::to_chars(tampon, tampon + sizeof tampon, v);
            s += std::to_string(code) + ' ' + std::string(tampon, r.ptr) + '\n';
        };
        for (float k : noeuds) reel(40, k);
        for (float w : poids) reel(41, w);
        for (const dxfXYZ& p : points) reel(10, p.x), reel(20, p.y), reel(30, p.z);
        for (const dxfXYZ& p : lissage) reel(11, p.x), reel(21, p.y), reel(31, p.z);
        return s;
    }
};

// The sampling rule written out plainly: every basis function over every
// control point, by the recursive definition.
double Base(const std::vector<float>& K, int i, int k, double u) {
    if (k == 0) return K[i] <= u && u <= K[i + 1] ? 1.0 : 0.0;
    const double d1 = static_cast<double>(K[i + k]) - K[i];
    const double d2 = static_cast<double>(K[i + k + 1]) - K[i + 1];
    const double g = d1 != 0.0 ? (u - K[i]) / d1 * Base(K, i, k - 1, u) : 0.0;
    const double d = d2 != 0.0 ? (K[i + k + 1] - u) / d2 * Base(K, i + 1, k - 1, u) : 0.0;
    return g + d;
}

std::vector<dxfXYZ> Reference(const Spline& s, float precision) {
    const auto& P = s.points;
    const auto& K = s.noeuds;
    const int n = static_cast<int>(P.size()), mk = static_cast<int>(K.size()), p = s.degre;
    bool rationnelle = false;
    for (float w : s.poids) rationnelle = rationnelle || w != 1.0f;
    double L = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const float dx = P[i + 1].x - P[i].x, dy = P[i + 1].y - P[i].y, dz = P[i + 1].z - P[i].z;
        L += std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
    }
    const int N = std::max(static_cast<int>(2.0 * L / precision), n);
    const float pasMin = precision / 3;
    std::vector<dxfXYZ> sortie;
    int j = 0;
    for (int i = 0; i < N; ++i) {
        // Over the curve's own range, knot p to knot n.
        double u = i == N - 1 ? K[n] : K[p] + i * (static_cast<double>(K[n]) - K[p]) / (N - 1);
        bool noeud = false;
        while (j < mk && u >= K[j]) u = K[j], noeud = true, ++j;
        if (u < K[p]) continue;
        double x = 0, y = 0, z = 0, d = 0;
        for (int c = 0; c < n; ++c) {
            const double w = Base(K, c, p, u) * (rationnelle ? s.poids[c] : 1.0);
            x += w * P[c].x, y += w * P[c].y, z += w * P[c].z, d += w;
        }
        if (d == 0) continue;  // no basis function covers u: no point
        const dxfXYZ q(static_cast<float>(x / d), static_cast<float>(y / d),
                       static_cast<float>(z / d));
        if (sortie.empty()) {
            sortie.push_back(q);
            continue;
        }
        const dxfXYZ& c = sortie.back();
        const float e = std::sqrt((q.x - c.x) * (q.x - c.x) + (q.y - c.y) * (q.y - c.y) +
                                  (q.z - c.z) * (q.z - c.z));
        if (e > pasMin || i == N - 1 || noeud) sortie.push_back(q);
    }
    return sortie;
}

struct CasSpline {
    const char* nom;
    Spline spline;
    float precision;
};

TEST(Spline, SamplesMatchThePlainRuleExactly) {
    const float r2 = std::sqrt(2.0f) / 2;
    const CasSpline cas[] = {
        {"clamped cubic",
         {3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}}, {}, {}},
         0.01f},
        {"uniform cubic",
         {3,
          {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
          {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}, {6, 0, 0}, {7, 1, 0}},
          {},
          {}},
         0.05f},
        {"rational quarter circle",
         {2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, r2, 1}, {}},
         0.001f},
        {"repeated interior knot",
         {2,
          {0, 0, 0, 1, 1, 2, 2, 2},
          {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 2, 0}, {4, 0, 0}},
          {},
          {}},
         0.02f},
        {"polygon shorter than half the precision",
         {1,
          {0, 0, 1, 2, 3, 4, 5, 5},
          {{0, 0, 0}, {0.01f, 0, 0}, {0.02f, 0, 0}, {0.03f, 0, 0}, {0.04f, 0, 0}, {0.05f, 0, 0}},
          {},
          {}},
         1.0f},
    };
    for (const CasSpline& k : cas) {
        const auto attendu = Reference(k.spline, k.precision);
        const auto p = Convertir(k.spline.Dxf(), k.precision);
        ASSERT_EQ(Polylignes(p).size(), 1u) << k.nom;
        ASSERT_EQ(p.size(), attendu.size()) << k.nom;
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_EQ(p[i].X, attendu[i].x) << k.nom << " " << i;
            EXPECT_EQ(p[i].Y, attendu[i].y) << k.nom << " " << i;
            EXPECT_EQ(p[i].Z, attendu[i].z) << k.nom << " " << i;
        }
    }
}

struct CasNoeuds {
    const char* nom;
    Spline spline;
    float echelle, decalage;  // knots become echelle * k + decalage
};

// The curve does not depend on where its knots start or on their scale: the
// same spline with knots moved below 0, around 0 or far above it gives the
// same points (the closed one included, whose knots end at 0).
TEST(Spline, KnotsAnywhereGiveTheSameCurve) {
    const float pi2 = 6.2831855f;
    const CasNoeuds cas[] = {
        {"clamped, knots -1..0",
         {3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {}, {}},
         1,
         -1},
        {"clamped, knots -20..20",
         {3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {}, {}},
         40,
         -20},
        {"clamped, knots 100..101",
         {3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {}, {}},
         1,
         100},
        {"closed hole, knots -2pi..0",
         {3,
          {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
          {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
          {},
          {}},
         pi2 / 10,
         -pi2},
    };
    for (const CasNoeuds& k : cas) {
        Spline deplacee = k.spline;
        for (float& n : deplacee.noeuds) n = k.echelle * n + k.decalage;
        const auto attendu = Convertir(k.spline.Dxf(), 0.01f);
        const auto p = Convertir(deplacee.Dxf(), 0.01f);
        ASSERT_GT(attendu.size(), 100u) << k.nom;
        ASSERT_NEAR(static_cast<double>(p.size()), static_cast<double>(attendu.size()),
                    0.02 * attendu.size())
            << k.nom;
        EXPECT_NEAR(p.front().X, attendu.front().X, 1e-4) << k.nom;
        EXPECT_NEAR(p.front().Y, attendu.front().Y, 1e-4) << k.nom;
        EXPECT_NEAR(p.back().X, attendu.back().X, 1e-4) << k.nom;
        EXPECT_NEAR(p.back().Y, attendu.back().Y, 1e-4) << k.nom;
        for (const Pt& q : p) {
            double d = 1e30;
            for (const Pt& r : attendu) d = std::min(d, std::hypot(q.X - r.X, q.Y - r.Y));
            EXPECT_LT(d, 0.01) << k.nom;
        }
    }
    // The closed spline runs round: back to where it started, through the four sides.
    const auto ferme = Convertir(cas[3].spline.Dxf(), 0.01f);
    EXPECT_NEAR(ferme.front().X, ferme.back().X, 1e-4);
    EXPECT_NEAR(ferme.front().Y, ferme.back().Y, 1e-4);
    const Boite b = [&] {
        Boite r;
        for (const Pt& q : ferme)
            r.minX = std::min(r.minX, q.X), r.maxX = std::max(r.maxX, q.X),
            r.minY = std::min(r.minY, q.Y), r.maxY = std::max(r.maxY, q.Y);
        return r;
    }();
    // Middle of a side of a uniform cubic: 1/48 of each outer neighbour.
    EXPECT_NEAR(b.minX, 10.0 / 24, 0.01);
    EXPECT_NEAR(b.maxX, 10 - 10.0 / 24, 0.01);
}

TEST(Spline, ClampedCurveRunsFromFirstToLastControlPointAndRationalOneIsACircle) {
    const Spline s{
        3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}}, {}, {}};
    const auto p = Convertir(s.Dxf(), 0.01f);
    ASSERT_GT(p.size(), 50u);
    EXPECT_EQ(p.front().X, 0);
    EXPECT_EQ(p.front().Y, 0);
    EXPECT_EQ(p.back().X, 4);
    EXPECT_EQ(p.back().Y, 0);
    const float r2 = std::sqrt(2.0f) / 2;
    const Spline cercle{2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {1, r2, 1}, {}};
    for (const Pt& q : Convertir(cercle.Dxf(), 0.001f)) EXPECT_NEAR(std::hypot(q.X, q.Y), 1, 1e-6);
}

TEST(Spline, FitPointsFormTheirOwnThinnedPolyline) {
    Spline s;
    s.lissage = {{0, 0, 0}, {0.01f, 0, 0}, {1, 0, 0}, {1.005f, 0, 0}};
    const auto p = Convertir(s.Dxf(), 0.3f);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_FLOAT_EQ(p[1].X, 1);
    EXPECT_FLOAT_EQ(p[2].X, 1.005f);
    // Too few knots: no curve, and nothing read outside the knot list; the fit points remain.
    s.points = {{0, 5, 0}, {1, 5, 0}, {2, 5, 0}, {3, 5, 0}};
    s.noeuds = {0, 0, 1};
    EXPECT_EQ(Convertir(s.Dxf(), 0.3f).size(), 3u);
    s.lissage.clear();
    EXPECT_TRUE(Convertir(s.Dxf(), 0.3f).empty());
}

// Knots out of order make no curve: the SPLINE's curve is not drawn and the message says so;
// its fit points still are.
TEST(Spline, KnotsOutOfOrderAreRefusedWithAMessage) {
    Spline s{3, {0, 0, 0, 1, 0, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, {}, {}};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Convertir(s.Dxf(), 0.01f).empty());
    s.lissage = {{0, 0, 0}, {5, 0, 0}};
    EXPECT_EQ(Convertir(s.Dxf(), 0.01f).size(), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "SPLINE with knots out of order: 1 not drawn\n"
              "SPLINE with knots out of order: 1 not drawn\n");
}

// A sample is charged what it costs, found by walking the knots in order: the same whatever
// the number of control points. Two cubic splines sampled 20,000 times, of 40 and of 4,000
// control points, cost the same work per sample.
TEST(Spline, ASampleCostsTheSameWhateverTheControlPoints) {
    auto travail = [](int n) {
        Spline s;
        s.degre = 3;
        for (int i = 0; i < n + 4; ++i) s.noeuds.push_back(static_cast<float>(i));
        for (int i = 0; i < n; ++i)
            s.points.push_back(dxfXYZ(static_cast<float>(i) * 4000 / n, (i % 2) * 0.001f, 0));
        dxfDrawing dessin;
        EXPECT_TRUE(LireTexte(Fichier(s.Dxf()), dessin));
        CConvertisseurDxf convertisseur;
        convertisseur.Precision = 0.5f;
        const int64_t permis = dessin.TravailPermis().Reste;
        convertisseur.Convertir(dessin);
        CChemin chemin;
        convertisseur.RemplirChemin(chemin);
        // The work of the samples alone: the points kept are charged to the points, apart, and
        // the check of what the spline may cost goes once over its knots and control points.
        return permis - convertisseur.Travail.Reste - (2 * n + 5) * CConvertisseurDxf::CoutControle;
    };
    const int64_t peu = travail(40), beaucoup = travail(4000);
    EXPECT_GT(peu, 0);
    EXPECT_NEAR(static_cast<double>(beaucoup) / static_cast<double>(peu), 1.0, 0.1);
}

TEST(Spline, LongSplinesAndAbsurdPrecisionsStayBounded) {
    Spline s;
    s.degre = 3;
    const int n = 5000;
    for (int i = 0; i < n + 4; ++i) s.noeuds.push_back(static_cast<float>(i));
    for (int i = 0; i < n; ++i)
        s.points.push_back(dxfXYZ(static_cast<float>(i), static_cast<float>(i % 2), 0));
    const auto p = Convertir(s.Dxf(), 0.1f);
    EXPECT_GT(p.size(), static_cast<size_t>(n));
    EXPECT_FALSE(Convertir(s.Dxf(), 0.0f).empty());
    EXPECT_LE(Convertir(s.Dxf(), 1e-12f).size(),
              static_cast<size_t>(CConvertisseurDxf::EchantillonsSplineMax) + 1);
}

// ------------------------------------------------------------------ TEXT

Boite encre(const std::vector<Pt>& p) {
    Boite b;
    for (const Pt& q : p) {
        b.minX = std::min(b.minX, q.X), b.maxX = std::max(b.maxX, q.X);
        b.minY = std::min(b.minY, q.Y), b.maxY = std::max(b.maxY, q.Y);
    }
    return b;
}

std::string Texte(const std::string& chaine, const std::string& extra) {
    return "0 TEXT\n10 5\n20 5\n40 10\n1 " + chaine + "\n" + extra;
}

TEST(Texte, CapitalIStandsOnItsPointAtItsHeight) {
    const auto p = Convertir(Texte("I", ""), 0.001f);
    ASSERT_GE(p.size(), 5u);
    const Boite b = encre(p);
    EXPECT_NEAR(b.minY, 5, 1e-4);
    EXPECT_NEAR(b.maxY, 15, 1e-4);
    EXPECT_NEAR(b.minX, 5, 1e-4);
    for (const Pt& q : p) EXPECT_EQ(q.Z, 0);
}

struct CasJustification {
    int h, v;
    float rotation;
    double basY;  // bottom of the ink, in the text's axes, from the alignment point
};

// Ink box of points turned back by `rotation` about (cx, cy): the text's own axes.
Boite encre_dans_le_texte(const std::vector<Pt>& p, double cx, double cy, float rotation) {
    const double r = -rotation * 3.141592653589793 / 180, co = std::cos(r), si = std::sin(r);
    std::vector<Pt> q = p;
    for (Pt& k : q) {
        const double x = k.X - cx, y = k.Y - cy;
        k.X = cx + co * x - si * y;
        k.Y = cy + si * x + co * y;
    }
    return encre(q);
}

// The box of "HELLO" (height 10) against its second point (20, 5): it starts
// there (left), ends there (right, the last glyph's advance included, so the
// ink stops a little before), or is centred on it; vertically it stands on the
// point, hangs below it or is centred on it. Then it is turned about the point.
TEST(Texte, JustifiedBoxSitsAtItsAlignmentPointWhateverTheRotation) {
    const CasJustification cas[] = {
        {2, 0, 0, 0},   {1, 0, 0, 0},  {4, 0, 0, -5},  {0, 1, 0, 0},    {0, 2, 0, -5},
        {0, 3, 0, -10}, {2, 0, 90, 0}, {1, 2, 90, -5}, {2, 3, 30, -10}, {0, 2, -45, -5},
    };
    for (const CasJustification& k : cas) {
        const std::string groupes = "11 20\n21 5\n50 " + std::to_string(k.rotation) + "\n72 " +
                                    std::to_string(k.h) + "\n73 " + std::to_string(k.v) + "\n";
        const Boite b =
            encre_dans_le_texte(Convertir(Texte("HELLO", groupes), 0.001f), 20, 5, k.rotation);
        const std::string nom =
            std::to_string(k.h) + " " + std::to_string(k.v) + " " + std::to_string(k.rotation);
        EXPECT_NEAR(b.minY, 5 + k.basY, 1e-3) << nom;
        EXPECT_NEAR(b.maxY - b.minY, 10, 1e-3) << nom;
        if (k.h == 2) {
            EXPECT_LE(b.maxX, 20 + 1e-3) << nom;
            EXPECT_GT(b.maxX, 20 - 1.5) << nom;
        } else if (k.h == 1 || k.h == 4) {
            EXPECT_NEAR((b.minX + b.maxX) / 2, 20, 0.75) << nom;
        } else {
            EXPECT_NEAR(b.minX, 20, 1e-3) << nom;
        }
    }
    // Justified without a second point: placed from the first.
    const Boite droite = encre(Convertir(Texte("HELLO", "72 2\n"), 0.001f));
    EXPECT_LE(droite.maxX, 5 + 1e-3);
    EXPECT_GT(droite.maxX, 5 - 1.5);
}

// The drawing of the report: HELLO, height 10, right-justified at (100, 0),
// upright and turned by 90 degrees.
TEST(Texte, RightJustifiedHelloEndsAtItsPoint) {
    const auto p = convertir_fichier("texte_hello.dxf", 0.01f);
    const auto lignes = Polylignes(p);
    std::vector<Pt> droit, tourne;
    for (const Pt& q : p) (q.Rang == 1 ? droit : tourne).push_back(q);
    ASSERT_FALSE(droit.empty());
    ASSERT_FALSE(tourne.empty());
    const Boite a = encre(droit), b = encre(tourne);
    EXPECT_NEAR(a.minY, 0, 1e-3);
    EXPECT_NEAR(a.maxY, 10, 1e-3);
    EXPECT_LE(a.maxX, 100);
    EXPECT_GT(a.maxX, 98.5);
    EXPECT_GT(a.minX, 50);
    // Turned: the text runs up to the point, its letters standing towards -X.
    EXPECT_NEAR(b.minX, 90, 1e-3);
    EXPECT_NEAR(b.maxX, 100, 1e-3);
    EXPECT_LE(b.maxY, 0);
    EXPECT_GT(b.maxY, -1.5);
    EXPECT_NEAR(b.minY, -(a.maxX - a.minX) - (100 - a.maxX), 1e-2);
}

// Glyph curves are flattened at the precision, as arcs are: every point and
// the middle of every chord lie on the outline flattened very finely.
TEST(Texte, GlyphCurvesFollowThePrecision) {
    const auto fin = Convertir(Texte("O", ""), 0.0f);  // ten samples per hundredth of a unit
    ASSERT_GT(fin.size(), 1000u);
    auto ecart = [&](double x, double y) {
        double d = 1e30;
        for (const Pt& r : fin) d = std::min(d, std::hypot(x - r.X, y - r.Y));
        return d;
    };
    // Chords are thinned as arcs are (points more than the square root of the
    // precision apart), hence the allowed gaps.
    const float cas[][2] = {{0.01f, 0.003f}, {0.1f, 0.01f}, {1.0f, 0.1f}};
    for (const auto& k : cas) {
        const float precision = k[0];
        const auto p = Convertir(Texte("O", ""), precision);
        ASSERT_GT(p.size(), 8u) << precision;
        double surCourbe = 0, corde = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            surCourbe = std::max(surCourbe, ecart(p[i].X, p[i].Y));
            if (i > 0 && !p[i].Premier)
                corde =
                    std::max(corde, ecart((p[i].X + p[i - 1].X) / 2, (p[i].Y + p[i - 1].Y) / 2));
        }
        EXPECT_LT(surCourbe, 0.002) << precision;
        EXPECT_LT(corde, k[1]) << precision;
    }
    EXPECT_GT(Convertir(Texte("O", ""), 0.0001f).size(), Convertir(Texte("O", ""), 0.01f).size());
}

TEST(Texte, RotationScaleAndThinning) {
    const Boite tourne = encre(Convertir("0 TEXT\n10 0\n20 0\n40 10\n50 90\n1 I\n", 0.001f));
    EXPECT_NEAR(tourne.minX, -10, 1e-3);
    EXPECT_NEAR(tourne.maxX, 0, 1e-3);
    EXPECT_GT(tourne.minY, -1e-3);

    const Boite simple = encre(Convertir(Texte("H", ""), 0.001f));
    const Boite large = encre(Convertir(Texte("H", "41 2\n"), 0.001f));
    EXPECT_NEAR(large.maxX - large.minX, 2 * (simple.maxX - simple.minX), 1e-3);

    const auto fin = Convertir(Texte("O", ""), 0.0001f);
    const auto grossier = Convertir(Texte("O", ""), 1.0f);
    EXPECT_GT(fin.size(), grossier.size());
    for (size_t i = 1; i < grossier.size(); ++i)
        if (!grossier[i].Premier) {
            EXPECT_GT(std::pow(grossier[i].X - grossier[i - 1].X, 2) +
                          std::pow(grossier[i].Y - grossier[i - 1].Y, 2),
                      1.0);
        }
}

TEST(Texte, EmptyTextsAndWindows1252Letters) {
    EXPECT_TRUE(Convertir(Texte("   ", ""), 0.01f).empty());
    EXPECT_TRUE(Convertir("0 TEXT\n40 10\n", 0.01f).empty());
    const auto e = Convertir(Texte("\xE9", ""), 0.01f);
    EXPECT_GT(Polylignes(e).size(), 1u);  // the letter and its accent
}

// A whole drawing's texts give the points of each text converted in turn as the
// walk meets it, among other entities of the same layer and with a text reached
// through an INSERT in between (the glyph buffers are used again from text to text).
TEST(Texte, TextsGiveThePointsOfTheWalkInItsOrder) {
    const char* chaines[] = {"Ab", "gO 12", "\xE9t\xE9", "I", "W,", "   "};
    std::string entites;
    for (int i = 0; i < 4133; ++i) {
        entites += "0 TEXT\n8 C" + std::to_string(i % 3) + "\n62 " + std::to_string(1 + i % 7) +
                   "\n10 " + Nombre(i % 50) + "\n20 " + Nombre(i / 50 * 3.0) + "\n40 " +
                   Nombre(0.5 + i % 4) + "\n50 " + Nombre(i % 5 * 17.0) + "\n1 " + chaines[i % 6] +
                   "\n";
        if (i % 97 == 0) entites += "0 LINE\n8 C0\n10 0\n20 0\n11 " + Nombre(i) + "\n21 1\n";
        if (i == 1500) entites += "0 INSERT\n8 C1\n2 B\n10 3\n20 4\n50 30\n";
    }
    const std::string blocs =
        "0 BLOCK\n2 B\n10 0\n20 0\n0 TEXT\n8 C1\n10 1\n20 1\n40 2\n1 Bloc\n0 ENDBLK\n";
    dxfDrawing dessin;
    ASSERT_TRUE(LireTexte(Fichier(entites, blocs), dessin));

    const auto ensemble = convertir_dessin(dessin, 0.01f);
    // The same walk handing each entity to the converter itself.
    CConvertisseurDxf seul;
    seul.Precision = 0.01f;
    dxfVisiteurDe visiteur([&seul](dxfTraversal& parcours, dxfEntity* e) {
        return seul.ConvertirEntite(e, parcours);
    });
    dessin.ParcourirEntites(visiteur);
    CChemin chemin;
    seul.RemplirChemin(chemin);
    const auto unParUn = Points(chemin);

    ASSERT_GT(unParUn.size(), 100000u);
    ASSERT_EQ(ensemble.size(), unParUn.size());
    for (size_t i = 0; i < unParUn.size(); ++i) {
        const Pt &a = ensemble[i], &b = unParUn[i];
        ASSERT_TRUE(a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.Premier == b.Premier &&
                    a.Rang == b.Rang && a.Couleur == b.Couleur)
            << "point " << i;
    }
}

}  // namespace
