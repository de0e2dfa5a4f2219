#pragma once
// The sampling of a conversion's curves into chords (circles, arcs and the bulges of polylines,
// ellipses, splines, the outlines of glyphs): the rules' own samples, or, for a user that thins
// what it keeps, the samples that thinning keeps; what each may cost before it is made, and the
// work its samples did.

#include <cstdint>
#include <functional>
#include <vector>

#include "convertisseur_outils.hpp"
#include "dxf/dxf.hpp"
#include "dxfpath/collecteur.hpp"
#include "dxfpath/contours.hpp"
#include "dxfpath/regles.hpp"

// An ellipse as its rules sample it.
struct GeometrieEllipse {
    dxfXYZ Centre, U, V;  // its centre after the elevation, its axes' directions
    float A = 0, B = 0;   // its semi-axes
    double Debut = 0, Fin = 0, Pas = 0, Grandeur = 0;
    int32_t N = 0;  // samples a turn; 0: no ellipse
    bool Bornee = false;
};

// The chords of one TEXT in its own coordinates (Z 0), before the walk's
// transform: its points in order, a chord from each to the next except into
// the points that start a run.
struct TraceTexte {
    std::vector<CheminGraphique::Sommet> Points;
    std::vector<uint32_t> Debuts;  // indices of the points that start a run, ascending
    // False when the flattening stopped at its limits before the end, for want of room for its
    // points (SansPlace) or else of work.
    bool Complete = true;
    bool SansPlace = false;
};

// What a TEXT's flattening may spend, checked as it goes: the points (and run starts) its trace
// may keep, and the samples beyond ParPoint a point kept; past either it stops.
struct LimitesTexte {
    int64_t Points = INT64_MAX;
    int64_t Exces = INT64_MAX;
    int64_t ParPoint = 0;
};

// Glyph outlines of a TEXT placed as the entity asks, flattened and thinned at
// the precision (flattened for a thinning when `ecart` is set: EchantillonneurCourbes).
// Depends on the text, the precision and `ecart` only, unless `limites` stop it.
// Returns the samples taken.
int64_t tracer_texte(const dxfText& texte, float precision, CheminGraphique& contours,
                     TraceTexte& trace, const LimitesTexte& limites = {}, double ecart = 0);

// A converter's curves, sampled at its precision: each curve's chords written through a Trait,
// the work of their samples counted. `ecart`, when not 0 (drawing units), asks for the samples a
// thinning keeps: each chord straying at most that far from its curve (or the rounding of its
// points, far from the origin) and none shorter than the spacing the minimum-distance rules keep,
// so that a curve costs what it keeps and keeps no more points than its rules' samples would.
// The precision, the chords' spread and the asking whether to end are the converter's own,
// read as they are when a curve is drawn.
class EchantillonneurCourbes : public ReglesConversion {
public:
    EchantillonneurCourbes(const float& precision, const double& ecart,
                           const std::function<bool()>& interrompre, bool& interrompu)
        : Precision(precision),
          EcartCorde(ecart),
          Interrompre(interrompre),
          Interrompu(interrompu) {}

    // The rules' counts: segments a turn of a circle of radius `rayon`; chords of an arc sweeping
    // `balayage` radians (0 to a full turn); the same arc's chords when sampled for a thinning,
    // its rule's samples `pas` radians apart, its coordinates at most `grandeur`.
    int32_t segments_par_tour(float rayon) const;
    int32_t segments_arc(float rayon, double balayage) const;
    int32_t cordes_arc(float rayon, double balayage, double pas, double grandeur) const;
    // Points the thinning keeps at most of a curve `longueur` long, of `echantillons` samples, the
    // distances of whose computed points are within `erreur` of the exact ones.
    int64_t points_eclaircis(double longueur, double erreur, int64_t echantillons) const;
    // Whether a CIRCLE, an arc of the ARC rules sweeping `balayage` radians (as balayage_arc
    // gives it, which brings `fin` past `debut`, in degrees) computes at most
    // EchantillonsParPoint samples a point it keeps: its samples are then paid by its points.
    bool cercle_borne(const dxfXYZ& centre, float rayon) const;
    static double balayage_arc(double debut, double& fin);
    bool arc_borne(const dxfXYZ& centre, float rayon, double balayage) const;
    GeometrieEllipse geometrie_ellipse(const dxfEllipse& e) const;
    // What a CIRCLE, ARC, ELLIPSE or SPLINE may cost at most.
    CoutConversion cout_cercle(const dxfCircle& c) const;
    CoutConversion cout_arc(const dxfArc& a) const;
    CoutConversion cout_ellipse(const dxfEllipse& l) const;
    CoutConversion cout_spline(const dxfSpline& e) const;

    // A circle of centre `centre` (in its own coordinate system, after the elevation), an arc of
    // the ARC rules from `debut` to `fin` degrees sweeping `balayage` radians, an ellipse: their
    // chords through `trait`.
    void cercle(const dxfXYZ& centre, float rayon, dxfpath_outils::Trait& trait);
    void arc(const dxfXYZ& centre, float rayon, double debut, double fin, double balayage,
             dxfpath_outils::Trait& trait);
    void ellipse(const GeometrieEllipse& g, dxfpath_outils::Trait& trait);
    // A SPLINE's curve and fit points into `collecteur`, under `t`, in colour `couleur`.
    void spline(const dxfSpline& e, const dxfTransform& t, uint32_t couleur,
                CCollecteurCalque& collecteur);
    // A TEXT's outline into `collecteur`, whole or not at all within what the walk `parcours`
    // (if any) leaves.
    void texte(const dxfText& e, const dxfTransform& t, uint32_t couleur,
               CCollecteurCalque& collecteur, dxfTraversal* parcours);

    // The work of the samples of the entity being converted, in the walk's units; the samples
    // whose points pay them (as their chords are kept) since the last runs were thinned; the
    // SPLINEs not drawn for their knots out of order.
    int64_t TravailEchantillons = 0;
    int64_t EchantillonsSansTravail = 0;
    int64_t SplinesDesordre = 0;

private:
    bool echantillons_bornes(double rayon, double courbure, double pas, double erreur) const;
    CoutConversion courbe(int64_t echantillons, double longueur, double grandeur, bool epais,
                          bool bornee) const;
    void ellipse_adaptee(const GeometrieEllipse& g, dxfpath_outils::Trait& trait);

    const float& Precision;
    const double& EcartCorde;
    const std::function<bool()>& Interrompre;
    bool& Interrompu;
    CheminGraphique ContoursTexte;  // glyph outlines of the TEXT being converted
    TraceTexte TraceCourante;       // and its points (their room kept from text to text)
};
