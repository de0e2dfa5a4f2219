/*
 * Reads, writes, copies and walks BLOCK and INSERT entities, along with the work budget and
 * nesting count used when inserts are expanded. Reading goes through the row tables kBlock and
 * kInsert, then pools each name in the reader's block table, so an INSERT finds its block by the
 * shared name, or later through ResoudreReferences. In a walk with DEVELOPPER, an INSERT first
 * checks its nesting with trop_profond, which asks imbrication for the depth below its block. It
 * then walks its block once per row and column copy, paying for each copy and each entity out of
 * the traversal's budget. What the budget left out is counted for dire to report.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "champs.hpp"
#include "dxf/entities.hpp"
#include "dxf/tables.hpp"

using namespace dxfdetail;

namespace {
// None of these rows has a default, so all three are always written: the name through FixerNom,
// the flags, and the base point as codes 10, 20, 30.
constexpr dxfChamp<dxfBlock> kBlock[] = {
    nom(2, &dxfBlock::Nom, &dxfBlock::FixerNom),
    champ(70, &dxfBlock::DrapeauxBloc),
    champ(10, &dxfBlock::PointBase),
};

// Most rows are left out when they hold their default; the scale uses step 1 (codes 41, 42, 43),
// and the extrusion goes to the end place, written by Ecrire's second pass.
constexpr dxfChamp<dxfInsert> kInsert[] = {
    // Attributes follow: written as 1.
    champ(66, &dxfInsert::AttributsSuivent).sauf(0).ecrit_valeur([](const dxfInsert&) {
        // 66 is written only when AttributsSuivent is not 0, and then always as 1, whatever
        // nonzero value was read.
        return int32_t{1};
    }),
    nom(2, &dxfInsert::NomBloc, &dxfInsert::fixer_nom_bloc),
    champ(10, &dxfInsert::Point),
    champ(41, &dxfInsert::Echelle).de_pas(1).sauf(1, 1, 1),
    champ(50, &dxfInsert::Rotation).sauf(0).ramene(reduire_degres),
    champ(70, &dxfInsert::NombreColonnes).sauf(1),
    champ(71, &dxfInsert::NombreLignes).sauf(1),
    champ(44, &dxfInsert::EspacementColonnes).sauf(0),
    champ(45, &dxfInsert::EspacementLignes).sauf(0),
    champ(210, &dxfInsert::Extrusion).sauf(0, 0, 1).a_la_fin(),
};
}  // namespace

// Heap copy including the terminator, to be freed with delete[]; s must not be null, and every
// caller here checks that first.
static char* copie_chaine(const char* s) {
    size_t n = std::strlen(s);
    char* c = new char[n + 1];
    std::memcpy(c, s, n + 1);
    return c;
}

// Deep copy: cible owns each entity's Copier result, and is sized for the source's count first.
static void copier_liste(const dxfList<dxfEntity*>& source, dxfList<dxfEntity*>& cible) {
    cible.Reallouer(source.Nombre());
    for (dxfEntity* e : source) cible.Ajouter(e->Copier());
}

int64_t dxfTravail::pour(int64_t octets, int64_t base) {
    // Bytes are clamped so the product stays at most a quarter of INT64_MAX, leaving room for
    // base; negative bytes give just base.
    const int64_t n = std::clamp<int64_t>(octets, 0, INT64_MAX / 4 / TravailParOctet);
    return base + n * TravailParOctet;
}

int64_t dxfTravail::points_pour(int64_t octets, int64_t base) {
    // The result never exceeds PointsMax, whatever base and the byte count are.
    const int64_t n = std::clamp<int64_t>(octets, 0, PointsMax);
    return std::min(PointsMax, base + n * PointsParOctet);
}

namespace {
// One line saying what was left out for one want, when anything was.
void dire_manque(const char* manque, int64_t entites, int64_t copies) {
    // Example: entites 3, copies 2 prints "want: 3 entities not drawn, 2 inserted copies not
    // expanded".
    if (entites <= 0 && copies <= 0) return;
    std::fprintf(stderr, "%s: ", manque);
    if (entites > 0)
        std::fprintf(stderr, "%lld entities not drawn%s", static_cast<long long>(entites),
                     copies > 0 ? ", " : "");
    if (copies > 0)
        std::fprintf(stderr, "%lld inserted copies not expanded", static_cast<long long>(copies));
    std::fprintf(stderr, "\n");
}
}  // namespace

// Budget shortfalls (Laissees) and lack of point room (SansPlace) are reported separately, each
// only when nonzero.
void dxfTravail::dire() const {
    dire_manque("Too much work for the size of the drawing", EntitesLaissees, CopiesLaissees);
    dire_manque("Too many points to keep", EntitesSansPlace, CopiesSansPlace);
}

// A depth-first walk of the blocks the INSERTs of `racine` name, with a stack of its own (a chain
// of blocks may be long), that stops counting past the limit and takes a block met again on its
// own path as endless.
int32_t dxfTravail::imbrication(const dxfBlock* racine) {
    // In Imbrications, -1 marks a block still on the current path; counts are capped at trop, so a
    // cycle and an over-deep chain both read as too deep.
    constexpr int32_t trop = dxfTraversal::ProfondeurMax + 1, enCours = -1;
    auto& connues = Imbrications;
    if (const auto i = connues.find(racine); i != connues.end() && i->second != enCours)
        return i->second;
    struct Etape {
        const dxfBlock* bloc;
        size_t suivante;
        int32_t niveaux;
    };
    // suivante is the index of the next entity to scan; niveaux is the deepest nesting found below
    // this block so far.
    std::vector<Etape> pile{{racine, 0, 0}};
    connues[racine] = enCours;
    int32_t resultat = 0;
    while (!pile.empty()) {
        Etape& haut = pile.back();
        const dxfList<dxfEntity*>& entites = haut.bloc->Entites;
        bool descendu = false;
        // Scanning stops once niveaux reaches trop, since nothing further can raise the capped
        // count.
        while (haut.suivante < static_cast<size_t>(entites.Nombre()) && haut.niveaux < trop) {
            const dxfEntity* e = entites[haut.suivante++];
            if (e->Type() != dxfTYPE_INSERT) continue;
            const dxfBlock* b = static_cast<const dxfInsert*>(e)->Bloc;
            if (!b) continue;
            const auto i = connues.find(b);
            // An unseen block is marked and pushed; haut is not used after push_back, and its scan
            // resumes at suivante once the child is done.
            if (i == connues.end()) {
                connues[b] = enCours;
                pile.push_back({b, 0, 0});
                descendu = true;
                break;
            }
            // A finished block adds its count plus one; one still on the path is a cycle and
            // counts as trop.
            haut.niveaux = std::max(haut.niveaux, i->second == enCours ? trop : i->second + 1);
        }
        if (descendu) continue;
        // Chain A inserts B, B inserts C: C stores 0, B gets 1, A gets 2, and the result for A is
        // 2.
        const int32_t niveaux = std::min(haut.niveaux, trop);
        connues[haut.bloc] = niveaux;
        pile.pop_back();
        if (pile.empty())
            resultat = niveaux;
        else
            pile.back().niveaux = std::max(pile.back().niveaux, std::min(niveaux + 1, trop));
    }
    return resultat;
}

// ---------------------------------------------------------------- BLOCK

dxfBlock::dxfBlock(const dxfBlock& autre)
    : dxfEntiteDe(autre),
      DrapeauxBloc(autre.DrapeauxBloc),
      PointBase(autre.PointBase),
      NomPossede(autre.NomPossede) {
    // Only an owned name is duplicated; a pooled name is shared by pointer.
    Nom = (autre.NomPossede && autre.Nom) ? copie_chaine(autre.Nom) : autre.Nom;
    copier_liste(autre.Entites, Entites);
    FinBloc = autre.FinBloc ? autre.FinBloc->Copier() : nullptr;
}

// The block owns its entities, its ENDBLK and, when NomPossede, its name.
dxfBlock::~dxfBlock() {
    for (dxfEntity* e : Entites) delete e;
    delete FinBloc;
    if (NomPossede) delete[] Nom;
}

// The old owned name is freed first; a null name leaves nothing owned.
void dxfBlock::FixerNom(const char* nom) {
    if (NomPossede) delete[] Nom;
    Nom = nom ? copie_chaine(nom) : nullptr;
    NomPossede = (nom != nullptr);
}

// Codes are tried on kBlock's rows before dxfEntity's.
DXF_CHAMPS_PAR_TABLE(dxfBlock, dxfEntity, kBlock)

bool dxfBlock::Lire(dxfReader& lecteur) {
    if (!dxfEntity::Lire(lecteur)) return false;
    // The owned name is swapped for the pooled key, which maps to this block, so INSERTs read
    // later find it directly.
    if (Nom && NomPossede && lecteur.Noms && lecteur.Noms->TableBlocs) {
        const char* commun = lecteur.Noms->TableBlocs->Inserer(Nom, this).second;
        delete[] Nom;
        Nom = commun;
        NomPossede = false;
    }
    // Most blocks hold a few entities: their list starts small and doubles, so that the
    // room set aside for a long one does not stay behind in the model's memory once fitted.
    Entites.Reallouer(8);
    // Entities are read up to ENDBLK, then an ENDBLK entity reads its own groups; Ajuster runs
    // even when reading failed.
    bool ok = dxfEntity::LireEntites(lecteur, Entites, "ENDBLK");
    if (ok) {
        dxfEntity* fin = dxfEntity::Creer("ENDBLK", memoire());
        delete FinBloc;
        FinBloc = fin;
        ok = fin->Lire(lecteur);
    }
    Entites.Ajuster();
    return ok;
}

bool dxfBlock::Ecrire(dxfWriter& e) const {
    if (!EcrireCommun(e) || !ecrire(*this, kBlock, e) || !EcrireEnregistrements(e)) return false;
    for (dxfEntity* entite : Entites)
        if (!entite->Ecrire(e)) return false;
    if (FinBloc) return FinBloc->Ecrire(e);
    // Without a stored ENDBLK, a bare one is written on the block's layer.
    return ecrire_chaine_code(e, 0, "ENDBLK") && ecrire_chaine_code(e, 8, nom_calque());
}

void dxfBlock::ResoudreReferences(const dxfNoms& noms) {
    for (dxfEntity* e : Entites) e->ResoudreReferences(noms);
}

bool dxfBlock::Parcourir(dxfTraversal& parcours, dxfVisiteur& visiteur) {
    if (!visiteur.Visiter(parcours, this)) return false;
    // Entities are charged only inside an expanded INSERT; walking a block on its own costs
    // nothing.
    const bool dedans = (parcours.Drapeaux & dxfTraversal::DANS_INSERT) != 0;
    for (int32_t i = 0; i < Entites.Nombre(); ++i) {
        if (dedans) {
            if (!parcours.permet(dxfTraversal::CoutEntite)) {
                // The rest, this one included, is counted: for 10 entities, a budget that runs out
                // at i = 4 leaves 6. The result is true, so the walk goes on elsewhere, but ENDBLK
                // is not visited.
                parcours.Travail->EntitesLaissees += Entites.Nombre() - i;
                return true;
            }
            parcours.depenser(dxfTraversal::CoutEntite);
        }
        if (!Entites[i]->Parcourir(parcours, visiteur)) return false;
    }
    return FinBloc ? visiteur.Visiter(parcours, FinBloc) : true;
}

// ---------------------------------------------------------------- INSERT

dxfInsert::dxfInsert(const dxfInsert& autre)
    : dxfEntiteDe(autre),
      AttributsSuivent(autre.AttributsSuivent),
      Point(autre.Point),
      Extrusion(autre.Extrusion),
      Echelle(autre.Echelle),
      Rotation(autre.Rotation),
      NombreColonnes(autre.NombreColonnes),
      NombreLignes(autre.NombreLignes),
      EspacementColonnes(autre.EspacementColonnes),
      EspacementLignes(autre.EspacementLignes),
      Bloc(autre.Bloc),
      NomPossede(autre.NomPossede) {
    NomBloc = (autre.NomPossede && autre.NomBloc) ? copie_chaine(autre.NomBloc) : autre.NomBloc;
    copier_liste(autre.Attributs, Attributs);
    FinSequence = autre.FinSequence ? autre.FinSequence->Copier() : nullptr;
}

dxfInsert::~dxfInsert() {
    for (dxfEntity* e : Attributs) delete e;
    delete FinSequence;
    if (NomPossede) delete[] NomBloc;
}

// Bloc is cleared so a later ResoudreReferences looks up the new name.
void dxfInsert::fixer_nom_bloc(const char* nom) {
    if (NomPossede) delete[] NomBloc;
    NomBloc = nom ? copie_chaine(nom) : nullptr;
    NomPossede = (nom != nullptr);
    Bloc = nullptr;
}

DXF_CHAMPS_PAR_TABLE(dxfInsert, dxfEntity, kInsert)

bool dxfInsert::Lire(dxfReader& lecteur) {
    if (!dxfEntity::Lire(lecteur)) return false;
    // If the block is not read yet, the name is pooled with a null value, and Bloc stays null
    // until ResoudreReferences.
    if (NomBloc && NomPossede && lecteur.Noms && lecteur.Noms->TableBlocs) {
        void* valeur = nullptr;
        const char* commun = lecteur.Noms->TableBlocs->chercher_cle(NomBloc, valeur);
        if (!commun) commun = lecteur.Noms->TableBlocs->Inserer(NomBloc, nullptr).second;
        delete[] NomBloc;
        NomBloc = commun;
        NomPossede = false;
        Bloc = static_cast<dxfBlock*>(valeur);
    }
    // Attributes and SEQEND are read only after a nonzero 66; a failure returns before Ajuster.
    if (AttributsSuivent != 0) {
        if (!dxfEntity::LireEntites(lecteur, Attributs, "SEQEND")) return false;
        dxfEntity* fin = dxfEntity::Creer("SEQEND", memoire());
        delete FinSequence;
        FinSequence = fin;
        if (!fin->Lire(lecteur)) return false;
        Attributs.Ajuster();
    }
    return true;
}

bool dxfInsert::Ecrire(dxfWriter& e) const {
    using P = dxfChamp<dxfInsert>::Place;
    // The second pass writes the end rows (the extrusion) after the stored records.
    if (!EcrireCommun(e) || !ecrire(*this, kInsert, e) || !EcrireEnregistrements(e) ||
        !ecrire(*this, kInsert, e, P::Fin))
        return false;
    if (AttributsSuivent != 0) {
        // A 66 written without its SEQEND would make the next entities read as attributes.
        for (dxfEntity* a : Attributs)
            if (!a->Ecrire(e)) return false;
        if (FinSequence) return FinSequence->Ecrire(e);
        return ecrire_chaine_code(e, 0, "SEQEND");
    }
    return true;
}

void dxfInsert::ResoudreReferences(const dxfNoms& noms) {
    // Only an unresolved INSERT is looked up; a missing block is reported and Bloc stays null.
    if (!Bloc && NomBloc) {
        Bloc = noms.ChercherBloc(NomBloc);
        if (!Bloc) std::fprintf(stderr, "BLOCK %s not found!\n", NomBloc);
    }
    for (dxfEntity* a : Attributs) a->ResoudreReferences(noms);
}

void dxfInsert::Transformation(dxfTransform& m) const { transformation_copie(m, 0, 0); }

// Without a block, the result is the identity. The column and row shift is index times spacing:
// column 2 at spacing 5 gives 10.
void dxfInsert::transformation_copie(dxfTransform& m, int32_t colonne, int32_t ligne) const {
    if (!Bloc) {
        m.Identite();
        return;
    }
    if (!Extrusion.est_axe_z()) m.Multiplier(CalculerMatriceOcs(Extrusion));
    m.Multiplier(dxfTransform::translation(Point.x, Point.y, Point.z));
    // Rotation is stored in degrees, converted to radians here.
    m.Multiplier(dxfTransform::rotation_z(Rotation * 3.141592653589793 / 180));
    if (colonne != 0 || ligne != 0)
        m.Multiplier(dxfTransform::translation(static_cast<float>(colonne) * EspacementColonnes,
                                               static_cast<float>(ligne) * EspacementLignes, 0));
    m.Multiplier(dxfTransform::Echelle(Echelle.x, Echelle.y, Echelle.z));
    m.Multiplier(
        dxfTransform::translation(-Bloc->PointBase.x, -Bloc->PointBase.y, -Bloc->PointBase.z));
}

int64_t dxfInsert::Copies() const {
    // Negative counts become 0: 3 rows by 4 columns give 12, while -1 rows give 0; the product is
    // taken in 64 bits.
    return int64_t{std::max<int16_t>(NombreLignes, 0)} * std::max<int16_t>(NombreColonnes, 0);
}

dxfTraversal dxfInsert::etat_copies(const dxfTraversal& parcours) const {
    dxfTraversal local = parcours;
    local.InsertCourant = const_cast<dxfInsert*>(this);
    local.Drapeaux = parcours.Drapeaux | dxfTraversal::DANS_INSERT;
    local.Profondeur = parcours.Profondeur + 1;
    // A BYBLOCK insert passes on the colour of the block that holds it.
    if (Couleur != 0 || CouleurVraie != 0xFFFFFFFFu) local.CouleurBloc = CouleurRGB();
    return local;
}

bool dxfTraversal::trop_profond(const dxfInsert& insert) {
    // Inside an expanded INSERT the nesting below was counted with it.
    const int32_t niveaux =
        Travail && Profondeur == 0 && insert.Bloc ? Travail->imbrication(insert.Bloc) : 0;
    // At depth 0, a block nesting 3 levels deep needs 0 + 1 + 3 to be at most ProfondeurMax; the
    // message is printed once per Travail.
    if (Profondeur + 1 + niveaux <= ProfondeurMax) return false;
    if (Travail && !Travail->TropProfond)
        std::fprintf(stderr, "BLOCK %s nested too deeply: not expanded\n",
                     insert.NomBloc ? insert.NomBloc : "");
    if (Travail) Travail->TropProfond = true;
    return true;
}

bool dxfInsert::Parcourir(dxfTraversal& parcours, dxfVisiteur& visiteur) {
    dxfTraversal local = parcours;
    local.InsertCourant = this;
    if (Bloc && (parcours.Drapeaux & dxfTraversal::DEVELOPPER)) {
        // A block that inserts itself, directly or through others, or blocks nested beyond the
        // limit are seen before any copy is made: the INSERT is not expanded at all.
        if (!parcours.trop_profond(*this)) {
            local = etat_copies(parcours);
            const int64_t copies = Copies();
            for (int32_t i = 0; i < NombreLignes; ++i) {
                for (int32_t j = 0; j < NombreColonnes; ++j) {
                    // A copy is paid before its transform is composed.
                    if (!local.permet(dxfTraversal::CoutCopie)) {
                        // For 3 by 4 copies, running out at i = 1, j = 2 leaves 12 - (4 + 2) = 6;
                        // the jump still walks the attributes.
                        local.Travail->CopiesLaissees += copies - (int64_t{i} * NombreColonnes + j);
                        goto attributs;
                    }
                    local.depenser(dxfTraversal::CoutCopie);
                    // Each copy starts from the parent's transform, not from the previous copy's.
                    local.Transformation = parcours.Transformation;
                    transformation_copie(local.Transformation, j, i);
                    if (!Bloc->Parcourir(local, visiteur)) return false;
                }
            }
        }
    } else if (!visiteur.Visiter(parcours, this)) {
        return false;
    }
attributs:
    // Attributes are walked under the first copy's transform, flagged DANS_INSERT but at the
    // parent's depth.
    local.Transformation = parcours.Transformation;
    if (Bloc) Transformation(local.Transformation);
    local.Drapeaux = parcours.Drapeaux | dxfTraversal::DANS_INSERT;
    local.Profondeur = parcours.Profondeur;
    for (dxfEntity* a : Attributs)
        if (!a->Parcourir(local, visiteur)) return false;
    return true;
}
