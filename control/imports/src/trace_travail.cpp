// potrace's work on a picture's outlines, measured before it runs, and the picture cut into
// pieces potrace traces one after the other.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "trace_interne.hpp"

namespace trace {

// The work potrace will do on the outlines of a bitmap. Its time on a path grows with its
// points, and with the corners it meets within the straight stretch that starts at each
// point: a staircase, or the one-pixel wiggle of a checkerboard's rows, is one long
// "straight" line made of corners and costs the square of its length, where a curve or a
// right-angled outline costs little. The paths are found as potrace finds them (from the
// top row down, the inside of each path inverted once it is found, ambiguous turns to the
// right, crumbs of two pixels or less left out), and each point's straight stretch is
// bounded from above: it ends where all four directions have occurred, or where a run of
// two steps along one axis meets a run of three along the other (no line passes within
// half a pixel of both).
//
// Nesting the paths into a tree, potrace compares each path with the paths found after it
// that start within its rows, so a picture of many shapes side by side in the same rows
// (thin stripes across a wide picture) costs the square of their number however short
// their outlines are.
//
// Counting stops once the work exceeds `limite` (what has been counted is then returned).
// The bitmap is used up as potrace uses its own: when the count is complete, it is blank.
Travail mesurer(Carte& carte, int64_t limite) {
    const int w = carte.w, h = carte.h, dy = carte.dy;
    std::vector<potrace_word>& b = carte.mots;
    auto mot = [&](int x, int y) -> potrace_word& {
        return b[static_cast<size_t>(y) * dy + x / kBits];
    };
    auto pixel = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        return ((mot(x, y) >> (kBits - 1 - x % kBits)) & 1) != 0;
    };
    std::vector<uint8_t> d;  // the directions of the steps round the outline being measured
    Travail t;
    std::vector<int> departs, bas;  // each kept path's first row and lowest row, in order
    int x = 0, y = h - 1;
    for (;;) {
        // The next set pixel, from where the last search stopped.
        bool trouve = false;
        for (int x0 = x - x % kBits; y >= 0 && !trouve; x0 = 0) {
            for (int xx = x0; xx < w && !trouve; xx += kBits) {
                if (!mot(xx, y)) continue;
                for (int k = xx; k < std::min(xx + kBits, w) && !trouve; ++k)
                    if (pixel(k, y)) {
                        x = k;
                        trouve = true;
                    }
            }
            if (!trouve) --y;
        }
        if (!trouve) break;

        // Its outline, from the pixel's top left corner going down, kept as the direction of
        // each step (0: left, 1: down, 2: up, 3: right); a path longer than the whole
        // allowance is not followed to its end.
        d.clear();
        int px = x, py = y + 1, dx = 0, dyr = -1, ybas = py;
        int64_t aire = 0;
        const int64_t reste = (limite - t.cout()) / Travail::kPoint + 1;
        do {
            d.push_back(static_cast<uint8_t>((3 + 3 * dx + dyr) / 2));
            if (static_cast<int64_t>(d.size()) > reste) {
                t.points += static_cast<int64_t>(d.size());
                return t;
            }
            px += dx;
            py += dyr;
            ybas = std::min(ybas, py);
            aire += static_cast<int64_t>(px) * dyr;
            if (px == x && py == y + 1) break;
            const bool c = pixel(px + (dx + dyr - 1) / 2, py + (dyr - dx - 1) / 2);
            const bool e = pixel(px + (dx - dyr - 1) / 2, py + (dyr + dx - 1) / 2);
            const int tmp = dx;
            if (c) {  // a right turn, the ambiguous ones included
                dx = dyr;
                dyr = -tmp;
            } else if (!e) {  // a left turn
                dx = -dyr;
                dyr = tmp;
            }
        } while (true);
        const int64_t n = static_cast<int64_t>(d.size());
        auto pas_x = [](uint8_t k) { return k == 0 ? -1 : k == 3 ? 1 : 0; };
        auto pas_y = [](uint8_t k) { return k == 1 ? -1 : k == 2 ? 1 : 0; };

        // The inside inverted, so that what it holds is found as paths of its own: along the
        // outline, each vertex on another row than the one before it.
        const int xa = x - x % kBits;
        int vx = x, vy = y + 1;
        int y1 = vy - pas_y(d.back());
        for (const uint8_t k : d) {
            if (vy != y1) {
                const int rang = std::min(vy, y1), xhaut = vx - vx % kBits, xbas = vx % kBits;
                for (int i = std::min(xhaut, xa); i < std::max(xhaut, xa); i += kBits)
                    mot(i, rang) ^= ~potrace_word(0);
                if (xbas) mot(xhaut, rang) ^= ~potrace_word(0) << (kBits - xbas);
                y1 = vy;
            }
            vx += pas_x(k);
            vy += pas_y(k);
        }
        if (std::llabs(aire) <= 2) continue;  // a crumb potrace leaves out
        departs.push_back(y + 1);
        bas.push_back(ybas);

        ++t.chemins;
        t.points += n;
        // Steps counted twice round the outline, for the stretches that pass its start.
        auto D = [&](int64_t s) { return d[static_cast<size_t>(s < n ? s : s - n)]; };
        // Direction 0 and 3 move along x, 1 and 2 along y.
        auto selon_x = [&](int64_t s) { return D(s) == 0 || D(s) == 3; };
        auto deux = [&](int64_t s) { return s + 1 < 2 * n && D(s) == D(s + 1); };
        auto trois = [&](int64_t s) {
            return s + 2 < 2 * n && D(s) == D(s + 1) && D(s) == D(s + 2);
        };
        int compte[4] = {0, 0, 0, 0};
        int directions = 0;
        int64_t x2 = 0, x3 = 0, y2 = 0, y3 = 0;  // runs of 2 and 3 steps inside the stretch
        auto runs = [&](int64_t s, int64_t debut, int signe) {
            if (s - 1 >= debut && deux(s - 1)) (selon_x(s - 1) ? x2 : y2) += signe;
            if (s - 2 >= debut && trois(s - 2)) (selon_x(s - 2) ? x3 : y3) += signe;
        };
        // The stretch from vertex i is steps [i, j); `coins` counts its corners, the
        // vertices i + 1 to j - 1 where the direction changes.
        int64_t j = 0, coins = 0;
        for (int64_t i = 0; i < n; ++i) {
            if (j < i) {
                j = i;
                coins = 0;
            }
            while (j - i < n) {
                const int dj = D(j);
                if (compte[dj]++ == 0) ++directions;
                runs(j, i, +1);
                if (directions < 4 && !((x2 && y3) || (x3 && y2))) {
                    if (j > i && D(j) != D(j - 1)) ++coins;
                    ++j;
                    continue;
                }
                runs(j, i, -1);
                if (--compte[dj] == 0) --directions;
                break;
            }
            t.coins += coins;
            if ((i & 1023) == 0 && t.cout() > limite) return t;
            if (j > i) {
                if (--compte[D(i)] == 0) --directions;
                if (i + 1 < j && deux(i)) (selon_x(i) ? x2 : y2) -= 1;
                if (i + 2 < j && trois(i)) (selon_x(i) ? x3 : y3) -= 1;
            }
            if (i + 1 < j && D(i + 1) != D(i)) --coins;
        }
        if (t.cout() > limite) return t;
    }
    // The paths are found from the top row down: those after path i that start above its
    // lowest row come right after it, up to the first that does not.
    for (size_t i = 0; i < departs.size(); ++i) {
        const auto fin = std::lower_bound(departs.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                          departs.end(), bas[i], std::greater<int>());
        t.comparaisons += fin - departs.begin() - static_cast<std::ptrdiff_t>(i) - 1;
    }
    return t;
}

