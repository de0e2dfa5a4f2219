// The document as the renderer draws it right: what it would draw elsewhere (nested viewports,
// symbols) rewritten into groups that it draws where they lie, its labels left out, arcs it
// would draw wrong written as their pieces, lengths it would misread written in user units,
// and the mapping of its root's view box.
#include <QHash>
#include <QRegularExpression>
#include <QSizeF>
#include <QStringDecoder>
#include <QTransform>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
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

// A length of the root in pixels; false for a missing, relative or unreadable one, or one of
// no size.
bool taille_racine(QStringView texte, double& px) {
    const QByteArray t = texte.toLatin1();
    const svg::Longueur l =
        lire_longueur({t.constData(), static_cast<size_t>(t.size())}, QSizeF(), Sens::Largeur);
    if ((l.genre != svg::Longueur::Nombre && l.genre != svg::Longueur::Convertie) ||
        l.pourcentage || !std::isfinite(l.valeur) || l.valeur <= 0)
        return false;
    px = l.valeur;
    return true;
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

// Calls `f` (name, value) for each attribute of a start tag as written, from after its
// element's name to `f`, while it returns true.
template <class F>
void attributs_bruts(const char* p, const char* f, F&& chaque) {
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
        if (!chaque(attribut, std::string_view(v, static_cast<size_t>(fin - v)))) break;
        p = fin + 1;
    }
}

// The value of the attribute `nom` in a start tag as written, from after its element's name
// to `f`; empty when it has none.
std::string_view attribut_brut(const char* p, const char* f, std::string_view nom) {
    std::string_view valeur;
    attributs_bruts(p, f, [&](std::string_view attribut, std::string_view v) {
        if (attribut == nom) valeur = v;
        return attribut != nom;
    });
    return valeur;
}

// What of the document the renderer would draw elsewhere or wrong: symbols, svg elements
// inside another, uses (which it may leave out, or unfold without end), paths whose arcs it
// cannot draw, lengths it would misread (`longueurs`; `pourcentages` when some may be
// percentages). Only start tags are looked at, the document's '<' alone searched.
struct Ailleurs {
    bool symbole = false, imbrique = false, utilisation = false, arc = false;
    bool longueurs = false, pourcentages = false;
};
Ailleurs ailleurs(const QByteArray& d) {
    Ailleurs a;
    int svg = 0;
    bool racine = true;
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
        if (local.empty()) continue;
        std::span<const AttributLongueur> longueurs = attributs_longueur(local);
        // The root is placed by its size alone.
        if (racine) longueurs = longueurs.subspan(std::min<size_t>(longueurs.size(), 2));
        if (!longueurs.empty() && !(a.longueurs && a.pourcentages))
            attributs_bruts(p, f, [&](std::string_view nom, std::string_view valeur) {
                for (const AttributLongueur& l : longueurs)
                    if (l.nom == nom) {
                        a.longueurs = a.longueurs || longueur_a_ecrire(valeur, racine);
                        // A reference may stand for one.
                        a.pourcentages =
                            a.pourcentages || valeur.find_first_of("%&") != std::string_view::npos;
                    }
                return true;
            });
        racine = false;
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
    // The first length that cannot be read, as written; empty when none.
    QString illisible;
    // Whether a use draws a percentage in a viewport of another size than where it is written.
    bool pourcentage_deplace() const { return a_reecrire_.pourcentages && sites_.deplace(); }

private:
    static constexpr int32_t kAucun = INT32_MAX;
    // For each element open: the end tags it takes, whether it is a viewport, the lowest
    // `seuil` of the viewports its percentages refer to (below), and its number as an
    // element with an id (-1 for none).
    struct Ouvert {
        int fins;
        bool fenetre;
        int32_t seuil = kAucun;
        int32_t definition = -1;
        bool cache = false;  // the renderer draws nothing of what it holds
    };
    // A viewport open: its size in its user units, and the rank among the elements open of
    // the last one that a use of it, or of what it holds, would draw in the same viewport
    // (a percentage that refers to it stands for another length in what lies below that
    // rank, used elsewhere).
    struct Fenetre {
        QSizeF taille;
        int32_t seuil;
    };

    void ouvrir(QStringView nom, const QXmlStreamAttributes& a);
    void fermer();
    void racine(const QXmlStreamAttributes& a);
    void svg_imbrique(const QXmlStreamAttributes& a, const Fenetre& parent);
    void symbole(const QXmlStreamAttributes& a, const Fenetre& parent);
    void utilisation_symbole(const QXmlStreamAttributes& a, const Fenetre& parent,
                             QHash<QString, Symbole>::const_iterator s);
    void forme(std::span<const AttributLongueur> longueurs, const Fenetre& f);
    // A length in the user units of the viewport `f`; `defaut` when none.
    svg::Longueur lire_longueur(QStringView texte, const Fenetre& f, Sens sens);
    double longueur(QStringView texte, const Fenetre& f, Sens sens, double defaut) {
        const svg::Longueur l = lire_longueur(texte, f, sens);
        return l.genre == svg::Longueur::Nombre || l.genre == svg::Longueur::Convertie ? l.valeur
                                                                                       : defaut;
    }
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
    std::vector<Fenetre> fenetres_;
    int32_t seuil_ = kAucun;  // the element being opened's
    int caches_ = 0;          // elements open whose content the renderer does not draw
    SitesPourcentages sites_;
};

