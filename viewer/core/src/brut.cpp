// Stock and clamping geometry: origin offsets, part Z, clearance, duplication.
#include "ombrix/brut.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "ombrix/controles.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/voisins.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {
using controles::brut_param;
using controles::coche;
using controles::config_param;

float lu(double v) { return suite::to_single(v); }

void montrer(const char* form, int index, const std::string& text) {
    controles::source().set_texte(form, "param", index, text);
}

// A length as a dialog would show it and read it back: the display format's rounding.
float arrondi_affiche(double mm) { return lu(NUM(format_cote(mm)) * FACTEUR_UNITE); }
}  // namespace

void LIRE_BRUT(const Travail& job) {
    const float f = FACTEUR_UNITE;
    suite::step([&] { BRUT_P3 = lu(NUM(brut_param(3)) * f); });
    suite::step([&] { BRUT_P4 = lu(NUM(brut_param(4)) * f * SENS_Y); });
    suite::step([&] { BRUT_P29 = lu(NUM(brut_param(29)) * f); });
    suite::step([&] { BRUT_P18 = lu(NUM(brut_param(18)) * f * SENS_Y); });
    suite::step([&] { BRUT_P10 = lu(NUM(brut_param(10)) * f); });
    suite::step([&] { BRUT_P9 = lu(NUM(brut_param(9)) * f); });
    suite::step([&] {
        float z = lu(NUM(brut_param(21)) * f);
        (coche("BRUT", "opt_etau", 0) ? MARTYR_Z : ETAU_Z) = z;
    });
    etape_brut().appliquer_brut(job);
}

void AFFICHER_BRUT(const Travail& job, bool recopier) {
    if (INDEX_WEBCAM != 0) return;
    if (recopier) {
        suite::step([] { montrer("BRUT", 3, format_cote(BRUT_P3)); });
        suite::step(
            [] { montrer("BRUT", 4, suite::number_text(NUM(format_cote(BRUT_P4)) * SENS_Y)); });
        suite::step([] { montrer("BRUT", 10, format_cote(BRUT_P10)); });
        suite::step([] { montrer("BRUT", 9, format_cote(BRUT_P9)); });
    }
    etape_brut().appliquer_brut(job);
    struct Boite {
        int index;
        bool axe_y;
        bool oriente;
    };
    for (Boite b :
         {Boite{3, false, false}, {4, true, true}, {10, false, false}, {9, true, false}}) {
        suite::step([&] {
            double v = NUM(brut_param(b.index));
            if (b.oriente) v *= SENS_Y;
            int32_t attendu = b.axe_y ? SIGNE_OM_Y : SIGNE_OM_X;
            if ((v < 0 && attendu == 1) || (v > 0 && attendu == -1)) {
                montrer("BRUT", b.index, suite::number_text(-NUM(brut_param(b.index))));
                REDESSIN_DEMANDE = -1;
            }
        });
    }
    LIRE_BRUT(job);
}

void CALCUL_Z_PIECE(const Travail& job) {
    if (job.MODE_REVOL) {
        suite::step([&] {
            if (MODE_MACHINE) {
                Z_PIECE = arrondi_affiche(HAUTEUR_AXE_A);
            } else {
                float t = arrondi_affiche(double(BRUT_P24) - HAUTEUR_AXE_A - job.ETENDUE_Z / 2.0);
                Z_PIECE = arrondi_affiche(double(BRUT_P24) - job.ETENDUE_Z - t);
            }
        });
    }
    suite::step([] { (coche("BRUT", "opt_etau", 0) ? MARTYR_Z : ETAU_Z) = Z_PIECE; });
    etape_brut().appliquer_brut(job);
    CALCUL_Z_DEGAGEMENT(job);
}

