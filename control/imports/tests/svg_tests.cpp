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

// Nested viewports and symbols map their content as the root maps its own: x, y, width,
// height (in units or percentages of the viewport around), view box and
// preserveAspectRatio; a symbol, or an svg element, comes in where each use places it, with
// its own view box and the size the use gives.
// Each polyline is checked against the expected shape (bounds, and every point on the
// rectangle's edge or the circle); far numbers there, or in an arc's radius, refuse the
// drawing as elsewhere.
TEST_F(ImportsSvgTest, NestedViewportsAndSymbolsMapTheirContent) {
    // In the root's units; r > 0 for a circle (or an arc of it) around (cx, cy).
    struct Trace {
        double x0, y0, x1, y1;
        double cx = 0, cy = 0, r = 0;
    };
    struct Cas {
        const char* nom;
        std::string corps;
        std::vector<Trace> traces;  // none for a drawing refused
        const char* racine = R"(width="200mm" height="100mm" viewBox="0 0 200 100")";
        double px = 96 / 25.4;  // pixels of one root unit
    };
    const std::string carre = R"(<rect width="10" height="10"/>)";
    const std::string rect = R"(<rect x="10" y="10" width="20" height="10"/>)";
    const Cas cas[] = {
        {"same view box",
         R"(<svg width="200" height="100" viewBox="0 0 200 100">)" + rect + "</svg>",
         {{10, 10, 30, 20}}},
        {"no view box, offsets", R"(<svg x="50" y="20">)" + rect + "</svg>", {{60, 30, 80, 40}}},
        {"view box scaled, offset",
         R"(<svg x="100" width="50" height="50" viewBox="0 0 100 100">)"
         R"(<rect width="100" height="50"/></svg>)",
         {{100, 0, 150, 25}}},
        {"meet, centred",
         R"(<svg width="100" height="50" viewBox="0 0 10 10">)" + carre + "</svg>",
         {{25, 0, 75, 50}}},
        {"meet, right",
         R"(<svg width="100" height="50" viewBox="0 0 10 10" preserveAspectRatio="xMaxYMid">)" +
             carre + "</svg>",
         {{50, 0, 100, 50}}},
        {"stretched",
         R"(<svg width="100" height="50" viewBox="0 0 10 10" preserveAspectRatio="none">)" + carre +
             "</svg>",
         {{0, 0, 100, 50}}},
        {"percentages",
         R"(<svg x="10%" y="50%" width="50%" height="50%" viewBox="0 0 10 10" )"
         R"(preserveAspectRatio="none">)" +
             carre + "</svg>",
         {{20, 50, 120, 100}}},
        {"icon inside an icon",
         R"(<svg x="6" y="6" width="12" height="12" viewBox="0 0 48 48">)"
         R"(<circle cx="24" cy="24" r="20"/>)"
         R"(<svg x="8" y="8" width="32" height="32" viewBox="0 0 10 10">)" +
             carre + "</svg></svg>",
         {{7, 7, 17, 17, 12, 12, 5}, {8, 8, 16, 16}},
         R"(width="48" height="48" viewBox="0 0 24 24")",
         2},
        {"symbol used once",
         R"(<symbol id="s" viewBox="0 0 10 10">)" + carre +
             R"(</symbol><use href="#s" x="20" y="30" width="40" height="40"/>)",
         {{20, 30, 60, 70}}},
        {"symbol used twice beside a frame",
         R"(<defs><symbol id="t" viewBox="-5 -5 10 10"><circle r="5"/></symbol></defs>)"
         R"(<rect width="200" height="100"/>)"
         R"(<use xlink:href="#t" x="10" y="10" width="20" height="20"/>)"
         R"(<use href="#t" x="150" y="60" width="40" height="40"/>)",
         {{0, 0, 200, 100}, {10, 10, 30, 30, 20, 20, 10}, {150, 60, 190, 100, 170, 80, 20}}},
        {"symbol without view box, used before it is defined",
         R"(<use href="#u" x="7" y="8"/><symbol id="u"><rect width="5" height="5"/></symbol>)",
         {{7, 8, 12, 13}}},
        {"nested svg used twice, sized by the second use",
         R"(<defs><svg id="i" x="5" width="10" height="10" viewBox="0 0 1 1">)"
         R"(<rect width="1" height="1"/></svg></defs>)"
         R"(<use href="#i" x="20" y="20"/><use href="#i" x="50" y="50" width="40" height="40"/>)",
         {{25, 20, 35, 30}, {55, 50, 95, 90}}},
        {"viewport of no size",
         R"(<svg width="0">)" + carre + R"(</svg><rect x="1" y="1" width="2" height="2"/>)",
         {{1, 1, 3, 3}}},
        {"arc beside a rect",
         R"(<rect width="20" height="10"/><path d="M50 50 A5 5 0 0 1 60 50" fill="none" stroke="red"/>)",
         {{0, 0, 20, 10}, {50, 45, 60, 50, 55, 50, 5}}},
        {"arc of radius 1e39 beside a rect",
         R"(<rect width="20" height="10"/><path d="M50 50 A1e39 1e39 0 0 1 60 50" fill="none" stroke="red"/>)",
         {}},
        {"nested viewport at 1e39", R"(<svg x="1e39">)" + carre + "</svg>", {}},
        {"nested view box 1e39 wide",
         R"(<svg width="10" height="10" viewBox="0 0 1e39 10">)" + carre + "</svg>",
         {}},
        {"symbol used 1e400 wide",
         R"(<symbol id="s" viewBox="0 0 10 10">)" + carre +
             R"(</symbol><use href="#s" width="1e400" height="10"/>)",
         {}},
    };
    const std::string refus = "Dessin hors des coordonnées représentables : il n'est pas importé.";
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        segments.Vider();
        const size_t messages = hote.messages().size();
        const std::string svg = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") +
                                R"(xmlns:xlink="http://www.w3.org/1999/xlink" )" + c.racine + ">" +
                                c.corps + "</svg>";
        EXPECT_EQ(imp.LireSvgDonnees(QByteArray::fromStdString(svg)), segments.Nombre);
        if (c.traces.empty()) {
            EXPECT_EQ(segments.Nombre, 0);
            EXPECT_EQ(hote.messages().size(), messages + 1);
            EXPECT_EQ(hote.messages().size() > messages ? hote.messages().back() : "", refus);
            continue;
        }
        EXPECT_EQ(hote.messages().size(), messages);
        EXPECT_EQ(Polylignes(), static_cast<int>(c.traces.size()));
        for (size_t k = 0; k < c.traces.size() && Polylignes() == int(c.traces.size()); ++k) {
            SCOPED_TRACE(k);
            const Trace& t = c.traces[k];
            const auto p = Polyligne(static_cast<int>(k));
            EXPECT_GE(p.size(), 4u);
            double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
            for (const PointChemin& q : p) {
                x0 = std::min(x0, q.X), y0 = std::min(y0, q.Y);
                x1 = std::max(x1, q.X), y1 = std::max(y1, q.Y);
                if (t.r > 0) {
                    EXPECT_NEAR(std::hypot(q.X - t.cx * c.px, q.Y - t.cy * c.px), t.r * c.px,
                                t.r * c.px * 3e-4 + 0.01);
                } else {
                    const double bord =
                        std::min({std::fabs(q.X - t.x0 * c.px), std::fabs(q.X - t.x1 * c.px),
                                  std::fabs(q.Y - t.y0 * c.px), std::fabs(q.Y - t.y1 * c.px)});
                    EXPECT_LT(bord, 1e-3);
                }
            }
            EXPECT_NEAR(x0, t.x0 * c.px, 1e-3);
            EXPECT_NEAR(y0, t.y0 * c.px, 1e-3);
            EXPECT_NEAR(x1, t.x1 * c.px, 1e-3);
            EXPECT_NEAR(y1, t.y1 * c.px, 1e-3);
        }
    }
}
