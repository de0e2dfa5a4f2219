/*
 * Owns a parsed drawing: its sections and the top-level 999 comments, all made in a memory shared
 * with the reader during Lire. Lire reads top-level group pairs and builds each SECTION through
 * dxfSection::Creer. The layers of a TABLES section are registered as soon as that section is
 * read, and at EOF references are resolved in BLOCKS sections, then in ENTITIES sections. Ecrire
 * refreshes $HANDSEED and then writes comments, sections and EOF. ParcourirEntites walks the first
 * ENTITIES section under a work budget scaled to the bytes read.
 */
#include "dxf/drawing.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "reserve.hpp"

dxfDrawing::dxfDrawing() { Initialiser(); }

dxfDrawing::~dxfDrawing() { Vider(); }

// Created on first use when no read has supplied a shared memory.
dxfMemoire* dxfDrawing::memoire() {
    if (!Memoire) Memoire = std::make_shared<dxfMemoire>();
    return Memoire.get();
}

// Comment records are destroyed through the memory they were made in, so this must run before
// Memoire is replaced.
void dxfDrawing::Vider() {
    // Sections first: their entities point into the names.
    for (dxfSection* s : Sections) delete s;
    Sections.Vider();
    for (dxfStringRecord* r : Commentaires) dxfRecord::Detruire(r, Memoire.get());
    Commentaires.Vider();
}

// Always returns true; it clears the sections, the comments, the names and the counters.
bool dxfDrawing::Initialiser() {
    Vider();
    vider_noms();
    DernierHandle = 0;
    TailleLue = 0;
    return true;
}

// Returns the first section with that exact name, or null.
dxfSection* dxfDrawing::ChercherSection(const char* nom) const {
    for (dxfSection* s : Sections)
        if (!std::strcmp(s->NomSection(), nom)) return s;
    return nullptr;
}

// Does nothing when the drawing has no ENTITIES section.
void dxfDrawing::AjouterEntite(dxfEntity* entite) {
    if (auto* s = static_cast<dxfEntitiesSection*>(ChercherSection("ENTITIES")))
        s->Entites.Ajouter(entite);
}

// The layers that the LAYER entries of a TABLES section define, in their order, as read: the
// entities read later find their colours.
void dxfDrawing::inscrire_calques(const dxfTablesSection& tables) {
    for (dxfTable* table : tables.Tables)
        for (dxfTableEntry* entree : table->Entrees) {
            if (entree->Type() != dxfTYPE_LAYER_TABLE) continue;
            auto* calque = static_cast<dxfLayerTable*>(entree);
            // Skips entries already given a definition, so a layer listed twice or read again is
            // registered once, and skips entries without a name.
            if (calque->Definition || !calque->ANom) continue;
            // A negative colour is made positive and capped to fit int16. For example, -7 gives 7,
            // and -32768 gives 32768, which is capped to 32767.
            const int32_t absolue = std::abs(static_cast<int32_t>(calque->Couleur));
            calque->Definition = AjouterCalque(
                calque->Nom.c_str(), static_cast<int16_t>(absolue > 32767 ? 32767 : absolue));
        }
}

// Why a drawing is refused, with the line (or byte, in a binary file) where it happened.
static bool refuser(const dxfReader& lecteur, const char* raison, const char* detail = nullptr) {
    // LigneErreur is reported as a byte offset for binary input and as a line for text.
    std::fprintf(stderr, "Drawing refused at %s %lld: %s%s%s%s\n",
                 lecteur.Binaire ? "byte" : "line", static_cast<long long>(lecteur.LigneErreur()),
                 raison, detail ? " \"" : "", detail ? detail : "", detail ? "\"" : "");
    return false;
}

// Setting Noms lets entities register their layers in this drawing while they are read.
bool dxfDrawing::Lire(dxfReader& lecteur) {
    lecteur.Noms = this;
    lecteur.DernierHandle = 0;
    // Initialiser runs before Memoire is replaced, so the old comments are destroyed in the memory
    // that made them.
    Initialiser();
    // What is read is made where the reader's buffers are, on the huge page their first read
    // cleared; once read, the memory is the drawing's alone.
    Memoire = lecteur.memoire_partagee();
    // The lists are rebuilt in the shared memory, each with room for 4 to start.
    Sections = dxfList<dxfSection*>(Memoire.get(), 4);
    Commentaires = dxfList<dxfStringRecord*>(Memoire.get(), 4);
    Calques = dxfList<dxfLayerDef*>(Memoire.get(), 4);
    // Hands the reader's memory back on every exit from Lire, including an exception thrown out of
    // lire_sections.
    struct Fin {
        dxfReader& l;
        ~Fin() { l.rendre_memoire(); }
    } fin{lecteur};
    const bool ok = lire_sections(lecteur);
    DernierHandle = lecteur.DernierHandle;
    return ok;
}

