// Settings file lines 439 to 515.
#include <algorithm>
#include <cmath>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/palette.hpp"
#include "ombrix/reglages_champs.hpp"
#include "ombrix/reglages_lignes_311_581.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix::lignes_reglages {

// All six axes get a speed cursor of 475 and a speed of VITESSE_MAXI / 20. For example, 3000 gives
// 150. The interface speed is then chosen. If SELAX 0 is checked, it is axis 0's speed. Otherwise
// it starts at VITESSE_MAXI and drops to the smallest speed of axes 1 to nax. Axis 0 is not part
// of that minimum.
void vitesses_par_defaut(Champs& c) {
    for (std::size_t i = 0; i < 6; ++i) {
        reglages.CURSEUR_VITESSE_AXE[i] = 475;
        suite::step(
            [&] { reglages.VITESSE_AXE[i] = suite::to_int32(reglages.VITESSE_MAXI / 20.0); });
    }
    suite::step([&] {
        if (c.lire_nombre(lpt("SELAX", 0)) != 0) {
            reglages.VITESSE_INTERFACE = reglages.VITESSE_AXE[0];
            return;
        }
        reglages.VITESSE_INTERFACE = suite::to_int32(reglages.VITESSE_MAXI);
        int nax = 3;
        // nax keeps 3 when the l_nax read does not complete.
        suite::step([&] { nax = int(c.lire_nombre(lpt("l_nax"))); });
        // With nax = 2 and every axis at 150, the interface speed goes from VITESSE_MAXI down to
        // 150.
        for (int i = 1; i <= 5; ++i)
            if (i <= nax && reglages.VITESSE_AXE[std::size_t(i)] < reglages.VITESSE_INTERFACE)
                reglages.VITESSE_INTERFACE = reglages.VITESSE_AXE[std::size_t(i)];
    });
    // The ramp picture spans 1.2 times the maximum speed, 0 at its bottom edge.
    suite::step([&] {
        c.ecrire_nombre(ctl("lptav", "ima2", -1, Prop::EchelleHaut), 1.2 * reglages.VITESSE_MAXI);
        c.ecrire_nombre(ctl("lptav", "ima2", -1, Prop::EchelleHauteur),
                        -1.2 * reglages.VITESSE_MAXI);
    });
}

namespace {

// A control of the BRUT form.
Champ brut(const char* ctrl, int i = -1) { return ctl("BRUT", ctrl, i); }

// A Boolean check box with its default.
Ligne opt(int n, Champ c, const char* d) { return avec_defaut(drapeau(n, c, false), d); }
// A texte_num row with its default.
Ligne num(int n, Champ c, const char* d) { return avec_defaut(texte_num(n, c), d); }

// A Single that the reader sets to 0 whatever the line holds.
Ligne toujours_zero(int n, float* v) {
    // Writing still sends *v. Reading ignores the text, and apres sets *v to 0.
    Ligne l = simple_num(n, v);
    l.lu = Lu::Ignore;
    l.apres = [v](FichierReglages&, const std::string&) { *v = 0; };
    return l;
}

// A whole number clamped after its conversion, as a step of its own.
Ligne borne(int n, int16_t* v, const char* d, int16_t bas, int16_t haut) {
    Ligne l = avec_defaut(integer_val(n, v), d);
    l.apres = [v, bas, haut](FichierReglages&, const std::string&) {
        *v = std::clamp(*v, bas, haut);
    };
    return l;
}

// Line 483: the front-panel colour. Beyond the end of the file it keeps its value and
// the design defaults are due; in every case the colour button shows it.
Ligne couleur_facade() {
    Ligne l = long_val(483, &reglages.COULEUR_FACADE);
    l.lu = Lu::Hook;
    l.lire = [](FichierReglages& f, const std::string& s) {
        // Once design_par_defaut is set, the text is not read into COULEUR_FACADE.
        if (!f.design_par_defaut) reglages.COULEUR_FACADE = lire_val_long(s);
    };
    l.si_manquante = [](FichierReglages& f) { f.design_par_defaut = true; };
    l.apres = [](FichierReglages& f, const std::string&) {
        f.formes().ecrire_nombre(cfg("bt_fond", 3), reglages.COULEUR_FACADE);
    };
    // The default text is produced by a function, from RVB_BORNE(220, 230, 230) turned into a
    // string.
    return avec_defaut(l, [] { return std::to_string(RVB_BORNE(220, 230, 230)); });
}

// A font button's property.
Ligne police_taille(int n, const char* b, const char* d) {
    // The size is read as NumSingle and written as a Single.
    Ligne l = nombre_ctl(n, cfg(b, -1, Prop::PoliceTaille), Lu::NumSingle);
    l.ecrit = Ecrit::Single;
    return avec_defaut(l, d);
}
Ligne police_gras(int n, const char* b, const char* d) {
    return opt(n, cfg(b, -1, Prop::PoliceGras), d);
}
Ligne police_nom(int n, const char* b, const char* d) {
    return avec_defaut(texte(n, cfg(b, -1, Prop::PoliceNom)), d);
}

}  // namespace

