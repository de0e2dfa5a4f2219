// The two renderers: polylines in grey levels by height, and triangles filled with
// a wood-coloured height ramp, both seen from above into a picture of twice the
// thumbnail size.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "vignette.hpp"

namespace vakor {

namespace {

struct Cadre {
    float minX = 1e8f, minY = 1e8f, minZ = 1e8f;
    float maxX = -1e8f, maxY = -1e8f, maxZ = -1e8f;
    float s = 0;
    int offX = 3, offY = 3;
};

bool Fini(const PointVignette& p) { return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z); }

// Bounds over the points (a point with a coordinate that is no finite number is
// left out of the picture), the scale and the offsets that centre the narrow axis.
Cadre Cadrer(const CCheminVignette& c, int W, int H) {
    Cadre k;
    for (int32_t i = 0; i < c.Nombre; ++i) {
        const PointVignette& p = c.Points[i];
        if (!Fini(p)) continue;
        k.minX = std::min(k.minX, p.X), k.maxX = std::max(k.maxX, p.X);
        k.minY = std::min(k.minY, p.Y), k.maxY = std::max(k.maxY, p.Y);
        k.minZ = std::min(k.minZ, p.Z), k.maxZ = std::max(k.maxZ, p.Z);
    }
    const float sx = static_cast<float>(W - 6) / (k.maxX - k.minX);
    const float sy = static_cast<float>(H - 6) / (k.maxY - k.minY);
    const bool parX = sx < sy;
    k.s = parX ? sx : sy;
    auto centre = [&](int taille, float etendue, float s) {
        const float o = (static_cast<float>(taille - 6) - etendue * s) / 2.0f + 3.0f;
        return std::isfinite(o) ? std::max(3, static_cast<int>(std::clamp(o, -1e6f, 1e6f))) : 3;
    };
    if (!std::isfinite(k.s) || k.s < 0) {
        // A single point (or none): no scale, the point sits in the middle.
        k.s = 0;
        k.offX = centre(W, 0, 0);
        k.offY = centre(H, 0, 0);
    } else if (parX) {
        k.offY = centre(H, k.maxY - k.minY, k.s);
    } else {
        k.offX = centre(W, k.maxX - k.minX, k.s);
    }
    return k;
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

}  // namespace

std::optional<QImage> CVakorViewerExt::DrawPaths(bool plat) {
    const int W = 2 * TailleDemandee.cx, H = 2 * TailleDemandee.cy;
    auto image = Image(W, H);
    if (!image) return std::nullopt;
    const Cadre k = Cadrer(PointsVignette, W, H);
    QPainter peintre(&*image);
    peintre.setRenderHint(QPainter::Antialiasing, false);
    QPen stylo(QColor(0, 0, 0));
    stylo.setWidth(1);
    peintre.setPen(stylo);
    const bool plan = k.minZ == k.maxZ;
    QPoint courant;
    bool leve = true;
    for (int32_t i = 0; i < PointsVignette.Nombre; ++i) {
        if (BudgetEpuise()) break;  // what is drawn so far is kept
        const PointVignette& p = PointsVignette.Points[i];
        int x, y;
        if (!Fini(p) || !Entier((double(p.X) - k.minX) * k.s + k.offX, x) ||
            !Entier(H - (double(p.Y) - k.minY) * k.s - k.offY, y)) {
            leve = true;  // the polyline resumes at the next drawable point
            continue;
        }
        int niveau = 0;
        if (!plan) {
            const float n = (p.Z - k.minZ) * 128.0f / (k.maxZ - k.minZ);
            niveau = std::isfinite(n) ? std::clamp(static_cast<int>(n), 0, 127) : 0;
            if (!plat) {
                stylo.setColor(QColor(niveau, niveau, niveau));
                peintre.setPen(stylo);
            }
        }
        const QPoint q(x, y);
        if (!(p.Premier != 0 || leve || (plat && p.Z == 0.0f))) peintre.drawLine(courant, q);
        // The point itself keeps its own level, as a line drawn to it stops short of it.
        if (x >= 0 && x < W && y >= 0 && y < H) {
            QPen point(QColor(niveau, niveau, niveau));
            point.setWidth(1);
            peintre.setPen(point);
            peintre.drawPoint(q);
            peintre.setPen(stylo);
        }
        courant = q;
        leve = false;
    }
    peintre.end();
    return image;
}

std::optional<QImage> CVakorViewerExt::DrawTriangles() {
    const int W = 2 * TailleDemandee.cx, H = 2 * TailleDemandee.cy;
    auto image = Image(W, H);
    if (!image) return std::nullopt;
    const Cadre k = Cadrer(PointsVignette, W, H);
    const double du = std::max(0.001, (double(k.maxX) - k.minX) / W / 3.0);
    const double dv = std::max(0.001, (double(k.maxY) - k.minY) / H / 3.0);
    const double dz = double(k.maxZ) - k.minZ;
    // Samples per triangle side: the bounds hold every triangle, so a side never needs
    // more than the picture's samples (plus the closing one).
    const int64_t maxU = 3 * int64_t(W) + 3, maxV = 3 * int64_t(H) + 3;
    for (int32_t t = 0; t + 2 < PointsVignette.Nombre; t += 3) {
        if (BudgetEpuise()) break;
        const PointVignette &P0 = PointsVignette.Points[t], &P1 = PointsVignette.Points[t + 1],
                            &P2 = PointsVignette.Points[t + 2];
        if (!Fini(P0) || !Fini(P1) || !Fini(P2)) continue;
        const double x0 = P0.X, y0 = P0.Y, z0 = P0.Z, x1 = P1.X, y1 = P1.Y, z1 = P1.Z, x2 = P2.X, y2 = P2.Y, z2 = P2.Z;
        const double D = (x0 - x2) * (y1 - y2) - (x2 - x1) * (y2 - y0);
        if (D == 0.0 || !std::isfinite(D)) continue;  // a triangle without area covers no sample
        const double xa = std::min({x0, x1, x2}), xb = std::max({x0, x1, x2});
        const double ya = std::min({y0, y1, y2}), yb = std::max({y0, y1, y2});
        const int64_t nu = std::min<int64_t>(static_cast<int64_t>((xb + du - xa) / du) + 1, maxU);
        const int64_t nv = std::min<int64_t>(static_cast<int64_t>((yb + dv - ya) / dv) + 1, maxV);
        for (int64_t iu = 0; iu < nu; ++iu) {
            if (BudgetEpuise()) break;
            const double x = xa + iu * du;
            for (int64_t iv = 0; iv < nv; ++iv) {
                const double y = ya + iv * dv;
                const double w0 = ((y - y2) * (x2 - x1) + (x - x2) * (y1 - y2)) / D;
                if (!(w0 >= 0)) continue;
                const double w1 = ((y - y2) * (x0 - x2) + (x - x2) * (y2 - y0)) / D;
                const double w2 = 1 - w0 - w1;
                if (!(w1 >= 0) || !(w2 >= 0)) continue;
                const double fx = (x - k.minX) * k.s + k.offX, fy = (y - k.minY) * k.s + k.offY;
                if (!(fx >= 0 && fx < W && fy >= 0 && fy < H)) continue;
                const int px = static_cast<int>(fx), py = static_cast<int>(fy);
                // A model without relief is drawn in the lowest colour.
                int L = 0;
                if (dz > 0) {
                    const double n = (w1 * z1 + w0 * z0 + w2 * z2 - k.minZ) * 128.0 / dz;
                    L = std::isfinite(n) ? std::clamp(static_cast<int>(n), 0, 128) : 0;
                }
                QRgb* ligne = reinterpret_cast<QRgb*>(image->scanLine(H - 1 - py));
                const QRgb ancien = ligne[px];
                if (qBlue(ancien) == 255 || (qRed(ancien) - 121) * 128 / 122 < L)
                    ligne[px] = qRgb(121 + L * 122 / 128, 93 + L * 92 / 128, 37 + L * 38 / 128);
            }
        }
    }
    return image;
}

}  // namespace vakor
