#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "../src/convertisseur_outils.hpp"
#include "dessins_travail.hpp"
#include "outils_test.hpp"

using namespace dxfpath_test;

namespace {

std::string Cercle(float r, const std::string& extra = "") {
    return "0 CIRCLE\n10 3\n20 4\n30 0\n40 " + Nombre(r) + "\n" + extra;
}

struct CasCercle {
    float rayon, precision;
    size_t points;
};

TEST(ConvertisseurCercle, PointCountsFollowSegmentsPerTurnAndThinning) {
    const CasCercle cas[] = {
        {1, 0.1f, 19},     // 90 segments, every fifth kept, plus start and closing point
        {10, 0.1f, 158},   // 628 segments, every fourth kept
        {1, 0.001f, 198},  // 6283 segments, every 32nd kept
        {1, 0.0f, 91},     // no precision: the 90-segment floor, every point kept
        {1, -1.0f, 91},
    };
    for (const CasCercle& k : cas) {
        const auto p = Convertir(Cercle(k.rayon), k.precision);
        ASSERT_EQ(p.size(), k.points) << k.rayon << " " << k.precision;
        EXPECT_EQ(Polylignes(p).size(), 1u);
        EXPECT_FLOAT_EQ(p.front().X, 3 + k.rayon);
        EXPECT_FLOAT_EQ(p.front().Y, 4);
        EXPECT_EQ(p.back().X, p.front().X);
        EXPECT_EQ(p.back().Y, p.front().Y);
        for (const Pt& q : p) EXPECT_NEAR(std::hypot(q.X - 3, q.Y - 4), k.rayon, 1e-5);
    }
}

TEST(ConvertisseurCercle, AbsurdSegmentCountsAreBounded) {
    const auto p = Convertir(Cercle(1000), 1e-9f);
    ASSERT_GT(p.size(), 1000u);
    EXPECT_LE(p.size(), static_cast<size_t>(CConvertisseurDxf::SegmentsParTourMax) + 1);
    EXPECT_EQ(p.back().X, p.front().X);
}

std::string Arc(double debut, double fin, float r = 1) {
    return "0 ARC\n10 0\n20 0\n40 " + Nombre(r) + "\n50 " + Nombre(debut) + "\n51 " + Nombre(fin) +
           "\n";
}

TEST(ConvertisseurArc, SweepsWrapAndEqualAnglesMakeAFullTurn) {
    {  // 350 to 10 degrees covers 20 degrees: 6 of 90 segments per turn, all kept without precision
        const auto fin = Convertir(Arc(350, 10), 0.0f);
        ASSERT_EQ(fin.size(), 7u);
        EXPECT_NEAR(fin.front().X, std::cos(350 * M_PI / 180), 1e-6);
        EXPECT_NEAR(fin.front().Y, std::sin(350 * M_PI / 180), 1e-6);
        EXPECT_NEAR(fin.back().X, std::cos(10 * M_PI / 180), 1e-6);
        EXPECT_NEAR(fin.back().Y, std::sin(10 * M_PI / 180), 1e-6);
        for (const Pt& q : fin) EXPECT_GT(q.X, 0.98);
        // At a coarse precision the chords are thinned away, the end point stays.
        EXPECT_EQ(Convertir(Arc(350, 10), 0.1f).size(), 2u);
    }
    for (double fin : {45.0, 45.0 + 720.0}) {  // equal angles, and a sweep beyond a turn
        const auto p = Convertir(Arc(45, fin), 0.01f);
        ASSERT_GT(p.size(), 40u);
        EXPECT_NEAR(p.front().X, std::cos(M_PI / 4), 1e-6);
        EXPECT_NEAR(p.back().X, p.front().X, 1e-6);
        EXPECT_NEAR(p.back().Y, p.front().Y, 1e-6);
        double minY = 1;
        for (const Pt& q : p) minY = std::min(minY, q.Y);
        EXPECT_LT(minY, -0.99);
    }
    // Huge or undefined angles neither hang nor fail.
    EXPECT_LE(Convertir(Arc(1e30, 0), 0.01f).size(), 1000u);
    CConvertisseurDxf convertisseur;
    CCollecteurCalque collecteur(7);
    convertisseur.Arc(dxfXYZ(), 1, NAN, 10, dxfXYZ(0, 0, 1), 0, 0, dxfTransform(), collecteur);
    convertisseur.Arc(dxfXYZ(), 1, 0, INFINITY, dxfXYZ(0, 0, 1), 0, 0, dxfTransform(), collecteur);
    EXPECT_EQ(collecteur.SommetsLignes.Nombre(), 0u);
}

std::string Ellipse(double debut, double fin, const std::string& extrusion) {
    return "0 ELLIPSE\n10 0\n20 0\n30 0\n11 2\n21 0\n31 0\n40 0.5\n41 " + Nombre(debut) + "\n42 " +
           Nombre(fin) + "\n" + extrusion;
}

TEST(ConvertisseurEllipse, PartialEllipsesFollowTheirExtrusionSide) {
    const auto complete = Convertir(Ellipse(0, 6.2831855, ""), 0.001f);
    ASSERT_GT(complete.size(), 50u);
    EXPECT_FLOAT_EQ(complete.front().X, 2);
    for (const Pt& q : complete) EXPECT_NEAR(q.X * q.X / 4 + q.Y * q.Y, 1.0, 1e-5);

    const auto dessus = Convertir(Ellipse(0, M_PI / 2, ""), 0.001f);
    ASSERT_GT(dessus.size(), 2u);
    EXPECT_NEAR(dessus.back().X, 0, 1e-6);
    EXPECT_NEAR(dessus.back().Y, 1, 1e-6);
    // A reversed extrusion mirrors the quarter to the other side of the major axis.
    const auto dessous = Convertir(Ellipse(0, M_PI / 2, "210 0\n220 0\n230 -1\n"), 0.001f);
    ASSERT_EQ(dessous.size(), dessus.size());
    for (size_t i = 0; i < dessus.size(); ++i) {
        EXPECT_NEAR(dessous[i].X, dessus[i].X, 1e-6);
        EXPECT_NEAR(dessous[i].Y, -dessus[i].Y, 1e-6);
    }
    // Start after end wraps by a turn; a zero major axis draws nothing.
    const auto enroule = Convertir(Ellipse(6, 1, ""), 0.001f);
    EXPECT_NEAR(enroule.back().X, 2 * std::cos(1.0), 1e-5);
    EXPECT_TRUE(Convertir("0 ELLIPSE\n11 0\n21 0\n31 0\n", 0.01f).empty());
    EXPECT_LT(Convertir(Ellipse(0, 1e30, ""), 0.001f).size(), 20000u);
}

// The converter computes only the samples of a circle, arc or ellipse that the thinning may keep;
// it gives what computing every sample gives, bit for bit, as the rule says it: here every
// sample computed, each kept when its squared distance from the last one kept is above the
// precision. Centres far from the origin at fine precisions (where rounding decides), tiny
// precisions and negative radii included.
using Points2 = std::vector<std::pair<float, float>>;

Points2 garder(Points2 echantillons, float precision, const std::pair<float, float>& fin) {
    Points2 gardes{echantillons.front()};
    for (size_t i = 1; i < echantillons.size(); ++i) {
        const float dx = echantillons[i].first - gardes.back().first,
                    dy = echantillons[i].second - gardes.back().second;
        if (dx * dx + dy * dy + 0.0f > precision) gardes.push_back(echantillons[i]);
    }
    gardes.push_back(fin);
    return gardes;
}

Points2 plan(const std::vector<Pt>& p) {
    Points2 r;
    for (const Pt& q : p) r.emplace_back(static_cast<float>(q.X), static_cast<float>(q.Y));
    return r;
}

// The runs of skipped samples passed at once land on the value the steps one at a time give, and
// stop where they do, or before: single and double precision, angles from below zero through several
// binades, steps that ties round to even, steps lost in the value, limits anywhere.
template <class T>
void sauter_comme_les_pas(T depart, T pas, double limite, int64_t reste) {
    auto saute = [limite](T x) { return static_cast<double>(x) < limite; };
    T pas_a_pas = depart;
    int64_t attendu = 0;
    while (attendu < reste && saute(pas_a_pas + pas)) {
        pas_a_pas += pas;
        ++attendu;
    }
    // What sauter leaves, a short run before the limit, the caller steps over itself.
    T v = depart;
    int64_t k = dxfpath_outils::sauter(v, pas, reste, limite, saute);
    EXPECT_LE(k, attendu);
    while (k < reste && saute(v + pas)) {
        v += pas;
        ++k;
    }
    EXPECT_EQ(k, attendu) << depart << " " << pas << " " << limite;
    EXPECT_EQ(std::memcmp(&v, &pas_a_pas, sizeof v), 0) << depart << " " << pas << " " << limite;
}

TEST(ConvertisseurCourbes, RunsOfSkippedSamplesLandWhereTheStepsDo) {
    uint64_t graine = 12345;
    auto hasard = [&graine] {
        graine = graine * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(graine >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < 3000; ++i) {
        const double depart = (hasard() - 0.3) * std::pow(10.0, 4 * hasard() - 2);
        const double pas = std::pow(10.0, -7 * hasard());
        const double limite = depart + pas * std::pow(10.0, 6 * hasard());
        sauter_comme_les_pas<float>(static_cast<float>(depart), static_cast<float>(pas), limite,
                                    1000000);
        sauter_comme_les_pas<double>(depart, pas, limite, 1000000);
        sauter_comme_les_pas<double>(depart, pas, limite, static_cast<int64_t>(hasard() * 5000));
    }
    // A step of half a unit of the last place: ties, which round to even.
    sauter_comme_les_pas<float>(1.0f, 0x1p-24f * 3, 1.5, 10000000);
    sauter_comme_les_pas<double>(1.0, 0x1p-53 * 5, 1.0 + 1e-9, 10000000);
    // A step lost in the value: every sample is the same.
    sauter_comme_les_pas<float>(1e8f, 1.0f, 2e8, 500000);
    sauter_comme_les_pas<double>(-4.0, 0.001, 3.0, 100000);
}

namespace {

// The rules' counts: segments a turn (the integer part of max(90, 2 pi r / precision), in single
// precision, within the converter's bound), and the chords of an arc sweeping `w` radians.
int32_t segments_par_tour(float r, float precision) {
    if (!(precision > 0.0f)) return 90;
    const float q = 6.2831855f * r / precision;
    if (!(q > 90.0f)) return 90;
    if (q >= static_cast<float>(CConvertisseurDxf::SegmentsParTourMax))
        return CConvertisseurDxf::SegmentsParTourMax;
    return static_cast<int32_t>(q);
}

int32_t segments_arc(float r, double w, float precision) {
    const int32_t n = segments_par_tour(r, precision);
    const double fois = 2 * 3.141592653589793 / w;
    return fois >= n ? 1 : std::min(n, n / static_cast<int32_t>(fois) + 1);
}

}  // namespace

TEST(ConvertisseurCourbes, OnlyTheSamplesTheThinningMayKeepAreComputed) {
    const struct {
        float x, y, r, precision;
    } cas[] = {{3, 4, 1, 0.1f},
               {0, 0, 200, 0.01f},
               {1e5f, -3e4f, 150, 0.01f},
               {1e6f, 1e6f, 0.5f, 1e-6f},
               {0, 0, 1000, 1e-9f},
               {7, 7, 20, 0.0001f},
               {0, 0, -5, 0.01f},
               {-2e3f, 5e2f, 37.5f, 0.05f},
               // Long runs of skipped samples, passed at once across binades of the angle.
               {3, 4, 1, 1e-6f},
               {100, -50, 0.5f, 1e-6f},
               {3e4f, 2e4f, 120, 0.0005f}};
    for (const auto& k : cas) {
        const std::string centre = "10 " + Nombre(k.x) + "\n20 " + Nombre(k.y) + "\n";
        {  // CIRCLE: single precision, the angle added up step by step
            const int32_t n = segments_par_tour(k.r, k.precision);
            Points2 e{{k.x + k.r, k.y}};
            const float pas = 6.2831855f / static_cast<float>(n);
            float a = 0;
            for (int32_t i = 1; i < n; ++i) {
                a += pas;
                e.emplace_back(k.x + k.r * std::cos(a), k.y + k.r * std::sin(a));
            }
            const auto attendu = garder(e, k.precision, e.front());
            EXPECT_EQ(
                plan(Convertir("0 CIRCLE\n" + centre + "40 " + Nombre(k.r) + "\n", k.precision)),
                attendu)
                << "circle " << k.x << " " << k.r << " " << k.precision;
        }
        {  // ARC from 20 to 250 degrees: double precision, then single
            const double w = 230 * M_PI / 180;
            const int32_t m = segments_arc(k.r, w, k.precision);
            auto point = [&](double a) {
                return std::pair<float, float>(static_cast<float>(k.x + k.r * std::cos(a)),
                                               static_cast<float>(k.y + k.r * std::sin(a)));
            };
            double a = 20 * M_PI / 180;
            Points2 e{point(a)};
            for (int32_t i = 1; i < m; ++i) e.push_back(point(a += w / m));
            const auto attendu = garder(e, k.precision, point(250 * M_PI / 180));
            EXPECT_EQ(plan(Convertir("0 ARC\n" + centre + "40 " + Nombre(k.r) + "\n50 20\n51 250\n",
                                     k.precision)),
                      attendu)
                << "arc " << k.x << " " << k.r << " " << k.precision;
        }
        {  // ELLIPSE with its major axis along (3, 4) and a ratio of 0.4, from 0.5 to 5.5
            const float grand = std::fabs(k.r);
            const dxfXYZ M(0.6f * grand, 0.8f * grand, 0);
            const float a = std::sqrt(M.x * M.x + M.y * M.y + M.z * M.z);
            const dxfXYZ u(M.x / a, M.y / a, M.z / a);
            dxfXYZ v(-u.y, u.x, 0);
            v.Normaliser();
            const float b = 0.4f * a;
            const int32_t n = segments_par_tour(std::max(a, b), k.precision);
            const double pas = 2 * 3.141592653589793 / n;
            auto point = [&](double t) {
                const double co = std::cos(t), si = std::sin(t);
                return std::pair<float, float>(
                    static_cast<float>(k.x + co * a * u.x + si * b * v.x),
                    static_cast<float>(k.y + co * a * u.y + si * b * v.y));
            };
            Points2 e{point(0.5)};
            double t = 0.5 + pas;
            for (int32_t i = 0; t < 5.5 && i < 2 * n + 2; ++i, t += pas) e.push_back(point(t));
            const auto attendu = garder(e, k.precision, point(5.5));
            EXPECT_EQ(plan(Convertir("0 ELLIPSE\n" + centre + "30 0\n11 " + Nombre(M.x) + "\n21 " +
                                         Nombre(M.y) + "\n31 0\n40 0.4\n41 0.5\n42 5.5\n",
                                     k.precision)),
                      attendu)
                << "ellipse " << k.x << " " << k.r << " " << k.precision;
        }
    }
}

TEST(ConvertisseurLignes, RunsContinueOnlyAtExactlySharedEnds) {
    const std::string l1 = "0 LINE\n10 0\n20 0\n11 1\n21 0\n";
    const auto jointes = Convertir(l1 + "0 LINE\n10 1\n20 0\n11 1\n21 1\n", 0.1f);
    ASSERT_EQ(jointes.size(), 3u);
    EXPECT_EQ(Polylignes(jointes).size(), 1u);
    EXPECT_EQ(jointes[0].Rang, 1);
    EXPECT_EQ(jointes[0].Couleur, 0xFFFFFF);
    const auto ecartees = Convertir(l1 + "0 LINE\n10 1.000001\n20 0\n11 1\n21 1\n", 0.1f);
    EXPECT_EQ(Polylignes(ecartees).size(), 2u);
    // -0 and +0 are the same coordinate.
    EXPECT_EQ(Polylignes(Convertir(l1 + "0 LINE\n10 1\n20 -0.0\n11 1\n21 1\n", 0.1f)).size(), 1u);
}

TEST(ConvertisseurEntites, PointsFacesSolidsThicknessAndElevation) {
    const auto point = Convertir("0 POINT\n10 1\n20 2\n30 3\n", 0.1f);
    ASSERT_EQ(point.size(), 2u);
    EXPECT_EQ(point[0].Premier, 1);
    EXPECT_EQ(point[1].Premier, 0);
    EXPECT_EQ(point[1].Z, 3.0 - static_cast<double>(0.01f));

    const std::string face = "0 3DFACE\n10 0\n20 0\n11 1\n21 0\n12 1\n22 1\n";
    EXPECT_EQ(Convertir(face + "13 1\n23 1\n", 0.1f).size(), 4u);
    EXPECT_EQ(Convertir(face + "13 0\n23 1\n", 0.1f).size(), 5u);

    const auto solide =
        Convertir("0 SOLID\n10 0\n20 0\n11 1\n21 0\n12 0\n22 1\n13 1\n23 1\n", 0.1f);
    const std::vector<std::pair<double, double>> attendu = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    ASSERT_EQ(solide.size(), attendu.size());
    for (size_t i = 0; i < attendu.size(); ++i) {
        EXPECT_EQ(solide[i].X, attendu[i].first);
        EXPECT_EQ(solide[i].Y, attendu[i].second);
    }
    // A SOLID of three distinct corners with a thickness: base, top and three sides.
    EXPECT_EQ(
        Polylignes(
            Convertir("0 SOLID\n39 2\n10 0\n20 0\n11 1\n21 0\n12 0\n22 1\n13 0\n23 1\n", 0.1f))
            .size(),
        5u);

    const auto epaisse = Convertir("0 LINE\n39 2\n10 0\n20 0\n11 1\n21 0\n", 0.1f);
    ASSERT_EQ(epaisse.size(), 5u);
    EXPECT_EQ(epaisse[2].Z, 2);
    const auto elevee = Convertir("0 LINE\n38 7\n10 0\n20 0\n30 1\n11 1\n21 0\n31 2\n", 0.1f);
    ASSERT_EQ(elevee.size(), 2u);
    EXPECT_EQ(elevee[0].Z, 7);
    EXPECT_EQ(elevee[1].Z, 7);
}

TEST(ConvertisseurCalques, LayersComeOutInNumberOrderFacesLinesThenMarks) {
    const std::string tables =
        "0 TABLE\n2 LAYER\n0 LAYER\n2 A\n62 1\n0 LAYER\n2 B\n62 3\n0 ENDTAB\n";
    const auto p = Convertir(
        "0 POINT\n8 B\n10 9\n20 9\n"
        "0 LINE\n8 B\n10 0\n20 0\n11 1\n21 0\n"
        "0 3DFACE\n8 B\n10 5\n20 5\n11 6\n21 5\n12 6\n22 6\n13 6\n23 6\n"
        "0 LINE\n8 A\n62 5\n10 2\n20 2\n11 3\n21 3\n"
        "0 LINE\n8 A\n420 16711680\n10 4\n20 4\n11 5\n21 5\n",
        0.1f, "", tables);
    ASSERT_EQ(p.size(), 4u + 4u + 2u + 2u);
    // Layer A (number 1): blue by index, then pure red by true colour.
    EXPECT_EQ(p[0].Rang, 1);
    EXPECT_EQ(p[0].Couleur, 0xFF0000);  // blue, packed 0x00BBGGRR
    EXPECT_EQ(p[2].Couleur, 0x0000FF);
    // Layer B (number 2), colour by layer (green): face, line, mark.
    EXPECT_EQ(p[4].Rang, 2);
    EXPECT_EQ(p[4].Couleur, 0x00FF00);
    EXPECT_EQ(p[4].X, 5);
    EXPECT_EQ(p[8].X, 0);
    EXPECT_EQ(p[10].X, 9);
    EXPECT_EQ(p[11].Premier, 0);
}

TEST(ConvertisseurCalques, IllegalColourIsReportedAndTakenAsWhite) {
    testing::internal::CaptureStderr();
    const auto p = Convertir("0 LINE\n62 300\n10 0\n20 0\n11 1\n21 0\n", 0.1f);
    const std::string erreurs = testing::internal::GetCapturedStderr();
    EXPECT_NE(erreurs.find("Illegal color number 300. Changed to 7 (white)\n"), std::string::npos);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].Couleur, 0xFFFFFF);
}

