// Material removal on a height grid laid over the stock.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/simulation.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <cstring>
#include <limits>
#include <span>

#include "ombrix/controles.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/mouvements.hpp"
#include "ombrix/palette_rendu.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/surveillance.hpp"
#include "suite/etapes.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {

constexpr double kPiExact = 3.141592653589793;

int32_t proche(double v) { return suite::to_int32(v); }

// The node index floor(v / c) of a coordinate, as the float quotient rounds it; false for a
// point far beyond any grid (the index would not fit).
inline bool indice(float v, float c, int64_t& i) {
    const double q = double(v / c);
    if (!(q >= -2e9 + 1 && q < 2e9)) return false;
    i = int64_t(q);
    if (double(i) > q) --i;
    return true;
}

// The same index for one cell size, by a product: the float quotient rounds off by less
// than 2^-24 of itself, so a product clear of every integer by more than that has the
// same floor; the few others are divided.
class Cellule {
public:
    explicit Cellule(float c) : c_(c), inverse_(1.0 / double(c)) {}
    bool indice(float v, int64_t& i) const {
        const double q = double(v) * inverse_;
        if (q > -1e9 && q < 1e9) {
            int64_t k = int64_t(q);
            if (double(k) > q) --k;
            const double reste = q - double(k), marge = std::fabs(q) * 0x1p-21 + 0x1p-40;
            if (reste > marge && reste < 1 - marge) {
                i = k;
                return true;
            }
        }
        return ombrix::indice(v, c_, i);
    }

private:
    float c_;
    double inverse_;
};

void montrer(Rendu& r, const char* nom, bool visible) {
    suite::step([&] { r.pres().control(nom).set_visible(visible); });
}

// Upper bounds of the heights of 8 x 8 node tiles. Nearly every point a stamp samples
// lands on a node that is already lower than the tool there, so whole groups of points
// are passed over when the tiles under their bounding box are all at or below the tool.
// The bound of a tile that lost height is worked out again when it is next asked for.
class CarteTuiles {
public:
    static constexpr int kCote = 8;

    explicit CarteTuiles(const GrilleSimulation& g)
        : g_(g),
          ix_(1.0 / g.cx),
          iy_(1.0 / g.cy),
          tx_((g.nx + kCote) / kCote),
          ty_((g.ny + kCote) / kCote),
          haut_(size_t(tx_) * size_t(ty_), 0.0f),
          sale_(size_t(tx_) * size_t(ty_), 0) {}

    void abaisse(int64_t i, int64_t j) {
        sale_[size_t(i / kCote) * size_t(ty_) + size_t(j / kCote)] = 1;
    }

    // True when no node whose point can fall inside [x0, x1] x [y0, y1] is above h. The
    // node range is widened by one on each side for the rounding of the points.
    bool sous(double x0, double y0, double x1, double y1, float h) {
        double i0 = std::floor(x0 * ix_) - 1, i1 = std::floor(x1 * ix_) + 1;
        double j0 = std::floor(y0 * iy_) - 1, j1 = std::floor(y1 * iy_) + 1;
        if (!(std::fabs(i0) < 1e9 && std::fabs(i1) < 1e9 && std::fabs(j0) < 1e9 &&
              std::fabs(j1) < 1e9))
            return false;
        i0 = std::max(i0, 0.0), j0 = std::max(j0, 0.0);
        i1 = std::min(i1, double(g_.nx)), j1 = std::min(j1, double(g_.ny));
        if (i0 > i1 || j0 > j1) return true;  // off the grid: nothing there to lower
        const int64_t a0 = int64_t(i0) / kCote, a1 = int64_t(i1) / kCote;
        const int64_t b0 = int64_t(j0) / kCote, b1 = int64_t(j1) / kCote;
        for (int64_t a = a0; a <= a1; ++a)
            for (int64_t b = b0; b <= b1; ++b)
                if (borne(a, b) > h) return false;
        return true;
    }

