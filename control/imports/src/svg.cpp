// SVG files: Qt's SVG renderer draws the document into a recording paint device, whose
// engine receives every shape as a path with its pen and brush; each sub-path becomes a
// start point followed by cubic pieces, flattened as the control always did. What the
// renderer would draw elsewhere (nested viewports, symbols) is first rewritten into groups
// that it draws where they lie.
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include <suite/forms/app.hpp>
#include <suite/host.hpp>

#include "mervelt/importateur.hpp"
#include "svg_interne.hpp"

namespace svg {

namespace {

// Where the number written from `debut` to `fin` (its mantissa ends at `exposant`) lies when
// the doubles cannot hold it: in [10^(ordre - 1), 10^ordre); false when it is 0.
bool ordre_decimal(const char* debut, const char* exposant, const char* fin, long& ordre) {
    ordre = 0;
    const char* c = debut;
    bool significatif = false;
    for (; c < exposant && *c != '.'; ++c)
        if (significatif || *c != '0') {
            significatif = true;
            ++ordre;
        }
    if (!significatif) {
        for (c += c < exposant; c < exposant && *c == '0'; ++c) --ordre;
        if (c == exposant) return false;
    }
    long e = 0;
    if (exposant < fin) {
        const char* x = exposant + 1;
        const bool negatif = *x == '-';
        if (*x == '+' || *x == '-') ++x;
        for (; x < fin; ++x) e = std::min(e * 10 + (*x - '0'), 1'000'000L);
        if (negatif) e = -e;
    }
    ordre += e;
    return true;
}

}  // namespace

bool NombreIllisible(const char* debut, const char* exposant, const char* fin) {
    double v = 0;
    const auto [reste, erreur] = std::from_chars(debut, fin, v);
    if (erreur == std::errc()) return std::isinf(static_cast<float>(v));
    if (erreur != std::errc::result_out_of_range) return false;
    long ordre = 0;
    return ordre_decimal(debut, exposant, fin, ordre) && ordre > 0;
}

bool NombreMinuscule(const char* debut, const char* exposant, const char* fin) {
    double v = 0;
    const auto [reste, erreur] = std::from_chars(debut, fin, v);
    if (erreur == std::errc()) return v != 0 && std::fabs(v) < FLT_MIN;
    if (erreur != std::errc::result_out_of_range) return false;
    long ordre = 0;
    return ordre_decimal(debut, exposant, fin, ordre) && ordre <= 0;
}

bool nombre(const char* d, const char* f, double& v, const char*& fin) {
    const bool negatif = d < f && *d == '-';
    if (d < f && (*d == '+' || *d == '-')) ++d;
    if (d == f || !(*d == '.' || (*d >= '0' && *d <= '9'))) return false;  // no "inf", no "nan"
    const auto [reste, erreur] = std::from_chars(d, f, v);
    if (erreur == std::errc::result_out_of_range) {
        const char* e = d;
        while (e < reste && *e != 'e' && *e != 'E') ++e;
        v = NombreIllisible(d, e, reste) ? INFINITY : 0;
    } else if (erreur != std::errc()) {
        return false;
    }
    if (negatif) v = -v;
    fin = reste;
    return true;
}

}  // namespace svg