TEST(ConvertisseurCalques, InvisibleEntitiesAreSkipped) {
    EXPECT_TRUE(Convertir("0 CIRCLE\n60 1\n40 1\n", 0.1f).empty());
}

// A block B (a unit LINE on layer L1) inserted twice in a row of 2 columns
// inside block A; A inserted at (100, 0), turned by 90 degrees, as 2 rows 5
// apart; a LINE on L2 at top level. Block lines come first (layer number 1).
TEST(ConvertisseurInserts, NestedArraysArePlacedPointByPoint) {
    const std::string tables =
        "0 TABLE\n2 LAYER\n0 LAYER\n2 L1\n62 1\n0 LAYER\n2 L2\n62 2\n0 ENDTAB\n";
    const std::string blocs =
        "0 BLOCK\n8 0\n2 B\n70 0\n10 0\n20 0\n30 0\n"
        "0 LINE\n8 L1\n10 0\n20 0\n11 1\n21 0\n"
        "0 ENDBLK\n8 0\n"
        "0 BLOCK\n8 0\n2 A\n70 0\n10 0\n20 0\n30 0\n"
        "0 INSERT\n8 0\n2 B\n10 0\n20 0\n70 2\n44 10\n"
        "0 ENDBLK\n8 0\n";
    const std::string entites =
        "0 LINE\n8 L2\n10 -1\n20 -1\n11 -2\n21 -2\n"
        "0 INSERT\n8 0\n2 A\n10 100\n20 0\n50 90\n71 2\n45 5\n";
    bool lu = false;
    const auto p = Convertir(entites, 0.1f, blocs, tables, &lu);
    ASSERT_TRUE(lu);
    // (x, y) of B at column j, row i -> (100 - y - 5 i, x + 10 j): A's rows turn
    // with A (along -X once turned by 90 degrees).
    const double attendu[][4] = {
        {100, 0, 100, 1}, {100, 10, 100, 11}, {95, 0, 95, 1}, {95, 10, 95, 11}};
    const auto lignes = Polylignes(p);
    ASSERT_EQ(lignes.size(), 5u);
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(lignes[k].size(), 2u);
        EXPECT_NEAR(lignes[k][0].X, attendu[k][0], 1e-4);
        EXPECT_NEAR(lignes[k][0].Y, attendu[k][1], 1e-4);
        EXPECT_NEAR(lignes[k][1].X, attendu[k][2], 1e-4);
        EXPECT_NEAR(lignes[k][1].Y, attendu[k][3], 1e-4);
        EXPECT_EQ(lignes[k][0].Rang, 1);
        EXPECT_EQ(lignes[k][0].Couleur, 0x0000FF);
    }
    EXPECT_EQ(lignes[4][0].Rang, 2);
    EXPECT_EQ(lignes[4][0].X, -1);
    EXPECT_EQ(lignes[4][1].Y, -2);
}