    // True when no node whose point can lie within r of the segment from (xa, ya) to
    // (xb, yb) is above h: the tiles are walked band by band across Y, each band over the
    // X range the widened segment covers there.
    bool capsule_sous(double xa, double ya, double xb, double yb, double r, float h) {
        r += 2.0 * std::max(g_.cx, g_.cy);  // the rounding of the points to nodes
        for (double v : {xa, ya, xb, yb, r})
            if (!(std::fabs(v) < 1e7)) return false;
        const double lx = kCote * double(g_.cx), ly = kCote * double(g_.cy);
        const int64_t b0 = std::max<int64_t>(0, int64_t(std::floor((std::min(ya, yb) - r) / ly)));
        const int64_t b1 =
            std::min<int64_t>(ty_ - 1, int64_t(std::floor((std::max(ya, yb) + r) / ly)));
        const int64_t amax = tx_ - 1;
        for (int64_t b = b0; b <= b1; ++b) {
            // The part of the segment whose Y is within r of the band.
            const double y0 = double(b) * ly - r, y1 = double(b + 1) * ly + r;
            double s0 = 0, s1 = 1;
            if (ya != yb) {
                s0 = (y0 - ya) / (yb - ya), s1 = (y1 - ya) / (yb - ya);
                if (s0 > s1) std::swap(s0, s1);
                s0 = std::max(s0, 0.0), s1 = std::min(s1, 1.0);
                if (s0 > s1) continue;
            }
            const double xs0 = xa + (xb - xa) * s0, xs1 = xa + (xb - xa) * s1;
            const int64_t a0 =
                std::max<int64_t>(0, int64_t(std::floor((std::min(xs0, xs1) - r) / lx)));
            const int64_t a1 =
                std::min<int64_t>(amax, int64_t(std::floor((std::max(xs0, xs1) + r) / lx)));
            for (int64_t a = a0; a <= a1; ++a)
                if (borne(a, b) > h) return false;
        }
        return true;
    }

private:
    float borne(int64_t a, int64_t b) {
        const size_t t = size_t(a) * size_t(ty_) + size_t(b);
        if (sale_[t]) {
            float m = -std::numeric_limits<float>::infinity();
            const int64_t i1 = std::min<int64_t>(a * kCote + kCote - 1, g_.nx);
            const int64_t j0 = b * kCote, j1 = std::min<int64_t>(j0 + kCote - 1, g_.ny);
            for (int64_t i = a * kCote; i <= i1; ++i) {
                const float* ligne = &g_.h[size_t(i) * size_t(g_.ny + 1)];
                for (int64_t j = j0; j <= j1; ++j) m = std::max(m, ligne[j]);
            }
            haut_[t] = m;
            sale_[t] = 0;
        }
        return haut_[t];
    }

    const GrilleSimulation& g_;
    double ix_, iy_;
    int32_t tx_, ty_;
    std::vector<float> haut_;
    std::vector<uint8_t> sale_;
};

// One run's walk: the tool, the stamp memories and the grid.
class Marcheur {
public:
    // The job walked; the tool changes it meets become its current tool.
    Travail& job;
    Rendu& r;
    Marcheur(Rendu& r, Travail& job, GrilleSimulation& g, bool exhaustive)
        : job(job), r(r), exhaustive_(exhaustive), g_(g), tuiles_(g), cx_(g.cx), cy_(g.cy) {
        D_ = job.DIAM_OUTIL;
        R_ = D_ / 2;
        angle(-1.0f);
        ez_ = job.ETENDUE_Z;
    }

    void outil_defini(int32_t t, float dx, float dy, float dz, int32_t a, int32_t b) {
        CODE_OUTIL(job, t);
        D_ = float(a) / 100;
        if (2 * g_.cx > D_) D_ = 2 * g_.cx;
        const float a_ = float(double(b) * PI_RENDU / 180 / 2);
        angle(a_ < 7.5 * PI_RENDU / 180 ? float(7.5 * PI_RENDU / 180) : a_);
        R_ = D_ / 2;
        if (t == 21 && std::bit_cast<uint32_t>(dx) == 0x39D1B717u &&
            std::bit_cast<uint32_t>(dy) == 0x3951B717u) {
            r.etat.RAYON_PROFIL = 10 * dz;
            R_ = r.etat.RAYON_PROFIL;
        } else {
            r.etat.RAYON_PROFIL = 0;
        }
    }

    void outil_magasin(int32_t a) {
        job.NUMERO_OUTIL_MAGASIN = suite::to_int16(a);
        LIRE_OUTIL_MAGASIN(job);
        angle(job.DEMI_ANGLE_OUTIL);
        D_ = job.DIAM_OUTIL;
        R_ = D_ / 2;
    }

    // The segment stamp of move k (0 for the approach).
    void segment(int32_t k, float x0, float y0, float z0, float x1, float y1, float z1) {
        if (!(z1 < 0)) return;
        const float ex = x1 - x0, ey = y1 - y0;
        const double L = std::sqrt(double(ex) * ex + double(ey) * ey);
        plongee_ = x1 == x0 && y1 == y0;
        if (L > 0)
            direction_ = int16_t(
                proche(std::fabs(double(ANGLE(std::fabs(ex), std::fabs(ey)))) * 180 / kPiExact));
        const float dz_suivant =
            (k + 1 <= job.NB_MVT && job.MVT.tient(k + 1)) ? job.MVT.Z(k + 1) : 0.0f;
        if (plongee_) {
            if (dz_suivant >= 0 && z1 < z0) empreinte(x0, y0, z1);
            return;
        }
        sx_ = ex, sy_ = ey, sl_ = L;
        empreinte(x0, y0, z0);
        // Stamps further from the stock than its own size are skipped: only a tool wider
        // than the stock could reach it from there, and a hostile radius must not make a
        // far-away move endless.
        float marge = std::min(std::max({R_, D_, ez_}), taille()) + 2 * g_.cx;
        if (job.MODE_REVOL) marge = std::numeric_limits<float>::infinity();
        // The flanks step along the longer axis.
        const bool selon_x = std::fabs(ex) > std::fabs(ey);
        const Centres c{selon_x, x0, y0, z0, ex, ey, z1 - z0};
        const float pas =
            selon_x ? std::copysign(0.4f * g_.cx, ex) : std::copysign(0.4f * g_.cy, ey);
        const float lo = -marge, hi = (selon_x ? job.ETENDUE_X : job.ETENDUE_Y) + marge;
        const float a0 = selon_x ? x0 : y0, a1 = selon_x ? x1 : y1;
        if (z0 == z1 && sautable()) {
            // Written through a pointer into room made beforehand: the vector's own checks
            // would cost more than the step itself.
            size_t k = 0;
            if (parametres_.size() < 4096) parametres_.resize(4096);
            float* out = parametres_.data();
            parcourir(a0, a1, pas, lo, hi, [&](float t) {
                if (k == parametres_.size()) {
                    parametres_.resize(2 * k);
                    out = parametres_.data();
                }
                out[k++] = t;
            });
            ts_ = std::span<const float>(parametres_.data(), k);
            if (!flancs_reguliers(c, pas))
                for (float t : ts_) flanc(c.x(t), c.y(t), c.z(t));
        } else {
            parcourir(a0, a1, pas, lo, hi, [&](float t) { flanc(c.x(t), c.y(t), c.z(t)); });
        }
        if (dz_suivant > 0) empreinte(x1, y1, z1);
    }

private:
    // The flank centres of a move, at parameter t along its longer axis.
    struct Centres {
        bool selon_x;
        float x0, y0, z0, ex, ey, dz;
        float x(float t) const { return selon_x ? t : float(x0 + double(t - y0) * ex / ey); }
        float y(float t) const { return selon_x ? float(y0 + double(t - x0) * ey / ex) : t; }
        float z(float t) const {
            return selon_x ? float(z0 + double(t - x0) * dz / ex)
                           : float(z0 + double(t - y0) * dz / ey);
        }
    };

