// Material removal on a height grid: the grid laid over the stock's top face, the walk
// through the move list with the current tool's shape, the scrap removal of the cut-out
// views and the meshing of the result into display list 35.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "ombrix/pres_rendu.hpp"
#include "ombrix/travail.hpp"
#include "suite/guard.hpp"

namespace ombrix {

struct GrilleSimulation {
    int32_t nx = 0, ny = 0;          // (nx + 1) x (ny + 1) nodes
    float cx = 0, cy = 0;            // cell size, mm
    std::vector<float> h;            // 0 untouched, < 0 depth reached
    std::vector<int16_t> direction;  // degrees 0..90 of the last lowering cut; -1 none
    std::vector<int16_t> couvert;    // meshing marks

    bool contient(int64_t i, int64_t j) const { return i >= 0 && i <= nx && j >= 0 && j <= ny; }
    size_t index(int64_t i, int64_t j) const {
        if (!contient(i, j)) throw suite::StepError("node outside the grid");
        return size_t(i) * size_t(ny + 1) + size_t(j);
    }
    float& H(int64_t i, int64_t j) { return h[index(i, j)]; }
    float H(int64_t i, int64_t j) const { return h[index(i, j)]; }
    int16_t& D(int64_t i, int64_t j) { return direction[index(i, j)]; }
    int16_t& C(int64_t i, int64_t j) { return couvert[index(i, j)]; }
    void allouer(int32_t nx_, int32_t ny_);
};

// The options a run reads once at its start.
struct OptionsSimulation {
    bool detoure = false;                   // a cut-out view is on (tool button 1 or 4)
    bool chutes_internes = false;           // tool button 4: enclosed offcuts too
    bool coupe_x = false, coupe_y = false;  // half sections
    // The walk visits every sample point, the plain way that the fast one, passing over the
    // points that cannot lower any node, must agree with node for node.
    bool exhaustive = false;
    // The window's progress gauge, told how far a long run is; none: nothing shown.
    std::function<void(int32_t fait, int32_t total)> progression;
    void progres(int32_t fait, int32_t total) const {
        if (progression) progression(fait, total);
    }
};
OptionsSimulation lire_options_simulation(Rendu& r);

// Grid size for the stock, the resolution options and the caller's request.
struct ResolutionGrille {
    int32_t nx = 0, ny = 0;
    float cx = 0, cy = 0;
};
ResolutionGrille RESOLUTION_GRILLE(Rendu& r, const Travail& job, bool haute_resolution);

// Sizes the grid and applies the job's moves, then the scrap removal, the clamping below
// the stock and the final depth. The tool changes the walk meets become the job's current
// tool, as when they are drawn. False when the run ended early (stop request, fault): the
// grid is then not to be drawn.
bool SIMULER_GRILLE(Rendu& r, Travail& job, GrilleSimulation& g, bool haute_resolution,
                    const OptionsSimulation& o);
// The scrap removal of the cut-out views at scrap level zr.
void EVIDAGE(Rendu& r, const Travail& job, GrilleSimulation& g, float zr,
             const OptionsSimulation& o);
// Meshes the final grid into squares and walls, then reports the size in the status
// label. Returns the primitive count.
int32_t MAILLER_SIMULATION(Rendu& r, const Travail& job, GrilleSimulation& g,
                           const OptionsSimulation& o);

void SURFACE_3D(Rendu& r, const Travail& job, int32_t& compteur, float x0, float y0, float x1,
                float y1, float h00, float h11, float h10, float h01, float alpha, int16_t d00,
                int16_t d11, int16_t d10, int16_t d01);
void PAROIS_3D(Rendu& r, const Travail& job, int32_t& compteur, float xa, float ya, float xb,
               float yb, float z1, float z2, float z3, float z4, float alpha, int16_t drapeau,
               int16_t indice);

// The whole run, into the display list being recorded (list 35); `progression` is told
// how far it is.
void SIMULATION_3D(Rendu& r, Travail& job, int16_t& haute_resolution,
                   std::function<void(int32_t fait, int32_t total)> progression = {});

}  // namespace ombrix
