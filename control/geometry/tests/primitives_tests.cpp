#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "mervelt/primitives.hpp"

namespace {

std::vector<std::pair<double, double>> Points(const CListeVecteurs& l) {
    std::vector<std::pair<double, double>> v;
    for (const CVecteur& p : l) v.emplace_back(p.X, p.Y);
    return v;
}

TEST(CVecteur, AngleUsesTheElevenDecimalPi) {
    EXPECT_EQ(CVecteur(1, 0).Angle(), 0);
    EXPECT_DOUBLE_EQ(CVecteur(-1, 0).Angle(), 179.99999999998815);
    EXPECT_DOUBLE_EQ(CVecteur(0, -1).Angle(), 270.0000000000059);
}

// The list's nodes come from blocks of its own: every way a list is emptied, refilled,
// copied, moved or swapped must leave each list with exactly its points.
TEST(CListeVecteurs, KeepsItsPointsThroughErasingRefillingCopyingAndMoving) {
    using Attendu = std::vector<std::pair<double, double>>;
    auto remplir = [](CListeVecteurs& l, int n, double decalage) {
        for (int i = 0; i < n; ++i) l.emplace_back(i + decalage, -(i + decalage));
    };
    auto attendu = [](int n, double decalage) {
        Attendu v;
        for (int i = 0; i < n; ++i) v.emplace_back(i + decalage, -(i + decalage));
        return v;
    };
    CListeVecteurs a;
    remplir(a, 5000, 0);  // several blocks
    for (auto it = a.begin(); it != a.end();) it = it->X < 4000 ? a.erase(it) : std::next(it);
    remplir(a, 3000, 5000);  // the freed nodes are taken again
    Attendu v = attendu(1000, 4000);
    const Attendu w = attendu(3000, 5000);
    v.insert(v.end(), w.begin(), w.end());
    EXPECT_EQ(Points(a), v);

    a.clear();
    remplir(a, 300000, 0.5);  // cut again from the first block, then from new mapped ones
    EXPECT_EQ(Points(a), attendu(300000, 0.5));

    std::optional<CListeVecteurs> source(std::in_place);
    remplir(*source, 300, 1);
    CListeVecteurs copie(*source), affectee, deplacee(std::move(*source));
    affectee = deplacee;
    source.reset();  // the moved-from list goes; the move's nodes must stay
    EXPECT_EQ(Points(copie), attendu(300, 1));
    EXPECT_EQ(Points(affectee), attendu(300, 1));
    EXPECT_EQ(Points(deplacee), attendu(300, 1));
    copie.swap(a);
    a.push_back(CVecteur(9, 9));
    EXPECT_EQ(copie.size(), 300000u);
    EXPECT_EQ(Points(copie).back(), std::make_pair(299999.5, -299999.5));
    EXPECT_EQ(a.size(), 301u);
    affectee = std::move(copie);
    EXPECT_EQ(Points(affectee), attendu(300000, 0.5));
}

TEST(CLigne, CrossingsWithACircle) {
    CCercle unite;
    unite.Rayon = 1;
    CListeVecteurs l;
    CLigne(CVecteur(-2, 0), CVecteur(2, 0)).IntersectionsDroiteCercle(unite, l);
    EXPECT_EQ(Points(l), (std::vector<std::pair<double, double>>{{1, 0}, {-1, 0}}));
    CLigne(CVecteur(-2, 0), CVecteur(2, 0)).IntersectionsCercle(unite, l);
    EXPECT_EQ(l.size(), 2u);
    CLigne(CVecteur(0, 0), CVecteur(0.5, 0)).IntersectionsCercle(unite, l);
    EXPECT_TRUE(l.empty());
    l.clear();
    CLigne(CVecteur(-2, 1), CVecteur(2, 1)).IntersectionsDroiteCercle(unite, l);
    EXPECT_EQ(Points(l), (std::vector<std::pair<double, double>>{{0, 1}}));
}

TEST(CroisementSegments, TableOfCases) {
    struct Cas {
        CVecteur a, b, c, d;
        bool croise;
        double x, y;
    };
    const Cas cas[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 1, 1},
        {{0, 0}, {2, 2}, {2, 2}, {3, 0}, false, 0, 0},  // shared end
        {{0, 0}, {4, 0}, {2, 0}, {2, -1}, true, 2, 0},  // end on the line counts as above
        {{0, 0}, {4, 0}, {2, 0}, {2, 1}, false, 0, 0},
        {{0, 0}, {0, 0}, {2, 0}, {2, 1}, false, 0, 0},   // degenerate
        {{0, 0}, {4, 0}, {5, 1}, {5, -1}, false, 0, 0},  // beyond the end
    };
    for (const Cas& c : cas) {
        double x = -7, y = -7;
        EXPECT_EQ(CroisementSegments(c.a, c.b, c.c, c.d, x, y), c.croise);
        if (c.croise) {
            EXPECT_NEAR(x, c.x, 1e-12);
            EXPECT_NEAR(y, c.y, 1e-12);
        }
    }
}

}  // namespace