    // The flanks of a move at one depth (their centres at parameters ts_), when they can be
    // applied without visiting each of their points; false leaves them all to the caller.
    // Two cases give the same nodes and heights as the visit:
    // - no node within reach is above the lowest point of the tool: nothing is lowered, only
    //   the last flank is remembered;
    // - a tool flat across its radius: every point has the tool's depth, so a node is
    //   lowered alike however often and in whatever order its points fall on it; the nodes
    //   are then found flank by flank, or block by block (flancs_plats), and lowered in
    //   runs along a column.
    // The first flank the move really draws is drawn the plain way: its first point may fall
    // on the node of the point before, which the visit then passes over.
    bool flancs_reguliers(const Centres& c, float pas) {
        if (ts_.empty()) return true;
        const size_t n = ts_.size();
        const float zc = c.z0;
        const float fx = c.x(ts_.front()), fy = c.y(ts_.front());
        const float lx = c.x(ts_.back()), ly = c.y(ts_.back());
        const float rf = rayon_de(zc);
        // Every flank is within reach of the stock and works with the whole radius.
        const double demi = std::max(double(job.ETENDUE_X), double(job.ETENDUE_Y)) / 2;
        if (!portee_sure(fx, fy) || !portee_sure(lx, ly) || !(double(rf) <= demi)) return false;
        // Each flank is more than the gate's distance from the one before.
        const double tmax = std::max(std::fabs(double(ts_.front())), std::fabs(double(ts_.back())));
        const double cote = c.selon_x ? g_.cx : g_.cy;
        if (!(tmax * 0x1p-23 < 0.05 * cote && std::fabs(double(pas)) > 0.39 * cote)) return false;
        // The heights of the tool across its radius.
        const Forme f = forme();
        const float r0 = g_.cx / 2, pr = 0.4f * g_.cx;
        float bas = zc;
        bool plat = true;
        for (float r = r0; r <= rf; r += pr) {
            const float h = profil(f, r, zc);
            if (!(h >= zc)) bas = std::min(bas, h);
            if (h != zc) plat = false;
        }
        if (!(bas == bas)) return false;
        // The first flank that passes the gate; the later ones all pass it.
        size_t i1 = 0;
        while (i1 < n && !passe_porte(c.x(ts_[i1]), c.y(ts_[i1]))) ++i1;
        if (i1 == n) return true;
        if (tuiles_.capsule_sous(fx, fy, lx, ly, rf, bas)) {
            R_ = rf;
            xb_ = lx, yb_ = ly;
            en_attente(lx, ly);
            return true;
        }
        if (!plat) return false;
        flanc(c.x(ts_[i1]), c.y(ts_[i1]), zc);
        // The points of a flank across the move, centre first, then left and right at
        // each radius.
        across_.clear();
        across_.push_back({0.0, 0.0});
        for (float r = r0; r <= rf; r += pr)
            across_.push_back({double(sy_) * r / sl_, double(sx_) * r / sl_});
        // Two neighbours across are less than a node apart, so the nodes of a flank that
        // stays in one column (one row along Y) are the whole span between its ends.
        const double cote_travers = c.selon_x ? g_.cy : g_.cx;
        const double ecart = std::max(double(r0), double(pr)) *
                             (c.selon_x ? std::fabs(double(sx_)) : std::fabs(double(sy_))) / sl_;
        Plat p{c, zc, ecart <= 0.9 * cote_travers, false};
        // When a flank crossing into the next column is narrower than a column less a step,
        // every column has a flank wholly inside it.
        const Ecart& e = across_.back();
        const double debord = c.selon_x ? std::fabs(e.px) : std::fabs(e.py);
        p.galop = p.spans && cote - 2 * debord > 1.05 * std::fabs(double(pas));
        // A few flanks at a time, passed over when no node within their reach is above the
        // tool; consecutive groups to draw are drawn together. A move through new stock
        // fails the test: it is then asked again only after 1, 2, 4... groups.
        constexpr size_t kPaquet = 32;
        size_t sans_test = 0, ecart_tests = 0, debut = i1 + 1;
        for (size_t p0 = i1 + 1; p0 < n; p0 += kPaquet) {
            const size_t p1 = std::min(n, p0 + kPaquet) - 1;
            if (sans_test > 0) {
                --sans_test;
            } else if (tuiles_.capsule_sous(c.x(ts_[p0]), c.y(ts_[p0]), c.x(ts_[p1]), c.y(ts_[p1]),
                                            rf, zc)) {
                ecart_tests = 0;
                if (debut < p0) flancs_plats(p, debut, p0 - 1);
                debut = p1 + 1;
            } else {
                sans_test = ecart_tests =
                    std::min<size_t>(std::max<size_t>(1, 2 * ecart_tests), 16);
            }
        }
        if (debut < n) flancs_plats(p, debut, n - 1);
        xb_ = lx, yb_ = ly;
        en_attente(lx, ly);
        return true;
    }

