#pragma once
// Root class of the model, group-code records and record holders.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "dxf/containers.hpp"
#include "dxf/io.hpp"

class dxfRecord;

// Type ids of the model's classes.
enum : int32_t {
    dxfTYPE_BASE = 1,
    dxfTYPE_STRING_RECORD = 3,
    dxfTYPE_FLOAT_RECORD = 4,
    dxfTYPE_DOUBLE_RECORD = 5,
    dxfTYPE_INT8_RECORD = 6,
    dxfTYPE_INT16_RECORD = 7,
    dxfTYPE_INT32_RECORD = 8,
    dxfTYPE_HEX_RECORD = 9,
    dxfTYPE_RECORD_HOLDER = 10,
    dxfTYPE_ENTITY = 15,
    dxfTYPE_UNKNOWN_ENTITY = 16,
    dxfTYPE_POLYLINE = 17,
    dxfTYPE_VERTEX = 18,
    dxfTYPE_FACE_ENTITY = 19,
    dxfTYPE_EXTRUSION_ENTITY = 20,
    dxfTYPE_3DFACE = 21,
    dxfTYPE_SOLID = 22,
    dxfTYPE_TRACE = 23,
    dxfTYPE_LINE = 24,
    dxfTYPE_TEXT = 25,
    dxfTYPE_POINT = 26,
    dxfTYPE_BLOCK = 27,
    dxfTYPE_INSERT = 28,
    dxfTYPE_CIRCLE = 29,
    dxfTYPE_ARC = 30,
    dxfTYPE_LWPOLYLINE = 31,
    dxfTYPE_ELLIPSE = 32,
    dxfTYPE_SPLINE = 33,
    dxfTYPE_SECTION = 34,
    dxfTYPE_UNKNOWN_SECTION = 35,
    dxfTYPE_ENTITIES_SECTION = 36,
    dxfTYPE_BLOCKS_SECTION = 37,
    dxfTYPE_TABLES_SECTION = 38,
    dxfTYPE_HEADER_SECTION = 39,
    dxfTYPE_TABLE = 42,
    dxfTYPE_TABLE_ENTRY = 43,
    dxfTYPE_UNKNOWN_TABLE = 44,
    dxfTYPE_LAYER_TABLE = 46,
};

class dxfBase {
public:
    virtual ~dxfBase() = default;
    virtual int32_t Type() const { return dxfTYPE_BASE; }
    virtual bool EstDeType(int32_t id) const { return id == dxfTYPE_BASE; }
};

// Value slot carried into and out of records: its kind follows the group code.
union dxfValeur {
    float Reel;
    int8_t Entier8;
    int16_t Entier16;
    int32_t Entier32;
    const char* Chaine;

    static dxfValeur de_reel(float v) {
        dxfValeur r;
        r.Chaine = nullptr;
        r.Reel = v;
        return r;
    }
    static dxfValeur de_entier8(int8_t v) {
        dxfValeur r;
        r.Chaine = nullptr;
        r.Entier8 = v;
        return r;
    }
    static dxfValeur de_entier16(int16_t v) {
        dxfValeur r;
        r.Chaine = nullptr;
        r.Entier16 = v;
        return r;
    }
    static dxfValeur de_entier32(int32_t v) {
        dxfValeur r;
        r.Chaine = nullptr;
        r.Entier32 = v;
        return r;
    }
    static dxfValeur de_chaine(const char* v) {
        dxfValeur r;
        r.Chaine = v;
        return r;
    }
};

namespace dxfdetail {
// Kinds of group codes 0 to 1071, computed when the library is built: a read looks one up
// for every group.
struct TableGenres {
    int8_t genre[1072];
    constexpr TableGenres() : genre() {
        for (int c = 0; c <= 1071; ++c) {
            int g = dxfTYPE_STRING_RECORD;
            if (c >= 10 && c <= 59)
                g = dxfTYPE_DOUBLE_RECORD;
            else if (c >= 60 && c <= 79)
                g = dxfTYPE_INT16_RECORD;
            else if (c >= 90 && c <= 99)
                g = dxfTYPE_INT32_RECORD;
            else if (c >= 140 && c <= 147)
                g = dxfTYPE_DOUBLE_RECORD;
            else if (c >= 170 && c <= 178)
                g = dxfTYPE_INT16_RECORD;
            else if (c == 210 || c == 220 || c == 230)
                g = dxfTYPE_DOUBLE_RECORD;
            else if (c >= 270 && c <= 275)
                g = dxfTYPE_INT8_RECORD;
            else if (c >= 280 && c <= 289)
                g = dxfTYPE_INT8_RECORD;
            else if (c >= 310 && c <= 369)
                g = dxfTYPE_HEX_RECORD;
            else if (c == 420)
                g = dxfTYPE_INT32_RECORD;
            else if (c >= 1060 && c <= 1070)
                g = dxfTYPE_INT16_RECORD;
            else if (c == 1071)
                g = dxfTYPE_INT32_RECORD;
            genre[c] = static_cast<int8_t>(g);
        }
    }
};
inline constexpr TableGenres kGenres;

// A string or hex record with its text after it, in one piece of memory.
template <class R>
dxfRecord* texte_en_ligne(int32_t code, const char* texte, size_t n, dxfMemoire* memoire);
// A record holder made in a memory (below).
template <class T, class... A>
T* faire(dxfMemoire* memoire, A&&... arguments);
}  // namespace dxfdetail

