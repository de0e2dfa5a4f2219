// The two renderers: polylines in grey levels by height, and triangles filled with
// a wood-coloured height ramp, both seen from above into a picture of twice the
// thumbnail size.
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "vignette.hpp"

namespace vakor {

namespace {

struct Cadre : Etendue {
    float s = 0;
    int offX = 3, offY = 3;
};

bool Fini(const PointVignette& p) {
    return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z);
}

// The scale and the offsets that centre the narrow axis, from the extent of the points.
Cadre cadrer(const Etendue& e, int W, int H) {
    Cadre r;
    static_cast<Etendue&>(r) = e;
    const float sx = static_cast<float>(W - 6) / (r.maxX - r.minX);
    const float sy = static_cast<float>(H - 6) / (r.maxY - r.minY);
    const bool parX = sx < sy;
    r.s = parX ? sx : sy;
    auto centre = [&](int taille, float etendue, float s) {
        const float o = (static_cast<float>(taille - 6) - etendue * s) / 2.0f + 3.0f;
        return std::isfinite(o) ? std::max(3, static_cast<int>(std::clamp(o, -1e6f, 1e6f))) : 3;
    };
    if (!std::isfinite(r.s) || r.s < 0) {
        // A single point (or none): no scale, the point sits in the middle.
        r.s = 0;
        r.offX = centre(W, 0, 0);
        r.offY = centre(H, 0, 0);
    } else if (parX) {
        r.offY = centre(H, r.maxY - r.minY, r.s);
    } else {
        r.offX = centre(W, r.maxX - r.minX, r.s);
    }
    return r;
}

// The extent of the list, with the points it did not keep.
Cadre cadrer(const CCheminVignette& c, int W, int H) {
    Etendue e = c.EtendueEcartes;
    for (int32_t i = 0; i < c.Nombre; ++i) e.Ajouter(c.Points[i]);
    return cadrer(e, W, H);
}

// Device coordinates stay in a range the integer conversion and the painter hold.
bool Entier(double v, int& r) {
    if (!std::isfinite(v)) return false;
    r = static_cast<int>(std::clamp(v, -1e7, 1e7));
    return true;
}

std::optional<QImage> Image(int W, int H) {
    if (W < 1 || H < 1) return std::nullopt;
    QImage image(W, H, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::white);
    return image;
}

// Code built for the baseline instruction set runs at half speed while a routine of a library
// (Qt's picture fill, for one) has left the upper halves of the wide vector registers in use;
// clearing them costs nothing.
void liberer_registres_larges() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("avx")) __asm__ volatile("vzeroupper");
#endif
}

// Triangles filled by sampling at a third of a pixel, highest level kept. One fill per
// picture, fed the triangles in one go (the point list) or slice by slice (a binary STL file).
class Remplissage {
public:
    Remplissage(QImage& image, const Cadre& k, BudgetExtraction& budget)
        : budget_(budget),
          pixels_(image.bits()),
          parLigne_(image.bytesPerLine()),
          W_(image.width()),
          H_(image.height()),
          du_(std::max(0.001, (double(k.maxX) - k.minX) / W_ / 3.0)),
          dv_(std::max(0.001, (double(k.maxY) - k.minY) / H_ / 3.0)),
          dz_(double(k.maxZ) - k.minZ),
          k_(k) {
        for (int L = 0; L <= 128; ++L)
            couleurs_[L] = qRgb(121 + L * 122 / 128, 93 + L * 92 / 128, 37 + L * 38 / 128);
        epuise_ = budget_.epuise();
    }

