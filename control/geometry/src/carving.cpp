/*
 * Builds the Voronoi diagram of the sides of one curve and its children, and writes the diagram
 * edges that lie within that region as a path. Calculer copies the region into a local list and
 * recomputes its nesting there. It scales each side and truncates it to 32-bit integers for
 * Boost.Polygon, while Segments keeps the double coordinates at the same index, so a cell's
 * source_index finds its side. Edges are then filtered by colour, curved ones are sampled by
 * discretiser, and midpoints are tested against the curves through IndexCourbe. The edges that
 * remain are joined by Chainer and appended to the caller's path.
 */
#include "mervelt/carving.hpp"

#include <boost/polygon/point_data.hpp>
#include <boost/polygon/segment_data.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dxfpath/chemin.hpp"
#include "mervelt/courbes.hpp"
#include "mervelt/simplification.hpp"

namespace bp = boost::polygon;

namespace {

// A point in the scaled units of Segments; Calculer divides by Echelle only when it tests or
// writes.
struct Echantillon {
    double x, y;
};

// Samples per curved edge at most: a box of no width asks for no deviation at all.
constexpr int EchantillonsMax = 10000;

// Inserts between the two ends of a parabolic edge (equidistant from point `f` and
// the line through segment a-b) the points needed to keep within `deviation` of it.
void discretiser(const Echantillon& f, const Echantillon& a, const Echantillon& b, double deviation,
                 std::vector<Echantillon>& echantillons) {
    // Only a bare edge, given as its two vertices, is refined; anything else is left as it came.
    if (echantillons.size() != 2) return;
    const double lx = b.x - a.x, ly = b.y - a.y;
    const double longueur = std::sqrt(lx * lx + ly * ly);
    // A directrix of no length, or one that is not a number, gives no frame, so the edge stays
    // straight.
    if (!(longueur > 0)) return;
    const double ux = lx / longueur, uy = ly / longueur;  // along the directrix
    const double nx = -uy, ny = ux;                       // across it
    // Local frame: the origin is a, x runs along the directrix and y across it, and the focus sits
    // at (fx, fy).
    auto abscisse = [&](const Echantillon& p) { return (p.x - a.x) * ux + (p.y - a.y) * uy; };
    const double fx = abscisse(f);
    const double fy = (f.x - a.x) * nx + (f.y - a.y) * ny;
    // A focus on the directrix line gives no parabola and would divide by zero in ordonnee.
    if (!(std::fabs(fy) > 0)) return;
    // Points whose distance to the focus equals their height y satisfy (x-fx)^2 + (y-fy)^2 = y^2.
    // With fx = 0 and fy = 2 this gives (x^2+4)/4, so 1 at x = 0 and 2 at x = ±2.
    auto ordonnee = [&](double x) { return ((x - fx) * (x - fx) + fy * fy) / (2 * fy); };
    auto plan = [&](double x, double y) {
        return Echantillon{a.x + x * ux + y * nx, a.y + x * uy + y * ny};
    };

    // The ends are kept exactly as given and only the points between them are replaced. x0 may
    // exceed x1 when the edge runs against the directrix.
    const Echantillon debut = echantillons[0], fin = echantillons[1];
    const double x0 = abscisse(debut), x1 = abscisse(fin);
    std::vector<double> xs{x0};
    std::vector<std::pair<double, double>> pile{{x0, x1}};  // intervals still to check, in order
    // The floor relative to the magnitudes keeps a deviation of zero, as from a box of no width,
    // from splitting down to rounding noise.
    const double maxDev =
        std::max(deviation, 1e-9 * (std::fabs(x0) + std::fabs(x1) + std::fabs(fy)));
    std::vector<double> sortie;
    // Depth-first with the right half pushed first, so that points come out in order.
    while (!pile.empty() && xs.size() + pile.size() < size_t(EchantillonsMax)) {
        const auto [xa, xb] = pile.back();
        pile.pop_back();
        const double ya = ordonnee(xa), yb = ordonnee(xb);
        // An interval of no width, reached when xm falls on one of its ends, adds its end and is
        // not split.
        if (xb == xa) {
            xs.push_back(xb);
            continue;
        }
        const double pente = (yb - ya) / (xb - xa);
        // The parabola's slope at x is (x - fx) / fy, so it matches the chord's slope at fx + fy *
        // pente. In the example, on [-2, 2] the chord is flat, so xm = 0 and ym = 1.
        const double xm = fx + fy * pente;  // where the parabola runs parallel to the chord
        const double ym = ordonnee(xm);
        const double cx = xb - xa, cy = yb - ya;
        // This is the distance from (xm, ym) to the chord line. In the example the chord lies at
        // height 2, so ecart = 1.
        const double ecart =
            std::fabs(cx * (ym - ya) - cy * (xm - xa)) / std::sqrt(cx * cx + cy * cy);
        // The interval is split at xm only while xm lies strictly inside it, in either direction.
        // Otherwise its end is accepted, so no interval is ever pushed again unchanged.
        if (ecart > maxDev && ((xm > xa && xm < xb) || (xm < xa && xm > xb))) {
            pile.emplace_back(xm, xb);
            pile.emplace_back(xa, xm);
        } else {
            // Intervals are accepted left to right, so each one adds only its far end; xs[0]
            // already holds x0.
            xs.push_back(xb);
        }
    }
    while (!pile.empty()) {  // sample budget spent: the rest stays straight
        // The leftmost interval is on top of the stack, so these ends are still written in order.
        xs.push_back(pile.back().second);
        pile.pop_back();
    }
    echantillons.clear();
    echantillons.push_back(debut);
    // xs ends with x1, which is replaced by the exact end point, just as x0 is replaced by debut.
    for (size_t k = 1; k + 1 < xs.size(); ++k) echantillons.push_back(plan(xs[k], ordonnee(xs[k])));
    echantillons.push_back(fin);
}

// Point-in-curve answers of one curve, as CCourbe::Contient gives them (box test, then
// crossing parity), but each query only looks at the sides whose heights straddle it:
// the sides are filed in bands of height. Parity does not depend on the order in
// which crossings are counted, so the answer is the same.
class IndexCourbe {
public:
    // Side i, running from point i-1 (or from the last point when i = 0) to point i, is filed in
    // every band between its lower and upper end by a counting sort. compte first counts sides per
    // band; its prefix sums become debut_, and a second pass fills cotes_. The curve's box must
    // already be computed, and only a reference to the curve is kept, so its points must not
    // change while the index is in use.
    explicit IndexCourbe(const CCourbe& c) : c_(c) {
        const int32_t n = c.Nombre;
        if (n < 2 || !(c.YMax > c.YMin)) return;
        // There is one band per point: with YMin = 0, YMax = 10 and five points, each band is 2
        // high.
        bandes_ = std::max<int64_t>(1, n);
        hauteur_ = (c.YMax - c.YMin) / double(bandes_);
        if (!(hauteur_ > 0) || !std::isfinite(hauteur_)) return;
        std::vector<int64_t> compte(size_t(bandes_) + 1, 0);
        int64_t total = 0;
        for (int32_t i = 0, j = n - 1; i < n; j = i++) {
            const auto [b0, b1] = bandes(c.Points[i].Y, c.Points[j].Y);
            total += b1 - b0 + 1;
            if (total > 16 * int64_t(n) + 4096) return;  // long sides everywhere: scan instead
            for (int64_t b = b0; b <= b1; ++b) ++compte[size_t(b) + 1];
        }
        // After the prefix sums, debut_[b] to debut_[b+1] is band b's range in cotes_; compte then
        // serves as each band's write cursor.
        for (size_t b = 1; b < compte.size(); ++b) compte[b] += compte[b - 1];
        debut_ = compte;
        cotes_.resize(size_t(total));
        for (int32_t i = 0, j = n - 1; i < n; j = i++) {
            const auto [b0, b1] = bandes(c.Points[i].Y, c.Points[j].Y);
            for (int64_t b = b0; b <= b1; ++b) cotes_[size_t(compte[size_t(b)]++)] = i;
        }
        // Only a complete index is used; each early return leaves the plain scan of
        // contient_selon_boite in place.
        pret_ = true;
    }

