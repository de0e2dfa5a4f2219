#include <gtest/gtest.h>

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
