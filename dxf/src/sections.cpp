#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "dxf/drawing.hpp"
#include "dxf/sections.hpp"

template <typename T>
static void copier_objets(const dxfList<T*>& source, dxfList<T*>& cible) {
    cible.Reallouer(source.Nombre());
    for (T* o : source) cible.Ajouter(static_cast<T*>(o->Copier()));
}

template <typename T>
static void detruire(dxfList<T*>& liste) {
    for (T* o : liste) delete o;
    liste.Vider();
}

dxfSection* dxfSection::Creer(const char* nom) {
    if (!std::strcmp(nom, "HEADER")) return new dxfHeaderSection;
    if (!std::strcmp(nom, "TABLES")) return new dxfTablesSection;
    if (!std::strcmp(nom, "BLOCKS")) return new dxfBlocksSection;
    if (!std::strcmp(nom, "ENTITIES")) return new dxfEntitiesSection;
    return new dxfUnknownSection(nom);
}

static bool ecrire_fin(dxfWriter& e) { return e.EcrireCodeGroupe(0) && e.EcrireChaine("ENDSEC"); }

// The messages a section prints when its objects cannot be read.
struct MessagesLecture {
    const char* CodeGroupe;  // %d: the group code read
    const char* Inattendu;   // %s: a name the section does not know
    const char* Objet;       // %s: the object that failed to read
};

// Reads "0 / name" objects up to ENDSEC. Creer gives the object for a name (null for a
// name the section does not know); NomObjet names a failed object in its message. An
// object is listed before it is read: others (the drawing's block table) may already
// point at it.
template <typename T, typename FCreer, typename FNom>
static bool lire_objets(dxfReader& lecteur, dxfList<T*>& liste, const MessagesLecture& m,
                        FCreer Creer, FNom NomObjet) {
    bool ok = false;
    for (;;) {
        int32_t code = 0;
        if (!lecteur.LireCodeGroupe(code) || code != 0) {
            std::fprintf(stderr, m.CodeGroupe, code);
            break;
        }
        const char* s = lecteur.LireChaine();
        if (!s) {
            std::fprintf(stderr, m.CodeGroupe, code);
            break;
        }
        if (!std::strcmp(s, "ENDSEC")) {
            ok = true;
            break;
        }
        // The reader's buffer is reused by the next read.
        std::string nom = s;
        T* objet = Creer(nom.c_str());
        if (!objet) {
            std::fprintf(stderr, m.Inattendu, nom.c_str());
            break;
        }
        liste.Ajouter(objet);
        if (!objet->Lire(lecteur)) {
            std::fprintf(stderr, m.Objet, NomObjet(*objet, nom).c_str());
            break;
        }
    }
    // Many small sections must not each keep room they no longer need.
    liste.Ajuster();
    return ok;
}

// ---------------------------------------------------------------- HEADER

dxfHeaderSection::dxfHeaderSection(const dxfHeaderSection& autre) : dxfSection(autre) {
    copier_objets(autre.Enregistrements, Enregistrements);
}

dxfHeaderSection::~dxfHeaderSection() { detruire(Enregistrements); }

bool dxfHeaderSection::Lire(dxfReader& lecteur) {
    // Group 5 here is the value of $HANDSEED, not the handle of an object: it
    // must not raise the drawing's last handle, or every save would move the seed.
    dxfDrawing* dessin = lecteur.Dessin;
    lecteur.Dessin = nullptr;
    bool ok = LireEnregistrements(lecteur);
    lecteur.Dessin = dessin;
    return ok;
}

bool dxfHeaderSection::LireEnregistrements(dxfReader& lecteur) {
    detruire(Enregistrements);
    Enregistrements.Reallouer(512);
    bool ok = false;
    for (;;) {
        dxfRecord* r = dxfRecord::LireComplet(lecteur);
        if (!r) break;
        if (r->EstFinSection()) {
            delete r;
            ok = true;
            break;
        }
        Enregistrements.Ajouter(r);
    }
    Enregistrements.Ajuster();
    return ok;
}