    // `sommets(t, c)` gives triangle t's corners as x0 y0 z0 x1 y1 z1 x2 y2 z2. False once the
    // budget is spent: the picture keeps what is drawn. Each triangle and each column of its
    // samples is charged before it is drawn, and not drawn when the work left cannot pay it.
    template <class Sommets>
    bool Triangles(int64_t nombre, Sommets sommets) {
        if (epuise_) return false;
        int64_t reste = budget_.reste();
        const int64_t avant = reste;
        const bool fini = Triangles(nombre, sommets, reste);
        budget_.depenser(avant - reste);
        return fini;
    }

private:
    template <class Sommets>
    bool Triangles(int64_t nombre, Sommets sommets, int64_t& reste) {
        liberer_registres_larges();
        // Everything the loops read is a local: the pixel stores could otherwise alias it.
        uchar* const pixels = pixels_;
        const qsizetype parLigne = parLigne_;
        const int W = W_, H = H_;
        const double du = du_, dv = dv_, dz = dz_;
        const double minX = k_.minX, minY = k_.minY, minZ = k_.minZ, s = k_.s, offX = k_.offX,
                     offY = k_.offY;
        // Samples per triangle side: the bounds hold every triangle, so a side never needs
        // more than the picture's samples (plus the closing one).
        const int64_t maxU = 3 * int64_t(W) + 3, maxV = 3 * int64_t(H) + 3;
        // The clock is read every few hundred steps: its tick is a millisecond anyway.
        uint32_t pas = pas_;
        const BudgetExtraction& budget = budget_;
        auto epuise = [&pas, &budget, &reste](int64_t cout) {
            reste -= cout;
            return reste < 0 || ((++pas & 255) == 0 && budget.temps_epuise());
        };
        float c[9];
        for (int64_t t = 0; t < nombre; ++t) {
            if (epuise(Couts::Triangle)) return Epuise(pas);
            sommets(t, c);
            bool fini = true;
            for (float v : c) fini &= std::isfinite(v);
            if (!fini) continue;
            const double x0 = c[0], y0 = c[1], z0 = c[2], x1 = c[3], y1 = c[4], z1 = c[5],
                         x2 = c[6], y2 = c[7], z2 = c[8];
            const double D = (x0 - x2) * (y1 - y2) - (x2 - x1) * (y2 - y0);
            if (D == 0.0 || !std::isfinite(D))
                continue;  // a triangle without area covers no sample
            const bool positif = D > 0;
            const double xa = std::min({x0, x1, x2}), xb = std::max({x0, x1, x2});
            const double ya = std::min({y0, y1, y2}), yb = std::max({y0, y1, y2});
            const int64_t nu =
                std::min<int64_t>(static_cast<int64_t>((xb + du - xa) / du) + 1, maxU);
            const int64_t nv =
                std::min<int64_t>(static_cast<int64_t>((yb + dv - ya) / dv) + 1, maxV);
            for (int64_t iu = 0; iu < nu; ++iu) {
                if (epuise(Couts::Colonne + nv * Couts::Echantillon)) return Epuise(pas);
                const double x = xa + iu * du;
                // What depends on the column alone is computed once for it, with the same
                // operations.
                const double fx = (x - minX) * s + offX;
                if (!(fx >= 0 && fx < W)) continue;
                const int px = static_cast<int>(fx);
                const double b0 = (x - x2) * (y1 - y2), b1 = (x - x2) * (y2 - y0);
                for (int64_t iv = 0; iv < nv; ++iv) {
                    const double y = ya + iv * dv;
                    // The signs of w0 and w1 are known before dividing: quotients of these
                    // finite values never underflow to a zero of the other sign.
                    const double e0 = (y - y2) * (x2 - x1) + b0;
                    if (!(e0 == 0 || (e0 > 0) == positif)) continue;
                    const double e1 = (y - y2) * (x0 - x2) + b1;
                    if (!(e1 == 0 || (e1 > 0) == positif)) continue;
                    const double w0 = e0 / D, w1 = e1 / D;
                    const double w2 = 1 - w0 - w1;
                    if (!(w2 >= 0)) continue;
                    const double fy = (y - minY) * s + offY;
                    if (!(fy >= 0 && fy < H)) continue;
                    const int py = static_cast<int>(fy);
                    // A model without relief is drawn in the lowest colour.
                    int L = 0;
                    if (dz > 0) {
                        const double n = (w1 * z1 + w0 * z0 + w2 * z2 - minZ) * 128.0 / dz;
                        L = std::isfinite(n) ? std::clamp(static_cast<int>(n), 0, 128) : 0;
                    }
                    QRgb* ligne = reinterpret_cast<QRgb*>(pixels + (H - 1 - py) * parLigne);
                    const QRgb ancien = ligne[px];
                    if (qBlue(ancien) == 255 || (qRed(ancien) - 121) * 128 / 122 < L)
                        ligne[px] = couleurs_[L];
                }
            }
        }
        pas_ = pas;
        return true;
    }

