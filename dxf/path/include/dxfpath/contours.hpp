#pragma once
// Outline paths: figures of lines and cubic Bezier pieces in single precision,
// with the point-type bytes of the graphics paths the suite's importers read
// (0 figure start, 1 line, 3 Bezier, 0x80 closes the figure). Glyph outlines of
// TrueType fonts are added through FreeType, the font chosen by fontconfig.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CheminGraphique {
public:
    enum : uint8_t {
        DEBUT = 0,
        LIGNE = 1,
        BEZIER = 3,
        TIRETS = 0x10,
        MARQUEUR = 0x20,
        FERMETURE = 0x80,
    };
    enum Statut : int32_t { Ok = 0, ParametreInvalide = 2, PoliceIntrouvable = 14 };

    struct Sommet {
        float X = 0;
        float Y = 0;
    };

    std::vector<Sommet> Points;
    std::vector<uint8_t> Types;
    // Status of the last failing query or construction step; Ok otherwise.
    mutable int32_t DernierStatut = Ok;

    void Vider();
    void debuter_figure(float x, float y);
    void AjouterLigne(float x, float y);
    void AjouterBezier(float x1, float y1, float x2, float y2, float x3, float y3);
    void fermer_figure();

    // Point count and point/type reads as the walk uses them; a path whose two
    // lists disagree reports ParametreInvalide and gives the common part.
    int32_t nombre_points() const;

    // Glyph outlines of `texte` (Unicode code points) in the font family
    // `famille`, regular style, `tailleEm` units per em, the top-left corner of
    // the line box at (x, y), Y pointing down. False (and DernierStatut set) when
    // no font could be loaded. `avance`, when given, receives the pen position
    // after the last glyph (the end of the line box along X).
    bool ajouter_chaine(std::u32string_view texte, const char* famille, float tailleEm, float x,
                        float y, double* avance = nullptr);

    // Affine map of every point: x' = a x + c y + e, y' = b x + d y + f (single precision).
    void Transformer(float a, float b, float c, float d, float e, float f);
    void translater(float dx, float dy) { Transformer(1, 0, 0, 1, dx, dy); }
    void echelonner(float sx, float sy) { Transformer(sx, 0, 0, sy, 0, 0); }
    // Counter-clockwise in Y-up axes.
    void tourner(float degres);

    // Bounds of the outline itself (curve extremes, not control points); false when empty.
    bool Bornes(float& x, float& y, float& largeur, float& hauteur) const;
};