    // The flanks of a move at one depth with a flat tool.
    struct Plat {
        const Centres& c;
        float zc;
        bool spans;  // a flank inside one column hits all the rows between its ends
        bool galop;  // every column between two such flanks has one wholly inside it
    };
    // The nodes of the two outermost points of flank i: along the move (both in one
    // column, or row along Y, when a == b) and across it.
    struct Bornes {
        int64_t a = 0, b = 0, lo = 0, hi = 0;
        bool dedans() const { return a == b; }
        bool meme_travers(const Bornes& o) const { return lo == o.lo && hi == o.hi; }
    };
    bool bornes(const Plat& p, size_t i, Bornes& m) const {
        const float xc = p.c.x(ts_[i]), yc = p.c.y(ts_[i]);
        const Ecart& e = across_.back();
        int64_t xa = 0, xb = 0, ya = 0, yb = 0;
        if (!cx_.indice(float(xc - e.px), xa) || !cx_.indice(float(xc + e.px), xb) ||
            !cy_.indice(float(yc + e.py), ya) || !cy_.indice(float(yc - e.py), yb))
            return false;
        if (p.c.selon_x)
            m = {xa, xb, std::min(ya, yb), std::max(ya, yb)};
        else
            m = {ya, yb, std::min(xa, xb), std::max(xa, xb)};
        return true;
    }

    // Flanks p0..p1. The ends of a flank move monotonically with it, so two flanks with the
    // same rows across have them for every flank between; with `galop` their union is then
    // the block of columns between theirs times those rows, found by a few measured flanks.
    void flancs_plats(const Plat& p, size_t p0, size_t p1) {
        size_t i = p0;
        Bornes m, k;
        while (i <= p1) {
            if (!p.spans || !bornes(p, i, m) || !m.dedans()) {
                points_plats(p, i++);
                continue;
            }
            size_t j = i;  // the last flank known to have the rows of flank i
            if (p.galop) {
                size_t pas = 1, hors = p1 + 1;  // hors: the first flank known not to
                while (j + pas <= p1) {
                    if (!bornes(p, j + pas, k) || !k.meme_travers(m)) {
                        hors = j + pas;
                        break;
                    }
                    j += pas;
                    pas *= 2;
                }
                while (hors - j > 1) {
                    const size_t mi = j + (hors - j) / 2;
                    if (bornes(p, mi, k) && k.meme_travers(m))
                        j = mi;
                    else
                        hors = mi;
                }
                // Back to a flank wholly inside its column.
                while (j > i && !(bornes(p, j, k) && k.dedans())) --j;
            }
            Bornes fin = m;
            if (j > i) bornes(p, j, fin);
            const int64_t a0 = std::min(m.a, fin.a), a1 = std::max(m.a, fin.a);
            if (p.c.selon_x) {
                for (int64_t a = a0; a <= a1; ++a) colonne(a, m.lo, m.hi, p.zc);
            } else {
                for (int64_t a = m.lo; a <= m.hi; ++a) colonne(a, a0, a1, p.zc);
            }
            i = j + 1;
        }
    }

    // Every point of flank i, in any order: they all have the tool's depth.
    void points_plats(const Plat& p, size_t f) {
        const float xc = p.c.x(ts_[f]), yc = p.c.y(ts_[f]), zc = p.zc;
        int64_t i = 0, j = 0;
        if (cx_.indice(xc, i) && cy_.indice(yc, j)) abaisser(i, j, zc);
        for (size_t k = 1; k < across_.size(); ++k) {
            const Ecart& q = across_[k];
            if (cx_.indice(float(xc - q.px), i) && cy_.indice(float(yc + q.py), j))
                abaisser(i, j, zc);
            if (cx_.indice(float(xc + q.px), i) && cy_.indice(float(yc - q.py), j))
                abaisser(i, j, zc);
        }
    }

