// SPLINE conversion (rational B-spline sampling and the fit-point polyline)
// and TEXT conversion (glyph outlines of the text placed as the entity asks).

#include <algorithm>
#include <cmath>
#include <vector>

#include "convertisseur_outils.hpp"
#include "dxfpath/contours.hpp"
#include "dxfpath/convertisseur.hpp"

using namespace dxfpath_outils;

namespace {

// Point of a rational B-spline with the closed-interval Cox-de Boor basis
// (a degree-0 function is 1 on [Ki, Ki+1], both ends included). Only the basis
// functions that can be non-zero at u are computed, so a sample costs
// O(degree^2) plus a search in the knots instead of a pass over every control
// point; the sums run in the same order and give the same values.
class EvaluateurSpline {
public:
    EvaluateurSpline(const std::vector<float>& noeuds, const std::vector<dxfXYZ>& points,
                     const std::vector<double>& poids, int32_t degre)
        : K(noeuds), P(points), W(poids), p(degre), n(static_cast<int32_t>(points.size())) {
        imax = n - 1 + p;  // last degree-0 function the degree-p ones need
        tries = std::is_sorted(K.begin(), K.end());
        for (float k : K) tries = tries && !std::isnan(k);
        N.resize(static_cast<size_t>(imax) + 2);
    }

    bool evaluer(double u, dxfXYZ& resultat) {
        int32_t lo, hi;
        if (tries) {
            // Ki <= u <= Ki+1  <=>  b - 1 <= i < a.
            const auto debut = K.begin(), fin = K.begin() + (imax + 2);
            const int32_t a = static_cast<int32_t>(
                std::upper_bound(debut, fin, u, [](double v, float k) { return v < k; }) - debut);
            const int32_t b = static_cast<int32_t>(
                std::lower_bound(debut, fin, u, [](float k, double v) { return k < v; }) - debut);
            lo = std::max(b - 1, 0);
            hi = std::min(a - 1, imax);
        } else {
            lo = imax + 1;
            hi = -1;
            for (int32_t i = 0; i <= imax; ++i)
                if (K[i] <= u && u <= K[i + 1]) {
                    lo = std::min(lo, i);
                    hi = i;
                }
        }
        if (lo > hi) return false;
        const int32_t s0 = std::max(0, lo - p);
        for (int32_t i = s0; i <= hi + 1 && i <= imax + 1; ++i)
            N[i] = (i <= hi && K[i] <= u && u <= K[i + 1]) ? 1.0 : 0.0;
        for (int32_t k = 1; k <= p; ++k) {
            const int32_t haut = std::min(hi, imax - k);
            for (int32_t i = s0; i <= haut; ++i) {
                const double d1 = static_cast<double>(K[i + k]) - K[i];
                const double d2 = static_cast<double>(K[i + k + 1]) - K[i + 1];
                const double g = d1 != 0.0 ? (u - K[i]) / d1 * N[i] : 0.0;
                const double droite = i + 1 <= haut + 1 ? N[i + 1] : 0.0;
                const double dr = d2 != 0.0 ? (K[i + k + 1] - u) / d2 * droite : 0.0;
                N[i] = g + dr;
            }
            // Beyond the computed range the functions of this degree are zero.
            if (haut + 1 >= s0 && haut + 1 <= imax + 1) N[haut + 1] = 0.0;
        }
        double x = 0, y = 0, z = 0, d = 0;
        const int32_t dernier = std::min(hi, n - 1);
        for (int32_t i = s0; i <= dernier; ++i) {
            const double w = N[i] * W[i];
            x += w * P[i].x;
            y += w * P[i].y;
            z += w * P[i].z;
            d += w;
        }
        if (d == 0.0 || !std::isfinite(d)) return false;
        resultat =
            dxfXYZ(static_cast<float>(x / d), static_cast<float>(y / d), static_cast<float>(z / d));
        return true;
    }

private:
    const std::vector<float>& K;
    const std::vector<dxfXYZ>& P;
    const std::vector<double>& W;
    int32_t p, n, imax;
    bool tries;
    std::vector<double> N;
};

}  // namespace