    bool Contient(double x, double y) const {
        if (!pret_) return c_.contient_selon_boite(x, y);
        // This is the same strict box test as contient_selon_boite, so a point on the box edge is
        // outside.
        if (x <= c_.XMin || x >= c_.XMax || y >= c_.YMax || y <= c_.YMin) return false;
        const int64_t b = Bande(y);
        bool dedans = false;
        // A side whose ends straddle y has one end at or below y and the other above it, so the
        // monotone band map files it in band Bande(y).
        for (int64_t k = debut_[size_t(b)]; k < debut_[size_t(b) + 1]; ++k) {
            const int32_t i = cotes_[size_t(k)], j = i == 0 ? c_.Nombre - 1 : i - 1;
            const PointCourbe& a = c_.Points[i];
            const PointCourbe& p = c_.Points[j];
            if ((a.Y > y) != (p.Y > y)) {
                const double xc = (p.X - a.X) * (y - a.Y) / (p.Y - a.Y) + a.X;
                if (xc > x) dedans = !dedans;
            }
        }
        return dedans;
    }

private:
    int64_t Bande(double y) const {
        // With YMin = 0 and bands 2 high, y = 7 falls in band 3, and any height from the top band
        // upward goes to the last band.
        const double b = std::floor((y - c_.YMin) / hauteur_);
        if (!(b >= 0))
            return 0;  // below, or not a number: the first band (which holds such sides too)
        return b >= double(bandes_ - 1) ? bandes_ - 1 : int64_t(b);
    }
    std::pair<int64_t, int64_t> bandes(double y0, double y1) const {
        // A side with an end that is not finite is filed in every band, so no query can miss it.
        if (!std::isfinite(y0) || !std::isfinite(y1)) return {0, bandes_ - 1};
        int64_t a = Bande(std::min(y0, y1)), b = Bande(std::max(y0, y1));
        return {a, b};
    }

