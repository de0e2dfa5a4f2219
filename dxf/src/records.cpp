/*
 * Builds, reads, copies, writes and frees DXF group records, each of a kind that GenreDe picks
 * from its group code, either on the heap (null memory) or carved from a dxfMemoire. A read goes
 * from LireCodeGroupe through LireDonnee into a dxfValeur, with binary numbers taken in place by
 * nombre_binaire, then through CreerAvecValeur, which puts a short text right after its record in
 * one allocation (EnLigne). A dxfRecordHolder keeps its records in one array exactly as long as
 * their count, rebuilt by copying on each Lire or FixerEnregistrement. Records and arrays are
 * freed through the same memory pointer they were made with.
 */
#include "dxf/records.hpp"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "reserve.hpp"

// Prints only the group code, to standard error.
void dxfRecord::Afficher() const { std::fprintf(stderr, "rec: %d\n", CodeGroupe); }

namespace {
// A record of kind R made in `memoire` (null: the heap), from its group code or as a copy.
template <class R, class A>
R* faire_record(dxfMemoire* memoire, const A& argument) {
    // A record made here must be freed through Detruire with a null memory, which uses delete.
    if (!memoire) return ::new R(argument);
    return ::new (memoire->allouer(sizeof(R))) R(argument);
}
}  // namespace

// Makes a record with no value yet; any kind not listed, the string kind included, becomes a
// dxfStringRecord.
dxfRecord* dxfRecord::Creer(int32_t code, dxfMemoire* memoire) {
    switch (GenreDe(code)) {
        case dxfTYPE_DOUBLE_RECORD: return faire_record<dxfDoubleRecord>(memoire, code);
        case dxfTYPE_INT8_RECORD: return faire_record<dxfInt8Record>(memoire, code);
        case dxfTYPE_INT16_RECORD: return faire_record<dxfInt16Record>(memoire, code);
        case dxfTYPE_INT32_RECORD: return faire_record<dxfInt32Record>(memoire, code);
        case dxfTYPE_HEX_RECORD: return faire_record<dxfHexRecord>(memoire, code);
        case dxfTYPE_FLOAT_RECORD: return faire_record<dxfFloatRecord>(memoire, code);
        default: return faire_record<dxfStringRecord>(memoire, code);
    }
}

// The memory passed must be the one r was made with: null takes the delete path, and otherwise the
// destructor runs by hand and the piece goes back to the block its address names. A null r does
// nothing.
void dxfRecord::Detruire(dxfRecord* r, dxfMemoire* memoire) noexcept {
    if (!r) return;
    if (!memoire) {
        delete r;
        return;
    }
    r->~dxfRecord();
    dxfMemoire::liberer(r);
}

namespace {
// A text read takes one piece of memory with its record, as most of a drawing's texts are
// short (a handle, a layer, a class name) and all are written once: up to what a piece of
// a memory's block holds.
constexpr size_t kTexteEnLigneMax = dxfdetail::kObjetReserveMax - 64;
}  // namespace

// Makes one piece that holds the record, then its n characters and a terminator; for a
// one-character layer name that is sizeof(R) + 2 bytes. EnLigne stops the destructor from calling
// delete[] on text that lives inside the record's own piece.
template <class R>
dxfRecord* dxfdetail::texte_en_ligne(int32_t code, const char* texte, size_t n,
                                     dxfMemoire* memoire) {
    void* p = memoire ? memoire->allouer(sizeof(R) + n + 1) : ::operator new(sizeof(R) + n + 1);
    // Assigning R* to dxfStringRecord* needs R to be a dxfStringRecord or derive from it; the
    // static_assert on sizes keeps the hex kind laid out like the string kind.
    dxfStringRecord* r = ::new (p) R(code);
    char* t = static_cast<char*>(p) + sizeof(R);
    std::memcpy(t, texte, n);
    t[n] = 0;
    r->Valeur = t;
    // Every caller keeps n at or below kTexteEnLigneMax, so the length fits in 32 bits.
    r->Longueur = static_cast<uint32_t>(n);
    r->EnLigne = true;
    return r;
}

