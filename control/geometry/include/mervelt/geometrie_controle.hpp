#pragma once
// The geometry methods of the control, working on the lists the control owns:
// current segments, inner and outer results, exclusions and the triangle store.

#include <cstdint>

class CChemin;
class CTriangles;

class GeometrieControle {
public:
    GeometrieControle(CChemin& segments, CChemin& interieur, CChemin& exterieur, CChemin& exclusion,
                      CTriangles& triangles)
        : m_Segments(segments),
          m_Interieur(interieur),
          m_Exterieur(exterieur),
          m_Exclusion(exclusion),
          m_Triangles(triangles) {}

    // Offsets and boolean operations. Each returns -1 when refused.
    int32_t Detourage(float Offset, float Resolution, int16_t TypePassageAngle, float Limite);
    void Detourer(float Diametre, float Precision);
    int32_t Offset(float Longueur, float Resolution, int16_t TypePassageAngle, float Limite);
    int32_t Union();
    int32_t Difference();
    int32_t Intersection();
    int32_t Xor();
    // 0 intersection, 1 union, 2 difference, 3 xor.
    int32_t OperationBooleenne(int type);

    // Simplification and chaining.
    int32_t Simplifier(float Precision);
    int32_t SimplifierInterieur(float Precision);
    int32_t SimplifierExterieur(float Precision);
    int32_t Optimisation();

    // Triangles of the regions of the current segments; their count.
    int32_t Trianguler();
    // Centre lines of the regions of the current segments, into the inner list.
    void Mediane(float Precision);

    CChemin& m_Segments;
    CChemin& m_Interieur;
    CChemin& m_Exterieur;
    CChemin& m_Exclusion;
    CTriangles& m_Triangles;
};
