// The sampling of TEXTs: the glyph outlines of a text placed as the entity asks, flattened and
// thinned at the precision, or as a thinning keeps them.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "convertisseur_outils.hpp"
#include "dxfpath/contours.hpp"
#include "echantillonnage.hpp"

using namespace dxfpath_outils;

namespace {

// Receives the flattened glyph outlines at 100 times the drawing units and
// keeps them, back at drawing scale, thinned by the precision rule.
struct PuitsTexte {
    PuitsTexte(TraceTexte& trace, const LimitesTexte& limites, float precision)
        : Trace(trace), Limites(limites), Precision(precision) {}
    TraceTexte& Trace;
    const LimitesTexte& Limites;
    float Precision;
    bool Arret = false;  // the limits were passed: the flattening stops
    bool ADernier = false;
    float DernierX = 0, DernierY = 0;  // last outline point, enlarged
    dxfXYZ Courant;
    double CourantX = 0, CourantY = 0;  // the point kept, enlarged (exactly)
    // Squared distance (enlarged units) from the point kept under which a sample
    // is surely too close to be kept, rounding included; 0 tests every sample.
    double ProcheSur2 = 0;
    double Proche = 0;  // its square root
    // A sample this near the point kept may let the flattening pass over the next ones (Ecart):
    // nearer than Proche by more than what the flattening gives in Marge. 0: none does.
    double SautSur2 = 0;
    double EcartDernier = 0;   // how much nearer than Proche the last sample was, when dropped so
    int64_t Echantillons = 0;  // outline samples handed in: the work of the flattening

