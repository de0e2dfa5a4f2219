// Blocks and their copies. A block placed by one INSERT of one copy is walked as it stands,
// its entities converted under the copy's transform. Any other is converted once, in its own
// coordinates, into a content (ContenuBloc): each copy is then that content given again to the
// collectors under the copy's transform, whole or not at all. What each copy makes is known
// before it is made, so that a block whose content keeps nothing is passed with all its copies
// at once, and copies that do not fit in what is left are counted, not tried.

#include <algorithm>
#include <cstring>

#include "contenu_bloc.hpp"
#include "dxfpath/convertisseur.hpp"

// ---------------------------------------------------------------- content of a block

namespace {
const dxfTransform kIdentite;

bool memes(const dxfTransform& a, const dxfTransform& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}
bool memes(const dxfXYZ& a, const dxfXYZ& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

uint32_t ContenuBloc::repere(const dxfTransform* t) {
    if (!t || memes(*t, kIdentite)) return 0;
    if (Reperes.empty() || !memes(*t, Reperes.back())) Reperes.push_back(*t);
    return static_cast<uint32_t>(Reperes.size());
}

int64_t ContenuBloc::ligne(uint8_t rang, const dxfXYZ& p1, const dxfXYZ& p2, uint32_t couleur,
                           const dxfTransform* t) {
    const uint32_t r = repere(t);
    if (!Elements.empty()) {
        // A segment that starts where the last run ends, bit for bit, goes on with it.
        Element& e = Elements.back();
        if (e.Sorte == LIGNES && e.Rang == rang && e.Repere == r && e.Couleur == couleur &&
            memes(Points.back(), p1)) {
            Points.push_back(p2);
            ++e.Nombre;
            return 1;
        }
    }
    Elements.push_back({LIGNES, rang, r, couleur, static_cast<uint32_t>(Points.size()), 2});
    Points.push_back(p1);
    Points.push_back(p2);
    return 2;
}

int64_t ContenuBloc::points(Genre sorte, uint8_t rang, const dxfXYZ* p, uint32_t n,
                            uint32_t couleur, const dxfTransform* t) {
    const uint32_t r = repere(t);
    if (Elements.empty() || Elements.back().Sorte != sorte || Elements.back().Rang != rang ||
        Elements.back().Repere != r || Elements.back().Couleur != couleur)
        Elements.push_back({sorte, rang, r, couleur, static_cast<uint32_t>(Points.size()), 0});
    Elements.back().Nombre += n;
    Points.insert(Points.end(), p, p + n);
    return n;
}

void ContenuBloc::toucher(uint8_t rang, int32_t couleur) {
    uint64_t& mot = Touches[rang / 64];
    const uint64_t bit = uint64_t{1} << (rang % 64);
    if (mot & bit) return;
    mot |= bit;
    Calques.emplace_back(rang, couleur);
}

void ContenuBloc::inserer(const dxfInsert& insert, const ContenuBloc& contenu, int64_t copies) {
    // What the copies leave out is left out of every copy of this block.
    Laissees = somme_bornee(Laissees, produit_borne(contenu.Laissees, copies));
    SansPlace = somme_bornee(SansPlace, produit_borne(contenu.SansPlace, copies));
    if (contenu.Entrees == 0) return;
    Elements.push_back({INSERT, 0, 0, 0, static_cast<uint32_t>(Inserts.size()), 0});
    Inserts.push_back({&insert, &contenu, copies});
}

void ContenuBloc::terminer() {
    int64_t entrees = 0, copies = 0;
    for (const Element& e : Elements) {
        switch (e.Sorte) {
            case LIGNES: {
                // Each segment adds its end; the first its start too, and so does one from a
                // point that is no number, which continues nothing.
                int64_t n = e.Nombre;
                for (uint32_t k = 0; k < e.Nombre; ++k) {
                    const dxfXYZ& p = Points[e.Debut + k];
                    if (p.x != p.x || p.y != p.y || p.z != p.z) ++n;
                }
                entrees = somme_bornee(entrees, n);
                break;
            }
            case MARQUES: entrees = somme_bornee(entrees, 2 * int64_t{e.Nombre}); break;
            case TRIANGLES: entrees = somme_bornee(entrees, e.Nombre / 3 * 4); break;
            case QUADRILATERES: entrees = somme_bornee(entrees, e.Nombre / 4 * 5); break;
            case INSERT: {
                const Sous& s = Inserts[e.Debut];
                entrees = somme_bornee(entrees, produit_borne(s.Contenu->Entrees, s.Copies));
                copies = somme_bornee(copies,
                                      produit_borne(somme_bornee(s.Contenu->Copies, 1), s.Copies));
                break;
            }
        }
    }
    Entrees = entrees;
    Copies = copies;
}

// ---------------------------------------------------------------- INSERTs of the walk

bool CConvertisseurDxf::inserer(dxfTraversal& parcours, dxfInsert& insert) {
    // Inside a block's content an INSERT is kept as such, its block's content made once.
    if (EnCours) {
        const int64_t copies = insert.Copies();
        if (copies == 0) return true;
        if (EnAttente.Polyligne) terminer_polyligne_sans_sommets(parcours);
        ContenuBloc* parent = EnCours;
        const ContenuBloc* c = contenu(insert, parcours);
        if (c) parent->inserer(insert, *c, copies);
        return !Interrompu;
    }
    // A block that inserts itself, directly or through others, or blocks nested beyond the
    // limit are seen before any copy is made: the INSERT is not expanded at all.
    if (parcours.trop_profond(insert)) return true;
    const int64_t copies = insert.Copies();
    if (copies == 0) return true;
    if (EnAttente.Polyligne) terminer_polyligne_sans_sommets(parcours);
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
        return insert.Bloc->Parcourir(local, *this) && !Interrompu;
    }
    const ContenuBloc* c = contenu(insert, parcours);
    if (c) placer(parcours, insert, *c);
    return !Interrompu;
}

const ContenuBloc* CConvertisseurDxf::contenu(dxfInsert& insert, const dxfTraversal& parcours) {
    dxfBlock* bloc = insert.Bloc;
    {
        const auto [i, nouveau] = Contenus.try_emplace(bloc);
        // Made already; or being made (a block met again on its own path, which the nesting
        // check keeps from the walk): nothing.
        if (!nouveau) return i->second.get();
    }
    auto c = std::make_unique<ContenuBloc>();
    ContenuBloc* const avant = EnCours;
    const int32_t couleurInsert = CouleurInsert;
    const uint32_t couleurBloc = CouleurBloc;
    const dxfPolyline* const courante = PolyligneCourante;
    // What its entities leave out is the content's, counted with each copy.
    dxfTravail* travail = parcours.Travail;
    const int64_t laissees = travail ? travail->EntitesLaissees : 0;
    const int64_t sansPlace = travail ? travail->EntitesSansPlace : 0;

    EnCours = c.get();
    // The block's entities in its own coordinates, BYBLOCK entities marked as such.
    dxfTraversal local = insert.etat_copies(parcours);
    local.Transformation.Identite();
    local.CouleurBloc = ContenuBloc::ParBloc;
    bool ok = bloc->Parcourir(local, *this);
    // A block cut short, or without its ENDBLK, ends a POLYLINE waiting for its vertices here.
    if (ok && EnAttente.Polyligne) terminer_polyligne_sans_sommets(local);
    ok = ok && !Interrompu;
    if (travail) {
        c->Laissees = travail->EntitesLaissees - laissees;
        c->SansPlace = travail->EntitesSansPlace - sansPlace;
        travail->EntitesLaissees = laissees;
        travail->EntitesSansPlace = sansPlace;
    }
    c->terminer();

    EnCours = avant;
    CouleurInsert = couleurInsert;
    CouleurBloc = couleurBloc;
    PolyligneCourante = courante;
    ContenuBloc* fait = c.get();
    Contenus[bloc] = std::move(c);
    return ok ? fait : nullptr;
}

void CConvertisseurDxf::placer(dxfTraversal& parcours, const dxfInsert& insert,
                               const ContenuBloc& c) {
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
    const int32_t couleurInsert = CouleurEntite(&insert);
    const int64_t avant = PointsFaits;
    int64_t faites = 0;
    for (int32_t i = 0; i < insert.NombreLignes && faites < n; ++i) {
        for (int32_t j = 0; j < insert.NombreColonnes && faites < n; ++j, ++faites) {
            dxfTransform t = parcours.Transformation;
            insert.transformation_copie(t, j, i);
            rejouer(c, t, couleurBloc, couleurInsert);
            if (interrompre()) break;
        }
        if (Interrompu) break;
    }
    parcours.depenser(produit_borne(faites, parCopie), PointsFaits - avant);
}

void CConvertisseurDxf::rejouer(const ContenuBloc& c, const dxfTransform& t, uint32_t couleurBloc,
                                int32_t couleurInsert) {
    if (!c.CalquesPrets) {
        for (const auto& [rang, couleur] : c.Calques)
            if (!Collecteurs[rang - 1])
                collecteur_rang(rang, couleur == 0 ? couleurInsert : couleur);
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
            const int32_t index = CouleurEntite(&insert);
            for (int32_t i = 0; i < insert.NombreLignes; ++i)
                for (int32_t j = 0; j < insert.NombreColonnes; ++j) {
                    dxfTransform copie = t;
                    insert.transformation_copie(copie, j, i);
                    rejouer(*s.Contenu, copie, couleur, index);
                    if (interrompre()) return;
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
        CCollecteurCalque& collecteur = *Collecteurs[e.Rang - 1];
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