    bool Epuise(uint32_t pas) {
        pas_ = pas;
        epuise_ = true;
        return false;
    }

    BudgetExtraction& budget_;
    uchar* pixels_;
    qsizetype parLigne_;
    int W_, H_;
    double du_, dv_, dz_;
    Cadre k_;
    QRgb couleurs_[129];
    uint32_t pas_ = 0;
    bool epuise_ = false;
};

}  // namespace

// The painter's steps in fixed point (26.6 for the ends, 16.16 along the line), the half pixel
// its square ends add at both ends, the pixels of the major axis from the rounded start up to the
// rounded end.
void tracer_ligne(uchar* pixels, qsizetype parLigne, int W, int H, QPoint a, QPoint b,
                  QRgb couleur) {
    if (a == b) return;
    // Along the major axis (u), the minor one (v) moves by a fixed step; a tie is horizontal.
    const bool vertical = std::abs(b.x() - a.x()) < std::abs(b.y() - a.y());
    int u1 = (vertical ? a.y() : a.x()) * 64, v1 = (vertical ? a.x() : a.y()) * 64;
    int u2 = (vertical ? b.y() : b.x()) * 64, v2 = (vertical ? b.x() : b.y()) * 64;
    if (u1 > u2) std::swap(u1, u2), std::swap(v1, v2);
    const int pas = static_cast<int>(int64_t(v2 - v1) * 65536 / (u2 - u1));  // 16.16
    int v = v1 * 1024 - (pas >> 1);
    u1 -= 32, u2 += 32;
    int u = (u1 + 32) >> 6;
    const int fin = (u2 + 32) >> 6;
    v += int(int64_t(u * 64 + (pas > 0 ? 32 : 0) - u1) * pas >> 6);
    for (; u < fin; ++u, v += pas) {
        const int x = vertical ? v >> 16 : u, y = vertical ? u : v >> 16;
        if (x >= 0 && x < W && y >= 0 && y < H)
            reinterpret_cast<QRgb*>(pixels + y * parLigne)[x] = couleur;
    }
}

Trame::Trame(const Etendue& e, int W, int H_) : H(H_) {
    const Cadre k = cadrer(e, W, H_);
    E = k;
    S = k.s;
    DecalageX = k.offX;
    DecalageY = k.offY;
    Plan = k.minZ == k.maxZ;
}

bool Trame::placer(const PointVignette& p, int& x, int& y, int& niveau) const {
    if (!Fini(p) || !Entier((double(p.X) - E.minX) * S + DecalageX, x) ||
        !Entier(H - (double(p.Y) - E.minY) * S - DecalageY, y))
        return false;
    niveau = 0;
    if (!Plan) {
        const float n = (p.Z - E.minZ) * 128.0f / (E.maxZ - E.minZ);
        niveau = std::isfinite(n) ? std::clamp(static_cast<int>(n), 0, 127) : 0;
    }
    return true;
}

