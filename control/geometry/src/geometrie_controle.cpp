/*
 * Runs each geometric step on the member paths, with m_Segments as the source. The simplify and
 * optimise calls rework a path in place and return its new point count. Trianguler and Mediane
 * first build a curve list from m_Segments and compute its nesting, then fill m_Triangles or
 * m_Interieur.
 */
#include "mervelt/geometrie_controle.hpp"

#include "dxfpath/chemin.hpp"
#include "mervelt/carving.hpp"
#include "mervelt/courbes.hpp"
#include "mervelt/simplification.hpp"
#include "mervelt/triangulation.hpp"

int32_t GeometrieControle::Simplifier(float Precision) {
    SimplifierChemin(m_Segments, Precision);
    return m_Segments.Nombre;
}

int32_t GeometrieControle::SimplifierInterieur(float Precision) {
    SimplifierChemin(m_Interieur, Precision);
    return m_Interieur.Nombre;
}

int32_t GeometrieControle::SimplifierExterieur(float Precision) {
    SimplifierChemin(m_Exterieur, Precision);
    return m_Exterieur.Nombre;
}

int32_t GeometrieControle::Optimisation() {
    OptimiserChemin(m_Segments);
    return m_Segments.Nombre;
}

// Clears m_Triangles first, so that repeated calls do not pile up triangles.
int32_t GeometrieControle::Trianguler() {
    m_Triangles.Vider();
    CListeCourbes liste;
    liste.DepuisChemin(m_Segments);
    liste.CalculerImbrication();
    TriangulerCourbes(liste, m_Triangles);
    return m_Triangles.Nombre;
}

void GeometrieControle::Mediane(float Precision) {
    m_Interieur.Vider();
    m_Exterieur.Vider();
    CListeCourbes liste;
    liste.DepuisChemin(m_Segments);
    liste.CalculerImbrication();
    CCarving carving;
    carving.PrimairesSeules = 1;
    for (int32_t k = 0; k < liste.Nombre; ++k) {
        const int32_t ancetres = liste.Profondeur(*liste.Courbes[k].Courbe);
        if (ancetres < 0) break;  // a parent cycle: no further curve is treated
        // Only curves with an even number of ancestors are carved, which skips those with an odd
        // number.
        if (ancetres % 2 == 0) carving.Calculer(liste, k, m_Interieur);
    }
    // The carved result is thinned at half the requested precision.
    SimplifierChemin(m_Interieur, Precision / 2);
}