// One affine map of the path's points (see CheminGraphique::Transformer), so
// that several can be applied point by point in a single pass.
struct Affinite {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Affinite translation(float dx, float dy) { return {1, 0, 0, 1, dx, dy}; }
    static Affinite Echelle(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise in Y-up axes.
    static Affinite Rotation(float degres);
    void Appliquer(CheminGraphique::Sommet& p) const {
        const float x = p.X, y = p.Y;
        p.X = a * x + c * y + e;
        p.Y = b * x + d * y + f;
    }
};

// File of the font fontconfig chooses for a family name ("Arial" gives the
// metric-compatible Liberation Sans); empty when none.
std::string fichier_police(const char* famille);

// Unicode code points of a text held as UTF-8, or as Windows-1252 bytes when it
// is not valid UTF-8 (DXF strings arrive in either form).
std::u32string points_code_texte(std::string_view texte);

namespace contours {

// Flattening of one cubic piece from the sink's last point: ten samples per unit
// of chord, in single precision, de Casteljau at each sample, the last sample
// being the end point itself. The sink gives Dernier(x, y) -> bool and takes
// Ajouter(x, y, premier).
template <class Puits>
void aplatir_bezier(Puits& puits, float x1, float y1, float x2, float y2, float x3, float y3,
                    int32_t maximum) {
    double dx0, dy0;
    if (!puits.Dernier(dx0, dy0)) return;  // nothing to start from
    const float x0 = static_cast<float>(dx0), y0 = static_cast<float>(dy0);
    const float cx = x3 - x0, cy = y3 - y0;
    const float corde = std::sqrt(cx * cx + cy * cy) * 10.0f;
    if (!(corde >= 1.0f)) return;  // also refuses NaN
    const int32_t n = corde >= static_cast<float>(maximum) ? maximum : static_cast<int32_t>(corde);
    auto lerp = [](float a, float b, float t) { return (1.0f - t) * a + t * b; };
    for (int32_t i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float ax = lerp(x0, x1, t), ay = lerp(y0, y1, t);
        const float bx = lerp(x1, x2, t), by = lerp(y1, y2, t);
        const float ex = lerp(x2, x3, t), ey = lerp(y2, y3, t);
        const float abx = lerp(ax, bx, t), aby = lerp(ay, by, t);
        const float bex = lerp(bx, ex, t), bey = lerp(by, ey, t);
        puits.Ajouter(lerp(abx, bex, t), lerp(aby, bey, t), false);
    }
}

// Turn between two directions, in radians (0 to pi), to within 0.004: enough to
// count chords per turn, and cheaper than atan2 for millions of glyph pieces.
inline double angle_entre(double ux, double uy, double vx, double vy) {
    const double c = std::fabs(ux * vy - uy * vx), d = ux * vx + uy * vy, ad = std::fabs(d);
    const double grand = std::max(c, ad);
    if (!(grand > 0.0)) return 0.0;
    const double z = std::min(c, ad) / grand;
    double a = z * (0.7853981633974483 + 0.273 * (1.0 - z));  // atan(z) on [0, 1]
    if (c > ad) a = 1.5707963267948966 - a;
    return d < 0 ? 3.141592653589793 - a : a;
}

// Flattening of one cubic piece from the sink's last point with the arcs' rule
// of a converter precision `pas`: chords at most `pas` long along the control
// polygon, and at least 90 per turn of the polygon's direction; at most
// `maximum` chords.
// A sink that drops samples near its last kept point may tell, by Ecart(), how
// far from the sample just given the curve may go with every sample surely
// dropped (0: no such promise); the samples that the curve's speed cannot carry
// that far are then not computed. They would give nothing: the points given are
// the same.
template <class Puits>
void aplatir_bezier_pas(Puits& puits, float x1, float y1, float x2, float y2, float x3, float y3,
                        float pas, int32_t maximum) {
    double dx0, dy0;
    if (!puits.Dernier(dx0, dy0)) return;
    const float x0 = static_cast<float>(dx0), y0 = static_cast<float>(dy0);
    const double ax = x1 - x0, ay = y1 - y0, bx = x2 - x1, by = y2 - y1, cx = x3 - x2, cy = y3 - y2;
    const double longueur =
        std::sqrt(ax * ax + ay * ay) + std::sqrt(bx * bx + by * by) + std::sqrt(cx * cx + cy * cy);
    if (!(longueur > 0.0) || !std::isfinite(longueur)) return;
    double n = pas > 0.0f ? longueur / pas : static_cast<double>(maximum);
    // A piece turns by at most two half turns: the 90 per turn matter below 90 chords.
    if (n < 90.0) {
        auto angle = [](double ux, double uy, double vx, double vy) {
            return (ux == 0 && uy == 0) || (vx == 0 && vy == 0) ? 0.0 : angle_entre(ux, uy, vx, vy);
        };
        n = std::max(n, 90.0 * (angle(ax, ay, bx, by) + angle(bx, by, cx, cy)) / 6.283185307179586);
    }
    n = std::ceil(std::min(n, static_cast<double>(maximum)));
    const int32_t segments = n < 1.0 ? 1 : static_cast<int32_t>(n);
    // |B'(t)| is at most three times the longest control leg; the samples' own
    // rounding (t included) stays below a millionth of the piece's largest
    // coordinate.
    double pasT = 0, parPasT = 0, arrondi = 0, fin = segments;
    if constexpr (requires { puits.Ecart(); }) {
        const double vitesse =
            3.0 * std::sqrt(std::max({ax * ax + ay * ay, bx * bx + by * by, cx * cx + cy * cy}));
        arrondi = 2e-6 * std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1),
                                   std::fabs(x2), std::fabs(y2), std::fabs(x3), std::fabs(y3)}) +
                  1e-6 * vitesse;
        pasT = vitesse / segments;  // the curve's greatest move from one sample to the next
        parPasT = pasT > 0.0 ? (1.0 - 1e-9) / pasT : 0.0;
        if (!(pasT > 0.0)) pasT = HUGE_VAL;
        // Samples nearer than this to a point that would pass them over are the only ones
        // whose gap the sink need work out.
        if constexpr (requires { puits.Marge(0.0); }) puits.Marge(arrondi + pasT);
    }
    for (int32_t i = 1; i < segments; ++i) {
        if constexpr (requires { puits.Arret; })
            if (puits.Arret) return;
        const float t = static_cast<float>(i) / static_cast<float>(segments), u = 1.0f - t;
        const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
        const float x = a * x0 + b * x1 + c * x2 + d * x3, y = a * y0 + b * y1 + c * y2 + d * y3;
        // A sink that tells at once a sample it surely drops, and how far the curve may go from
        // it with every sample dropped (as Ecart), spares the rest of its work for most samples.
        if constexpr (requires(double& e) { puits.Passe(x, y, e); }) {
            double ecart;
            if (puits.Passe(x, y, ecart)) {
                const double libre = ecart - arrondi;
                if (libre > pasT) i += static_cast<int32_t>(std::min(libre * parPasT, fin));
                continue;
            }
        }
        puits.Ajouter(x, y, false);
        if constexpr (requires { puits.Ecart(); }) {
            // Samples i + 1 ... i + k lie within k * pasT of this one.
            const double libre = puits.Ecart() - arrondi;
            if (libre > pasT) i += static_cast<int32_t>(std::min(libre * parPasT, fin));
        }
    }
    puits.Ajouter(x3, y3, false);
}

