#pragma once
// A DXF drawing: its sections in file order, its layer definitions and the
// two name tables (blocks and layers).

#include <cstdint>

#include "dxf/containers.hpp"
#include "dxf/entities.hpp"
#include "dxf/io.hpp"
#include "dxf/records.hpp"
#include "dxf/sections.hpp"

// One per layer name used in a drawing.
struct dxfLayerDef {
    const char* Nom = nullptr;  // pooled in the drawing's layer table
    int32_t Numero = 0;
    int16_t Couleur = 7;
    int16_t Drapeaux = 0;

    // Layer "0" of every entity without a layer of its own (number 0, colour 7).
    static dxfLayerDef* CalqueParDefaut();
};

class dxfDrawing {
public:
    dxfDrawing();
    ~dxfDrawing();
    dxfDrawing(const dxfDrawing&) = delete;
    dxfDrawing& operator=(const dxfDrawing&) = delete;

    bool Initialiser();
    bool Lire(dxfReader& lecteur);
    bool Ecrire(dxfWriter& ecrivain);
    dxfSection* ChercherSection(const char* nom) const;
    void AjouterEntite(dxfEntity* entite);
    bool ParcourirEntites(dxfVisiteur& visiteur);
    dxfLayerDef* AjouterCalque(const char* nom, int16_t couleur);
    dxfBlock* ChercherBloc(const char* nom) const;

    dxfNameTable* TableBlocs = nullptr;
    dxfNameTable* TableCalques = nullptr;
    dxfList<dxfSection*> Sections{4};
    dxfList<dxfLayerDef*> Calques{4};
    dxfList<dxfStringRecord*> Commentaires{4};
    int32_t DernierHandle = 0;
    // Bytes of the file the drawing was read from (0 for a drawing made in memory): what
    // the expansion of its INSERTs may cost grows with it.
    int64_t TailleLue = 0;
    // Work that one walk may do, at least (dxfTraversal::Budget): a drawing read from a file
    // may do more with every byte of it, up to dxfTraversal::TravailMax.
    int64_t LimiteExpansion = dxfTraversal::TravailDeBase;
    int64_t BudgetExpansion() const;

private:
    void Vider();
    bool lire_sections(dxfReader& lecteur);
};
