// Stock and clamping geometry kept consistent between the stock dialog, the settings
// dialog and the shared globals: origin offsets, part Z, clearance height, duplication.
#pragma once
#include "ombrix/controles.hpp"
#include "ombrix/travail.hpp"

namespace ombrix {

struct Camera;
class ServicesFenetre;

// Stock dialog boxes -> stock globals (mm), then the stock values are applied to `job`.
void LIRE_BRUT(controles::Source& c, const Travail& job);
// Offsets back into the stock dialog (when `recopier`), sign check against the machine
// origin's corner (a box turned round asks `fenetre` to rebuild its display lists), then
// LIRE_BRUT for the job the window shows. Nothing while a webcam is selected.
void AFFICHER_BRUT(controles::Source& c, ServicesFenetre& fenetre, bool recopier);
// Z of the part's base in revolution mode (for `job`'s extents), stored as the active
// clamping height.
void CALCUL_Z_PIECE(controles::Source& c, const Travail& job);
// Clearance height and the Z settings bounded by it.
void CALCUL_Z_DEGAGEMENT(controles::Source& c, const Travail& job);
// Copies of the job along X and Y: their counts (at least 1) and steps.
struct Duplication {
    int16_t nx = 1, ny = 1;
    float dx = 0, dy = 0;
};
// The copies the settings dialog's boxes ask for; one when its duplication is off.
Duplication duplication(controles::Source& c);
// Those copies into the settings record (DUP_NX, DUP_NY, DUP_DX, DUP_DY).
void LIRE_DUPLICATION(controles::Source& c);
// The stock values to the origins and the part's Z, for `job`'s modes and extents.
void APPLIQUER_BRUT(controles::Source& c, const Travail& job);
// The split ratio of the port dialog's text ("3/4|2") into its three values.
void DECODER_RAPPORT(controles::Source& c);
// A redraw; a lathe job (when `appliquer`) is set on the sacrificial plate ("Usinage sur
// Martyr (avec équerre)") and seen with `camera` (the window's) at an elevation of -90
// degrees.
void VUE_TOUR(controles::Source& c, const Travail& job, bool appliquer, Camera& camera);

}  // namespace ombrix