// BYBLOCK (colour 0) takes the colour of the INSERT that places the block:
// red for a red insert, and through a BYBLOCK insert the colour of the one
// placing it; at top level it stays white. Each entity on a layer of its own.
TEST(ConvertisseurCouleurs, ByBlockTakesTheColourOfThePlacingInsert) {
    const std::string blocs =
        "0 BLOCK\n2 B\n0 LINE\n8 DANS_B\n62 0\n10 0\n20 0\n11 1\n21 0\n0 ENDBLK\n"
        "0 BLOCK\n2 C\n0 INSERT\n8 DANS_C\n62 0\n2 B\n10 0\n20 5\n0 ENDBLK\n";
    const std::string entites =
        "0 INSERT\n8 ROUGE\n62 1\n2 B\n10 0\n20 0\n"
        "0 INSERT\n8 VERT\n62 3\n2 C\n10 10\n20 0\n"
        "0 INSERT\n8 VRAI\n420 255\n2 B\n10 20\n20 0\n"
        "0 LINE\n8 HAUT\n62 0\n10 0\n20 -5\n11 1\n21 -5\n";
    const auto lignes = Polylignes(Convertir(entites, 0.1f, blocs));
    struct Attendu {
        double x, y;
        int couleur;
    };
    const Attendu attendus[] = {
        {0, 0, 0x0000FF}, {10, 5, 0x00FF00}, {20, 0, 0xFF0000}, {0, -5, 0xFFFFFF}};
    ASSERT_EQ(lignes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_EQ(lignes[i].size(), 2u);
        EXPECT_EQ(lignes[i][0].X, attendus[i].x) << i;
        EXPECT_EQ(lignes[i][0].Y, attendus[i].y) << i;
        EXPECT_EQ(lignes[i][0].Couleur, attendus[i].couleur) << i;
        EXPECT_EQ(lignes[i][1].Couleur, attendus[i].couleur) << i;
    }
}