void CConvertisseurDxf::ConvertirSpline(const dxfSpline& e, const dxfTransform& t,
                                        CCollecteurCalque& c) {
    const uint32_t couleur = CouleurRGB(e);
    const float pasMin = Precision / 3.0f;
    auto loin = [&](const dxfXYZ& a, const dxfXYZ& b) {
        return std::sqrt(distance2(a, b)) > pasMin;
    };

    const std::vector<dxfXYZ>& P = e.PointsControle;
    const std::vector<float>& K = e.Noeuds;
    const int32_t n = static_cast<int32_t>(P.size());
    const int32_t mk = static_cast<int32_t>(K.size());
    const int32_t p = e.Degre;
    // A spline whose knots do not cover its control points and degree is not
    // drawn (its fit points still are); nor is an absurd degree.
    if (n >= 1 && p >= 0 && p <= DegreSplineMax &&
        static_cast<int64_t>(mk) >= static_cast<int64_t>(n) + p + 1) {
        std::vector<double> W(static_cast<size_t>(n), 1.0);
        if (e.EstRationnelle())
            for (int32_t i = 0; i < n && static_cast<size_t>(i) < e.Poids.size(); ++i)
                W[i] = e.Poids[i];
        double L = 0;
        for (int32_t i = 0; i + 1 < n; ++i)
            L += std::sqrt(static_cast<double>(distance2(P[i], P[i + 1])));
        int32_t N = EchantillonsSansPrecision;
        if (Precision > 0.0f) {
            const double q = 2.0 * L / Precision;
            N = !(q < EchantillonsSplineMax) ? (std::isnan(q) ? 0 : EchantillonsSplineMax)
                                             : static_cast<int32_t>(q);
        }
        N = std::max(N, n);
        if (N >= 2) {
            EvaluateurSpline evaluateur(K, P, W, p);
            // The curve's own range, knot p to knot n (m - 1 - p of a knot vector of
            // m = n + p + 1 knots), wherever the knots start.
            const double debut = K[p], fin = K[n];
            int32_t j = 0;
            bool commence = false;
            dxfXYZ courant, precedent;
            double uPrecedent = std::nan("");
            // The samples' work is charged to the walk, a few hundred at a time; the
            // sampling stops once there is none left, or when the conversion is interrupted.
            const int64_t cout = cout_echantillon_spline(p);
            int32_t aPayer = 0;
            auto payer = [&] {
                const bool reste = !Parcours || Parcours->depenser(aPayer * cout);
                aPayer = 0;
                if (Interrompre && Interrompre()) Interrompu = true;
                return reste && !Interrompu;
            };
            for (int32_t i = 0; i < N; ++i) {
                double u = i == N - 1 ? fin : debut + i * (fin - debut) / (N - 1);
                bool noeud = false;
                while (j < mk && u >= K[j]) {
                    u = K[j];
                    noeud = true;
                    ++j;
                }
                if (!(u >= K[p])) continue;  // below the curve's domain (or not a number)
                dxfXYZ point;
                if (u == uPrecedent) {
                    point = precedent;
                } else {
                    if (++aPayer == 256 && !payer()) break;
                    if (!evaluateur.evaluer(u, point)) continue;
                    uPrecedent = u;
                    precedent = point;
                }
                if (!commence) {
                    courant = point;
                    commence = true;
                } else if (loin(point, courant) || i == N - 1 || noeud) {
                    c.AjouterLigne(courant, point, couleur, &t);
                    courant = point;
                }
            }
            if (aPayer > 0) payer();
        }
    }

    const std::vector<dxfXYZ>& F = e.PointsLissage;
    for (size_t i = 1, courant = 0; i < F.size(); ++i) {
        if (loin(F[i], F[courant]) || i + 1 == F.size()) {
            c.AjouterLigne(F[courant], F[i], couleur, &t);
            courant = i;
        }
    }
}

namespace {

// Receives the flattened glyph outlines at 100 times the drawing units and
// keeps them, back at drawing scale, thinned by the precision rule.
struct PuitsTexte {
    TraceTexte& Trace;
    float Precision;
    bool ADernier = false;
    float DernierX = 0, DernierY = 0;  // last outline point, enlarged
    dxfXYZ Courant;
    // Squared distance (enlarged units) from the point kept under which a sample
    // is surely too close to be kept, rounding included; 0 tests every sample.
    double ProcheSur2 = 0;
    double Proche = 0;        // its square root
    double EcartDernier = 0;  // how much nearer than that the last sample was, when dropped so

