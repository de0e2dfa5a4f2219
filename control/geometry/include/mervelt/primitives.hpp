#pragma once
// Plane point, segment and circle of the gear and rack generators.

#include <list>

class CVecteur {
public:
    CVecteur() = default;
    CVecteur(double x, double y) : X(x), Y(y) {}
    virtual ~CVecteur() = default;
    CVecteur(const CVecteur&) = default;
    CVecteur& operator=(const CVecteur&) = default;

    // Polar angle in degrees, in [0, 360).
    double Angle() const;

    double X = 0;
    double Y = 0;
};

// The generators' ordered point list.
class CListeVecteurs : public std::list<CVecteur> {};

class CCercle {
public:
    virtual ~CCercle() = default;
    CVecteur Centre;
    double Rayon = 0;
};

class CLigne {
public:
    CLigne() = default;
    CLigne(const CVecteur& a, const CVecteur& b) : A(a.X, a.Y), B(b.X, b.Y) {}
    virtual ~CLigne() = default;

    // Crossings of the infinite line AB with the circle, farther along A->B first.
    void IntersectionsDroiteCercle(const CCercle& cercle, CListeVecteurs& liste) const;
    // Empties `liste`, then keeps the crossings that lie on the segment.
    void IntersectionsCercle(const CCercle& cercle, CListeVecteurs& liste) const;
    // Removes every point that does not lie on the segment.
    void GarderSurSegment(CListeVecteurs& liste) const;

    CVecteur A;
    CVecteur B;
};

// Whether segment AB crosses segment CD, and where.
bool CroisementSegments(const CVecteur& A, const CVecteur& B, const CVecteur& C, const CVecteur& D,
                        double& x, double& y);