    double Ecart() const { return EcartDernier; }
    void Marge(double marge) {
        const double saut = Proche - marge;
        SautSur2 = saut > 0 ? saut * saut : 0;
    }
    bool Dernier(double& x, double& y) const {
        if (!ADernier) return false;
        x = DernierX;
        y = DernierY;
        return true;
    }
    [[gnu::always_inline]] void Ajouter(float x, float y, bool premier) {
        if ((++Echantillons & 4095) == 0 &&
            Echantillons - Limites.ParPoint * static_cast<int64_t>(Trace.Points.size()) >
                Limites.Exces)
            Arret = true;
        ADernier = true;
        DernierX = x;
        DernierY = y;
        // Most samples fall near the point kept: no need to scale them back.
        if (!premier && pres(x, y)) return;
        const dxfXYZ p(static_cast<float>(static_cast<double>(x) / 100.0),
                       static_cast<float>(static_cast<double>(y) / 100.0), 0);
        if (premier) {
            garder(p);
            Trace.Debuts.push_back(static_cast<uint32_t>(Trace.Points.size()));
            Trace.Points.push_back({p.x, p.y});
        } else if (distance2(p, Courant) > Precision) {
            garder(p);
            Trace.Points.push_back({p.x, p.y});
            pres(x, y);  // the next samples are measured from this one
        }
    }
    // True when the sample is surely dropped (Ajouter would drop it): it is then only counted,
    // and `ecart` tells how much nearer than Proche it is when that may let the next samples
    // be passed over (0 otherwise). The last sample of a piece is always handed to Ajouter.
    [[gnu::always_inline]] bool Passe(float x, float y, double& ecart) {
        const double ex = x - CourantX, ey = y - CourantY;
        const double e2 = ex * ex + ey * ey;
        if (!(e2 < ProcheSur2)) return false;
        if ((++Echantillons & 4095) == 0 &&
            Echantillons - Limites.ParPoint * static_cast<int64_t>(Trace.Points.size()) >
                Limites.Exces)
            Arret = true;
        ecart = e2 < SautSur2 ? Proche * (1.0 - 1e-9) - std::sqrt(e2) : 0;
        return true;
    }
    void garder(const dxfXYZ& p) {
        if (static_cast<int64_t>(Trace.Points.size() + Trace.Debuts.size()) >= Limites.Points)
            Arret = Trace.SansPlace = true;
        Courant = p;
        CourantX = 100.0 * static_cast<double>(p.x);
        CourantY = 100.0 * static_cast<double>(p.y);
    }
    // True when the sample (x, y) is surely too close to the point kept; sets
    // EcartDernier.
    [[gnu::always_inline]] bool pres(float x, float y) {
        EcartDernier = 0;
        const double ex = x - CourantX, ey = y - CourantY;
        const double e2 = ex * ex + ey * ey;
        if (!(e2 < ProcheSur2)) return false;
        if (e2 < SautSur2) EcartDernier = Proche * (1.0 - 1e-9) - std::sqrt(e2);
        return true;
    }
};

// True when a curve piece from the sink's last point through p, q, r would
// give no point: its control points, and so the whole curve, lie within the
// thinning distance `rayon` (enlarged units) of the last point kept, by a
// margin far above the rounding of the samples. Small text is mostly such
// pieces, whose samples need not be computed at all.
// Also sets the sink's sure-rejection distance for the piece's samples: they lie
// within the magnitude of its control points, and so does every point kept
// while the piece is sampled (the margin covers their rounding).
bool piece_sans_point(PuitsTexte& k, const CheminGraphique::Sommet& p,
                      const CheminGraphique::Sommet& q, const CheminGraphique::Sommet& r,
                      double rayon) {
    k.ProcheSur2 = k.Proche = k.SautSur2 = 0;
    if (!k.ADernier) return false;
    const double cx = k.CourantX, cy = k.CourantY;
    const double xs[4] = {k.DernierX, p.X, q.X, r.X}, ys[4] = {k.DernierY, p.Y, q.Y, r.Y};
    double grandeur = std::max(std::abs(cx), std::abs(cy));
    for (int i = 0; i < 4; ++i) grandeur = std::max({grandeur, std::abs(xs[i]), std::abs(ys[i])});
    // A sample this near the point kept is dropped: brought back to the drawing's scale each
    // coordinate moves by half a unit of its last place at most (G 2^-24), and the thinning's
    // own test in single precision is within a few of those units of the distance.
    const double limite = rayon * (1 - 0x1p-22) - grandeur * 0x1p-23;
    if (!(limite > 0.0)) return false;  // also a NaN or infinite coordinate
    k.ProcheSur2 = limite * limite;
    k.Proche = limite;
    // The samples of a piece lie within its control points' hull, each computed in single
    // precision within 2^-21 G of its place in each coordinate.
    const double piece = limite - grandeur * 0x1p-20;
    if (!(piece > 0.0)) return false;
    for (int i = 0; i < 4; ++i) {
        const double dx = xs[i] - cx, dy = ys[i] - cy;
        if (!(dx * dx + dy * dy < piece * piece)) return false;
    }
    return true;
}

// The finest step the piece's samples can hold apart: a unit in the last place of its largest
// coordinate. Far from the origin a finer step only computes samples that round onto each other,
// tens of them for each point the thinning keeps; near it the precision's step is the coarser.
float pas_tenu(const PuitsTexte& k, const CheminGraphique::Sommet& p,
               const CheminGraphique::Sommet& q, const CheminGraphique::Sommet& r) {
    const float grandeur =
        std::max({std::fabs(k.DernierX), std::fabs(k.DernierY), std::fabs(p.X), std::fabs(p.Y),
                  std::fabs(q.X), std::fabs(q.Y), std::fabs(r.X), std::fabs(r.Y)});
    if (!std::isfinite(grandeur)) return 0.0f;
    const float ulp = std::nextafter(grandeur, INFINITY) - grandeur;
    return std::isfinite(ulp) ? ulp : 0.0f;
}

// Flattening of one cubic piece from the sink's last point for a thinning (see
// EchantillonneurCourbes): evenly in its parameter, in as many steps as keep each chord
// within `ecart` of it (|B''| is at most six times the larger of its control points' second
// differences), and never more than the arcs' rule of `pas` takes (aplatir_bezier_pas).
void aplatir_bezier_ecart(PuitsTexte& puits, const CheminGraphique::Sommet& p,
                          const CheminGraphique::Sommet& q, const CheminGraphique::Sommet& r,
                          double ecart, float pas) {
    double dx0, dy0;
    if (!puits.Dernier(dx0, dy0)) return;
    const float x0 = static_cast<float>(dx0), y0 = static_cast<float>(dy0);
    const double ax = p.X - x0, ay = p.Y - y0, bx = q.X - p.X, by = q.Y - p.Y, cx = r.X - q.X,
                 cy = r.Y - q.Y;
    const double longueur =
        std::sqrt(ax * ax + ay * ay) + std::sqrt(bx * bx + by * by) + std::sqrt(cx * cx + cy * cy);
    if (!(longueur > 0.0) || !std::isfinite(longueur)) return;
    const double d1 = std::hypot(bx - ax, by - ay), d2 = std::hypot(cx - bx, cy - by);
    const double courbure = 6 * std::max(d1, d2);
    ecart = ecart_tenu(ecart,
                       std::max({std::fabs(x0), std::fabs(y0), std::fabs(p.X), std::fabs(p.Y),
                                 std::fabs(q.X), std::fabs(q.Y), std::fabs(r.X), std::fabs(r.Y)}));
    // Samples finer, of which a FiltreCordes keeps what the thinning keeps.
    double n = std::ceil(std::sqrt(courbure * dxfpath_outils::FiltreCordes::Finesse / (8 * ecart)));
    if (pas > 0.0f) n = std::min(n, std::ceil(longueur / pas));
    n = std::min(n, static_cast<double>(CChemin::EchantillonsBezierMax));
    const int32_t segments = n < 1.0 ? 1 : static_cast<int32_t>(n);
    dxfpath_outils::FiltreCordes filtre(ecart);
    dxfXYZ garde;
    filtre.Ajouter(dxfXYZ(x0, y0, 0), garde);
    for (int32_t i = 1; i < segments && !puits.Arret; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments), u = 1.0f - t;
        const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
        const dxfXYZ x(a * x0 + b * p.X + c * q.X + d * r.X, a * y0 + b * p.Y + c * q.Y + d * r.Y,
                       0);
        if (filtre.Ajouter(x, garde)) puits.Ajouter(garde.x, garde.y, false);
    }
    if (filtre.Ajouter(dxfXYZ(r.X, r.Y, 0), garde)) puits.Ajouter(garde.x, garde.y, false);
    puits.Ajouter(r.X, r.Y, false);
}

}  // namespace

