// Stock and clamping geometry: origin offsets, part Z, clearance, duplication.
#include "ombrix/brut.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/voisins.hpp"
#include "ombrix/unites.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {
using controles::brut_param;
using controles::coche;
using controles::config_param;

// Narrows a double to the record's float fields through suite::to_single; every box read into a
// float field in this file passes through it.
float lu(double v) { return suite::to_single(v); }

// Writes the text into control "param" at the given index of the given form, the inverse of the
// box reads done with brut_param and config_param.
void montrer(controles::Source& c, const char* form, int index, const std::string& text) {
    c.set_texte(form, "param", index, text);
}

// A length as a dialog would show it and read it back: the display format's rounding.
float arrondi_affiche(double mm) { return lu(NUM(format_cote(mm)) * reglages.FACTEUR_UNITE); }
}  // namespace

// Each box is read in its own step. A box that fails leaves its field as it was, and the other
// boxes are still read. Lengths are scaled by FACTEUR_UNITE, and the Y boxes 4 and 18 are also
// multiplied by SENS_Y.
void LIRE_BRUT(controles::Source& c, const Travail& job) {
    const float f = reglages.FACTEUR_UNITE;
    suite::step([&] { reglages.BRUT_P3 = lu(NUM(brut_param(c, 3)) * f); });
    suite::step([&] { reglages.BRUT_P4 = lu(NUM(brut_param(c, 4)) * f * reglages.SENS_Y); });
    suite::step([&] { reglages.BRUT_P29 = lu(NUM(brut_param(c, 29)) * f); });
    suite::step([&] { reglages.BRUT_P18 = lu(NUM(brut_param(c, 18)) * f * reglages.SENS_Y); });
    suite::step([&] { reglages.BRUT_P10 = lu(NUM(brut_param(c, 10)) * f); });
    suite::step([&] { reglages.BRUT_P9 = lu(NUM(brut_param(c, 9)) * f); });
    // Box 21 holds the Z of whichever clamping is selected. With opt_etau 0 checked it goes to
    // MARTYR_Z, otherwise to ETAU_Z.
    suite::step([&] {
        float z = lu(NUM(brut_param(c, 21)) * f);
        (coche(c, "BRUT", "opt_etau", 0) ? reglages.MARTYR_Z : reglages.ETAU_Z) = z;
    });
    // Origin and Z_PIECE are derived from the fields just read, so this call must come after the
    // steps above.
    APPLIQUER_BRUT(c, job);
}

// Does nothing while INDEX_WEBCAM is nonzero. With recopier set, the record's values are first
// written back into boxes 3, 4, 10 and 9; box 4 is shown multiplied by SENS_Y after the display
// rounding.
void AFFICHER_BRUT(controles::Source& c, ServicesFenetre& fenetre, bool recopier) {
    if (reglages.INDEX_WEBCAM != 0) return;
    const Travail& job = fenetre.travail();
    if (recopier) {
        suite::step([&] { montrer(c, "BRUT", 3, format_cote(reglages.BRUT_P3)); });
        suite::step([&] {
            montrer(c, "BRUT", 4,
                    suite::number_text(NUM(format_cote(reglages.BRUT_P4)) * reglages.SENS_Y));
        });
        suite::step([&] { montrer(c, "BRUT", 10, format_cote(reglages.BRUT_P10)); });
        suite::step([&] { montrer(c, "BRUT", 9, format_cote(reglages.BRUT_P9)); });
    }
    APPLIQUER_BRUT(c, job);
    // Describes one origin box: its index, whether its sign is checked against Y's origin sign
    // rather than X's, and whether its shown value runs in the SENS_Y direction.
    struct Boite {
        int index;
        bool axe_y;
        bool oriente;
    };
    // A box whose sign disagrees with the origin corner's sign is negated, and the lists are asked
    // to be redone. For example, with SIGNE_OM_X -1 and box 3 showing 12, the box becomes -12. A
    // zero box is never flipped.
    for (Boite b :
         {Boite{3, false, false}, {4, true, true}, {10, false, false}, {9, true, false}}) {
        suite::step([&] {
            double v = NUM(brut_param(c, b.index));
            if (b.oriente) v *= reglages.SENS_Y;
            int32_t attendu = b.axe_y ? reglages.SIGNE_OM_Y : reglages.SIGNE_OM_X;
            if ((v < 0 && attendu == 1) || (v > 0 && attendu == -1)) {
                montrer(c, "BRUT", b.index, suite::number_text(-NUM(brut_param(c, b.index))));
                fenetre.demander(Demande::listes_a_refaire);
            }
        });
    }
    // Reads the corrected boxes back into the record, which runs APPLIQUER_BRUT once more with the
    // new signs.
    LIRE_BRUT(c, job);
}

