#include "dxfpath/convertisseur.hpp"

// The walk of a drawing's entities: each goes to the conversion of its kind (the simple
// shapes and arcs beside the layers' collectors, the polylines, the splines and texts in files
// of their own), and what it made is charged to the walk's work.

bool CConvertisseurDxf::Convertir(dxfDrawing& dessin) {
    liberer_collecteurs();
    EnAttente = PolyligneEnAttente{};
    Interrompu = false;
    const bool ok = dessin.ParcourirEntites(*this);
    terminer_polyligne_sans_sommets();
    return ok;
}

bool CConvertisseurDxf::Visiter(dxfTraversal& parcours, dxfEntity* entite) {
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
        terminer_polyligne_sans_sommets();
    }
    if (!entite->Actif) return true;
    if (type == dxfTYPE_POLYLINE) PolyligneCourante = static_cast<const dxfPolyline*>(entite);
    CouleurInsert = parcours.InsertCourant ? CouleurEntite(parcours.InsertCourant) : 7;
    CouleurBloc = parcours.CouleurBloc;
    CCollecteurCalque* collecteur = CollecteurPour(entite);
    const dxfTransform& t = parcours.Transformation;
    auto points = [collecteur] {
        return static_cast<int64_t>(collecteur->SommetsLignes.Entrees() +
                                    collecteur->IndicesFaces.size() +
                                    2 * collecteur->Marques.size());
    };
    const int64_t avant = points();
    Parcours = &parcours;
    switch (type) {
        case dxfTYPE_POINT:
            convertir_point(*static_cast<const dxfPoint*>(entite), t, *collecteur);
            break;
        case dxfTYPE_LINE:
            convertir_ligne(*static_cast<const dxfLine*>(entite), t, *collecteur);
            break;
        case dxfTYPE_3DFACE:
            convertir_3d_face(*static_cast<const dxf3DFace*>(entite), t, *collecteur);
            break;
        case dxfTYPE_SOLID:
        case dxfTYPE_TRACE:
            convertir_solide(*static_cast<const dxfFaceEntity*>(entite), t, *collecteur);
            break;
        case dxfTYPE_CIRCLE:
            convertir_cercle(*static_cast<const dxfCircle*>(entite), t, *collecteur);
            break;
        case dxfTYPE_ARC: convertir_arc(*static_cast<const dxfArc*>(entite), t, *collecteur); break;
        case dxfTYPE_ELLIPSE:
            convertir_ellipse(*static_cast<const dxfEllipse*>(entite), t, *collecteur);
            break;
        case dxfTYPE_POLYLINE: {
            const auto* p = static_cast<const dxfPolyline*>(entite);
            if (p->SommetsCoordonnees.Nombre() == 0 && p->SommetsFaces.Nombre() == 0 &&
                p->PointsCadre.Nombre() == 0) {
                EnAttente.Polyligne = p;
                EnAttente.Transformation = t;
                EnAttente.CouleurInsert = CouleurInsert;
                EnAttente.CouleurBloc = CouleurBloc;
                EnAttente.Sommets.clear();
            } else {
                ConvertirPolyligne(*p, t, *collecteur);
            }
            break;
        }
        case dxfTYPE_LWPOLYLINE:
            ConvertirPolyligneLegere(*static_cast<const dxfLWPolyline*>(entite), t, *collecteur);
            break;
        case dxfTYPE_SPLINE:
            ConvertirSpline(*static_cast<const dxfSpline*>(entite), t, *collecteur);
            break;
        case dxfTYPE_TEXT:
            ConvertirTexte(*static_cast<const dxfText*>(entite), t, *collecteur);
            break;
        default: break;
    }
    // What the entity made and evaluated is charged to the walk's work.
    parcours.depenser((points() - avant) * dxfTraversal::CoutPoint +
                      EchantillonsCourbes * CoutEchantillon);
    EchantillonsCourbes = 0;
    Parcours = nullptr;
    return !Interrompu;
}
