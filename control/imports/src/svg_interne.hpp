#pragma once
// What the SVG import's pieces share: the reading of numbers as written (svg_nombres.cpp), the
// rewriting of viewports and symbols (svg_fenetres.cpp), the arcs the renderer cannot draw
// (svg_arcs.cpp), and the unfolding of uses into what the renderer draws (svg_depliage.cpp).
#include <QByteArray>
#include <QHash>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace svg {

// The number written at the start of [d, f), read as written (never through the locale):
// infinite past the doubles' range, 0 below it; `fin` is where it ends. False when none
// starts there.
bool nombre(const char* d, const char* f, double& v, const char*& fin);

// True for the number written from `debut` to `fin` (its mantissa ends at `exposant`) when
// its magnitude lies past single precision.
bool NombreIllisible(const char* debut, const char* exposant, const char* fin);

// True for the number written from `debut` to `fin` (its mantissa ends at `exposant`) when it
// is not 0 and its magnitude lies below single precision's normal numbers, which the renderer
// reads as 0.
bool NombreMinuscule(const char* debut, const char* exposant, const char* fin);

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
Marques NombresMarques(const QByteArray& document);

// How a length written as a percentage refers to the nearest viewport: its width, its height,
// or its normalised diagonal, sqrt((w² + h²) / 2), for one that has no direction (a radius).
enum class Sens : uint8_t { Largeur, Hauteur, Diagonale };
struct AttributLongueur {
    std::string_view nom;
    Sens sens;
};
// The attributes of an element that take a length and place what the renderer draws, by the
// element's local name (rect, circle, ellipse, line, use, svg, symbol); none for another.
std::span<const AttributLongueur> attributs_longueur(std::string_view element);

// A length as written (svg_longueurs.cpp): none (no value, or "auto", which asks for the
// attribute's default), a plain number of user units, one converted to user units from a
// unit (pixels at 96 an inch) or a percentage of the viewport of size `fenetre`, or one that
// cannot be read (a word, a unit SVG has not, or one of the font's size).
struct Longueur {
    enum Genre : uint8_t { Absente, Nombre, Convertie, Illisible } genre = Absente;
    double valeur = 0;
    bool pourcentage = false;
};
Longueur lire_longueur(std::string_view texte, QSizeF fenetre, Sens sens);
// A converted length written as the renderer reads it.
QString ecrire_longueur(double v);
// Whether a length attribute's value, as written in the file, must be written again before
// the renderer reads it (at the root: only one that cannot be read, its units are mapped).
bool longueur_a_ecrire(std::string_view valeur, bool racine);

// Uses that draw a percentage in a viewport of another size than where it is written
// (svg_longueurs.cpp). A percentage is written again as the length it stands for in the
// viewport around it where it is written; what a use draws stands in the viewport around the
// use, where it may stand for another. Each element with an id is followed: whether a
// percentage in it refers to a viewport that a use of it may change (`relatif`), whether a use
// in it draws such an element, and where its uses stand.
class SitesPourcentages {
public:
    // An element with an id opens, in a viewport of size `site`; `dimensionne` for one whose
    // viewport a use may size (a nested svg without view box). Returns its number.
    int32_t ouvrir(const QString& id, QSizeF site, bool dimensionne);
    // It closes: `relatif` when a percentage in it refers to a viewport outside it, or to its
    // own that a use may size.
    void fermer(int32_t definition, bool relatif);
    // A use of the element named `cible` stands in a viewport of size `site`; `dimensionne`
    // when it gives a width or a height.
    void utiliser(const QString& cible, QSizeF site, bool dimensionne);
    // True when a use draws a percentage in a viewport of another size than where it is
    // written, itself or through other uses.
    bool deplace() const;

private:
    struct Definition {
        QSizeF site;
        bool dimensionne = false;
        bool relatif = false;
        bool sites_divers = false;  // its id names elements in viewports of different sizes
        int32_t parent = -1;        // the element with an id that holds it
    };
    struct Utilisation {
        int32_t englobante;  // the element with an id that holds it, or itself
        QString cible;
        QSizeF site;
        bool dimensionne;
    };
    std::vector<Definition> definitions_;
    QHash<QString, int32_t> par_id_;
    std::vector<int32_t> ouvertes_;
    std::vector<Utilisation> utilisations_;
};

// The document as the renderer draws it right (svg_fenetres.cpp); `utilisations` tells whether
// it holds uses, once written again. A length that cannot be read refuses it: `illisible` is
// then that length as written; so does a percentage in what a use draws in a viewport of
// another size than where it is written (`pourcentage_deplace`): it would stand for another
// length there.
struct Lisible {
    QByteArray document;
    bool utilisations = false;
    QString illisible;
    bool pourcentage_deplace = false;
};
Lisible dessinable(const QByteArray& contenu);
// What a document that does not read as XML to its root's end holds before its fault, written
// as dessinable writes it, its open elements closed; nothing when it holds uses (they would
// not be weighed).
QByteArray lu_avant_la_faute(const QByteArray& contenu);
// A document in UTF-16 or UTF-32 written again in UTF-8; any other left as it is.
QByteArray en_utf8(const QByteArray& contenu);
// The map from the root's view box to the document's pixels.
QTransform transformation_racine(const QByteArray& contenu);

// Path data whose arcs the renderer would draw wrong: an arc a million times wider than its
// chord or more (within single precision) comes out of it as nothing or as a wrong curve,
// though it is all but its chord. True when `d` holds such an arc; then, with `sortie`, the
// same path data with each such arc written as the cubic pieces it stands for.
bool arcs_lointains(std::string_view d, std::string* sortie);

// A document whose uses the renderer draws as the drawing asks, within what one import may
// unfold: `coupe` tells that some was left out.
struct Depliage {
    QByteArray document;
    bool coupe = false;
};

// Characters that the uses of one drawing may unfold into, each copy counted with all it
// holds, as if the drawing were written out in full: the costliest legitimate pattern sheets
// fit with a wide margin (400 x 400 holes placed by uses of a row of uses unfold into under
// 13 million, 1 m x 2 m of holes 3 mm apart into 18 million), and what the renderer draws of
// that much takes a few seconds.
inline constexpr int64_t kDepliageMax = 32'000'000;

// The document (as the view box and symbol rewriting writes it) with its uses made drawable:
// the renderer leaves out uses nested more than four deep, so deeper ones are written out in
// the definitions that hold them; a use whose unfolding passes what is left of
// kDepliageMax, and one that draws itself, are left out.
Depliage deplier(const QByteArray& document);

}  // namespace svg
