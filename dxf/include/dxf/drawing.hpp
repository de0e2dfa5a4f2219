#pragma once
// A DXF drawing: its sections in file order, its comments, the names its entities share
// (its layers and blocks, dxfNoms) and the memory its objects are made in.

#include <cstdint>
#include <memory>

#include "dxf/containers.hpp"
#include "dxf/entities.hpp"
#include "dxf/io.hpp"
#include "dxf/records.hpp"
#include "dxf/sections.hpp"
#include "dxf/tables.hpp"

class dxfDrawing : public dxfNoms {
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
    // Walks the entities of the ENTITIES section, INSERTs expanded, with the work TravailPermis()
    // gives, then says what was left out; or with a work the caller holds and the walk's flags
    // it asks for (dxfTraversal), and says nothing.
    bool ParcourirEntites(dxfVisiteur& visiteur);
    bool ParcourirEntites(dxfVisiteur& visiteur, dxfTravail& travail,
                          int32_t drapeaux = dxfTraversal::DEVELOPPER);
    // The drawing's memory, where what it reads is made (one is made if it has none): its
    // own, used on one thread at a time as the drawing is, shared with no other drawing.
    dxfMemoire* memoire();

    // In the drawing's memory once it reads.
    dxfList<dxfSection*> Sections{nullptr, 0};
    dxfList<dxfStringRecord*> Commentaires{nullptr, 0};
    int32_t DernierHandle = 0;
    // Bytes of the file the drawing was read from (0 for a drawing made in memory): what
    // the expansion of its INSERTs may cost grows with it.
    int64_t TailleLue = 0;
    // What one walk of the entities may do and keep (dxfTravail): from TravailDeBase and
    // PointsDeBase, more with every byte of the file the drawing was read from, up to
    // TravailPlafond and PointsPlafond.
    int64_t TravailDeBase = dxfTravail::TravailDeBase;
    int64_t TravailPlafond = INT64_MAX;
    int64_t PointsDeBase = dxfTravail::PointsDeBase;
    int64_t PointsPlafond = dxfTravail::PointsMax;
    dxfTravail TravailPermis() const;

private:
    std::shared_ptr<dxfMemoire> Memoire;
    void Vider();
    void inscrire_calques(const dxfTablesSection& tables);
    bool lire_sections(dxfReader& lecteur);
};
