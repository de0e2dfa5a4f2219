// Raster images into polylines: outlines through potrace, centre lines by thinning.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <suite/forms/controls.hpp>
#include <suite/forms/form.hpp>
#include <suite/host.hpp>
#include <suite/paths.hpp>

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

constexpr const char* kTropDetaillee =
    "Image trop détaillée pour être vectorisée : réduisez sa taille ou ses détails.";

// Pixel edges between a traced and an untraced pixel (the picture's border counts as
// untraced): the length of all the outlines potrace would follow, and four times at
// least their count. Stops counting past `limite`.
int64_t longueur_contours(const potrace_word* carte, int w, int h, int dy, int64_t limite) {
    constexpr int kBits = static_cast<int>(sizeof(potrace_word) * CHAR_BIT);
    auto pixel = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        return ((carte[static_cast<size_t>(y) * dy + x / kBits] >> (kBits - 1 - x % kBits)) & 1) !=
               0;
    };
    int64_t n = 0;
    for (int y = 0; y < h && n <= limite; ++y)
        for (int x = 0; x < w; ++x) {
            const bool p = pixel(x, y);
            n += p != pixel(x - 1, y);
            n += p != pixel(x, y - 1);
            if (x == w - 1) n += p;
            if (y == h - 1) n += p;
        }
    return n;
}