// Z_PIECE is recomputed only in revolution mode. In machine mode it is the A axis height with
// display rounding. Otherwise, with BRUT_P24 100, HAUTEUR_AXE_A 30 and ETENDUE_Z 20, t is
// 100-30-10=60 and Z_PIECE is 100-20-60=20, the axis height less half the extent, rounded at each
// step.
void CALCUL_Z_PIECE(controles::Source& c, const Travail& job) {
    if (job.MODE_REVOL) {
        suite::step([&] {
            if (reglages.MODE_MACHINE) {
                reglages.Z_PIECE = arrondi_affiche(reglages.HAUTEUR_AXE_A);
            } else {
                float t = arrondi_affiche(double(reglages.BRUT_P24) - reglages.HAUTEUR_AXE_A -
                                          job.ETENDUE_Z / 2.0);
                reglages.Z_PIECE = arrondi_affiche(double(reglages.BRUT_P24) - job.ETENDUE_Z - t);
            }
        });
    }
    // Stores Z_PIECE in the selected clamping's Z, because APPLIQUER_BRUT reloads Z_PIECE from
    // MARTYR_Z or ETAU_Z and would otherwise undo it.
    suite::step([&] {
        (coche(c, "BRUT", "opt_etau", 0) ? reglages.MARTYR_Z : reglages.ETAU_Z) = reglages.Z_PIECE;
    });
    APPLIQUER_BRUT(c, job);
    CALCUL_Z_DEGAGEMENT(c, job);
}