// A copy is its block's content, made once, under the copy's transform: the same points, bit for
// bit, in the same order, with the same colours, as converting each copy's entities where the
// walk places them. Blocks placed once and many times, nested arrays turned and scaled, an
// INSERT tilted by its extrusion, entities in their own coordinate systems, BYBLOCK colours
// through BYBLOCK inserts, thick curves, wide and bulged polylines, vertices on other layers,
// faces, marks, a spline and a text.
TEST(ConvertisseurInserts, ACopyIsItsBlocksContentUnderItsTransform) {
    const std::string tables =
        "0 TABLE\n2 LAYER\n0 LAYER\n2 L1\n62 1\n0 LAYER\n2 L2\n62 2\n0 LAYER\n2 L3\n62 "
        "4\n0 ENDTAB\n";
    const std::string b1 =
        "0 BLOCK\n2 B1\n10 1\n20 2\n"
        "0 LINE\n8 L1\n62 0\n10 0\n20 0\n11 3\n21 1\n"
        "0 ARC\n8 L1\n10 2\n20 1\n40 1.5\n50 10\n51 200\n210 0\n220 0\n230 -1\n"
        "0 CIRCLE\n8 L2\n10 -1\n20 0\n40 0.7\n39 2\n210 0.3\n220 0.2\n230 0.9\n"
        "0 LWPOLYLINE\n8 L3\n90 4\n70 1\n43 0.2\n10 0\n20 0\n42 0.5\n10 4\n20 0\n10 4\n20 "
        "3\n42 -1\n10 0\n20 3\n"
        "0 POINT\n8 L2\n10 5\n20 5\n"
        "0 3DFACE\n8 L1\n10 0\n20 0\n11 1\n21 0\n12 1\n22 1\n13 0\n23 1\n"
        "0 SOLID\n8 L2\n62 0\n10 0\n20 0\n11 2\n21 0\n12 0\n22 2\n13 2\n23 2\n39 1\n"
        "0 ELLIPSE\n8 L3\n10 1\n20 1\n11 2\n21 1\n40 0.3\n41 0\n42 4\n"
        "0 SPLINE\n8 L1\n70 8\n71 3\n72 8\n73 4\n40 0\n40 0\n40 0\n40 0\n40 1\n40 1\n40 "
        "1\n40 1\n10 0\n20 0\n10 1\n20 3\n10 3\n20 -2\n10 4\n20 1\n"
        "0 TEXT\n8 L2\n62 0\n10 0\n20 -2\n40 0.8\n50 10\n1 Ab\n"
        "0 POLYLINE\n8 L1\n66 1\n70 1\n0 VERTEX\n8 L1\n10 0\n20 0\n0 VERTEX\n8 L3\n62 5\n10 "
        "2\n20 0\n42 0.3\n0 VERTEX\n8 L1\n10 2\n20 2\n0 SEQEND\n"
        "0 INSERT\n8 L1\n62 3\n2 B2\n10 6\n20 0\n41 2\n42 1\n50 30\n70 3\n71 2\n44 7\n45 4\n"
        "0 ENDBLK\n";
    const std::string b2 =
        "0 BLOCK\n2 B2\n10 0\n20 0\n"
        "0 LINE\n8 L2\n62 0\n10 0\n20 0\n11 1\n21 1\n"
        "0 CIRCLE\n8 L2\n10 0\n20 0\n40 0.4\n"
        "0 INSERT\n8 L3\n62 0\n2 B3\n10 1\n20 1\n50 45\n"
        "0 ENDBLK\n";
    const std::string b3 =
        "0 BLOCK\n2 B3\n10 0\n20 0\n0 ARC\n8 L1\n62 0\n10 0\n20 0\n40 0.5\n50 0\n51 90\n"
        "0 ENDBLK\n";
    const std::string b4 =
        "0 BLOCK\n2 B4\n10 0\n20 0\n0 CIRCLE\n8 L3\n10 0\n20 0\n40 2\n0 LINE\n8 L3\n10 0\n20 "
        "0\n11 5\n21 0\n0 ENDBLK\n";
    const std::string entites =
        "0 INSERT\n8 L1\n2 B1\n10 10\n20 20\n50 17\n41 1.5\n42 0.5\n43 2\n"
        "0 INSERT\n8 L2\n62 5\n2 B1\n10 -30\n20 8\n210 0\n220 0.6\n230 0.8\n"
        "0 INSERT\n8 L1\n2 B2\n10 40\n20 -10\n70 4\n71 3\n44 3\n45 3\n"
        "0 INSERT\n8 L3\n420 65280\n2 B3\n10 -5\n20 -5\n"
        "0 INSERT\n8 L3\n2 B4\n10 100\n20 100\n50 33\n"
        "0 LINE\n8 L1\n10 0\n20 0\n11 1\n21 1\n";
    dxfDrawing dessin;
    ASSERT_TRUE(LireTexte(Fichier(entites, b1 + b2 + b3 + b4, tables), dessin));
    for (float precision : {0.1f, 0.003f}) {
        const auto copies = convertir_dessin(dessin, precision);
        // Each copy's entities converted where the walk places them.
        CConvertisseurDxf seul;
        seul.Precision = precision;
        dxfVisiteurDe visiteur([&seul](dxfTraversal& parcours, dxfEntity* e) {
            return seul.ConvertirEntite(e, parcours);
        });
        ASSERT_TRUE(dessin.ParcourirEntites(visiteur));
        CChemin chemin;
        seul.RemplirChemin(chemin);
        const auto places = Points(chemin);
        ASSERT_GT(places.size(), 500u);
        ASSERT_EQ(copies.size(), places.size()) << precision;
        for (size_t i = 0; i < places.size(); ++i) {
            const Pt &a = copies[i], &b = places[i];
            ASSERT_TRUE(std::memcmp(&a.X, &b.X, sizeof a.X) == 0 &&
                        std::memcmp(&a.Y, &b.Y, sizeof a.Y) == 0 &&
                        std::memcmp(&a.Z, &b.Z, sizeof a.Z) == 0 && a.Premier == b.Premier &&
                        a.Rang == b.Rang && a.Couleur == b.Couleur)
                << precision << ": point " << i << " " << a.X << " " << a.Y << " " << a.Z << " / "
                << b.X << " " << b.Y << " " << b.Z;
        }
    }
}

