// Arcs whose radius dwarfs their chord. The renderer finds an arc's centre first, a radius
// away, and its points as differences of numbers that large: past a radius about 1e12 times
// the chord they lose every digit, and past 1e18 times it no point comes out at all, though
// such an arc is all but its chord (a drawing converted from another program writes a
// polyline's nearly straight bulges so). Here the pieces are measured from the arc's start,
// where the numbers stay as small as the arc.
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "svg_interne.hpp"

namespace svg {
namespace {

// From this many chords on, an arc is written out here; below, the renderer's own drawing
// is exact to the last few digits.
constexpr double kLointain = 1e6;

// Numbers each path command takes; -1 for a letter that is no command.
int parametres(char c) {
    switch (c) {
        case 'M':
        case 'm':
        case 'L':
        case 'l':
        case 'T':
        case 't': return 2;
        case 'H':
        case 'h':
        case 'V':
        case 'v': return 1;
        case 'C':
        case 'c': return 6;
        case 'S':
        case 's':
        case 'Q':
        case 'q': return 4;
        case 'A':
        case 'a': return 7;
        case 'Z':
        case 'z': return 0;
        default: return -1;
    }
}

bool blanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool lettre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An arc of radii rx, ry over a chord (dx, dy) that the renderer would draw wrong.
bool lointain(double rx, double ry, double dx, double dy) {
    const double a = std::fabs(rx), b = std::fabs(ry);
    // A radius past single precision is the check of unreadable numbers' business.
    if (!(a > 0) || !(b > 0) || a > FLT_MAX || b > FLT_MAX) return false;
    const double corde = std::hypot(dx, dy);
    return corde > 0 && std::isfinite(corde) && std::max(a, b) >= kLointain * corde;
}

// The arc from the origin to (dx, dy) of radii rx, ry turned by phi degrees, as cubic pieces
// measured from the origin: each piece its two control points and its end; the last ends at
// (dx, dy) exactly. Angles along the arc are offsets from its start, so that a sweep of
// 1e-20 keeps its digits.
std::vector<std::array<double, 6>> pieces(double rx, double ry, double phi, bool grand,
                                          bool positif, double dx, double dy) {
    constexpr double pi = std::numbers::pi;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double a = phi * (pi / 180), co = std::cos(a), si = std::sin(a);
    // Where the ellipse is the unit circle.
    double ux = (co * dx + si * dy) / rx, uy = (-si * dx + co * dy) / ry;
    const double c = std::hypot(ux, uy);
    if (c > 2) {  // radii too small for the chord grow until they span it
        rx *= c / 2;
        ry *= c / 2;
        ux *= 2 / c;
        uy *= 2 / c;
    }
    const double demi = std::asin(std::min(1.0, c / 2));
    double balayage = grand ? 2 * pi - 2 * demi : 2 * demi;
    if (!positif) balayage = -balayage;
    // The chord runs square to the radius at the middle of the arc.
    const double corde = std::atan2(uy, ux);
    const double milieu = balayage > 0 ? corde - pi / 2 : corde + pi / 2;
    const double debut = milieu - balayage / 2;
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(balayage) / (pi / 2) - 1e-9)));
    const double pas = balayage / n, k = 4.0 / 3 * std::tan(pas / 4);
    auto plan = [&](double x, double y, double* p) {
        p[0] = co * rx * x - si * ry * y;
        p[1] = si * rx * x + co * ry * y;
    };
    std::vector<std::array<double, 6>> sortie(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double s0 = i * pas, s1 = (i + 1) * pas;
        // The point s along the arc less its start, then the tangents at both ends.
        const double l0 = 2 * std::sin(s0 / 2), m0 = debut + s0 / 2;
        const double l1 = 2 * std::sin(s1 / 2), m1 = debut + s1 / 2;
        const double x0 = -l0 * std::sin(m0), y0 = l0 * std::cos(m0);
        const double x1 = -l1 * std::sin(m1), y1 = l1 * std::cos(m1);
        const double t0 = debut + s0, t1 = debut + s1;
        std::array<double, 6>& p = sortie[static_cast<size_t>(i)];
        plan(x0 - k * std::sin(t0), y0 + k * std::cos(t0), &p[0]);
        plan(x1 + k * std::sin(t1), y1 - k * std::cos(t1), &p[2]);
        plan(x1, y1, &p[4]);
    }
    sortie.back()[4] = dx;
    sortie.back()[5] = dy;
    return sortie;
}

void ecrire(std::string& s, double v) {
    char t[32];
    s.push_back(' ');
    s.append(t, std::to_chars(t, t + sizeof t, v).ptr);
}

}  // namespace

