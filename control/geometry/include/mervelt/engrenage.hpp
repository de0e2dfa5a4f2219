#pragma once
// Outline of a spur gear with involute teeth (or of a ratchet wheel), its bore and
// keyway, hub circle and spoke openings or holes. Millimetres and degrees.

#include <cstdint>
#include <optional>

#include "mervelt/primitives.hpp"

class CChemin;

// The gear dialog's values, after its clamping.
struct ParametresEngrenage {
    double Module = 4.0;
    double AnglePression = 20.0;
    int32_t NombreDents = 18;
    int32_t LimiteNombreDents = 0;
    double DiametreAlesage = 8.0;
    double DiametreInterieurRayons = 30.0;
    double DiametreExterieurRayons = 50.0;
    int32_t NombreRayons = 5;
    double LargeurClavette = 0;
    double EpaisseurClavette = 0;
    double DiametreMoyeu = 0;
    int32_t ChkAngulaire = 0;
    double ProportionRayon = 50.0;
    double DiametrePercageExterieur = 0;
    double DiametrePercageInterieur = 0;
    int32_t ChkCliquet = 0;
    float DiametreInterieurCliquet = 100.0f;
    float DiametreExterieurCliquet = 120.0f;
    int32_t NombreCliquets = 8;
    float AngleRetrait = 0;
};

// Colour of every generated point.
constexpr int32_t CouleurEngrenage = 0x00FF0000;

// Tooth rings, into the (emptied) working list.
void couronne_developpante(const ParametresEngrenage& p, CListeVecteurs& liste);
void couronne_cliquet(const ParametresEngrenage& p, CListeVecteurs& liste);
// The ratchet ring when ChkCliquet is set, the involute ring otherwise.
void couronne_dentee(const ParametresEngrenage& p, CListeVecteurs& liste);

// Appends the working list to the outline as one polyline.
void copier_liste(const CListeVecteurs& liste, CChemin& contour);
// Bore circle and keyway; returns the keyway's polar angle in degrees (0 without one).
double alesage_et_clavette(const ParametresEngrenage& p, CChemin& contour);
void Moyeu(const ParametresEngrenage& p, CChemin& contour);
// Spoke openings or holes, turned by the keyway angle. False when an edge of a
// parallel-sided spoke meets no circle up to the outer spoke circle: generation stops.
// `largeurRayon` gets the spoke width when the rule gives one.
bool Rayons(const ParametresEngrenage& p, double angleClavette, CChemin& contour,
            std::optional<double>& largeurRayon);

// Simplifies each polyline (0.01 mm) and shifts the outline to touch both axes.
void finir_contour(CChemin& contour);

// Ring, bore, hub, spokes and finishing, in the order of a generation. False when the
// spoke rule stopped it (the outline is then left unfinished).
bool construire_contour_engrenage(const ParametresEngrenage& p, CListeVecteurs& liste,
                                  CChemin& contour, std::optional<double>& largeurRayon);
