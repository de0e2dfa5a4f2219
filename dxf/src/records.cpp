#include "dxf/records.hpp"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "dxf/entities.hpp"
#include "reserve.hpp"

void dxfRecord::Afficher() const { std::fprintf(stderr, "rec: %d\n", CodeGroupe); }

dxfRecord* dxfRecord::Creer(int32_t code) {
    switch (GenreDe(code)) {
        case dxfTYPE_DOUBLE_RECORD: return new dxfDoubleRecord(code);
        case dxfTYPE_INT8_RECORD: return new dxfInt8Record(code);
        case dxfTYPE_INT16_RECORD: return new dxfInt16Record(code);
        case dxfTYPE_INT32_RECORD: return new dxfInt32Record(code);
        case dxfTYPE_HEX_RECORD: return new dxfHexRecord(code);
        case dxfTYPE_FLOAT_RECORD: return new dxfFloatRecord(code);
        default: return new dxfStringRecord(code);
    }
}

namespace {
// A record read with a short text takes one piece of memory for both, as most of a drawing's
// texts are: a handle, a layer, a class name.
constexpr size_t kTexteEnLigneMax = 256;

template <typename R>
dxfRecord* avec_texte_en_ligne(int32_t code, const char* texte, size_t n) {
    void* p = dxfdetail::reserve_allouer(sizeof(R) + n + 1);
    R* r = ::new (p) R(code);
    char* t = static_cast<char*>(p) + sizeof(R);
    std::memcpy(t, texte, n);
    t[n] = 0;
    return r;
}
}  // namespace

dxfRecord* dxfRecord::CreerAvecValeur(int32_t code, const dxfValeur& valeur) {
    const int32_t genre = GenreDe(code);
    const bool texte = genre == dxfTYPE_STRING_RECORD || genre == dxfTYPE_HEX_RECORD;
    return CreerAvecValeur(code, valeur, texte && valeur.Chaine ? std::strlen(valeur.Chaine) : 0);
}

// A numeric record takes the 16 bytes its block gives the smallest object: a drawing holds
// many, and a few bytes more each would double what they take.
static_assert(sizeof(dxfDoubleRecord) <= 16 && sizeof(dxfInt32Record) <= 16);

// Each kind built with its value at once: a drawing's read makes one for most of its groups.
dxfRecord* dxfRecord::CreerAvecValeur(int32_t code, const dxfValeur& valeur, size_t n) {
    const int32_t genre = GenreDe(code);
    switch (genre) {
        case dxfTYPE_DOUBLE_RECORD: {
            auto* r =
                ::new (dxfdetail::reserve_allouer(sizeof(dxfDoubleRecord))) dxfDoubleRecord(code);
            r->Valeur = valeur.Reel;
            return r;
        }
        case dxfTYPE_INT8_RECORD: {
            auto* r = ::new (dxfdetail::reserve_allouer(sizeof(dxfInt8Record))) dxfInt8Record(code);
            r->Valeur = valeur.Entier8;
            return r;
        }
        case dxfTYPE_INT16_RECORD: {
            auto* r =
                ::new (dxfdetail::reserve_allouer(sizeof(dxfInt16Record))) dxfInt16Record(code);
            r->Valeur = valeur.Entier16;
            return r;
        }
        case dxfTYPE_INT32_RECORD: {
            auto* r =
                ::new (dxfdetail::reserve_allouer(sizeof(dxfInt32Record))) dxfInt32Record(code);
            r->Valeur = valeur.Entier32;
            return r;
        }
        case dxfTYPE_STRING_RECORD:
        case dxfTYPE_HEX_RECORD:
            if (valeur.Chaine && n <= kTexteEnLigneMax) {
                dxfRecord* r = genre == dxfTYPE_HEX_RECORD
                                   ? avec_texte_en_ligne<dxfHexRecord>(code, valeur.Chaine, n)
                                   : avec_texte_en_ligne<dxfStringRecord>(code, valeur.Chaine, n);
                auto* s = static_cast<dxfStringRecord*>(r);
                static_assert(sizeof(dxfHexRecord) == sizeof(dxfStringRecord));
                s->Valeur = reinterpret_cast<char*>(s) + sizeof(dxfStringRecord);
                s->Longueur = static_cast<uint32_t>(n);
                s->EnLigne = true;
                return r;
            }
            break;
        default: break;
    }
    dxfRecord* r = Creer(code);
    if (r) r->FixerValeur(valeur);
    return r;
}