namespace {

using svg::nombre;
using svg::NombreIllisible;
using svg::NombreMinuscule;

constexpr qint64 kTailleMax = 64 * 1024 * 1024;

// Points are flattened in single precision, squared distances included: a coordinate
// beyond this (a view box whose origin lies at 1e300, a scale of 1e300) would become
// infinite there. Such a drawing lies nowhere a machine reaches and is refused whole.
constexpr double kCoordonneeMax = 1e18;

constexpr const char* kHorsCoordonnees =
    "Dessin hors des coordonnées représentables : il n'est pas importé.";
constexpr const char* kTropLourd = "Dessin trop lourd : une partie n'est pas importée.";
constexpr const char* kTropLourdRien = "Dessin trop lourd : il n'est pas importé.";

// Shapes drawn with the small numbers the renderer reads as 0 written as the smallest it
// reads may lie this far (in pixels) from the shapes drawn as written: no farther is any point
// moved by numbers that small unless something makes them large.
constexpr double kToleranceMinuscules = 1e-6;

struct Forme {
    QPainterPath chemin;  // in document pixels
    int32_t couleur = 0;
    bool trait = false;  // the colour is the stroke's
};

int32_t compacter(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The plain colour of a paint; a gradient gives its first stop.
bool CouleurDe(const QBrush& b, int32_t& couleur) {
    if (b.style() == Qt::NoBrush) return false;
    if (const QGradient* g = b.gradient()) {
        const QGradientStops arrets = g->stops();
        couleur = arrets.isEmpty() ? 0 : compacter(arrets.first().second);
    } else {
        couleur = compacter(b.color());
    }
    return true;
}

// The same path, point for point, within `tolerance` (a coordinate that is no number matches
// one that is none).
bool MemeChemin(const QPainterPath& a, const QPainterPath& b, double tolerance) {
    if (a.elementCount() != b.elementCount()) return false;
    auto egal = [&](double u, double v) {
        return u == v || std::fabs(u - v) <= tolerance || (std::isnan(u) && std::isnan(v));
    };
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element e = a.elementAt(i), f = b.elementAt(i);
        if (e.type != f.type || !egal(e.x, f.x) || !egal(e.y, f.y)) return false;
    }
    return true;
}

class MoteurEnregistreur : public QPaintEngine {
public:
    MoteurEnregistreur() : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<Forme> formes;
    size_t maximum = 1'000'000;
    size_t nombre = 0;    // shapes drawn
    size_t laissees = 0;  // shapes drawn past the maximum, not kept
    // With a reference, each shape drawn is only compared with the reference's shape of the
    // same rank, and just the last one is kept (a stroke may follow it).
    const std::vector<Forme>* reference = nullptr;
    double tolerance = 0;
    bool different = false;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}  // text is not geometry here
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}

    void drawPath(const QPainterPath& p) override { Enregistrer(p); }
    void drawRects(const QRectF* r, int n) override {
        for (int i = 0; i < n; ++i) {
            QPainterPath p;
            p.addRect(r[i]);
            Enregistrer(p);
        }
    }
    void drawRects(const QRect* r, int n) override {
        for (int i = 0; i < n; ++i) {
            QPainterPath p;
            p.addRect(QRectF(r[i]));
            Enregistrer(p);
        }
    }
    void drawLines(const QLineF* l, int n) override {
        for (int i = 0; i < n; ++i) {
            QPainterPath p(l[i].p1());
            p.lineTo(l[i].p2());
            Enregistrer(p);
        }
    }
    void drawLines(const QLine* l, int n) override {
        for (int i = 0; i < n; ++i) {
            QPainterPath p(QPointF(l[i].p1()));
            p.lineTo(QPointF(l[i].p2()));
            Enregistrer(p);
        }
    }
    void drawEllipse(const QRectF& r) override {
        QPainterPath p;
        p.addEllipse(r);
        Enregistrer(p);
    }
    void drawEllipse(const QRect& r) override { drawEllipse(QRectF(r)); }
    void drawPolygon(const QPointF* pts, int n, PolygonDrawMode mode) override {
        if (n < 1) return;
        QPainterPath p(pts[0]);
        for (int i = 1; i < n; ++i) p.lineTo(pts[i]);
        if (mode != PolylineMode) p.closeSubpath();
        Enregistrer(p);
    }
    void drawPolygon(const QPoint* pts, int n, PolygonDrawMode mode) override {
        std::vector<QPointF> f(pts, pts + std::max(n, 0));
        drawPolygon(f.data(), n, mode);
    }

private:
    void Enregistrer(const QPainterPath& p) {
        if (!painter()) return;
        Forme f;
        const QPen stylo = painter()->pen();
        // The stroke's colour when the shape is stroked, else the fill's.
        f.trait = stylo.style() != Qt::NoPen && CouleurDe(stylo.brush(), f.couleur);
        if (!f.trait && !CouleurDe(painter()->brush(), f.couleur)) f.couleur = 0;
        f.chemin = painter()->combinedTransform().map(p);
        // A shape is filled, then stroked, as two drawings of the same path: one shape.
        if (!formes.empty() && formes.back().chemin == f.chemin) {
            if (f.trait && !formes.back().trait) {
                formes.back().couleur = f.couleur;
                formes.back().trait = true;
            }
            return;
        }
        if (nombre >= maximum) {
            ++laissees;
            return;
        }
        if (reference) {
            different = different || nombre >= reference->size() ||
                        !MemeChemin((*reference)[nombre].chemin, f.chemin, tolerance);
            formes.clear();
        }
        ++nombre;
        formes.push_back(std::move(f));
    }
};

class PeripheriqueEnregistreur : public QPaintDevice {
public:
    MoteurEnregistreur moteur;
    QPaintEngine* paintEngine() const override { return const_cast<MoteurEnregistreur*>(&moteur); }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
            case PdmHeight: return 100000;
            case PdmWidthMM:
            case PdmHeightMM: return 26458;
            case PdmNumColors: return INT_MAX;
            case PdmDepth: return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }
};

// Pixels at 96 per inch in one of the absolute units; 0 for another.
double PixelsParUnite(std::string_view unite) {
    static const struct {
        std::string_view unite;
        double facteur;
    } unites[] = {{"px", 1},         {"pt", 96.0 / 72}, {"pc", 16},
                  {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}};
    for (const auto& u : unites)
        if (unite == u.unite) return u.facteur;
    return 0;
}

// A length of the root element in pixels at 96 per inch; false for a missing,
// relative or unreadable one.
bool Longueur(QStringView texte, double& px) {
    QString t = texte.trimmed().toString();
    if (t.isEmpty() || t.endsWith('%')) return false;
    double facteur = 1;
    if (t.size() >= 2) {
        const QByteArray unite = t.right(2).toLatin1();
        if (const double f = PixelsParUnite({unite.constData(), 2}); f > 0) {
            t.chop(2);
            facteur = f;
        }
    }
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v <= 0) return false;
    px = v * facteur;
    return std::isfinite(px);
}

