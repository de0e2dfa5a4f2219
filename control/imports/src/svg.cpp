// SVG files: Qt's SVG renderer draws the document into a recording paint device, whose
// engine receives every shape as a path with its pen and brush; each sub-path becomes a
// start point followed by cubic pieces, flattened as the control always did. What the
// renderer would draw elsewhere (nested viewports, symbols) is first rewritten into groups
// that it draws where they lie (svg_fenetres.cpp), and what its uses unfold into weighed
// (svg_depliage.cpp).
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cmath>
#include <vector>

#include <suite/forms/app.hpp>
#include <suite/host.hpp>

#include "mervelt/importateur.hpp"
#include "svg_interne.hpp"

namespace {

constexpr qint64 kTailleMax = 64 * 1024 * 1024;

// Points are flattened in single precision, squared distances included: a coordinate
// beyond this (a view box whose origin lies at 1e300, a scale of 1e300) would become
// infinite there. Such a drawing lies nowhere a machine reaches and is refused whole.
constexpr double kCoordonneeMax = 1e18;

constexpr const char* kHorsCoordonnees =
    "Dessin hors des coordonnées représentables : il n'est pas importé.";
constexpr const char* kTropLourd = "Dessin trop lourd : une partie n'est pas importée.";
constexpr const char* kTropLourdRien = "Dessin trop lourd : il n'est pas importé.";
constexpr const char* kLongueurIllisible =
    "Longueur illisible « %1 » : le dessin n'est pas importé.";
constexpr const char* kPourcentageDeplace =
    "Longueur en pourcentage utilisée dans une autre fenêtre que la sienne : le dessin n'est pas "
    "importé.";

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

// Draws the document into the device, mapped as its root element asks; false when it is
// no drawing.
bool Dessiner(const QByteArray& document, PeripheriqueEnregistreur& peripherique) {
    QSvgRenderer rendu(document);
    if (!rendu.isValid()) return false;
    QPainter peintre;
    if (!peintre.begin(&peripherique)) return false;
    peintre.setTransform(svg::transformation_racine(document));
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
    const svg::Lisible l = svg::dessinable(svg::en_utf8(contenu));
    // A length read wrong would draw other geometry without a word.
    if (!l.illisible.isEmpty() || l.pourcentage_deplace) {
        suite::host().message_box(
            l.pourcentage_deplace
                ? kPourcentageDeplace
                : QString(kLongueurIllisible).arg(l.illisible.simplified().left(40)).toStdString(),
            suite::MsgButtons::Ok);
        return m_Segments.Nombre;
    }
    const QByteArray& lisible = l.document;
    const svg::Depliage depliage =
        l.utilisations ? svg::deplier(lisible) : svg::Depliage{lisible, false};
    QByteArray document = depliage.document;
    PeripheriqueEnregistreur peripherique;
    if (!Dessiner(document, peripherique)) {
        // A document cut short comes in as far as it reads (one that holds uses, not at all).
        if (!depliage.coupe) document = svg::lu_avant_la_faute(lisible);
        if (depliage.coupe || document.isEmpty() || !Dessiner(document, peripherique)) {
            if (depliage.coupe) suite::host().message_box(kTropLourdRien, suite::MsgButtons::Ok);
            return m_Segments.Nombre;
        }
    }
    const svg::Marques marques = svg::NombresMarques(document);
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