// A few bytes of INSERT array must not make millions of points: the block's circle is sampled
// once, each copy is that circle moved, and the copies stop, each whole, once the points the
// drawing's size allows are spent; what was left out is said, and what was made stays, top-level
// entities included.
TEST(ConvertisseurInserts, ExpansionStopsAtItsPointBudget) {
    dxfDrawing dessin;
    ASSERT_TRUE(LireTexte(Fichier("0 LINE\n8 HAUT\n10 -1\n20 -1\n11 -2\n21 -2\n0 INSERT\n2 B\n70 "
                                  "1000\n71 1000\n44 3\n45 3\n",
                                  "0 BLOCK\n2 B\n0 CIRCLE\n10 0\n20 0\n40 1\n0 ENDBLK\n"),
                          dessin));
    dessin.PointsDeBase = 100'000;
    const int64_t permis = dessin.TravailPermis().PointsReste;
    CConvertisseurDxf convertisseur;
    convertisseur.Precision = 0.001f;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(convertisseur.Convertir(dessin));
    const std::string erreurs = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(convertisseur.Coupe());
    CChemin chemin;
    convertisseur.RemplirChemin(chemin);
    const auto p = Points(chemin);
    // The circle keeps 198 of its 6,283 samples; the LINE 2 points, the block's content 198.
    const int64_t copies = (permis - 2 - 198) / 198;
    ASSERT_EQ(static_cast<int64_t>(p.size()), 2 + copies * 198);
    EXPECT_EQ(erreurs, "Too many points to keep: " + std::to_string(1000000 - copies) +
                           " inserted copies not expanded\n");
    EXPECT_EQ(p[0].X, -1);
    EXPECT_EQ(p[1].X, -2);
    // The last copy drawn is the last of the first rows, in row order.
    EXPECT_FLOAT_EQ(p.back().X, 1 + 3 * ((copies - 1) % 1000));
    EXPECT_FLOAT_EQ(p.back().Y, 3 * ((copies - 1) / 1000));
}

