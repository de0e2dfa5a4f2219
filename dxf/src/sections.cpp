#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

static void detruire(dxfList<dxfRecord*>& liste) {
    for (dxfRecord* r : liste) dxfRecord::Detruire(r, liste.memoire());
    liste.Vider();
}

dxfSection* dxfSection::Creer(const char* nom, dxfMemoire* memoire) {
    if (!std::strcmp(nom, "HEADER")) return new dxfHeaderSection(memoire);
    if (!std::strcmp(nom, "TABLES")) return new dxfTablesSection(memoire);
    if (!std::strcmp(nom, "BLOCKS")) return new dxfBlocksSection(memoire);
    if (!std::strcmp(nom, "ENTITIES")) return new dxfEntitiesSection(memoire);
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
        // An object without a name is in no drawing: a run of NUL bytes in a binary file
        // reads as nothing else, two bytes an object, without end.
        if (!*s) {
            std::fprintf(stderr, m.Inattendu, s);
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
    Enregistrements.Reallouer(autre.Enregistrements.Nombre());
    for (dxfRecord* r : autre.Enregistrements) Enregistrements.Ajouter(r->Copier(Memoire));
}

dxfHeaderSection::~dxfHeaderSection() { detruire(Enregistrements); }

bool dxfHeaderSection::Lire(dxfReader& lecteur) {
    // Group 5 here is the value of $HANDSEED, not the handle of an object: it
    // must not raise the drawing's last handle, or every save would move the seed.
    const int32_t dernier = lecteur.DernierHandle;
    bool ok = LireEnregistrements(lecteur);
    lecteur.DernierHandle = dernier;
    return ok;
}

bool dxfHeaderSection::LireEnregistrements(dxfReader& lecteur) {
    detruire(Enregistrements);
    Enregistrements.Reallouer(512);
    bool ok = false;
    for (;;) {
        dxfRecord* r = dxfRecord::LireComplet(lecteur, Memoire);
        if (!r) break;
        if (r->EstFinSection()) {
            dxfRecord::Detruire(r, Memoire);
            ok = true;
            break;
        }
        // A group 0 that names nothing is refused, as in the other sections.
        if (r->CodeGroupe == 0) {
            dxfValeur v;
            r->LireValeur(v);
            if (!v.Chaine || !*v.Chaine) {
                dxfRecord::Detruire(r, Memoire);
                break;
            }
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
        Enregistrements.Ajouter(dxfRecord::CreerAvecValeur(9, dxfValeur::de_chaine(nom), Memoire));
        Enregistrements.Ajouter(dxfRecord::Creer(code, Memoire));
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
        [this](const char* nom) {
            return std::strcmp(nom, "TABLE") ? nullptr : new dxfTable(Memoire);
        },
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
        [this](const char* nom) {
            return std::strcmp(nom, "BLOCK") ? nullptr : dxfdetail::faire<dxfBlock>(Memoire);
        },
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

void dxfBlocksSection::ResoudreReferences(const dxfNoms& noms) {
    for (dxfBlock* b : Blocs) b->ResoudreReferences(noms);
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
        lecteur, Entites, m, [this](const char* nom) { return dxfEntity::Creer(nom, Memoire); },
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

void dxfEntitiesSection::ResoudreReferences(const dxfNoms& noms) {
    for (dxfEntity* entite : Entites) entite->ResoudreReferences(noms);
}

// ---------------------------------------------------------------- unknown sections

namespace {

// The value of a group as the records of other sections read it, but with the blanks
// before a text skipped, group 1's too; a text lives until the next read.
bool lire_valeur(dxfReader& lecteur, int32_t code, dxfValeur& valeur) {
    return dxfRecord::LireDonnee(lecteur, code, valeur, false);
}

// How a binary group's value is checked and passed over where it lies, from its kind and
// its binary type: as lire_valeur would take it, a real must be finite, an 8-bit integer
// (written on 16 bits) within its range; a number that a text's kind reads as text can
// be anything. Group 0, whose text names what follows, a handle, which the drawing notes,
// and what the table does not say take the general way.
enum class Passage : uint8_t {
    General,
    Octets1,
    Octets2,
    Octets4,
    Octets8,
    Reel,
    Entier8,
    Chaine,
    Donnees
};

constexpr Passage passage_de(int32_t code) {
    if (code == 0 || code == 5) return Passage::General;
    const int32_t genre = dxfRecord::GenreDe(code);
    const dxfTypeBinaire type = dxfReader::type_binaire(code);
    using T = dxfTypeBinaire;
    switch (genre) {
        case dxfTYPE_DOUBLE_RECORD: return type == T::Double ? Passage::Reel : Passage::General;
        case dxfTYPE_INT8_RECORD: return type == T::Entier16 ? Passage::Entier8 : Passage::General;
        case dxfTYPE_INT16_RECORD: return type == T::Entier16 ? Passage::Octets2 : Passage::General;
        case dxfTYPE_INT32_RECORD: return type == T::Entier32 ? Passage::Octets4 : Passage::General;
        case dxfTYPE_STRING_RECORD:
        case dxfTYPE_HEX_RECORD:
            switch (type) {
                case T::Chaine: return Passage::Chaine;
                case T::Booleen: return Passage::Octets1;
                case T::Entier16: return Passage::Octets2;
                case T::Entier32: return Passage::Octets4;
                case T::Entier64:
                case T::Double: return Passage::Octets8;
                case T::Octets: return Passage::Donnees;
            }
            return Passage::General;
        default: return Passage::General;
    }
}

struct TablePassages {
    Passage passage[dxfdetail::kDernierCodeType + 1];
    constexpr TablePassages() : passage() {
        for (int32_t c = 0; c <= dxfdetail::kDernierCodeType; ++c) passage[c] = passage_de(c);
    }
};
constexpr TablePassages kPassages;

// A binary value passed over as the table says: 1 when it is, 0 when it is refused, -1
// when it takes the general way.
int passer_binaire(dxfReader& lecteur, int32_t code) {
    if (code < 0 || code > dxfdetail::kDernierCodeType) return -1;
    const Passage passage = kPassages.passage[code];
    size_t n = 0;
    switch (passage) {
        case Passage::General: return -1;
        case Passage::Chaine: return lecteur.PasserChaineBinaire() ? 1 : 0;
        case Passage::Donnees: return lecteur.PasserOctetsBinaires() ? 1 : 0;
        case Passage::Octets1: n = 1; break;
        case Passage::Octets2:
        case Passage::Entier8: n = 2; break;
        case Passage::Octets4: n = 4; break;
        case Passage::Octets8:
        case Passage::Reel: n = 8; break;
    }
    const unsigned char* p = lecteur.PrendreOctets(n);
    if (!p) return -1;
    if (passage == Passage::Reel) {
        return std::isfinite(dxfdetail::reel_binaire(p)) ? 1 : 0;
    }
    if (passage == Passage::Entier8) {
        const int16_t v = dxfdetail::entier16_binaire(p);
        return v >= -128 && v <= 127 ? 1 : 0;
    }
    return 1;
}

// The NUL that ends a binary string in [p, fin), sixteen bytes at a time (most are a few
// bytes long: a call to memchr costs more than the search); null when there is none.
const unsigned char* nul_de(const unsigned char* p, const unsigned char* fin) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; fin - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))
            return p + __builtin_ctz(bits);
    }
#endif
    for (; p < fin; ++p)
        if (!*p) return p;
    return nullptr;
}

// The binary groups at hand, from the read position, whose values the table says how to pass
// over, checked and passed over in one run: the groups of a kept section are mostly such.
// Stops before the first that takes the general way (group 0, a handle, a value refused,
// an escaped code, bytes not at hand), which the caller then reads; gives the number passed.
// The codes are read on `largeur` bytes, known when the run is compiled.
template <size_t largeur>
const unsigned char* passer_groupes(const unsigned char* p, const unsigned char* const fin,
                                    int32_t maximum, int32_t& groupes) {
    while (groupes < maximum && static_cast<size_t>(fin - p) >= largeur) {
        const int32_t code = largeur == 2 ? p[0] | (p[1] << 8) : p[0];
        if (code == 255 || code > dxfdetail::kDernierCodeType) break;
        const unsigned char* v = p + largeur;
        const size_t reste = static_cast<size_t>(fin - v);
        size_t taille = 0;
        switch (kPassages.passage[code]) {
            case Passage::General: goto fini;
            case Passage::Chaine: {
                const unsigned char* nul = nul_de(v, fin);
                if (!nul) goto fini;
                taille = static_cast<size_t>(nul - v) + 1;
                break;
            }
            case Passage::Donnees:
                if (reste < 1 || reste < size_t(1) + v[0]) goto fini;
                taille = size_t(1) + v[0];
                break;
            case Passage::Octets1: taille = 1; break;
            case Passage::Octets2: taille = 2; break;
            case Passage::Octets4: taille = 4; break;
            case Passage::Octets8: taille = 8; break;
            case Passage::Reel:
                if (reste < 8 || !std::isfinite(dxfdetail::reel_binaire(v))) goto fini;
                taille = 8;
                break;
            case Passage::Entier8: {
                if (reste < 2) goto fini;
                const auto e = static_cast<int16_t>(static_cast<uint16_t>(v[0] | (v[1] << 8)));
                if (e < -128 || e > 127) goto fini;
                taille = 2;
                break;
            }
        }
        if (taille > reste) break;
        p = v + taille;
        ++groupes;
    }
fini:
    return p;
}

int32_t passer_groupes_binaires(dxfReader& lecteur, int32_t maximum) {
    if (!lecteur.Binaire) return 0;
    size_t n;
    const unsigned char* const debut = lecteur.OctetsAuPosition(n);
    int32_t groupes = 0;
    const unsigned char* p = lecteur.CodesSur16Bits
                                 ? passer_groupes<2>(debut, debut + n, maximum, groupes)
                                 : passer_groupes<1>(debut, debut + n, maximum, groupes);
    lecteur.Avancer(static_cast<size_t>(p - debut));
    return groupes;
}

// Checks the value of a group as lire_valeur reads it, keeping only the text of group 0.
bool verifier_valeur(dxfReader& lecteur, int32_t code, dxfValeur& valeur) {
    if (lecteur.Binaire) {
        const int passe = passer_binaire(lecteur, code);
        if (passe >= 0) return passe == 1;
    }
    switch (dxfRecord::GenreDe(code)) {
        case dxfTYPE_DOUBLE_RECORD:
        case dxfTYPE_FLOAT_RECORD: return lecteur.SauterReel();
        case dxfTYPE_INT8_RECORD:
        case dxfTYPE_INT16_RECORD:
        case dxfTYPE_INT32_RECORD: return lire_valeur(lecteur, code, valeur);
        default:
            if (code == 0) return lire_valeur(lecteur, code, valeur);
            return lecteur.SauterChaine();
    }
}

}  // namespace

// The values are read (and checked) now; only the span of bytes they came from is kept.
bool dxfUnknownSection::Lire(dxfReader& lecteur) {
    NombreGroupes = 0;
    lecteur.CommencerPassage();
    bool ok = false;
    for (;;) {
        NombreGroupes += passer_groupes_binaires(lecteur, INT32_MAX - NombreGroupes);
        int32_t code;
        dxfValeur valeur;
        // A value that cannot be read fails the section: the rest would be out of step. So
        // does a group 0 that names nothing: no drawing has one, and a run of NUL bytes in a
        // binary file reads as nothing else, without end.
        if (!lecteur.LireCodeGroupe(code) || !verifier_valeur(lecteur, code, valeur) ||
            (code == 0 && !*valeur.Chaine)) {
            std::fprintf(stderr, "could not create/read record (dxfUnknownSection)line: %lld\n",
                         static_cast<long long>(lecteur.LigneErreur()));
            break;
        }
        if (NombreGroupes == INT32_MAX) throw std::bad_alloc();
        ++NombreGroupes;
        if (code == 0 && !std::strcmp(valeur.Chaine, "ENDSEC")) {
            ok = true;
            break;
        }
    }
    Octets = lecteur.FinirPassage();
    return ok;
}

bool dxfUnknownSection::ParcourirGroupes(
    const std::function<bool(int32_t, const dxfValeur&)>& f) const {
    dxfReader lecteur;
    lecteur.Relire(Octets);
    for (int32_t i = 0; i < NombreGroupes; ++i) {
        int32_t code;
        dxfValeur valeur;
        if (!lecteur.LireCodeGroupe(code) || !lire_valeur(lecteur, code, valeur) ||
            !f(code, valeur))
            return false;
    }
    return true;
}

bool dxfUnknownSection::Ecrire(dxfWriter& e) const {
    if (!e.EcrireCodeGroupe(2) || !e.EcrireChaine(Nom.c_str())) return false;
    return ParcourirGroupes([&](int32_t code, const dxfValeur& v) {
        if (!e.EcrireCodeGroupe(code)) return false;
        switch (dxfRecord::GenreDe(code)) {
            case dxfTYPE_DOUBLE_RECORD:
            case dxfTYPE_FLOAT_RECORD: return e.EcrireReel(v.Reel);
            case dxfTYPE_INT8_RECORD: return e.EcrireEntier8(v.Entier8);
            case dxfTYPE_INT16_RECORD: return e.EcrireEntier16(v.Entier16);
            case dxfTYPE_INT32_RECORD: return e.EcrireEntier32(v.Entier32);
            default: return e.EcrireChaine(v.Chaine);
        }
    });
}
