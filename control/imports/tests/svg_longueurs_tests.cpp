// Lengths with a unit or a percentage on shapes and viewports, against what rsvg-convert (the
// common SVG renderer) makes of the same documents.
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>
#include <QTransform>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <functional>

#include "outils.hpp"

namespace {

struct Bornes {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    bool vides() const { return x0 > x1; }
};

// Path data as cairo writes it (M, L, C and Z, numbers apart) as a path.
QPainterPath Chemin(const QString& d) {
    QPainterPath p;
    const QStringList mots = d.split(' ', Qt::SkipEmptyParts);
    double v[6];
    for (qsizetype i = 0; i < mots.size();) {
        const QString c = mots[i++];
        const int n = c == "M" || c == "L" ? 2 : c == "C" ? 6 : 0;
        for (int k = 0; k < n && i < mots.size(); ++k) v[k] = mots[i++].toDouble();
        if (c == "M") p.moveTo(v[0], v[1]);
        if (c == "L") p.lineTo(v[0], v[1]);
        if (c == "C") p.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
        if (c == "Z") p.closeSubpath();
    }
    return p;
}

// The bounds of the geometry rsvg-convert draws, exactly: it writes the document again as
// SVG (cairo's), each shape a path in the output's pixels, or in a user space that the path's
// matrix maps to them; the bounds of those paths, curves included, are taken as Qt takes them
// (from their extreme points, not their control points). Cairo holds coordinates to 1/256
// of a pixel. Clip paths are no geometry drawn; nothing else in the output moves a path.
Bornes BornesRsvg(const std::string& document) {
    QTemporaryDir dossier;
    const QString entree = dossier.filePath("entree.svg");
    QFile f(entree);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(document.data(), static_cast<qint64>(document.size()));
    f.close();
    QProcess rsvg;
    rsvg.start("rsvg-convert", {"--format=svg", entree});
    EXPECT_TRUE(rsvg.waitForFinished(30000)) << "rsvg-convert (librsvg2-bin) is needed";
    EXPECT_EQ(rsvg.exitCode(), 0) << rsvg.readAllStandardError().toStdString();
    QXmlStreamReader xml(rsvg.readAllStandardOutput());
    Bornes b;
    int coupe = 0;  // inside a clip path
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"clipPath") --coupe;
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"clipPath") ++coupe;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() != u"path") {
            EXPECT_FALSE(a.hasAttribute("transform")) << xml.name().toString().toStdString();
            continue;
        }
        if (coupe > 0) continue;
        QTransform t;
        if (a.hasAttribute("transform")) {
            const QString m = a.value("transform").toString();
            const QStringList c = m.mid(7, m.size() - 8).split(',');
            EXPECT_TRUE(m.startsWith("matrix(") && c.size() == 6) << m.toStdString();
            if (c.size() == 6)
                t = QTransform(c[0].toDouble(), c[1].toDouble(), c[2].toDouble(), c[3].toDouble(),
                               c[4].toDouble(), c[5].toDouble());
        }
        const QRectF r = t.map(Chemin(a.value("d").toString())).boundingRect();
        b.x0 = std::min(b.x0, r.left()), b.y0 = std::min(b.y0, r.top());
        b.x1 = std::max(b.x1, r.right()), b.y1 = std::max(b.y1, r.bottom());
    }
    return b;
}

std::string Nombre(double v) {
    char n[32];
    return std::string(n, std::to_chars(n, n + sizeof n, v).ptr);
}

// A length of `v` user units or so, written in `unite` (a percentage about as long).
std::string L(double v, const std::string& unite) {
    static const std::map<std::string, double> facteurs = {
        {"", 1},      {"px", 1},    {"mm", 0.25},   {"cm", 0.025},
        {"in", 0.01}, {"pt", 0.75}, {"pc", 0.0625}, {"%", 0.3}};
    return Nombre(std::round(v * facteurs.at(unite) * 1000) / 1000) + unite;
}

using Forme = std::function<std::string(const std::string&)>;
using Contexte = std::function<std::string(const std::string& unite, const std::string& forme)>;

}  // namespace

struct ImportsSvgLongueursTest : Controle {
    // `document` read into empty segments with no message: its bounds lie within 0.01 px of
    // rsvg-convert's.
    void LuCommeRsvg(const std::string& document) {
        SCOPED_TRACE(document);
        const Bornes r = BornesRsvg(document);
        ASSERT_FALSE(r.vides());
        segments.Vider();
        const size_t messages = hote.messages().size();
        imp.LireSvgDonnees(QByteArray::fromStdString(document));
        EXPECT_EQ(hote.messages().size(), messages);
        EXPECT_NEAR(Min(&PointChemin::X), r.x0, 0.01);
        EXPECT_NEAR(Min(&PointChemin::Y), r.y0, 0.01);
        EXPECT_NEAR(Max(&PointChemin::X), r.x1, 0.01);
        EXPECT_NEAR(Max(&PointChemin::Y), r.y1, 0.01);
    }
};