int64_t tracer_texte(const dxfText& e, float precision, CheminGraphique& g, TraceTexte& trace,
                     const LimitesTexte& limites, double ecart) {
    trace.Points.clear();
    trace.Debuts.clear();
    trace.Complete = true;
    trace.SansPlace = false;
    if (!e.Chaine()) return 0;
    // What the text shows: its carets read, up to a NUL if one was written.
    const std::string affiche = dxfDecoderCarets(e.Chaine());
    const char* chaine = affiche.c_str();
    if (!*chaine) return 0;
    g.Vider();
    double avance = 0;
    g.ajouter_chaine(points_code_texte(chaine), "Arial", 50.0f, 0, 0, &avance);
    g.echelonner(1, -1);
    float bx, by, bw, bh;
    if (!g.Bornes(bx, by, bw, bh) || !(bh > 0.0f)) return 0;  // nothing with ink
    const float h = e.Hauteur;
    const float echelleX = e.FacteurLargeur > 0.0f ? e.FacteurLargeur : 1.0f;
    const float s = 100.0f * h / bh;
    // Width of the line as the font sets it: from the ink's start to the pen's
    // end after the last glyph's advance, in drawing units.
    const double W = (avance - bx) * s * echelleX / 100.0;
    const int16_t jh = e.JustificationH, jv = e.JustificationV;
    // The text box is placed against its alignment point in the text's own axes,
    // then turned about that point.
    dxfXYZ ancre = e.Point1;
    double dx = 0, dy = 0;
    if (jh != 0 || jv != 0) {
        // A justified text without its second point is placed on its first one.
        if (e.SecondPoint) ancre = e.Point2;
        if (jh == 2)
            dx = -W;
        else if (jh == 1 || jh == 4)
            dx = -W / 2;
        // Top-justified text hangs below its point; bottom-justified text stands on it.
        if (jh == 4)
            dy = -h / 2.0;
        else if (jv == 3)
            dy = -h;
        else if (jv == 2)
            dy = -h / 2.0;
    }
    // Ink to the origin, scale, justification, rotation, alignment point: each
    // map rounded in turn as the path's own would, in one pass over the points.
    Affinite etapes[5];
    int nombre = 0;
    etapes[nombre++] = Affinite::translation(-bx, -by);
    etapes[nombre++] = Affinite::Echelle(s * echelleX, s);
    if (dx != 0 || dy != 0)
        etapes[nombre++] =
            Affinite::translation(static_cast<float>(100.0 * dx), static_cast<float>(100.0 * dy));
    if (e.Rotation != 0.0f) etapes[nombre++] = Affinite::Rotation(e.Rotation);
    etapes[nombre++] = Affinite::translation(100.0f * ancre.x, 100.0f * ancre.y);
    for (CheminGraphique::Sommet& p : g.Points)
        for (int i = 0; i < nombre; ++i) etapes[i].Appliquer(p);
    const float pas = 100.0f * precision;
    PuitsTexte puits(trace, limites, precision);
    // Glyph curves are flattened as arcs are, at the converter's precision (in
    // the enlarged units of the outline).
    if (!(precision > 0.0f)) {
        contours::parcourir_figures(g, puits, CChemin::EchantillonsBezierMax);
        trace.Complete = !puits.Arret;
        return puits.Echantillons;
    }
    const double rayon = 100.0 * std::sqrt(static_cast<double>(precision));
    using S = CheminGraphique::Sommet;
    // Sampled for a thinning: in the enlarged units too.
    const double ecartGrand = 100.0 * ecart;
    contours::parcourir_figures_avec(
        g, puits, [pas, rayon, ecartGrand](PuitsTexte& k, const S& p, const S& q, const S& r) {
            if (piece_sans_point(k, p, q, r, rayon)) {
                k.DernierX = r.X;
                k.DernierY = r.Y;
            } else if (ecartGrand > 0) {
                aplatir_bezier_ecart(k, p, q, r, ecartGrand, std::max(pas, pas_tenu(k, p, q, r)));
            } else {
                contours::aplatir_bezier_pas(k, p.X, p.Y, q.X, q.Y, r.X, r.Y,
                                             std::max(pas, pas_tenu(k, p, q, r)),
                                             CChemin::EchantillonsBezierMax);
            }
            // The bound holds for this piece's samples only (a line or a new
            // figure may lie anywhere).
            k.ProcheSur2 = k.Proche = k.SautSur2 = 0;
        });
    trace.Complete = !puits.Arret;
    return puits.Echantillons;
}

