// Small procedures the UPA readers call: record skips, polar moves.
#include "ombrix/lecture_upa.hpp"

#include <string>

#include "ombrix/helpers.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"
#include "suite/upa_code.hpp"

namespace ombrix {

namespace {
// Running out of lines inside a record raises a StepError, so a cut-off record never looks like a
// normal end of file.
std::string lire_ligne(suite::LineReader& fichier) {
    std::string ligne;
    if (!fichier.next(ligne)) throw suite::StepError("end of machining file inside a record");
    return ligne;
}
}  // namespace

// The first line is a block count, capped at 100, and the next line is skipped; then two lines are
// skipped per block. For example, a count of 3 consumes 1 + 1 + 6 = 8 lines.
void SAUTER_BLOCS_UPA(suite::LineReader& fichier) {
    double n = NUM(lire_ligne(fichier));
    if (n > 100) n = 100;
    lire_ligne(fichier);
    const int64_t lignes = 2 * int64_t(suite::to_int32(n));
    for (int64_t i = 0; i < lignes; ++i) lire_ligne(fichier);
}

void SAUTER_5_LIGNES(suite::LineReader& fichier) {
    for (int i = 0; i < 5; ++i) lire_ligne(fichier);
}

int32_t DECODER_NOMBRE_UPA(std::string_view champ) { return suite::decode_upa_number(champ); }

// When turned, the extents swap and the read offsets rotate: Y takes the read X offset, and X is
// measured back from the swapped X extent. For example, ETENDUE_X 200 after the swap and DEC_Y_LU
// 30 give DEC_X 170.
void CALCUL_DECALAGE_ORIGINE(Travail& job, bool tourne) {
    if (tourne) {
        ECHANGER(job.ETENDUE_X, job.ETENDUE_Y);
        job.DEC_Y = job.DEC_X_LU;
        job.DEC_X = job.ETENDUE_X - job.DEC_Y_LU;
    } else {
        job.DEC_X = job.DEC_X_LU;
        job.DEC_Y = job.DEC_Y_LU;
    }
}

// Only type 0 moves in polar mode change. The position px,py advances by x,y, and the move is
// turned into a radius change dr and an angle in degrees, both around the DEC_OP centre. With
// compas, x becomes -dr and a the negated angle; otherwise x takes z, z becomes 0 and y becomes
// dr.
void MAJ_LIMITES_MVT(const Travail& job, bool compas, int32_t& type, double& x, double& y,
                     double& z, double& a, float& px, float& py, float& pz, float& pa) {
    if (type != 0 || !job.MODE_POLAIRE) return;
    const float x0 = px, y0 = py;
    const float x1 = suite::to_single(px + x), y1 = suite::to_single(py + y);
    const float cx0 = x0 - job.DEC_OP_X, cy0 = y0 - job.DEC_OP_Y;
    const float cx1 = x1 - job.DEC_OP_X, cy1 = y1 - job.DEC_OP_Y;
    const double dr = NORME_2D(cx1, cy1) - NORME_2D(cx0, cy0);
    const double angle = ANGLE_PT(cx0, cy0, cx1, cy1, compas);
    px = x1;
    py = y1;
    pz = suite::to_single(pz + z);
    pa = suite::to_single(pa + a);
    if (compas) {
        x = -dr;
        y = 0;
        a = -angle * 180 / PI_VB;
    } else {
        x = z;
        z = 0;
        y = dr;
        a = angle * 180 / PI_VB;
    }
}

}  // namespace ombrix