// The work potrace will do on the outlines of a bitmap, measured before it runs. Its time
// on a path grows with the corners it meets within the straight stretch that starts at
// each point: a staircase, or the one-pixel wiggle of a checkerboard's rows, is one long
// "straight" line made of corners and costs the square of its length, where a curve or a
// right-angled outline costs little. The paths are found as potrace finds them (from the
// top row down, the inside of each path inverted once it is found, ambiguous turns to the
// right, specks of two pixels or less left out), and each point's straight stretch is
// bounded from above: it ends where all four directions have occurred, or where a run of
// two steps along one axis meets a run of three along the other (no line passes within
// half a pixel of both). The result is the corners counted so, plus one per point; the
// count stops past `limite`.
//
// `arbre` receives the work of nesting the paths into a tree: potrace compares each path
// with the paths found after it that start within its rows, so a picture of many shapes
// side by side in the same rows (thin stripes across a wide picture) costs the square of
// their number however short their outlines are.
int64_t travail_contours(const potrace_word* carte, int w, int h, int dy, int64_t limite,
                         int64_t& arbre) {
    constexpr int kBits = static_cast<int>(sizeof(potrace_word) * CHAR_BIT);
    std::vector<potrace_word> b(carte, carte + static_cast<size_t>(dy) * h);
    auto mot = [&](int x, int y) -> potrace_word& {
        return b[static_cast<size_t>(y) * dy + x / kBits];
    };
    auto pixel = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        return ((mot(x, y) >> (kBits - 1 - x % kBits)) & 1) != 0;
    };
    struct Sommet {
        int x, y;
    };
    std::vector<Sommet> pt;
    std::vector<uint8_t> d;      // direction of step s, from pt[s] to pt[s + 1], twice round
    std::vector<int64_t> coins;  // corners at the vertices before s
    int64_t total = 0;
    arbre = 0;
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

        // Its outline, from the pixel's top left corner going down.
        pt.clear();
        int px = x, py = y + 1, dx = 0, dyr = -1;
        int64_t aire = 0;
        do {
            pt.push_back({px, py});
            px += dx;
            py += dyr;
            aire += static_cast<int64_t>(px) * dyr;
            if (px == x && py == y + 1) break;
            const bool c = pixel(px + (dx + dyr - 1) / 2, py + (dyr - dx - 1) / 2);
            const bool e = pixel(px + (dx - dyr - 1) / 2, py + (dyr + dx - 1) / 2);
            const int t = dx;
            if (c) {  // a right turn, the ambiguous ones included
                dx = dyr;
                dyr = -t;
            } else if (!e) {  // a left turn
                dx = -dyr;
                dyr = t;
            }
        } while (true);

        // The inside inverted, so that what it holds is found as paths of its own.
        const int xa = pt[0].x - pt[0].x % kBits;
        int y1 = pt.back().y;
        for (const Sommet& p : pt) {
            if (p.y == y1) continue;
            const int ligne = std::min(p.y, y1), xhaut = p.x - p.x % kBits, xbas = p.x % kBits;
            for (int i = std::min(xhaut, xa); i < std::max(xhaut, xa); i += kBits)
                mot(i, ligne) ^= ~potrace_word(0);
            if (xbas) mot(xhaut, ligne) ^= ~potrace_word(0) << (kBits - xbas);
            y1 = p.y;
        }
        if (std::llabs(aire) <= 2) continue;  // a speck potrace leaves out
        departs.push_back(pt[0].y);
        bas.push_back(std::min_element(pt.begin(), pt.end(), [](const Sommet& a, const Sommet& b) {
                          return a.y < b.y;
                      })->y);

        const int64_t n = static_cast<int64_t>(pt.size());
        d.resize(static_cast<size_t>(2 * n));
        coins.assign(static_cast<size_t>(2 * n + 1), 0);
        for (int64_t s = 0; s < 2 * n; ++s) {
            const Sommet& a = pt[static_cast<size_t>(s % n)];
            const Sommet& z = pt[static_cast<size_t>((s + 1) % n)];
            d[static_cast<size_t>(s)] =
                static_cast<uint8_t>((3 + 3 * (z.x - a.x) + (z.y - a.y)) / 2);
            coins[static_cast<size_t>(s + 1)] =
                coins[static_cast<size_t>(s)] +
                (s > 0 && d[static_cast<size_t>(s)] != d[static_cast<size_t>(s - 1)]);
        }
        auto D = [&](int64_t s) { return d[static_cast<size_t>(s)]; };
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
        int64_t j = 0;
        for (int64_t i = 0; i < n; ++i) {
            if (j < i) j = i;
            while (j - i < n) {
                const int dj = D(j);
                if (compte[dj]++ == 0) ++directions;
                runs(j, i, +1);
                if (directions < 4 && !((x2 && y3) || (x3 && y2))) {
                    ++j;
                    continue;
                }
                runs(j, i, -1);
                if (--compte[dj] == 0) --directions;
                break;
            }
            total += 1 + coins[static_cast<size_t>(std::max(j, i + 1))] -
                     coins[static_cast<size_t>(i + 1)];
            if (total > limite) return total;
            if (j > i) {
                if (--compte[D(i)] == 0) --directions;
                if (i + 1 < j && deux(i)) (selon_x(i) ? x2 : y2) -= 1;
                if (i + 2 < j && trois(i)) (selon_x(i) ? x3 : y3) -= 1;
            }
        }
    }
    // The paths are found from the top row down: those after path i that start above its
    // lowest row come right after it, up to the first that does not.
    for (size_t i = 0; i < departs.size(); ++i) {
        const auto fin = std::lower_bound(departs.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                          departs.end(), bas[i], std::greater<int>());
        arbre += fin - departs.begin() - static_cast<std::ptrdiff_t>(i) - 1;
    }
    return total;
}

// One traced path as potrace gives it.
struct CheminTrace {
    int signe = '+';
    std::vector<int> tags;
    std::vector<potrace_dpoint_t> points;  // three per segment
};

enum class Issue { Trace, Echec, Annule };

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

void Progression(double avancement, void* donnees) {
    const char message = 'P';
    const int fd = *static_cast<int*>(donnees);
    ecrire_tout(fd, &message, 1);
    ecrire_tout(fd, &avancement, sizeof avancement);
}