// The map from a view box (x, y, width, height) to a viewport of w x h, as
// preserveAspectRatio `par` asks it; `fini` tells whether its scales and the viewport's
// offsets are numbers.
QTransform fenetre(const double v[4], QStringView par_, double w, double h, bool& fini) {
    double sx = w / v[2], sy = h / v[3];
    double tx = 0, ty = 0;
    const QString par = par_.toString().simplified();
    if (!par.startsWith("none")) {
        const bool couvrir = par.contains("slice");
        const double s = couvrir ? std::max(sx, sy) : std::min(sx, sy);
        double ax = 0.5, ay = 0.5;
        if (par.contains("xMin")) ax = 0;
        if (par.contains("xMax")) ax = 1;
        if (par.contains("YMin")) ay = 0;
        if (par.contains("YMax")) ay = 1;
        tx = (w - v[2] * s) * ax;
        ty = (h - v[3] * s) * ay;
        sx = sy = s;
    }
    fini = std::isfinite(sx) && std::isfinite(sy) && std::isfinite(tx) && std::isfinite(ty);
    return QTransform(sx, 0, 0, sy, tx - v[0] * sx, ty - v[1] * sy);
}

// The document with every number the renderer cannot read written as one it reads; empty
// when it holds none. The renderer takes a number whose magnitude lies past single precision
// for 0, so a scale, a translation or a point of that size would be drawn as other geometry,
// at 0, without a word; so it takes one below single precision's normal numbers, which
// matters where a view box or a scale that small makes it large. Drawn as written and as
// marked, the document gives other shapes exactly when such a number places something drawn,
// whatever places it (an attribute, a style, a class, an animation, a use of a definition);
// one that is never drawn changes nothing. The mark of a large number is a plain small
// number: an arc's radius of 0 and one of 3e38 both draw no arc at all, one of 3 draws one.
// The mark of a small one is the smallest number the renderer reads: where it moves nothing by
// a millionth of a pixel, neither did the number. The large ones are marked in `loin`, the
// small ones in `minuscules`.
struct Marques {
    QByteArray loin, minuscules;
};
Marques NombresMarques(const QByteArray& document) {
    const char* d = document.constData();
    const qsizetype n = document.size();
    auto chiffre = [&](qsizetype k) { return k < n && d[k] >= '0' && d[k] <= '9'; };
    auto lettre = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto mot = [&](qsizetype k) { return k < n && (lettre(d[k]) || chiffre(k) || d[k] == '_'); };
    // Path data puts a number right after its command letters.
    auto commande = [](char c) {
        return c != 0 && std::strchr("MmZzLlHhVvCcSsQqTtAa", c) != nullptr;
    };
    Marques sortie;
    qsizetype copie[2] = {0, 0};  // bytes of the document already in each output
    for (qsizetype i = 0; i < n;) {
        // No number starts inside a word: a colour or a reference after '#', a name.
        if (d[i] == '#' || d[i] == '_' || (lettre(d[i]) && !commande(d[i]))) {
            ++i;
            while (mot(i)) ++i;
            continue;
        }
        // Nor inside an embedded picture's data, which "+3e999" may well be part of.
        if (d[i] == ',' && i >= 6 && std::memcmp(d + i - 6, "base64", 6) == 0) {
            ++i;
            while (mot(i) || (i < n && d[i] != 0 && std::strchr("+/= \t\r\n", d[i]))) ++i;
            continue;
        }
        // A number: a sign, digits with at most one point, an exponent when digits follow.
        qsizetype k = i;
        if (d[k] == '+' || d[k] == '-') ++k;
        const qsizetype debut = k;
        while (chiffre(k)) ++k;
        const qsizetype entiers = k - debut;
        if (k < n && d[k] == '.') {
            ++k;
            while (chiffre(k)) ++k;
        }
        if (entiers == 0 && k - debut < 2) {
            i = std::max(k, i + 1);
            continue;
        }
        const qsizetype exposant = k;
        if (k < n && (d[k] == 'e' || d[k] == 'E')) {
            qsizetype e = k + 1;
            if (e < n && (d[e] == '+' || d[e] == '-')) ++e;
            if (chiffre(e)) {
                while (chiffre(e)) ++e;
                k = e;
            }
        }
        // Without an exponent, only 39 digits or more go past 3.4e38 or below 1.2e-38.
        if (k > exposant || exposant - debut >= 39) {
            int genre = -1;
            if (NombreIllisible(d + debut, d + exposant, d + k)) genre = 0;
            if (NombreMinuscule(d + debut, d + exposant, d + k)) genre = 1;
            if (genre >= 0) {
                QByteArray& s = genre == 0 ? sortie.loin : sortie.minuscules;
                s.append(d + copie[genre], debut - copie[genre]);
                s.append(genre == 0 ? "3" : "1.2e-38");
                copie[genre] = k;
            }
        }
        i = k;
    }
    if (copie[0] > 0) sortie.loin.append(d + copie[0], n - copie[0]);
    if (copie[1] > 0) sortie.minuscules.append(d + copie[1], n - copie[1]);
    return sortie;
}

