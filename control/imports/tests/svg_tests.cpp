#include <QStringEncoder>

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

// A document cut short comes in as far as it reads, as the renderer would draw it whole
// there: its labels left out, its inner viewports mapped. The renderer drew such a document
// only after an inner svg element, and then its labels as shapes: the two found by fuzzing
// brought in 100,000 points of lettering and more.
TEST_F(ImportsSvgTest, DocumentsCutShortKeepWhatCameBeforeWithoutLabels) {
    const std::string debut = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                              R"(<rect width="10" height="10" fill="none" stroke="black"/>)";
    const struct {
        std::string document;
        int polylignes;
        double x_max;
    } cas[] = {
        {debut, 1, 10},
        {debut + R"(<g><rect x="20" width="5" height="5"/></g><rect x="40" width=")", 2, 25},
        {debut + R"(<svg><text x="1" y="20">Etiquette</text></svg>)", 1, 10},
        {debut + R"(<text x="1" y="20">Etiquette</text>)", 1, 10},
        {debut + R"(<svg x="20" width="50" height="50" viewBox="0 0 10 10">)"
                 R"(<rect width="10" height="10"/><text y="5">Etiquette</text></svg><rect width=")",
         2, 70},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.document);
        segments.Vider();
        imp.LireSvgDonnees(QByteArray::fromStdString(c.document));
        EXPECT_EQ(Polylignes(), c.polylignes);
        EXPECT_NEAR(Max(&PointChemin::X), c.x_max, 1e-3);
    }
    for (const char* f : {"texte_inacheve.svg", "texte_utf7.svg"}) {
        SCOPED_TRACE(f);
        segments.Vider();
        EXPECT_EQ(imp.LireSvg(Donnee(f), 0), 0);
    }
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

namespace {

// A sheet of `eventail`^`niveaux` squares of one pixel: a square, then `niveaux` levels of
// groups each placing `eventail` uses of the level below, along x and y in turn, so that every
// square lies alone at even coordinates, and one use of the last level. `comment` says how
// each level is written: "href" or "xlink" (the reference), "xy" or "translate" (the
// placing); with `symbole`, the square is a symbol of its own view box.
std::string Utilisations(int niveaux, int eventail, const std::string& comment = "href xy",
                         bool symbole = false) {
    std::string s =
        R"(<svg xmlns="http://www.w3.org/2000/svg" )"
        R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="4000" height="4000"><defs>)";
    s += symbole ? R"(<symbol id="n0" viewBox="0 0 10 10"><rect width="10" height="10" )"
                   R"(fill="none" stroke="black"/></symbol>)"
                 : R"(<rect id="n0" width="1" height="1" fill="none" stroke="black"/>)";
    const std::string lien = comment.find("xlink") != std::string::npos ? "xlink:href" : "href";
    const bool xy = comment.find("xy") != std::string::npos;
    long pas = 2;
    for (int l = 1; l <= niveaux; ++l) {
        s += "<g id=\"n" + std::to_string(l) + "\">";
        const bool enX = l % 2 == 1;
        for (int k = 0; k < eventail; ++k) {
            const std::string d = std::to_string(k * pas);
            const std::string x = enX ? d : "0", y = enX ? "0" : d;
            s += "<use " + lien + "=\"#n" + std::to_string(l - 1) + "\"";
            s += xy ? " x=\"" + x + "\" y=\"" + y + "\""
                    : " transform=\"translate(" + x + " " + y + ")\"";
            if (symbole && l == 1) s += R"( width="1" height="1")";
            s += "/>";
        }
        s += "</g>";
        if (!enX) pas *= eventail;
    }
    return s + "</defs><use href=\"#n" + std::to_string(niveaux) + "\"/></svg>";
}

}  // namespace

