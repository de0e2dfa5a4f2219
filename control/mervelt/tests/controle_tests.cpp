#include "mervelt/controle.hpp"
#include "outils.hpp"

namespace {

class Controle : public DossierTemporaire {
protected:
    CMerveltCtrl c;
};

void Rectangle(CMerveltCtrl& c, float x, float y, float l, float h) {
    c.AjouterPoint(x, y, 0, 1);
    c.AjouterPoint(x + l, y, 0, 0);
    c.AjouterPoint(x + l, y + h, 0, 0);
    c.AjouterPoint(x, y + h, 0, 0);
    c.AjouterPoint(x, y, 0, 0);
}
void Carre(CMerveltCtrl& c, float x, float y, float cote) { Rectangle(c, x, y, cote, cote); }

}  // namespace

TEST_F(Controle, EveryIndexedReaderAnswersMinusOneOutsideItsList) {
    float x = 5, y = 6, z = 7;
    int16_t p = 8;
    int32_t calque = 9;
    uint16_t r = 1, g = 2, b = 3;
    for (int32_t i : {-1, 0, 1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(c.LireX(i), -1);
        EXPECT_EQ(c.LireY(i), -1);
        EXPECT_EQ(c.LireZ(i), -1);
        EXPECT_EQ(c.LireSiPremier(i), -1);
        EXPECT_EQ(c.LireCalque(i), -1);
        EXPECT_EQ(c.LireRGB(i), -1);
        EXPECT_EQ(c.LireXInt(i), -1);
        EXPECT_EQ(c.LireYExt(i), -1);
        EXPECT_EQ(c.LireSiPremierInt(i), -1);
        EXPECT_EQ(c.LireSiPremierExt(i), -1);
        EXPECT_EQ(c.LirePoint(i, x, y, z, p, calque), -1);
        EXPECT_EQ(c.LirePointInterieur(i, x, y, z, p), -1);
        EXPECT_EQ(c.LirePointExterieur(i, x, y, z, p), -1);
        EXPECT_EQ(c.LireCouleur(i, r, g, b), -1);
        EXPECT_EQ(c.LireXTriangle(i, 0), -1);
        EXPECT_EQ(c.LireYTriangle(i, 2), -1);
    }
    // Out-parameters stay as they were.
    EXPECT_EQ(x, 5);
    EXPECT_EQ(p, 8);
    EXPECT_EQ(calque, 9);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c.LireNombreSegments(), 0);
    EXPECT_EQ(c.LireNombreSegmentsInt(), 0);
    EXPECT_EQ(c.LireNombreSegmentsExt(), 0);
}

TEST_F(Controle, AppendedPointsReadBackWithPolylineNumbersLayerAndColour) {
    EXPECT_EQ(c.AjouterPoint(0, 0, 0, 1), 1);
    EXPECT_EQ(c.AjouterPoint(1, 0, 0, 0), 2);
    EXPECT_EQ(c.AjouterPoint(2, 0, 0, 5), 3);
    EXPECT_EQ(c.AjouterPoint(3, 0.5f, -2, -1), 4);  // a negative flag continues the polyline
    EXPECT_EQ(c.LireSiPremier(0), 1);
    EXPECT_EQ(c.LireSiPremier(1), 0);
    EXPECT_EQ(c.LireSiPremier(2), 2);
    EXPECT_EQ(c.LireSiPremier(3), 0);
    EXPECT_EQ(c.LireCalque(1), 1);
    EXPECT_EQ(c.LireRGB(1), 7);
    uint16_t r = 0, g = 9, b = 9;
    EXPECT_EQ(c.LireCouleur(0, r, g, b), 0);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    float x, y, z;
    int16_t p;
    int32_t calque;
    EXPECT_EQ(c.LirePoint(2, x, y, z, p, calque), 1);
    EXPECT_EQ(p, 2);
    EXPECT_EQ(c.LirePoint(3, x, y, z, p, calque), 1);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0.5f);
    EXPECT_EQ(z, -2);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(calque, 1);

    EXPECT_EQ(c.AjouterPointColore(4, 4, 0, 1, -5, 0x1234), 5);
    EXPECT_EQ(c.LireCalque(4), -5);
    EXPECT_EQ(c.LireRGB(4), 0x1234);
    EXPECT_EQ(c.LireCouleur(4, r, g, b), 0);
    EXPECT_EQ(r, 0x34);
    EXPECT_EQ(g, 0x12);
    EXPECT_EQ(c.AjouterPointColore(5, 4, 0, 0, 1, -1), 6);
    EXPECT_EQ(c.LireCouleur(5, r, g, b), 0);  // sign-extended: every byte 255
    EXPECT_EQ(b, 255);
}

