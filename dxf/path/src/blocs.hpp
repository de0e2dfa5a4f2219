#pragma once
// The drawing's blocks as the converter places them: how many copies the drawing's INSERTs make
// of each, and the content of each block copied more than once, made once and owned here. The
// converter hands each INSERT of its walk to Inserer, with itself: the walk of a block's
// entities, their collectors and its state are the converter's.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "contenu_bloc.hpp"
#include "dxf/dxf.hpp"

class CConvertisseurDxf;

class BlocsConvertis {
public:
    // The contents of an earlier drawing forgotten, and the copies each block is placed as,
    // over every INSERT of `dessin`.
    void Commencer(const dxfDrawing& dessin);
    // The INSERT met by `convertisseur`'s walk, expanded: its block walked as it stands, or its
    // content placed once for each copy, or kept in the content being made.
    bool Inserer(CConvertisseurDxf& convertisseur, dxfTraversal& parcours, dxfInsert& insert);

private:
    // The content of the INSERT's block, made the first time it is asked for (null when the
    // conversion was ended meanwhile).
    const ContenuBloc* contenu(CConvertisseurDxf& convertisseur, dxfInsert& insert,
                               const dxfTraversal& parcours);
    // The INSERT's copies of `contenu` from the walk's state, each whole or not at all.
    static void placer(CConvertisseurDxf& convertisseur, dxfTraversal& parcours,
                       const dxfInsert& insert, const ContenuBloc& contenu);
    // One copy of `contenu` under `t`, known to fit.
    static void rejouer(CConvertisseurDxf& convertisseur, const ContenuBloc& contenu,
                        const dxfTransform& t, uint32_t couleurBloc, int32_t couleurInsert);

    std::unordered_map<const dxfBlock*, std::unique_ptr<ContenuBloc>> Contenus;
    // The copies each block is placed as by the INSERTs of the drawing: one placed once is
    // walked as it stands, with no content kept.
    std::unordered_map<const dxfBlock*, int64_t> Placements;
};