bool dxfHeaderSection::Ecrire(dxfWriter& e) const {
    if (!e.EcrireCodeGroupe(2) || !e.EcrireChaine("HEADER")) return false;
    for (dxfRecord* r : Enregistrements)
        if (!r->Ecrire(e)) return false;
    return ecrire_fin(e);
}

int32_t dxfHeaderSection::CompterEnregistrements() const { return Enregistrements.Nombre() + 2; }

static bool est_variable(const dxfRecord* r, const char* nom) {
    if (r->CodeGroupe != 9) return false;
    dxfValeur v;
    r->LireValeur(v);
    return v.Chaine && (!nom || std::strcmp(v.Chaine, nom) == 0);
}

int32_t dxfHeaderSection::ChercherVariable(const char* nom) const {
    for (int32_t i = 0; i < Enregistrements.Nombre(); ++i)
        if (est_variable(Enregistrements[i], nom)) return i;
    return -1;
}

int32_t dxfHeaderSection::LireVariable(const char* nom, int32_t codes[], dxfValeur valeurs[],
                                       int32_t max) const {
    int32_t i = ChercherVariable(nom);
    if (i < 0) return -1;
    int32_t n = 0;
    for (++i; i < Enregistrements.Nombre() && n < max; ++i) {
        const dxfRecord* r = Enregistrements[i];
        if (r->CodeGroupe == 9) break;
        codes[n] = r->CodeGroupe;
        r->LireValeur(valeurs[n]);
        ++n;
    }
    return n;
}