dxfRecord* dxfRecord::LireComplet(dxfReader& lecteur) {
    int32_t code;
    if (!lecteur.LireCodeGroupe(code)) return nullptr;
    dxfRecord* r = Creer(code);
    if (r) r->Lire(lecteur);
    return r;
}

namespace {
// The usual binary number, of the width its kind reads and its bytes at hand, taken where it
// lies as the reader would take it; false, nothing taken, for the reader's general way (a
// value it refuses included).
bool nombre_binaire(dxfReader& lecteur, int32_t genre, dxfValeur& valeur) {
    size_t n;
    const unsigned char* p = lecteur.OctetsAuPosition(n);
    const dxfTypeBinaire type = lecteur.TypeCourant();
    switch (genre) {
        case dxfTYPE_DOUBLE_RECORD: {
            float f;
            if (type != dxfTypeBinaire::Double || n < 8 ||
                !dxfdetail::reel_en_flottant(dxfdetail::reel_binaire(p), f))
                return false;
            valeur = dxfValeur::de_reel(f);
            lecteur.Avancer(8);
            return true;
        }
        case dxfTYPE_INT8_RECORD:
        case dxfTYPE_INT16_RECORD: {
            if (type != dxfTypeBinaire::Entier16 || n < 2) return false;
            const int16_t e = dxfdetail::entier16_binaire(p);
            if (genre == dxfTYPE_INT16_RECORD) {
                valeur = dxfValeur::de_entier16(e);
            } else {
                if (e < -128 || e > 127) return false;
                valeur = dxfValeur::de_entier8(static_cast<int8_t>(e));
            }
            lecteur.Avancer(2);
            return true;
        }
        case dxfTYPE_INT32_RECORD: {
            if (type != dxfTypeBinaire::Entier32 || n < 4) return false;
            valeur = dxfValeur::de_entier32(dxfdetail::entier32_binaire(p));
            lecteur.Avancer(4);
            return true;
        }
        default: return false;
    }
}
}  // namespace

bool dxfRecord::LireDonnee(dxfReader& lecteur, int32_t code, dxfValeur& valeur,
                           bool blancs_groupe_1) {
    const int32_t genre = GenreDe(code);
    if (lecteur.Binaire && genre != dxfTYPE_STRING_RECORD && genre != dxfTYPE_HEX_RECORD &&
        nombre_binaire(lecteur, genre, valeur))
        return true;
    switch (genre) {
        case dxfTYPE_DOUBLE_RECORD:
        case dxfTYPE_FLOAT_RECORD: {
            float f;
            if (!lecteur.LireDouble(f)) return false;
            valeur = dxfValeur::de_reel(f);
            return true;
        }
        case dxfTYPE_INT8_RECORD: {
            int8_t v;
            if (!lecteur.LireEntier8(v)) return false;
            valeur = dxfValeur::de_entier8(v);
            return true;
        }
        case dxfTYPE_INT16_RECORD: {
            int16_t v;
            if (!lecteur.LireEntier16(v)) return false;
            valeur = dxfValeur::de_entier16(v);
            return true;
        }
        case dxfTYPE_INT32_RECORD: {
            int32_t v;
            if (!lecteur.LireEntier32(v)) return false;
            valeur = dxfValeur::de_entier32(v);
            return true;
        }
        default: {
            // Groups 1 and 3 are text (3 the chunks before an MTEXT's last): their leading
            // blanks are part of it.
            const char* s = ((code == 1 || code == 3) && blancs_groupe_1) ? lecteur.LireTexte()
                                                                          : lecteur.LireChaine();
            if (!s) return false;
            valeur = dxfValeur::de_chaine(s);
            return true;
        }
    }
}

void* dxfRecord::operator new(std::size_t taille) { return dxfdetail::reserve_allouer(taille); }

void dxfRecord::operator delete(void* p, std::size_t taille) noexcept {
    dxfdetail::reserve_liberer(p, taille);
}

namespace {
char* copier_texte(const char* texte, size_t n) {
    auto* copie = static_cast<char*>(dxfdetail::reserve_allouer(n + 1));
    std::memcpy(copie, texte, n);
    copie[n] = 0;
    return copie;
}
}  // namespace

dxfStringRecord::dxfStringRecord(const dxfStringRecord& autre)
    : dxfRecord(autre), Longueur(autre.Longueur) {
    if (autre.Valeur) Valeur = copier_texte(autre.Valeur, Longueur);
}

dxfStringRecord::~dxfStringRecord() {
    if (Valeur && !EnLigne) dxfdetail::reserve_liberer(Valeur, size_t(Longueur) + 1);
}

