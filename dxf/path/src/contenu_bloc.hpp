#pragma once
// The content of a block, converted once whatever the number of its copies: what its entities
// gave the layers' collectors, in the block's own coordinates, and the INSERTs it holds. Each
// copy is then that content given again to the collectors under the copy's transform: the
// same calls, with the same points, as converting the copy's entities would make, for each
// point the cost of its transform only.

#include <cstdint>
#include <vector>

#include "dxf/dxf.hpp"

struct ContenuBloc {
    enum Genre : uint8_t { LIGNES, MARQUES, TRIANGLES, QUADRILATERES, INSERT };
    // The colour of BYBLOCK entities, which each copy gives (no packed RGB colour is this).
    static constexpr uint32_t ParBloc = 0xFFFFFFFFu;
    // Counts past this are as good as endless: no budget reaches them.
    static constexpr int64_t Sans_fin = INT64_MAX / 4;

    // What a collector was given in a row: a run of chained segments (AjouterLigne of each
    // point and the next), marks, triangles or quadrilaterals; or an INSERT of the block.
    struct Element {
        Genre Sorte;
        uint8_t Rang;      // the layer's slot, 1 to 255
        uint32_t Repere;   // 0: the copy's transform; k: that times Reperes[k - 1]
        uint32_t Couleur;  // packed RGB, or ParBloc
        uint32_t Debut;    // its first point in Points, or its INSERT in Inserts
        uint32_t Nombre;   // its points
    };
    struct Sous {
        const dxfInsert* Insert;
        const ContenuBloc* Contenu;
        int64_t Copies;
    };

    std::vector<Element> Elements;
    std::vector<dxfXYZ> Points;
    std::vector<dxfTransform> Reperes;  // the entities' own coordinate systems
    std::vector<Sous> Inserts;
    // The layers its entities name, each once, in order, with the colour index of the entity
    // that named it first (0, BYBLOCK: the INSERT's): the collectors a copy makes sure of.
    std::vector<std::pair<uint8_t, int32_t>> Calques;
    mutable bool CalquesPrets = false;  // they were all made once: no copy needs to look again

    // What one copy gives, INSERTs inside included: collector entries at most, copies composed,
    // and entities left out for want of work or room when the content was made.
    int64_t Entrees = 0;
    int64_t Copies = 0;
    int64_t Laissees = 0;
    int64_t SansPlace = 0;

    // The calls of a collector of layer `rang`, under the transform `t` (the block's own
    // coordinates when it is the identity); each returns the points it kept.
    int64_t ligne(uint8_t rang, const dxfXYZ& p1, const dxfXYZ& p2, uint32_t couleur,
                  const dxfTransform* t);
    int64_t points(Genre sorte, uint8_t rang, const dxfXYZ* p, uint32_t n, uint32_t couleur,
                   const dxfTransform* t);
    void toucher(uint8_t rang, int32_t couleur);
    // An INSERT of `copies` copies of `contenu` (one that gives nothing is only counted).
    void inserer(const dxfInsert& insert, const ContenuBloc& contenu, int64_t copies);
    // Sums what one copy gives, once the block's entities are all in.
    void terminer();

private:
    uint32_t repere(const dxfTransform* t);
    uint64_t Touches[4] = {};
};

// a * b, or Sans_fin when it reaches it.
inline int64_t produit_borne(int64_t a, int64_t b) {
    if (a <= 0 || b <= 0) return 0;
    return a >= ContenuBloc::Sans_fin / b ? ContenuBloc::Sans_fin : a * b;
}
inline int64_t somme_bornee(int64_t a, int64_t b) {
    return a >= ContenuBloc::Sans_fin - b ? ContenuBloc::Sans_fin : a + b;
}
