// Blocks and their copies. A block placed by one INSERT of one copy is walked as it stands,
// its entities converted under the copy's transform. Any other is converted once, in its own
// coordinates, into a content (ContenuBloc): each copy is then that content given again to the
// collectors under the copy's transform, whole or not at all. What each copy makes is known
// before it is made, so that a block whose content keeps nothing is passed with all its copies
// at once, and copies that do not fit in what is left are counted, not tried.

#include "blocs.hpp"

#include <algorithm>

#include "dxfpath/convertisseur.hpp"
#include "eclaircissement.hpp"

// ---------------------------------------------------------------- INSERTs of the walk

void BlocsConvertis::Commencer(const dxfDrawing& dessin) {
    Contenus.clear();
    Placements.clear();
    auto compter = [this](const dxfList<dxfEntity*>& entites) {
        for (const dxfEntity* e : entites) {
            if (e->Type() != dxfTYPE_INSERT) continue;
            const auto* insert = static_cast<const dxfInsert*>(e);
            if (!insert->Bloc) continue;
            int64_t& n = Placements[insert->Bloc];
            n = somme_bornee(n, insert->Copies());
        }
    };
    for (const dxfSection* s : dessin.Sections) {
        if (s->Type() == dxfTYPE_ENTITIES_SECTION)
            compter(static_cast<const dxfEntitiesSection*>(s)->Entites);
        else if (s->Type() == dxfTYPE_BLOCKS_SECTION)
            for (const dxfBlock* b : static_cast<const dxfBlocksSection*>(s)->Blocs)
                compter(b->Entites);
    }
}

bool BlocsConvertis::Inserer(CConvertisseurDxf& conv, dxfTraversal& parcours, dxfInsert& insert) {
    // Inside a block's content an INSERT is kept as such, its block's content made once.
    if (conv.EnCours) {
        const int64_t copies = insert.Copies();
        if (copies == 0) return true;
        if (conv.EnAttente.Polyligne) conv.terminer_polyligne_sans_sommets(parcours);
        ContenuBloc* parent = conv.EnCours;
        const ContenuBloc* c = contenu(conv, insert, parcours);
        if (c) parent->inserer(insert, *c, copies);
        return !conv.Interrompu;
    }
    // A block that inserts itself, directly or through others, or blocks nested beyond the
    // limit are seen before any copy is made: the INSERT is not expanded at all.
    if (parcours.trop_profond(insert)) return true;
    const int64_t copies = insert.Copies();
    if (copies == 0) return true;
    if (conv.EnAttente.Polyligne) conv.terminer_polyligne_sans_sommets(parcours);
    const auto placements = Placements.find(insert.Bloc);
    if (placements == Placements.end() || placements->second <= 1) {
        // Placed once in the whole drawing: walked as it stands, nothing kept to copy.
        if (!parcours.permet(dxfTraversal::CoutCopie)) {
            if (parcours.Travail) ++parcours.Travail->CopiesLaissees;
            return true;
        }
        parcours.depenser(dxfTraversal::CoutCopie);
        dxfTraversal local = insert.etat_copies(parcours);
        local.Transformation = parcours.Transformation;
        insert.transformation_copie(local.Transformation, 0, 0);
        return insert.Bloc->Parcourir(local, conv) && !conv.Interrompu;
    }
    const ContenuBloc* c = contenu(conv, insert, parcours);
    if (c) placer(conv, parcours, insert, *c);
    return !conv.Interrompu;
}

const ContenuBloc* BlocsConvertis::contenu(CConvertisseurDxf& conv, dxfInsert& insert,
                                           const dxfTraversal& parcours) {
    dxfBlock* bloc = insert.Bloc;
    {
        const auto [i, nouveau] = Contenus.try_emplace(bloc);
        // Made already; or being made (a block met again on its own path, which the nesting
        // check keeps from the walk): nothing.
        if (!nouveau) return i->second.get();
    }
    auto c = std::make_unique<ContenuBloc>();
    ContenuBloc* const avant = conv.EnCours;
    const int32_t couleurInsert = conv.CouleurInsert;
    const uint32_t couleurBloc = conv.CouleurBloc;
    const dxfPolyline* const courante = conv.PolyligneCourante;
    // What its entities leave out is the content's, counted with each copy.
    dxfTravail* travail = parcours.Travail;
    const int64_t laissees = travail ? travail->EntitesLaissees : 0;
    const int64_t sansPlace = travail ? travail->EntitesSansPlace : 0;

    conv.EnCours = c.get();
    // The block's entities in its own coordinates, BYBLOCK entities marked as such.
    dxfTraversal local = insert.etat_copies(parcours);
    local.Transformation.Identite();
    local.CouleurBloc = ContenuBloc::ParBloc;
    bool ok = bloc->Parcourir(local, conv);
    // A block cut short, or without its ENDBLK, ends a POLYLINE waiting for its vertices here.
    if (ok && conv.EnAttente.Polyligne) conv.terminer_polyligne_sans_sommets(local);
    ok = ok && !conv.Interrompu;
    if (travail) {
        c->Laissees = travail->EntitesLaissees - laissees;
        c->SansPlace = travail->EntitesSansPlace - sansPlace;
        travail->EntitesLaissees = laissees;
        travail->EntitesSansPlace = sansPlace;
    }
    c->terminer();

    conv.EnCours = avant;
    conv.CouleurInsert = couleurInsert;
    conv.CouleurBloc = couleurBloc;
    conv.PolyligneCourante = courante;
    ContenuBloc* fait = c.get();
    Contenus[bloc] = std::move(c);
    return ok ? fait : nullptr;
}