// A length of a viewport in user units: a number, then a unit or a percentage of
// `reference`; `defaut` when missing or unreadable.
double longueur_utilisateur(QStringView texte, double reference, double defaut) {
    const QByteArray t = texte.trimmed().toLatin1();
    const char* f = t.constData() + t.size();
    double v = 0;
    const char* fin = nullptr;
    if (!nombre(t.constData(), f, v, fin)) return defaut;
    const std::string_view unite(fin, static_cast<size_t>(f - fin));
    if (unite.empty()) return v;
    if (unite == "%") return v * reference / 100;
    const double facteur = PixelsParUnite(unite);
    return facteur > 0 ? v * facteur : defaut;
}

// The view box of a viewport: false when it has none that reads.
bool vue(QStringView texte, double v[4]) {
    const QByteArray t = texte.toLatin1();
    const char* d = t.constData();
    const char* f = d + t.size();
    auto blanc = [&] {
        while (d < f && std::strchr(" \t\r\n", *d) && *d != 0) ++d;
    };
    double lu[4];
    for (int i = 0; i < 4; ++i) {
        blanc();
        if (i > 0 && d < f && *d == ',') ++d;
        blanc();
        if (!nombre(d, f, lu[i], d)) return false;
    }
    blanc();
    if (d != f) return false;
    std::copy(lu, lu + 4, v);
    return true;
}

// The root's view box; false when it has none that reads.
bool vue_racine(const QXmlStreamAttributes& a, double v[4]) {
    return vue(a.value("viewBox"), v) && std::isfinite(v[0]) && std::isfinite(v[1]) &&
           std::isfinite(v[2]) && std::isfinite(v[3]) && v[2] > 0 && v[3] > 0;
}

// The map from the view box to the document's pixels, as the root element asks it.
QTransform transformation_racine(const QByteArray& contenu) {
    QXmlStreamReader xml(contenu);
    xml.setNamespaceProcessing(false);  // read as the renderer reads it
    while (!xml.atEnd() && !xml.isStartElement()) xml.readNext();
    if (!xml.isStartElement()) return {};
    const QXmlStreamAttributes a = xml.attributes();
    double v[4];
    if (!vue_racine(a, v)) return {};
    double w = v[2], h = v[3];
    if (!Longueur(a.value("width"), w)) w = v[2];
    if (!Longueur(a.value("height"), h)) h = v[3];
    bool fini = false;
    const QTransform t = fenetre(v, a.value("preserveAspectRatio"), w, h, fini);
    return fini ? t : QTransform();
}

// The viewport of a symbol, or of an svg element inside another, as a use that places it
// needs it.
struct Symbole {
    QString x, y, largeur, hauteur, vue, proportions;
};

// The symbols and the inner svg elements of the document, by their id.
QHash<QString, Symbole> symboles(const QByteArray& contenu) {
    QHash<QString, Symbole> table;
    QXmlStreamReader lecteur(contenu);
    lecteur.setNamespaceProcessing(false);  // read as the renderer reads it
    bool racine = true;
    while (!lecteur.atEnd()) {
        lecteur.readNext();
        if (!lecteur.isStartElement()) continue;
        const bool fenetre = lecteur.name() == u"symbol" || (lecteur.name() == u"svg" && !racine);
        racine = false;
        const QXmlStreamAttributes a = lecteur.attributes();
        if (fenetre && a.hasAttribute("id"))
            table.insert(
                a.value("id").toString(),
                {a.value("x").toString(), a.value("y").toString(), a.value("width").toString(),
                 a.value("height").toString(), a.value("viewBox").toString(),
                 a.value("preserveAspectRatio").toString()});
    }
    return table;
}

// The id a use refers to ("#id" in its XLink href, else in its href, as the renderer takes
// them), else empty.
QString cible(const QXmlStreamAttributes& a) {
    const QStringView lien = a.hasAttribute("xlink:href") ? a.value("xlink:href") : a.value("href");
    return lien.startsWith('#') ? lien.mid(1).toString() : QString();
}

// The value of the attribute `nom` in a start tag as written, from after its element's name
// to `f`; empty when it has none.
std::string_view attribut_brut(const char* p, const char* f, std::string_view nom) {
    auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (p < f) {
        while (p < f && blanc(*p)) ++p;
        if (p == f || *p == '>' || *p == '/') break;
        const char* n = p;
        while (p < f && *p != '=' && !blanc(*p) && *p != '>') ++p;
        const std::string_view attribut(n, static_cast<size_t>(p - n));
        while (p < f && blanc(*p)) ++p;
        if (p == f || *p != '=') break;
        ++p;
        while (p < f && blanc(*p)) ++p;
        if (p == f || (*p != '"' && *p != '\'')) break;
        const char* v = p + 1;
        const char* fin = static_cast<const char*>(std::memchr(v, *p, static_cast<size_t>(f - v)));
        if (!fin) break;
        if (attribut == nom) return {v, static_cast<size_t>(fin - v)};
        p = fin + 1;
    }
    return {};
}

