// The document as the renderer draws it right: what it would draw elsewhere (nested viewports,
// symbols) rewritten into groups that it draws where they lie, its labels left out, arcs it
// would draw wrong written as their pieces, and the mapping of its root's view box.
#include <QHash>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringDecoder>
#include <QTransform>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "svg_interne.hpp"

namespace svg {
namespace {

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

// One rewriting of a document: read as the renderer reads it, prefixes as written, and
// written again element by element.
class Reecriture {
public:
    Reecriture(const QByteArray& contenu, const Ailleurs& a)
        : a_reecrire_(a),
          table_(a.symbole || a.imbrique ? symboles(contenu) : QHash<QString, Symbole>()),
          lecteur_(contenu),
          ecrivain_(&sortie) {
        lecteur_.setNamespaceProcessing(false);  // read as the renderer reads it
    }

    // Reads the document to its root's end; false at a fault before.
    bool lire();
    // What was read before a fault, its open elements closed.
    QByteArray avant_la_faute() {
        ecrivain_.writeEndDocument();
        return sortie;
    }
    QByteArray sortie;

private:
    // For each element open: the end tags it takes, and whether it is a viewport.
    struct Ouvert {
        int fins;
        bool fenetre;
    };

    void racine(const QXmlStreamAttributes& a);
    void svg_imbrique(const QXmlStreamAttributes& a, QSizeF parent);
    void symbole(const QXmlStreamAttributes& a, QSizeF parent);
    void utilisation_symbole(const QXmlStreamAttributes& a, QSizeF parent,
                             QHash<QString, Symbole>::const_iterator s);
    // The elements written in its place, in the element's namespace.
    QString nomme(QStringView local) const {
        return lecteur_.prefix().isEmpty() ? local.toString()
                                           : lecteur_.prefix().toString() + u':' + local.toString();
    }

