// Small procedures the machining-file readers call while reading a UPA file.
#pragma once
#include <cstdint>
#include <string_view>

#include "ombrix/travail.hpp"
#include "suite/textfile.hpp"

namespace ombrix {

// Skips the body of a "CI" record: a count line (at most 100), one more line, then
// twice the rounded count. Reading past the end throws suite::StepError.
void SAUTER_BLOCS_UPA(suite::LineReader& fichier);
// Skips the five lines of a "DB" record.
void SAUTER_5_LIGNES(suite::LineReader& fichier);

// The integer a scrambled 12-character field holds; throws on a magnitude that is not
// a number or a result beyond 32 bits.
int32_t DECODER_NOMBRE_UPA(std::string_view champ);

// DEC_X, DEC_Y from the header's shift, with the job turned by 90 degrees when `tourne`
// (the rotate toggle is ticked; the extents are exchanged then).
void CALCUL_DECALAGE_ORIGINE(Travail& job, bool tourne);

// For polar machines (MODE_POLAIRE), turns a straight move (type 0) into a radius and
// an angle around (DEC_OP_X, DEC_OP_Y), and advances the running position; `compas` (the
// read's option) keeps the distance and turns only.
void MAJ_LIMITES_MVT(const Travail& job, bool compas, int32_t& type, double& x, double& y,
                     double& z, double& a, float& px, float& py, float& pz, float& pa);

}  // namespace ombrix