// Each shape with every length in px, mm, cm, in, pt, pc or a percentage, at the root (whose size in millimetres maps its user units at 96
// pixels an inch, with or without a view box), in a nested svg element (with a view box, and
// without, where percentages refer to its width and height) and in a symbol that a use
// places, the viewport's and the use's own x, y, width and height in the same unit: the
// imported bounds lie within 0.01 px of rsvg-convert's.
TEST_F(ImportsSvgLongueursTest, LengthsLandWhereRsvgDrawsThem) {
    const std::vector<std::pair<const char*, Forme>> formes = {
        {"rect",
         [](const std::string& u) {
             return "<rect x=\"" + L(10, u) + "\" y=\"" + L(8, u) + "\" width=\"" + L(30, u) +
                    "\" height=\"" + L(20, u) + "\" rx=\"" + L(4, u) + "\" ry=\"" + L(3, u) +
                    "\"/>";
         }},
        {"circle",
         [](const std::string& u) {
             return "<circle cx=\"" + L(40, u) + "\" cy=\"" + L(30, u) + "\" r=\"" + L(12, u) +
                    "\"/>";
         }},
        {"ellipse",
         [](const std::string& u) {
             return "<ellipse cx=\"" + L(45, u) + "\" cy=\"" + L(25, u) + "\" rx=\"" + L(20, u) +
                    "\" ry=\"" + L(9, u) + "\"/>";
         }},
        {"line",
         [](const std::string& u) {
             return "<line x1=\"" + L(5, u) + "\" y1=\"" + L(6, u) + "\" x2=\"" + L(50, u) +
                    "\" y2=\"" + L(40, u) + "\"/>";
         }},
    };
    const std::string racine = R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                               R"(xmlns:xlink="http://www.w3.org/1999/xlink" )"
                               R"(fill="black" stroke="black" )";
    const std::vector<std::pair<const char*, Contexte>> contextes = {
        {"root",
         [&](const std::string&, const std::string& f) {
             return racine + R"(width="210mm" height="100mm">)" + f + "</svg>";
         }},
        {"root with a view box",
         [&](const std::string&, const std::string& f) {
             return racine + R"(width="210mm" height="100mm" viewBox="0 0 420 200">)" + f +
                    "</svg>";
         }},
        {"nested svg with a view box",
         [&](const std::string& u, const std::string& f) {
             return racine + R"(width="210mm" height="100mm"><svg x=")" + L(20, u) + "\" y=\"" +
                    L(10, u) + "\" width=\"" + L(240, u) + "\" height=\"" + L(120, u) +
                    R"(" viewBox="0 0 120 60">)" + f + "</svg></svg>";
         }},
        {"nested svg without view box",
         [&](const std::string& u, const std::string& f) {
             return racine + R"(width="210mm" height="100mm"><svg x=")" + L(20, u) + "\" y=\"" +
                    L(10, u) + "\" width=\"" + L(150, u) + "\" height=\"" + L(80, u) + "\">" + f +
                    "</svg></svg>";
         }},
        {"used symbol",
         [&](const std::string& u, const std::string& f) {
             return racine +
                    R"(width="210mm" height="100mm" viewBox="0 0 300 150">)"
                    R"(<symbol id="s" viewBox="0 0 100 50">)" +
                    f + R"(</symbol><use xlink:href="#s" x=")" + L(30, u) + "\" y=\"" + L(20, u) +
                    "\" width=\"" + L(200, u) + "\" height=\"" + L(100, u) + "\"/></svg>";
         }},
    };
    for (const auto& [contexte, c] : contextes)
        for (const std::string unite : {"", "px", "mm", "cm", "in", "pt", "pc", "%"})
            for (const auto& [forme, f] : formes) LuCommeRsvg(c(unite, f(unite)));
}

namespace {

// A document of 210 x 100 mm holding `corps`, with `racine`'s attributes on its root.
std::string Document(const std::string& corps, const std::string& racine = "") {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
           R"(width="210mm" height="100mm" fill="black" stroke="black" )" +
           racine + ">" + corps + "</svg>";
}

}  // namespace

// Other ways of writing the same lengths, as SVG reads them: blanks around, a sign, an exponent,
// units in any letter case; an empty value and "auto" stand for the attribute's default; a use
// of a shape placed in units. Each lands where rsvg-convert draws it.
TEST_F(ImportsSvgLongueursTest, OtherSpellingsLandWhereRsvgDrawsThem) {
    for (const char* corps : {
             R"(<rect x=" 5mm " y="+1E1MM" width="1.5e+1Pt" height=".5in" rx="2PC"/>)",
             R"(<rect x="1e-1cm" y="2.5e1px" width="0.4IN" height="3Cm"/>)",
             R"(<rect x="" y="auto" width="20" height="10" rx="auto"/>)",
             R"(<circle cx="50%" cy=" 50% " r="1e1%"/>)",
             R"(<defs><rect id="r" width="10" height="5"/></defs><use href="#r" x="10%" y="5mm"/>)",
         })
        LuCommeRsvg(Document(corps, R"(viewBox="0 0 420 200")"));
}