// A block whose content keeps nothing is passed with all its copies at once, however many; one
// whose entity was refused leaves that entity out of each of its copies, and says so with their
// number.
TEST(ConvertisseurInserts, ABlockThatKeepsNothingIsPassedWithAllItsCopies) {
    dxfDrawing vide;
    ASSERT_TRUE(LireTexte(dessins_travail::hachures_en_tableaux(1000), vide));
    CConvertisseurDxf convertisseur;
    convertisseur.Precision = 0.1f;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(convertisseur.Convertir(vide));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(convertisseur.Coupe());
    // Twenty HATCHes and two INSERTs met once each, no copy composed.
    EXPECT_LE(vide.TravailPermis().Reste - convertisseur.Travail.Reste,
              22 * dxfTraversal::CoutEntite);

    dxfDrawing refuse;
    ASSERT_TRUE(LireTexte(dessins_blocs::spline_inseree(), refuse));
    convertisseur.Precision = 0.001f;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(convertisseur.Convertir(refuse));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Too much work for the size of the drawing: 100 entities not drawn\n");
}

// A drawing as a machine maker's sample: one INSERT of a block that holds entities and
// inserts six other blocks, 35 curves of large radius in all, drawn at 0.1 into over
// 800,000 points. The expansion's bounds are set for bombs: none cuts it, and it comes out
// as it does with no bound at all.
TEST(ConvertisseurInserts, ARealDrawingUnfoldingIntoManyPointsComesOutWhole) {
    dxfDrawing dessin;
    ASSERT_TRUE(LireTexte(dessins_travail::blocs_machine(), dessin));
    auto convertir = [&](bool sans_borne) {
        CConvertisseurDxf convertisseur;
        convertisseur.Precision = 0.1f;
        if (sans_borne) dessin.TravailDeBase = dessin.PointsDeBase = INT64_MAX / 4;
        EXPECT_TRUE(convertisseur.Convertir(dessin));
        dessin.TravailDeBase = dxfTravail::TravailDeBase;
        dessin.PointsDeBase = dxfTravail::PointsDeBase;
        CChemin chemin;
        convertisseur.RemplirChemin(chemin);
        return Points(chemin);
    };
    testing::internal::CaptureStderr();
    const auto p = convertir(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(p.size(), 800000u);
    const auto entier = convertir(true);
    ASSERT_EQ(p.size(), entier.size());
    EXPECT_EQ(p.back().X, entier.back().X);
    EXPECT_EQ(p.back().Y, entier.back().Y);
}

// The tree's INSERT bombs, a few hundred bytes each: arrays of millions of copies, blocks
// that insert themselves, an array of a block of one huge circle. Each stops at a bound
// of its own (work or depth), says so, and leaves at most the points allowed.
TEST(ConvertisseurInserts, BombsStopWithinTheirBounds) {
    const std::string dxf = std::string(SUITE_TESTDATA) + "/../../testdata/hostile/";
    const std::string vignettes =
        std::string(SUITE_TESTDATA) + "/../../../thumbnails/testdata/hostile/";
    for (const std::string& chemin :
         {dxf + "array_bomb.dxf", dxf + "mutual_insert.dxf", dxf + "self_insert.dxf",
          dxf + "circle_array_bomb.dxf", vignettes + "dxf_insert_array.dxf",
          vignettes + "dxf_self_insert.dxf"}) {
        dxfReader lecteur;
        dxfDrawing dessin;
        ASSERT_TRUE(lecteur.Ouvrir(chemin) && dessin.Lire(lecteur)) << chemin;
        ASSERT_LT(dessin.TailleLue, 1000) << chemin;
        // Smaller bases than a real walk's, so that the sanitized build runs them quickly too.
        dessin.TravailDeBase = 200'000'000;
        dessin.PointsDeBase = 200'000;
        CConvertisseurDxf convertisseur;
        convertisseur.Precision = 0.1f;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(convertisseur.Convertir(dessin)) << chemin;
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(messages.find("not expanded\n") != std::string::npos ||
                    messages.find("entities not drawn\n") != std::string::npos)
            << chemin << ": " << messages;
        EXPECT_TRUE(convertisseur.Coupe()) << chemin;
        CChemin chemin_points;
        convertisseur.RemplirChemin(chemin_points);
        // Every point kept was within what the drawing's size allows.
        EXPECT_LE(chemin_points.Nombre, dessin.TravailPermis().PointsReste) << chemin;
    }
}

TEST(ConvertisseurCalques, LayersBeyondTheLastSlotShareIt) {
    std::string tables = "0 TABLE\n2 LAYER\n";
    for (int i = 1; i <= 260; ++i) tables += "0 LAYER\n2 C" + std::to_string(i) + "\n62 1\n";
    tables += "0 ENDTAB\n";
    const auto p =
        Convertir("0 LINE\n8 C258\n10 0\n20 0\n11 1\n21 0\n0 LINE\n8 C3\n10 5\n20 5\n11 6\n21 5\n",
                  0.1f, "", tables);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].Rang, 3);
    EXPECT_EQ(p[2].Rang, 255);
}