// h starts from config box 62, and a from box 91 held at no less than 1, with the box rewritten to
// "1" when it is lower. For the highest clearance off machine mode, with BRUT_P24 100, CONFIG_P16
// 5, Z_PIECE 8 and ETENDUE_Z 20, the clearance is 67.
void CALCUL_Z_DEGAGEMENT(controles::Source& c, const Travail& job) {
    const double f = reglages.FACTEUR_UNITE;
    double h = 0, a = 0;
    suite::step([&] { h = NUM(config_param(c, 62)) * f; });
    suite::step([&] {
        a = NUM(config_param(c, 91)) * f;
        if (a < 1) {
            a = 1;
            montrer(c, "config", 91, "1");
        }
    });
    suite::step([&] {
        if (reglages.DEGAGER_AU_PLUS_HAUT)
            reglages.Z_DEGAGEMENT =
                reglages.MODE_MACHINE
                    ? lu(double(reglages.COURSE_Z) - 5 - reglages.Z_PIECE - job.ETENDUE_Z)
                    : lu(double(reglages.BRUT_P24) - reglages.CONFIG_P16 - reglages.Z_PIECE -
                         job.ETENDUE_Z);
        else
            reglages.Z_DEGAGEMENT = lu(NUM(config_param(c, 7)) * f);
    });
    // Off machine mode, the clearance is capped at COURSE_Z, and h is raised to at least the top
    // of the part plus the clearance.
    if (!reglages.MODE_MACHINE) {
        if (reglages.Z_DEGAGEMENT > reglages.COURSE_Z) reglages.Z_DEGAGEMENT = reglages.COURSE_Z;
        double haut = double(reglages.Z_DEGAGEMENT) + reglages.Z_PIECE + job.ETENDUE_Z;
        if (haut > h) h = haut;
        if (reglages.PALPEUR_FIXE != 0) {
            // The test leaves out the clearance; the new height includes it.
            if (double(job.ETENDUE_Z) + reglages.Z_PIECE + a + reglages.HAUTEUR_PALPEUR > h)
                h = double(reglages.Z_DEGAGEMENT) + reglages.Z_PIECE + job.ETENDUE_Z + a +
                    reglages.HAUTEUR_PALPEUR;
        } else if (reglages.HAUTEUR_PALPEUR + a > h) {
            // Without a fixed probe, h is still at least the probe height plus a.
            h = reglages.HAUTEUR_PALPEUR + a;
        }
        // Applied last in this branch, so the cap at BRUT_P24 minus CONFIG_P16 wins over every
        // raise above.
        if (double(reglages.BRUT_P24) - reglages.CONFIG_P16 < h)
            h = double(reglages.BRUT_P24) - reglages.CONFIG_P16;
    } else {
        // Without "inv. Z" the settings hold the Z "+" travel of a floating origin at 0,
        // whatever its box says: that 0 is no travel, and does not bound the clearance.
        // Taken as one, the clearance would be the box's after "Poursuivre" and 0 after
        // any read of the same settings (a cancelled dialog, the next start).
        bool sans_course = false;
        suite::step([&] {
            sans_course = reglages.LIMITE_Z_PLUS == 0 && !coche(c, "config", "Opt_INV_xyz");
        });
        // A floating origin caps the clearance at the Z "+" travel unless that travel is the
        // meaningless 0 described above.
        if (!sans_course && reglages.Z_DEGAGEMENT > reglages.LIMITE_Z_PLUS)
            reglages.Z_DEGAGEMENT = reglages.LIMITE_Z_PLUS;
        if (reglages.Z_DEGAGEMENT + a > h) h = reglages.Z_DEGAGEMENT + a;
        // This cap comes before the fixed-probe raise, so a fixed probe can leave h above
        // LIMITE_Z_PLUS.
        if (h > reglages.LIMITE_Z_PLUS) h = reglages.LIMITE_Z_PLUS;
        if (reglages.PALPEUR_FIXE != 0 && reglages.HAUTEUR_PALPEUR + reglages.CONFIG_P16 + a > h)
            h = reglages.HAUTEUR_PALPEUR + reglages.CONFIG_P16 + a;
    }
    // h goes back to box 62 in display units, except in lathe mode.
    if (!job.MODE_TOUR) suite::step([&] { montrer(c, "config", 62, format_decimales(h / f)); });
    suite::step([&] {
        // Z_FIN is lowered to the room below the part, BRUT_P24 - (Z_PIECE + CONFIG_P16 +
        // ETENDUE_Z). This applies only without inverted axes and off machine mode.
        if (!coche(c, "config", "Opt_INV_xyz") && !reglages.MODE_MACHINE) {
            double bas = double(reglages.BRUT_P24) -
                         (double(reglages.Z_PIECE) + reglages.CONFIG_P16 + job.ETENDUE_Z);
            if (bas < reglages.Z_FIN) reglages.Z_FIN = lu(bas);
        }
    });
    // Applied after the lowering above, so a negative room ends at 0.
    if (reglages.Z_FIN < 0) reglages.Z_FIN = 0;
    // Zeroed only after h has been computed, so h still accounts for the clearance in CUT3D and
    // lathe modes.
    if (job.MODE_CUT3D || job.MODE_TOUR) reglages.Z_DEGAGEMENT = 0;
    // Keeps CONFIG_P14 between the clearance and BRUT_P24. When the clearance exceeds BRUT_P24,
    // the second test wins.
    if (reglages.CONFIG_P14 < reglages.Z_DEGAGEMENT) reglages.CONFIG_P14 = reglages.Z_DEGAGEMENT;
    if (reglages.CONFIG_P14 > reglages.BRUT_P24) reglages.CONFIG_P14 = reglages.BRUT_P24;
    // Clamped in order: at most half the clearance, at least 0, at most 3. With a clearance of 10
    // and a box of 4, the value stays 4 and then becomes 3.
    suite::step([&] {
        reglages.APPROCHE_DZ = lu(NUM(config_param(c, 54)));
        if (reglages.APPROCHE_DZ > reglages.Z_DEGAGEMENT / 2)
            reglages.APPROCHE_DZ = reglages.Z_DEGAGEMENT / 2;
        if (reglages.APPROCHE_DZ < 0) reglages.APPROCHE_DZ = 0;
        if (reglages.APPROCHE_DZ > 3) reglages.APPROCHE_DZ = 3;
    });
    // Held at no less than 30 and no more than VITESSE_MAXI. If VITESSE_MAXI is below 30, the
    // maximum wins.
    suite::step([&] {
        reglages.APPROCHE_V = lu(NUM(config_param(c, 53)));
        if (reglages.APPROCHE_V < 30) reglages.APPROCHE_V = 30;
        if (reglages.APPROCHE_V > reglages.VITESSE_MAXI)
            reglages.APPROCHE_V = reglages.VITESSE_MAXI;
    });
}

// Returns a default Duplication when config option 2 is unchecked. Counts are floored and kept at
// no less than 1, so 2.7 gives 2 and 0 gives 1.
Duplication duplication(controles::Source& c) {
    Duplication d;
    if (!controles::config_opt(c, 2)) return d;
    // Counts are 16-bit: a count beyond that fails its step and one copy remains.
    suite::step(
        [&] { d.nx = std::max<int16_t>(1, suite::to_int16(std::floor(NUM(config_param(c, 0))))); });
    suite::step(
        [&] { d.ny = std::max<int16_t>(1, suite::to_int16(std::floor(NUM(config_param(c, 1))))); });
    suite::step([&] { d.dx = lu(NUM(config_param(c, 2))); });
    suite::step([&] { d.dy = lu(NUM(config_param(c, 3))); });
    return d;
}

void LIRE_DUPLICATION(controles::Source& c) {
    // One copy when the dialog's boxes cannot be read at all.
    reglages.DUP_NX = reglages.DUP_NY = 1;
    reglages.DUP_DX = reglages.DUP_DY = 0;
    const Duplication d = duplication(c);
    reglages.DUP_NX = d.nx, reglages.DUP_NY = d.ny;
    reglages.DUP_DX = d.dx, reglages.DUP_DY = d.dy;
}

