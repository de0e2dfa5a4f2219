// Tests of the material-removal simulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fixture.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/mouvements.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/simulation.hpp"

using namespace ombrix;

namespace {

class RenderSimulation : public ombrix::test::RenduTest {
protected:
    void SetUp() override {
        RenduTest::SetUp();
        vider_mouvements(job);
        job.ETENDUE_X = 20, job.ETENDUE_Y = 10, job.ETENDUE_Z = 5;
        job.DIAM_OUTIL = 2;
        job.LETTRE_OUTIL = "f";
    }
    void mvt(int32_t type, float dx, float dy, float dz, int32_t a = 0, int32_t b = 0) {
        bool continuer = true;
        PositionCourante p;
        stocker_mvt(job, continuer,
                    {.type = type, .dX = dx, .dY = dy, .dZ = dz, .attrA = a, .attrB = b}, p);
    }
    GrilleSimulation simuler(OptionsSimulation o = {}) {
        GrilleSimulation g;
        EXPECT_TRUE(SIMULER_GRILLE(rendu, job, g, false, o));
        return g;
    }
    // Height at the node holding (x, y).
    static float hauteur(const GrilleSimulation& g, double x, double y) {
        return g.H(int64_t(std::floor(x / g.cx)), int64_t(std::floor(y / g.cy)));
    }
};

}  // namespace

TEST_F(RenderSimulation, GridResolutionFollowsStockSizeAndOptions) {
    struct Cas {
        float ex, ey;
        bool hd, degrade;
        int32_t nx, ny;
    };
    mvt(0, 1, 0, 0);  // a job with moves: no coarse grid
    for (Cas c : {Cas{200, 100, false, false, 1351, 675},
                  {200, 100, true, false, 2702, 1351},
                  {80, 50, false, false, 800, 500},
                  {80, 50, true, false, 1600, 1000},
                  {1000, 600, false, false, 2517, 1510},
                  {3000, 2000, false, false, 2419, 1615},
                  {200, 100, false, true, 450, 225}}) {
        job.ETENDUE_X = c.ex, job.ETENDUE_Y = c.ey;
        ombrix::test::formes().set_valeur("config", "OPT_HD", -1, c.hd ? -1 : 0);
        rendu.etat.choix.MODE_3D_DEGRADE = c.degrade ? -1 : 0;
        ResolutionGrille r = RESOLUTION_GRILLE(rendu, job, true);
        EXPECT_EQ(r.nx, c.nx) << c.ex << "x" << c.ey;
        EXPECT_EQ(r.ny, c.ny) << c.ex << "x" << c.ey;
    }
    job.ETENDUE_X = 200, job.ETENDUE_Y = 100, rendu.etat.choix.MODE_3D_DEGRADE = 0;
    ombrix::test::formes().set_valeur("config", "OPT_HD", -1, 0);
    ResolutionGrille r = RESOLUTION_GRILLE(rendu, job, false);
    EXPECT_FLOAT_EQ(r.cx, 0.14803849f);
    EXPECT_FLOAT_EQ(r.cy, 0.14814815f);
    vider_mouvements(job);  // an empty job: ten times coarser
    r = RESOLUTION_GRILLE(rendu, job, false);
    EXPECT_EQ(r.nx, 135);
    EXPECT_EQ(r.ny, 68);
}

TEST_F(RenderSimulation, FlatToolCutLowersAStraightSlot) {
    // Down 1 mm at (5, 5), along X to (15, 5), up again.
    job.DEC_X = 5, job.DEC_Y = 5;
    mvt(0, 0, 0, -1);
    mvt(0, 10, 0, 0);
    mvt(0, 0, 0, 1);
    GrilleSimulation g = simuler();
    EXPECT_EQ(g.nx, 200);
    EXPECT_NEAR(hauteur(g, 10, 5), -1.05f, 1e-6);              // slot floor, 0.05 below the tip
    EXPECT_NEAR(hauteur(g, 10, 5.8), -1.05f, 1e-6);            // inside the 1 mm radius
    EXPECT_EQ(hauteur(g, 10, 6.3), 0.0f);                      // beyond it
    EXPECT_EQ(hauteur(g, 17, 5), 0.0f);                        // past the end
    EXPECT_NEAR(hauteur(g, 15.5, 5), -1.05f, 1e-6);            // the end footprint, the tool rising
    EXPECT_EQ(g.D(int64_t(10 / g.cx), int64_t(5 / g.cy)), 0);  // cut along X
    EXPECT_FLOAT_EQ(rendu.etat.PROFONDEUR_MAXI, 1.05f);
}