// A length that cannot be read (a word, a unit SVG has not, one of the font's size, whose
// styles are not read here) on a shape, a viewport, a use or the root's size refuses the
// drawing with a message naming it: the renderer would read a number from its start, or 0,
// and draw other geometry. So does a percentage that a use draws in a viewport of another size
// than where it is written, where it stands for another length. The segments stay as they
// were. Where nothing is drawn (a clip path, a gradient's fractions), lengths are left alone.
TEST_F(ImportsSvgLongueursTest, LengthsThatCannotBePlacedRefuseTheDrawing) {
    const std::string carre = R"(<rect width="10" height="10"/>)";
    const struct {
        const char* nom;
        std::string document;
        std::string illisible;  // empty: the drawing comes in
        bool deplace = false;   // refused for a percentage moved
    } cas[] = {
        {"word after the number", Document(R"(<rect width="10abc" height="5"/>)"), "10abc"},
        {"word alone", Document(R"(<circle r="abc"/>)"), "abc"},
        {"blank before the unit", Document(R"(<line x1="10 mm" x2="20"/>)"), "10 mm"},
        {"em", Document(R"(<ellipse cx="5" rx="1em" ry="2"/>)"), "1em"},
        {"ex, in a nested svg",
         Document(R"(<svg width="50" height="50"><rect width="2ex" height="1"/></svg>)"), "2ex"},
        {"two signs", Document(R"(<rect x="--5" width="5" height="5"/>)"), "--5"},
        {"exponent without digits", Document(R"(<rect y="1e" width="5" height="5"/>)"), "1e"},
        {"nested svg's width", Document(R"(<svg width="5furlongs">)" + carre + "</svg>"),
         "5furlongs"},
        {"use's x",
         Document(R"(<defs><rect id="r" width="5" height="5"/></defs>)"
                  R"(<use href="#r" x="3q"/>)"),
         "3q"},
        {"symbol's use",
         Document(R"(<symbol id="s">)" + carre + R"(</symbol><use href="#s" width="1%%"/>)"),
         "1%%"},
        {"root's size",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="210 mm">)" + carre + "</svg>", "210 mm"},
        {"percentage drawn in a smaller viewport",
         Document(R"(<defs><rect id="r" width="10%" height="10%"/></defs>)"
                  R"(<svg width="50" height="20"><use href="#r"/></svg>)"),
         "", true},
        {"percentage in a symbol without view box, used in a smaller viewport",
         Document(R"(<symbol id="s"><circle r="5%"/></symbol>)"
                  R"(<svg width="50" height="20"><use href="#s"/></svg>)"),
         "", true},
        {"percentage drawn through two uses",
         Document(R"(<defs><rect id="r" width="10%" height="5"/><g id="g"><use href="#r"/></g>)"
                  R"(</defs><svg width="50" height="20"><use href="#g"/></svg>)"),
         "", true},
        {"percentage drawn where it is written",
         Document(R"(<defs><rect id="r" width="10%" height="10%"/></defs><use href="#r"/>)"), ""},
        {"percentage of a symbol's view box, used in a smaller viewport",
         Document(R"(<symbol id="s" viewBox="0 0 10 10"><rect width="50%" height="5"/></symbol>)"
                  R"(<svg width="50" height="20"><use href="#s" width="10" height="10"/></svg>)"),
         ""},
        {"clip path and gradient",
         Document(R"(<defs><linearGradient id="d" x1="0%" x2="1em"/><clipPath id="c">)"
                  R"(<rect width="abc" height="10%"/><rect width="500%" height="500%"/>)"
                  R"(</clipPath></defs>)"
                  R"x(<rect width="10mm" height="5" fill="url(#d)" clip-path="url(#c)"/>)x"),
         ""},
    };
    const std::string deplace =
        "Longueur en pourcentage utilisée dans une autre fenêtre que la sienne : le dessin n'est "
        "pas importé.";
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        segments.Vider();
        imp.AjouterPointContour(1, 1, 1);
        const size_t messages = hote.messages().size();
        EXPECT_EQ(imp.LireSvgDonnees(QByteArray::fromStdString(c.document)), segments.Nombre);
        if (c.illisible.empty() && !c.deplace) {
            EXPECT_EQ(hote.messages().size(), messages);
            EXPECT_GT(segments.Nombre, 1);
            const Bornes r = BornesRsvg(c.document);
            EXPECT_NEAR(Max(&PointChemin::X), r.x1, 0.01);
            EXPECT_NEAR(Max(&PointChemin::Y), r.y1, 0.01);
            continue;
        }
        EXPECT_EQ(segments.Nombre, 1);
        EXPECT_EQ(hote.messages().size(), messages + 1);
        EXPECT_EQ(hote.messages().size() > messages ? hote.messages().back() : "",
                  c.deplace ? deplace
                            : "Longueur illisible « " + c.illisible +
                                  " » : le dessin n'est pas importé.");
    }
}