    // Nodes lo..hi of column i at one height.
    void colonne(int64_t i, int64_t lo, int64_t hi, float h) {
        if (i < 0 || i > g_.nx) return;
        lo = std::max<int64_t>(lo, 0), hi = std::min<int64_t>(hi, g_.ny);
        if (lo > hi) return;
        const size_t base = size_t(i) * size_t(g_.ny + 1);
        float* H = &g_.h[base];
        bool bas = false;
        for (int64_t j = lo; j <= hi; ++j) {
            if (h < H[j]) {
                H[j] = h - 0.05f;
                if (!plongee_) g_.direction[base + size_t(j)] = direction_;
                tuiles_.abaisse(i, j);
                bas = true;
            }
        }
        if (bas && h - 0.05f < r.etat.PROFONDEUR_MAXI) r.etat.PROFONDEUR_MAXI = h - 0.05f;
    }

    bool passe_porte(float xc, float yc) const {
        return std::fabs(xc - xb_) > 0.3 * g_.cx || std::fabs(yc - yb_) >= 0.3 * g_.cy;
    }

    // "For t = a0 To a1 Step pas" without its two ends, limited to the band [lo, hi]
    // outside which no stamp can reach the stock (a far-away move costs nothing).
    template <class F>
    static void parcourir(float a0, float a1, float pas, float lo, float hi, F f) {
        float t = a0;
        const float entree = pas > 0 ? lo : hi;
        if (pas > 0 ? t < lo : t > hi) t = float(a0 + std::ceil(double(entree - a0) / pas) * pas);
        // One loop per direction: the test of the direction stays out of the steps.
        auto suivant = [&](float& u) {
            if (u != a0 && u != a1) f(u);
            const float n = u + pas;
            if (n == u) return false;
            u = n;
            return true;
        };
        if (pas > 0) {
            while (t <= a1 && !(t > hi) && suivant(t)) {}
        } else {
            while (t >= a1 && !(t < lo) && suivant(t)) {}
        }
    }

    // The stock's own size: no stamp further than that from the stock is drawn, and no
    // ring wider than that is walked (only a tool wider than the stock could reach past
    // it, and a hostile radius must not make a stamp endless).
    float taille() const {
        return float(std::hypot(double(job.ETENDUE_X), double(job.ETENDUE_Y))) + ez_ + 2 * g_.cx;
    }
    // How far a centre is from the stock (0 over it).
    double ecart_au_brut(float xc, float yc) const {
        const double dx = std::max({0.0, -double(xc), double(xc) - job.ETENDUE_X});
        const double dy = std::max({0.0, -double(yc), double(yc) - job.ETENDUE_Y});
        return dx == 0 && dy == 0 ? 0.0 : std::hypot(dx, dy);
    }
    bool hors_portee(float xc, float yc) const {
        if (job.MODE_REVOL) return false;
        const double d = ecart_au_brut(xc, yc);
        return d != 0 && !(d <= taille());
    }
    // Within reach with a margin for the rounding of the points between two such places.
    bool portee_sure(float xc, float yc) const {
        return !job.MODE_REVOL &&
               ecart_au_brut(xc, yc) <= double(taille()) - 2.0 * std::max(g_.cx, g_.cy);
    }
    float rayon_utile(float xc, float yc) const {
        if (job.MODE_REVOL) return std::min(R_, taille());  // the unrolled stock wraps
        const double fx = std::max(std::fabs(double(xc)), std::fabs(double(xc) - job.ETENDUE_X));
        const double fy = std::max(std::fabs(double(yc)), std::fabs(double(yc) - job.ETENDUE_Y));
        // The distance is never below its larger side: no need to work it out for a tool
        // smaller than that.
        if (double(R_) <= std::max(fx, fy) + 2.0 * g_.cx) return R_;
        return float(std::min(double(R_), std::hypot(fx, fy) + 2.0 * g_.cx));
    }

    bool boule() const {
        return job.LETTRE_OUTIL == "m" || job.LETTRE_OUTIL == "b" || r.etat.RAYON_PROFIL != 0;
    }
    bool en_v() const { return job.LETTRE_OUTIL == "g"; }
    enum class Forme { plate, boule, v };
    Forme forme() const { return boule() ? Forme::boule : en_v() ? Forme::v : Forme::plate; }

    float profil(Forme f, float r, float z) const {
        if (f == Forme::boule)
            return float(z + R_ - std::sqrt(std::max(0.0, double(R_) * R_ - double(r) * r)));
        if (f == Forme::v) return r <= D_ / 2 ? z : float(z + (r - D_ / 2) / tan_a_);
        return z;
    }

    void angle(float a) {
        A_ = a;
        tan_a_ = std::tan(double(A_));
    }

    // The working radius at depth zc.
    float rayon_de(float zc) const {
        float r = R_;
        if (en_v() && zc <= 0) {
            r = float(D_ / 2 + double(-zc) * tan_a_);
            if (r > ez_) r = ez_;
        }
        if (r < 2 * g_.cx) r = 2 * g_.cx;
        return r;
    }
    void rayon(float zc) { R_ = rayon_de(zc); }