// A record is made and let go by what holds it, in the holder's memory (null: the heap):
// a drawing holds hundreds of thousands of them, carved from its memory's blocks.
class dxfRecord : public dxfBase {
public:
    explicit dxfRecord(int32_t code) : CodeGroupe(code) {}
    virtual void FixerValeur(const dxfValeur& valeur) = 0;
    virtual void LireValeur(dxfValeur& valeur) const = 0;
    virtual dxfRecord* Copier(dxfMemoire* memoire) const = 0;
    virtual bool EstFinSection() const { return false; }
    virtual bool EstFinFichier() const { return false; }
    virtual bool Ecrire(dxfWriter& ecrivain) const = 0;
    virtual void Afficher() const;

    // Type id of the record class that holds the values of a group code.
    static constexpr int32_t GenreDe(int32_t code) {
        if (code < 0 || code > 1071) return dxfTYPE_STRING_RECORD;
        return dxfdetail::kGenres.genre[code];
    }
    static dxfRecord* Creer(int32_t code, dxfMemoire* memoire = nullptr);
    static dxfRecord* CreerAvecValeur(int32_t code, const dxfValeur& valeur,
                                      dxfMemoire* memoire = nullptr);
    // The same, the length of a text value known (the reader's DerniereChaine).
    static dxfRecord* CreerAvecValeur(int32_t code, const dxfValeur& valeur, size_t longueur,
                                      dxfMemoire* memoire);
    // The next group read whole, its code and its value.
    static dxfRecord* LireComplet(dxfReader& lecteur, dxfMemoire* memoire);
    // The value of group `code`, read after its code, in a record; `lu` false when it could
    // not be read (the record then holds none).
    static dxfRecord* LireValeurDe(dxfReader& lecteur, int32_t code, dxfMemoire* memoire, bool& lu);
    // A record let go, in the memory it was made in.
    static void Detruire(dxfRecord* r, dxfMemoire* memoire) noexcept;
    // Reads the value of group `code` after its code; a text lives until the next read.
    // Groups 1 and 3, an entity's text, keep their leading blanks unless told otherwise.
    static bool LireDonnee(dxfReader& lecteur, int32_t code, dxfValeur& valeur,
                           bool blancs_groupe_1 = true);

    int32_t CodeGroupe;

protected:
    // Made on the heap by the record classes themselves, let go by Detruire: one in a
    // memory's blocks never goes back to the heap.
    static void* operator new(std::size_t taille) { return ::operator new(taille); }
    static void operator delete(void* p) noexcept { ::operator delete(p); }
};

class dxfStringRecord : public dxfRecord {
public:
    explicit dxfStringRecord(int32_t code) : dxfRecord(code) {}
    dxfStringRecord(const dxfStringRecord& autre);
    dxfStringRecord& operator=(const dxfStringRecord&) = delete;
    ~dxfStringRecord() override;
    int32_t Type() const override { return dxfTYPE_STRING_RECORD; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_STRING_RECORD || id == dxfTYPE_BASE;
    }
    void FixerValeur(const dxfValeur& valeur) override;
    void LireValeur(dxfValeur& valeur) const override;
    dxfRecord* Copier(dxfMemoire* memoire) const override;
    bool EstFinSection() const override;
    bool EstFinFichier() const override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    // The text, or null before a value is set.
    const char* Texte() const { return Valeur; }

protected:
    template <class R>
    friend dxfRecord* dxfdetail::texte_en_ligne(int32_t code, const char* texte, size_t n,
                                                dxfMemoire* memoire);
    char* Valeur = nullptr;  // after the record, or on the heap (FixerValeur)
    uint32_t Longueur = 0;
    bool EnLigne = false;  // the text follows the record in the same memory
};

class dxfHexRecord : public dxfStringRecord {
public:
    explicit dxfHexRecord(int32_t code) : dxfStringRecord(code) {}
    int32_t Type() const override { return dxfTYPE_HEX_RECORD; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_HEX_RECORD || id == dxfTYPE_BASE;
    }
    dxfRecord* Copier(dxfMemoire* memoire) const override;
};

// A record of one number: its value of type T, carried in and out by the member Champ of
// dxfValeur, written by the writer's Ecrit, of type id Genre. A copy is made in the memory
// it is asked for (null: the heap), as Detruire lets it go.
template <class T, int32_t Genre, T dxfValeur::*Champ, bool (dxfWriter::*Ecrit)(T)>
class dxfNumberRecord : public dxfRecord {
public:
    explicit dxfNumberRecord(int32_t code) : dxfRecord(code) {}
    int32_t Type() const override { return Genre; }
    bool EstDeType(int32_t id) const override { return id == Genre || id == dxfTYPE_BASE; }
    void FixerValeur(const dxfValeur& v) override { Valeur = v.*Champ; }
    void LireValeur(dxfValeur& v) const override {
        dxfValeur r;
        r.Chaine = nullptr;
        r.*Champ = Valeur;
        v = r;
    }
    dxfRecord* Copier(dxfMemoire* memoire) const override {
        return ::new (dxfAllouerObjet(memoire, sizeof(dxfNumberRecord))) dxfNumberRecord(*this);
    }
    bool Ecrire(dxfWriter& ecrivain) const override {
        return ecrivain.EcrireCodeGroupe(CodeGroupe) && (ecrivain.*Ecrit)(Valeur);
    }
    T Valeur = 0;
};