namespace {

// The outline edges of each row, along it and with the row below: where the picture's
// outlines lie, told from whole words at a time.
int64_t bords_mot(potrace_word m, potrace_word gauche, potrace_word dessous) {
    const potrace_word decale = (m >> 1) | (gauche << (kBits - 1));
    return std::popcount(m ^ decale) + std::popcount(m ^ dessous);
}

}  // namespace

Bords compter_bords(const Carte& carte) {
    const int h = carte.h, dy = carte.dy;
    Bords b;
    b.parLigne.assign(static_cast<size_t>(h), 0);
    b.vide.assign(static_cast<size_t>(h), 1);
    // Word k of a row (0 past the picture), and the same pixels' left and right neighbours.
    struct Voisins {
        potrace_word gauche, milieu, droite;
    };
    auto voisins = [&](const potrace_word* l, int k) -> Voisins {
        if (!l) return {0, 0, 0};
        const potrace_word m = l[k];
        return {(m >> 1) | (k > 0 ? l[k - 1] << (kBits - 1) : 0), m,
                (m << 1) | (k + 1 < dy ? l[k + 1] >> (kBits - 1) : 0)};
    };
    for (int y = 0; y < h; ++y) {
        const potrace_word* l = carte.ligne(y);
        const potrace_word* s = y > 0 ? carte.ligne(y - 1) : nullptr;
        const potrace_word* d = y + 1 < h ? carte.ligne(y + 1) : nullptr;
        int64_t n = 0;
        potrace_word occupe = 0;
        for (int k = 0; k < dy; ++k) {
            const potrace_word m = l[k];
            n += bords_mot(m, k > 0 ? l[k - 1] : 0, s ? s[k] : 0);
            occupe |= m;
            const Voisins ici = voisins(l, k), dessous = voisins(s, k), dessus = voisins(d, k);
            // Whether each pixel's neighbour on the left, right, below and above is alike.
            const potrace_word g = ~(m ^ ici.gauche), r = ~(m ^ ici.droite);
            const potrace_word bas = ~(m ^ dessous.milieu), haut = ~(m ^ dessus.milieu);
            potrace_word mince =
                ~((g & r) | (g & bas) | (g & haut) | (r & bas) | (r & haut) | (bas & haut));
            potrace_word seul =
                ~(g | r | bas | haut | ~(m ^ dessous.gauche) | ~(m ^ dessous.droite) |
                  ~(m ^ dessus.gauche) | ~(m ^ dessus.droite));
            if (k == dy - 1 && carte.w % kBits) {
                const potrace_word dedans = ~potrace_word(0) << (kBits - carte.w % kBits);
                mince &= dedans;
                seul &= dedans;
            }
            b.minces += std::popcount(mince);
            b.seuls += std::popcount(seul);
        }
        b.parLigne[static_cast<size_t>(y)] = n;
        b.vide[static_cast<size_t>(y)] = occupe == 0;
        b.total += n;
    }
    return b;
}

