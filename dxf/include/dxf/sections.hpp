#pragma once
// Sections of a drawing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/entities.hpp"
#include "dxf/io.hpp"
#include "dxf/records.hpp"
#include "dxf/tables.hpp"

class dxfSection : public dxfBase {
public:
    dxfSection() = default;
    // Its objects in a drawing's memory.
    explicit dxfSection(dxfMemoire* memoire) : Memoire(memoire) {}
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_SECTION || dxfBase::EstDeType(id);
    }
    virtual const char* NomSection() const = 0;
    virtual dxfSection* Copier() const = 0;
    virtual bool Lire(dxfReader& lecteur) = 0;
    virtual bool Ecrire(dxfWriter& ecrivain) const = 0;
    virtual int32_t CompterEnregistrements() const = 0;

    // A section of the kind `nom` names, its objects in `memoire`.
    static dxfSection* Creer(const char* nom, dxfMemoire* memoire = nullptr);

    // Where the section's objects are made (null: the heap).
    dxfMemoire* const Memoire = nullptr;
};

class dxfHeaderSection : public dxfSection {
public:
    dxfHeaderSection() = default;
    explicit dxfHeaderSection(dxfMemoire* memoire) : dxfSection(memoire) {}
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

    dxfList<dxfRecord*> Enregistrements{Memoire, 4};

private:
    bool LireEnregistrements(dxfReader& lecteur);
};

class dxfTablesSection : public dxfSection {
public:
    dxfTablesSection() = default;
    explicit dxfTablesSection(dxfMemoire* memoire) : dxfSection(memoire) {}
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

    dxfList<dxfTable*> Tables{Memoire, 4};
};

class dxfBlocksSection : public dxfSection {
public:
    dxfBlocksSection() = default;
    explicit dxfBlocksSection(dxfMemoire* memoire) : dxfSection(memoire) {}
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
    void ResoudreReferences(const dxfNoms& noms);

    dxfList<dxfBlock*> Blocs{Memoire, 4};
};

class dxfEntitiesSection : public dxfSection {
public:
    dxfEntitiesSection() = default;
    explicit dxfEntitiesSection(dxfMemoire* memoire) : dxfSection(memoire) {}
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
    void ResoudreReferences(const dxfNoms& noms);

    dxfList<dxfEntity*> Entites{Memoire, 4};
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