// What of the document the renderer would draw elsewhere or wrong: symbols, svg elements
// inside another, uses (which it may leave out, or unfold without end), paths whose arcs it
// cannot draw. Only start tags are looked at, the document's '<' alone searched.
struct Ailleurs {
    bool symbole = false, imbrique = false, utilisation = false, arc = false;
};
Ailleurs ailleurs(const QByteArray& d) {
    Ailleurs a;
    int svg = 0;
    const char* f = d.constData() + d.size();
    for (const char* p = d.constData();
         (p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(f - p))));) {
        const char* nom = ++p;  // the local name, after any prefix
        while (p < f && (std::isalnum(static_cast<unsigned char>(*p)) || *p == ':' || *p == '-' ||
                         *p == '_' || *p == '.'))
            if (*p++ == ':') nom = p;
        const std::string_view local(nom, static_cast<size_t>(p - nom));
        a.symbole = a.symbole || local == "symbol";
        a.imbrique = a.imbrique || (local == "svg" && ++svg == 2);
        a.utilisation = a.utilisation || local == "use";
        if (local == "path" && !a.arc)
            a.arc = svg::arcs_lointains(attribut_brut(p, f, "d"), nullptr);
    }
    return a;
}

// The start tag of the group that maps a viewport's content: at (x, y), of w x h, showing
// the view box `v` (when `boite`) as `proportions` asks. A viewport of no size draws nothing;
// one given or mapped by a number past single precision gets a transform the renderer
// cannot read, so that the check of such numbers refuses the drawing where it is drawn, as
// it would the number itself.
void ouvrir_fenetre(QXmlStreamWriter& ecrivain, const QString& g, double x, double y, double w,
                    double h, const double v[4], bool boite, QStringView proportions) {
    ecrivain.writeStartElement(g);
    if (!(w > 0) || !(h > 0) || !(v[2] > 0) || !(v[3] > 0)) {
        ecrivain.writeAttribute("display", "none");
        return;
    }
    bool fini = true;
    QTransform t = boite ? fenetre(v, proportions, w, h, fini) : QTransform();
    t *= QTransform::fromTranslate(x, y);
    QByteArray m = "matrix(";
    for (const double c :
         {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy(), x, y, w, h, v[0], v[1], v[2], v[3]})
        fini = fini && std::isfinite(static_cast<float>(c));
    if (!fini) {
        m += "1e39 0 0 1e39 1e39 1e39";
    } else {
        for (const double c : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}) {
            if (m.size() > 7) m += ' ';
            char n[32];
            m.append(n, std::to_chars(n, n + sizeof n, c).ptr - n);
        }
    }
    ecrivain.writeAttribute("transform", QString::fromLatin1(m + ')'));
}

// The start tag of the group `g` standing for the reader's element: with its namespace
// declarations when `espaces`, and with its attributes but those named in `noms`, or with
// those alone when `seuls`.
void ouvrir_groupe(QXmlStreamWriter& ecrivain, const QString& g, const QXmlStreamReader& lecteur,
                   std::initializer_list<const char16_t*> noms, bool seuls = false,
                   bool espaces = true) {
    ecrivain.writeStartElement(g);
    if (espaces)
        for (const QXmlStreamNamespaceDeclaration& n : lecteur.namespaceDeclarations()) {
            if (n.prefix().isEmpty())
                ecrivain.writeDefaultNamespace(n.namespaceUri().toString());
            else
                ecrivain.writeNamespace(n.namespaceUri().toString(), n.prefix().toString());
        }
    for (const QXmlStreamAttribute& a : lecteur.attributes()) {
        bool nomme = false;
        for (const char16_t* n : noms) nomme = nomme || a.name() == QStringView(n);
        if (nomme == seuls)
            ecrivain.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    }
}