// Work potrace is sure to do on a picture's outlines: the points of the paths it keeps,
// which hold every edge but those of its crumbs (shapes of two pixels or less).
int64_t travail_minimal(const Bords& b) {
    return std::max<int64_t>(0, b.total - 4 * b.minces) * Travail::kPoint;
}

// Whether potrace's work on a w x h picture's outlines may exceed `limite`, from bounds that
// need no tracing: the paths it keeps hold every edge but those of lone pixels, once (the top
// row's upper edges and the last column's right edges are not counted per row, hence w + h
// more); a path has at least 4 points, each point's straight stretch meets at most as many
// corners as its path has points, and at most each pair of paths is compared.
bool travail_peut_depasser(const Bords& b, int w, int h, int64_t limite) {
    const double e = static_cast<double>(b.total - 4 * b.seuls) + w + h;
    const double majorant = e / 4 * Travail::kChemin + e * Travail::kPoint +
                            e * e * Travail::kCoin + e * e / 32 * Travail::kComparaison;
    return majorant > static_cast<double>(limite);
}

// Pieces of `budget` outline edges or so: a picture of many separate shapes (a banner,
// stripes, a sheet of parts) is traced piece by piece, so that potrace never holds the
// arrays of all its paths at once nor compares each shape with all the others. The
// pieces are cut along blank rows, from the top, then along blank columns, from the
// left; a picture whose outlines fit in one piece is traced whole, as it is.
std::vector<Morceau> decouper(Carte& tout, const Bords& bords, int64_t budget) {
    const int w = tout.w, h = tout.h, dy = tout.dy;
    std::vector<Morceau> morceaux;
    auto copier = [&](int x0, int x1, int y0, int y1) {
        Morceau m;
        m.x0 = x0;
        m.y0 = y0;
        if (x0 == 0 && x1 == w && y0 == 0 && y1 == h) {  // no blank row nor column to cut at
            m.carte = std::move(tout);
            morceaux.push_back(std::move(m));
            return;
        }
        if (!m.carte.allouer(x1 - x0, y1 - y0)) throw std::bad_alloc();
        const int r = x0 % kBits, premier = x0 / kBits;
        const int reste = m.carte.w % kBits;
        for (int y = y0; y < y1; ++y) {
            const potrace_word* src = tout.ligne(y);
            potrace_word* dst = m.carte.ligne(y - y0);
            for (int k = 0; k < m.carte.dy; ++k) {
                const int a = premier + k;
                potrace_word v = src[a] << r;
                if (r && a + 1 < dy) v |= src[a + 1] >> (kBits - r);
                dst[k] = v;
            }
            if (reste) dst[m.carte.dy - 1] &= ~potrace_word(0) << (kBits - reste);
        }
        morceaux.push_back(std::move(m));
    };
    const std::vector<int64_t>& parLigne = bords.parLigne;
    const std::vector<char>& vide = bords.vide;
    if (bords.total <= budget) {
        copier(0, w, 0, h);
        return morceaux;
    }
    // Bands from the top row down, each closed at a blank row once it holds the budget.
    std::vector<std::pair<int, int>> bandes;  // rows [debut, fin)
    int haut = h;
    int64_t cumul = 0;
    for (int y = h - 1; y >= 0; --y) {
        cumul += parLigne[static_cast<size_t>(y)];
        if (vide[static_cast<size_t>(y)] && (cumul >= budget || y == 0)) {
            if (haut > y + 1) bandes.emplace_back(y + 1, haut);
            haut = y;
            cumul = 0;
        }
    }
    if (haut > 0) bandes.emplace_back(0, haut);
    for (const auto& [y0, y1] : bandes) {
        // The columns the band uses, and its edges word by word.
        std::vector<potrace_word> occupe(static_cast<size_t>(dy), 0);
        std::vector<int64_t> parMot(static_cast<size_t>(dy), 0);
        for (int y = y0; y < y1; ++y) {
            const potrace_word* l = tout.ligne(y);
            const potrace_word* s = y > y0 ? tout.ligne(y - 1) : nullptr;
            for (int k = 0; k < dy; ++k) {
                occupe[static_cast<size_t>(k)] |= l[k];
                parMot[static_cast<size_t>(k)] +=
                    bords_mot(l[k], k > 0 ? l[k - 1] : 0, s ? s[k] : 0);
            }
        }
        auto colonne_vide = [&](int x) {
            return ((occupe[static_cast<size_t>(x / kBits)] >> (kBits - 1 - x % kBits)) & 1) == 0;
        };
        int debut = 0;
        cumul = 0;
        for (int k = 0; k < dy; ++k) {
            cumul += parMot[static_cast<size_t>(k)];
            if (cumul < budget) continue;
            // The first blank column from the end of this word on closes the piece.
            int x = std::min((k + 1) * kBits, w);
            while (x < w && !colonne_vide(x)) ++x;
            if (x >= w) break;
            copier(debut, x, y0, y1);
            debut = x + 1;
            k = debut / kBits - 1;
            cumul = 0;
            if (debut >= w) break;
        }
        if (debut < w) copier(debut, w, y0, y1);
    }
    tout = Carte();
    return morceaux;
}

}  // namespace trace