    double Ecart() const { return EcartDernier; }
    bool Dernier(double& x, double& y) const {
        if (!ADernier) return false;
        x = DernierX;
        y = DernierY;
        return true;
    }
    void Ajouter(float x, float y, bool premier) {
        ADernier = true;
        DernierX = x;
        DernierY = y;
        EcartDernier = 0;
        // Most samples fall near the point kept: no need to scale them back.
        if (!premier && pres(x, y)) return;
        const dxfXYZ p(static_cast<float>(static_cast<double>(x) / 100.0),
                       static_cast<float>(static_cast<double>(y) / 100.0), 0);
        if (premier) {
            Courant = p;
            Trace.Debuts.push_back(static_cast<uint32_t>(Trace.Points.size()));
            Trace.Points.push_back({p.x, p.y});
        } else if (distance2(p, Courant) > Precision) {
            Courant = p;
            Trace.Points.push_back({p.x, p.y});
            pres(x, y);  // the next samples are measured from this one
        }
    }
    // True when the sample (x, y) is surely too close to the point kept; sets
    // EcartDernier.
    bool pres(float x, float y) {
        EcartDernier = 0;
        const double ex = x - 100.0 * static_cast<double>(Courant.x),
                     ey = y - 100.0 * static_cast<double>(Courant.y);
        const double e2 = ex * ex + ey * ey;
        if (!(e2 < ProcheSur2)) return false;
        EcartDernier = Proche * (1.0 - 1e-9) - std::sqrt(e2);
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
    k.ProcheSur2 = k.Proche = 0;
    if (!k.ADernier) return false;
    const double cx = 100.0 * static_cast<double>(k.Courant.x),
                 cy = 100.0 * static_cast<double>(k.Courant.y);
    const double xs[4] = {k.DernierX, p.X, q.X, r.X}, ys[4] = {k.DernierY, p.Y, q.Y, r.Y};
    double grandeur = std::max(std::abs(cx), std::abs(cy));
    for (int i = 0; i < 4; ++i) grandeur = std::max({grandeur, std::abs(xs[i]), std::abs(ys[i])});
    const double limite = rayon - 2e-6 * (grandeur + rayon);
    if (!(limite > 0.0)) return false;  // also a NaN or infinite coordinate
    k.ProcheSur2 = limite * limite;
    k.Proche = limite;
    for (int i = 0; i < 4; ++i) {
        const double dx = xs[i] - cx, dy = ys[i] - cy;
        if (!(dx * dx + dy * dy < limite * limite)) return false;
    }
    return true;
}

}  // namespace

void tracer_texte(const dxfText& e, float precision, CheminGraphique& g, TraceTexte& trace) {
    trace.Points.clear();
    trace.Debuts.clear();
    if (!e.Chaine()) return;
    // What the text shows: its carets read, up to a NUL if one was written.
    const std::string affiche = dxfDecoderCarets(e.Chaine());
    const char* chaine = affiche.c_str();
    if (!*chaine) return;
    g.Vider();
    double avance = 0;
    g.ajouter_chaine(points_code_texte(chaine), "Arial", 50.0f, 0, 0, &avance);
    g.echelonner(1, -1);
    float bx, by, bw, bh;
    if (!g.Bornes(bx, by, bw, bh) || !(bh > 0.0f)) return;  // nothing with ink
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
    PuitsTexte puits{trace, precision, false, 0, 0, dxfXYZ()};
    // Glyph curves are flattened as arcs are, at the converter's precision (in
    // the enlarged units of the outline).
    if (!(precision > 0.0f)) {
        contours::parcourir_figures(g, puits, CChemin::EchantillonsBezierMax);
        return;
    }
    const float pas = 100.0f * precision;
    const double rayon = 100.0 * std::sqrt(static_cast<double>(precision));
    using S = CheminGraphique::Sommet;
    contours::parcourir_figures_avec(
        g, puits, [pas, rayon](PuitsTexte& k, const S& p, const S& q, const S& r) {
            if (piece_sans_point(k, p, q, r, rayon)) {
                k.DernierX = r.X;
                k.DernierY = r.Y;
            } else {
                contours::aplatir_bezier_pas(k, p.X, p.Y, q.X, q.Y, r.X, r.Y, pas,
                                             CChemin::EchantillonsBezierMax);
            }
            // The bound holds for this piece's samples only (a line or a new
            // figure may lie anywhere).
            k.ProcheSur2 = k.Proche = 0;
        });
}

void CConvertisseurDxf::ConvertirTexte(const dxfText& e, const dxfTransform& t,
                                       CCollecteurCalque& c) {
    tracer_texte(e, Precision, ContoursTexte, TraceCourante);
    const TraceTexte* trace = &TraceCourante;
    const uint32_t couleur = CouleurRGB(e);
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
