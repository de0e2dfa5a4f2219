// Simulates a generated job of 1,000,000 moves on a 200 x 100 x 20 mm stock (a raster
// pocket of short moves at alternating depths with a 3 mm flat tool, then a 6 mm ball),
// or the job of the program named on the command line (read headless, the stock height
// kept as proposed), records the simulated stock into a display list on an offscreen
// context, and prints the seconds of each phase, a digest of the grid, the primitive count
// and the peak memory.
//
//   bench_render [PROGRAM]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/resource.h>

#include "ombrix/contexte_gl.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/types_rendu.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/mouvements.hpp"
#include "ombrix/rapport_hote.hpp"
#include "ombrix/simulation.hpp"
#include "suite/gl/gl.hpp"
#include "suite/gl/osmesa_context.hpp"
#include "suite/host.hpp"

using namespace ombrix;

namespace {

constexpr int kMoves = 1000000;

long pic_ko() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double secondes(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void remplir(Travail& job) {
    vider_mouvements(job);
    bool continuer = true;
    PositionCourante p;
    auto mvt = [&](int32_t t, float dx, float dy, float dz, int32_t a = 0, int32_t b = 0) {
        stocker_mvt(job, continuer,
                    {.type = t, .dX = dx, .dY = dy, .dZ = dz, .attrA = a, .attrB = b}, p);
    };
    mvt(21, 0, 0, 0, 300, 0);
    mvt(0, 0, 0, -2);
    // Rows 0.5 mm apart of 0.4 mm moves that go up and down by 0.1 mm.
    float x = 10, y = 10, sens = 1, dz = -0.1f;
    int n = 2;
    while (n < kMoves - 4) {
        if ((sens > 0 && x + 0.4f > 190) || (sens < 0 && x - 0.4f < 10)) {
            mvt(0, 0, 0.5f, 0);
            y += 0.5f;
            if (y > 90) {
                mvt(0, 0, -80, 0);
                y = 10;
                if (n > kMoves / 2) mvt(10, 0, 0, 0, 600, 0);  // the second half with a ball
            }
            sens = -sens;
        } else {
            mvt(0, 0.4f * sens, 0, dz);
            dz = -dz;
            x += 0.4f * sens;
        }
        n = job.NB_MVT;
    }
    mvt(0, 0, 0, 5);
}

}  // namespace

int main(int argc, char** argv) {
    suite::SilentHost hote;
    suite::ScopedHost portee(hote);
    suite::gl::OffscreenContext gl(320, 240);
    if (!gl.valid()) {
        std::fprintf(stderr, "no offscreen GL context\n");
        return 1;
    }
    controles::Memoire controles;  // no settings windows: their controls read as "" and 0
    Rendu rendu{controles};
    INIT_OPENGL(rendu, gl);
    Travail job;
    rendu.etat.choix.MODES_VUES.vue_3d(false);
    job.ETENDUE_X = 200, job.ETENDUE_Y = 100, job.ETENDUE_Z = 20;
    job.DIAM_OUTIL = 3;
    job.LETTRE_OUTIL = std::string(1, 'f');  // (a literal here trips a false -Wrestrict)
    auto t0 = std::chrono::steady_clock::now();
    if (argc > 1) {
        ouvrir_catalogue();
        if (!EXISTE(argv[1])) {
            std::fprintf(stderr, "cannot read %s\n", argv[1]);
            return 1;
        }
        RapportHote rapport(controles);
        ouvrir_programme(job, argv[1], options_lecture(controles), rapport);
    } else {
        remplir(job);
    }
    std::printf("job: %d moves in %.2f s\n", job.NB_MVT, secondes(t0));

    GrilleSimulation g;
    t0 = std::chrono::steady_clock::now();
    glNewList(rendu.etat.GL_BASE_LISTES + 35, GL_COMPILE);
    const bool fini = SIMULER_GRILLE(rendu, job, g, false, {});
    const double t_grille = secondes(t0);
    // A digest of the heights and directions, so that a faster walk is seen to give the same grid.
    uint64_t empreinte = 1469598103934665603ull;
    auto melanger = [&](const void* p, size_t n) {
        for (size_t k = 0; k < n; ++k)
            empreinte = (empreinte ^ static_cast<const unsigned char*>(p)[k]) * 1099511628211ull;
    };
    melanger(g.h.data(), g.h.size() * sizeof(g.h[0]));
    melanger(g.direction.data(), g.direction.size() * sizeof(g.direction[0]));
    const float profondeur = rendu.etat.PROFONDEUR_MAXI;
    melanger(&profondeur, sizeof profondeur);
    t0 = std::chrono::steady_clock::now();
    const int32_t n = fini ? MAILLER_SIMULATION(rendu, job, g, {}) : 0;
    glEndList();
    const double t_maillage = secondes(t0);
    std::printf("grid %d x %d (cell %.4f mm), depth %.3f mm\n", g.nx, g.ny, g.cx,
                rendu.etat.PROFONDEUR_MAXI);
    std::printf("move walk: %.2f s (%.0f moves/s), grid digest %016llx\n", t_grille,
                job.NB_MVT / t_grille, static_cast<unsigned long long>(empreinte));
    std::printf("meshing into list 35: %.2f s, %d primitives\n", t_maillage, n);
    t0 = std::chrono::steady_clock::now();
    RENDU_3D(rendu, job);
    std::printf("one frame: %.3f s\n", secondes(t0));
    std::printf("peak memory: %ld kB\n", pic_ko());
    LIBERER_OPENGL(rendu);
    return fini ? 0 : 1;
}