    void flanc(float xc, float yc, float zc) {
        if (!passe_porte(xc, yc)) return;
        rayon(zc);
        const float pas = 0.4f * g_.cx, fin = hors_portee(xc, yc) ? 0.0f : rayon_utile(xc, yc);
        const Forme f = forme();
        // A side, or the centre, whose points cannot lower any node (the profile is nowhere
        // below the tip) is passed over; the sides are asked whole first, then a few radii
        // at a time.
        constexpr int kGroupe = 4;
        const float r0 = g_.cx / 2;
        if (!(r0 <= fin)) {
            xb_ = xc, yb_ = yc;
            return;
        }
        const bool s = sautable();
        const bool pc = s && centre_sous(xc, yc, zc);
        auto cote = [&](double signe, float ra, float rb) {
            const double xa = xc - signe * (double(sy_) * ra / sl_),
                         xb = xc - signe * (double(sy_) * rb / sl_);
            const double ya = yc + signe * (double(sx_) * ra / sl_),
                         yb = yc + signe * (double(sx_) * rb / sl_);
            return tuiles_.sous(std::min(xa, xb), std::min(ya, yb), std::max(xa, xb),
                                std::max(ya, yb), zc);
        };
        const bool gauche = s && cote(1, r0, fin), droite = s && cote(-1, r0, fin);
        float r = r0;
        while (r <= fin) {
            float rs[kGroupe];
            int n = 0;
            for (; n < kGroupe && r <= fin; ++n, r += pas) rs[n] = r;
            const bool pg = gauche || (s && cote(1, rs[0], rs[n - 1]));
            const bool pd = droite || (s && cote(-1, rs[0], rs[n - 1]));
            if (pg && pd && pc) {
                en_attente(xc, yc);
                continue;
            }
            for (int k = 0; k < n; ++k) {
                const double px = double(sy_) * rs[k] / sl_, py = double(sx_) * rs[k] / sl_;
                const float h = profil(f, rs[k], zc);
                point(pg, float(xc - px), float(yc + py), h);
                point(pd, float(xc + px), float(yc - py), h);
                point(pc, xc, yc, zc);
            }
        }
        xb_ = xc, yb_ = yc;
    }

    void empreinte(float xc, float yc, float zc) {
        if (!(std::fabs(xc - xf_) > 0.4 * g_.cx || std::fabs(yc - yf_) >= 0.4 * g_.cy || plongee_))
            return;
        rayon(zc);
        const float fin = hors_portee(xc, yc) ? 0.0f : rayon_utile(xc, yc);
        const Forme f = forme();
        const bool v = f == Forme::v;
        // The profile is nowhere below the tip: a disc whose nodes are all at or below the
        // tip is passed over whole, else ring by ring, else a few points of a ring at a time.
        const bool tout = sautable() && anneau(0, v).r <= fin && centre_sous(xc, yc, zc) &&
                          tuiles_.sous(double(xc) - fin, double(yc) - fin, double(xc) + fin,
                                       double(yc) + fin, zc);
        for (size_t k = 0;; ++k) {
            const Anneau& a = anneau(k, v);
            if (!(a.r <= fin)) break;
            if (tout) continue;
            const float h = profil(f, a.r, zc);
            if (sautable() && centre_sous(xc, yc, zc) &&
                tuiles_.sous(double(xc) - a.r, double(yc) - a.r, double(xc) + a.r, double(yc) + a.r,
                             h)) {
                en_attente(xc, yc);
                continue;
            }
            for (size_t m = 0; m < a.dx.size(); m += Anneau::kArc) {
                const size_t m1 = std::min(a.dx.size(), m + Anneau::kArc);
                const Arc& b = a.arcs[m / Anneau::kArc];
                if (sautable() && tuiles_.sous(xc + b.x0, yc + b.y0, xc + b.x1, yc + b.y1, h)) {
                    en_attente(float(xc + a.dx[m1 - 1]), float(yc + a.dy[m1 - 1]));
                    continue;
                }
                for (size_t n = m; n < m1; ++n) noeud(float(xc + a.dx[n]), float(yc + a.dy[n]), h);
            }
            noeud(xc, yc, zc);
        }
        if (tout) en_attente(xc, yc);
        xf_ = xc, yf_ = yc;
    }

    // Passing points over needs the node of the last of them only when a later point
    // lowers a node: it is worked out then.
    bool sautable() const { return !job.MODE_REVOL && !exhaustive_; }
    void point(bool passe, float x, float y, float h) {
        if (passe)
            en_attente(x, y);
        else
            noeud(x, y, h);
    }
    void en_attente(float x, float y) {
        attente_ = true;
        ax_ = x, ay_ = y;
    }
    void resoudre_attente() {
        if (!attente_) return;
        attente_ = false;
        pi_ = int64_t(std::floor(double(ax_ / g_.cx)));
        pj_ = int64_t(std::floor(double(ay_ / g_.cy)));
    }
    // The centre update cannot lower its node.
    bool centre_sous(float xc, float yc, float zc) const {
        const double fi = std::floor(double(xc / g_.cx)), fj = std::floor(double(yc / g_.cy));
        if (!(std::fabs(fi) < 1e9 && std::fabs(fj) < 1e9)) return false;
        const int64_t i = int64_t(fi), j = int64_t(fj);
        if (!g_.contient(i, j)) return true;
        return !(zc < g_.h[size_t(i) * size_t(g_.ny + 1) + size_t(j)]);
    }

    void noeud(float x, float y, float h) {
        int64_t i = 0, j = 0;
        // A point far beyond any grid is simply off the stock.
        if (!cx_.indice(x, i) || !cy_.indice(y, j)) return;
        resoudre_attente();
        if (i == pi_ && j == pj_) return;
        if (job.MODE_REVOL) {
            i = i % g_.nx;
            j = j % g_.ny;
        }
        abaisser(i, j, h);
        pi_ = i, pj_ = j;
    }