std::optional<QImage> CVakorViewerExt::DrawPaths(bool plat) {
    const int W = 2 * TailleDemandee.cx, H = 2 * TailleDemandee.cy;
    auto image = Image(W, H);
    if (!image) return std::nullopt;
    Etendue etendue = PointsVignette.EtendueEcartes;
    for (int32_t i = 0; i < PointsVignette.Nombre; ++i) etendue.Ajouter(PointsVignette.Points[i]);
    const Trame trame(etendue, W, H);
    // Taken before the painter is: it draws into the same pixels, at once, and the points and
    // the lines inside the picture are set there directly. The painter draws only a line with an
    // end outside the picture, which it clips.
    uchar* const pixels = image->bits();
    const qsizetype parLigne = image->bytesPerLine();
    QPainter peintre(&*image);
    peintre.setRenderHint(QPainter::Antialiasing, false);
    QPen stylo(QColor(0, 0, 0));
    stylo.setWidth(1);
    auto dedans = [W, H](const QPoint& a) {
        return a.x() >= 0 && a.x() < W && a.y() >= 0 && a.y() < H;
    };
    QPoint courant;
    bool leve = true;
    // Each point and each line is charged before it is drawn, and not drawn when the work left
    // cannot pay it: what is drawn so far is kept.
    int64_t reste = Budget.reste();
    const int64_t avant = reste;
    for (int32_t i = 0; i < PointsVignette.Nombre; ++i) {
        if ((reste -= Couts::Trace) < 0 || ((i & 255) == 0 && Budget.temps_epuise())) break;
        const PointVignette& p = PointsVignette.Points[i];
        int x, y, niveau;
        if (!trame.placer(p, x, y, niveau)) {
            leve = true;  // the polyline resumes at the next drawable point
            continue;
        }
        // Lines are black in flat mode, else of the level of the point they go to.
        const int ligne = plat ? 0 : niveau;
        const QPoint q(x, y);
        // A line to the point it starts from would only cover that point, which is set below.
        if (!(p.Premier != 0 || leve || (plat && p.Z == 0.0f)) && q != courant) {
            const int64_t longueur =
                std::max(std::abs(int64_t(x) - courant.x()), std::abs(int64_t(y) - courant.y()));
            if ((reste -= Couts::Ligne + longueur * Couts::TracePixel) < 0) break;
            if (dedans(courant) && dedans(q)) {
                tracer_ligne(pixels, parLigne, W, H, courant, q, qRgb(ligne, ligne, ligne));
            } else {
                stylo.setColor(QColor(ligne, ligne, ligne));
                peintre.setPen(stylo);
                peintre.drawLine(courant, q);
            }
        }
        // The point itself keeps its own level, as a line drawn to it stops short of it.
        if (dedans(q))
            reinterpret_cast<QRgb*>(pixels + y * parLigne)[x] = qRgb(niveau, niveau, niveau);
        courant = q;
        leve = false;
    }
    Budget.depenser(avant - reste);
    peintre.end();
    return image;
}

std::optional<QImage> CVakorViewerExt::DrawTriangles() {
    const int W = 2 * TailleDemandee.cx, H = 2 * TailleDemandee.cy;
    auto image = Image(W, H);
    if (!image) return std::nullopt;
    const Cadre k = cadrer(PointsVignette, W, H);
    const PointVignette* p = PointsVignette.Points;
    Remplissage(*image, k, Budget)
        .Triangles(PointsVignette.Nombre / 3, [p](int64_t t, float(&c)[9]) {
            for (int i = 0; i < 3; ++i) {
                c[3 * i] = p[3 * t + i].X;
                c[3 * i + 1] = p[3 * t + i].Y;
                c[3 * i + 2] = p[3 * t + i].Z;
            }
        });
    return image;
}

std::optional<QImage> dessiner_triangles(SourceTriangles& source, int W, int H, bool& lu,
                                         BudgetExtraction& budget) {
    lu = false;
    const int64_t pas = source.Pas, tranche = std::max<int64_t>(1, source.Tranche);
    // The bounds first, as the reader would see the points: a spent budget or a file that
    // cannot be read here is a failed read.
    Etendue etendue;
    liberer_registres_larges();
    for (int64_t debut = 0;;) {
        const char* r = nullptr;
        const int64_t n = source.Lire(debut, tranche, r);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        // Charged a slice at a time, before it is taken in.
        budget.depenser(n * Couts::Borne);
        if (budget.epuise()) return std::nullopt;
        for (int64_t t = 0; t < n; ++t) {
            float c[9];
            if (!source.Sommets(r + t * pas, c)) continue;
            for (int i = 0; i < 3; ++i)
                etendue.Ajouter(PointVignette{c[3 * i], c[3 * i + 1], c[3 * i + 2]});
        }
        debut += n;
    }
    for (int64_t i = 0; i < source.NombreReste; ++i) {
        PointVignette s;
        std::memcpy(&s.X, source.Reste + 12 * i, 12);
        etendue.Ajouter(s);
    }
    lu = true;
    auto image = Image(W, H);
    if (!image) return std::nullopt;
    Remplissage remplissage(*image, cadrer(etendue, W, H), budget);
    for (int64_t debut = 0;;) {
        const char* r = nullptr;
        const int64_t n = source.Lire(debut, tranche, r);
        // A file cut short since its bounds were taken gives no picture.
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        if (!remplissage.Triangles(n, [&source, r, pas](int64_t t, float(&c)[9]) {
                // A triangle without corners is left out, as one that is no number is.
                if (!source.Sommets(r + t * pas, c)) c[0] = NAN;
            }))
            break;
        debut += n;
    }
    return image;
}

}  // namespace vakor
