#pragma once
// Tables of a drawing (the TABLES section), their entries, and the layers of a drawing.

#include <cstdint>
#include <string>

#include "dxf/containers.hpp"
#include "dxf/io.hpp"
#include "dxf/records.hpp"

class dxfBlock;

// One per layer name used in a drawing.
struct dxfLayerDef {
    const char* Nom = nullptr;  // pooled in the drawing's layer table
    int32_t Numero = 0;
    int16_t Couleur = 7;
    int16_t Drapeaux = 0;

    // Layer "0" of every entity without a layer of its own (number 0, colour 7).
    static dxfLayerDef* CalqueParDefaut();
};

// The names a drawing's objects share: its layers, each with its definition, and its blocks.
// The entities read register them (the layer an entity names, a block under its name) and
// a drawing's walk looks them up.
class dxfNoms {
public:
    dxfNoms() { vider_noms(); }
    ~dxfNoms();
    dxfNoms(const dxfNoms&) = delete;
    dxfNoms& operator=(const dxfNoms&) = delete;

    dxfLayerDef* AjouterCalque(const char* nom, int16_t couleur);
    dxfBlock* ChercherBloc(const char* nom) const;

    dxfNameTable* TableBlocs = nullptr;
    dxfNameTable* TableCalques = nullptr;
    dxfList<dxfLayerDef*> Calques{nullptr, 0};

protected:
    // No layer left, and name tables as good as new.
    void vider_noms();
};

class dxfTableEntry : public dxfRecordHolder {
public:
    using dxfRecordHolder::dxfRecordHolder;
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_TABLE_ENTRY || dxfRecordHolder::EstDeType(id);
    }
    virtual const char* NomTable() const = 0;
    virtual dxfTableEntry* Copier() const = 0;
    bool EcrireCommun(dxfWriter& ecrivain) const;
};

class dxfLayerTable : public dxfTableEntry {
public:
    using dxfTableEntry::dxfTableEntry;
    int32_t Type() const override { return dxfTYPE_LAYER_TABLE; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_LAYER_TABLE || dxfTableEntry::EstDeType(id);
    }
    const char* NomTable() const override { return "LAYER"; }
    dxfTableEntry* Copier() const override { return dxfdetail::copier(*this); }
    bool TraiterEnregistrement(int32_t code, const dxfValeur& valeur) override;
    bool Ecrire(dxfWriter& ecrivain) const override;
    void FixerNom(const char* nom);
    void FixerCouleur(int16_t couleur);
    const char* nom_calque() const { return ANom ? Nom.c_str() : nullptr; }

    int16_t Couleur = 0;
    std::string Nom;
    bool ANom = false;
    dxfLayerDef* Definition = nullptr;  // the drawing's layer, once the drawing has read it
};

class dxfUnknownTable : public dxfTableEntry {
public:
    explicit dxfUnknownTable(const char* nom) : Nom(nom ? nom : "") {}
    dxfUnknownTable(dxfPlace place, const char* nom) : dxfTableEntry(place), Nom(nom ? nom : "") {}
    int32_t Type() const override { return dxfTYPE_UNKNOWN_TABLE; }
    bool EstDeType(int32_t id) const override {
        return id == dxfTYPE_UNKNOWN_TABLE || dxfTableEntry::EstDeType(id);
    }
    const char* NomTable() const override { return Nom.c_str(); }
    dxfTableEntry* Copier() const override { return dxfdetail::copier(*this); }
    bool Ecrire(dxfWriter& ecrivain) const override { return EcrireCommun(ecrivain); }

    std::string Nom;
};

class dxfTable : public dxfBase {
public:
    // Capacity reserved from a table's announced entry count is capped: the
    // list grows as entries actually arrive.
    static constexpr int32_t ReserveMax = 1024;

    dxfTable() = default;
    // Its entries and records in a drawing's memory.
    explicit dxfTable(dxfMemoire* memoire) : Memoire(memoire) {}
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

    dxfMemoire* const Memoire = nullptr;
    int16_t NombreMaxEntrees = 0;
    std::string Nom;
    bool ANom = false;
    dxfList<dxfTableEntry*> Entrees{Memoire, 4};
    dxfList<dxfRecord*> Enregistrements{Memoire, 4};
};