TEST_F(Controle, OffsetsCopiesAndLiberer) {
    Carre(c, 0, 0, 10);
    c.Detourer(2, 0.1f);  // 1 outwards
    ASSERT_GT(c.LireNombreSegmentsExt(), 0);
    EXPECT_EQ(c.LireNombreSegmentsInt(), 0);
    float xmin = 1e9f;
    for (int32_t i = 0; i < c.LireNombreSegmentsExt(); ++i) xmin = std::min(xmin, c.LireXExt(i));
    EXPECT_NEAR(xmin, -1, 0.01);
    EXPECT_EQ(c.LireSiPremierExt(0), 1);
    c.CopierExterieur();
    EXPECT_EQ(c.LireNombreSegments(), c.LireNombreSegmentsExt());
    c.CopierInterieur();  // empty inner list: empty segments
    EXPECT_EQ(c.LireNombreSegments(), 0);

    Carre(c, 0, 0, 10);
    ASSERT_GT(c.Trianguler(), 0);
    EXPECT_EQ(c.LireXTriangle(0, 3), -1);
    EXPECT_EQ(c.LireXTriangle(0, -1), -1);
    const float sommet = c.LireXTriangle(0, 2);
    EXPECT_TRUE(sommet == 0 || sommet == 10);
    c.AjouterPointExclusion(0, 0, 0, 1);
    c.Liberer();
    EXPECT_EQ(c.LireNombreSegments(), 0);
    EXPECT_EQ(c.LireNombreSegmentsExt(), 0);
    EXPECT_EQ(c.LireXTriangle(0, 2), sommet);  // the triangles are kept
}

TEST_F(Controle, MedialAxisOfNestedRingsGoesIntoTheInnerList) {
    Carre(c, 0, 0, 100);
    Carre(c, 20, 20, 60);          // hole
    Rectangle(c, 40, 30, 20, 40);  // island
    c.Mediane(0.1f);
    ASSERT_GT(c.LireNombreSegmentsInt(), 0);
    bool dansIle = false, dansAnneau = false;
    for (int32_t i = 0; i < c.LireNombreSegmentsInt(); ++i) {
        const float x = c.LireXInt(i), y = c.LireYInt(i);
        if (x > 40 && x < 60 && y > 30 && y < 70) dansIle = true;
        if (x < 20 || x > 80) dansAnneau = true;
        EXPECT_FALSE(x > 21 && x < 39 && y > 21 && y < 79 && c.LireSiPremierInt(i) == 0)
            << x << " " << y;  // nothing in the hole
    }
    EXPECT_TRUE(dansIle);
    EXPECT_TRUE(dansAnneau);
}

// The lists hold every polyline; only the number the reading methods give is kept to its
// low 16 bits, so polyline 32,768 reads as -32768 and polyline 65,537 as 1.
TEST_F(Controle, PolylinesPastSixteenBitsAreKeptAndNumberedInLowBits) {
    const int32_t polylignes = 65537;
    for (int32_t k = 0; k < polylignes; ++k) {
        ASSERT_EQ(c.AjouterPoint(float(k), 0, 0, 1), 2 * k + 1);
        ASSERT_EQ(c.AjouterPoint(float(k), 1, 0, 0), 2 * k + 2);
    }
    ASSERT_EQ(c.LireNombreSegments(), 2 * polylignes);
    float x, y, z;
    int16_t premier;
    int32_t calque;
    const struct {
        int32_t polyligne;  // 1-based
        int16_t numero;
    } cas[] = {{32767, 32767}, {32768, -32768}, {40000, -25536}, {65536, 0}, {65537, 1}};
    for (const auto& k : cas) {
        const int32_t i = 2 * (k.polyligne - 1);
        EXPECT_EQ(c.LireSiPremier(i), k.numero) << k.polyligne;
        EXPECT_EQ(c.LirePoint(i, x, y, z, premier, calque), 1);
        EXPECT_EQ(premier, k.numero) << k.polyligne;
        EXPECT_EQ(x, float(k.polyligne - 1));
        EXPECT_EQ(c.LireSiPremier(i + 1), 0);
    }
    EXPECT_TRUE(hote.messages().empty());  // nothing to tell a host: nothing was dropped
}
