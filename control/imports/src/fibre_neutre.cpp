// Centre lines: the chosen pixels thinned to strokes one pixel wide, followed from the
// nearest end.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include <suite/host.hpp>

#include "mervelt/importateur.hpp"
#include "trace_interne.hpp"

namespace {

// The image as 24-bit pixels; a null image when it has none or is too large to trace.
QImage pixels24(const QImage& image) {
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace

// Thins the set cells of a column-major grid in place to strokes one cell wide; cell (x, r) sits
// at x * h + r. Each pass runs four sub-passes, one for each side in kCotes. In a sub-pass a cell
// is removed when its neighbour on that side is clear, it has at least two set neighbours, and no
// pattern in coupe holds for it. Passes repeat until one removes nothing. Border cells are never
// examined, and a grid narrower or shorter than 3 cells is left as it is.
void Amincir(uint8_t* grille, int32_t w, int32_t h) {
    if (!grille || w < 3 || h < 3) return;
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    auto cel = [&](int32_t x, int32_t r) -> int { return grille[static_cast<size_t>(x) * h + r]; };
    // Only cells beside a clear cell can ever be examined: keep those in a list, so that
    // each pass costs the strokes' edges rather than the whole picture.
    std::vector<uint8_t> dansListe;
    std::vector<int64_t> bord, suivant, retirer;
    try {
        // If allocation fails, a message is shown and the grid is left unthinned.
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
        // A cell whose four side neighbours are all set has no clear side to test, so it stays out
        // of the list until one of those neighbours is removed.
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
                // A cell with fewer than two set neighbours is an end or an isolated point;
                // keeping it stops strokes from shrinking away.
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
            // The next list is rebuilt from the surviving listed cells and the neighbours of
            // removed cells, the only cells whose clear sides can have changed. dansListe is
            // cleared first so that each cell is noted once.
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
    // Set cells are counted per row and in total once. Retirer must then be called for every cell
    // cleared in the grid, so that the counts keep matching it.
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
        // Rows are searched outward from r0 (gap 0, 1, ...), skipping rows without set cells. The
        // search stops once the squared row gap alone exceeds the best distance found, or once
        // both rows fall outside the grid.
        for (int32_t ecart = 0;; ++ecart) {
            const int64_t e2 = static_cast<int64_t>(ecart) * ecart;
            if (trouve && e2 > meilleur) break;
            const int32_t bas = r0 - ecart, haut = r0 + ecart;
            if (bas < 0 && haut >= h_) break;
            for (int32_t rang : {bas, haut}) {
                if (rang < 0 || rang >= h_ || parRang_[rang] == 0) continue;
                // Outward from the column, both sides, while a nearer cell may remain.
                for (int32_t dx = 0;; ++dx) {
                    // Within a row, columns are scanned outward from c0 until the column gap can
                    // no longer beat the best distance found.
                    if (trouve && e2 + static_cast<int64_t>(dx) * dx > meilleur) break;
                    const int32_t gauche = c0 - dx, droite = c0 + dx;
                    if (gauche < 0 && droite >= w_) break;
                    if (gauche >= 0 && gauche < w_ && g_[static_cast<size_t>(gauche) * h_ + rang])
                        essayer(gauche, rang);
                    // At dx = 0 both sides are c0, so the cell is tried only once.
                    if (droite != gauche && droite >= 0 && droite < w_ &&
                        g_[static_cast<size_t>(droite) * h_ + rang])
                        essayer(droite, rang);
                }
                // At gap 0 both rows are r0, so the second row is skipped.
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

// Traces the selected pixels as centre lines. It builds a grid whose row 0 is the image's bottom
// line and thins it. It then follows strokes, starting each one at the remaining cell nearest the
// end of the previous stroke. Points go through Ajouter while m_Limite is positive; the result is
// then scaled from grid cells to largeur x hauteur, respaced by RF and simplified.
void Importateur::TracerFibreNeutre(QImage image, int32_t X, int32_t largeur, int32_t hauteur,
                                    const SelectionPixels& selection, float RF) {
    (void)X;
    m_Segments.Vider();
    m_Limite = PointsMax;
    if (image.isNull() || image.width() == 0 || image.height() == 0) return;
    if (!taille_tracable(image.width(), image.height(), largeur, hauteur)) return;
    const QImage pixels = pixels24(image);
    // The parameter's pixels are released once they are converted.
    image = QImage();
    const int32_t w = pixels.width(), h = pixels.height();
    std::unique_ptr<uint8_t[]> grille(
        pixels.isNull() ? nullptr : new (std::nothrow) uint8_t[static_cast<size_t>(w) * h]());
    if (!grille) {
        suite::host().message_box(trace::kMemoireInsuffisante, suite::MsgButtons::Ok);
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
    // The first search starts from cell (0, 0).
    while (m_Limite > 0 && restantes.plus_proche(c, r, nc, nr)) {
        c = nc;
        r = nr;
        Ajouter(c, r, 0, 1, 0, 255);
        int32_t dc = 0, dr = 0;
        for (;;) {
            effacer(c, r);
            const int32_t ac = c + dc, ar = r + dr;
            // The stroke keeps its direction while the next cell that way is set, which skips the
            // neighbour scan on straight runs.
            if ((dc != 0 || dr != 0) && ac >= 0 && ac < w && ar >= 0 && ar < h && cel(ac, ar)) {
                c = ac;
                r = ar;
                Ajouter(c, r, 0, 0, 0, 255);
                continue;
            }
            bool voisin = false;
            int32_t vc = 0, vr = 0;
            // break ends only the inner loop, so the neighbour chosen is the one with the lowest
            // dr within the highest dc that has any.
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
            // Without a set neighbour the stroke ends, and the outer loop moves on to the nearest
            // remaining cell.
            if (!voisin) break;
            dc = vc;
            dr = vr;
            c += dc;
            r += dr;
            Ajouter(c, r, 0, 0, 0, 255);
        }
    }
    grille.reset();

    // Converts grid cells to output units: an image 200 pixels wide with largeur 100 gives fx =
    // 0.5. Simplifier receives the smaller of the two factors.
    const float fx = static_cast<float>(largeur) / static_cast<float>(w);
    const float fy = static_cast<float>(hauteur) / static_cast<float>(h);
    echelonner(fx, fy);
    espacer(RF);
    Simplifier(std::min(fx, fy));
}