// Only string and hex kinds with a non-null text are measured with strlen; every other kind passes
// 0, which numeric kinds ignore.
dxfRecord* dxfRecord::CreerAvecValeur(int32_t code, const dxfValeur& valeur, dxfMemoire* memoire) {
    const int32_t genre = GenreDe(code);
    const bool texte = genre == dxfTYPE_STRING_RECORD || genre == dxfTYPE_HEX_RECORD;
    return CreerAvecValeur(code, valeur, texte && valeur.Chaine ? std::strlen(valeur.Chaine) : 0,
                           memoire);
}

// A numeric record takes the 16 bytes its block gives the smallest object: a drawing holds
// many, and a few bytes more each would double what they take.
static_assert(sizeof(dxfDoubleRecord) <= 16 && sizeof(dxfInt32Record) <= 16);
static_assert(sizeof(dxfHexRecord) == sizeof(dxfStringRecord));

namespace {
// A numeric record of kind R with its value at once: a drawing's read makes one for most of
// its groups.
template <class R>
dxfRecord* avec_valeur(int32_t code, const dxfValeur& valeur, dxfMemoire* memoire) {
    R* r = faire_record<R>(memoire, code);
    // The qualified call runs this kind's own setter directly, with no virtual dispatch.
    r->R::FixerValeur(valeur);
    return r;
}
}  // namespace

// Each kind built with its value at once.
dxfRecord* dxfRecord::CreerAvecValeur(int32_t code, const dxfValeur& valeur, size_t n,
                                      dxfMemoire* memoire) {
    const int32_t genre = GenreDe(code);
    switch (genre) {
        case dxfTYPE_DOUBLE_RECORD: return avec_valeur<dxfDoubleRecord>(code, valeur, memoire);
        case dxfTYPE_INT8_RECORD: return avec_valeur<dxfInt8Record>(code, valeur, memoire);
        case dxfTYPE_INT16_RECORD: return avec_valeur<dxfInt16Record>(code, valeur, memoire);
        case dxfTYPE_INT32_RECORD: return avec_valeur<dxfInt32Record>(code, valeur, memoire);
        case dxfTYPE_STRING_RECORD:
        case dxfTYPE_HEX_RECORD:
            // n is taken as the length of valeur.Chaine, so callers must pass its real length. A
            // null text, or one longer than kTexteEnLigneMax, falls through to Creer and
            // FixerValeur, which copies the text onto the heap.
            if (valeur.Chaine && n <= kTexteEnLigneMax)
                return genre == dxfTYPE_HEX_RECORD ? dxfdetail::texte_en_ligne<dxfHexRecord>(
                                                         code, valeur.Chaine, n, memoire)
                                                   : dxfdetail::texte_en_ligne<dxfStringRecord>(
                                                         code, valeur.Chaine, n, memoire);
            break;
        default: break;
    }
    // Float records and kinds not handled above end up here: an empty record, then a virtual
    // FixerValeur.
    dxfRecord* r = Creer(code, memoire);
    if (r) r->FixerValeur(valeur);
    return r;
}

// Returns null only when no group code can be read; if the value cannot be read, a record with no
// value is still returned.
dxfRecord* dxfRecord::LireComplet(dxfReader& lecteur, dxfMemoire* memoire) {
    int32_t code;
    if (!lecteur.LireCodeGroupe(code)) return nullptr;
    bool lu;
    return LireValeurDe(lecteur, code, memoire, lu);
}

// lu tells the caller whether a value was read; when it was not, the record returned carries only
// its code.
dxfRecord* dxfRecord::LireValeurDe(dxfReader& lecteur, int32_t code, dxfMemoire* memoire,
                                   bool& lu) {
    dxfValeur valeur;
    lu = LireDonnee(lecteur, code, valeur, false);
    if (!lu) return Creer(code, memoire);
    return CreerAvecValeur(code, valeur, lecteur.DerniereChaine().size(), memoire);
}