// n passes a float through its single-precision text and back, so the record holds exactly the
// value its text shows.
void APPLIQUER_BRUT(controles::Source& c, const Travail& job) {
    auto n = [](float v) { return static_cast<float>(NUM(suite::single_text(v))); };
    suite::step([&] {
        // With opt_etau 0 checked, the origin comes from BRUT_P29/BRUT_P18 in revolution mode or
        // with ORIGINE_MARTYR_ALT set, and from BRUT_P3/BRUT_P4 otherwise. Without it, the origin
        // comes from BRUT_P10/BRUT_P9 and Z from ETAU_Z.
        if (controles::coche(c, "BRUT", "opt_etau", 0)) {
            if (job.MODE_REVOL || reglages.ORIGINE_MARTYR_ALT) {
                reglages.ORIGINE_X = n(reglages.BRUT_P29);
                reglages.ORIGINE_Y = n(reglages.BRUT_P18);
            } else {
                reglages.ORIGINE_X = n(reglages.BRUT_P3);
                reglages.ORIGINE_Y = n(reglages.BRUT_P4);
            }
            reglages.Z_PIECE = n(reglages.MARTYR_Z);
        } else {
            reglages.ORIGINE_X = n(reglages.BRUT_P10);
            reglages.ORIGINE_Y = n(reglages.BRUT_P9);
            reglages.Z_PIECE = n(reglages.ETAU_Z);
        }
    });
    // Both overrides follow the step, so lathe mode and machine mode win over the chosen clamping.
    if (job.MODE_TOUR) reglages.Z_PIECE = 0;
    if (reglages.MODE_MACHINE != 0) reglages.ORIGINE_X = reglages.ORIGINE_Y = 0;
    // posom 0 gives +1 on both axes, 1 gives X -1 and Y +1, 2 gives -1 on both, and 3 gives X +1
    // and Y -1.
    auto om = [&](int k) { return controles::coche(c, "config", "posom", k); };
    reglages.SIGNE_OM_X = (om(0) || om(3)) ? 1 : -1;
    reglages.SIGNE_OM_Y = (om(0) || om(1)) ? 1 : -1;
    // Box 23 shows BRUT_P24 less the extent and Z_PIECE. For example, 100 - 20 - 8 gives 72.
    c.set_texte("BRUT", "param", 24, FORMAT_COTE(reglages.BRUT_P24));
    c.set_texte("BRUT", "param", 23,
                FORMAT_COTE(double(reglages.BRUT_P24) - job.ETENDUE_Z - reglages.Z_PIECE));
    reglages.DECALAGE_Z_APPLIQUE = reglages.DECALAGE_Z_ACTIF ? reglages.DECALAGE_Z_REGLE : 0;
    // The start-up probe height holds only until the stock is known.
    reglages.HAUTEUR_PALPEUR = 0;
}

// Parses the text as a numerator before '/' and a denominator up to '|' or the end. With "3/4|2"
// the power is 2^(2-1)=2. With "3/4" the last character is the denominator's, so the power is
// 2^(4-1)=8.
void DECODER_RAPPORT(controles::Source& c) {
    const std::string t = controles::texte(c, "lptav", "persoTXT3");
    std::size_t p = t.find('/');
    if (p != std::string::npos) {
        reglages.RAPPORT_NUMERATEUR = t.substr(0, p);
        std::string d = t.substr(p + 1);
        std::size_t b = d.find('|');
        if (b != std::string::npos) d = d.substr(0, b);
        reglages.RAPPORT_DENOMINATEUR = d;
        double puissance = std::pow(2.0, suite::val(t.substr(t.size() - 1)) - 1);
        // A power that does not fit leaves the last one.
        try {
            reglages.RAPPORT_PUISSANCE = suite::to_int16(puissance);
        } catch (const std::exception&) {}
    } else {
        // Without '/', only the numerator changes; the denominator and the power keep their last
        // values.
        reglages.RAPPORT_NUMERATEUR = SANS_BLANCS(t);
    }
}

// A redraw is always requested. Only in lathe mode with appliquer set are the first clamping
// option and a view just above minus half of PI_VB in elevation selected.
void VUE_TOUR(controles::Source& c, const Travail& job, bool appliquer, Camera& camera) {
    suite::host().request_redraw();
    if (job.MODE_TOUR && appliquer) {
        c.set_valeur("BRUT", "opt_etau", 0, -1);
        c.set_valeur("BRUT", "opt_etau", 1, 0);
        camera.VUE_ELEVATION = static_cast<float>(-PI_VB / 2 + 0.001);
        camera.VUE_AZIMUT = static_cast<float>(PI_VB / 2);
    }
}

}  // namespace ombrix
