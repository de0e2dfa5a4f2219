#include "dxfpath/convertisseur.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocs.hpp"
#include "convertisseur_outils.hpp"

using namespace dxfpath_outils;

// The walk of a drawing's entities: each goes to the conversion of its kind (the simple
// shapes and arcs beside the layers' collectors, the polylines, the splines and texts in files
// of their own), INSERTs to the blocks' (blocs.cpp), and what it made is charged to the walk's
// work and points.

CConvertisseurDxf::CConvertisseurDxf() : Blocs(std::make_unique<BlocsConvertis>()) {}

CConvertisseurDxf::~CConvertisseurDxf() { liberer_collecteurs(); }

void CConvertisseurDxf::Commencer(const dxfDrawing& dessin) {
    liberer_collecteurs();
    EnAttente = PolyligneEnAttente{};
    Interrompu = false;
    SplinesDesordre = 0;
    EchantillonsSansTravail = 0;
    Questions = 0;
    Travail = dessin.TravailPermis();
    Blocs->Commencer(dessin);
}

void CConvertisseurDxf::Finir() {
    dxfTraversal fin;
    fin.Travail = &Travail;
    terminer_polyligne_sans_sommets(fin);
    eclaircir_calques(&Travail, true);
    Travail.dire();
    if (SplinesDesordre > 0)
        std::fprintf(stderr, "SPLINE with knots out of order: %lld not drawn\n",
                     static_cast<long long>(SplinesDesordre));
}

bool CConvertisseurDxf::Convertir(dxfDrawing& dessin) {
    Commencer(dessin);
    // INSERTs are given to Visiter, which expands them itself.
    const bool ok = dessin.ParcourirEntites(*this, Travail, 0);
    Finir();
    return ok && !Interrompu;
}

bool CConvertisseurDxf::Visiter(dxfTraversal& parcours, dxfEntity* entite) {
    if (interrompre()) return false;
    if (entite && entite->Type() == dxfTYPE_INSERT && static_cast<const dxfInsert*>(entite)->Bloc)
        return Blocs->Inserer(*this, parcours, *static_cast<dxfInsert*>(entite));
    return ConvertirEntite(entite, parcours);
}

bool CConvertisseurDxf::ConvertirEntite(dxfEntity* entite, dxfTraversal& parcours) {
    if (!entite) return true;
    const int32_t type = entite->Type();
    if (EnAttente.Polyligne) {
        if (type == dxfTYPE_VERTEX) {
            if (entite->Actif) EnAttente.Sommets.push_back(static_cast<const dxfVertex*>(entite));
            return true;
        }
        terminer_polyligne_sans_sommets(parcours);
    }
    if (!entite->Actif || (type == dxfTYPE_TEXT && !Textes)) return true;
    if (type == dxfTYPE_POLYLINE) PolyligneCourante = static_cast<const dxfPolyline*>(entite);
    CouleurInsert = parcours.InsertCourant ? CouleurEntite(parcours.InsertCourant) : 7;
    CouleurBloc = parcours.CouleurBloc;
    CCollecteurCalque* collecteur = CollecteurPour(entite);
    if (type == dxfTYPE_POLYLINE) {
        const auto* p = static_cast<const dxfPolyline*>(entite);
        if (p->SommetsCoordonnees.Nombre() == 0 && p->SommetsFaces.Nombre() == 0 &&
            p->PointsCadre.Nombre() == 0) {
            EnAttente.Polyligne = p;
            EnAttente.Transformation = parcours.Transformation;
            EnAttente.CouleurInsert = CouleurInsert;
            EnAttente.CouleurBloc = CouleurBloc;
            EnAttente.Sommets.clear();
            return true;
        }
    }
    // Whole or not at all: an entity whose work or points are not left is not converted.
    return convertir_paye(entite, parcours, *collecteur, cout_entite(*entite));
}

bool CConvertisseurDxf::convertir_paye(dxfEntity* entite, dxfTraversal& parcours,
                                       CCollecteurCalque& collecteur, const Cout& cout) {
    // The check that found the cost was done whether the entity is converted or not.
    parcours.depenser(cout.Controle);
    if (!parcours.accepte(cout.Travail, cout.Points)) return true;
    const int64_t avant = PointsFaits;
    TravailEchantillons = 0;
    Parcours = &parcours;
    const dxfTransform& t = parcours.Transformation;
    switch (entite->Type()) {
        case dxfTYPE_POINT:
            convertir_point(*static_cast<const dxfPoint*>(entite), t, collecteur);
            break;
        case dxfTYPE_LINE:
            convertir_ligne(*static_cast<const dxfLine*>(entite), t, collecteur);
            break;
        case dxfTYPE_3DFACE:
            convertir_3d_face(*static_cast<const dxf3DFace*>(entite), t, collecteur);
            break;
        case dxfTYPE_SOLID:
        case dxfTYPE_TRACE:
            convertir_solide(*static_cast<const dxfFaceEntity*>(entite), t, collecteur);
            break;
        case dxfTYPE_CIRCLE:
            convertir_cercle(*static_cast<const dxfCircle*>(entite), t, collecteur);
            break;
        case dxfTYPE_ARC: convertir_arc(*static_cast<const dxfArc*>(entite), t, collecteur); break;
        case dxfTYPE_ELLIPSE:
            convertir_ellipse(*static_cast<const dxfEllipse*>(entite), t, collecteur);
            break;
        case dxfTYPE_POLYLINE:
            ConvertirPolyligne(*static_cast<const dxfPolyline*>(entite), t, collecteur);
            break;
        case dxfTYPE_LWPOLYLINE:
            ConvertirPolyligneLegere(*static_cast<const dxfLWPolyline*>(entite), t, collecteur);
            break;
        case dxfTYPE_SPLINE:
            ConvertirSpline(*static_cast<const dxfSpline*>(entite), t, collecteur);
            break;
        case dxfTYPE_TEXT:
            ConvertirTexte(*static_cast<const dxfText*>(entite), t, collecteur);
            break;
        default: break;
    }
    // What the entity evaluated is charged to the work, what it kept to the points.
    parcours.depenser(TravailEchantillons, PointsFaits - avant);
    TravailEchantillons = 0;
    if (!EnCours) eclaircir(collecteur, parcours.Travail, false);
    Parcours = nullptr;
    return !Interrompu;
}

