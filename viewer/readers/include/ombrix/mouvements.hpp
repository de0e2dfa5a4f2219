// The move list and the tool table that every reader fills (UPA text and binary
// forms, G-code) and every view reads: the job's (ombrix/travail.hpp), given to each
// routine here.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ombrix/travail.hpp"

namespace ombrix {

// The four running values a polar machine's moves carry from one to the next.
struct PositionCourante {
    float x = 0, y = 0, v3 = 0, v4 = 0;
    bool compas = false;  // the read's option: polar moves as a compass reads them
};

namespace detail {
// The parts of AJOUTER_MVT that a usual move does not take, out of line.
void agrandir_mvt(Travail& job, bool& continuer);
void limites_polaires_mvt(const Travail& job, Mouvement& m, PositionCourante& pos);
}  // namespace detail

// Appends one move after the last and counts it in NB_MVT: the only routine that stores
// a move, whatever reader or arc it comes from. Grows the capacity by 2000 up to
// 1,000,000; when the list cannot grow it stores and counts nothing and clears
// `continuer`. Types 40 and 41 are stored as 0, and the move's type becomes 0 too. The
// running values `pos` go to MAJ_LIMITES_MVT after the move, which may also rewrite the
// move's type and dX..dA. Never throws.
inline void AJOUTER_MVT(Travail& job, bool& continuer, Mouvement& m, PositionCourante& pos) {
    const int32_t index = ++job.NB_MVT;
    if (index >= job.NB_MVT_MAX && continuer) [[unlikely]]
        detail::agrandir_mvt(job, continuer);
    if (index <= kMvtPlafond && continuer) {
        if (m.type == 40 || m.type == 41) m.type = 0;
        if (job.MVT.tient(index)) [[likely]]
            job.MVT.poser(std::size_t(index), m);
    }
    // MAJ_LIMITES_MVT changes nothing but the straight moves of a polar machine.
    if (m.type == 0 && job.MODE_POLAIRE) [[unlikely]]
        detail::limites_polaires_mvt(job, m, pos);
    if (!continuer) [[unlikely]]
        --job.NB_MVT;
}

// One store as the UPA readers make it: NB_MVT and NB_MVT_LU grow by one, the move is
// appended, and the list is thinned when it reaches 998,000 moves. When the list is
// full nothing is counted and `continuer` is false from then on. Returns whether the
// move was stored.
bool stocker_mvt(Travail& job, bool& continuer, Mouvement m, PositionCourante& pos);

// The thinning step: when NB_MVT is exactly 998,000, folds pairs (1,2), (3,4), ... of
// flat type-0 moves into their first move and compacts the list. NB_MVT_LU is kept.
void amincir_mouvements(Travail& job);

// The job's nine move arrays to indexes 0 .. NB_MVT_MAX, keeping their contents.
void REDIM_MVT(Travail& job);

// Empties the move list and sets the capacity to 2000 (the start of every reader).
void vider_mouvements(Travail& job);

// Sets memory aside for `nombre` moves (bounded to the list's ceiling), so that the
// capacity's steps of 2000 never move what is stored. Memory set aside but not used
// costs nothing until a move is stored there.
void reserver_mouvements(Travail& job, int64_t nombre);

// Appends a tool row when the tool changes (see the rules in mouvements.cpp).
// Code -1 forgets the previous tool. `code`, `taille` and `angle` may be rewritten
// (engraving option 3 turns the tool into a 2.00 mm engraving tool).
void AJOUTER_OUTIL(Travail& job, int16_t& code, int32_t& taille, int32_t& angle,
                   int32_t indexMouvement, bool forcer);

// Shape letter of a tool code into LETTRE_OUTIL; ball and engraving codes also set
// DRAPEAU_BOULE_GRAVURE. Other codes change nothing.
void CODE_OUTIL(Travail& job, int32_t code);

// Adds one row to the tool table when there is room; returns its index, or 0 when
// the table is full (row 0 is never used for a tool).
int16_t nouvelle_ligne_outil(Travail& job);

}  // namespace ombrix