namespace {
// The usual binary number, of the width its kind reads and its bytes at hand, taken where it
// lies as the reader would take it; false, nothing taken, for the reader's general way (a
// value it refuses included).
bool nombre_binaire(dxfReader& lecteur, int32_t genre, dxfValeur& valeur) {
    // Reads the bytes at the reader's position without moving it; the reader moves on only when a
    // value is taken, so a false result leaves the general path to read from the same place.
    size_t n;
    const unsigned char* p = lecteur.OctetsAuPosition(n);
    const dxfTypeBinaire type = lecteur.TypeCourant();
    switch (genre) {
        case dxfTYPE_DOUBLE_RECORD: {
            float f;
            // The 8-byte real is narrowed to float; if reel_en_flottant refuses it, the general
            // path handles it instead.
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
                // An 8-bit group is stored on 2 bytes in binary; for example 200 is out of range,
                // so the general path's LireEntier8 decides.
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
        // Float records and other kinds always go through the general path.
        default: return false;
    }
}
}  // namespace

// In a binary file, numbers are first tried in place. Double and float kinds are both kept as
// float. blancs_groupe_1 makes groups 1 and 3 read through LireTexte; with it false, every text
// goes through LireChaine.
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

namespace {
// A text set after the record was made: on the heap, as few are.
char* copier_texte(const char* texte, size_t n) {
    // Makes a heap copy of n + 1 bytes, ending with a terminator.
    auto* copie = new char[n + 1];
    std::memcpy(copie, texte, n);
    copie[n] = 0;
    return copie;
}
}  // namespace

// The copy holds its own heap copy of the text, even when the source's text was inline.
dxfStringRecord::dxfStringRecord(const dxfStringRecord& autre)
    : dxfRecord(autre), Longueur(autre.Longueur) {
    if (autre.Valeur) Valeur = copier_texte(autre.Valeur, Longueur);
}

dxfStringRecord::~dxfStringRecord() {
    // Inline text goes with the record's piece; only heap text is deleted.
    if (!EnLigne) delete[] Valeur;
}

namespace {
// A copy of a string or hex record, its text after it as a read makes it.
template <class R>
dxfRecord* copier_chaine(const R& r, dxfMemoire* memoire) {
    // A record with no text is copied as an empty record with the same code. A text longer than
    // kTexteEnLigneMax goes through the copy constructor onto the heap; any other text is copied
    // inline, so a 10-character handle takes one piece of sizeof(R) + 11 bytes.
    if (!r.Texte()) return faire_record<R>(memoire, r.CodeGroupe);
    const size_t n = std::strlen(r.Texte());
    if (n > kTexteEnLigneMax) return faire_record<R>(memoire, r);
    return dxfdetail::texte_en_ligne<R>(r.CodeGroupe, r.Texte(), n, memoire);
}
}  // namespace

dxfRecord* dxfStringRecord::Copier(dxfMemoire* memoire) const {
    return copier_chaine(*this, memoire);
}
dxfRecord* dxfHexRecord::Copier(dxfMemoire* memoire) const { return copier_chaine(*this, memoire); }
// After this call the text is always on the heap. The old heap text is deleted only after the
// copy, so a value that points into it can still be read while it is copied; old inline text stays
// unused inside the record's piece.
void dxfStringRecord::FixerValeur(const dxfValeur& valeur) {
    char* ancien = EnLigne ? nullptr : Valeur;
    EnLigne = false;
    Valeur = nullptr;
    Longueur = 0;
    if (valeur.Chaine) {
        const size_t n = std::strlen(valeur.Chaine);
        // Longueur is 32 bits wide, so a longer text is refused.
        if (n >= UINT32_MAX) throw std::bad_alloc();
        Valeur = copier_texte(valeur.Chaine, n);
        Longueur = static_cast<uint32_t>(n);
    }
    delete[] ancien;
}

void dxfStringRecord::LireValeur(dxfValeur& valeur) const {
    valeur = dxfValeur::de_chaine(Texte());
}

bool dxfStringRecord::EstFinSection() const {
    // A group 0 whose text is ENDSEC marks the end of a section; a null text never matches.
    return CodeGroupe == 0 && Valeur && std::strcmp(Valeur, "ENDSEC") == 0;
}

bool dxfStringRecord::EstFinFichier() const {
    return CodeGroupe == 0 && Valeur && std::strcmp(Valeur, "EOF") == 0;
}

bool dxfStringRecord::Ecrire(dxfWriter& e) const {
    // Stops at the first write that fails and returns false.
    return e.EcrireCodeGroupe(CodeGroupe) && e.EcrireChaine(Texte());
}

// ---------------------------------------------------------------- record holder

namespace {
// The array of a holder's records, in its memory.
dxfRecord** nouveau_tableau(dxfMemoire* memoire, int32_t n) {
    // A request of dxfTailleGrandTableau bytes or more goes to huge-page arrays; with 8-byte
    // pointers that means 131072 records or more.
    return static_cast<dxfRecord**>(
        dxfAllouerObjet(memoire, static_cast<size_t>(n) * sizeof(dxfRecord*)));
}
void liberer_tableau(dxfMemoire* memoire, dxfRecord** t, int32_t n) {
    // The count must match the one the array was made with, since the size picks the route it is
    // freed by.
    dxfLibererObjet(memoire, t, static_cast<size_t>(n) * sizeof(dxfRecord*));
}
}  // namespace

// The copy shares the source's memory, and each record is copied into that memory.
dxfRecordHolder::dxfRecordHolder(const dxfRecordHolder& autre)
    : dxfBase(autre), Memoire(autre.Memoire) {
    if (autre.NombreEnregistrements > 0) {
        Enregistrements = nouveau_tableau(Memoire, autre.NombreEnregistrements);
        for (int32_t i = 0; i < autre.NombreEnregistrements; ++i)
            Enregistrements[i] = autre.Enregistrements[i]->Copier(Memoire);
        NombreEnregistrements = autre.NombreEnregistrements;
    }
}

dxfRecordHolder::~dxfRecordHolder() { vider_enregistrements(); }

void dxfRecordHolder::operator delete(dxfRecordHolder* h, std::destroying_delete_t) noexcept {
    // Memoire is read before the destructor runs, because it decides whether the holder's own
    // piece goes back to a block or to the heap.
    dxfMemoire* memoire = h->Memoire;
    h->~dxfRecordHolder();
    if (memoire)
        dxfMemoire::liberer(h);
    else
        ::operator delete(h);
}

void dxfRecordHolder::vider_enregistrements() {
    if (Memoire) {
        // Each record is destroyed, then their memory goes back at once.
        for (int32_t i = 0; i < NombreEnregistrements; ++i) Enregistrements[i]->~dxfRecord();
        // Hands back all the pieces in one pass; a run of records from the same block counts that
        // block down once.
        dxfMemoire::liberer_tous(reinterpret_cast<void* const*>(Enregistrements),
                                 static_cast<size_t>(NombreEnregistrements));
    } else {
        for (int32_t i = 0; i < NombreEnregistrements; ++i)
            dxfRecord::Detruire(Enregistrements[i], nullptr);
    }
    // The array is freed with the count it still has, so the fields are reset only afterwards.
    liberer_tableau(Memoire, Enregistrements, NombreEnregistrements);
    Enregistrements = nullptr;
    NombreEnregistrements = 0;
}

bool dxfRecordHolder::LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const {
    for (int32_t i = 0; i < NombreEnregistrements; ++i) {
        if (Enregistrements[i]->CodeGroupe != code) continue;
        // index counts matches from 0; with two group 10 records, 1 returns the second and 2
        // returns false.
        if (index-- == 0) {
            Enregistrements[i]->LireValeur(valeur);
            return true;
        }
    }
    return false;
}

dxfRecord* dxfRecordHolder::ChercherEnregistrement(int32_t code) const {
    // Returns the first match only.
    for (int32_t i = 0; i < NombreEnregistrements; ++i)
        if (Enregistrements[i]->CodeGroupe == code) return Enregistrements[i];
    return nullptr;
}

// True means the holder consumed the group, so Lire and FixerEnregistrement keep no record for it;
// here every group is kept.
bool dxfRecordHolder::TraiterEnregistrement(int32_t, const dxfValeur&) { return false; }

bool dxfRecordHolder::DoitEcrireEnregistrement(int32_t) const { return true; }

// Reads groups up to the next group code 0, which is pushed back for the caller. Records collect
// in the reader's RecordsLus list. On any failure, every record read in this call is destroyed and
// the holder is left as it was; on success they are appended after the records already held.
bool dxfRecordHolder::Lire(dxfReader& lecteur) {
    // One object at a time: the values read name no reader.
    dxfList<dxfRecord*>& lus = lecteur.RecordsLus;
    lus.Vider();
    auto abandonner = [&]() {
        for (dxfRecord* r : lus) dxfRecord::Detruire(r, Memoire);
        lus.Vider();
        return false;
    };
    for (;;) {
        int32_t code;
        // Running out of input before a group 0 also ends here as a failure.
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
                // A number found where a text is expected is written as text into nombre, which
                // lives until the record is made.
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
        // longueur comes from the in-place text or from the reader's last string; numeric kinds
        // ignore it.
        dxfRecord* r = dxfRecord::CreerAvecValeur(code, valeur, longueur, Memoire);
        if (!r) {
            std::fprintf(stderr, "Could not create record for group code: %d\n", code);
            return abandonner();
        }
        lus.Ajouter(r);
    }
    if (!lus.est_vide()) {
        int32_t n = lus.Nombre();
        // For example, with 5 records held and 3 read, a new array of 8 is made and the old one is
        // freed with count 5.
        dxfRecord** tableau = nouveau_tableau(Memoire, NombreEnregistrements + n);
        for (int32_t i = 0; i < NombreEnregistrements; ++i) tableau[i] = Enregistrements[i];
        for (int32_t i = 0; i < n; ++i) tableau[NombreEnregistrements + i] = lus[i];
        liberer_tableau(Memoire, Enregistrements, NombreEnregistrements);
        Enregistrements = tableau;
        NombreEnregistrements += n;
        lus.Vider();
    }
    return true;
}

// Skips the groups that DoitEcrireEnregistrement rejects and stops at the first failed write; any
// records before it have already been written.
bool dxfRecordHolder::Ecrire(dxfWriter& ecrivain) const {
    for (int32_t i = 0; i < NombreEnregistrements; ++i) {
        if (!DoitEcrireEnregistrement(Enregistrements[i]->CodeGroupe)) continue;
        if (!Enregistrements[i]->Ecrire(ecrivain)) return false;
    }
    return true;
}

void dxfRecordHolder::FixerEnregistrement(int32_t code, const dxfValeur& valeur) {
    // A layer name on an entity, and a block name on an INSERT, are refused here with a message.
    if (code == 8 && EstDeType(dxfTYPE_ENTITY)) {
        std::fprintf(stderr, "Cannot set layer name in setRecord()!\n");
        return;
    }
    if (code == 2 && Type() == dxfTYPE_INSERT) {
        std::fprintf(stderr, "Cannot set block name for INSERT entities using setRecord()\n");
        return;
    }
    if (TraiterEnregistrement(code, valeur)) return;
    // Only the first record with this code is changed; any later records with the same code keep
    // their values.
    if (dxfRecord* r = ChercherEnregistrement(code)) {
        r->FixerValeur(valeur);
        return;
    }
    dxfRecord* r = dxfRecord::CreerAvecValeur(code, valeur, Memoire);
    if (!r) {
        std::fprintf(stderr, "Could not create record for group code: %d\n", code);
        return;
    }
    // Each new code rebuilds the array one longer, copying every pointer.
    dxfRecord** tableau = nouveau_tableau(Memoire, NombreEnregistrements + 1);
    for (int32_t i = 0; i < NombreEnregistrements; ++i) tableau[i] = Enregistrements[i];
    tableau[NombreEnregistrements] = r;
    liberer_tableau(Memoire, Enregistrements, NombreEnregistrements);
    Enregistrements = tableau;
    ++NombreEnregistrements;
}
