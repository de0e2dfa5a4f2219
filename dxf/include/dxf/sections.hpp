#pragma once
// Sections of a drawing, tables and table entries.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/entities.hpp"
#include "dxf/io.hpp"
#include "dxf/records.hpp"

struct dxfLayerDef;

class dxfTableEntry : public dxfRecordHolder {
public:
    // Carved from the blocks of the model's objects, as entities and records are.
    static void* operator new(std::size_t taille);
    static void operator delete(void* p, std::size_t taille) noexcept;
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_TABLE_ENTRY || dxfRecordHolder::EstDeType(id);
    }
    virtual const char* NomTable() const = 0;
    virtual dxfTableEntry* Copier() const = 0;
    bool EcrireCommun(dxfWriter& ecrivain) const;
};

class dxfLayerTable : public dxfTableEntry {
public:
    int32_t Type() const override { return dxfTYPE_LAYER_TABLE; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_LAYER_TABLE || dxfTableEntry::EstDeType(id);
    }
    const char* NomTable() const override { return "LAYER"; }
    dxfTableEntry* Copier() const override { return new dxfLayerTable(*this); }
    bool Lire(dxfReader& lecteur) override;
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    void FixerNom(const char* nom);
    void FixerCouleur(int16_t couleur);
    void Inscrire(dxfDrawing& dessin);
    const char* nom_calque() const { return ANom ? Nom.c_str() : nullptr; }

    int16_t Couleur = 0;
    std::string Nom;
    bool ANom = false;
    dxfLayerDef* Definition = nullptr;
};

class dxfUnknownTable : public dxfTableEntry {
public:
    explicit dxfUnknownTable(const char* nom) : Nom(nom ? nom : "") {}
    int32_t Type() const override { return dxfTYPE_UNKNOWN_TABLE; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_UNKNOWN_TABLE || dxfTableEntry::EstDeType(id);
    }
    const char* NomTable() const override { return Nom.c_str(); }
    dxfTableEntry* Copier() const override { return new dxfUnknownTable(*this); }
    bool Ecrire(dxfWriter& ecrivain) const override { return EcrireCommun(ecrivain); }

    std::string Nom;
};

class dxfTable : public dxfBase {
public:
    // Capacity reserved from a table's announced entry count is capped: the
    // list grows as entries actually arrive.
    static constexpr int32_t ReserveMax = 1024;

    dxfTable() = default;
    dxfTable(const dxfTable& autre);
    dxfTable& operator=(const dxfTable&) = delete;
    ~dxfTable() override;
    int32_t Type() const override { return dxfTYPE_TABLE; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_TABLE || dxfBase::EstDeType(id);
    }
    dxfTable* Copier() const { return new dxfTable(*this); }
    bool Lire(dxfReader& lecteur);
    bool Ecrire(dxfWriter& ecrivain) const;
    void FixerNom(const char* nom);
    const char* nom_tableau() const { return ANom ? Nom.c_str() : nullptr; }

    int16_t NombreMaxEntrees = 0;
    std::string Nom;
    bool ANom = false;
    dxfList<dxfTableEntry*> Entrees{4};
    dxfList<dxfRecord*> Enregistrements{4};
};

class dxfSection : public dxfBase {
public:
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_SECTION || dxfBase::EstDeType(id);
    }
    virtual const char* NomSection() const = 0;
    virtual dxfSection* Copier() const = 0;
    virtual bool Lire(dxfReader& lecteur) = 0;
    virtual bool Ecrire(dxfWriter& ecrivain) const = 0;
    virtual int32_t CompterEnregistrements() const = 0;

    static dxfSection* Creer(const char* nom);
};

