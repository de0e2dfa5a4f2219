#pragma once
// Medial axis of a region bounded by an outer curve and its holes: the Voronoi edges
// of the curve sides that run inside the region, chained end to end (V-carving paths).

#include <boost/polygon/voronoi.hpp>

#include <cstdint>
#include <vector>

class CChemin;
class CListeCourbes;

struct SegmentCarving {
    double X0, Y0, X1, Y1;
};

class CCarving {
public:
    // Drawing units to the diagram's integer units, and back.
    static constexpr double Echelle = 100000;
    // Edges with an end this far (scaled) outside the box are dropped.
    static constexpr double Marge = 500000;
    // Every vertex coordinate must lie strictly within this many drawing units.
    static constexpr double LimiteCoordonnee = 21474.83648;

    CCarving();
    virtual ~CCarving() = default;

    void Vider();
    void AjouterSegment(double x0, double y0, double x1, double y1);
    bool Calculer(CListeCourbes& liste, int32_t indice, CChemin& sortie);

    std::vector<SegmentCarving> Segments;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    boost::polygon::voronoi_diagram<double> Diagramme;
    uint8_t BoiteValide = 0;
    uint8_t PrimairesSeules = 1;

private:
    void Elargir(double x, double y);
};