// The document as the renderer draws it right. Text elements go: the renderer turns text
// into outline paths before the recording engine sees them, where they could no longer be
// told from shapes, and a label is no geometry to cut. The renderer draws an svg element
// inside another over the whole device and a symbol where it is defined, not where it is
// used: each nested viewport becomes a group with the transform of its x, y, width, height,
// view box and preserveAspectRatio, each symbol a group among definitions, and each use of
// either a group with the transform of that viewport, sized by the use, around a use of
// its content (a viewport of no size draws nothing). Character references come out
// written as the characters they stand for, so that the numbers looked at are those the
// renderer reads. The document is read as the renderer reads it, prefixes as written (one
// that names no declared namespace is no fault there), up to its root's end as the renderer
// reads it. A document that does not read as XML before is left as it is (the renderer
// refuses it), or emptied when it holds uses. `utilisations` tells whether it holds uses,
// once written again.
QByteArray dessinable(const QByteArray& contenu, bool& utilisations) {
    const Ailleurs a_reecrire = ailleurs(contenu);
    utilisations = a_reecrire.utilisation;
    if (!contenu.contains("text") && !contenu.contains("Text") && !contenu.contains("&#") &&
        !a_reecrire.symbole && !a_reecrire.imbrique && !a_reecrire.utilisation && !a_reecrire.arc)
        return contenu;
    const QHash<QString, Symbole> table =
        a_reecrire.symbole || a_reecrire.imbrique ? symboles(contenu) : QHash<QString, Symbole>();
    QByteArray sortie;
    QXmlStreamReader lecteur(contenu);
    lecteur.setNamespaceProcessing(false);  // read as the renderer reads it
    QXmlStreamWriter ecrivain(&sortie);
    // For each element open: the end tags it takes, and whether it is a viewport.
    struct Ouvert {
        int fins;
        bool fenetre;
    };
    std::vector<Ouvert> ouverts;
    std::vector<QSizeF> fenetres;  // sizes of the viewports open, in their user units
    while (!lecteur.atEnd()) {
        lecteur.readNext();
        if (lecteur.hasError()) {
            // The renderer may draw what came before the fault (up to an inner svg element's
            // end): uses there are not weighed, so such a document is not drawn.
            utilisations = false;
            return a_reecrire.utilisation ? QByteArray() : contenu;
        }
        if (lecteur.isEndElement()) {
            for (int i = 0; i < ouverts.back().fins; ++i) ecrivain.writeEndElement();
            if (ouverts.back().fenetre) fenetres.pop_back();
            ouverts.pop_back();
            if (ouverts.empty()) break;  // the renderer reads no further than its root's end
            continue;
        }
        if (!lecteur.isStartElement()) {
            ecrivain.writeCurrentToken(lecteur);
            continue;
        }
        const QStringView nom = lecteur.name();
        if (nom == u"text" || nom == u"textArea") {
            lecteur.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = lecteur.attributes();
        if (ouverts.empty()) {
            // Percentages of the root refer to its view box, else to its size, else to 100.
            double v[4] = {0, 0, 100, 100};
            if ((a_reecrire.symbole || a_reecrire.imbrique) && !vue_racine(a, v)) {
                if (!Longueur(a.value("width"), v[2])) v[2] = 100;
                if (!Longueur(a.value("height"), v[3])) v[3] = 100;
            }
            ecrivain.writeCurrentToken(lecteur);
            ouverts.push_back({1, true});
            fenetres.emplace_back(v[2], v[3]);
            continue;
        }
        const QSizeF parent = fenetres.back();
        // The elements written in its place, in the element's namespace.
        auto nomme = [&](QStringView local) {
            return lecteur.prefix().isEmpty()
                       ? local.toString()
                       : lecteur.prefix().toString() + u':' + local.toString();
        };
        if (nom == u"svg") {
            const double x = longueur_utilisateur(a.value("x"), parent.width(), 0);
            const double y = longueur_utilisateur(a.value("y"), parent.height(), 0);
            const double w = longueur_utilisateur(a.value("width"), parent.width(), parent.width());
            const double h =
                longueur_utilisateur(a.value("height"), parent.height(), parent.height());
            double v[4] = {0, 0, w, h};
            const bool boite = vue(a.value("viewBox"), v);
            // Its own transform moves the viewport; its other attributes go to its content,
            // which a use of it places in a viewport of its own.
            ouvrir_groupe(ecrivain, nomme(u"g"), lecteur, {u"transform"}, true);
            ouvrir_fenetre(ecrivain, nomme(u"g"), x, y, w, h, v, boite,
                           a.value("preserveAspectRatio"));
            ouvrir_groupe(
                ecrivain, nomme(u"g"), lecteur,
                {u"x", u"y", u"width", u"height", u"viewBox", u"preserveAspectRatio", u"transform"},
                false, false);
            ouverts.push_back({3, true});
            fenetres.emplace_back(v[2], v[3]);
        } else if (nom == u"symbol") {
            ecrivain.writeStartElement(nomme(u"defs"));
            ouvrir_groupe(ecrivain, nomme(u"g"), lecteur,
                          {u"x", u"y", u"width", u"height", u"viewBox", u"preserveAspectRatio",
                           u"refX", u"refY"});
            double v[4] = {0, 0, parent.width(), parent.height()};
            vue(a.value("viewBox"), v);
            ouverts.push_back({2, true});
            fenetres.emplace_back(v[2], v[3]);
        } else if (const auto s = nom == u"use" ? table.constFind(cible(a)) : table.cend();
                   s != table.cend()) {
            const double x = longueur_utilisateur(a.value("x"), parent.width(), 0) +
                             longueur_utilisateur(s->x, parent.width(), 0);
            const double y = longueur_utilisateur(a.value("y"), parent.height(), 0) +
                             longueur_utilisateur(s->y, parent.height(), 0);
            const double w = longueur_utilisateur(
                a.value("width"), parent.width(),
                longueur_utilisateur(s->largeur, parent.width(), parent.width()));
            const double h = longueur_utilisateur(
                a.value("height"), parent.height(),
                longueur_utilisateur(s->hauteur, parent.height(), parent.height()));
            double v[4] = {0, 0, w, h};
            const bool boite = vue(s->vue, v);
            ouvrir_groupe(ecrivain, nomme(u"g"), lecteur,
                          {u"x", u"y", u"width", u"height", u"href"});
            ouvrir_fenetre(ecrivain, nomme(u"g"), x, y, w, h, v, boite, s->proportions);
            ecrivain.writeStartElement(nomme(u"use"));
            ecrivain.writeAttribute("href", '#' + s.key());
            ecrivain.writeEndElement();
            ecrivain.writeEndElement();
            ouverts.push_back({1, false});
        } else if (std::string d; nom == u"path" && a_reecrire.arc &&
                                  svg::arcs_lointains(a.value("d").toUtf8().toStdString(), &d)) {
            // Its arcs that the renderer would draw wrong, written as the pieces they are.
            ouvrir_groupe(ecrivain, lecteur.qualifiedName().toString(), lecteur, {u"d"});
            ecrivain.writeAttribute("d", QString::fromStdString(d));
            ouverts.push_back({1, false});
        } else {
            ecrivain.writeCurrentToken(lecteur);
            ouverts.push_back({1, false});
        }
    }
    return sortie;
}

// A document in UTF-16 or UTF-32 written again in UTF-8, so that what is looked for in its
// bytes is found there (its declaration then names no encoding); any other is left as it is.
QByteArray en_utf8(const QByteArray& contenu) {
    const std::optional<QStringConverter::Encoding> codage =
        QStringConverter::encodingForData(contenu, u'<');
    if (!codage || *codage == QStringConverter::Utf8 || *codage == QStringConverter::Latin1)
        return contenu;
    QStringDecoder decodeur(*codage);
    QString texte = decodeur(contenu);
    if (decodeur.hasError()) return contenu;
    if (texte.startsWith(u"<?xml")) {
        const qsizetype fin = texte.indexOf(u"?>");
        const qsizetype nom = texte.indexOf(u"encoding");
        if (nom > 0 && nom < fin) {
            const qsizetype guillemet = texte.indexOf(QRegularExpression("[\"']"), nom);
            const qsizetype ferme =
                guillemet > 0 ? texte.indexOf(texte[guillemet], guillemet + 1) : -1;
            if (ferme > 0 && ferme < fin) texte.remove(nom, ferme + 1 - nom);
        }
    }
    return texte.toUtf8();
}

// Draws the document into the device, mapped as its root element asks; false when it is
// no drawing.
bool Dessiner(const QByteArray& document, PeripheriqueEnregistreur& peripherique) {
    QSvgRenderer rendu(document);
    if (!rendu.isValid()) return false;
    QPainter peintre;
    if (!peintre.begin(&peripherique)) return false;
    peintre.setTransform(transformation_racine(document));
    rendu.render(&peintre, rendu.viewBoxF());
    peintre.end();
    return true;
}

}  // namespace