bool Reecriture::lire() {
    while (!lecteur_.atEnd()) {
        lecteur_.readNext();
        if (lecteur_.hasError()) return false;
        if (lecteur_.isEndElement()) {
            fermer();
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
        ouvrir(nom, lecteur_.attributes());
    }
    return !lecteur_.hasError();
}

void Reecriture::ouvrir(QStringView nom, const QXmlStreamAttributes& a) {
    seuil_ = kAucun;
    // Followed only where a percentage may be.
    const bool suivre = a_reecrire_.pourcentages && !fenetres_.empty();
    const int32_t rang = static_cast<int32_t>(ouverts_.size());
    const int32_t definition =
        suivre && a.hasAttribute("id")
            ? sites_.ouvrir(a.value("id").toString(), fenetres_.back().taille,
                            nom == u"svg" && !a.hasAttribute("viewBox"))
            : -1;
    if (ouverts_.empty()) {
        racine(a);
        return;
    }
    const Fenetre parent = fenetres_.back();
    if (suivre && nom == u"use")
        sites_.utiliser(cible(a), parent.taille,
                        a.hasAttribute("width") || a.hasAttribute("height"));
    // Clip paths, masks, patterns and markers draw no geometry here, nor what they hold: their
    // lengths stay as written (they may be fractions of a shape's bounds).
    const bool cache = nom == u"clipPath" || nom == u"mask" || nom == u"pattern" ||
                       nom == u"marker" || nom == u"foreignObject";
    const std::span<const AttributLongueur> longueurs =
        a_reecrire_.longueurs && caches_ == 0 ? attributs_longueur(nom.toLatin1().toStdString())
                                              : std::span<const AttributLongueur>();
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
    } else if (!longueurs.empty()) {
        forme(longueurs, parent);
        ouverts_.push_back({1, false});
    } else {
        ecrivain_.writeCurrentToken(lecteur_);
        ouverts_.push_back({1, false});
    }
    ouverts_[static_cast<size_t>(rang)].seuil = seuil_;
    ouverts_[static_cast<size_t>(rang)].definition = definition;
    ouverts_[static_cast<size_t>(rang)].cache = cache;
    caches_ += cache;
}

void Reecriture::fermer() {
    const Ouvert o = ouverts_.back();
    for (int i = 0; i < o.fins; ++i) ecrivain_.writeEndElement();
    if (o.fenetre) fenetres_.pop_back();
    ouverts_.pop_back();
    caches_ -= o.cache;
    const auto rang = static_cast<int32_t>(ouverts_.size());
    if (o.definition >= 0) sites_.fermer(o.definition, o.seuil < rang);
    if (!ouverts_.empty()) ouverts_.back().seuil = std::min(ouverts_.back().seuil, o.seuil);
}

svg::Longueur Reecriture::lire_longueur(QStringView texte, const Fenetre& f, Sens sens) {
    const QByteArray t = texte.toLatin1();
    const svg::Longueur l =
        svg::lire_longueur({t.constData(), static_cast<size_t>(t.size())}, f.taille, sens);
    if (l.genre == svg::Longueur::Illisible && illisible.isEmpty() && caches_ == 0)
        illisible = texte.toString();
    if (l.pourcentage) seuil_ = std::min(seuil_, f.seuil);
    return l;
}

void Reecriture::racine(const QXmlStreamAttributes& a) {
    // Percentages of the root refer to its view box, else to its size, else to 100.
    double v[4] = {0, 0, 100, 100};
    for (const char* n : {"width", "height"}) lire_longueur(a.value(n), {}, Sens::Largeur);
    if (!vue_racine(a, v)) {
        if (!taille_racine(a.value("width"), v[2])) v[2] = 100;
        if (!taille_racine(a.value("height"), v[3])) v[3] = 100;
    }
    ecrivain_.writeCurrentToken(lecteur_);
    ouverts_.push_back({1, true});
    fenetres_.push_back({QSizeF(v[2], v[3]), 0});
}