// The child's side: traces, then writes 'R', the path count and each path.
[[noreturn]] void tracer_enfant(int fd, potrace_param_t* parametres,
                                const potrace_bitmap_t* bitmap) {
    parametres->progress.callback = Progression;
    parametres->progress.data = &fd;
    parametres->progress.epsilon = 0.01;
    potrace_state_t* etat = potrace_trace(parametres, bitmap);
    const char message = 'R';
    ecrire_tout(fd, &message, 1);
    int64_t nombre = -1;
    if (etat && etat->status == POTRACE_STATUS_OK) {
        nombre = 0;
        for (const potrace_path_t* p = etat->plist; p; p = p->next) ++nombre;
    }
    ecrire_tout(fd, &nombre, sizeof nombre);
    for (const potrace_path_t* p = nombre > 0 ? etat->plist : nullptr; p; p = p->next) {
        const int32_t entete[2] = {p->sign, p->curve.n};
        ecrire_tout(fd, entete, sizeof entete);
        ecrire_tout(fd, p->curve.tag, sizeof(int) * static_cast<size_t>(std::max(p->curve.n, 0)));
        ecrire_tout(fd, p->curve.c,
                    sizeof(potrace_dpoint_t) * 3 * static_cast<size_t>(std::max(p->curve.n, 0)));
    }
    ::_exit(0);
}

// Reads the child's paths from what it wrote after 'R'; false when the data is short.
bool lire_chemins(const std::string& d, size_t pos, std::vector<CheminTrace>& chemins) {
    auto lire = [&](void* v, size_t taille) {
        if (d.size() - pos < taille) return false;
        std::memcpy(v, d.data() + pos, taille);
        pos += taille;
        return true;
    };
    int64_t nombre = 0;
    if (!lire(&nombre, sizeof nombre) || nombre < 0) return false;
    for (int64_t k = 0; k < nombre; ++k) {
        int32_t entete[2];
        if (!lire(entete, sizeof entete) || entete[1] < 0) return false;
        CheminTrace c;
        c.signe = entete[0];
        c.tags.resize(static_cast<size_t>(entete[1]));
        c.points.resize(3 * static_cast<size_t>(entete[1]));
        if (!lire(c.tags.data(), sizeof(int) * c.tags.size()) ||
            !lire(c.points.data(), sizeof(potrace_dpoint_t) * c.points.size()))
            return false;
        chemins.push_back(std::move(c));
    }
    return true;
}

