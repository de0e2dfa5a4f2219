// The cut-out views: untouched stock reachable from the border without crossing a
// machined node is scrap, lowered to the scrap level (or cut away under a half section).
#include <cmath>
#include <vector>

#include "ombrix/disposition.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/simulation.hpp"
#include "ombrix/surveillance.hpp"

namespace ombrix {

namespace {

// Holds the walk state shared by the border pass, the serpentine walk and the internal-scrap pass;
// retire_ marks each node lowered so far and runs parallel to g.h.
class Evidage {
public:
    Evidage(Rendu& r, const Travail& job, GrilleSimulation& g, float zr, const OptionsSimulation& o)
        : r(r), g_(g), zr_(zr), o_(o), retire_(g.h.size(), 0), ez_(job.ETENDUE_Z) {}

    void executer() {
        AFF_STATUT(r, "EVIDAGE...");
        // Every border node is lowered first, whatever its height, so the walk starts next to
        // scrap.
        for (int32_t i = 0; i <= g_.nx; ++i) retirer(i, 0), retirer(i, g_.ny);
        for (int32_t j = 0; j <= g_.ny; ++j) retirer(0, j), retirer(g_.nx, j);
        // The walk starts at (1, 1), moving towards larger i and larger j.
        i_ = 1, j_ = 1, di_ = 1, dj_ = 1;
        if (g_.contient(1, 1)) {
            retirer(1, 1);
            marcher();
        }
        if (o_.chutes_internes) chutes_internes();
    }

private:
    // Untouched and not yet removed. Every removal is marked, so the walk ends even when
    // the removal height is 0 (a stock without thickness cut in half).
    bool intact(int64_t i, int64_t j) const {
        if (!g_.contient(i, j)) return false;
        const size_t n = g_.index(i, j);
        return g_.h[n] == 0 && !retire_[n];
    }
    bool a_zr(int64_t i, int64_t j) const { return g_.contient(i, j) && g_.H(i, j) == zr_; }

    void retirer(int64_t i, int64_t j) {
        if (!g_.contient(i, j)) return;
        const size_t n = g_.index(i, j);
        // Without a section every removal goes to zr; with coupe_x only nodes past the middle (i >
        // 5 for nx = 10) stay at zr and the rest drop to -ez, and coupe_y keeps at zr those with j
        // < ny / 2.
        const bool niveau = (!o_.coupe_x && !o_.coupe_y) || (o_.coupe_x && i > g_.nx / 2.0) ||
                            (o_.coupe_y && j < g_.ny / 2.0);
        g_.h[n] = niveau ? zr_ : -ez_;
        retire_[n] = 1;
    }

    void marcher() {
        bool continuer = true;
        while (continuer) {
            // A serpentine scan: at either end of a row i clamps, j steps by dj_ and the direction
            // flips; past the last row j clamps and dj_ turns to -1.
            i_ += di_;
            if (i_ > g_.nx) i_ = g_.nx, j_ += dj_, di_ = -1;
            if (i_ < 0) i_ = 0, j_ += dj_, di_ = 1;
            if (j_ > g_.ny) j_ = g_.ny, dj_ = -1;
            if (intact(i_, j_)) {
                retirer(i_, j_);
            } else if (intact(i_, j_ + dj_)) {
                di_ = -di_;
                j_ += dj_;
                retirer(i_, j_);
            } else {
                // Dead end: search from two rows back for the first intact inner node beside one
                // already at zr, and restart the walk there going right; the walk ends when none
                // is found.
                continuer = false;
                for (int64_t t = std::max<int64_t>(j_ - 2, 1); t <= g_.ny - 1 && !continuer; ++t) {
                    for (int64_t k = 1; k <= g_.nx - 1; ++k) {
                        if (!intact(k, t)) continue;
                        if (!(a_zr(k + 1, t) || a_zr(k - 1, t) || a_zr(k, t + 1) || a_zr(k, t - 1)))
                            continue;
                        progres(t);
                        continuer = true;
                        di_ = 1;
                        i_ = k, j_ = t;
                        retirer(i_, j_);
                        break;
                    }
                }
            }
        }
    }

    void progres(int64_t t) {
        const int32_t ny = g_.ny;
        // Above 20 rows, progress is reported only on rows that are multiples of ny / 20 (every
        // 5th row for ny = 100), about 20 times a pass.
        if (ny > 20 && t % (ny / 20) != 0) return;
        o_.progres(int32_t(t), ny);
        PASSER_EVENEMENTS(r.etat);
    }

    // One side of the row test: the run up to a wall cut through, then untouched stock
    // beyond it.
    bool cote(int64_t i2, int64_t j2, int64_t sens) const {
        bool note = false;
        int64_t k = i2 + sens;
        for (; k >= 0 && k <= g_.nx; k += sens) {
            const float v = g_.H(k, j2);
            // A node at or below -ez is a wall cut through; before it, a node at zr or at any
            // other negative height fails the side.
            if (v <= -ez_) break;
            if (v == zr_ || (v < 0 && v != zr_)) return false;
            if (intact(k, j2)) note = true;
        }
        // The side holds only if the wall lies inside the row with intact stock before it; beyond
        // the wall the first intact node wins and a node at zr loses.
        if (k < 0 || k > g_.nx || !note) return false;
        for (k += sens; k >= 0 && k <= g_.nx; k += sens) {
            if (intact(k, j2)) return true;
            if (g_.H(k, j2) == zr_) return false;
        }
        return false;
    }

    void chutes_internes() {
        // Seeds are tested on every second inner node in both directions; a seed that passes the
        // test on both sides of its row starts a new walk.
        for (int64_t i2 = 2; i2 <= g_.nx - 2; i2 += 2) {
            for (int64_t j2 = 2; j2 <= g_.ny - 2; j2 += 2) {
                if (!intact(i2, j2)) continue;
                if (cote(i2, j2, -1) && cote(i2, j2, 1)) {
                    i_ = i2, j_ = j2;
                    retirer(i_, j_);
                    // The walk goes on with the di_ and dj_ the previous walk left.
                    marcher();
                }
            }
        }
    }

    Rendu& r;
    GrilleSimulation& g_;
    float zr_;
    OptionsSimulation o_;
    std::vector<uint8_t> retire_;
    float ez_;
    int64_t i_ = 1, j_ = 1, di_ = 1, dj_ = 1;
};

}  // namespace

void EVIDAGE(Rendu& r, const Travail& job, GrilleSimulation& g, float zr,
             const OptionsSimulation& o) {
    Evidage(r, job, g, zr, o).executer();
}

}  // namespace ombrix
