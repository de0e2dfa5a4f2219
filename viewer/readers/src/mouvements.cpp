// The move list and tool table that every reader fills and every view reads.
#include "ombrix/mouvements.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecture_upa.hpp"
#include "suite/guard.hpp"

namespace ombrix {

namespace detail {

// Raises the capacity by kMvtPas only while the new NB_MVT_MAX stays within kMvtPlafond; past that
// it clears continuer and leaves the arrays as they are, which stocker_mvt reads as "list full".
void agrandir_mvt(Travail& job, bool& continuer) {
    if (job.NB_MVT_MAX + kMvtPas <= kMvtPlafond) {
        job.NB_MVT_MAX += kMvtPas;
        suite::step([&] { REDIM_MVT(job); });
    } else {
        continuer = false;
    }
}

// MAJ_LIMITES_MVT works on doubles and may rewrite the move's deltas and the current position in
// place, so the float deltas are widened, passed through it and narrowed back into the move.
void limites_polaires_mvt(const Travail& job, Mouvement& m, PositionCourante& pos) {
    suite::step([&] {
        double x = m.dX, y = m.dY, z = m.dZ, a = m.dA;
        MAJ_LIMITES_MVT(job, pos.compas, m.type, x, y, z, a, pos.x, pos.y, pos.v3, pos.v4);
        m.dX = static_cast<float>(x);
        m.dY = static_cast<float>(y);
        m.dZ = static_cast<float>(z);
        m.dA = static_cast<float>(a);
    });
}

}  // namespace detail

// Every growth and reset goes through here, so NB_MVT_MAX must be set before calling.
void REDIM_MVT(Travail& job) { job.MVT.redim_preserve(job.NB_MVT_MAX); }

bool stocker_mvt(Travail& job, bool& continuer, Mouvement m, PositionCourante& pos) {
    // Once the list is full, further moves are neither stored nor counted, so that
    // NB_MVT never points past what the arrays hold.
    if (!continuer) return false;
    // AJOUTER_MVT may itself clear continuer when it cannot store the move, so the flag is checked
    // again before the move is counted.
    AJOUTER_MVT(job, continuer, m, pos);
    if (!continuer) return false;
    ++job.NB_MVT_LU;
    amincir_mouvements(job);
    return true;
}

// Acts only when the count equals kMvtSeuilAmincir exactly and the arrays hold that many moves;
// replier_paires returns the new count. Because the test is on equality, stocker_mvt calls it
// after every stored move.
void amincir_mouvements(Travail& job) {
    if (job.NB_MVT != kMvtSeuilAmincir) return;
    if (!job.MVT.tient(job.NB_MVT)) return;
    job.NB_MVT = job.MVT.replier_paires(job.NB_MVT);
}

// NB_MVT_MAX goes back to one step before REDIM_MVT, because the resize reads it.
void vider_mouvements(Travail& job) {
    job.NB_MVT_MAX = kMvtPas;
    suite::step([&] { REDIM_MVT(job); });
    job.NB_MVT = 0;
}

void reserver_mouvements(Travail& job, int64_t nombre) {
    // Any request is clamped to kMvtPas..kMvtPlafond and then given one more slot: 0 or a negative
    // count reserves kMvtPas + 1, and a huge count reserves kMvtPlafond + 1.
    const auto n = std::size_t(std::clamp<int64_t>(nombre, kMvtPas, kMvtPlafond) + 1);
    suite::step([&job, n] { job.MVT.reserver(n); });
}

// ---- Tool table.

namespace {
// Exact, case-sensitive match on the first word of a tool description; any other word, including
// an empty one, gives 'f'.
char lettre_du_mot(const std::string& mot) {
    if (mot == "couteau") return 'm';
    if (mot == "boule") return 'b';
    if (mot == "pointe") return 'g';
    if (mot == "javelot") return 'j';
    if (mot == "laser") return 'l';
    if (mot == "plasma") return 'p';
    return 'f';  // foret, fraise, détourage, cutter and any other word
}
}  // namespace

// Returns 0 when the table is full or the count is negative, otherwise the new 1-based row with
// every field cleared. Only OUTIL_NUM is grown here, to kOutilsCapacite.
int16_t nouvelle_ligne_outil(Travail& job) {
    if (job.NB_OUTILS >= kOutilsCapacite || job.NB_OUTILS < 0) return 0;
    if (job.OUTIL_NUM.ubound() < kOutilsCapacite) job.OUTIL_NUM.redim_preserve(kOutilsCapacite);
    ++job.NB_OUTILS;
    const int16_t n = job.NB_OUTILS;
    job.OUTIL_LETTRE(n).clear();
    job.OUTIL_DIAMETRE(n) = 0;
    job.OUTIL_DEMI_ANGLE(n) = 0;
    job.OUTIL_NUM(n) = 0;
    job.OUTIL_TOUR_Y(n) = 0;
    job.OUTIL_TOUR_Z(n) = 0;
    job.OUTIL_TOUR_AVANCE(n) = 0;
    job.OUTIL_TOUR_CYCLE(n) = 0;
    return n;
}

// code, taille and angle are references because the engraving option rewrites them. Code -1 only
// forgets the previous tool. In plain mode a row is added on any change of code, size or angle;
// ISO mode skips the 9-row and letter tests. Forced or turning mode also adds on a repeated 77,
// which needs no letter. Example: plain mode with the same three values as last time adds nothing.
void AJOUTER_OUTIL(Travail& job, int16_t& code, int32_t& taille, int32_t& angle,
                   int32_t /*indexMouvement*/, bool forcer) {
    if (code == -1) {
        job.outil_precedent = {};
        return;
    }
    const bool change = taille != job.outil_precedent.taille || code != job.outil_precedent.code ||
                        angle != job.outil_precedent.angle;
    const bool suite77 = code == 77 && job.outil_precedent.code == 77;
    bool ajouter;
    if (!forcer && !job.MODE_TOUR)
        ajouter = change && (job.MODE_ISO || (!job.LETTRE_OUTIL.empty() && job.NB_OUTILS < 9));
    else
        ajouter = (forcer || change || suite77) && job.NB_OUTILS < 9 &&
                  (!job.LETTRE_OUTIL.empty() || suite77);

    if (ajouter) {
        const int16_t n = nouvelle_ligne_outil(job);
        if (n > 0) {
            // Option 3 turns the tool into code 18 with a doubled angle and size 200 (2.0 below),
            // and resets the option so it applies to one tool only.
            if (job.OPTION_GRAVURE == 3) {
                code = 18;
                angle *= 2;
                taille = 200;
                job.OPTION_GRAVURE = 0;
                job.LETTRE_OUTIL = "g";
            }
            // Here taille indexes the description and diameter tables. For "pointe" the table
            // value is a full angle in degrees, halved into radians: 90 gives π/4. If reading the
            // word fails, mot stays empty and the letter is 'f'.
            if (code == 35) {
                // A tool given by its number: its description names the shape.
                std::string mot;
                suite::step([&] { mot = PREMIER_MOT(job.DESC_OUTIL(taille)); });
                job.LETTRE_OUTIL = std::string(1, lettre_du_mot(mot));
                job.OUTIL_LETTRE(n) = job.LETTRE_OUTIL;
                suite::step([&] {
                    if (mot == "pointe") {
                        job.OUTIL_DIAMETRE(n) = 3.0f;
                        job.OUTIL_DEMI_ANGLE(n) =
                            static_cast<float>(job.DIAM_OUTIL_TABLE(taille) * PI_VB / 180 / 2);
                    } else {
                        job.OUTIL_DIAMETRE(n) = job.DIAM_OUTIL_TABLE(taille);
                        job.OUTIL_DEMI_ANGLE(n) = 0;
                    }
                });
            } else {
                // Size is in hundredths and angle a full angle in degrees: 600 and 60 give
                // diameter 6.0 and half-angle π/6.
                job.OUTIL_DIAMETRE(n) = static_cast<float>(taille / 100.0);
                job.OUTIL_LETTRE(n) = job.LETTRE_OUTIL;
                job.OUTIL_DEMI_ANGLE(n) = static_cast<float>(angle * PI_VB / 180 / 2);
            }
            // Stores the values after any rewrite, so the next call compares against what was
            // recorded.
            job.outil_precedent = {code, taille, angle};
            if (n == 1) {
                job.TYPE_PREMIER_OUTIL = code;
                job.DIAM_OUTIL = static_cast<float>(taille / 100.0);
                job.DIAM_OUTIL_2 = job.DIAM_OUTIL;
            }
        }
    }
    // A 77 is remembered even when no row was added, so two 77s in a row are seen as a repeat.
    if (code == 77) job.outil_precedent.code = 77;
}

// Unknown codes leave the current letter unchanged.
void CODE_OUTIL(Travail& job, int32_t code) {
    switch (code) {
        case 10: job.LETTRE_OUTIL = "m"; break;
        case 11:
            job.LETTRE_OUTIL = "b";
            job.DRAPEAU_BOULE_GRAVURE = -1;
            break;
        case 18:
            job.LETTRE_OUTIL = "g";
            job.DRAPEAU_BOULE_GRAVURE = -1;
            break;
        case 19: job.LETTRE_OUTIL = "d"; break;
        case 20: job.LETTRE_OUTIL = "i"; break;
        case 21: job.LETTRE_OUTIL = "f"; break;
        case 22: job.LETTRE_OUTIL = "j"; break;
        case 23: job.LETTRE_OUTIL = "c"; break;
        case 24: job.LETTRE_OUTIL = "l"; break;
        case 26: job.LETTRE_OUTIL = "p"; break;
        default: break;
    }
}

}  // namespace ombrix