TEST_F(RenderSimulation, BallAndVToolProfiles) {
    job.DEC_X = 10, job.DEC_Y = 5;
    mvt(21, 0.0004f, 0.0002f, 0.3f, 200, 0);  // a flat code forced to a 3 mm ball
    mvt(0, 0, 0, -3);
    mvt(0, 0, 0, 3);
    GrilleSimulation g = simuler();
    EXPECT_FLOAT_EQ(rendu.etat.RAYON_PROFIL, 3.0f);
    // Ball tip at -3: at 2 mm from the axis the surface is 3 - sqrt(5) above it.
    const double r = 2.0;
    EXPECT_NEAR(hauteur(g, 10 + r, 5), -3 + 3 - std::sqrt(9 - r * r) - 0.05, 0.08);
    EXPECT_NEAR(hauteur(g, 10, 5), -3.05f, 1e-3);  // a ring point hit the centre node just before

    // The next tool record cancels the forced ball: a 60-degree V of tip 0.5 mm.
    vider_mouvements(job);
    mvt(18, 0, 0, 0, 50, 60);
    mvt(0, 0, 0, -2);
    mvt(0, 0, 0, 2);
    g = simuler();
    EXPECT_EQ(rendu.etat.RAYON_PROFIL, 0.0f);
    EXPECT_NEAR(hauteur(g, 10, 5), -2.05f, 1e-6);
    // The node from 1.0 to 1.1 mm off the axis, lowest at the ring of radius 1.01:
    // -2 + (1.01 - 0.25) / tan 30 deg.
    EXPECT_NEAR(hauteur(g, 11.05, 5), -2 + 0.76 / std::tan(M_PI / 6) - 0.05, 0.01);
    EXPECT_EQ(hauteur(g, 10 + 0.25 + 2 * std::tan(M_PI / 6) + 0.2, 5),
              0.0f);  // beyond the working radius
}

TEST_F(RenderSimulation, TwoStepPlungeStampsOnlyAtTheBottom) {
    job.DEC_X = 10, job.DEC_Y = 5;
    mvt(0, 0, 0, -1);
    mvt(0, 0, 0, -1);
    mvt(0, 0, 0, 2);
    GrilleSimulation g = simuler();
    EXPECT_NEAR(hauteur(g, 10, 5), -2.05f, 1e-6);
    EXPECT_NEAR(hauteur(g, 10.8, 5), -2.05f, 1e-6);
    EXPECT_EQ(g.D(int64_t(10 / g.cx), int64_t(5 / g.cy)), -1);  // plunges leave no direction
}

