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
    bool ParcourirEntites(dxfRappelEntite rappel, void* donnees);
    dxfLayerDef* AjouterCalque(const char* nom, int16_t couleur);
    dxfBlock* ChercherBloc(const char* nom) const;
    void NoterHandle(const char* texte);

    dxfNameTable* TableBlocs = nullptr;
    dxfNameTable* TableCalques = nullptr;
    dxfList<dxfSection*> Sections{4};
    dxfList<dxfLayerDef*> Calques{4};
    dxfList<dxfStringRecord*> Commentaires{4};
    int32_t DernierHandle = 0;
    // Entities that the expansion of INSERTs may deliver in one walk.
    int64_t LimiteExpansion = dxfTraversal::BudgetParDefaut;

private:
    void Vider();
};
