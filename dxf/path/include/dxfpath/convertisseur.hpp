#pragma once
// Conversion of the entities of a DXF drawing into coloured 3D polylines in a
// path buffer, grouped by layer.

#include <cstdint>
#include <deque>
#include <new>
#include <vector>

#include "dxf/dxf.hpp"
#include "dxfpath/chemin.hpp"
#include "dxfpath/contours.hpp"

// Pool of distinct vertices: a vertex equal in X, Y and Z (==) to one already
// pooled gets that one's index. Indices follow the order of first arrival. An
// exact-coordinate hash keeps each addition constant time whatever the order
// in which the points come (sorted points made a partition tree deep and slow).
class PoolSommets {
public:
  int32_t Ajouter(const dxfXYZ& p);
  int32_t Nombre() const { return static_cast<int32_t>(Points.size()); }
  const dxfXYZ& Point(int32_t i) const { return Points[static_cast<size_t>(i)]; }

private:
  void Agrandir();
  std::vector<dxfXYZ> Points;
  std::vector<int32_t> Cases;  // open addressing: point index or -1
  int32_t Dernier = 0;         // index last returned for a point of the table
};

// Vertices of line runs in arrival order. A run goes on only from the point
// just added, so comparing with that point gives the runs a pool would give,
// without a table to search. Line runs are held in small blocks (deques) that
// grow without copying: text and curves may give tens of millions of points.
class SuiteSommets {
public:
  int32_t Ajouter(const dxfXYZ& p) {
    if (Points.size() >= static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
    Points.push_back(p);
    return static_cast<int32_t>(Points.size() - 1);
  }
  int32_t Nombre() const { return static_cast<int32_t>(Points.size()); }
  const dxfXYZ& Point(int32_t i) const { return Points[static_cast<size_t>(i)]; }

private:
  std::deque<dxfXYZ> Points;
};

// One layer's geometry before output.
class CCollecteurCalque {
public:
  explicit CCollecteurCalque(int32_t couleur) : Couleur(couleur) {}

  void AjouterLigne(const dxfXYZ& p1, const dxfXYZ& p2, uint32_t couleur, const dxfTransform* t);
  void AjouterMarque(const dxfXYZ& p, uint32_t couleur, const dxfTransform* t);
  void AjouterTriangle(const dxfXYZ& a, const dxfXYZ& b, const dxfXYZ& c, uint32_t couleur, const dxfTransform* t);
  void AjouterQuadrilatere(const dxfXYZ& a, const dxfXYZ& b, const dxfXYZ& c, const dxfXYZ& d, uint32_t couleur,
                           const dxfTransform* t);
  void RemplirChemin(CChemin& chemin, int32_t rang) const;
  // The points RemplirChemin appends, in the same order, each handed to `f`.
  template <class F>
  void Parcourir(int32_t rang, F&& f) const;

  int32_t Couleur;
  PoolSommets SommetsFaces;
  std::vector<int32_t> IndicesFaces;
  std::vector<uint32_t> CouleursFaces;
  SuiteSommets SommetsLignes;
  std::deque<int32_t> IndicesLignes;
  std::deque<uint32_t> CouleursLignes;
  std::vector<dxfXYZ> Marques;
  std::vector<uint32_t> CouleursMarques;
};

template <class F>
void CCollecteurCalque::Parcourir(int32_t rang, F&& f) const {
  if (IndicesFaces.empty() && IndicesLignes.empty() && Marques.empty()) return;
  auto runs = [&](const auto& indices, const auto& couleurs, const auto& sommets) {
    bool premier = true;
    for (size_t i = 0; i < indices.size(); ++i) {
      if (indices[i] < 0) {
        premier = true;
        continue;
      }
      const dxfXYZ& s = sommets.Point(indices[i]);
      PointChemin p;
      p.X = s.x;
      p.Y = s.y;
      p.Z = s.z;
      p.Premier = premier ? 1 : 0;
      p.Rang = rang;
      p.Couleur = static_cast<int32_t>(couleurs[i]);
      f(p);
      premier = false;
    }
  };
  runs(IndicesFaces, CouleursFaces, SommetsFaces);
  runs(IndicesLignes, CouleursLignes, SommetsLignes);
  for (size_t i = 0; i < Marques.size(); ++i) {
    PointChemin p;
    p.X = Marques[i].x;
    p.Y = Marques[i].y;
    p.Z = Marques[i].z;
    p.Premier = 1;
    p.Rang = rang;
    p.Couleur = static_cast<int32_t>(CouleursMarques[i]);
    f(p);
    p.Z = static_cast<double>(Marques[i].z) - static_cast<double>(0.01f);
    p.Premier = 0;
    f(p);
  }
}

// One straight polyline segment with widths; a wide one is drawn as the outline
// of a ribbon whose full width is the DXF width.
struct SegmentLarge {
  enum : uint8_t { COINS = 1, RACCORDE = 2 };

