/*
 * Plane primitives: a vector's angle in degrees, the points where a line or segment meets a
 * circle, and where two segments cross. IntersectionsCercle clears its list, solves the line's
 * quadratic, then drops the roots lying off the segment.
 */
#include "mervelt/primitives.hpp"

#include <cmath>

double CVecteur::Angle() const {
    // The generators' angles were always computed with this 11-decimal pi.
    double degres = std::atan2(Y, X) * 180 / 3.14159265359;
    // atan2 gives (-180, 180]; adding 360 maps the result to [0, 360), so (0, -1) gives -90, then
    // 270.
    if (degres < 0) degres += 360;
    return degres;
}

// Solves a t² + b t + c = 0 for points A + t(B - A) at the radius from the centre.
void CLigne::IntersectionsDroiteCercle(const CCercle& cercle, CListeVecteurs& liste) const {
    const double dx = A.X - cercle.Centre.X, dy = A.Y - cercle.Centre.Y;
    const double ux = B.X - A.X, uy = B.Y - A.Y;
    const double a = ux * ux + uy * uy;
    const double b = 2 * (ux * dx + uy * dy);
    const double c = dx * dx + dy * dy - cercle.Rayon * cercle.Rayon;
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return;
    const double s = std::sqrt(disc);
    const double t1 = (s - b) / (2 * a);
    liste.emplace_back(A.X + t1 * ux, A.Y + t1 * uy);
    // A tangent line (zero discriminant) adds its single point once.
    if (s != 0) {
        const double t2 = (-b - s) / (2 * a);
        liste.emplace_back(A.X + t2 * ux, A.Y + t2 * uy);
    }
}

void CLigne::GarderSurSegment(CListeVecteurs& liste) const {
    const double vx = B.X - A.X, vy = B.Y - A.Y;
    for (auto it = liste.begin(); it != liste.end();) {
        const double wx = it->X - A.X, wy = it->Y - A.Y;
        // A point within 5e-9 of either end is kept even where rounding places it just outside the
        // segment.
        const bool presA = std::fabs(it->X - A.X) < 5e-9 && std::fabs(it->Y - A.Y) < 5e-9;
        const bool presB = std::fabs(it->X - B.X) < 5e-9 && std::fabs(it->Y - B.Y) < 5e-9;
        const bool dessus = wx * vx >= 0 && wy * vy >= 0 && wx * wx + wy * wy <= vx * vx + vy * vy;
        if (presA || presB || dessus)
            ++it;
        else
            it = liste.erase(it);
    }
}

void CLigne::IntersectionsCercle(const CCercle& cercle, CListeVecteurs& liste) const {
    liste.clear();
    IntersectionsDroiteCercle(cercle, liste);
    GarderSurSegment(liste);
}

bool CroisementSegments(const CVecteur& A, const CVecteur& B, const CVecteur& C, const CVecteur& D,
                        double& x, double& y) {
    auto egal = [](const CVecteur& p, const CVecteur& q) { return p.X == q.X && p.Y == q.Y; };
    if (egal(A, B) || egal(C, D) || egal(A, C) || egal(A, D) || egal(B, C) || egal(B, D))
        return false;
    const double L = std::sqrt((B.X - A.X) * (B.X - A.X) + (B.Y - A.Y) * (B.Y - A.Y));
    const double ux = (B.X - A.X) / L, uy = (B.Y - A.Y) / L;
    // Frame with origin A, abscissa along AB and ordinate to its left.
    auto repere = [&](const CVecteur& p, double& abscisse, double& ordonnee) {
        const double wx = p.X - A.X, wy = p.Y - A.Y;
        abscisse = wx * ux + wy * uy;
        ordonnee = wy * ux - wx * uy;
    };
    double xC, yC, xD, yD;
    repere(C, xC, yC);
    repere(D, xD, yD);
    // A zero ordinate counts as the nonnegative side, so C and D must fall on opposite sides.
    if (yC < 0 && yD < 0) return false;
    if (yC >= 0 && yD >= 0) return false;
    // Where CD reaches ordinate zero: C at (1, -1) and D at (3, 1) give t = 3 + (1 - 3)·1/2 = 2.
    const double t = xD + (xC - xD) * yD / (yD - yC);
    if (!(t >= 0 && t <= L)) return false;  // a crossing that is not a number is none
    x = A.X + t * ux;
    y = A.Y + t * uy;
    return true;
}