void dxfStringRecord::FixerValeur(const dxfValeur& valeur) {
    char* ancien = EnLigne ? nullptr : Valeur;
    const size_t ancienne = Longueur;
    EnLigne = false;
    Valeur = nullptr;
    Longueur = 0;
    if (valeur.Chaine) {
        const size_t n = std::strlen(valeur.Chaine);
        if (n >= UINT32_MAX) throw std::bad_alloc();
        Valeur = copier_texte(valeur.Chaine, n);
        Longueur = static_cast<uint32_t>(n);
    }
    if (ancien) dxfdetail::reserve_liberer(ancien, ancienne + 1);
}

void dxfStringRecord::LireValeur(dxfValeur& valeur) const {
    valeur = dxfValeur::de_chaine(Texte());
}

bool dxfStringRecord::EstFinSection() const {
    return CodeGroupe == 0 && Valeur && std::strcmp(Valeur, "ENDSEC") == 0;
}

bool dxfStringRecord::EstFinFichier() const {
    return CodeGroupe == 0 && Valeur && std::strcmp(Valeur, "EOF") == 0;
}

bool dxfStringRecord::Lire(dxfReader& lecteur) {
    const char* s = lecteur.LireChaine();
    if (!s) return false;
    FixerValeur(dxfValeur::de_chaine(s));
    return true;
}

bool dxfStringRecord::Ecrire(dxfWriter& e) const {
    return e.EcrireCodeGroupe(CodeGroupe) && e.EcrireChaine(Texte());
}

bool dxfFloatRecord::Ecrire(dxfWriter& e) const {
    return e.EcrireCodeGroupe(CodeGroupe) && e.EcrireReel(Valeur);
}
bool dxfDoubleRecord::Ecrire(dxfWriter& e) const {
    return e.EcrireCodeGroupe(CodeGroupe) && e.EcrireReel(Valeur);
}
bool dxfInt8Record::Ecrire(dxfWriter& e) const {
    return e.EcrireCodeGroupe(CodeGroupe) && e.EcrireEntier8(Valeur);
}
bool dxfInt16Record::Ecrire(dxfWriter& e) const {
    return e.EcrireCodeGroupe(CodeGroupe) && e.EcrireEntier16(Valeur);
}
bool dxfInt32Record::Ecrire(dxfWriter& e) const {
    return e.EcrireCodeGroupe(CodeGroupe) && e.EcrireEntier32(Valeur);
}

// ---------------------------------------------------------------- record holder

namespace {
// The array of a holder's records, in the blocks the records come from.
dxfRecord** nouveau_tableau(int32_t n) {
    return static_cast<dxfRecord**>(
        dxfdetail::reserve_allouer(static_cast<size_t>(n) * sizeof(dxfRecord*)));
}
void liberer_tableau(dxfRecord** t, int32_t n) {
    dxfdetail::reserve_liberer(t, static_cast<size_t>(n) * sizeof(dxfRecord*));
}
}  // namespace

dxfRecordHolder::dxfRecordHolder(const dxfRecordHolder& autre) : dxfBase(autre) {
    if (autre.NombreEnregistrements > 0) {
        Enregistrements = nouveau_tableau(autre.NombreEnregistrements);
        for (int32_t i = 0; i < autre.NombreEnregistrements; ++i)
            Enregistrements[i] = autre.Enregistrements[i]->Copier();
        NombreEnregistrements = autre.NombreEnregistrements;
    }
}

dxfRecordHolder::~dxfRecordHolder() { vider_enregistrements(); }

void dxfRecordHolder::vider_enregistrements() {
    // Each record is destroyed, then their memory goes back at once, as `delete` would give
    // it back one by one: every record comes from dxfRecord::operator new.
    for (int32_t i = 0; i < NombreEnregistrements; ++i) Enregistrements[i]->~dxfRecord();
    dxfdetail::reserve_liberer_tous(reinterpret_cast<void* const*>(Enregistrements),
                                    static_cast<size_t>(NombreEnregistrements));
    liberer_tableau(Enregistrements, NombreEnregistrements);
    Enregistrements = nullptr;
    NombreEnregistrements = 0;
}

bool dxfRecordHolder::LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const {
    for (int32_t i = 0; i < NombreEnregistrements; ++i) {
        if (Enregistrements[i]->CodeGroupe != code) continue;
        if (index-- == 0) {
            Enregistrements[i]->LireValeur(valeur);
            return true;
        }
    }
    return false;
}

