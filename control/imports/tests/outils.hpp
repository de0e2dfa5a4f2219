/*
 * Test fixture that gives an Importateur an empty path list and a flag, and installs a headless
 * host so message boxes are recorded for the tests to count and compare. The helpers read back
 * what an import left: the polyline count, the points of one polyline, and the least or greatest
 * value of one coordinate.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <suite/host.hpp>

#include "mervelt/importateur.hpp"
#include "mervelt/points.hpp"

// The control's lists as the imports see them, and a host that records message boxes.
struct Controle : ::testing::Test {
    CChemin segments;
    bool contourExterieur = false;
    // segments and contourExterieur are declared before imp, so they are constructed before imp is
    // given them.
    Importateur imp{segments, contourExterieur};
    suite::HeadlessHost hote;
    suite::ScopedHost portee{hote};

    static std::string Donnee(const char* nom) { return std::string(SUITE_TESTDATA) + "/" + nom; }
    int Polylignes() const { return nombre_polylignes(segments); }
    // Points of the k-th polyline (0-based).
    std::vector<PointChemin> Polyligne(int k) const {
        std::vector<PointChemin> p;
        // n starts at -1 so the first point with Premier == 1 makes it 0; polyline k runs from the
        // (k+1)-th such point up to the next one. With flags 1,0,0,1,0, k = 1 gives the last two
        // points.
        int n = -1;
        for (int32_t i = 0; i < segments.Nombre; ++i) {
            if (segments.Points[i].Premier == 1) ++n;
            if (n == k) p.push_back(segments.Points[i]);
        }
        return p;
    }
    double Min(double PointChemin::*c) const {
        // Starting at 1e300 means empty segments give 1e300 here, and -1e300 from Max.
        double m = 1e300;
        for (int32_t i = 0; i < segments.Nombre; ++i) m = std::min(m, segments.Points[i].*c);
        return m;
    }
    double Max(double PointChemin::*c) const {
        double m = -1e300;
        for (int32_t i = 0; i < segments.Nombre; ++i) m = std::max(m, segments.Points[i].*c);
        return m;
    }
};