void BlocsConvertis::placer(CConvertisseurDxf& conv, dxfTraversal& parcours,
                            const dxfInsert& insert, const ContenuBloc& c) {
    const int64_t copies = insert.Copies();
    dxfTravail* travail = parcours.Travail;
    // How many copies fit, each whole: the points each adds at most, the copies it composes.
    int64_t n = copies;
    const int64_t parCopie = produit_borne(somme_bornee(c.Copies, 1), dxfTraversal::CoutCopie);
    bool sansPlace = false;
    if (travail && c.Entrees > 0) {
        const int64_t parPoints = std::max<int64_t>(travail->PointsReste, 0) / c.Entrees;
        const int64_t parTravail = std::max<int64_t>(travail->Reste, 0) / parCopie;
        sansPlace = parPoints <= parTravail;
        n = std::min({n, parPoints, parTravail});
    }
    if (travail) {
        if (n < copies)
            (sansPlace ? travail->CopiesSansPlace : travail->CopiesLaissees) += copies - n;
        travail->EntitesLaissees =
            somme_bornee(travail->EntitesLaissees, produit_borne(c.Laissees, n));
        travail->EntitesSansPlace =
            somme_bornee(travail->EntitesSansPlace, produit_borne(c.SansPlace, n));
    }
    // A content that keeps nothing: every copy passed at once.
    if (c.Entrees == 0 || n == 0) return;
    const uint32_t couleurBloc = insert.Couleur != 0 || insert.CouleurVraie != 0xFFFFFFFFu
                                     ? insert.CouleurRGB()
                                     : parcours.CouleurBloc;
    const int32_t couleurInsert = conv.CouleurEntite(&insert);
    const int64_t avant = conv.PointsFaits;
    int64_t faites = 0;
    for (int32_t i = 0; i < insert.NombreLignes && faites < n; ++i) {
        for (int32_t j = 0; j < insert.NombreColonnes && faites < n; ++j, ++faites) {
            dxfTransform t = parcours.Transformation;
            insert.transformation_copie(t, j, i);
            rejouer(conv, c, t, couleurBloc, couleurInsert);
            if (conv.interrompre()) break;
        }
        if (conv.Interrompu) break;
    }
    parcours.depenser(produit_borne(faites, parCopie), conv.PointsFaits - avant);
    conv.Eclaircisseur->eclaircir(conv.Eclaircissement, conv.Collecteurs,
                                  CConvertisseurDxf::NombreCalques, travail, false);
}

void BlocsConvertis::rejouer(CConvertisseurDxf& conv, const ContenuBloc& c, const dxfTransform& t,
                             uint32_t couleurBloc, int32_t couleurInsert) {
    if (!c.CalquesPrets) {
        for (const auto& [rang, couleur] : c.Calques)
            if (!conv.Collecteurs[rang - 1])
                conv.collecteur_rang(rang, couleur == 0 ? couleurInsert : couleur);
        c.CalquesPrets = true;
    }
    dxfTransform propre;  // the copy's transform times the entity's own system
    uint32_t repere = 0;
    for (const ContenuBloc::Element& e : c.Elements) {
        if (e.Sorte == ContenuBloc::INSERT) {
            const ContenuBloc::Sous& s = c.Inserts[e.Debut];
            const dxfInsert& insert = *s.Insert;
            const uint32_t couleur = insert.Couleur != 0 || insert.CouleurVraie != 0xFFFFFFFFu
                                         ? insert.CouleurRGB()
                                         : couleurBloc;
            const int32_t index = conv.CouleurEntite(&insert);
            for (int32_t i = 0; i < insert.NombreLignes; ++i)
                for (int32_t j = 0; j < insert.NombreColonnes; ++j) {
                    dxfTransform copie = t;
                    insert.transformation_copie(copie, j, i);
                    rejouer(conv, *s.Contenu, copie, couleur, index);
                    if (conv.interrompre()) return;
                }
            continue;
        }
        const dxfTransform* m = &t;
        if (e.Repere != 0) {
            if (e.Repere != repere) {
                propre = t;
                propre.Multiplier(c.Reperes[e.Repere - 1]);
                repere = e.Repere;
            }
            m = &propre;
        }
        CCollecteurCalque& collecteur = *conv.Collecteurs[e.Rang - 1];
        const uint32_t couleur = e.Couleur == ContenuBloc::ParBloc ? couleurBloc : e.Couleur;
        const dxfXYZ* p = c.Points.data() + e.Debut;
        switch (e.Sorte) {
            case ContenuBloc::LIGNES: collecteur.AjouterSuite(p, e.Nombre, couleur, m); break;
            case ContenuBloc::MARQUES:
                for (uint32_t k = 0; k < e.Nombre; ++k) collecteur.AjouterMarque(p[k], couleur, m);
                break;
            case ContenuBloc::TRIANGLES:
                for (uint32_t k = 0; k + 3 <= e.Nombre; k += 3)
                    collecteur.AjouterTriangle(p[k], p[k + 1], p[k + 2], couleur, m);
                break;
            case ContenuBloc::QUADRILATERES:
                for (uint32_t k = 0; k + 4 <= e.Nombre; k += 4)
                    collecteur.AjouterQuadrilatere(p[k], p[k + 1], p[k + 2], p[k + 3], couleur, m);
                break;
            case ContenuBloc::INSERT: break;
        }
    }
}