    const CCourbe& c_;
    bool pret_ = false;
    int64_t bandes_ = 0;
    double hauteur_ = 0;
    std::vector<int64_t> debut_;
    std::vector<int32_t> cotes_;
};

// Returns the curve of L whose range [PremierSegment, FinSegments) holds the site index, found by
// scanning every curve, or -1 when none does.
int32_t courbe_de(const CListeCourbes& liste, size_t indice) {
    for (int32_t k = 0; k < liste.Nombre; ++k)
        if (int64_t(indice) >= liste.Courbes[k].PremierSegment &&
            int64_t(indice) < liste.Courbes[k].FinSegments)
            return k;
    return -1;
}

}  // namespace

CCarving::CCarving() { Vider(); }

// Marks the box empty, so the next Elargir sets it from its own point.
void CCarving::Vider() {
    Segments.clear();
    Diagramme.clear();
    BoiteValide = 0;
}

void CCarving::Elargir(double x, double y) {
    if (!BoiteValide) {
        XMin = XMax = x;
        YMin = YMax = y;
        BoiteValide = 1;
        return;
    }
    XMin = std::min(XMin, x);
    XMax = std::max(XMax, x);
    YMin = std::min(YMin, y);
    YMax = std::max(YMax, y);
}

void CCarving::AjouterSegment(double x0, double y0, double x1, double y1) {
    Elargir(x0, y0);
    Elargir(x1, y1);
    Segments.push_back({x0, y0, x1, y1});
}