// Walk of the figures of a path: every figure becomes a polyline that returns
// to its first point. Each cubic piece is handed to `aplatir` (sink, the piece's
// three points).
template <class Puits, class Aplatir>
void parcourir_figures_avec(const CheminGraphique& chemin, Puits& puits, Aplatir&& aplatir) {
    const int32_t n = chemin.nombre_points();
    if (n < 1) return;
    bool ouverte = false;
    CheminGraphique::Sommet premier;
    auto fermer = [&] {
        if (ouverte) puits.Ajouter(premier.X, premier.Y, false);
        ouverte = false;
    };
    for (int32_t i = 0; i < n; ++i) {
        if constexpr (requires { puits.Arret; })
            if (puits.Arret) return;
        const CheminGraphique::Sommet& p = chemin.Points[i];
        const uint8_t type = chemin.Types[i] & 0xCF;
        switch (type) {
            case CheminGraphique::DEBUT:
                fermer();
                puits.Ajouter(p.X, p.Y, true);
                premier = p;
                ouverte = true;
                break;
            case CheminGraphique::LIGNE: puits.Ajouter(p.X, p.Y, false); break;
            case CheminGraphique::LIGNE | CheminGraphique::FERMETURE:
                puits.Ajouter(p.X, p.Y, false);
                fermer();
                break;
            case CheminGraphique::BEZIER:
            case CheminGraphique::BEZIER | CheminGraphique::FERMETURE: {
                // A piece needs its two following points; a truncated one ends the walk.
                if (i + 2 >= n) {
                    i = n;
                    break;
                }
                const CheminGraphique::Sommet& q = chemin.Points[i + 1];
                const CheminGraphique::Sommet& r = chemin.Points[i + 2];
                aplatir(puits, p, q, r);
                // The closing flag sits on the piece's last point.
                const bool ferme =
                    ((chemin.Types[i + 2] | chemin.Types[i]) & CheminGraphique::FERMETURE) != 0;
                i += 2;
                if (ferme) fermer();
                break;
            }
            default: break;
        }
    }
    if (ouverte && n >= 2) fermer();
}

// The walk with the path buffer's flattening (ten samples per unit of chord).
template <class Puits>
void parcourir_figures(const CheminGraphique& chemin, Puits& puits, int32_t maximumBezier) {
    using S = CheminGraphique::Sommet;
    parcourir_figures_avec(chemin, puits,
                           [maximumBezier](Puits& k, const S& p, const S& q, const S& r) {
                               aplatir_bezier(k, p.X, p.Y, q.X, q.Y, r.X, r.Y, maximumBezier);
                           });
}

}  // namespace contours