dxfRecord* dxfRecordHolder::ChercherEnregistrement(int32_t code) const {
    for (int32_t i = 0; i < NombreEnregistrements; ++i)
        if (Enregistrements[i]->CodeGroupe == code) return Enregistrements[i];
    return nullptr;
}

bool dxfRecordHolder::TraiterEnregistrement(int32_t, const dxfValeur&) { return false; }

bool dxfRecordHolder::DoitEcrireEnregistrement(int32_t) const { return true; }

bool dxfRecordHolder::Lire(dxfReader& lecteur) {
    // One object at a time: the values read name no reader.
    dxfList<dxfRecord*>& lus = lecteur.RecordsLus;
    lus.Vider();
    auto abandonner = [&]() {
        for (dxfRecord* r : lus) delete r;
        lus.Vider();
        return false;
    };
    for (;;) {
        int32_t code;
        if (!lecteur.LireCodeGroupe(code)) return abandonner();
        if (code == 0) {
            lecteur.RemettreCodeGroupe(0);
            break;
        }
        dxfValeur valeur;
        size_t longueur = 0;
        // A binary text or number is taken where it lies (nothing is read before a text is
        // copied into its record); any other value, a text read is the reader's last string.
        const int32_t genre = dxfRecord::GenreDe(code);
        bool lu = false;
        char nombre[64];
        if (lecteur.Binaire) {
            if (genre == dxfTYPE_STRING_RECORD || genre == dxfTYPE_HEX_RECORD) {
                const char* texte = lecteur.TexteEnPlace(longueur);
                if (!texte) texte = lecteur.NombreEnTexte(nombre, longueur);
                if (texte) {
                    valeur = dxfValeur::de_chaine(texte);
                    lu = true;
                }
            } else {
                lu = nombre_binaire(lecteur, genre, valeur);
            }
        }
        if (!lu) {
            if (!dxfRecord::LireDonnee(lecteur, code, valeur)) {
                std::fprintf(stderr, "Unable to read record data for groupcode: %d\n", code);
                return abandonner();
            }
            longueur = lecteur.DerniereChaine().size();
        }
        if (TraiterEnregistrement(code, valeur)) continue;
        dxfRecord* r = dxfRecord::CreerAvecValeur(code, valeur, longueur);
        if (!r) {
            std::fprintf(stderr, "Could not create record for group code: %d\n", code);
            return abandonner();
        }
        lus.Ajouter(r);
    }
    if (!lus.est_vide()) {
        int32_t n = lus.Nombre();
        dxfRecord** tableau = nouveau_tableau(NombreEnregistrements + n);
        for (int32_t i = 0; i < NombreEnregistrements; ++i) tableau[i] = Enregistrements[i];
        for (int32_t i = 0; i < n; ++i) tableau[NombreEnregistrements + i] = lus[i];
        liberer_tableau(Enregistrements, NombreEnregistrements);
        Enregistrements = tableau;
        NombreEnregistrements += n;
        lus.Vider();
    }
    return true;
}

bool dxfRecordHolder::Ecrire(dxfWriter& ecrivain) const {
    for (int32_t i = 0; i < NombreEnregistrements; ++i) {
        if (!DoitEcrireEnregistrement(Enregistrements[i]->CodeGroupe)) continue;
        if (!Enregistrements[i]->Ecrire(ecrivain)) return false;
    }
    return true;
}

void dxfRecordHolder::FixerEnregistrement(int32_t code, const dxfValeur& valeur) {
    if (code == 8 && EstDeType(dxfTYPE_ENTITY)) {
        std::fprintf(stderr, "Cannot set layer name in setRecord()!\n");
        return;
    }
    if (code == 2 && Type() == dxfTYPE_INSERT) {
        std::fprintf(stderr, "Cannot set block name for INSERT entities using setRecord()\n");
        return;
    }
    if (TraiterEnregistrement(code, valeur)) return;
    if (dxfRecord* r = ChercherEnregistrement(code)) {
        r->FixerValeur(valeur);
        return;
    }
    dxfRecord* r = dxfRecord::CreerAvecValeur(code, valeur);
    if (!r) {
        std::fprintf(stderr, "Could not create record for group code: %d\n", code);
        return;
    }
    dxfRecord** tableau = nouveau_tableau(NombreEnregistrements + 1);
    for (int32_t i = 0; i < NombreEnregistrements; ++i) tableau[i] = Enregistrements[i];
    tableau[NombreEnregistrements] = r;
    liberer_tableau(Enregistrements, NombreEnregistrements);
    Enregistrements = tableau;
    ++NombreEnregistrements;
}