void Importateur::AplatirBezierSvg(float x1, float y1, float x2, float y2, float x3, float y3,
                                   float x4, float y4, float tolerance, int32_t niveau,
                                   int32_t couleur) {
    if (niveau > 12) return;
    const float x12 = (x1 + x2) * 0.5f, y12 = (y1 + y2) * 0.5f;
    const float x23 = (x2 + x3) * 0.5f, y23 = (y2 + y3) * 0.5f;
    const float x34 = (x3 + x4) * 0.5f, y34 = (y3 + y4) * 0.5f;
    const float x123 = (x12 + x23) * 0.5f, y123 = (y12 + y23) * 0.5f;
    const float x234 = (x23 + x34) * 0.5f, y234 = (y23 + y34) * 0.5f;
    const float xm = (x123 + x234) * 0.5f, ym = (y123 + y234) * 0.5f;

    const float cx = x4 - x1, cy = y4 - y1;
    const float l2 = cx * cx + cy * cy;
    float t = (xm - x1) * cx + (ym - y1) * cy;
    if (l2 != 0) t /= l2;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    const float px = x1 + t * cx - xm, py = y1 + t * cy - ym;
    const float d = px * px + py * py;
    if (d <= tolerance * tolerance) {
        Ajouter(x4, y4, 0, 0, 1, couleur);
        return;
    }
    AplatirBezierSvg(x1, y1, x12, y12, x123, y123, xm, ym, tolerance, niveau + 1, couleur);
    AplatirBezierSvg(xm, ym, x234, y234, x34, y34, x4, y4, tolerance, niveau + 1, couleur);
}

void Importateur::AjouterCheminSvg(const float* points, int32_t nombre, bool ferme, float tolerance,
                                   int32_t couleur) {
    if (!points || nombre < 1) return;
    Ajouter(points[0], points[1], 0, 1, 1, couleur);
    for (int32_t i = 0; i + 3 < nombre; i += 3) {
        const float* p = points + 2 * i;
        AplatirBezierSvg(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], tolerance, 0, couleur);
    }
    if (ferme) Ajouter(points[0], points[1], 0, 0, 1, couleur);
}

