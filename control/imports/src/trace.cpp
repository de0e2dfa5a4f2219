// Raster images into polylines: outlines through potrace, centre lines by thinning.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <suite/forms/controls.hpp>
#include <suite/forms/form.hpp>
#include <suite/host.hpp>
#include <suite/paths.hpp>

#include "bezier.hpp"
#include "mervelt/importateur.hpp"

extern "C" {
#include <potracelib.h>
}

namespace {

constexpr const char* kMemoireInsuffisante =
    "Mémoire insuffisante, essayez avec une image plus petite";

constexpr const char* kTailleNulle =
    "À cette taille l'image se réduit à rien : choisissez une taille plus grande.";

// The image as 24-bit pixels; a null image when it has none or is too large to trace.
QImage pixels24(const QImage& image) {
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace

bool Importateur::taille_tracable(int64_t w, int64_t h, int32_t largeur, int32_t hauteur) {
    if (w * h > PixelsMax) {
        suite::host().message_box(kMemoireInsuffisante, suite::MsgButtons::Ok);
        return false;
    }
    // A result of no width or no height would put every point on one line.
    if (largeur == 0 || hauteur == 0) {
        suite::host().message_box(kTailleNulle, suite::MsgButtons::Ok);
        return false;
    }
    return true;
}

namespace {

constexpr int kBits = static_cast<int>(sizeof(potrace_word) * CHAR_BIT);

constexpr const char* kTropDetaillee =
    "Image trop détaillée pour être vectorisée : réduisez sa taille ou ses détails.";

// A bitmap in potrace's layout: rows of words from the bottom row up, the leftmost pixel
// of a word in its most significant bit, the bits past the last column clear.
struct Carte {
    int w = 0, h = 0, dy = 0;
    std::vector<potrace_word> mots;

    bool allouer(int largeur, int hauteur) {
        w = largeur;
        h = hauteur;
        dy = (w + kBits - 1) / kBits;
        try {
            mots.assign(static_cast<size_t>(dy) * static_cast<size_t>(h), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    potrace_word* ligne(int y) { return mots.data() + static_cast<size_t>(y) * dy; }
    const potrace_word* ligne(int y) const { return mots.data() + static_cast<size_t>(y) * dy; }
    potrace_bitmap_t bitmap() { return {w, h, dy, mots.data()}; }
};

// A part of the picture that holds whole outlines: blank rows or the picture's border
// above and below it, blank columns or the border on its sides. potrace finds in it the
// very paths it would find in the whole picture, only placed at (x0, y0).
struct Morceau {
    int x0 = 0, y0 = 0;
    Carte carte;
};

// What potrace's work on a picture's outlines comes to, measured before it runs.
struct Travail {
    int64_t chemins = 0;       // paths it keeps
    int64_t points = 0;        // their points: one per pixel edge
    int64_t coins = 0;         // corners met along the straight stretches (see mesurer)
    int64_t comparaisons = 0;  // paths compared with each other while nesting them

    // Work in units of about a nanosecond of potrace on one core, from its own times on
    // halftones, dithers, stripes and checkerboards: a path costs the dozen arrays it
    // allocates, a point what its sums and curve fitting cost, a corner and a comparison
    // a few memory reads.
    static constexpr int64_t kChemin = 20'000, kPoint = 650, kCoin = 5, kComparaison = 15;
    int64_t cout() const {
        return chemins * kChemin + points * kPoint + coins * kCoin + comparaisons * kComparaison;
    }
    Travail& operator+=(const Travail& t) {
        chemins += t.chemins;
        points += t.points;
        coins += t.coins;
        comparaisons += t.comparaisons;
        return *this;
    }
};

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

// The outline edges of each row, along it and with the row below: where the picture's
// outlines lie, told from whole words at a time.
int64_t bords_mot(potrace_word m, potrace_word gauche, potrace_word dessous) {
    const potrace_word decale = (m >> 1) | (gauche << (kBits - 1));
    return std::popcount(m ^ decale) + std::popcount(m ^ dessous);
}

// The outline edges of each row (along it and with the row below) and which rows are blank;
// and two counts of pixels (outside the picture is white). Thin pixels have at most one
// neighbour of their own colour beside, above or below them: every pixel of a crumb potrace
// leaves out (an outline around one or two pixels) is one, and a crumb has at most 4 edges
// per pixel. Lone pixels have none among their eight neighbours: each is a crumb of its own
// 4 edges.
struct Bords {
    std::vector<int64_t> parLigne;
    std::vector<char> vide;
    int64_t total = 0;
    int64_t minces = 0, seuls = 0;
};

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

enum class Issue { Trace, Echec, Annule };

// The size of the child's writes and of the pipe, and of the parent's reads (smaller: the
// pages of its buffer are new to it, where the child's writes reuse the same buffer).
constexpr size_t kTube = size_t(1) << 20, kLecture = size_t(1) << 18;

bool ecrire_tout(int fd, const void* donnees, size_t taille) {
    const char* p = static_cast<const char*>(donnees);
    while (taille > 0) {
        const ssize_t n = ::write(fd, p, taille);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        taille -= static_cast<size_t>(n);
    }
    return true;
}

// What the child sends, gathered into large writes.
struct Envoi {
    int fd;
    std::vector<char> tampon;
    void mettre(const void* donnees, size_t taille) {
        const char* p = static_cast<const char*>(donnees);
        tampon.insert(tampon.end(), p, p + taille);
        if (tampon.size() >= kTube) vider();
    }
    void vider() {
        ecrire_tout(fd, tampon.data(), tampon.size());
        tampon.clear();
    }
};

void Progression(double avancement, void* donnees) {
    auto* envoi = static_cast<Envoi*>(donnees);
    const char message = 'P';
    envoi->mettre(&message, 1);
    envoi->mettre(&avancement, sizeof avancement);
    envoi->vider();
}

// The child's side: traces each piece in turn and writes each path as 'C', its sign,
// its segment count, its tags and its points placed in the whole picture; then 'F', or
// 'E' when potrace failed.
[[noreturn]] void tracer_enfant(int fd, potrace_param_t* parametres,
                                std::vector<Morceau>& morceaux) {
    Envoi envoi{fd, {}};
    envoi.tampon.reserve(2 * kTube);
    parametres->progress.callback = Progression;
    parametres->progress.data = &envoi;
    parametres->progress.epsilon = 0.01;
    const double n = static_cast<double>(morceaux.size());
    char fin = 'F';
    for (size_t k = 0; k < morceaux.size() && fin == 'F'; ++k) {
        parametres->progress.min = static_cast<double>(k) / n;
        parametres->progress.max = static_cast<double>(k + 1) / n;
        Morceau& m = morceaux[k];
        const potrace_bitmap_t bitmap = m.carte.bitmap();
        potrace_state_t* etat = potrace_trace(parametres, &bitmap);
        if (!etat || etat->status != POTRACE_STATUS_OK) {
            fin = 'E';
        } else {
            // Nothing of a traced piece is needed again: its memory serves the next one.
            m.carte = Carte();
            for (const potrace_path_t* p = etat->plist; p; p = p->next) {
                const char c = 'C';
                const int32_t entete[2] = {p->sign, std::max(p->curve.n, 0)};
                envoi.mettre(&c, 1);
                envoi.mettre(entete, sizeof entete);
                for (int i = 0; i < entete[1]; ++i) {
                    const int32_t tag = p->curve.tag[i];
                    envoi.mettre(&tag, sizeof tag);
                }
                for (int i = 0; i < 3 * entete[1]; ++i) {
                    const potrace_dpoint_t& q = p->curve.c[i / 3][i % 3];
                    const double xy[2] = {q.x + m.x0, q.y + m.y0};
                    envoi.mettre(xy, sizeof xy);
                }
            }
        }
        if (etat) potrace_state_free(etat);
    }
    envoi.mettre(&fin, 1);
    envoi.vider();
    ::_exit(0);
}

// One path as the child sent it, read in place.
struct CheminRecu {
    int32_t signe = '+';
    int32_t n = 0;
    const char* tags = nullptr;    // n 32-bit tags
    const char* points = nullptr;  // 3 n points, x and y as doubles
    int32_t tag(int i) const {
        int32_t t;
        std::memcpy(&t, tags + 4 * static_cast<size_t>(i), sizeof t);
        return t;
    }
    potrace_dpoint_t point(int64_t k) const {
        double xy[2];
        std::memcpy(xy, points + 16 * static_cast<size_t>(k), sizeof xy);
        return {xy[0], xy[1]};
    }
};

// potrace runs in a child process while a small window shows its progress: the user
// can stop it at any moment (potrace itself has no way to stop), and whatever it
// allocated goes with the child. Each path is handed to `chemin` as it arrives.
Issue tracer_en_fond(potrace_param_t* parametres, std::vector<Morceau>& morceaux,
                     const std::function<void(const CheminRecu&)>& chemin) {
    int tube[2];
    if (::pipe(tube) != 0) return Issue::Echec;
    // A pipe as large as the child's writes, where the system allows it: fewer switches
    // between the two processes.
    ::fcntl(tube[1], F_SETPIPE_SZ, static_cast<int>(kTube));
    const pid_t enfant = ::fork();
    if (enfant < 0) {
        ::close(tube[0]);
        ::close(tube[1]);
        return Issue::Echec;
    }
    if (enfant == 0) {
        ::close(tube[0]);
        tracer_enfant(tube[1], parametres, morceaux);
    }
    ::close(tube[1]);
    // The parent keeps nothing of the pieces: the child has its own copy.
    morceaux.clear();
    morceaux.shrink_to_fit();

    using namespace suite::forms;
    Form fenetre("Vectorisation");
    fenetre.set_scale_mode(ScaleMode::Pixels);
    fenetre.set_caption("Vectorisation");
    fenetre.set_width(330 * kTwipsPerPixel);
    fenetre.set_height(110 * kTwipsPerPixel);
    ProgressBar& barre = fenetre.add<ProgressBar>("Avancement");
    barre.move(10, 10, 300, 22);
    fenetre.add<CommandButton>("Annuler").move(110, 42, 100, 28);
    fenetre.button("Annuler").set_caption("Annuler");
    bool annule = false;
    fenetre.button("Annuler").on.click = [&] { annule = true; };
    fenetre.show();

    // What has arrived, [lu, fin) not yet read; the buffer grows only for a path longer
    // than itself.
    std::unique_ptr<char[]> recu(new char[kLecture]);
    size_t capacite = kLecture, lu = 0, fin = 0;
    char issue = 0;  // 'F' or 'E' once the child says it is done
    bool ferme = false, faute = false;
    while (!ferme && !annule && !faute) {
        pollfd attente{tube[0], POLLIN, 0};
        if (::poll(&attente, 1, 50) > 0) {
            if (fin == capacite && lu > 0) {
                std::memmove(recu.get(), recu.get() + lu, fin - lu);
                fin -= lu;
                lu = 0;
            }
            const ssize_t n = ::read(tube[0], recu.get() + fin, capacite - fin);
            if (n > 0) fin += static_cast<size_t>(n);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) ferme = true;
        }
        // Every whole message received so far.
        size_t manque = 0;  // bytes the message at `lu` needs, when they have not all come
        while (!issue && !faute && lu < fin) {
            const size_t reste = fin - lu;
            const char* p = recu.get() + lu;
            if (*p == 'P') {
                manque = 1 + sizeof(double);
                if (reste < manque) break;
                double avancement = 0;
                std::memcpy(&avancement, p + 1, sizeof avancement);
                if (avancement >= 0 && avancement <= 1)
                    barre.set_value(static_cast<float>(avancement * 100));
                lu += manque;
            } else if (*p == 'C') {
                manque = 9;
                if (reste < manque) break;
                CheminRecu c;
                std::memcpy(&c.signe, p + 1, 4);
                std::memcpy(&c.n, p + 5, 4);
                if (c.n < 0) {
                    faute = true;
                    break;
                }
                manque = 9 + static_cast<size_t>(c.n) * (4 + 48);
                if (reste < manque) break;
                c.tags = p + 9;
                c.points = p + 9 + 4 * static_cast<size_t>(c.n);
                chemin(c);
                lu += manque;
            } else if (*p == 'F' || *p == 'E') {
                issue = *p;
                ++lu;
            } else {
                faute = true;
            }
            manque = 0;
        }
        if (lu == fin) lu = fin = 0;
        if (manque > capacite) {
            try {
                std::unique_ptr<char[]> plus(new char[manque]);
                std::memcpy(plus.get(), recu.get() + lu, fin - lu);
                fin -= lu;
                lu = 0;
                recu = std::move(plus);
                capacite = manque;
            } catch (const std::bad_alloc&) {
                faute = true;
            }
        }
        suite::host().pump_events();
    }
    if (annule || faute) ::kill(enfant, SIGKILL);
    ::close(tube[0]);
    int etat = 0;
    while (::waitpid(enfant, &etat, 0) < 0 && errno == EINTR) {}
    fenetre.unload();
    if (annule) return Issue::Annule;
    if (faute || issue != 'F' || !WIFEXITED(etat) || WEXITSTATUS(etat) != 0) return Issue::Echec;
    return Issue::Trace;
}

}  // namespace

int32_t SelectionPixels::plus_proche(int64_t r, int64_t g, int64_t b) const {
    int64_t meilleur = 1410065407;
    int32_t indice = -1;
    const int32_t n = std::clamp(nombreCouleurs, 0, 16);
    for (int32_t i = 0; i < n; ++i) {
        const int64_t dr = r - palette[3 * i], dg = g - palette[3 * i + 1],
                      db = b - palette[3 * i + 2];
        const int64_t d = dr * dr + dg * dg + db * db;
        if (d < meilleur) {
            meilleur = d;
            indice = i;
        }
    }
    return indice;
}

bool SelectionPixels::selectionne(uint8_t R, uint8_t G, uint8_t B) const {
    // Factors beyond the sliders' range (a damaged setting) are held to it.
    auto f = [](int32_t v) { return int64_t(std::clamp(v, 0, 1000)); };
    int64_t b = B * f(facteurB) / 1000, g = G * f(facteurV) / 1000, r = R * f(facteurR) / 1000;
    if (gris) r = g = b = (r + g + b) / 3;
    if (contraste) {
        const int64_t niveau = ((r + g + b) / 3) * 1000 / 256;
        return min <= niveau && niveau <= max;
    }
    const int32_t i = plus_proche(r, g, b);
    return i >= 0 && selection[i] == 1;
}

void Importateur::TracerContours(QImage image, int32_t largeur, int32_t hauteur,
                                 const SelectionPixels& selection, float RV, float RF) {
    m_Segments.Vider();
    m_Limite = PointsMax;
    if (image.isNull() || image.width() == 0 || image.height() == 0) return;
    if (!taille_tracable(image.width(), image.height(), largeur, hauteur)) return;
    const int w = image.width(), h = image.height();
    Carte carte;
    if (!carte.allouer(w, h)) {
        suite::host().message_box(kMemoireInsuffisante, suite::MsgButtons::Ok);
        return;
    }
    // The pixels are read where they lie, or a band of rows at a time converted to 24 bits:
    // a copy of the whole picture at 24 bits would cost more memory than all of potrace's
    // work on most pictures. A picture of few colours (a 1-bit scan, a palette, grey levels)
    // is judged once per colour, any other once per run of one colour.
    const QImage::Format format = image.format();
    const bool mono = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    const bool indexee = mono || format == QImage::Format_Indexed8;
    const bool grise = format == QImage::Format_Grayscale8;
    std::vector<uint8_t> choisie;  // per colour of the table, or per grey level
    if (indexee)
        for (const QRgb c : image.colorTable())
            choisie.push_back(selection.selectionne(static_cast<uint8_t>(qRed(c)),
                                                    static_cast<uint8_t>(qGreen(c)),
                                                    static_cast<uint8_t>(qBlue(c))));
    if (grise)
        for (int g = 0; g < 256; ++g)
            choisie.push_back(selection.selectionne(
                static_cast<uint8_t>(g), static_cast<uint8_t>(g), static_cast<uint8_t>(g)));
    // An index past the colour table reads as black, as Qt converts it.
    const bool noirChoisi = selection.selectionne(0, 0, 0);
    auto indice_pris = [&](size_t k) { return k < choisie.size() ? choisie[k] != 0 : noirChoisi; };
    auto allumer = [&](potrace_word* rang, int x) {
        rang[x / kBits] |= potrace_word(1) << (kBits - 1 - x % kBits);
    };
    auto lire = [&]() -> bool {
        if (mono) {
            // Eight pixels to a byte, the leftmost in the high bit (the low one for MonoLSB):
            // whole words of potrace's bitmap at once, set where the pixel's colour is chosen.
            const bool pris0 = indice_pris(0), pris1 = indice_pris(1);
            const bool lsb = format == QImage::Format_MonoLSB;
            uint8_t inverse[256];  // each byte's bits in the opposite order
            for (int o = 0; o < 256; ++o) {
                int r = 0;
                for (int b = 0; b < 8; ++b) r |= ((o >> b) & 1) << (7 - b);
                inverse[o] = static_cast<uint8_t>(r);
            }
            const size_t octets = static_cast<size_t>(w + 7) / 8;
            const int reste = w % kBits;
            for (int y = 0; y < h && (pris0 || pris1); ++y) {
                const uchar* ligne = image.constScanLine(y);
                potrace_word* rang = carte.ligne(h - 1 - y);
                for (int k = 0; k < carte.dy; ++k) {
                    potrace_word v = 0;
                    for (size_t i = static_cast<size_t>(k) * sizeof v;
                         i < static_cast<size_t>(k + 1) * sizeof v; ++i) {
                        const uint8_t o = i < octets ? ligne[i] : 0;
                        v = v << 8 | (lsb ? inverse[o] : o);
                    }
                    rang[k] = (pris1 ? v : 0) | (pris0 ? ~v : 0);
                }
                if (reste) rang[carte.dy - 1] &= ~potrace_word(0) << (kBits - reste);
            }
        } else if (indexee || grise) {
            for (int y = 0; y < h; ++y) {
                const uchar* ligne = image.constScanLine(y);
                potrace_word* rang = carte.ligne(h - 1 - y);
                for (int x = 0; x < w; ++x)
                    if (indice_pris(ligne[x])) allumer(rang, x);
            }
        } else {
            constexpr int kBande = 64;
            for (int y0 = 0; y0 < h; y0 += kBande) {
                const QImage bande = image.copy(0, y0, w, std::min(kBande, h - y0))
                                         .convertToFormat(QImage::Format_RGB888);
                if (bande.isNull()) {
                    suite::host().message_box(kMemoireInsuffisante, suite::MsgButtons::Ok);
                    return false;
                }
                for (int y = y0; y < y0 + bande.height(); ++y) {
                    const uchar* ligne = bande.constScanLine(y - y0);
                    potrace_word* rang = carte.ligne(h - 1 - y);
                    uint32_t derniere = 0xFFFFFFFFu;  // the colour last judged, and how
                    bool choix = false;
                    for (int x = 0; x < w; ++x) {
                        const uint32_t c = uint32_t(ligne[3 * x]) << 16 |
                                           uint32_t(ligne[3 * x + 1]) << 8 | ligne[3 * x + 2];
                        if (c != derniere) {
                            derniere = c;
                            choix = selection.selectionne(ligne[3 * x], ligne[3 * x + 1],
                                                          ligne[3 * x + 2]);
                        }
                        if (choix) allumer(rang, x);
                    }
                }
            }
        }
        return true;
    };
    if (!lire()) return;

    // potrace's time grows with the outlines' length and, sharply, with their staircases
    // and with shapes side by side: past the allowance the picture is refused before any
    // tracing, at the cost of a pass over its outlines. It is counted for the picture
    // whole, as potrace itself would trace it. Outlines too short to come near it are not
    // measured, nor outlines whose edges alone exceed it (a following of their nested
    // paths would take seconds). The count uses the bitmap up, and the pixels are read into it again: that
    // costs less than a copy of it.
    const Bords bords = compter_bords(carte);
    if (travail_minimal(bords) > TravailMax) {
        suite::host().message_box(kTropDetaillee, suite::MsgButtons::Ok);
        return;
    }
    if (travail_peut_depasser(bords, w, h, TravailMax)) {
        if (mesurer(carte, TravailMax).cout() > TravailMax) {
            suite::host().message_box(kTropDetaillee, suite::MsgButtons::Ok);
            return;
        }
        std::fill(carte.mots.begin(), carte.mots.end(), potrace_word(0));
        if (!lire()) return;
    }
    image = QImage();
    std::vector<Morceau> morceaux;
    try {
        morceaux = decouper(carte, bords, MorceauBords);
    } catch (const std::bad_alloc&) {
        suite::host().message_box(kMemoireInsuffisante, suite::MsgButtons::Ok);
        return;
    }

    potrace_param_t* parametres = potrace_param_default();
    if (!parametres) return;
    parametres->turdsize = 2;
    parametres->turnpolicy = POTRACE_TURNPOLICY_RIGHT;
    parametres->alphamax = 1.0;
    parametres->opticurve = 1;
    parametres->opttolerance = 0.1;
    parametres->progress.callback = nullptr;
    parametres->progress.data = nullptr;
    parametres->progress.min = 0;
    parametres->progress.max = 1;
    parametres->progress.epsilon = 0;

    // Each path is flattened, scaled and spaced as it arrives: a point is kept when it
    // starts or ends its polyline or lies at least RF from the last point kept, so that
    // the points dropped are never stored.
    const float fx = static_cast<float>(largeur) / static_cast<float>(w);
    const float fy = static_cast<float>(hauteur) / static_cast<float>(h);
    struct Point {
        double x, y;
        uint8_t premier;
        bool exterieur;  // of an outer boundary, not a hole
    };
    Point attente{};  // the last point met, kept or not once the next one tells
    bool enAttente = false, garde = false;
    double gx = 0, gy = 0;  // the last point kept
    auto poser = [&](const Point& p) {
        if (p.exterieur)
            Ajouter(p.x, p.y, 1, p.premier, 1, 255);
        else
            Ajouter(p.x, p.y, 1, p.premier, 2, 0xFF0000);
        gx = p.x;
        gy = p.y;
        garde = true;
    };
    auto point = [&](uint8_t premier, float x, float y) {
        const Point p{static_cast<double>(x) * fx, static_cast<double>(y) * fy, premier,
                      m_ContourExterieur};
        if (enAttente) {
            bool garder = attente.premier == 1 || premier == 1 || !garde;
            if (!garder) {
                const double dx = attente.x - gx, dy = attente.y - gy;
                garder = static_cast<float>(std::sqrt(dx * dx + dy * dy)) >= RF;
            }
            if (garder) poser(attente);
        }
        attente = p;
        enAttente = true;
    };
    auto chemin = [&](const CheminRecu& c) {
        m_ContourExterieur = c.signe == '+';
        const int n = c.n;
        if (n < 1) return;
        const potrace_dpoint_t debut = c.point(3 * static_cast<int64_t>(n - 1) + 2);
        point(1, static_cast<float>(debut.x), static_cast<float>(debut.y));
        potrace_dpoint_t precedent = debut;
        for (int i = 0; i < n; ++i) {
            const potrace_dpoint_t s0 = c.point(3 * i), s1 = c.point(3 * i + 1),
                                   s2 = c.point(3 * i + 2);
            if (c.tag(i) == POTRACE_CORNER) {
                point(0, static_cast<float>(s1.x), static_cast<float>(s1.y));
                point(0, static_cast<float>(s2.x), static_cast<float>(s2.y));
            } else if (c.tag(i) == POTRACE_CURVETO) {
                bezier::aplatir(static_cast<float>(s0.x), static_cast<float>(s0.y),
                                static_cast<float>(s1.x), static_cast<float>(s1.y),
                                static_cast<float>(s2.x), static_cast<float>(s2.y), RV,
                                static_cast<float>(precedent.x), static_cast<float>(precedent.y),
                                [&](float x, float y) { point(0, x, y); });
            }
            precedent = s2;
        }
        point(0, static_cast<float>(debut.x), static_cast<float>(debut.y));
    };
    const Issue issue = tracer_en_fond(parametres, morceaux, chemin);
    potrace_param_free(parametres);
    // The very last point ends its polyline.
    if (enAttente) poser(attente);
    // A tracing stopped or failed leaves nothing of what had arrived.
    if (issue != Issue::Trace) m_Segments.Vider();
}

void Amincir(uint8_t* grille, int32_t w, int32_t h) {
    if (!grille || w < 3 || h < 3) return;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    auto cel = [&](int32_t x, int32_t r) -> int { return grille[static_cast<size_t>(x) * h + r]; };
    // Only cells beside a clear cell can ever be examined: keep those in a list, so that
    // each pass costs the strokes' edges rather than the whole picture.
    std::vector<uint8_t> dansListe;
    std::vector<int64_t> bord, suivant, retirer;
    try {
        dansListe.assign(n, 0);
    } catch (const std::bad_alloc&) {
        suite::host().message_box("Erreur d'allocation mémoire", suite::MsgButtons::Ok);
        return;
    }
    auto interieur = [&](int32_t x, int32_t r) {
        return x >= 1 && x <= w - 2 && r >= 1 && r <= h - 2;
    };
    auto noter = [&](int32_t x, int32_t r, std::vector<int64_t>& liste) {
        const size_t k = static_cast<size_t>(x) * h + r;
        if (!interieur(x, r) || !grille[k] || dansListe[k]) return;
        if (cel(x - 1, r) && cel(x + 1, r) && cel(x, r - 1) && cel(x, r + 1)) return;
        dansListe[k] = 1;
        liste.push_back(static_cast<int64_t>(k));
    };
    for (int32_t x = 1; x <= w - 2; ++x)
        for (int32_t r = 1; r <= h - 2; ++r) noter(x, r, bord);

    static const int kCotes[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    bool retire = true;
    while (retire) {
        retire = false;
        for (const auto& cote : kCotes) {
            retirer.clear();
            for (int64_t k : bord) {
                const int32_t x = static_cast<int32_t>(k / h), r = static_cast<int32_t>(k % h);
                if (!grille[k] || cel(x + cote[0], r + cote[1])) continue;
                const int p1 = cel(x - 1, r - 1), p2 = cel(x - 1, r), p3 = cel(x - 1, r + 1),
                          p4 = cel(x, r - 1);
                const int p5 = cel(x, r + 1), p6 = cel(x + 1, r - 1), p7 = cel(x + 1, r),
                          p8 = cel(x + 1, r + 1);
                if (p1 + p2 + p3 + p4 + p5 + p6 + p7 + p8 < 2) continue;
                const bool coupe = (p2 && p4 + p5 == 0 && p6 + p7 + p8 >= 1) ||
                                   (p7 && p4 + p5 == 0 && p1 + p2 + p3 >= 1) ||
                                   (p5 && p2 + p7 == 0 && p1 + p4 + p6 >= 1) ||
                                   (p4 && p2 + p7 == 0 && p3 + p5 + p8 >= 1) ||
                                   (p6 && p4 + p7 == 0) || (p8 && p5 + p7 == 0) ||
                                   (p3 && p2 + p5 == 0) || (p1 && p2 + p4 == 0);
                if (!coupe) retirer.push_back(k);
            }
            // Every cell of a sub-pass is judged on the grid as it was when the sub-pass began.
            for (int64_t k : retirer) grille[k] = 0;
            if (retirer.empty()) continue;
            retire = true;
            suivant.clear();
            for (int64_t k : bord) {
                dansListe[k] = 0;
                if (grille[k])
                    noter(static_cast<int32_t>(k / h), static_cast<int32_t>(k % h), suivant);
            }
            for (int64_t k : retirer) {
                const int32_t x = static_cast<int32_t>(k / h), r = static_cast<int32_t>(k % h);
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dr = -1; dr <= 1; ++dr) noter(x + dx, r + dr, suivant);
            }
            bord.swap(suivant);
        }
    }
}

namespace {

// The selected cells of a grid, with the nearest one to a position found without
// scanning the whole grid each time.
class CellulesRestantes {
public:
    CellulesRestantes(const uint8_t* grille, int32_t w, int32_t h)
        : g_(grille), w_(w), h_(h), parRang_(h, 0) {
        for (int32_t x = 0; x < w; ++x)
            for (int32_t r = 0; r < h; ++r)
                if (g_[static_cast<size_t>(x) * h + r]) ++parRang_[r], ++total_;
    }
    void Retirer(int32_t, int32_t r) { --parRang_[r], --total_; }
    // The nearest selected cell (squared distance), ties going to the lowest row, then
    // the lowest column, as a scan of rows from 0 up and columns from 0 right finds it.
    bool plus_proche(int32_t c0, int32_t r0, int32_t& c, int32_t& r) const {
        if (total_ <= 0) return false;
        int64_t meilleur = INT64_MAX;
        bool trouve = false;
        auto essayer = [&](int32_t x, int32_t rang) {
            const int64_t dx = x - c0, dy = rang - r0;
            const int64_t d = dx * dx + dy * dy;
            if (!trouve || d < meilleur || (d == meilleur && (rang < r || (rang == r && x < c)))) {
                meilleur = d;
                c = x;
                r = rang;
                trouve = true;
            }
        };
        for (int32_t ecart = 0;; ++ecart) {
            const int64_t e2 = static_cast<int64_t>(ecart) * ecart;
            if (trouve && e2 > meilleur) break;
            const int32_t bas = r0 - ecart, haut = r0 + ecart;
            if (bas < 0 && haut >= h_) break;
            for (int32_t rang : {bas, haut}) {
                if (rang < 0 || rang >= h_ || parRang_[rang] == 0) continue;
                // Outward from the column, both sides, while a nearer cell may remain.
                for (int32_t dx = 0;; ++dx) {
                    if (trouve && e2 + static_cast<int64_t>(dx) * dx > meilleur) break;
                    const int32_t gauche = c0 - dx, droite = c0 + dx;
                    if (gauche < 0 && droite >= w_) break;
                    if (gauche >= 0 && gauche < w_ && g_[static_cast<size_t>(gauche) * h_ + rang])
                        essayer(gauche, rang);
                    if (droite != gauche && droite >= 0 && droite < w_ &&
                        g_[static_cast<size_t>(droite) * h_ + rang])
                        essayer(droite, rang);
                }
                if (bas == haut) break;
            }
        }
        return trouve;
    }

private:
    const uint8_t* g_;
    int32_t w_, h_;
    std::vector<int32_t> parRang_;
    int64_t total_ = 0;
};

}  // namespace

void Importateur::TracerFibreNeutre(QImage image, int32_t X, int32_t largeur, int32_t hauteur,
                                    const SelectionPixels& selection, float RF) {
    (void)X;
    m_Segments.Vider();
    m_Limite = PointsMax;
    if (image.isNull() || image.width() == 0 || image.height() == 0) return;
    if (!taille_tracable(image.width(), image.height(), largeur, hauteur)) return;
    const QImage pixels = pixels24(image);
    image = QImage();
    const int32_t w = pixels.width(), h = pixels.height();
    std::unique_ptr<uint8_t[]> grille(
        pixels.isNull() ? nullptr : new (std::nothrow) uint8_t[static_cast<size_t>(w) * h]());
    if (!grille) {
        suite::host().message_box(kMemoireInsuffisante, suite::MsgButtons::Ok);
        return;
    }
    for (int32_t y = 0; y < h; ++y) {
        const uchar* ligne = pixels.constScanLine(y);
        for (int32_t x = 0; x < w; ++x)
            if (selection.selectionne(ligne[3 * x], ligne[3 * x + 1], ligne[3 * x + 2]))
                grille[static_cast<size_t>(x) * h + (h - 1 - y)] = 1;
    }
    Amincir(grille.get(), w, h);

    uint8_t* g = grille.get();
    auto cel = [&](int32_t c, int32_t r) -> uint8_t& { return g[static_cast<size_t>(c) * h + r]; };
    CellulesRestantes restantes(g, w, h);
    auto effacer = [&](int32_t c, int32_t r) {
        if (cel(c, r)) {
            cel(c, r) = 0;
            restantes.Retirer(c, r);
        }
    };
    int32_t c = 0, r = 0;
    int32_t nc = 0, nr = 0;
    while (m_Limite > 0 && restantes.plus_proche(c, r, nc, nr)) {
        c = nc;
        r = nr;
        Ajouter(c, r, 0, 1, 0, 255);
        int32_t dc = 0, dr = 0;
        for (;;) {
            effacer(c, r);
            const int32_t ac = c + dc, ar = r + dr;
            if ((dc != 0 || dr != 0) && ac >= 0 && ac < w && ar >= 0 && ar < h && cel(ac, ar)) {
                c = ac;
                r = ar;
                Ajouter(c, r, 0, 0, 0, 255);
                continue;
            }
            bool voisin = false;
            int32_t vc = 0, vr = 0;
            for (int32_t ddc = -1; ddc <= 1; ++ddc) {
                for (int32_t ddr = -1; ddr <= 1; ++ddr) {
                    const int32_t xc = c + ddc, xr = r + ddr;
                    if (xc < 0 || xc >= w || xr < 0 || xr >= h || !cel(xc, xr)) continue;
                    voisin = true;
                    vc = ddc;
                    vr = ddr;
                    break;
                }
            }
            if (!voisin) break;
            dc = vc;
            dr = vr;
            c += dc;
            r += dr;
            Ajouter(c, r, 0, 0, 0, 255);
        }
    }
    grille.reset();

    const float fx = static_cast<float>(largeur) / static_cast<float>(w);
    const float fy = static_cast<float>(hauteur) / static_cast<float>(h);
    echelonner(fx, fy);
    espacer(RF);
    Simplifier(std::min(fx, fy));
}

int32_t Importateur::VectoriserImage(float RV, float RF, float X) {
    if (RV < 0.01f || RV > 1.0f || !(RV == RV)) RV = 0.1f;
    const std::filesystem::path dossier = DossierHote.empty() ? suite::program_dir() : DossierHote;
    const std::filesystem::path chemins[] = {
        suite::resolve_case_insensitive(dossier / "quelmar_import.bmp"),
        ImageSecours.empty() ? suite::from_windows("C:\\quelmar_import.bmp") : ImageSecours};
    // X millimetres high, proportionally wide, in whole millimetres.
    auto largeur_de = [&](int64_t w, int64_t h) {
        return tronquer(static_cast<float>(w) / (static_cast<float>(h) / X));
    };
    QImage image;
    for (const std::filesystem::path& chemin : chemins) {
        // What the header announces is checked before the pixels are decoded.
        const QSize taille = taille_image(chemin.string());
        if (!taille.isEmpty() &&
            !taille_tracable(taille.width(), taille.height(),
                             largeur_de(taille.width(), taille.height()), tronquer(X))) {
            m_Segments.Vider();
            return m_Segments.Nombre;
        }
        image = lire_image(chemin.string());
        if (image.width() != 0) break;
    }
    const int32_t w = image.width(), h = image.height();
    SelectionPixels s;
    s.contraste = true;
    s.gris = false;
    s.min = 0;
    s.max = 900;
    TracerContours(std::move(image), largeur_de(w, h), tronquer(X), s, RV, RF);
    return m_Segments.Nombre;
}