void lignes_439_515(std::vector<Ligne>& t) {
    t.push_back(drapeau(439, cfg("OPT_AFTER"), false));  // no default: line 438's text
    t.push_back(num(440, cfg_t("param", 71), ""));
    t.push_back(num(441, cfg_t("param", 72), ""));
    t.push_back(toujours_zero(442, &reglages.BRUT_P34));
    t.push_back(toujours_zero(443, &reglages.BRUT_P33));
    t.push_back(drapeau(444, brut("OPT_CONSIGNE"), false));  // no default: line 443's text
    t.push_back(opt(445, cfg("OPT", 72), "0"));
    t.push_back(avec_defaut(texte(446, lpt_t("OUT_LASER", 1)), "0"));
    for (int i = 0; i <= 6; ++i)
        t.push_back(avec_defaut(texte(447 + i, cfg_t("MACRO_RUN", i)), ""));
    t.push_back(drapeau(454, lpt("opt_bp1", 1)));  // no default: line 453's text
    t.push_back(ignoree(455));
    t.push_back(num(456, cfg_t("param", 73), "0"));
    t.push_back(num(457, cfg_t("param", 74), ""));
    t.push_back(opt(458, lpt("OPT_IL"), "0"));
    t.push_back(num(459, lpt_t("param", 14), "50"));
    t.push_back(num(460, lpt_t("param", 13), "1"));
    {
        // A standard check box: 0 clear, 1 checked, 2 grey.
        Ligne l = nombre_ctl(461, brut("OPT_SAVE_AUTO"), Lu::ValInteger);
        l.ecrit = Ecrit::Integer;
        t.push_back(avec_defaut(l, ""));
    }
    t.push_back(opt(462, cfg("OPT", 73), "0"));
    t.push_back(avec_defaut(liste_ou(463, lpt("lst_opt_bp3")), "0"));
    t.push_back(borne(464, &reglages.TAUX_POURCENT, "100", 50, 150));
    t.push_back(opt(465, cfg("OPT", 74), "0"));
    {
        Ligne l = avec_defaut(litteral(466, "REM CTRL RMP"), "-1");
        l.si_manquante = [](FichierReglages& f) { vitesses_par_defaut(f.formes()); };
        t.push_back(l);
    }
    t.push_back(opt(467, cfg("OPT", 75), "-1"));
    t.push_back(opt(468, cfg("OPT", 76), "0"));
    t.push_back(num(469, cfg_t("param", 75), "2"));
    t.push_back(opt(470, cfg("OPT", 77), "0"));
    t.push_back(opt(471, lpt("OPT_PALIER"), "0"));
    t.push_back(avec_defaut(texte_net(472, cfg_t("param", 76)), ""));
    t.push_back(num(473, cfg_t("param", 77), "70"));
    t.push_back(opt(474, cfg("OPT", 78), "-1"));
    t.push_back(num(475, cfg_t("param", 78), "50"));
    t.push_back(ignoree(476, "1"));
    t.push_back(drapeau(477, cfg("OPT", 79), false));  // no default: line 476's "1"
    t.push_back(opt(478, cfg("OPT", 80), "0"));
    t.push_back(opt(479, lpt("OPT_COUPLER"), "0"));
    t.push_back(num(480, cfg_t("param", 80), "1"));
    t.push_back(opt(481, cfg("OPT", 81), "0"));
    t.push_back(opt(482, cfg("OPT", 82), "0"));
    t.push_back(couleur_facade());
    t.push_back(police_nom(484, "BTFT", "Courier New"));
    t.push_back(avec_defaut(liste_val(485, cfg("ARR_PLAN")), "4"));
    for (int k = 0; k <= 1; ++k) {
        Ligne l = nombre_ctl(486 + k, cfg(k == 0 ? "param81" : "param82"), Lu::NumLong);
        t.push_back(avec_defaut(l, k == 0 ? "4" : "3"));
    }
    t.push_back(avec_defaut(nombre_ctl(488, lpt("SLIDEM"), Lu::ValLong), "0"));
    t.push_back(ignoree(489));
    {
        // The level 0 to 11: remainder by 12 (with the value's sign), negatives to 0.
        Ligne l = avec_defaut(integer_val(490, &reglages.NIVEAU_THEME), "5");
        l.lu = Lu::Hook;
        l.lire = [](FichierReglages&, const std::string& s) {
            // C++ % keeps the sign of the value: 17 gives 5 and -13 gives -1. apres then turns the
            // -1 into 0.
            reglages.NIVEAU_THEME = int16_t(lire_val_long(s) % 12);
        };
        l.apres = [](FichierReglages&, const std::string&) {
            // This runs on the default too, so "5" stays 5.
            reglages.NIVEAU_THEME = int16_t(reglages.NIVEAU_THEME % 12);
            if (reglages.NIVEAU_THEME < 0) reglages.NIVEAU_THEME = 0;
        };
        t.push_back(l);
    }
    t.push_back(opt(491, cfg("OPT", 84), "0"));
    t.push_back(num(492, cfg_t("param", 84), "2"));
    t.push_back(num(493, cfg_t("param", 83), "0.02"));
    t.push_back(num(494, cfg_t("param", 85), "100"));
    t.push_back(avec_defaut(long_num(495, &reglages.RESERVE_LONG), "180"));
    t.push_back(opt(496, cfg("OPT", 85), "0"));
    for (int k = 86; k <= 89; ++k) t.push_back(num(497 + (k - 86), cfg_t("param", k), ""));
    t.push_back(opt(501, cfg("OPT", 86), "0"));
    t.push_back(opt(502, cfg("OPT", 87), "0"));
    t.push_back(ignoree(503));
    t.push_back(ignoree(504));
    t.push_back(num(505, cfg_t("param", 90), "0.20"));
    t.push_back(opt(506, cfg("OPT", 90), "-1"));
    t.push_back(num(507, cfg_t("param", 91), "5"));
    t.push_back(ignoree(508));
    t.push_back(opt(509, cfg("OPT", 91), "-1"));
    t.push_back(avec_defaut(integer_val(510, &reglages.TAILLE_POLICE_SERIGRAPHIE), "10"));
    t.push_back(opt(511, cfg("OPT", 92), "0"));
    {
        // Font 2's chosen button, 10 to 15, pressed again.
        Ligne l = borne(512, &reglages.CHOIX_POLICE_2, "0", 10, 15);
        // borne's clamp is kept and runs before the click. A file value of 20 clamps to 15, which
        // presses bt_pol 15. The default "0" becomes 10.
        auto bornage = l.apres;
        l.apres = [bornage](FichierReglages& f, const std::string& s) {
            bornage(f, s);
            f.formes().cliquer("config", "bt_pol", reglages.CHOIX_POLICE_2);
        };
        t.push_back(l);
    }
    t.push_back(police_taille(513, "BTFT2", "14"));
    t.push_back(police_gras(514, "BTFT2", "0"));
    t.push_back(police_nom(515, "BTFT2", "Arial"));
}

}  // namespace ombrix::lignes_reglages
