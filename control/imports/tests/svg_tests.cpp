#include "outils.hpp"

using ImportsSvgTest = Controle;

TEST_F(ImportsSvgTest, StrokeColourWinsOverFill) {
    ASSERT_GT(imp.LireSvg(Donnee("rouge.svg"), 0), 0);
    for (int32_t i = 0; i < segments.Nombre; ++i) {
        EXPECT_EQ(segments.Points[i].Couleur, 255);
        EXPECT_EQ(segments.Points[i].Rang, 1);
        EXPECT_EQ(segments.Points[i].Z, 0);
    }
    segments.Vider();
    ASSERT_GT(imp.LireSvg(Donnee("bleu.svg"), 0), 0);
    for (int32_t i = 0; i < segments.Nombre; ++i) EXPECT_EQ(segments.Points[i].Couleur, 0xFF0000);
}

TEST_F(ImportsSvgTest, TriangleKeepsItsCornersAndCloses) {
    imp.LireSvg(Donnee("rouge.svg"), 0);
    ASSERT_EQ(Polylignes(), 1);
    const auto p = Polyligne(0);
    ASSERT_GE(p.size(), 4u);
    EXPECT_EQ(p.front().Premier, 1);
    EXPECT_NEAR(p.front().X, 10, 1e-4);
    EXPECT_NEAR(p.front().Y, 10, 1e-4);
    EXPECT_NEAR(p.back().X, 10, 1e-4);
    EXPECT_NEAR(p.back().Y, 10, 1e-4);
    EXPECT_NEAR(Max(&PointChemin::X), 90, 1e-4);
    EXPECT_NEAR(Max(&PointChemin::Y), 90, 1e-4);
}

// Labels are no geometry: a drawing of text alone imports nothing, and beside a shape
// only the shape comes in, as it would without the label.
TEST_F(ImportsSvgTest, TextElementsAreLeftOut) {
    EXPECT_EQ(imp.LireSvg(Donnee("etiquette.svg"), 0), 0);
    ASSERT_GT(imp.LireSvg(Donnee("rouge_legende.svg"), 0), 0);
    const int32_t avecLegende = segments.Nombre;
    EXPECT_EQ(Polylignes(), 1);
    EXPECT_EQ(segments.Points[0].Couleur, 255);   // the stroke given through the entity
    EXPECT_NEAR(Max(&PointChemin::Y), 90, 1e-4);  // nothing of the label below the triangle
    segments.Vider();
    imp.LireSvg(Donnee("rouge.svg"), 0);
    EXPECT_EQ(segments.Nombre, avecLegende);
}

TEST_F(ImportsSvgTest, ReadingTwiceDoublesThePolylines) {
    imp.LireSvg(Donnee("courbe.svg"), 0);
    const int32_t n = segments.Nombre;
    const int k = Polylignes();
    EXPECT_EQ(imp.LireSvg(Donnee("courbe.svg"), 0), 2 * n);
    EXPECT_EQ(Polylignes(), 2 * k);
}

TEST_F(ImportsSvgTest, ViewBoxMapsToTheDocumentSizeInPixels) {
    imp.LireSvg(Donnee("courbe.svg"), 0);
    ASSERT_EQ(Polylignes(), 2);
    // 100 mm at 96 per inch across a view box 200 wide: one unit is 1.8898 px.
    const double k = 100 / 25.4 * 96 / 200;
    EXPECT_NEAR(Min(&PointChemin::X), 0, 1e-3);
    EXPECT_NEAR(Max(&PointChemin::X), 140 * k, 1e-2);
    EXPECT_NEAR(Max(&PointChemin::Y), 90 * k, 1e-2);
    // Four cubic pieces stand for the circle (within 0.03 % of its radius), then each is
    // flattened within 0.01 px.
    const auto cercle = Polyligne(0);
    ASSERT_GT(cercle.size(), 20u);
    for (const PointChemin& p : cercle)
        EXPECT_NEAR(std::hypot(p.X - 100 * k, p.Y - 50 * k), 40 * k, 40 * k * 3e-4 + 0.01);
}