    // What a point of height h does to its node.
    void abaisser(int64_t i, int64_t j, float h) {
        if (i < 0 || i > g_.nx || j < 0 || j > g_.ny) return;
        const size_t n = size_t(i) * size_t(g_.ny + 1) + size_t(j);
        float& H = g_.h[n];
        if (h < H) {
            H = h - 0.05f;
            tuiles_.abaisse(i, j);
            if (!plongee_) g_.direction[n] = direction_;
            if (H < r.etat.PROFONDEUR_MAXI) r.etat.PROFONDEUR_MAXI = H;
        }
    }

    // The rings of a footprint depend only on the cell size and the tool kind: their
    // points are worked out once per run.
    struct Arc {
        double x0, y0, x1, y1;  // bounding box of a few consecutive points, from the centre
    };
    struct Anneau {
        static constexpr size_t kArc = 16;
        float r = 0;
        std::vector<double> dx, dy;
        std::vector<Arc> arcs;
    };
    const Anneau& anneau(size_t k, bool v) {
        std::vector<Anneau>& liste = anneaux_[v ? 1 : 0];
        const float pas = 0.4f * g_.cx;
        while (liste.size() <= k) {
            Anneau a;
            a.r = liste.empty() ? g_.cx / 2 : liste.back().r + pas;
            if (a.r == (liste.empty() ? -1.0f : liste.back().r))
                a.r = std::numeric_limits<float>::infinity();
            const float s = v ? g_.cx / a.r : float(0.9 * g_.cx / a.r);
            if (std::isfinite(a.r))
                for (float th = 0; th <= 6.2831855f; th += s) {
                    a.dx.push_back(a.r * std::cos(th));
                    a.dy.push_back(a.r * std::sin(th));
                }
            for (size_t m = 0; m < a.dx.size(); m += Anneau::kArc) {
                const size_t m1 = std::min(a.dx.size(), m + Anneau::kArc);
                const auto [x0, x1] =
                    std::minmax_element(a.dx.begin() + long(m), a.dx.begin() + long(m1));
                const auto [y0, y1] =
                    std::minmax_element(a.dy.begin() + long(m), a.dy.begin() + long(m1));
                a.arcs.push_back({*x0, *y0, *x1, *y1});
            }
            liste.push_back(std::move(a));
        }
        return liste[k];
    }

    bool exhaustive_;  // every sample point visited (OptionsSimulation::exhaustive)
    GrilleSimulation& g_;
    CarteTuiles tuiles_;
    Cellule cx_, cy_;
    std::vector<Anneau> anneaux_[2];
    float D_, R_, A_, ez_;
    double tan_a_ = 0;
    std::vector<float> parametres_;
    std::span<const float> ts_;  // a move's flank parameters, in parametres_
    struct Ecart {
        double px, py;  // a point across a flank, from its centre
    };
    std::vector<Ecart> across_;

    float xb_ = -1, yb_ = -1, xf_ = -1, yf_ = -1;
    int64_t pi_ = -1, pj_ = -1;
    bool attente_ = false;
    float ax_ = 0, ay_ = 0;
    bool plongee_ = false;
    int16_t direction_ = -1;
    float sx_ = 0, sy_ = 0;
    double sl_ = 1;
};

}  // namespace

void GrilleSimulation::allouer(int32_t nx_, int32_t ny_) {
    nx = nx_, ny = ny_;
    const size_t n = size_t(nx + 1) * size_t(ny + 1);
    h.assign(n, 0.0f);
    direction.assign(n, -1);
    couvert.assign(n, 0);
}

OptionsSimulation lire_options_simulation(Rendu& r) {
    OptionsSimulation o;
    suite::step([&] {
        const bool b1 = r.pres().button("bticono", 1).value();
        const bool b4 = r.pres().button("bticono", 4).value();
        o.detoure = b1 || b4;
        o.chutes_internes = b4;
    });
    o.coupe_x = controles::coche(r.controles(), "config", "OPT_COUPE_X");
    o.coupe_y = controles::coche(r.controles(), "config", "OPT_COUPE_Y");
    return o;
}

ResolutionGrille RESOLUTION_GRILLE(Rendu& r, const Travail& job, bool haute_resolution) {
    const float ex = job.ETENDUE_X, ey = job.ETENDUE_Y;
    const float m = (ex + ey) / 2;
    float f = 2.5f - m / 1000;
    if (f < 1) f = 1;
    float r0 = (m / 100000 + 0.03f) * f;
    if (m < 100) r0 = 0.05f;
    if (job.DRAPEAU_BOULE_GRAVURE) r0 = 2 * r0;
    int32_t b = 4000;
    if (!(controles::coche(r.controles(), "config", "OPT_HD") && haute_resolution) ||
        r.etat.choix.MODE_3D_DEGRADE) {
        r0 = 2 * r0;
        b = proche(b / 2.0);
    }
    if (r.etat.choix.MODE_3D_DEGRADE) {
        r0 = 3 * r0;
        b = proche(b / 3.0);
    }
    if (job.NB_MVT == 0) {
        r0 = 10 * r0;
        b = proche(b / 10.0);
    }
    float c = std::max(ex, ey) / 10000;
    if (c < r0) c = r0;
    ResolutionGrille res;
    res.nx = proche(ex / c);
    res.ny = proche(ey / c);
    while (double(res.nx) * res.ny > double(b) * 2000) {
        res.nx = proche(res.nx / 1.03);
        res.ny = proche(res.ny / 1.03);
    }
    if (res.nx <= 0 || res.ny <= 0) throw suite::StepError("stock without extent");
    res.cx = ex / float(res.nx);
    res.cy = ey / float(res.ny);
    return res;
}