int32_t dxfHeaderSection::FixerVariable(const char* nom, int32_t code, const dxfValeur& valeur) {
    int32_t i = ChercherVariable(nom);
    if (i < 0) {
        i = Enregistrements.Nombre();
        Enregistrements.Ajouter(dxfRecord::CreerAvecValeur(9, dxfValeur::de_chaine(nom)));
        Enregistrements.Ajouter(dxfRecord::Creer(code));
    }
    for (++i; i < Enregistrements.Nombre(); ++i) {
        dxfRecord* r = Enregistrements[i];
        if (r->CodeGroupe == 9) break;
        if (r->CodeGroupe == code) {
            r->FixerValeur(valeur);
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- TABLES

dxfTablesSection::dxfTablesSection(const dxfTablesSection& autre) : dxfSection(autre) {
    copier_objets(autre.Tables, Tables);
}

dxfTablesSection::~dxfTablesSection() { detruire(Tables); }

bool dxfTablesSection::Lire(dxfReader& lecteur) {
    static const MessagesLecture m{"Error reading groupcode: %d\n", "unexpected string.\n",
                                   "error reading table: %s.\n"};
    return lire_objets(
        lecteur, Tables, m,
        [](const char* nom) { return std::strcmp(nom, "TABLE") ? nullptr : new dxfTable; },
        [](const dxfTable& t, const std::string&) { return t.ANom ? t.Nom : std::string(); });
}

bool dxfTablesSection::Ecrire(dxfWriter& e) const {
    if (!e.EcrireCodeGroupe(2) || !e.EcrireChaine("TABLES")) return false;
    for (dxfTable* t : Tables)
        if (!t->Ecrire(e)) return false;
    return ecrire_fin(e);
}

int32_t dxfTablesSection::CompterEnregistrements() const {
    int32_t n = 2;
    for (dxfTable* t : Tables) {
        n += 4 + t->Enregistrements.Nombre();
        for (dxfTableEntry* entree : t->Entrees) n += entree->CompterEnregistrements();
    }
    return n;
}

// ---------------------------------------------------------------- BLOCKS

dxfBlocksSection::dxfBlocksSection(const dxfBlocksSection& autre) : dxfSection(autre) {
    copier_objets(autre.Blocs, Blocs);
}

dxfBlocksSection::~dxfBlocksSection() { detruire(Blocs); }

bool dxfBlocksSection::Lire(dxfReader& lecteur) {
    static const MessagesLecture m{"Error reading groupcode: %d\n", "Unexpected string.\n",
                                   "error reading block: %s.\n"};
    return lire_objets(
        lecteur, Blocs, m,
        [](const char* nom) { return std::strcmp(nom, "BLOCK") ? nullptr : new dxfBlock; },
        [](const dxfBlock& b, const std::string&) { return std::string(b.Nom ? b.Nom : ""); });
}

bool dxfBlocksSection::Ecrire(dxfWriter& e) const {
    if (!e.EcrireCodeGroupe(2) || !e.EcrireChaine("BLOCKS")) return false;
    for (dxfBlock* b : Blocs)
        if (!b->Ecrire(e)) return false;
    return ecrire_fin(e);
}

int32_t dxfBlocksSection::CompterEnregistrements() const {
    int32_t n = 2;
    for (dxfBlock* b : Blocs) n += b->CompterEnregistrements();
    return n;
}

void dxfBlocksSection::ResoudreReferences(dxfDrawing& dessin) {
    for (dxfBlock* b : Blocs) b->ResoudreReferences(dessin);
}

// ---------------------------------------------------------------- ENTITIES

dxfEntitiesSection::dxfEntitiesSection(const dxfEntitiesSection& autre) : dxfSection(autre) {
    copier_objets(autre.Entites, Entites);
}

dxfEntitiesSection::~dxfEntitiesSection() { detruire(Entites); }

bool dxfEntitiesSection::Lire(dxfReader& lecteur) {
    static const MessagesLecture m{"Error reading groupcode: %d.\n", "Error creating entity: %s.\n",
                                   "Error reading entity: %s.\n"};
    detruire(Entites);
    Entites.Reallouer(1024);
    return lire_objets(
        lecteur, Entites, m, [](const char* nom) { return dxfEntity::Creer(nom); },
        [](const dxfEntity&, const std::string& nom) { return nom; });
}

bool dxfEntitiesSection::Ecrire(dxfWriter& e) const {
    if (!e.EcrireCodeGroupe(2) || !e.EcrireChaine("ENTITIES")) return false;
    for (dxfEntity* entite : Entites)
        if (!entite->Ecrire(e)) return false;
    return ecrire_fin(e);
}

int32_t dxfEntitiesSection::CompterEnregistrements() const {
    int32_t n = 2;
    for (dxfEntity* entite : Entites) n += entite->CompterEnregistrements();
    return n;
}

void dxfEntitiesSection::ResoudreReferences(dxfDrawing& dessin) {
    for (dxfEntity* entite : Entites) entite->ResoudreReferences(dessin);
}

// ---------------------------------------------------------------- unknown sections

dxfUnknownSection::dxfUnknownSection(const dxfUnknownSection& autre)
    : dxfSection(autre), Nom(autre.Nom) {
    for (int32_t i = 0; i < autre.NombreGroupes; ++i) {
        Groupe g = autre.groupe(i);
        if (g.Texte) g.Texte = garder_texte(g.Texte);
        nouveau_groupe() = g;
    }
}

void dxfUnknownSection::vider() {
    BlocsGroupes.clear();
    NombreGroupes = 0;
    BlocsTextes.clear();
    Libre = nullptr;
    Reste = 0;
}

dxfUnknownSection::Groupe& dxfUnknownSection::nouveau_groupe() {
    if (NombreGroupes == INT32_MAX) throw std::bad_alloc();
    if (NombreGroupes % GroupesParBloc == 0)
        BlocsGroupes.push_back(std::make_unique_for_overwrite<Groupe[]>(GroupesParBloc));
    const int32_t i = NombreGroupes++;
    return BlocsGroupes[i / GroupesParBloc][i % GroupesParBloc];
}

// A copy of a text, zero-terminated, in the blocks (a text longer than a block gets
// a block of its own).
const char* dxfUnknownSection::garder_texte(std::string_view texte) {
    const size_t besoin = texte.size() + 1;
    if (besoin > Reste) {
        const size_t taille = besoin > TailleBlocTextes ? besoin : TailleBlocTextes;
        BlocsTextes.push_back(std::make_unique_for_overwrite<char[]>(taille));
        Libre = BlocsTextes.back().get();
        Reste = taille;
    }
    char* copie = Libre;
    std::memcpy(copie, texte.data(), texte.size());
    copie[texte.size()] = '\0';
    Libre += besoin;
    Reste -= besoin;
    return copie;
}

// Reads the value of a group into the section. Strings are read as the records of
// other sections would read them (blanks before the text skipped, group 1 included).
bool dxfUnknownSection::ajouter(dxfReader& lecteur, int32_t code) {
    Groupe g{code, 0, nullptr};
    switch (dxfRecord::GenreDe(code)) {
        case dxfTYPE_DOUBLE_RECORD:
        case dxfTYPE_FLOAT_RECORD: {
            float f;
            if (!lecteur.LireDouble(f)) return false;
            std::memcpy(&g.Nombre, &f, sizeof f);
            break;
        }
        case dxfTYPE_INT8_RECORD: {
            int8_t v;
            if (!lecteur.LireEntier8(v)) return false;
            g.Nombre = static_cast<uint32_t>(static_cast<int32_t>(v));
            break;
        }
        case dxfTYPE_INT16_RECORD: {
            int16_t v;
            if (!lecteur.LireEntier16(v)) return false;
            g.Nombre = static_cast<uint32_t>(static_cast<int32_t>(v));
            break;
        }
        case dxfTYPE_INT32_RECORD: {
            int32_t v;
            if (!lecteur.LireEntier32(v)) return false;
            g.Nombre = static_cast<uint32_t>(v);
            break;
        }
        default:
            if (!lecteur.LireChaine()) return false;
            g.Texte = garder_texte(lecteur.DerniereChaine());
            break;
    }
    nouveau_groupe() = g;
    return true;
}

bool dxfUnknownSection::Lire(dxfReader& lecteur) {
    vider();
    bool ok = false;
    for (;;) {
        int32_t code;
        // A value that cannot be read fails the section: the rest would be out of step.
        if (!lecteur.LireCodeGroupe(code) || !ajouter(lecteur, code)) {
            std::fprintf(stderr, "could not create/read record (dxfUnknownSection)line: %lld\n",
                         static_cast<long long>(lecteur.LigneErreur()));
            break;
        }
        if (code == 0 && !std::strcmp(groupe(NombreGroupes - 1).Texte, "ENDSEC")) {
            ok = true;
            break;
        }
    }
    return ok;
}

void dxfUnknownSection::LireValeur(int32_t index, dxfValeur& valeur) const {
    const Groupe& g = groupe(index);
    switch (dxfRecord::GenreDe(g.Code)) {
        case dxfTYPE_DOUBLE_RECORD:
        case dxfTYPE_FLOAT_RECORD: {
            float f;
            std::memcpy(&f, &g.Nombre, sizeof f);
            valeur = dxfValeur::de_reel(f);
            break;
        }
        case dxfTYPE_INT8_RECORD:
            valeur = dxfValeur::de_entier8(static_cast<int8_t>(g.Nombre));
            break;
        case dxfTYPE_INT16_RECORD:
            valeur = dxfValeur::de_entier16(static_cast<int16_t>(g.Nombre));
            break;
        case dxfTYPE_INT32_RECORD:
            valeur = dxfValeur::de_entier32(static_cast<int32_t>(g.Nombre));
            break;
        default: valeur = dxfValeur::de_chaine(g.Texte); break;
    }
}

bool dxfUnknownSection::Ecrire(dxfWriter& e) const {
    if (!e.EcrireCodeGroupe(2) || !e.EcrireChaine(Nom.c_str())) return false;
    for (int32_t i = 0; i < CompterEnregistrements(); ++i) {
        const int32_t code = groupe(i).Code;
        dxfValeur v;
        LireValeur(i, v);
        bool ecrit = e.EcrireCodeGroupe(code);
        switch (dxfRecord::GenreDe(code)) {
            case dxfTYPE_DOUBLE_RECORD:
            case dxfTYPE_FLOAT_RECORD: ecrit = ecrit && e.EcrireReel(v.Reel); break;
            case dxfTYPE_INT8_RECORD: ecrit = ecrit && e.EcrireEntier8(v.Entier8); break;
            case dxfTYPE_INT16_RECORD: ecrit = ecrit && e.EcrireEntier16(v.Entier16); break;
            case dxfTYPE_INT32_RECORD: ecrit = ecrit && e.EcrireEntier32(v.Entier32); break;
            default: ecrit = ecrit && e.EcrireChaine(v.Chaine); break;
        }
        if (!ecrit) return false;
    }
    return true;
}