int32_t Importateur::LireSvg(const std::string& NomFichier, float Precision) {
    (void)Precision;
    m_Limite = PointsMax;
    const std::optional<QByteArray> lu = lire_fichier(NomFichier, kTailleMax);
    if (!lu) return m_Segments.Nombre;
    return LireSvgDonnees(*lu);
}

int32_t Importateur::LireSvgDonnees(const QByteArray& contenu) {
    m_Limite = PointsMax;
    m_PointsLaisses = false;
    suite::forms::ensure_gui();  // text and fonts of a document need a GUI application
    bool utilisations = false;
    const QByteArray lisible = dessinable(en_utf8(contenu), utilisations);
    const svg::Depliage depliage =
        utilisations ? svg::deplier(lisible) : svg::Depliage{lisible, false};
    const QByteArray& document = depliage.document;
    PeripheriqueEnregistreur peripherique;
    if (!Dessiner(document, peripherique)) {
        if (depliage.coupe) suite::host().message_box(kTropLourdRien, suite::MsgButtons::Ok);
        return m_Segments.Nombre;
    }
    const Marques marques = NombresMarques(document);
    for (const bool minuscules : {false, true}) {
        const QByteArray& marque = minuscules ? marques.minuscules : marques.loin;
        if (marque.isEmpty()) continue;
        PeripheriqueEnregistreur controle;
        controle.moteur.reference = &peripherique.moteur.formes;
        controle.moteur.tolerance = minuscules ? kToleranceMinuscules : 0;
        if (!Dessiner(marque, controle) || controle.moteur.different ||
            controle.moteur.nombre != peripherique.moteur.formes.size()) {
            suite::host().message_box(kHorsCoordonnees, suite::MsgButtons::Ok);
            return m_Segments.Nombre;
        }
    }

    // A coordinate that is no number was never one in the file and its piece is dropped
    // below; one that the mapping carries out of reach refuses the drawing.
    for (const Forme& f : peripherique.moteur.formes) {
        for (int i = 0; i < f.chemin.elementCount(); ++i) {
            const QPainterPath::Element e = f.chemin.elementAt(i);
            for (const double v : {e.x, e.y})
                if (!std::isnan(v) && !(std::fabs(v) <= kCoordonneeMax)) {
                    suite::host().message_box(kHorsCoordonnees, suite::MsgButtons::Ok);
                    return m_Segments.Nombre;
                }
        }
    }

    const int32_t avant = m_Segments.Nombre;
    std::vector<float> points;
    auto fini = [](const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); };
    auto ajouterPoint = [&](const QPointF& p) {
        points.push_back(static_cast<float>(p.x()));
        points.push_back(static_cast<float>(p.y()));
    };
    auto vider = [&](int32_t couleur) {
        // Sub-paths arrive already closed by their last piece.
        if (points.size() >= 8)
            AjouterCheminSvg(points.data(), static_cast<int32_t>(points.size() / 2), false, 0.01f,
                             couleur);
        points.clear();
    };
    for (const Forme& f : peripherique.moteur.formes) {
        const QPainterPath& c = f.chemin;
        QPointF courant;
        // A piece starts from the current point; one whose coordinates are no numbers is
        // dropped and the polyline starts again after it.
        auto piece = [&](std::initializer_list<QPointF> suite) {
            bool ok = fini(courant);
            for (const QPointF& q : suite) ok = ok && fini(q);
            if (!ok) {
                vider(f.couleur);
                return;
            }
            if (points.empty()) ajouterPoint(courant);
            for (const QPointF& q : suite) ajouterPoint(q);
        };
        for (int i = 0; i < c.elementCount(); ++i) {
            const QPainterPath::Element e = c.elementAt(i);
            const QPointF p(e.x, e.y);
            if (e.isMoveTo()) {
                vider(f.couleur);
                if (fini(p)) ajouterPoint(p);
            } else if (e.isLineTo()) {
                piece({courant + (p - courant) / 3.0, courant + (p - courant) * (2.0 / 3.0), p});
            } else if (e.isCurveTo() && i + 2 < c.elementCount()) {
                const QPointF c2(c.elementAt(i + 1).x, c.elementAt(i + 1).y);
                const QPointF fin(c.elementAt(i + 2).x, c.elementAt(i + 2).y);
                piece({p, c2, fin});
                i += 2;
                courant = fin;
                continue;
            }
            courant = p;
        }
        vider(f.couleur);
    }
    const bool ajoute = m_Segments.Nombre > avant;
    Simplifier(0.001);
    // What the drawing unfolds into, the shapes and the points one import keeps are bounded:
    // past them, what is left out is said.
    if (depliage.coupe || peripherique.moteur.laissees > 0 || m_PointsLaisses)
        suite::host().message_box(ajoute ? kTropLourd : kTropLourdRien, suite::MsgButtons::Ok);
    return m_Segments.Nombre;
}