// A double group keeps its value as a float, as the reader reads it.
using dxfFloatRecord =
    dxfNumberRecord<float, dxfTYPE_FLOAT_RECORD, &dxfValeur::Reel, &dxfWriter::EcrireReel>;
using dxfDoubleRecord =
    dxfNumberRecord<float, dxfTYPE_DOUBLE_RECORD, &dxfValeur::Reel, &dxfWriter::EcrireReel>;
using dxfInt8Record =
    dxfNumberRecord<int8_t, dxfTYPE_INT8_RECORD, &dxfValeur::Entier8, &dxfWriter::EcrireEntier8>;
using dxfInt16Record = dxfNumberRecord<int16_t, dxfTYPE_INT16_RECORD, &dxfValeur::Entier16,
                                       &dxfWriter::EcrireEntier16>;
using dxfInt32Record = dxfNumberRecord<int32_t, dxfTYPE_INT32_RECORD, &dxfValeur::Entier32,
                                       &dxfWriter::EcrireEntier32>;

// Where a record holder is made in a drawing's memory: only the model's factory
// (dxfdetail::faire) gives one, so that a holder always lives in the memory it names.
class dxfPlace {
public:
    dxfMemoire* memoire() const { return Memoire; }

private:
    explicit dxfPlace(dxfMemoire* memoire) : Memoire(memoire) {}
    template <class T, class... A>
    friend T* dxfdetail::faire(dxfMemoire* memoire, A&&... arguments);
    dxfMemoire* Memoire;
};

// An object read from group/value pairs: known pairs go into fields, the
// others are kept as records in file order and written back unchanged.
class dxfRecordHolder : public dxfBase {
public:
    // On the heap, or on the stack: its records and arrays come from the heap.
    dxfRecordHolder() = default;
    // In a drawing's memory, with its records and arrays.
    explicit dxfRecordHolder(dxfPlace place) : Memoire(place.memoire()) {}
    // The copy is made in the same memory (dxfdetail::copier).
    dxfRecordHolder(const dxfRecordHolder& autre);
    dxfRecordHolder& operator=(const dxfRecordHolder&) = delete;
    ~dxfRecordHolder() override;

    // A holder goes back to where it lives.
    static void* operator new(std::size_t taille) { return ::operator new(taille); }
    static void operator delete(void* p) noexcept { ::operator delete(p); }
    static void operator delete(dxfRecordHolder* h, std::destroying_delete_t) noexcept;

    int32_t Type() const override = 0;
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_RECORD_HOLDER || dxfBase::EstDeType(id);
    }
    virtual bool LireEnregistrement(int32_t code, dxfValeur& valeur, int32_t index) const;
    virtual bool Lire(dxfReader& lecteur);
    virtual bool Ecrire(dxfWriter& ecrivain) const;
    virtual int32_t CompterEnregistrements() const { return NombreEnregistrements; }
    virtual bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur);
    virtual bool DoitEcrireEnregistrement(int32_t code) const;

    dxfRecord* ChercherEnregistrement(int32_t code) const;
    void FixerEnregistrement(int32_t code, const dxfValeur& valeur);
    // The memory the holder lives in (null: not a drawing's).
    dxfMemoire* memoire() const { return Memoire; }

    dxfRecord** Enregistrements = nullptr;

private:
    // Before the count: the first field of a holder's kind fills the room after the count.
    dxfMemoire* Memoire = nullptr;

public:
    int32_t NombreEnregistrements = 0;

protected:
    void vider_enregistrements();
};

namespace dxfdetail {
// `sizeof(T)` bytes of a memory, made into an object by `construire`; given back if that
// throws.
template <class T, class F>
T* construire_dans(dxfMemoire* memoire, F&& construire) {
    void* p = dxfAllouerObjet(memoire, sizeof(T));
    try {
        return construire(p);
    } catch (...) {
        dxfLibererObjet(memoire, p, sizeof(T));
        throw;
    }
}

// A holder of kind T made in `memoire` (null: the heap).
template <class T, class... A>
T* faire(dxfMemoire* memoire, A&&... arguments) {
    if (!memoire) return new T(std::forward<A>(arguments)...);
    return construire_dans<T>(memoire, [&](void* p) {
        return ::new (p) T(dxfPlace(memoire), std::forward<A>(arguments)...);
    });
}

// A copy of a holder, in the memory of what it copies.
template <class T>
T* copier(const T& source) {
    if (!source.memoire()) return new T(source);
    return construire_dans<T>(source.memoire(), [&](void* p) { return ::new (p) T(source); });
}
}  // namespace dxfdetail