void CALCUL_Z_DEGAGEMENT(const Travail& job) {
    const double f = FACTEUR_UNITE;
    double h = 0, a = 0;
    suite::step([&] { h = NUM(config_param(62)) * f; });
    suite::step([&] {
        a = NUM(config_param(91)) * f;
        if (a < 1) {
            a = 1;
            montrer("config", 91, "1");
        }
    });
    suite::step([&] {
        if (DEGAGER_AU_PLUS_HAUT)
            Z_DEGAGEMENT = MODE_MACHINE
                               ? lu(double(COURSE_Z) - 5 - Z_PIECE - job.ETENDUE_Z)
                               : lu(double(BRUT_P24) - CONFIG_P16 - Z_PIECE - job.ETENDUE_Z);
        else
            Z_DEGAGEMENT = lu(NUM(config_param(7)) * f);
    });
    if (!MODE_MACHINE) {
        if (Z_DEGAGEMENT > COURSE_Z) Z_DEGAGEMENT = COURSE_Z;
        double haut = double(Z_DEGAGEMENT) + Z_PIECE + job.ETENDUE_Z;
        if (haut > h) h = haut;
        if (PALPEUR_FIXE != 0) {
            // The test leaves out the clearance; the new height includes it.
            if (double(job.ETENDUE_Z) + Z_PIECE + a + HAUTEUR_PALPEUR > h)
                h = double(Z_DEGAGEMENT) + Z_PIECE + job.ETENDUE_Z + a + HAUTEUR_PALPEUR;
        } else if (HAUTEUR_PALPEUR + a > h) {
            h = HAUTEUR_PALPEUR + a;
        }
        if (double(BRUT_P24) - CONFIG_P16 < h) h = double(BRUT_P24) - CONFIG_P16;
    } else {
        // Without "inv. Z" the settings hold the Z "+" travel of a floating origin at 0,
        // whatever its box says: that 0 is no travel, and does not bound the clearance.
        // Taken as one, the clearance would be the box's after "Poursuivre" and 0 after
        // any read of the same settings (a cancelled dialog, the next start).
        bool sans_course = false;
        suite::step([&] { sans_course = LIMITE_Z_PLUS == 0 && !coche("config", "Opt_INV_xyz"); });
        if (!sans_course && Z_DEGAGEMENT > LIMITE_Z_PLUS) Z_DEGAGEMENT = LIMITE_Z_PLUS;
        if (Z_DEGAGEMENT + a > h) h = Z_DEGAGEMENT + a;
        if (h > LIMITE_Z_PLUS) h = LIMITE_Z_PLUS;
        if (PALPEUR_FIXE != 0 && HAUTEUR_PALPEUR + CONFIG_P16 + a > h)
            h = HAUTEUR_PALPEUR + CONFIG_P16 + a;
    }
    if (!job.MODE_TOUR) suite::step([&] { montrer("config", 62, format_decimales(h / f)); });
    suite::step([&] {
        if (!coche("config", "Opt_INV_xyz") && !MODE_MACHINE) {
            double bas = double(BRUT_P24) - (double(Z_PIECE) + CONFIG_P16 + job.ETENDUE_Z);
            if (bas < Z_FIN) Z_FIN = lu(bas);
        }
    });
    if (Z_FIN < 0) Z_FIN = 0;
    if (job.MODE_CUT3D || job.MODE_TOUR) Z_DEGAGEMENT = 0;
    if (CONFIG_P14 < Z_DEGAGEMENT) CONFIG_P14 = Z_DEGAGEMENT;
    if (CONFIG_P14 > BRUT_P24) CONFIG_P14 = BRUT_P24;
    suite::step([] {
        APPROCHE_DZ = lu(NUM(config_param(54)));
        if (APPROCHE_DZ > Z_DEGAGEMENT / 2) APPROCHE_DZ = Z_DEGAGEMENT / 2;
        if (APPROCHE_DZ < 0) APPROCHE_DZ = 0;
        if (APPROCHE_DZ > 3) APPROCHE_DZ = 3;
    });
    suite::step([] {
        APPROCHE_V = lu(NUM(config_param(53)));
        if (APPROCHE_V < 30) APPROCHE_V = 30;
        if (APPROCHE_V > VITESSE_MAXI) APPROCHE_V = VITESSE_MAXI;
    });
}