CConvertisseurDxf::Cout CConvertisseurDxf::cout_entite(const dxfEntity& e) const {
    // Entries of a chord, of a face, and of the faces a thick curve makes of each chord: a
    // curve keeps at most its samples, and at most what its length allows the thinning. The
    // samples it computes are paid by its points, unless they are many a point (echantillons_
    // bornes): they are then work that keeps nothing.
    constexpr int64_t corde = 1, quadrilatere = 6;
    constexpr double tour = 6.283185307179586;
    auto courbe = [this](int64_t echantillons, double longueur, double grandeur, bool epais,
                         bool bornee) {
        const int64_t points = points_eclaircis(longueur, grandeur * 0x1p-20, echantillons);
        const int64_t entrees = (points + 3) * (epais ? quadrilatere : corde);
        return Cout{bornee ? 0 : echantillons * CoutEchantillon, entrees};
    };
    auto grandeur = [](const dxfXYZ& c, double r) {
        return std::max({std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)}) + r;
    };
    auto fixe = [](int64_t entrees) { return Cout{0, entrees}; };
    // Sampled for a thinning, a curve's chords are its points, each paid by itself.
    auto adaptee = [](int64_t cordes, bool epais) {
        return Cout{0, (cordes + 3) * (epais ? quadrilatere : corde)};
    };
    switch (e.Type()) {
        case dxfTYPE_POINT:
        case dxfTYPE_LINE:
        case dxfTYPE_3DFACE: return fixe(quadrilatere);
        case dxfTYPE_SOLID:
        case dxfTYPE_TRACE: return fixe(6 * quadrilatere);  // top, bottom and four sides
        case dxfTYPE_CIRCLE: {
            const auto& c = static_cast<const dxfCircle&>(e);
            const double r = std::fabs(c.Rayon);
            if (EcartCorde > 0)
                return adaptee(
                    cordes_arc(c.Rayon, tour, 6.2831855f / segments_par_tour(c.Rayon),
                               std::max(std::fabs(c.Centre.x), std::fabs(c.Centre.y)) + r),
                    c.Epaisseur != 0.0f);
            return courbe(segments_par_tour(c.Rayon), tour * r, grandeur(c.Centre, r),
                          c.Epaisseur != 0.0f, cercle_borne(c.Centre, c.Rayon));
        }
        case dxfTYPE_ARC: {
            // At most a full turn's chords, and the end point.
            const auto& a = static_cast<const dxfArc&>(e);
            const double r = std::fabs(a.Rayon);
            double fin = a.AngleFin;
            const bool fini = std::isfinite(a.AngleDebut) && std::isfinite(fin);
            if (EcartCorde > 0) {
                const double w = fini ? balayage_arc(a.AngleDebut, fin) : tour;
                return adaptee(
                    cordes_arc(a.Rayon, w, w / segments_arc(a.Rayon, w),
                               std::max(std::fabs(a.Centre.x), std::fabs(a.Centre.y)) + r),
                    a.Epaisseur != 0.0f);
            }
            const bool bornee =
                fini && arc_borne(a.Centre, a.Rayon, balayage_arc(a.AngleDebut, fin));
            return courbe(int64_t{segments_par_tour(a.Rayon)} + 1, tour * r, grandeur(a.Centre, r),
                          a.Epaisseur != 0.0f, bornee);
        }
        case dxfTYPE_ELLIPSE: {
            const auto& l = static_cast<const dxfEllipse&>(e);
            const GeometrieEllipse g = geometrie_ellipse(l);
            const double r = std::max(std::fabs(g.A), std::fabs(g.B));
            // Two turns at most.
            const int64_t echantillons = 2 * int64_t{segments_par_tour(std::max(g.A, g.B))} + 4;
            if (EcartCorde > 0) {
                // Steps no shorter than where the curve turns most (|P''| <= a + b) lets them.
                const double pas = std::sqrt(
                    8 * ecart_tenu(EcartCorde, g.Grandeur) /
                    ((std::fabs(g.A) + std::fabs(g.B)) * (1 + 1e-5) * FiltreCordes::Finesse));
                const double n = (g.Fin - g.Debut) / pas + 2;
                return adaptee(
                    n < static_cast<double>(echantillons) ? static_cast<int64_t>(n) : echantillons,
                    l.Epaisseur != 0.0f);
            }
            return courbe(echantillons, 2 * tour * r, grandeur(g.Centre, 2 * r),
                          l.Epaisseur != 0.0f, g.Bornee);
        }
        case dxfTYPE_POLYLINE: return cout_polyligne(static_cast<const dxfPolyline&>(e));
        case dxfTYPE_LWPOLYLINE: return cout_polyligne_legere(static_cast<const dxfLWPolyline&>(e));
        case dxfTYPE_SPLINE: return cout_spline(static_cast<const dxfSpline&>(e));
        // A TEXT's cost is known once its outline is made: ConvertirTexte checks it then.
        default: return {};
    }
}