TEST_F(RenderSimulation, PassingOverPointsGivesTheSameGridAsVisitingThemAll) {
    // Crossing passes at several depths and directions with each tool shape, plunges,
    // moves leaving the stock, short chained moves, ramps, long passes nearly along X or Y
    // side by side (a roughing pass) and passes run again over what they already cut.
    struct Outil {
        int32_t type;
        float dx, dy, dz;
        int32_t a, b;
    };
    for (Outil o : {Outil{10, 0, 0, 0, 300, 0}, Outil{11, 0, 0, 0, 250, 0},
                    Outil{18, 0, 0, 0, 40, 60}, Outil{21, 0.0004f, 0.0002f, 0.2f, 100, 0},
                    Outil{21, 0, 0, 0, 200, 0}, Outil{19, 0, 0, 0, 60, 0}}) {
        vider_mouvements(job);
        job.DEC_X = 1, job.DEC_Y = 1;
        mvt(o.type, o.dx, o.dy, o.dz, o.a, o.b);
        uint32_t graine = 12345;
        auto hasard = [&](float lo, float hi) {
            graine = graine * 1103515245u + 12345u;
            return lo + (hi - lo) * float((graine >> 8) & 0xFFFF) / 65535.0f;
        };
        float x = 1, y = 1, z = 0, px = 1, py = 1;
        for (int k = 0; k < 600; ++k) {
            const int genre = k % 8;
            float nx = x, ny = y, nz = z;
            if (genre == 0)
                nz = hasard(-2.5f, 0.5f);  // plunge or rise
            else if (genre == 1)
                nx = hasard(-2, 22), ny = hasard(-2, 12);  // a long diagonal
            else if (genre == 2)
                nx = x + hasard(-0.3f, 0.3f);  // short chained moves
            else if (genre == 3)
                nx = hasard(0, 20), nz = hasard(-2, 0);  // a ramp along X
            else if (genre == 4)
                ny = hasard(0, 10);  // along Y
            else if (genre == 5)
                nx = x < 10 ? hasard(18, 22) : hasard(-2, 2), ny = y + hasard(-0.4f, 0.4f);
            else if (genre == 6)
                ny = y < 5 ? hasard(8, 12) : hasard(-2, 2), nx = x + hasard(-0.4f, 0.4f);
            else
                nx = px, ny = py;  // back over the move before
            mvt(0, nx - x, ny - y, nz - z);
            px = x, py = y;
            x = nx, y = ny, z = nz;
        }
        // The tool record sets the engraving flag during the walk; both runs start alike.
        const auto drapeau = job.DRAPEAU_BOULE_GRAVURE;
        GrilleSimulation rapide = simuler();
        const float p_rapide = rendu.etat.PROFONDEUR_MAXI;
        job.DRAPEAU_BOULE_GRAVURE = drapeau;
        OptionsSimulation exhaustive;
        exhaustive.exhaustive = true;
        GrilleSimulation complet = simuler(exhaustive);
        ASSERT_EQ(rapide.nx, complet.nx);
        EXPECT_EQ(rapide.h, complet.h) << "tool type " << o.type;
        EXPECT_EQ(rapide.direction, complet.direction) << "tool type " << o.type;
        EXPECT_EQ(p_rapide, rendu.etat.PROFONDEUR_MAXI) << "tool type " << o.type;
        // Not a vacuous comparison: the job cuts a good part of the stock.
        EXPECT_GT(std::count_if(complet.h.begin(), complet.h.end(), [](float v) { return v < 0; }),
                  5000);
    }
}

TEST_F(RenderSimulation, StopRequestAndFaultsEndTheRun) {
    mvt(0, 1, 0, -1);
    GrilleSimulation g;
    job.ETENDUE_X = 0;  // no stock extent: the run ends without a grid
    EXPECT_FALSE(SIMULER_GRILLE(rendu, job, g, false, {}));
    job.ETENDUE_X = 20;
    rendu.etat.choix.MODES_VUES.vue_3d(true);
    EXPECT_FALSE(SIMULER_GRILLE(rendu, job, g, false, {}));
}

TEST_F(RenderSimulation, HostileMovesFarAwayAndHugeRadiiStayCheap) {
    job.DEC_X = 10, job.DEC_Y = 5;
    mvt(21, 0.0004f, 0.0002f, 1e6f, 200, 0);  // a ball of 10,000 km
    mvt(0, 0, 0, -1);
    mvt(0, 1e30f, 0, 0);
    mvt(0, -1e30f, 3e7f, 0);
    mvt(0, 0, 0, 1);
    GrilleSimulation g = simuler();
    EXPECT_LT(hauteur(g, 10, 5), 0.0f);
}