bool arcs_lointains(std::string_view texte, std::string* sortie) {
    // Most paths hold no arc at all.
    if (texte.empty() || (!std::memchr(texte.data(), 'a', texte.size()) &&
                          !std::memchr(texte.data(), 'A', texte.size())))
        return false;
    const char* p = texte.data();
    const char* const f = p + texte.size();
    const char* copie = p;  // what is not yet in `sortie`
    char commande = 0;
    bool trouve = false, lettre_due = false;
    double cx = 0, cy = 0, sx = 0, sy = 0;  // the current point, the sub-path's start
    auto blancs = [&] {
        while (p < f && blanc(*p)) ++p;
    };
    while (true) {
        blancs();
        if (p == f) break;
        const char* const entree = p;  // the segment, its letter or comma included
        bool explicite = false;
        if (lettre(*p)) {
            if (parametres(*p) < 0) break;
            commande = *p++;
            explicite = true;
        } else if (parametres(commande) <= 0) {
            break;  // numbers that no command takes: the path ends there
        } else if (*p == ',') {
            ++p;  // between one command's groups of numbers
            blancs();
        }
        const char* const segment = p;
        const int n = parametres(commande);
        const bool arc = commande == 'A' || commande == 'a';
        double v[7] = {};
        bool ok = true;
        for (int i = 0; i < n && ok; ++i) {
            blancs();
            if (i > 0 && p < f && *p == ',') {
                ++p;
                blancs();
            }
            if (arc && (i == 3 || i == 4)) {
                ok = p < f && (*p == '0' || *p == '1');
                if (ok) v[i] = *p++ - '0';
            } else {
                const char* fin = nullptr;
                ok = nombre(p, f, v[i], fin);
                if (ok) p = fin;
            }
        }
        if (!ok) break;  // the path ends at its first fault, as the renderer ends it
        const bool relatif = commande >= 'a';
        const double ox = relatif ? cx : 0, oy = relatif ? cy : 0;
        double x = cx, y = cy;
        switch (commande) {
            case 'M':
            case 'm':
                x = ox + v[0], y = oy + v[1];
                sx = x, sy = y;
                commande = relatif ? 'l' : 'L';  // what further pairs are
                break;
            case 'Z':
            case 'z': x = sx, y = sy; break;
            case 'L':
            case 'l':
            case 'T':
            case 't': x = ox + v[0], y = oy + v[1]; break;
            case 'H':
            case 'h': x = ox + v[0]; break;
            case 'V':
            case 'v': y = oy + v[0]; break;
            case 'C':
            case 'c': x = ox + v[4], y = oy + v[5]; break;
            case 'S':
            case 's':
            case 'Q':
            case 'q': x = ox + v[2], y = oy + v[3]; break;
            default: x = ox + v[5], y = oy + v[6]; break;
        }
        if (arc && lointain(v[0], v[1], x - cx, y - cy)) {
            trouve = true;
            if (!sortie) return true;
            sortie->append(copie, entree);
            // The pieces from the current point, in the arc's own mode; the last ends where
            // the arc does, as written.
            const auto morceaux = pieces(v[0], v[1], v[2], v[3] != 0, v[4] != 0, x - cx, y - cy);
            sortie->append(relatif ? " c" : " C");
            double px = 0, py = 0;  // the start of the piece, from the arc's start
            for (size_t i = 0; i < morceaux.size(); ++i) {
                const std::array<double, 6>& m = morceaux[i];
                const bool dernier = i + 1 == morceaux.size();
                const double bx = relatif ? -px : cx, by = relatif ? -py : cy;
                ecrire(*sortie, bx + m[0]);
                ecrire(*sortie, by + m[1]);
                ecrire(*sortie, bx + m[2]);
                ecrire(*sortie, by + m[3]);
                ecrire(*sortie, dernier ? (relatif ? v[5] - px : v[5]) : bx + m[4]);
                ecrire(*sortie, dernier ? (relatif ? v[6] - py : v[6]) : by + m[5]);
                px = m[4], py = m[5];
            }
            copie = p;
            lettre_due = true;  // further arcs without their letter need it again
        } else if (lettre_due && !explicite && sortie) {
            sortie->append(copie, entree);
            sortie->append(" ");
            sortie->push_back(commande);
            sortie->append(" ");
            copie = segment;
            lettre_due = false;
        } else {
            lettre_due = false;
        }
        cx = x, cy = y;
    }
    if (trouve && sortie) sortie->append(copie, f);
    return trouve;
}

}  // namespace svg