void Reecriture::svg_imbrique(const QXmlStreamAttributes& a, const Fenetre& parent) {
    const double x = longueur(a.value("x"), parent, Sens::Largeur, 0);
    const double y = longueur(a.value("y"), parent, Sens::Hauteur, 0);
    const double w = longueur(a.value("width"), parent, Sens::Largeur, parent.taille.width());
    const double h = longueur(a.value("height"), parent, Sens::Hauteur, parent.taille.height());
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
    // Without a view box, a use of it may size what its percentages refer to.
    const auto rang = static_cast<int32_t>(ouverts_.size());
    ouverts_.push_back({3, true});
    fenetres_.push_back({QSizeF(v[2], v[3]), boite ? rang : rang - 1});
}

void Reecriture::symbole(const QXmlStreamAttributes& a, const Fenetre& parent) {
    ecrivain_.writeStartElement(nomme(u"defs"));
    ouvrir_groupe(
        ecrivain_, nomme(u"g"), lecteur_,
        {u"x", u"y", u"width", u"height", u"viewBox", u"preserveAspectRatio", u"refX", u"refY"});
    double v[4] = {0, 0, parent.taille.width(), parent.taille.height()};
    // Without a view box, its percentages refer to the viewport around the use that draws it.
    const bool boite = vue(a.value("viewBox"), v);
    const auto rang = static_cast<int32_t>(ouverts_.size());
    ouverts_.push_back({2, true});
    fenetres_.push_back({QSizeF(v[2], v[3]), boite ? rang : parent.seuil});
}

void Reecriture::utilisation_symbole(const QXmlStreamAttributes& a, const Fenetre& parent,
                                     QHash<QString, Symbole>::const_iterator s) {
    const double W = parent.taille.width(), H = parent.taille.height();
    const double x =
        longueur(a.value("x"), parent, Sens::Largeur, 0) + longueur(s->x, parent, Sens::Largeur, 0);
    const double y =
        longueur(a.value("y"), parent, Sens::Hauteur, 0) + longueur(s->y, parent, Sens::Hauteur, 0);
    const double w = longueur(a.value("width"), parent, Sens::Largeur,
                              longueur(s->largeur, parent, Sens::Largeur, W));
    const double h = longueur(a.value("height"), parent, Sens::Hauteur,
                              longueur(s->hauteur, parent, Sens::Hauteur, H));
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

// The reader's element with its lengths written in user units of the viewport `f`.
void Reecriture::forme(std::span<const AttributLongueur> longueurs, const Fenetre& f) {
    ouvrir_groupe(ecrivain_, lecteur_.qualifiedName().toString(), lecteur_, {}, true);
    for (const QXmlStreamAttribute& x : lecteur_.attributes()) {
        QString valeur = x.value().toString();
        for (const AttributLongueur& l : longueurs)
            if (x.qualifiedName() == QLatin1String(l.nom.data(), l.nom.size())) {
                const svg::Longueur lu = lire_longueur(x.value(), f, l.sens);
                if (lu.genre == svg::Longueur::Convertie) valeur = ecrire_longueur(lu.valeur);
            }
        ecrivain_.writeAttribute(x.qualifiedName().toString(), valeur);
    }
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
    if (!taille_racine(a.value("width"), w)) w = v[2];
    if (!taille_racine(a.value("height"), h)) h = v[3];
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
// its content (a viewport of no size draws nothing). The lengths that place shapes, uses and
// viewports come out as the plain numbers of user units they stand for. Character references come out
// written as the characters they stand for, so that the numbers looked at are those the
// renderer reads. The document is read as the renderer reads it, prefixes as written (one
// that names no declared namespace is no fault there), up to its root's end as the renderer
// reads it. A document that does not read as XML before comes in as far as it reads, its
// open elements closed (the renderer would draw labels there as shapes), or not at all when
// it holds uses. `utilisations` tells whether it holds uses, once written again.
Lisible dessinable(const QByteArray& contenu) {
    const Ailleurs a_reecrire = ailleurs(contenu);
    Lisible l;
    l.document = contenu;
    l.utilisations = a_reecrire.utilisation;
    if (!contenu.contains("text") && !contenu.contains("Text") && !contenu.contains("&#") &&
        !a_reecrire.symbole && !a_reecrire.imbrique && !a_reecrire.utilisation && !a_reecrire.arc &&
        !a_reecrire.longueurs)
        return l;
    Reecriture r(contenu, a_reecrire);
    const bool lu = r.lire();
    l.illisible = r.illisible;
    l.pourcentage_deplace = r.pourcentage_deplace();
    if (!lu) {
        // The renderer may draw what came before the fault (up to an inner svg element's
        // end): uses there are not weighed, so such a document is not drawn.
        l.utilisations = false;
        l.document = a_reecrire.utilisation ? QByteArray() : r.avant_la_faute();
        return l;
    }
    l.document = r.sortie;
    return l;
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