class dxfHeaderSection : public dxfSection {
public:
    dxfHeaderSection() = default;
    dxfHeaderSection(const dxfHeaderSection& autre);
    ~dxfHeaderSection() override;
    int32_t Type() const override { return dxfTYPE_HEADER_SECTION; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_HEADER_SECTION || dxfSection::EstDeType(id);
    }
    const char* NomSection() const override { return "HEADER"; }
    dxfSection* Copier() const override { return new dxfHeaderSection(*this); }
    bool Lire(dxfReader& lecteur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    int32_t CompterEnregistrements() const override;

    int32_t ChercherVariable(const char* nom) const;
    int32_t LireVariable(const char* nom, int32_t codes[], dxfValeur valeurs[], int32_t max) const;
    int32_t FixerVariable(const char* nom, int32_t code, const dxfValeur& valeur);

    dxfList<dxfRecord*> Enregistrements{4};

private:
    bool LireEnregistrements(dxfReader& lecteur);
};

class dxfTablesSection : public dxfSection {
public:
    dxfTablesSection() = default;
    dxfTablesSection(const dxfTablesSection& autre);
    ~dxfTablesSection() override;
    int32_t Type() const override { return dxfTYPE_TABLES_SECTION; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_TABLES_SECTION || dxfSection::EstDeType(id);
    }
    const char* NomSection() const override { return "TABLES"; }
    dxfSection* Copier() const override { return new dxfTablesSection(*this); }
    bool Lire(dxfReader& lecteur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    int32_t CompterEnregistrements() const override;

    dxfList<dxfTable*> Tables{4};
};

class dxfBlocksSection : public dxfSection {
public:
    dxfBlocksSection() = default;
    dxfBlocksSection(const dxfBlocksSection& autre);
    ~dxfBlocksSection() override;
    int32_t Type() const override { return dxfTYPE_BLOCKS_SECTION; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_BLOCKS_SECTION || dxfSection::EstDeType(id);
    }
    const char* NomSection() const override { return "BLOCKS"; }
    dxfSection* Copier() const override { return new dxfBlocksSection(*this); }
    bool Lire(dxfReader& lecteur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    int32_t CompterEnregistrements() const override;
    void ResoudreReferences(dxfDrawing& dessin);

    dxfList<dxfBlock*> Blocs{4};
};

class dxfEntitiesSection : public dxfSection {
public:
    dxfEntitiesSection() = default;
    dxfEntitiesSection(const dxfEntitiesSection& autre);
    ~dxfEntitiesSection() override;
    int32_t Type() const override { return dxfTYPE_ENTITIES_SECTION; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_ENTITIES_SECTION || dxfSection::EstDeType(id);
    }
    const char* NomSection() const override { return "ENTITIES"; }
    dxfSection* Copier() const override { return new dxfEntitiesSection(*this); }
    bool Lire(dxfReader& lecteur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    int32_t CompterEnregistrements() const override;
    void ResoudreReferences(dxfDrawing& dessin);

    dxfList<dxfEntity*> Entites{4};
};

// A section the model does not parse (CLASSES, OBJECTS...), kept as read to be
// written back unchanged. Such sections hold most of the bytes of a drawing saved by
// a CAD program: the section keeps the bytes it was read from (the reader put them
// straight into storage of their own) and reads them again when its groups are asked
// for; no group is stored apart. Copies share those bytes, which never change.
class dxfUnknownSection : public dxfSection {
public:
    explicit dxfUnknownSection(const char* nom) : Nom(nom ? nom : "") {}
    int32_t Type() const override { return dxfTYPE_UNKNOWN_SECTION; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_UNKNOWN_SECTION || dxfSection::EstDeType(id);
    }
    const char* NomSection() const override { return Nom.c_str(); }
    dxfSection* Copier() const override { return new dxfUnknownSection(*this); }
    bool Lire(dxfReader& lecteur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    // The groups read, the closing "0 / ENDSEC" included.
    int32_t CompterEnregistrements() const override { return NombreGroupes; }

    // Calls `f(code, valeur)` on each group in order, the closing ENDSEC included, while
    // it returns true; a text lives until `f` returns. False when `f` stopped the walk.
    bool ParcourirGroupes(const std::function<bool(int32_t, const dxfValeur&)>& f) const;
    // The bytes the section was read from.
    size_t TailleOctets() const { return Octets.Taille; }

    std::string Nom;

private:
    dxfReader::Passage Octets;
    int32_t NombreGroupes = 0;
};