bool dxfDrawing::lire_sections(dxfReader& lecteur) {
    try {
        for (;;) {
            int32_t code;
            if (!lecteur.LireCodeGroupe(code))
                return refuser(lecteur, "no EOF marker (truncated file or bad group code)");
            // At top level only 0 (a section or EOF) and 999 (a comment) may appear.
            if (code != 0 && code != 999) {
                char texte[16];
                std::snprintf(texte, sizeof texte, "%d", code);
                return refuser(lecteur, "group code outside any section", texte);
            }
            const char* s = lecteur.LireChaine();
            if (!s) return refuser(lecteur, "the file ends inside a group");
            if (code == 999) {
                Commentaires.Ajouter(static_cast<dxfStringRecord*>(
                    dxfRecord::CreerAvecValeur(999, dxfValeur::de_chaine(s), Memoire.get())));
                continue;
            }
            if (!std::strcmp(s, "SECTION")) {
                // The name must follow directly as group 2.
                if (!lecteur.LireCodeGroupe(code) || code != 2)
                    return refuser(lecteur, "SECTION without its name");
                const char* lu = lecteur.LireChaine();
                if (!lu) return refuser(lecteur, "SECTION without its name");
                std::string nom = lu;
                while (!nom.empty() && (nom.back() == ' ' || nom.back() == '\t')) nom.pop_back();
                dxfSection* section = dxfSection::Creer(nom.c_str(), Memoire.get());
                // Kept even when its reading fails: blocks it registered stay owned.
                Sections.Ajouter(section);
                if (!section->Lire(lecteur))
                    return refuser(lecteur, "error in section", nom.c_str());
                if (section->Type() == dxfTYPE_TABLES_SECTION)
                    inscrire_calques(*static_cast<dxfTablesSection*>(section));
                continue;
            }
            if (!std::strcmp(s, "EOF")) {
                TailleLue = lecteur.OctetsLus();
                // Blocks are resolved before entities, so the entity pass finds the blocks already
                // resolved.
                for (dxfSection* section : Sections)
                    if (section->Type() == dxfTYPE_BLOCKS_SECTION)
                        static_cast<dxfBlocksSection*>(section)->ResoudreReferences(*this);
                for (dxfSection* section : Sections)
                    if (section->Type() == dxfTYPE_ENTITIES_SECTION)
                        static_cast<dxfEntitiesSection*>(section)->ResoudreReferences(*this);
                return true;
            }
            return refuser(lecteur, "unexpected", s);
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Out of memory while reading the drawing\n");
        return false;
    }
}

bool dxfDrawing::Ecrire(dxfWriter& e) {
    // $HANDSEED is changed only when handles were read and the header already holds the variable.
    // For example, DernierHandle 0x2F is written as "30".
    if (DernierHandle > 0) {
        if (auto* entete = static_cast<dxfHeaderSection*>(ChercherSection("HEADER"))) {
            int32_t code;
            dxfValeur valeur;
            if (entete->LireVariable("$HANDSEED", &code, &valeur, 1) == 1) {
                char texte[16];
                std::snprintf(texte, sizeof texte, "%x", static_cast<uint32_t>(DernierHandle) + 1u);
                entete->FixerVariable("$HANDSEED", code, dxfValeur::de_chaine(texte));
            }
        }
    }
    for (dxfStringRecord* r : Commentaires) r->Ecrire(e);
    for (dxfSection* s : Sections)
        if (!e.EcrireCodeGroupe(0) || !e.EcrireChaine("SECTION") || !s->Ecrire(e)) return false;
    return e.EcrireCodeGroupe(0) && e.EcrireChaine("EOF");
}

// Both budgets grow with TailleLue and are capped by their ceilings.
dxfTravail dxfDrawing::TravailPermis() const {
    dxfTravail travail;
    travail.Reste = std::min(TravailPlafond, dxfTravail::pour(TailleLue, TravailDeBase));
    travail.PointsReste = std::min(PointsPlafond, dxfTravail::points_pour(TailleLue, PointsDeBase));
    return travail;
}

bool dxfDrawing::ParcourirEntites(dxfVisiteur& visiteur) {
    dxfTravail travail = TravailPermis();
    const bool ok = ParcourirEntites(visiteur, travail);
    travail.dire();
    return ok;
}

// The transform starts as the identity, with no current INSERT, and the caller's budget is shared
// by every visit.
bool dxfDrawing::ParcourirEntites(dxfVisiteur& visiteur, dxfTravail& travail, int32_t drapeaux) {
    dxfTraversal parcours;
    parcours.Transformation.Identite();
    parcours.Drapeaux = drapeaux;
    parcours.InsertCourant = nullptr;
    parcours.Travail = &travail;
    for (dxfSection* s : Sections) {
        if (s->Type() != dxfTYPE_ENTITIES_SECTION) continue;
        for (dxfEntity* e : static_cast<dxfEntitiesSection*>(s)->Entites)
            if (!e->Parcourir(parcours, visiteur)) return false;
        break;  // the first ENTITIES section, as ChercherSection finds it
    }
    return true;
}
