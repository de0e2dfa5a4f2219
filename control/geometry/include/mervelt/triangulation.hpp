#pragma once
// Triangulation of the regions bounded by nested closed curves: monotone partition
// by a plane sweep, then the stack triangulation of each monotone piece.

#include <cstdint>

class CListeCourbes;

struct TrianglePlan {
    float X0, X1, X2;
    float Y0, Y1, Y2;
};
static_assert(sizeof(TrianglePlan) == 24);

class CTriangles {
public:
    static constexpr int32_t Bloc = 4096;

    CTriangles() = default;
    virtual ~CTriangles();
    CTriangles(const CTriangles&) = delete;
    CTriangles& operator=(const CTriangles&) = delete;

    void Vider();
    // Makes room for one more triangle.
    void Agrandir();
    void Ajouter(const TrianglePlan& t);

    TrianglePlan* Triangles = nullptr;
    int32_t Nombre = 0;
    int32_t Capacite = 0;

private:
    int32_t CapaciteBloc = 0;
};

struct SommetPolygone;
// Positive when a, b, c turn counter-clockwise, negative when clockwise, 0 when collinear.
double Orientation(const SommetPolygone& a, const SommetPolygone& b, const SommetPolygone& c);
double Orientation(double ax, double ay, double bx, double by, double cx, double cy);

// Triangulates every curve at even depth of `liste` (nesting computed) with its holes.
void TriangulerCourbes(CListeCourbes& liste, CTriangles& triangles);