// The same document with its elements in a prefixed namespace.
std::string Prefixe(std::string s) {
    for (const char* nom : {"svg", "defs", "symbol", "rect", "g", "use"})
        for (const std::string debut : {"<", "</"}) {
            const std::string avant = debut + nom, apres = debut + "s:" + nom;
            for (size_t k = 0; (k = s.find(avant, k)) != std::string::npos; k += apres.size())
                if (std::string(" >/").find(s[k + avant.size()]) != std::string::npos)
                    s.replace(k, avant.size(), apres);
        }
    const std::string ns = R"(xmlns="http://www.w3.org/2000/svg")";
    return s.replace(s.find(ns), ns.size(), R"(xmlns:s="http://www.w3.org/2000/svg")");
}

// The same document in UTF-16, as some programs write it.
QByteArray Utf16(const std::string& s) {
    QStringEncoder encodeur(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encodeur(QString::fromStdString(s));
}

// Uses of uses place every copy, however deep, up to 100,000 squares of legitimate pattern
// sheets; each square comes in closed, alone at its place.
TEST_F(ImportsSvgTest, NestedUsesComeInWhole) {
    const struct {
        int niveaux, eventail;
        const char* comment;
        bool symbole = false;
        const char* ecrit = "";  // "prefix" or "utf16"
    } cas[] = {
        {2, 10, "href xy"},
        {3, 10, "xlink xy"},
        {4, 10, "href translate"},
        {5, 10, "xlink translate"},
        {4, 10, "href xy", true},
        {5, 10, "href xy", true},
        {2, 316, "href xy"},
        {3, 46, "xlink xy"},
        {4, 17, "href translate"},
        {5, 10, "href xy", false, "prefix"},
        {5, 10, "xlink xy", true, "utf16"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::to_string(c.niveaux) + " x " + std::to_string(c.eventail) + " " +
                     c.comment + (c.symbole ? " symbol " : " ") + c.ecrit);
        segments.Vider();
        const size_t messages = hote.messages().size();
        const std::string document = Utilisations(c.niveaux, c.eventail, c.comment, c.symbole);
        imp.LireSvgDonnees(std::string_view(c.ecrit) == "utf16" ? Utf16(document)
                           : std::string_view(c.ecrit) == "prefix"
                               ? QByteArray::fromStdString(Prefixe(document))
                               : QByteArray::fromStdString(document));
        EXPECT_EQ(hote.messages().size(), messages);
        const long copies = std::lround(std::pow(c.eventail, c.niveaux));
        ASSERT_EQ(Polylignes(), copies);
        EXPECT_EQ(segments.Nombre, 5 * copies);
        // The farthest square along each axis, at twice the number of the squares before it.
        const long enX = std::lround(std::pow(c.eventail, (c.niveaux + 1) / 2));
        const long enY = std::lround(std::pow(c.eventail, c.niveaux / 2));
        EXPECT_NEAR(Min(&PointChemin::X), 0, 1e-6);
        EXPECT_NEAR(Min(&PointChemin::Y), 0, 1e-6);
        EXPECT_NEAR(Max(&PointChemin::X), 2 * (enX - 1) + 1, 1e-3);
        EXPECT_NEAR(Max(&PointChemin::Y), 2 * (enY - 1) + 1, 1e-3);
    }
}

// Uses that unfold past what one import may hold (1e8 and 1e9 squares in a few kilobytes)
// are left out with a message, in a moment, and what else the drawing holds comes in; a use
// that draws what holds it draws nothing, as the renderer would, without a word.
TEST_F(ImportsSvgTest, UseBombsAreLeftOutWithAMessage) {
    const std::string partie = "Dessin trop lourd : une partie n'est pas importée.";
    const std::string rien = "Dessin trop lourd : il n'est pas importé.";
    const std::string carre =
        R"(<rect x="-20" y="-20" width="10" height="10" fill="none" stroke="red"/>)";
    auto avec = [](std::string document, const std::string& corps) {
        return document.insert(document.size() - 6, corps);
    };
    // A square drawn through `n` uses, each the only content of the group the next one names,
    // then uses of the groups named in `places`.
    auto chaine = [](int n, std::initializer_list<int> places) {
        std::string s = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                        R"(<defs><rect id="c0" width="1" height="1" stroke="red"/>)";
        for (int k = 1; k <= n; ++k)
            s += "<g id=\"c" + std::to_string(k) + "\"><use href=\"#c" + std::to_string(k - 1) +
                 "\"/></g>";
        s += "</defs>";
        for (const int k : places) s += "<use href=\"#c" + std::to_string(k) + "\"/>";
        return s + "</svg>";
    };
    const struct {
        const char* nom;
        std::string document;
        int polylignes;
        const std::string* message;
    } cas[] = {
        {"1e8 squares", Utilisations(8, 10), 0, &rien},
        {"1e9 squares in three levels", Utilisations(3, 1000), 0, &rien},
        {"1e8 squares beside a square", avec(Utilisations(8, 10), carre), 1, &partie},
        {"1e8 squares twice, then a square",
         avec(avec(Utilisations(8, 10), R"(<use href="#n8" x="1"/>)"), carre), 1, &partie},
        {"1e8 squares in UTF-16", Utf16(Utilisations(8, 10)).toStdString(), 0, &rien},
        {"1e8 squares in a prefixed namespace", Prefixe(Utilisations(8, 10)), 0, &rien},
        {"1e9 squares, a prefix no namespace declares",
         std::string(Utilisations(3, 1000)).insert(5, R"(a:b="1" )"), 0, &rien},
        {"1e9 squares, then bytes past the end", Utilisations(3, 1000) + "<<<", 0, &rien},
        {"1e9 squares in an inner svg element, then a fault",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)" +
             Utilisations(3, 1000).substr(0, Utilisations(3, 1000).size() - 6) + "</svg><<<",
         0, nullptr},
        {"1e8 squares placed through an entity",
         R"(<!DOCTYPE svg [<!ENTITY bombe "<use href='#n8'/>">]>)" +
             std::string(Utilisations(8, 10))
                 .replace(Utilisations(8, 10).rfind("<use"), 17, "&bombe;"),
         0, &rien},
        {"a square through 31 uses", chaine(40, {30}), 1, nullptr},
        {"a square through 41 uses", chaine(40, {40}), 0, &rien},
        {"a square through 21 uses, then through 41", chaine(40, {20, 40}), 1, &partie},
        {"a use of its own group",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
         R"(<g id="a"><rect width="1" height="1" stroke="red"/><use href="#a" x="5"/></g>)"
         R"(<use href="#a" y="5"/></svg>)",
         2, nullptr},
        {"two groups using each other",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><defs>)"
         R"(<g id="a"><rect width="1" height="1" stroke="red"/><use href="#b"/><use href="#b"/></g>)"
         R"(<g id="b"><use href="#a" x="2"/><use href="#a" x="4"/></g></defs>)"
         R"(<use href="#a"/><use href="#b" y="5"/></svg>)",
         1, nullptr},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        segments.Vider();
        const size_t messages = hote.messages().size();
        imp.LireSvgDonnees(QByteArray::fromStdString(c.document));
        if (c.polylignes >= 0) {
            EXPECT_EQ(Polylignes(), c.polylignes);
        }
        EXPECT_LE(segments.Nombre, 1000);
        if (c.message) {
            ASSERT_EQ(hote.messages().size(), messages + 1);
            EXPECT_EQ(hote.messages().back(), *c.message);
        } else {
            EXPECT_EQ(hote.messages().size(), messages);
        }
    }
}

// An arc whose radius dwarfs its chord is all but its chord: from 1e7 to 3e38 times the
// chord it comes in as the chord, where the renderer would give a wrong curve or nothing;
// taken the long way round it spans twice its radius, drawn where that stays within reach
// and refused with a message beyond. Beside it, a shape keeps its place.
TEST_F(ImportsSvgTest, FarArcRadiiAreDrawnRightOrRefused) {
    const std::string refus = "Dessin hors des coordonnées représentables : il n'est pas importé.";
    struct Cas {
        std::string d;
        double x0, x1;         // the arc's ends along y = 50; 0 and 0 for a drawing refused
        double fleche = 1e-3;  // how far from the chord a point may lie
    };
    std::vector<Cas> cas;
    for (const char* r : {"1e7", "1e12", "1e15", "1e20", "1e30", "3e38"}) {
        cas.push_back({std::string("M50 50 A") + r + " " + r + " 0 0 1 60 50", 50, 60});
        cas.push_back({std::string("M50 50 a") + r + " " + r + " 0 0 0 10 0", 50, 60});
    }
    const std::vector<Cas> autres = {
        {"M50 50 A1e20 5e19 30 0 0 60 50", 50, 60},
        // Arcs without their letter after a far one, and one near arc among them.
        {"M50 50 a1e20 1e20 0 0 1 10 0 1e20,1e20,0,0,1,10,0", 50, 70},
        {"M50 50 a1e20 1e20 0 0 1 10 0 5 5 0 0 1 10 0", 50, 70, 5 + 1e-3},
        {"M50 50 A1e20 1e20 0 0 1 60 50 L 70 50", 50, 70},
        {"M50 50 A1e20 1e20 0 1 1 60 50", 0, 0},
        {"M50 50 a3e38 3e38 0 1 0 10 0", 0, 0},
    };
    cas.insert(cas.end(), autres.begin(), autres.end());
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.d);
        segments.Vider();
        const size_t messages = hote.messages().size();
        imp.LireSvgDonnees(QByteArray::fromStdString(
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
            R"(<rect width="20" height="10" fill="none" stroke="black"/><path d=")" +
            c.d + R"(" fill="none" stroke="red"/></svg>)"));
        if (c.x1 == 0) {
            EXPECT_EQ(segments.Nombre, 0);
            ASSERT_EQ(hote.messages().size(), messages + 1);
            EXPECT_EQ(hote.messages().back(), refus);
            continue;
        }
        EXPECT_EQ(hote.messages().size(), messages);
        ASSERT_EQ(Polylignes(), 2);
        EXPECT_NEAR(Max(&PointChemin::X), c.x1, 1e-4);
        const auto arc = Polyligne(1);
        ASSERT_GE(arc.size(), 2u);
        EXPECT_NEAR(arc.front().X, c.x0, 1e-4);
        EXPECT_NEAR(arc.back().X, c.x1, 1e-4);
        for (const PointChemin& p : arc) EXPECT_NEAR(p.Y, 50, c.fleche);
    }

    // The long way round a radius of 1e7: every point on the circle through both ends, within
    // what cubic pieces of a quarter turn stand for (0.03 % of the radius).
    segments.Vider();
    imp.LireSvgDonnees(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                       R"(<path d="M50 50 A1e7 1e7 0 1 1 60 50" fill="none" stroke="red"/></svg>)");
    ASSERT_EQ(Polylignes(), 1);
    const double cy = 50 - std::sqrt(1e14 - 25);  // above the chord, as its sweep turns
    for (int32_t i = 0; i < segments.Nombre; ++i)
        EXPECT_NEAR(std::hypot(segments.Points[i].X - 55, segments.Points[i].Y - cy), 1e7, 3e3);
    EXPECT_NEAR(Min(&PointChemin::Y), cy - 1e7, 3e3);
    EXPECT_NEAR(Max(&PointChemin::Y), 50, 1e-3);
}

// A view box or a scale below single precision's normal numbers, which the renderer reads
// as 0, would import nothing, or other geometry, without a word: refused with a message. Such
// numbers where they move nothing by a millionth of a pixel (a coordinate of 1e-45 written for
// 0, a view box width that its height's scale overrides) leave the drawing imported; a view
// box of 1e-30, which the renderer reads, maps its content as any other.
TEST_F(ImportsSvgTest, TinyViewBoxesAreRefusedWithAMessage) {
    const std::string refus = "Dessin hors des coordonnées représentables : il n'est pas importé.";
    const struct {
        const char* racine;
        const char* corps;
        double x_max;  // 0 for a drawing refused
    } cas[] = {
        {R"(width="100" height="100" viewBox="0 0 1e-39 1e-39")",
         R"(<rect width="1e-39" height="1e-39"/>)", 0},
        {R"(width="100" height="100" viewBox="0 0 1e-39 1e-39")",
         R"(<rect width="5e-40" height="5e-40"/>)", 0},
        {R"(width="100" height="100" viewBox="0 0 1e-39 1e-39")",
         R"(<rect width="10" height="10"/>)", 0},
        // Meeting the height, the width of the view box scales nothing: the square is drawn
        // 100 wide from the middle.
        {R"(width="100" height="100" viewBox="0 0 0.000000000000000000000000000000000000001 1")",
         R"(<rect width="1" height="1"/>)", 150},
        {R"(width="100" height="100")",
         R"s(<g transform="scale(1e38)"><rect width="2e-39" height="2e-39"/></g>)s", 0},
        {R"(width="100" height="100" viewBox="0 0 1e-30 1e-30")",
         R"(<rect width="5e-31" height="5e-31"/>)", 50},
        {R"(width="100" height="100")", R"(<rect x="1e-45" width="20" height="10"/>)", 20},
        {R"(width="100" height="100")", R"(<path d="M0 0 L20 -1.4e-45 L20 10 Z"/>)", 20},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.racine) + c.corps);
        segments.Vider();
        const size_t messages = hote.messages().size();
        imp.LireSvgDonnees(
            QByteArray::fromStdString(std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") +
                                      c.racine + ">" + c.corps + "</svg>"));
        if (c.x_max == 0) {
            EXPECT_EQ(segments.Nombre, 0);
            ASSERT_EQ(hote.messages().size(), messages + 1);
            EXPECT_EQ(hote.messages().back(), refus);
        } else {
            EXPECT_EQ(hote.messages().size(), messages);
            EXPECT_EQ(Polylignes(), 1);
            EXPECT_NEAR(Max(&PointChemin::X), c.x_max, 1e-3);
        }
    }
}
