#include "ombrix/simulation.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "ombrix/controles.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/etat_rendu.hpp"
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

void montrer(const char* nom, bool visible) {
    suite::step([&] { rendu::pres().control(nom).set_visible(visible); });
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
    Marcheur(Travail& job, GrilleSimulation& g) : job(job), g_(g), tuiles_(g) {
        D_ = job.DIAM_OUTIL;
        R_ = D_ / 2;
        A_ = -1.0f;
        ez_ = job.ETENDUE_Z;
    }

    void outil_defini(int32_t t, float dx, float dy, float dz, int32_t a, int32_t b) {
        CODE_OUTIL(job, t);
        D_ = float(a) / 100;
        if (2 * g_.cx > D_) D_ = 2 * g_.cx;
        A_ = float(double(b) * PI_RENDU / 180 / 2);
        if (A_ < 7.5 * PI_RENDU / 180) A_ = float(7.5 * PI_RENDU / 180);
        R_ = D_ / 2;
        if (t == 21 && std::bit_cast<uint32_t>(dx) == 0x39D1B717u &&
            std::bit_cast<uint32_t>(dy) == 0x3951B717u) {
            RAYON_PROFIL = 10 * dz;
            R_ = RAYON_PROFIL;
        } else {
            RAYON_PROFIL = 0;
        }
    }

    void outil_magasin(int32_t a) {
        job.NUMERO_OUTIL_MAGASIN = suite::to_int16(a);
        LIRE_OUTIL_MAGASIN(job);
        A_ = job.DEMI_ANGLE_OUTIL;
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
        if (std::fabs(ex) > std::fabs(ey)) {
            const float pas = std::copysign(0.4f * g_.cx, ex);
            parcourir(x0, x1, pas, -marge, job.ETENDUE_X + marge, [&](float t) {
                flanc(t, float(y0 + double(t - x0) * ey / ex),
                      float(z0 + double(t - x0) * (z1 - z0) / ex));
            });
        } else {
            const float pas = std::copysign(0.4f * g_.cy, ey);
            parcourir(y0, y1, pas, -marge, job.ETENDUE_Y + marge, [&](float t) {
                flanc(float(x0 + double(t - y0) * ex / ey), t,
                      float(z0 + double(t - y0) * (z1 - z0) / ey));
            });
        }
        if (dz_suivant > 0) empreinte(x1, y1, z1);
    }

private:
    // "For t = a0 To a1 Step pas" without its two ends, limited to the band [lo, hi]
    // outside which no stamp can reach the stock (a far-away move costs nothing).
    template <class F>
    static void parcourir(float a0, float a1, float pas, float lo, float hi, F f) {
        float t = a0;
        const float entree = pas > 0 ? lo : hi;
        if (pas > 0 ? t < lo : t > hi) t = float(a0 + std::ceil(double(entree - a0) / pas) * pas);
        while (pas > 0 ? t <= a1 : t >= a1) {
            if (pas > 0 ? t > hi : t < lo) break;
            if (t != a0 && t != a1) f(t);
            const float n = t + pas;
            if (n == t) break;
            t = n;
        }
    }

    // The stock's own size: no stamp further than that from the stock is drawn, and no
    // ring wider than that is walked (only a tool wider than the stock could reach past
    // it, and a hostile radius must not make a stamp endless).
    float taille() const {
        return float(std::hypot(double(job.ETENDUE_X), double(job.ETENDUE_Y))) + ez_ + 2 * g_.cx;
    }
    bool hors_portee(float xc, float yc) const {
        if (job.MODE_REVOL) return false;
        const double dx = std::max({0.0, -double(xc), double(xc) - job.ETENDUE_X});
        const double dy = std::max({0.0, -double(yc), double(yc) - job.ETENDUE_Y});
        if (dx == 0 && dy == 0) return false;  // over the stock
        return !(std::hypot(dx, dy) <= taille());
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
        return job.LETTRE_OUTIL == "m" || job.LETTRE_OUTIL == "b" || RAYON_PROFIL != 0;
    }
    bool en_v() const { return job.LETTRE_OUTIL == "g"; }
    enum class Forme { plate, boule, v };
    Forme forme() const { return boule() ? Forme::boule : en_v() ? Forme::v : Forme::plate; }

    float profil(Forme f, float r, float z) const {
        if (f == Forme::boule)
            return float(z + R_ - std::sqrt(std::max(0.0, double(R_) * R_ - double(r) * r)));
        if (f == Forme::v) return r <= D_ / 2 ? z : float(z + (r - D_ / 2) / std::tan(double(A_)));
        return z;
    }

    void rayon(float zc) {
        if (en_v() && zc <= 0) {
            R_ = float(D_ / 2 + double(-zc) * std::tan(double(A_)));
            if (R_ > ez_) R_ = ez_;
        }
        if (R_ < 2 * g_.cx) R_ = 2 * g_.cx;
    }

    void flanc(float xc, float yc, float zc) {
        if (!(std::fabs(xc - xb_) > 0.3 * g_.cx || std::fabs(yc - yb_) >= 0.3 * g_.cy)) return;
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
    bool sautable() const { return !job.MODE_REVOL && !SIMULATION_EXHAUSTIVE; }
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
        const double fi = std::floor(double(x / g_.cx)), fj = std::floor(double(y / g_.cy));
        // A point far beyond any grid is simply off the stock.
        if (!(std::fabs(fi) < 2e9 && std::fabs(fj) < 2e9)) return;
        int64_t i = int64_t(fi), j = int64_t(fj);
        resoudre_attente();
        if (i == pi_ && j == pj_) return;
        if (job.MODE_REVOL) {
            i = i % g_.nx;
            j = j % g_.ny;
        }
        if (i >= 0 && i <= g_.nx && j >= 0 && j <= g_.ny) {
            const size_t n = size_t(i) * size_t(g_.ny + 1) + size_t(j);
            float& H = g_.h[n];
            if (h < H) {
                H = h - 0.05f;
                tuiles_.abaisse(i, j);
                if (!plongee_) g_.direction[n] = direction_;
                if (H < PROFONDEUR_MAXI) PROFONDEUR_MAXI = H;
            }
        }
        pi_ = i, pj_ = j;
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

    GrilleSimulation& g_;
    CarteTuiles tuiles_;
    std::vector<Anneau> anneaux_[2];
    float D_, R_, A_, ez_;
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

OptionsSimulation lire_options_simulation() {
    OptionsSimulation o;
    suite::step([&] {
        const bool b1 = rendu::pres().button("bticono", 1).value();
        const bool b4 = rendu::pres().button("bticono", 4).value();
        o.detoure = b1 || b4;
        o.chutes_internes = b4;
    });
    o.coupe_x = controles::coche("config", "OPT_COUPE_X");
    o.coupe_y = controles::coche("config", "OPT_COUPE_Y");
    return o;
}

ResolutionGrille RESOLUTION_GRILLE(const Travail& job, bool haute_resolution) {
    const float ex = job.ETENDUE_X, ey = job.ETENDUE_Y;
    const float m = (ex + ey) / 2;
    float f = 2.5f - m / 1000;
    if (f < 1) f = 1;
    float r0 = (m / 100000 + 0.03f) * f;
    if (m < 100) r0 = 0.05f;
    if (job.DRAPEAU_BOULE_GRAVURE) r0 = 2 * r0;
    int32_t b = 4000;
    if (!(controles::coche("config", "OPT_HD") && haute_resolution) || MODE_3D_DEGRADE) {
        r0 = 2 * r0;
        b = proche(b / 2.0);
    }
    if (MODE_3D_DEGRADE) {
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

bool SIMULER_GRILLE(Travail& job, GrilleSimulation& g, bool haute_resolution,
                    const OptionsSimulation& o) {
    suite::Etape etape("enlèvement de matière");
    if (MODE_3D_FILAIRE) return false;
    ARRET_DEMANDE = 0;
    PROFONDEUR_MAXI = 0;
    try {
        const ResolutionGrille res = RESOLUTION_GRILLE(job, haute_resolution);
        PAS_GRILLE_X = res.cx;
        COULEUR_GL_INDICE(10, 1.0f);
        COULEUR_GL_INDICE(1, 1.0f);
        AFF_STATUT("3D BUFFER...");
        g.cx = res.cx, g.cy = res.cy;
        g.allouer(res.nx, res.ny);
        montrer("PAN_GG", true);
        montrer("Label1", true);

        Marcheur m(job, g);
        float x = job.DEC_X, y = job.DEC_Y, z = 0;
        if (job.MODE_REVOL)
            y = float((double(job.ETENDUE_Z) - job.REVOL_B) * job.DEC_A * 2 * PI_RENDU / 360);
        const float zd = Z_DEGAGEMENT;
        m.segment(0, 0, 0, 0, 0, 0, zd);
        m.segment(0, 0, 0, zd, x, y, zd);
        m.segment(0, x, y, zd, x, y, 0);
        float xs = x, ys = y;
        const int32_t tous = proche(job.NB_MVT_LU / 100.0 + 1);
        const float chaine = 2 * (g.cx + g.cy);
        for (int32_t k = 1; k <= job.NB_MVT; ++k) {
            if (tous != 0 && k % tous == 0) {
                JAUGE_PROGRES(k, job.NB_MVT_LU);
                PASSER_EVENEMENTS();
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
            if (ARRET_DEMANDE) return false;
        }
    } catch (...) {
        // A fault ends the run where it stands: nothing more is drawn and the progress
        // panel stays as it is.
        return false;
    }
    if (o.detoure && PROFONDEUR_MAXI < job.ETENDUE_Z)
        suite::step([&] { EVIDAGE(job, g, float(PROFONDEUR_MAXI - 0.1), o); });
    const float plancher = -job.ETENDUE_Z - 0.05f;
    for (float& v : g.h)
        if (v < plancher) v = plancher;
    if (job.MODE_REVOL)
        for (int32_t i = 1; i <= g.nx; ++i) g.H(i, g.ny) = g.H(i, 1);
    PROFONDEUR_MAXI = std::fabs(PROFONDEUR_MAXI);
    if (PROFONDEUR_MAXI > job.ETENDUE_Z || !(PROFONDEUR_MAXI > 0)) PROFONDEUR_MAXI = job.ETENDUE_Z;
    return true;
}

void SIMULATION_3D(Travail& job, int16_t& haute_resolution) {
    if (MODE_3D_FILAIRE) return;
    const OptionsSimulation o = lire_options_simulation();
    GrilleSimulation g;
    if (!SIMULER_GRILLE(job, g, haute_resolution != 0, o)) return;
    MAILLER_SIMULATION(job, g, o);
}

}  // namespace ombrix
