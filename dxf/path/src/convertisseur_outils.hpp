#pragma once
// Small vector helpers and the segment emitter shared by the conversions.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "dxf/dxf.hpp"
#include "dxfpath/collecteur.hpp"

namespace dxfpath_outils {

inline dxfXYZ Plus(const dxfXYZ& a, const dxfXYZ& b) {
    return dxfXYZ(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline dxfXYZ Moins(const dxfXYZ& a, const dxfXYZ& b) {
    return dxfXYZ(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline dxfXYZ Fois(const dxfXYZ& a, float k) { return dxfXYZ(a.x * k, a.y * k, a.z * k); }
inline float distance2(const dxfXYZ& a, const dxfXYZ& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
inline dxfXYZ vectoriel(const dxfXYZ& a, const dxfXYZ& b) {
    return dxfXYZ(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Group-38 elevation stored among the entity's records.
inline bool lire_elevation(const dxfEntity& e, float& z) {
    const dxfRecord* r = e.ChercherEnregistrement(38);
    if (!r || (r->Type() != dxfTYPE_DOUBLE_RECORD && r->Type() != dxfTYPE_FLOAT_RECORD))
        return false;
    dxfValeur v = dxfValeur::de_reel(0);
    r->LireValeur(v);
    z = v.Reel;
    return true;
}

// The samples of circles, arcs and ellipses follow a parameter accumulated as v = v + pas, rounded
// to T at each step, and a sample is not computed while `saute(v)` says the thinning surely drops
// it (true up to some value, false beyond, which `limite` gives roughly). From `v`, the value of
// such a sample, moves over the following ones that are skipped too, at most `reste` of them, and
// returns how many: `v` is then the last one's value, the same as after that many steps one at a
// time. Within a binade the rounded step is the same at every step once it is settled (a tie
// rounds to even, which the first step there decides), so a run of k steps is v + k d, exactly:
// the skipped samples cost nothing each, and the work of a curve follows the points it keeps.
// A short run is left to the caller's own steps, which cost less than finding it.
inline constexpr double SautMin = 32;
template <class T, class Saute>
int64_t sauter(T& v, const T pas, const int64_t reste, const double limite, Saute&& saute) {
    using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    constexpr int mantisse = std::numeric_limits<T>::digits - 1;  // 23 or 52
    constexpr Bits masque = (Bits{1} << (sizeof(T) * 8 - 1 - mantisse)) - 1;
    int64_t k = 0;
    while (k < reste && (limite - static_cast<double>(v)) > SautMin * static_cast<double>(pas)) {
        const T w = v + pas;
        if (!saute(w)) break;
        v = w;
        ++k;
        if (k >= reste) break;
        const T d = (v + pas) - v;
        if (d == 0) return reste;  // the step is lost in v: every later sample is this one
        if (!(d > 0) || (v + d + pas) - (v + d) != d) continue;
        // The binade of v: |v| in [2^e, 2^(e+1)), its spacing u = 2^(e - mantisse).
        const Bits exposant = (std::bit_cast<Bits>(v) >> mantisse) & masque;
        if (exposant <= mantisse + 1 || exposant >= masque - 1)
            continue;  // tiny, huge or no number
        const T bas = std::bit_cast<T>(static_cast<Bits>(exposant << mantisse));
        const T u = std::bit_cast<T>(static_cast<Bits>((exposant - mantisse) << mantisse));
        // The values that stay two spacings inside the binade, and a step before the limit.
        const double haut = v > 0 ? 2.0 * bas - 2.0 * u : -static_cast<double>(bas) - 2.0 * u;
        const double plafond = std::min(haut, limite - 2.0 * static_cast<double>(d));
        const double m = std::floor((plafond - static_cast<double>(v)) / static_cast<double>(d));
        if (!(m >= 2)) continue;
        const int64_t n = m < static_cast<double>(reste - k) ? static_cast<int64_t>(m) : reste - k;
        const T cible = v + static_cast<T>(n) * d;
        if (!saute(cible)) continue;
        v = cible;
        k += n;
    }
    return k;
}

// How far a chord of a curve sampled for a thinning at `ecart` may stray (CConvertisseurDxf::
// EcartCorde): no less than the rounding of its points' coordinates, at most `grandeur`, in single
// precision: a finer chord there would only follow that rounding, and the thinning keep it all.
inline double ecart_tenu(double ecart, double grandeur) {
    return std::isfinite(grandeur) ? std::max(ecart, std::fabs(grandeur) * 0x1p-24) : ecart;
}

// Of a curve's samples, given in order, those a thinning at `ecart` keeps: a sample is passed
// over while the chord from the last point kept to the sample after it goes within `ecart` of it
// and of every sample passed over since (the chord's direction within the cone of those from the
// point kept that do, each sample farther than the last), so that the thinning, which then finds
// each point kept farther than `ecart` from the chord of its neighbours, keeps them all. Plane
// curves: measured in XY. A sample that is no finite number is kept, with the one before it.
class FiltreCordes {
public:
    // How much less its samples' chords should stray: a chord of k of them strays k^2 times as
    // much, so that it keeps one in three, each chord of the arc of a circle 0.9 times as long as
    // it may be (one in two would keep chords of one or two samples, 0.8 times as long on average).
    static constexpr double Finesse = 10;
    explicit FiltreCordes(double ecart) : Ecart(ecart) {}
    // Hands the curve's next sample (the first one is its start, always kept); true when the
    // sample before it is kept (`garde`).
    bool Ajouter(const dxfXYZ& p, dxfXYZ& garde) {
        if (!Depart) {
            commencer(p);
            return false;
        }
        const double vx = static_cast<double>(p.x) - Ax, vy = static_cast<double>(p.y) - Ay;
        const double d = std::sqrt(vx * vx + vy * vy);
        const bool dedans =
            Passes == 0 || (Cone != VIDE && d >= Loin && std::isfinite(d) &&
                            (Cone == LIBRE || (Rx * vy - Ry * vx >= 0 && vx * Ly - vy * Lx >= 0)));
        if (dedans) {
            contraindre(vx, vy, d);
            Precedent = p;
            return false;
        }
        garde = Precedent;
        commencer(Precedent);
        const double wx = static_cast<double>(p.x) - Ax, wy = static_cast<double>(p.y) - Ay;
        contraindre(wx, wy, std::sqrt(wx * wx + wy * wy));
        Precedent = p;
        return true;
    }

private:
    enum : uint8_t { LIBRE, BORNE, VIDE };
    void commencer(const dxfXYZ& p) {
        Depart = true;
        Ax = p.x;
        Ay = p.y;
        Passes = 0;
        Loin = 0;
        Cone = LIBRE;
        Precedent = p;
        if (!std::isfinite(Ax) || !std::isfinite(Ay)) Cone = VIDE;
    }
    // Narrows the cone to the directions whose lines go within Ecart of the sample (v, at d).
    void contraindre(double vx, double vy, double d) {
        ++Passes;
        Loin = std::max(Loin, d);
        if (!std::isfinite(d)) {
            Cone = VIDE;
            return;
        }
        if (Cone == VIDE || d <= Ecart) return;
        const double s = Ecart / d, c = std::sqrt(1 - s * s);
        const double ux = vx / d, uy = vy / d;
        // The sample's own cone, from its direction turned by -a to it turned by +a.
        const double rx = ux * c + uy * s, ry = uy * c - ux * s;
        const double lx = ux * c - uy * s, ly = uy * c + ux * s;
        if (Cone == LIBRE) {
            Rx = rx, Ry = ry, Lx = lx, Ly = ly;
            Cone = BORNE;
            return;
        }
        if (Rx * ry - Ry * rx > 0) Rx = rx, Ry = ry;
        if (lx * Ly - ly * Lx > 0) Lx = lx, Ly = ly;
        if (Rx * Ly - Ry * Lx < 0) Cone = VIDE;
    }

    double Ecart;
    bool Depart = false;
    double Ax = 0, Ay = 0;                  // the point kept last
    double Rx = 0, Ry = 0, Lx = 0, Ly = 0;  // the cone's edges, counter-clockwise from R to L
    uint8_t Cone = LIBRE;
    int64_t Passes = 0;  // samples passed over since
    double Loin = 0;     // the farthest of them
    dxfXYZ Precedent;
};

// Writes the chords of a curve, each from where the last one ended: lines, or with a thickness
// quadrilaterals (p, q, q + offset, p + offset).
struct Trait {
    Trait(CCollecteurCalque& c, uint32_t couleur, const dxfTransform* t, float epaisseur)
        : Collecteur(c),
          Couleur(couleur),
          T(t),
          R(t),
          Decalage(0, 0, epaisseur),
          Epais(epaisseur != 0.0f) {}
    void Segment(const dxfXYZ& p, const dxfXYZ& q) {
        if (Epais) {
            Collecteur.AjouterQuadrilatere(p, q, Plus(q, Decalage), Plus(p, Decalage), Couleur, T);
        } else if (Enchaine) {
            Collecteur.Poursuivre(p, q, Couleur, R);
        } else {
            Collecteur.AjouterLigne(p, q, Couleur, R);
            Enchaine = true;
        }
    }
    CCollecteurCalque& Collecteur;
    uint32_t Couleur;
    const dxfTransform* T;
    Repere R;
    dxfXYZ Decalage;
    bool Epais;
    bool Enchaine = false;  // a chord was written: the next one starts where it ended
};

}  // namespace dxfpath_outils