    const Ailleurs& a_reecrire_;
    const QHash<QString, Symbole> table_;
    QXmlStreamReader lecteur_;
    QXmlStreamWriter ecrivain_;
    std::vector<Ouvert> ouverts_;
    std::vector<QSizeF> fenetres_;  // sizes of the viewports open, in their user units
};

bool Reecriture::lire() {
    while (!lecteur_.atEnd()) {
        lecteur_.readNext();
        if (lecteur_.hasError()) return false;
        if (lecteur_.isEndElement()) {
            for (int i = 0; i < ouverts_.back().fins; ++i) ecrivain_.writeEndElement();
            if (ouverts_.back().fenetre) fenetres_.pop_back();
            ouverts_.pop_back();
            if (ouverts_.empty()) break;  // the renderer reads no further than its root's end
            continue;
        }
        if (!lecteur_.isStartElement()) {
            ecrivain_.writeCurrentToken(lecteur_);
            continue;
        }
        const QStringView nom = lecteur_.name();
        if (nom == u"text" || nom == u"textArea") {
            lecteur_.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = lecteur_.attributes();
        if (ouverts_.empty()) {
            racine(a);
            continue;
        }
        const QSizeF parent = fenetres_.back();
        if (nom == u"svg") {
            svg_imbrique(a, parent);
        } else if (nom == u"symbol") {
            symbole(a, parent);
        } else if (const auto s = nom == u"use" ? table_.constFind(cible(a)) : table_.cend();
                   s != table_.cend()) {
            utilisation_symbole(a, parent, s);
        } else if (std::string d; nom == u"path" && a_reecrire_.arc &&
                                  svg::arcs_lointains(a.value("d").toUtf8().toStdString(), &d)) {
            // Its arcs that the renderer would draw wrong, written as the pieces they are.
            ouvrir_groupe(ecrivain_, lecteur_.qualifiedName().toString(), lecteur_, {u"d"});
            ecrivain_.writeAttribute("d", QString::fromStdString(d));
            ouverts_.push_back({1, false});
        } else {
            ecrivain_.writeCurrentToken(lecteur_);
            ouverts_.push_back({1, false});
        }
    }
    return !lecteur_.hasError();
}

void Reecriture::racine(const QXmlStreamAttributes& a) {
    // Percentages of the root refer to its view box, else to its size, else to 100.
    double v[4] = {0, 0, 100, 100};
    if ((a_reecrire_.symbole || a_reecrire_.imbrique) && !vue_racine(a, v)) {
        if (!Longueur(a.value("width"), v[2])) v[2] = 100;
        if (!Longueur(a.value("height"), v[3])) v[3] = 100;
    }
    ecrivain_.writeCurrentToken(lecteur_);
    ouverts_.push_back({1, true});
    fenetres_.emplace_back(v[2], v[3]);
}

void Reecriture::svg_imbrique(const QXmlStreamAttributes& a, QSizeF parent) {
    const double x = longueur_utilisateur(a.value("x"), parent.width(), 0);
    const double y = longueur_utilisateur(a.value("y"), parent.height(), 0);
    const double w = longueur_utilisateur(a.value("width"), parent.width(), parent.width());
    const double h = longueur_utilisateur(a.value("height"), parent.height(), parent.height());
    double v[4] = {0, 0, w, h};
    const bool boite = vue(a.value("viewBox"), v);
    // Its own transform moves the viewport; its other attributes go to its content, which a
    // use of it places in a viewport of its own.
    ouvrir_groupe(ecrivain_, nomme(u"g"), lecteur_, {u"transform"}, true);
    ouvrir_fenetre(ecrivain_, nomme(u"g"), x, y, w, h, v, boite, a.value("preserveAspectRatio"));
    ouvrir_groupe(
        ecrivain_, nomme(u"g"), lecteur_,
        {u"x", u"y", u"width", u"height", u"viewBox", u"preserveAspectRatio", u"transform"}, false,
        false);
    ouverts_.push_back({3, true});
    fenetres_.emplace_back(v[2], v[3]);
}

void Reecriture::symbole(const QXmlStreamAttributes& a, QSizeF parent) {
    ecrivain_.writeStartElement(nomme(u"defs"));
    ouvrir_groupe(
        ecrivain_, nomme(u"g"), lecteur_,
        {u"x", u"y", u"width", u"height", u"viewBox", u"preserveAspectRatio", u"refX", u"refY"});
    double v[4] = {0, 0, parent.width(), parent.height()};
    vue(a.value("viewBox"), v);
    ouverts_.push_back({2, true});
    fenetres_.emplace_back(v[2], v[3]);
}

void Reecriture::utilisation_symbole(const QXmlStreamAttributes& a, QSizeF parent,
                                     QHash<QString, Symbole>::const_iterator s) {
    const double x = longueur_utilisateur(a.value("x"), parent.width(), 0) +
                     longueur_utilisateur(s->x, parent.width(), 0);
    const double y = longueur_utilisateur(a.value("y"), parent.height(), 0) +
                     longueur_utilisateur(s->y, parent.height(), 0);
    const double w =
        longueur_utilisateur(a.value("width"), parent.width(),
                             longueur_utilisateur(s->largeur, parent.width(), parent.width()));
    const double h =
        longueur_utilisateur(a.value("height"), parent.height(),
                             longueur_utilisateur(s->hauteur, parent.height(), parent.height()));
    double v[4] = {0, 0, w, h};
    const bool boite = vue(s->vue, v);
    ouvrir_groupe(ecrivain_, nomme(u"g"), lecteur_, {u"x", u"y", u"width", u"height", u"href"});
    ouvrir_fenetre(ecrivain_, nomme(u"g"), x, y, w, h, v, boite, s->proportions);
    ecrivain_.writeStartElement(nomme(u"use"));
    ecrivain_.writeAttribute("href", '#' + s.key());
    ecrivain_.writeEndElement();
    ecrivain_.writeEndElement();
    ouverts_.push_back({1, false});
}

}  // namespace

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
// reads it. A document that does not read as XML before comes in as far as it reads, its
// open elements closed (the renderer would draw labels there as shapes), or not at all when
// it holds uses. `utilisations` tells whether it holds uses, once written again.
QByteArray dessinable(const QByteArray& contenu, bool& utilisations) {
    const Ailleurs a_reecrire = ailleurs(contenu);
    utilisations = a_reecrire.utilisation;
    if (!contenu.contains("text") && !contenu.contains("Text") && !contenu.contains("&#") &&
        !a_reecrire.symbole && !a_reecrire.imbrique && !a_reecrire.utilisation && !a_reecrire.arc)
        return contenu;
    Reecriture r(contenu, a_reecrire);
    if (!r.lire()) {
        // The renderer may draw what came before the fault (up to an inner svg element's
        // end): uses there are not weighed, so such a document is not drawn.
        utilisations = false;
        return a_reecrire.utilisation ? QByteArray() : r.avant_la_faute();
    }
    return r.sortie;
}

QByteArray lu_avant_la_faute(const QByteArray& contenu) {
    const Ailleurs a_reecrire = ailleurs(contenu);
    if (a_reecrire.utilisation) return QByteArray();
    Reecriture r(contenu, a_reecrire);
    r.lire();
    return r.avant_la_faute();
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

}  // namespace svg