// sortie is only appended to, and only at the end. The result is true only when at least one edge
// was written.
bool CCarving::Calculer(CListeCourbes& liste, int32_t indice, CChemin& sortie) {
    if (indice < 0 || indice >= liste.Nombre) return false;
    CCourbe* source = liste.Courbes[indice].Courbe;

    // Coordinates the diagram cannot take (beyond 32-bit integers once scaled, or not
    // numbers) refuse the whole region: nothing of it is appended.
    auto admissible = [](const CCourbe& c) {
        for (int32_t i = 0; i < c.Nombre; ++i)
            if (!(std::fabs(c.Points[i].X) < LimiteCoordonnee &&
                  std::fabs(c.Points[i].Y) < LimiteCoordonnee))
                return false;
        return true;
    };
    if (!admissible(*source)) return false;
    for (CCourbe* enfant : source->Enfants)
        if (!admissible(*enfant)) return false;

    // The region is copied so that nesting, orientation and boxes are recomputed for it alone,
    // leaving the caller's list untouched; the source becomes curve 0.
    CListeCourbes L;
    auto copier = [&](const CCourbe& c) {
        CCourbe* copie = L.NouvelleCourbe().Courbe;
        for (int32_t i = 0; i < c.Nombre; ++i) copie->Ajouter(c.Points[i]);
    };
    copier(*source);
    for (CCourbe* enfant : source->Enfants) copier(*enfant);
    // This orients every curve positively and sets Parent, Enfants and Exterieur, which the hole
    // and boundary tests below read.
    L.CalculerImbrication();

    Vider();
    std::vector<bp::segment_data<int32_t>> entiers;
    for (int32_t k = 0; k < L.Nombre; ++k) {
        EntreeCourbe& e = L.Courbes[k];
        // The curve's sides occupy [PremierSegment, FinSegments) of Segments, and courbe_de and
        // consecutifs rely on these ranges.
        e.PremierSegment = int32_t(Segments.size());
        const CCourbe& c = *e.Courbe;
        // Sides join consecutive stored points only; no side is made from the last point back to
        // the first.
        for (int32_t i = 0; i + 1 < c.Nombre; ++i) {
            const double x0 = c.Points[i].X * Echelle, y0 = c.Points[i].Y * Echelle;
            const double x1 = c.Points[i + 1].X * Echelle, y1 = c.Points[i + 1].Y * Echelle;
            // The diagram takes 32-bit integers, truncated toward zero, while Segments keeps the
            // scaled doubles.
            const bp::point_data<int32_t> a{int32_t(x0), int32_t(y0)}, b{int32_t(x1), int32_t(y1)};
            // A side of no length (a repeated vertex) is no site of the diagram.
            if (a == b) continue;
            // Segments and entiers grow together, so source index k of the diagram is Segments[k].
            AjouterSegment(x0, y0, x1, y1);
            entiers.emplace_back(a, b);
        }
        e.FinSegments = int32_t(Segments.size());
    }
    // No side had any length, so there is nothing to build and sortie is left as it was.
    if (!BoiteValide) return false;

    bp::construct_voronoi(entiers.begin(), entiers.end(), &Diagramme);

    // Selection: each undirected edge is judged once, on the first edge of its pair.
    auto& aretes = Diagramme.edges();
    // Colour 0 marks an edge to write, colour 1 one to drop.
    for (auto& e : aretes) e.color(0);
    const double xmin = XMin - Marge, xmax = XMax + Marge, ymin = YMin - Marge, ymax = YMax + Marge;
    auto dehors = [&](const bp::voronoi_vertex<double>* v) {
        return v->x() < xmin || v->x() > xmax || v->y() < ymin || v->y() > ymax;
    };
    auto consecutifs = [&](size_t i, size_t j, int32_t& courbe) {
        courbe = courbe_de(L, i);
        if (courbe < 0 || courbe != courbe_de(L, j)) return false;
        const int64_t premier = L.Courbes[courbe].PremierSegment,
                      dernier = L.Courbes[courbe].FinSegments - 1;
        const int64_t a = int64_t(i), b = int64_t(j);
        return a == b + 1 || b == a + 1 || (a == premier && b == dernier) ||
               (b == premier && a == dernier);
    };
    for (size_t k = 0; k < aretes.size(); ++k) {
        auto& e = aretes[k];
        // Odd-indexed edges are taken as the twins of the even edges just before them.
        if (k % 2 == 1) {
            e.color(1);
            continue;
        }
        int32_t courbe = -1;
        bool garder = true;
        // In turn, the code drops secondary edges when PrimairesSeules is set, infinite edges with
        // no start or no end vertex, and edges with a vertex beyond the box widened by Marge. It
        // also drops edges between two neighbouring sides of one curve, where the first and last
        // sides count as neighbours.
        if (PrimairesSeules && e.is_secondary())
            garder = false;
        else if (!e.vertex0() || !e.twin()->vertex0())
            garder = false;
        else if (dehors(e.vertex0()) || dehors(e.vertex1()))
            garder = false;
        else if (consecutifs(e.cell()->source_index(), e.twin()->cell()->source_index(), courbe))
            garder = false;
        if (!garder) e.color(1);
    }

    std::vector<IndexCourbe> index;
    index.reserve(size_t(L.Nombre));
    for (int32_t k = 0; k < L.Nombre; ++k) {
        // IndexCourbe reads the box when it is built, so the box is computed first.
        L.Courbes[k].Courbe->CalculerBoite();
        index.emplace_back(*L.Courbes[k].Courbe);
    }
    CChemin P;
    bool resultat = false;
    std::vector<Echantillon> echantillons;
    // A point cell's point is the start or the end of its source segment, as its source category
    // says.
    auto extremite = [&](const bp::voronoi_cell<double>* c) {
        const SegmentCarving& s = Segments[c->source_index()];
        return c->source_category() == bp::SOURCE_CATEGORY_SEGMENT_START_POINT
                   ? Echantillon{s.X0, s.Y0}
                   : Echantillon{s.X1, s.Y1};
    };
    for (const auto& e : aretes) {
        if (e.color() != 0) continue;
        echantillons.assign(
            {{e.vertex0()->x(), e.vertex0()->y()}, {e.vertex1()->x(), e.vertex1()->y()}});
        // A curved edge separates a point from a segment, so it is a parabola with that point as
        // focus and the segment's line as directrix. It is sampled to within 0.1 % of the box
        // width, 5 units for a box 5000 wide.
        if (!e.is_linear()) {
            const auto* cellulePoint = e.cell()->contains_point() ? e.cell() : e.twin()->cell();
            const auto* celluleSegment = cellulePoint == e.cell() ? e.twin()->cell() : e.cell();
            const SegmentCarving& s = Segments[celluleSegment->source_index()];
            discretiser(extremite(cellulePoint), {s.X0, s.Y0}, {s.X1, s.Y1}, 0.001 * (XMax - XMin),
                        echantillons);
        }
        const size_t i = e.cell()->source_index(), j = e.twin()->cell()->source_index();
        const int32_t ci = courbe_de(L, i);
        // The midpoints of the sampled spans, back in the curves' own units, are what the region
        // tests look at.
        std::vector<Echantillon> milieux;
        for (size_t n = 1; n < echantillons.size(); ++n)
            milieux.push_back({(echantillons[n - 1].x + echantillons[n].x) / (2 * Echelle),
                               (echantillons[n - 1].y + echantillons[n].y) / (2 * Echelle)});
        // An edge between two sides of one curve at odd depth, a hole, is dropped when it runs
        // inside that hole. A depth of -1, from a parent cycle, never drops it.
        if (ci >= 0 && ci == courbe_de(L, j)) {
            const CCourbe& c = *L.Courbes[ci].Courbe;
            const int32_t profondeur = L.Profondeur(c);
            if (profondeur > 0 && profondeur % 2 == 1 &&
                std::all_of(milieux.begin(), milieux.end(), [&](const Echantillon& m) {
                    return index[size_t(ci)].Contient(m.x, m.y);
                }))
                continue;
        }
        bool dedans = true;
        // Every remaining edge must also lie inside each curve that has no parent.
        for (int32_t k = 0; k < L.Nombre && dedans; ++k) {
            const CCourbe& c = *L.Courbes[k].Courbe;
            if (c.Parent) continue;
            for (const Echantillon& m : milieux)
                if (!index[size_t(k)].Contient(m.x, m.y)) {
                    dedans = false;
                    break;
                }
        }
        if (!dedans) continue;
        for (size_t n = 0; n < echantillons.size(); ++n) {
            PointChemin p;
            p.X = echantillons[n].x / Echelle;
            p.Y = echantillons[n].y / Echelle;
            p.Z = 0;
            // Premier = 1 makes each edge a polyline of its own; Chainer then joins those whose
            // ends meet within 0.1.
            p.Premier = n == 0 ? 1 : 0;
            P.Ajouter(p);
        }
        resultat = true;
    }
    Chainer(P);
    sortie.Reserver(sortie.Nombre + P.Nombre);
    for (int32_t n = 0; n < P.Nombre; ++n) sortie.Ajouter(P.Points[n]);
    return resultat;
}