void LIRE_DUPLICATION() {
    DUP_NX = DUP_NY = 1;
    DUP_DX = DUP_DY = 0;
    if (!controles::config_opt(2)) return;
    // Counts are 16-bit: a count beyond that fails its step and one copy remains.
    suite::step(
        [] { DUP_NX = std::max<int16_t>(1, suite::to_int16(std::floor(NUM(config_param(0))))); });
    suite::step(
        [] { DUP_NY = std::max<int16_t>(1, suite::to_int16(std::floor(NUM(config_param(1))))); });
    suite::step([] { DUP_DX = lu(NUM(config_param(2))); });
    suite::step([] { DUP_DY = lu(NUM(config_param(3))); });
}

void APPLIQUER_BRUT(const Travail& job) {
    auto n = [](float v) { return static_cast<float>(NUM(suite::single_text(v))); };
    suite::step([&] {
        if (controles::coche("BRUT", "opt_etau", 0)) {
            if (job.MODE_REVOL || ORIGINE_MARTYR_ALT) {
                ORIGINE_X = n(BRUT_P29);
                ORIGINE_Y = n(BRUT_P18);
            } else {
                ORIGINE_X = n(BRUT_P3);
                ORIGINE_Y = n(BRUT_P4);
            }
            Z_PIECE = n(MARTYR_Z);
        } else {
            ORIGINE_X = n(BRUT_P10);
            ORIGINE_Y = n(BRUT_P9);
            Z_PIECE = n(ETAU_Z);
        }
    });
    if (job.MODE_TOUR) Z_PIECE = 0;
    if (MODE_MACHINE != 0) ORIGINE_X = ORIGINE_Y = 0;
    auto om = [](int k) { return controles::coche("config", "posom", k); };
    SIGNE_OM_X = (om(0) || om(3)) ? 1 : -1;
    SIGNE_OM_Y = (om(0) || om(1)) ? 1 : -1;
    controles::source().set_texte("BRUT", "param", 24, FORMAT_COTE(BRUT_P24));
    controles::source().set_texte("BRUT", "param", 23,
                                  FORMAT_COTE(double(BRUT_P24) - job.ETENDUE_Z - Z_PIECE));
    DECALAGE_Z_APPLIQUE = DECALAGE_Z_ACTIF ? DECALAGE_Z_REGLE : 0;
    // The start-up probe height holds only until the stock is known.
    HAUTEUR_PALPEUR = 0;
}

void DECODER_RAPPORT() {
    const std::string t = controles::texte("lptav", "persoTXT3");
    std::size_t p = t.find('/');
    if (p != std::string::npos) {
        RAPPORT_NUMERATEUR = t.substr(0, p);
        std::string d = t.substr(p + 1);
        std::size_t b = d.find('|');
        if (b != std::string::npos) d = d.substr(0, b);
        RAPPORT_DENOMINATEUR = d;
        double puissance = std::pow(2.0, suite::val(t.substr(t.size() - 1)) - 1);
        // A power that does not fit leaves the last one.
        try {
            RAPPORT_PUISSANCE = suite::to_int16(puissance);
        } catch (const std::exception&) {}
    } else {
        RAPPORT_NUMERATEUR = SANS_BLANCS(t);
    }
}

void VUE_TOUR(const Travail& job, bool appliquer) {
    suite::host().request_redraw();
    if (job.MODE_TOUR && appliquer) {
        controles::source().set_valeur("BRUT", "opt_etau", 0, -1);
        controles::source().set_valeur("BRUT", "opt_etau", 1, 0);
        VUE_ELEVATION = static_cast<float>(-PI_VB / 2 + 0.001);
        VUE_AZIMUT = static_cast<float>(PI_VB / 2);
    }
}

}  // namespace ombrix