// potrace runs in a child process while a small window shows its progress: the user
// can stop it at any moment (potrace itself has no way to stop), and whatever it
// allocated goes with the child.
Issue tracer_en_fond(potrace_param_t* parametres, const potrace_bitmap_t* bitmap,
                     std::vector<CheminTrace>& chemins) {
    int tube[2];
    if (::pipe(tube) != 0) return Issue::Echec;
    const pid_t enfant = ::fork();
    if (enfant < 0) {
        ::close(tube[0]);
        ::close(tube[1]);
        return Issue::Echec;
    }
    if (enfant == 0) {
        ::close(tube[0]);
        tracer_enfant(tube[1], parametres, bitmap);
    }
    ::close(tube[1]);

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

    std::string recu;
    size_t lu = 0;  // progress messages consumed
    bool resultat = false, fin = false;
    while (!fin && !annule) {
        pollfd attente{tube[0], POLLIN, 0};
        if (::poll(&attente, 1, 50) > 0) {
            char tampon[65536];
            const ssize_t n = ::read(tube[0], tampon, sizeof tampon);
            if (n > 0)
                recu.append(tampon, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                fin = true;
        }
        while (!resultat && lu < recu.size()) {
            if (recu[lu] == 'R') {
                resultat = true;
                ++lu;
            } else if (recu.size() - lu >= 1 + sizeof(double)) {
                double avancement = 0;
                std::memcpy(&avancement, recu.data() + lu + 1, sizeof avancement);
                lu += 1 + sizeof(double);
                if (avancement >= 0 && avancement <= 1)
                    barre.set_value(static_cast<float>(avancement * 100));
            } else {
                break;
            }
        }
        suite::host().pump_events();
    }
    if (annule) ::kill(enfant, SIGKILL);
    ::close(tube[0]);
    int etat = 0;
    while (::waitpid(enfant, &etat, 0) < 0 && errno == EINTR) {}
    fenetre.unload();
    if (annule) return Issue::Annule;
    if (!resultat || !WIFEXITED(etat) || WEXITSTATUS(etat) != 0 ||
        !lire_chemins(recu, lu, chemins)) {
        chemins.clear();
        return Issue::Echec;
    }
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
    const QImage pixels = pixels24(image);
    image = QImage();
    if (pixels.isNull()) {
        suite::host().message_box(kMemoireInsuffisante, suite::MsgButtons::Ok);
        return;
    }
    const int w = pixels.width(), h = pixels.height();
    // potrace's words are the machine's own: the leftmost pixel in the most significant bit.
    constexpr int kBits = static_cast<int>(sizeof(potrace_word) * CHAR_BIT);
    const int dy = (w + kBits - 1) / kBits;
    std::unique_ptr<potrace_word[]> carte(new (std::nothrow)
                                              potrace_word[static_cast<size_t>(dy) * h]());
    if (!carte) {
        suite::host().message_box(kMemoireInsuffisante, suite::MsgButtons::Ok);
        return;
    }
    potrace_bitmap_t bitmap{w, h, dy, carte.get()};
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

    for (int y = 0; y < h; ++y) {
        const uchar* ligne = pixels.constScanLine(y);
        potrace_word* rang = carte.get() + static_cast<size_t>(h - 1 - y) * dy;
        for (int x = 0; x < w; ++x) {
            if (selection.selectionne(ligne[3 * x], ligne[3 * x + 1], ligne[3 * x + 2]))
                rang[x / kBits] |= potrace_word(1) << (kBits - 1 - x % kBits);
        }
    }

    // potrace's time grows with the length of the outlines, sharply on speckled or
    // dithered pictures: past this length the picture is refused before any tracing.
    int64_t arbre = 0;
    if (longueur_contours(carte.get(), w, h, dy, ContoursMax) > ContoursMax ||
        travail_contours(carte.get(), w, h, dy, TravailMax, arbre) > TravailMax ||
        arbre > ArbreMax) {
        potrace_param_free(parametres);
        suite::host().message_box(kTropDetaillee, suite::MsgButtons::Ok);
        return;
    }
    std::vector<CheminTrace> chemins;
    const Issue issue = tracer_en_fond(parametres, &bitmap, chemins);
    if (issue == Issue::Trace) {
        for (const CheminTrace& p : chemins) {
            m_ContourExterieur = p.signe == '+';
            const int n = static_cast<int>(p.tags.size());
            if (n < 1) continue;
            const potrace_dpoint_t debut = p.points[3 * static_cast<size_t>(n - 1) + 2];
            AjouterPointContour(1, static_cast<float>(debut.x), static_cast<float>(debut.y));
            potrace_dpoint_t precedent = debut;
            for (int i = 0; i < n; ++i) {
                const potrace_dpoint_t* s = &p.points[3 * static_cast<size_t>(i)];
                if (p.tags[static_cast<size_t>(i)] == POTRACE_CORNER) {
                    AjouterPointContour(0, static_cast<float>(s[1].x), static_cast<float>(s[1].y));
                    AjouterPointContour(0, static_cast<float>(s[2].x), static_cast<float>(s[2].y));
                } else if (p.tags[static_cast<size_t>(i)] == POTRACE_CURVETO) {
                    AjouterCourbeBezier(static_cast<float>(s[0].x), static_cast<float>(s[0].y),
                                        static_cast<float>(s[1].x), static_cast<float>(s[1].y),
                                        static_cast<float>(s[2].x), static_cast<float>(s[2].y), RV,
                                        static_cast<float>(precedent.x),
                                        static_cast<float>(precedent.y));
                }
                precedent = s[2];
            }
            AjouterPointContour(0, static_cast<float>(debut.x), static_cast<float>(debut.y));
        }
    }
    potrace_param_free(parametres);
    carte.reset();

    echelonner(static_cast<float>(largeur) / static_cast<float>(w),
               static_cast<float>(hauteur) / static_cast<float>(h));
    espacer(RF);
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