TEST(ImportsSvgFlattening, FlatPieceAppendsItsEndOnlyAndDeepPiecesStopAtLevel12) {
    CChemin c;
    bool e = true;
    Importateur imp(c, e);
    imp.AplatirBezierSvg(0, 0, 1, 0, 2, 0, 3, 0, 0.01f, 0, 42);
    ASSERT_EQ(c.Nombre, 1);
    EXPECT_EQ(c.Points[0].X, 3);
    EXPECT_EQ(c.Points[0].Couleur, 42);
    c.Vider();
    // A piece that never gets flat enough is dropped below level 12, never looping.
    imp.AplatirBezierSvg(0, 0, 1e30f, 1e30f, -1e30f, 1e30f, 3, 0, 0, 0, 1);
    EXPECT_LE(c.Nombre, 4096);
    const float pts[] = {0, 0, 1, 0, 2, 0, 3, 0};
    c.Vider();
    imp.AjouterCheminSvg(pts, 4, true, 0.01f, 7);
    ASSERT_EQ(c.Nombre, 3);
    EXPECT_EQ(c.Points[0].Premier, 1);
    EXPECT_EQ(c.Points[2].X, 0);
    EXPECT_EQ(c.Points[2].Premier, 0);
}

// A view box maps the drawing's units to the document's pixels: an origin far beyond what
// single precision holds would put the shapes at infinity. Such a drawing is refused with a
// message and leaves the segments as they were; a large origin that the shapes follow
// maps them back near zero.
TEST_F(ImportsSvgTest, ViewBoxOriginsOutOfReachAreRefused) {
    const std::string refus = "Dessin hors des coordonnées représentables : il n'est pas importé.";
    struct Cas {
        const char* vue;
        const char* rectangle;
        bool refuse;
    };
    const Cas cas[] = {
        {"0 1e300 200 100", R"(x="10" y="10")", true},
        {"1e300 0 200 100", R"(x="10" y="10")", true},
        {"0 -1e300 200 100", R"(x="10" y="10")", true},
        {"0 1e25 200 100", R"(x="10" y="10")", true},
        {"0 1e6 200 100", R"(x="10" y="1000010")", false},
    };
    for (const Cas& c : cas) {
        segments.Vider();
        imp.AjouterPointContour(1, 1, 1);
        const std::string svg =
            std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox=")") + c.vue +
            R"("><rect )" + c.rectangle +
            R"( width="50" height="20" stroke="black" fill="none"/></svg>)";
        const size_t messages = hote.messages().size();
        const int32_t n = imp.LireSvgDonnees(QByteArray::fromStdString(svg));
        EXPECT_EQ(n, segments.Nombre) << c.vue;
        for (int32_t i = 0; i < segments.Nombre; ++i) {
            EXPECT_TRUE(std::isfinite(segments.Points[i].X)) << c.vue;
            EXPECT_TRUE(std::isfinite(segments.Points[i].Y)) << c.vue;
        }
        if (c.refuse) {
            EXPECT_EQ(segments.Nombre, 1) << c.vue;  // the point that was there
            ASSERT_EQ(hote.messages().size(), messages + 1) << c.vue;
            EXPECT_EQ(hote.messages().back(), refus);
        } else {
            EXPECT_EQ(hote.messages().size(), messages) << c.vue;
            ASSERT_GT(segments.Nombre, 1) << c.vue;
            EXPECT_NEAR(Min(&PointChemin::Y), 1, 1e-6);  // the point that was there
            EXPECT_NEAR(Max(&PointChemin::Y), 30, 1e-3) << c.vue;
            EXPECT_NEAR(Max(&PointChemin::X), 60, 1e-3) << c.vue;
        }
    }
}
