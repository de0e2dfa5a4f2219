#pragma once
// Conversion of the entities of a DXF drawing into coloured 3D polylines in a
// path buffer, grouped by layer.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dxf/dxf.hpp"
#include "dxfpath/chemin.hpp"
#include "dxfpath/collecteur.hpp"
#include "dxfpath/regles.hpp"

struct ContenuBloc;
class BlocsConvertis;
class EchantillonneurCourbes;
class EclaircissementCalques;

// One straight polyline segment with widths; a wide one is drawn as the outline
// of a ribbon whose full width is the DXF width.
struct SegmentLarge {
    enum : uint8_t { COINS = 1, RACCORDE = 2 };

    void Initialiser(const dxfXYZ& debut, const dxfXYZ& fin, float largeurDebut, float largeurFin,
                     float epaisseur);
    void CalculerCoins();
    void Raccorder(SegmentLarge& suivant);
    void Emettre(SegmentLarge* precedent, SegmentLarge* suivant, CCollecteurCalque& collecteur,
                 uint32_t couleur, const dxfTransform* t);

    dxfXYZ Debut, Fin;
    float LargeurDebut = 0, LargeurFin = 0;
    float Epaisseur = 0;
    dxfXYZ Decalage, Direction, Cote;
    uint8_t Etat = 0;
    dxfXYZ GaucheDebut, GaucheFin, DroiteDebut, DroiteFin;
    dxfXYZ GaucheFinRaccord, DroiteFinRaccord;
    dxfXYZ GaucheDebutSuivant, DroiteDebutSuivant;
};

// Intersection in the XY plane of line (a, b) with line (c, d); b and false when parallel.
dxfXYZ IntersecterDroites(const dxfXYZ& a, const dxfXYZ& b, const dxfXYZ& c, const dxfXYZ& d,
                          bool& trouve);

// The converter of a DXF drawing's entities into its layers' collectors (CCollecteurCalque). It
// walks the entities and the copies of the blocks, keeps each entity whole or not at all within
// the work and the points the drawing may spend (dxfTravail), and draws the simple entities and
// polylines itself; its curves are its sampler's (EchantillonneurCourbes), and the thinning of
// its layers' runs, for a user that thins what it keeps, is its thinning's
// (EclaircissementCalques).
class CConvertisseurDxf final : public dxfVisiteur, public ReglesConversion {
public:
    static constexpr int32_t NombreCalques = 255;

    CConvertisseurDxf();
    ~CConvertisseurDxf();
    CConvertisseurDxf(const CConvertisseurDxf&) = delete;
    CConvertisseurDxf& operator=(const CConvertisseurDxf&) = delete;

    // Walks the drawing's entities, each converted whole or not at all within the work and the
    // points its size allows; a block is converted once, and each of its copies is that content
    // under the copy's transform. False when Interrompre ended it.
    bool Convertir(dxfDrawing& dessin);
    // Convertir in two halves, for a walk of one's own: the collectors emptied and the work of
    // the drawing set; then the POLYLINE still waiting for its vertices drawn and what was left
    // out said.
    void Commencer(const dxfDrawing& dessin);
    void Finir();
    bool RemplirChemin(CChemin& chemin);
    // The points RemplirChemin appends, each handed to `f` in the same order, each layer's
    // collector emptied and deleted as it goes, so that its memory is given back while the
    // points go where they are kept.
    template <class F>
    void ViderCalques(F&& f) {
        for (int32_t k = 1; k <= NombreCalques; ++k) {
            CCollecteurCalque*& c = Collecteurs[k - 1];
            if (!c) continue;
            c->Consommer(k, f);
            delete c;
            c = nullptr;
        }
    }
    // One entity converted in the walk's state (its transform, its INSERT); an INSERT expanded
    // by the walk itself is never given here.
    bool ConvertirEntite(dxfEntity* entite, dxfTraversal& parcours);
    // The walk of Convertir: INSERTs are expanded here, each block's content made once; every
    // other entity goes to ConvertirEntite.
    bool Visiter(dxfTraversal& parcours, dxfEntity* entite) override;
    CCollecteurCalque* CollecteurPour(const dxfEntity* entite);
    int32_t CouleurEntite(const dxfEntity* entite) const;
    // Packed RGB colour of the entity's points: BYBLOCK (colour 0) takes the
    // colour of the INSERT placing the block.
    uint32_t CouleurRGB(const dxfEntity& entite) const {
        return entite.Couleur == 0 && entite.CouleurVraie == 0xFFFFFFFFu ? CouleurBloc
                                                                         : entite.CouleurRGB();
    }
    // True when the last conversion left something out for want of work or room, or nesting.
    bool Coupe() const { return Travail.coupe(); }
    // True when part of the drawing was not drawn, whatever the cause (a SPLINE whose knots are
    // out of order too).
    bool Partiel() const;

    void ConvertirPolyligne(const dxfPolyline& polyligne, const dxfTransform& t,
                            CCollecteurCalque& collecteur);
    void ConvertirPolyligneLegere(const dxfLWPolyline& polyligne, const dxfTransform& t,
                                  CCollecteurCalque& collecteur);
    void ConvertirSpline(const dxfSpline& spline, const dxfTransform& t,
                         CCollecteurCalque& collecteur);
    void ConvertirTexte(const dxfText& texte, const dxfTransform& t, CCollecteurCalque& collecteur);
    // Arc of the ARC rules (angles in degrees, in the object coordinate system of
    // `extrusion`, under the transform t), shared with bulged polyline segments.
    void Arc(const dxfXYZ& centre, float rayon, double debut, double fin, const dxfXYZ& extrusion,
             float epaisseur, uint32_t couleur, const dxfTransform& t,
             CCollecteurCalque& collecteur);