void EchantillonneurCourbes::texte(const dxfText& e, const dxfTransform& t, uint32_t couleur,
                                   CCollecteurCalque& c, dxfTraversal* parcours) {
    // Whole or not at all: its outline's making is work, paid by its characters; once the
    // outline is made and placed, the points its flattening keeps at most are known before any
    // is kept, and its samples, which are paid by those points unless the rounding of far
    // coordinates makes them many a point (they are then work too).
    const int64_t caracteres =
        e.Chaine() ? static_cast<int64_t>(std::strlen(e.Chaine())) * CoutCaractere : 0;
    if (parcours && !parcours->accepte(caracteres)) return;
    TravailEchantillons += caracteres;
    LimitesTexte limites;
    if (parcours && parcours->Travail) {
        limites.Points = parcours->Travail->PointsReste;
        limites.Exces =
            std::max<int64_t>(parcours->Travail->Reste - caracteres, 0) / CoutEchantillonTexte;
        limites.ParPoint = EchantillonsParPointTexte;
    }
    const int64_t echantillons =
        tracer_texte(e, Precision, ContoursTexte, TraceCourante, limites, EcartCorde);
    const int64_t gardes = static_cast<int64_t>(TraceCourante.Points.size());
    if (!TraceCourante.Complete) {
        // Stopped at its limits: its samples kept nothing, and it is left out.
        TravailEchantillons += echantillons * CoutEchantillonTexte;
        if (parcours)
            parcours->accepte(TraceCourante.SansPlace ? 0 : INT64_MAX,
                              TraceCourante.SansPlace ? INT64_MAX : 0);
        return;
    }
    TravailEchantillons += std::max<int64_t>(echantillons - EchantillonsParPointTexte * gardes, 0) *
                           CoutEchantillonTexte;
    const int64_t entrees = gardes + static_cast<int64_t>(TraceCourante.Debuts.size());
    if (parcours && !parcours->accepte(TravailEchantillons, entrees)) return;
    const TraceTexte* trace = &TraceCourante;
    dxfXYZ courant;
    size_t debut = 0;
    const std::vector<CheminGraphique::Sommet>& points = trace->Points;
    for (size_t i = 0; i < points.size(); ++i) {
        const dxfXYZ p(points[i].X, points[i].Y, 0);
        if (debut < trace->Debuts.size() && trace->Debuts[debut] == i) {
            ++debut;
        } else {
            c.AjouterLigne(courant, p, couleur, &t);
        }
        courant = p;
    }
}