bool SIMULER_GRILLE(Rendu& r, Travail& job, GrilleSimulation& g, bool haute_resolution,
                    const OptionsSimulation& o) {
    suite::Etape etape(job.chrono, "enlèvement de matière");
    if (r.etat.choix.MODES_VUES.filaire()) return false;
    r.etat.ARRET_DEMANDE = 0;
    r.etat.PROFONDEUR_MAXI = 0;
    try {
        const ResolutionGrille res = RESOLUTION_GRILLE(r, job, haute_resolution);
        r.etat.PAS_GRILLE_X = res.cx;
        COULEUR_GL_INDICE(10, 1.0f);
        COULEUR_GL_INDICE(1, 1.0f);
        AFF_STATUT(r, "3D BUFFER...");
        g.cx = res.cx, g.cy = res.cy;
        g.allouer(res.nx, res.ny);
        montrer(r, "PAN_GG", true);
        montrer(r, "Label1", true);

        Marcheur m(r, job, g, o.exhaustive);
        float x = job.DEC_X, y = job.DEC_Y, z = 0;
        if (job.MODE_REVOL)
            y = float((double(job.ETENDUE_Z) - job.REVOL_B) * job.DEC_A * 2 * PI_RENDU / 360);
        const float zd = reglages.Z_DEGAGEMENT;
        m.segment(0, 0, 0, 0, 0, 0, zd);
        m.segment(0, 0, 0, zd, x, y, zd);
        m.segment(0, x, y, zd, x, y, 0);
        float xs = x, ys = y;
        const int32_t tous = proche(job.NB_MVT_LU / 100.0 + 1);
        const float chaine = 2 * (g.cx + g.cy);
        for (int32_t k = 1; k <= job.NB_MVT; ++k) {
            if (tous != 0 && k % tous == 0) {
                o.progres(k, job.NB_MVT_LU);
                PASSER_EVENEMENTS(r.etat);
            }
            const int32_t t = job.MVT.TYPE(k);
            float dx = job.MVT.X(k), dy = job.MVT.Y(k), dz = job.MVT.Z(k), da = job.MVT.A(k);
            const int32_t a = job.MVT.ATTR_A(k), b = job.MVT.ATTR_B(k);
            if (job.MODE_REVOL) {
                da = float((double(job.ETENDUE_Z) - job.REVOL_B) * da * 2 * PI_RENDU / 360);
                ECHANGER(dy, da);
            }
            if (t == 0 && k <= job.NB_MVT_LU + 1) {
                const float x0 = x, y0 = y, z0 = z;
                x = x0 + dx, y = y0 + dy, z = z0 + dz;
                if (x == x0 && y == y0 && z < z0) {
                    m.segment(k, x0, y0, z0, x, y, z);
                    xs = x, ys = y;
                }
                if (std::fabs(x - xs) + std::fabs(y - ys) > chaine) {
                    m.segment(k, xs, ys, z0, x, y, z);
                    xs = x, ys = y;
                }
            } else if (t == 10 || t == 11 || (t >= 18 && t <= 24)) {
                m.outil_defini(t, dx, dy, dz, a, b);
            } else if (t == 38) {
                m.outil_magasin(a);
            }
            if (r.etat.ARRET_DEMANDE) return false;
        }
    } catch (...) {
        // A fault ends the run where it stands: nothing more is drawn and the progress
        // panel stays as it is.
        return false;
    }
    if (o.detoure && r.etat.PROFONDEUR_MAXI < job.ETENDUE_Z)
        suite::step([&] { EVIDAGE(r, job, g, float(r.etat.PROFONDEUR_MAXI - 0.1), o); });
    const float plancher = -job.ETENDUE_Z - 0.05f;
    for (float& v : g.h)
        if (v < plancher) v = plancher;
    if (job.MODE_REVOL)
        for (int32_t i = 1; i <= g.nx; ++i) g.H(i, g.ny) = g.H(i, 1);
    r.etat.PROFONDEUR_MAXI = std::fabs(r.etat.PROFONDEUR_MAXI);
    if (r.etat.PROFONDEUR_MAXI > job.ETENDUE_Z || !(r.etat.PROFONDEUR_MAXI > 0))
        r.etat.PROFONDEUR_MAXI = job.ETENDUE_Z;
    return true;
}

void SIMULATION_3D(Rendu& r, Travail& job, int16_t& haute_resolution,
                   std::function<void(int32_t fait, int32_t total)> progression) {
    if (r.etat.choix.MODES_VUES.filaire()) return;
    OptionsSimulation o = lire_options_simulation(r);
    o.progression = std::move(progression);
    GrilleSimulation g;
    if (!SIMULER_GRILLE(r, job, g, haute_resolution != 0, o)) return;
    MAILLER_SIMULATION(r, job, g, o);
}

}  // namespace ombrix