    CCollecteurCalque* Collecteurs[NombreCalques] = {};
    float Precision = 0;
    // Set (drawing units) by a user that thins what it keeps: curves (circles, arcs, bulges,
    // ellipses, splines and glyphs) are then sampled as that thinning keeps them, each chord
    // straying at most this far from its curve and none shorter than the spacing the
    // minimum-distance rules keep, so that a curve costs what it keeps and keeps no more points
    // than the rules' own samples would. Far from the origin, where the points' own rounding
    // (single precision) is coarser, that rounding. Unset (0): the rules' own samples, point for
    // point.
    double EcartCorde = 0;
    int32_t CouleurInsert = 7;
    uint32_t CouleurBloc = 0x00FFFFFFu;  // RGB of BYBLOCK entities of the current walk step
    const dxfPolyline* PolyligneCourante = nullptr;
    // Whether TEXT entities are converted (a thumbnail leaves them out).
    bool Textes = true;
    // When set, each layer's line runs are thinned by it as soon as they are whole, after the
    // entity (or the copies of an INSERT) that made them: the points it drops go back to the
    // walk's points, and the samples beyond EchantillonsParPointGarde a point it keeps are
    // charged to the work (those the curves computed CoutEchantillon each, those handed to the
    // thinning CoutEchantillonEclairci), so that a drawing whose samples are all thinned away
    // does not sample without end. Unset: every point is kept.
    EclaircissementLignes* Eclaircissement = nullptr;
    // Asked now and then inside long work (a SPLINE's samples, a walk's entities and copies):
    // true ends the conversion, which then fails. Unset: never.
    std::function<bool()> Interrompre;
    bool Interrompu = false;
    // The work and points the conversion may still spend, and what it left out.
    dxfTravail Travail;
    // Points added to the collectors by the entity being converted.
    int64_t PointsFaits = 0;

private:
    // A POLYLINE and the vertices it is drawn with: its coordinates' and its faces'.
    struct VuePolyligne {
        const dxfPolyline* P = nullptr;
        std::vector<const dxfVertex*> Coordonnees;
        std::vector<const dxfVertex*> Faces;
    };
    // What the entity may cost at most; a TEXT's is known once its outline is made.
    CoutConversion cout_entite(const dxfEntity& e) const;
    CoutConversion cout_vue(const VuePolyligne& vue) const;
    CoutConversion cout_polyligne_legere(const dxfLWPolyline& e) const;
    // Converts the entity when its cost is left, and charges what it spent.
    bool convertir_paye(dxfEntity* entite, dxfTraversal& parcours, CCollecteurCalque& collecteur,
                        const CoutConversion& cout);
    // The transform of an entity's own coordinate system (its extrusion) under the walk's `t`.
    dxfTransform repere(const dxfTransform& t, const dxfXYZ& extrusion) const;
    void convertir_vue(const VuePolyligne& vue, const dxfTransform& t,
                       CCollecteurCalque& collecteur);
    void polyligne_2d(const VuePolyligne& vue, const dxfTransform& t);
    void polyligne_3d(const VuePolyligne& vue, const dxfTransform& t);
    void maillage_polygones(const VuePolyligne& vue, const dxfTransform& t,
                            CCollecteurCalque& collecteur);
    void maillage_polyfaces(const VuePolyligne& vue, const dxfTransform& t);
    void Renflement(const dxfXYZ& f, const dxfXYZ& g, float renflement, const dxfXYZ& extrusion,
                    uint32_t couleur, const dxfTransform& t, CCollecteurCalque& collecteur);
    // The simple entities: POINT, LINE, 3DFACE, SOLID and TRACE; and the circles and ellipses,
    // set in their own coordinate systems for the sampler.
    void convertir_simple(const dxfEntity& e, const dxfTransform& t, CCollecteurCalque& c);
    void convertir_solide(const dxfFaceEntity& e, const dxfTransform& t, CCollecteurCalque& c);
    void convertir_courbe(const dxfEntity& e, const dxfTransform& t, CCollecteurCalque& c);
    void terminer_polyligne_sans_sommets(dxfTraversal& parcours);
    void liberer_collecteurs();

    CCollecteurCalque* collecteur_rang(int32_t rang, int32_t couleur);
    // True once Interrompre, asked now and then, said to end.
    bool interrompre();

    // The drawing's blocks: each INSERT of the walk is handed to them, with the converter,
    // and they own the content of each block, made once (blocs.cpp).
    friend class BlocsConvertis;
    std::unique_ptr<BlocsConvertis> Blocs;
    // Its curves' sampling, which reads its precision, EcartCorde and Interrompre; and the
    // thinning of its layers' runs.
    std::unique_ptr<EchantillonneurCourbes> Courbes;
    std::unique_ptr<EclaircissementCalques> Eclaircisseur;
    dxfTraversal* Parcours = nullptr;  // the walk state of the entity being converted
    // The content of the block being made, if any: the collectors below record into it.
    ContenuBloc* EnCours = nullptr;
    CCollecteurCalque* CollecteursContenu[NombreCalques] = {};
    uint32_t Questions = 0;  // steps since Interrompre was last asked

    // A POLYLINE read without group 66 has its VERTEX entities delivered after it
    // as entities of their own; they are gathered here and the POLYLINE is drawn
    // with them when the next other entity (or the end of the walk) comes.
    struct PolyligneEnAttente {
        const dxfPolyline* Polyligne = nullptr;
        dxfTransform Transformation;
        int32_t CouleurInsert = 7;
        uint32_t CouleurBloc = 0x00FFFFFFu;
        std::vector<const dxfVertex*> Sommets;
    } EnAttente;
};

// Millimetres per drawing unit, from the HEADER variable $INSUNITS (1 when absent or unknown).
float facteur_unites(const dxfDrawing& dessin);