  void Initialiser(const dxfXYZ& debut, const dxfXYZ& fin, float largeurDebut, float largeurFin, float epaisseur);
  void CalculerCoins();
  void Raccorder(SegmentLarge& suivant);
  void Emettre(SegmentLarge* precedent, SegmentLarge* suivant, CCollecteurCalque& collecteur, uint32_t couleur,
               const dxfTransform* t);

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
dxfXYZ IntersecterDroites(const dxfXYZ& a, const dxfXYZ& b, const dxfXYZ& c, const dxfXYZ& d, bool& trouve);

class CConvertisseurDxf {
public:
  static constexpr int32_t NombreCalques = 255;
  // Bounds that keep absurd precisions or sizes from stalling the conversion.
  static constexpr int32_t SegmentsParTourMax = 1000000;
  static constexpr int32_t EchantillonsSplineMax = 1000000;
  static constexpr int32_t EchantillonsSansPrecision = 256;
  static constexpr int32_t DegreSplineMax = 64;
  // Points that the expansion of INSERTs may produce in one conversion: a small
  // drawing with large arrays must not fill the memory.
  static constexpr int64_t PointsBlocsParDefaut = 4'000'000;

  CConvertisseurDxf() = default;
  ~CConvertisseurDxf();
  CConvertisseurDxf(const CConvertisseurDxf&) = delete;
  CConvertisseurDxf& operator=(const CConvertisseurDxf&) = delete;

  bool Convertir(dxfDrawing& dessin);
  bool RemplirChemin(CChemin& chemin);
  bool ConvertirEntite(dxfEntity* entite, dxfTraversal& parcours);
  CCollecteurCalque* CollecteurPour(const dxfEntity* entite);
  int32_t CouleurEntite(const dxfEntity* entite) const;
  // Packed RGB colour of the entity's points: BYBLOCK (colour 0) takes the
  // colour of the INSERT placing the block.
  uint32_t CouleurRGB(const dxfEntity& entite) const {
    return entite.Couleur == 0 && entite.CouleurVraie == 0xFFFFFFFFu ? CouleurBloc : entite.CouleurRGB();
  }

  void ConvertirPolyligne(const dxfPolyline& polyligne, const dxfTransform& t, CCollecteurCalque& collecteur);
  void ConvertirPolyligneLegere(const dxfLWPolyline& polyligne, const dxfTransform& t, CCollecteurCalque& collecteur);
  void ConvertirSpline(const dxfSpline& spline, const dxfTransform& t, CCollecteurCalque& collecteur);
  void ConvertirTexte(const dxfText& texte, const dxfTransform& t, CCollecteurCalque& collecteur);

  CCollecteurCalque* Collecteurs[NombreCalques] = {};
  float Precision = 0;
  int32_t CouleurInsert = 7;
  uint32_t CouleurBloc = 0x00FFFFFFu;  // RGB of BYBLOCK entities of the current walk step
  const dxfPolyline* PolyligneCourante = nullptr;
  int64_t LimitePointsBlocs = PointsBlocsParDefaut;
  int64_t PointsBlocs = 0;  // produced so far by entities reached through INSERTs
  CheminGraphique ContoursTexte;  // glyph outlines of the TEXT being converted

  // Arc of the ARC rules (angles in degrees, in the object coordinate system of
  // `extrusion`, under the transform t), shared with bulged polyline segments.
  void Arc(const dxfXYZ& centre, float rayon, double debut, double fin, const dxfXYZ& extrusion, float epaisseur,
           uint32_t couleur, const dxfTransform& t, CCollecteurCalque& collecteur);
  int32_t SegmentsParTour(float rayon) const;

private:
  struct VuePolyligne;
  void ConvertirVue(const VuePolyligne& vue, const dxfTransform& t, CCollecteurCalque& collecteur);
  void Polyligne2D(const VuePolyligne& vue, const dxfTransform& t);
  void Polyligne3D(const VuePolyligne& vue, const dxfTransform& t);
  void MaillagePolygones(const VuePolyligne& vue, const dxfTransform& t, CCollecteurCalque& collecteur);
  void MaillagePolyfaces(const VuePolyligne& vue, const dxfTransform& t);
  void Renflement(const dxfXYZ& f, const dxfXYZ& g, float renflement, const dxfXYZ& extrusion, uint32_t couleur,
                  const dxfTransform& t, CCollecteurCalque& collecteur);
  void ConvertirPoint(const dxfPoint& e, const dxfTransform& t, CCollecteurCalque& c);
  void ConvertirLigne(const dxfLine& e, const dxfTransform& t, CCollecteurCalque& c);
  void Convertir3DFace(const dxf3DFace& e, const dxfTransform& t, CCollecteurCalque& c);
  void ConvertirSolide(const dxfFaceEntity& e, const dxfTransform& t, CCollecteurCalque& c);
  void ConvertirCercle(const dxfCircle& e, const dxfTransform& t, CCollecteurCalque& c);
  void ConvertirArc(const dxfArc& e, const dxfTransform& t, CCollecteurCalque& c);
  void ConvertirEllipse(const dxfEllipse& e, const dxfTransform& t, CCollecteurCalque& c);
  void TerminerPolyligneSansSommets();
  void LibererCollecteurs();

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
float FacteurUnites(const dxfDrawing& dessin);