TEST(PoolSommets, SharesExactlyEqualPointsInArrivalOrder) {
    PoolSommets pool;
    EXPECT_EQ(pool.Ajouter(dxfXYZ(0, 0, 0)), 0);
    EXPECT_EQ(pool.Ajouter(dxfXYZ(-0.0f, 0, -0.0f)), 0);
    EXPECT_EQ(pool.Ajouter(dxfXYZ(std::nextafter(0.0f, 1.0f), 0, 0)), 1);
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(pool.Ajouter(dxfXYZ(static_cast<float>(i), 1, 2)), i + 2);
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(pool.Ajouter(dxfXYZ(static_cast<float>(i), 1, 2)), i + 2);
    const int32_t nan1 = pool.Ajouter(dxfXYZ(NAN, 0, 0));
    EXPECT_NE(pool.Ajouter(dxfXYZ(NAN, 0, 0)), nan1);
}

TEST(FacteurUnites, FollowsInsunits) {
    const std::pair<int, float> cas[] = {
        {1, 25.4f}, {4, 1.0f}, {6, 1000.0f}, {14, 100.0f}, {99, 1.0f}};
    for (const auto& [code, facteur] : cas) {
        dxfDrawing d;
        ASSERT_TRUE(LireTexte(Paires("0 SECTION\n2 HEADER\n9 $INSUNITS\n70 " +
                                     std::to_string(code) + "\n0 ENDSEC\n0 EOF\n"),
                              d));
        EXPECT_EQ(facteur_unites(d), facteur) << code;
    }
    dxfDrawing vide;
    EXPECT_EQ(facteur_unites(vide), 1.0f);
}

}  // namespace