TEST_F(RenderSimulation, CutOutViewRemovesScrapAroundAPartCutThrough) {
    // A 10 x 4 rectangle cut through (5 mm) around (5..15, 3..7) with a 1 mm tool.
    job.DIAM_OUTIL = 1;
    job.DEC_X = 5, job.DEC_Y = 3;
    mvt(0, 0, 0, -6);
    mvt(0, 10, 0, 0);
    mvt(0, 0, 4, 0);
    mvt(0, -10, 0, 0);
    mvt(0, 0, -4, 0);
    mvt(0, 0, 0, 6);
    OptionsSimulation o;
    o.detoure = true;
    GrilleSimulation g = simuler(o);
    const float plancher = -job.ETENDUE_Z - 0.05f;
    EXPECT_FLOAT_EQ(hauteur(g, 1, 1), plancher);  // scrap outside: below the bottom, open
    EXPECT_FLOAT_EQ(hauteur(g, 18, 9), plancher);
    EXPECT_EQ(hauteur(g, 10, 5), 0.0f);           // the part stays
    EXPECT_FLOAT_EQ(hauteur(g, 5, 5), plancher);  // its outline, cut through

    // A half section along X: the removed scrap of the left half is cut to the bottom.
    o.coupe_x = true;
    vider_mouvements(job);
    GrilleSimulation vide = simuler(o);
    EXPECT_FLOAT_EQ(hauteur(vide, 15, 5), -0.1f);
    EXPECT_FLOAT_EQ(hauteur(vide, 5, 5), -job.ETENDUE_Z);
}

TEST_F(RenderSimulation, InnerScrapButtonRemovesTheDiscInsideAHole) {
    job.DIAM_OUTIL = 0.6f;
    job.ETENDUE_X = 30, job.ETENDUE_Y = 20;
    job.DEC_X = 5, job.DEC_Y = 5;
    auto rectangle_et_trou = [&] {
        vider_mouvements(job);
        mvt(0, 0, 0, -6);
        mvt(0, 20, 0, 0);
        mvt(0, 0, 10, 0);
        mvt(0, -20, 0, 0);
        mvt(0, 0, -10, 0);
        mvt(0, 0, 0, 6);
        mvt(0, 6, 2, 0);  // to (11, 7): a 6 x 6 square hole at (11..17, 7..13)
        mvt(0, 0, 0, -6);
        mvt(0, 6, 0, 0);
        mvt(0, 0, 6, 0);
        mvt(0, -6, 0, 0);
        mvt(0, 0, -6, 0);
        mvt(0, 0, 0, 6);
    };
    rectangle_et_trou();
    OptionsSimulation o;
    o.detoure = true;
    GrilleSimulation g = simuler(o);
    EXPECT_EQ(hauteur(g, 14, 10), 0.0f);  // the offcut inside the hole stays
    EXPECT_EQ(hauteur(g, 8, 10), 0.0f);   // the part
    o.chutes_internes = true;
    g = simuler(o);
    EXPECT_LT(hauteur(g, 14, 10), -job.ETENDUE_Z);  // removed and open
    EXPECT_EQ(hauteur(g, 8, 10), 0.0f);
}

TEST_F(RenderSimulation, ZeroThicknessHalfSectionEnds) {
    job.ETENDUE_Z = 0;
    OptionsSimulation o;
    o.detoure = o.coupe_x = true;
    GrilleSimulation g = simuler(o);
    EXPECT_EQ(g.nx, 20);  // the walk ended; the grid is there
}

TEST_F(RenderSimulation, MeshOfAnUntouchedStockAndItsReport) {
    ouvrir_gl();
    job.ETENDUE_X = 204.8f, job.ETENDUE_Y = 102.4f, job.ETENDUE_Z = 10;
    GrilleSimulation g;
    g.cx = g.cy = 0.1f;
    g.allouer(2048, 1024);
    rendu.etat.PAS_GRILLE_X = 0.1f;
    glNewList(rendu.etat.GL_BASE_LISTES + 35, GL_COMPILE);
    OptionsSimulation o;
    o.detoure = true;  // no walls: only the surface squares are counted
    EXPECT_EQ(MAILLER_SIMULATION(rendu, job, g, o),
              4);  // two 1024-cell squares, two triangles each
    glEndList();
    EXPECT_EQ(rendu.pres().control("Label1").caption(), "Mem 0ko  Rés=0.1");
    EXPECT_FALSE(rendu.pres().control("PAN_GG").visible());
}
