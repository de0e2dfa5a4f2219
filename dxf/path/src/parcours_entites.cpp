#include "dxfpath/convertisseur.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "blocs.hpp"
#include "convertisseur_outils.hpp"
#include "eclaircissement.hpp"
#include "echantillonnage.hpp"

using namespace dxfpath_outils;

// The walk of a drawing's entities: each goes to the conversion of its kind (the simple
// shapes and arcs beside the layers' collectors, the polylines, the splines and texts in files
// of their own), INSERTs to the blocks' (blocs.cpp), and what it made is charged to the walk's
// work and points.

CConvertisseurDxf::CConvertisseurDxf()
    : Blocs(std::make_unique<BlocsConvertis>()),
      Courbes(
          std::make_unique<EchantillonneurCourbes>(Precision, EcartCorde, Interrompre, Interrompu)),
      Eclaircisseur(std::make_unique<EclaircissementCalques>(Courbes->EchantillonsSansTravail)) {}

CConvertisseurDxf::~CConvertisseurDxf() { liberer_collecteurs(); }

void CConvertisseurDxf::Commencer(const dxfDrawing& dessin) {
    liberer_collecteurs();
    EnAttente = PolyligneEnAttente{};
    Interrompu = false;
    Courbes->SplinesDesordre = 0;
    Courbes->EchantillonsSansTravail = 0;
    Questions = 0;
    Travail = dessin.TravailPermis();
    Blocs->Commencer(dessin);
}

void CConvertisseurDxf::Finir() {
    dxfTraversal fin;
    fin.Travail = &Travail;
    terminer_polyligne_sans_sommets(fin);
    Eclaircisseur->eclaircir(Eclaircissement, Collecteurs, NombreCalques, &Travail, true);
    Travail.dire();
    if (Courbes->SplinesDesordre > 0)
        std::fprintf(stderr, "SPLINE with knots out of order: %lld not drawn\n",
                     static_cast<long long>(Courbes->SplinesDesordre));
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
                                       CCollecteurCalque& collecteur, const CoutConversion& cout) {
    // The check that found the cost was done whether the entity is converted or not.
    parcours.depenser(cout.Controle);
    if (!parcours.accepte(cout.Travail, cout.Points)) return true;
    const int64_t avant = PointsFaits;
    Courbes->TravailEchantillons = 0;
    Parcours = &parcours;
    const dxfTransform& t = parcours.Transformation;
    switch (entite->Type()) {
        case dxfTYPE_POINT:
        case dxfTYPE_LINE:
        case dxfTYPE_3DFACE:
        case dxfTYPE_SOLID:
        case dxfTYPE_TRACE: convertir_simple(*entite, t, collecteur); break;
        case dxfTYPE_CIRCLE:
        case dxfTYPE_ARC:
        case dxfTYPE_ELLIPSE: convertir_courbe(*entite, t, collecteur); break;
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
    parcours.depenser(Courbes->TravailEchantillons, PointsFaits - avant);
    Courbes->TravailEchantillons = 0;
    if (!EnCours) Eclaircisseur->eclaircir(Eclaircissement, collecteur, parcours.Travail, false);
    Parcours = nullptr;
    return !Interrompu;
}

CoutConversion CConvertisseurDxf::cout_entite(const dxfEntity& e) const {
    // Entries of a chord and of a face; a curve's are its sampling's.
    constexpr int64_t quadrilatere = 6;
    auto fixe = [](int64_t entrees) { return CoutConversion{0, entrees}; };
    switch (e.Type()) {
        case dxfTYPE_POINT:
        case dxfTYPE_LINE:
        case dxfTYPE_3DFACE: return fixe(quadrilatere);
        case dxfTYPE_SOLID:
        case dxfTYPE_TRACE: return fixe(6 * quadrilatere);  // top, bottom and four sides
        case dxfTYPE_CIRCLE: return Courbes->cout_cercle(static_cast<const dxfCircle&>(e));
        case dxfTYPE_ARC: return Courbes->cout_arc(static_cast<const dxfArc&>(e));
        case dxfTYPE_ELLIPSE: return Courbes->cout_ellipse(static_cast<const dxfEllipse&>(e));
        case dxfTYPE_POLYLINE: {
            const auto& p = static_cast<const dxfPolyline&>(e);
            VuePolyligne vue;
            vue.P = &p;
            vue.Coordonnees.assign(p.SommetsCoordonnees.begin(), p.SommetsCoordonnees.end());
            vue.Faces.assign(p.SommetsFaces.begin(), p.SommetsFaces.end());
            return cout_vue(vue);
        }
        case dxfTYPE_LWPOLYLINE: return cout_polyligne_legere(static_cast<const dxfLWPolyline&>(e));
        case dxfTYPE_SPLINE: return Courbes->cout_spline(static_cast<const dxfSpline&>(e));
        // A TEXT's cost is known once its outline is made: its conversion checks it then.
        default: return {};
    }
}
