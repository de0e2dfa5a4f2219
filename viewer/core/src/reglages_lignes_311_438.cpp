// Settings file lines 311 to 438, and the row builders that lines 311 to 581 share.
#include <cmath>
#include <cstdlib>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/reglages_champs.hpp"
#include "ombrix/reglages_lignes_311_581.hpp"
#include "ombrix/voisins.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix::lignes_reglages {

// Text that est_nombre rejects raises a StepError; anything else goes through NUM. The same check
// protects drapeau_ou, liste_ou and the colour buttons.
double convertir(const std::string& s) {
    if (!est_nombre(s)) throw suite::StepError("not a number: " + s);
    return NUM(s);
}

// The check box keeps booleen's writing but reads through a hook. The text goes through
// suite::val. With arrondi the zero test is made on suite::to_int32 of that value, and without it
// on the raw double. The field gets -1 when checked and 0 when clear.
Ligne drapeau(int n, Champ c, bool arrondi) {
    Ligne l = booleen(n, c);
    l.lu = Lu::Hook;
    l.lire = [c, arrondi](FichierReglages& f, const std::string& s) {
        double v = suite::val(s);
        bool coche = arrondi ? suite::to_int32(v) != 0 : v != 0;
        f.formes().ecrire_nombre(c, coche ? -1 : 0);
    };
    return l;
}

// Unlike drapeau, the text must pass convertir, so text that is not a number raises a StepError
// instead of being read by val. The zero test is made on its to_int32 value.
Ligne drapeau_ou(int n, Champ c) {
    Ligne l = booleen(n, c);
    l.lu = Lu::Hook;
    l.lire = [c](FichierReglages& f, const std::string& s) {
        f.formes().ecrire_nombre(c, suite::to_int32(convertir(s)) != 0 ? -1 : 0);
    };
    return l;
}

// A list read with Lu::ValInteger and written back as an Integer.
Ligne liste_val(int n, Champ c) {
    Ligne l = nombre_ctl(n, c, Lu::ValInteger);
    l.ecrit = Ecrit::Integer;
    return l;
}

// liste_val's writing is kept. Reading goes through convertir and then to_int16, so text that is
// not a number fails the step.
Ligne liste_ou(int n, Champ c) {
    Ligne l = liste_val(n, c);
    l.lu = Lu::Hook;
    l.lire = [c](FichierReglages& f, const std::string& s) {
        f.formes().ecrire_nombre(c, suite::to_int16(convertir(s)));
    };
    return l;
}

// The line's text is parsed with NUM and shown again through number_text.
Ligne texte_num(int n, Champ c) {
    Ligne l = texte(n, c);
    l.lu = Lu::Hook;
    l.lire = [c](FichierReglages& f, const std::string& s) {
        f.formes().ecrire_texte(c, suite::number_text(NUM(s)));
    };
    return l;
}

// Same as texte_num, but parsed with suite::val instead of NUM.
Ligne texte_val(int n, Champ c) {
    Ligne l = texte(n, c);
    l.lu = Lu::Hook;
    l.lire = [c](FichierReglages& f, const std::string& s) {
        f.formes().ecrire_texte(c, suite::number_text(suite::val(s)));
    };
    return l;
}

// Only spaces are trimmed from both ends, not tabs. For "  ab ", d is 2 and f is 3, which gives
// substr(2, 2) = "ab". Empty text or text made only of spaces gives an empty string.
Ligne texte_net(int n, Champ c) {
    Ligne l = texte(n, c);
    l.lu = Lu::Hook;
    l.lire = [c](FichierReglages& fenetre, const std::string& s) {
        auto d = s.find_first_not_of(' ');
        auto f = s.find_last_not_of(' ');
        fenetre.formes().ecrire_texte(
            c, d == std::string::npos ? std::string() : s.substr(d, f - d + 1));
    };
    return l;
}

// A default is attached only when defaut is not empty, so ignoree(n) has no default.
Ligne ignoree(int n, std::string defaut) {
    Ligne l = vide(n);
    if (!defaut.empty()) l = avec_defaut(l, std::move(defaut));
    return l;
}

namespace {

// A Long that is written and never read back.
Ligne long_ecrit(int n, int32_t* v) {
    Ligne l = long_val(n, v);
    l.lu = Lu::Ignore;
    return l;
}

// A button counts as down when its field reads non-zero.
bool bas(Champs& formes, const char* bouton) { return formes.lire_nombre(cfg(bouton)) != 0; }

// Line 315: four kinematics options packed as bits 2, 4, 8 and 16.
Ligne cinematique() {
    Ligne l;
    l.numero = 315;
    l.ecrit = Ecrit::Hook;
    l.ecrire = [](Champs& formes) {
        int32_t n = 0;
        // Index i gives bit 2 << i: OPT 41 is 2, 42 is 4, 43 is 8 and 40 is 16. With OPT 41 and
        // OPT 40 checked, the line is 18. Bit 1 is neither written nor read.
        const int k[4] = {41, 42, 43, 40};
        for (int i = 0; i < 4; ++i)
            if (formes.lire_nombre(cfg("OPT", k[i])) != 0) n += 2 << i;
        return ecrire_long(n);
    };
    l.lu = Lu::Hook;
    l.lire = [](FichierReglages& f, const std::string& s) {
        int32_t n = lire_val_long(s);
        const int k[4] = {41, 42, 43, 40};
        // Each bit is written back to its field in a step of its own. The same order of k is kept
        // on both sides.
        for (int i = 0; i < 4; ++i)
            suite::step(
                [&] { f.formes().ecrire_nombre(cfg("OPT", k[i]), (n & (2 << i)) ? -1 : 0); });
    };
    // The three reads of 313 to 315 share the holder that line 313's default "0.3" starts.
    return avec_defaut(l, "0.3");
}

// Line 318: the view mode, from the first view button that is down.
Ligne mode_vue() {
    // Reading stays integer_val's, into CODE_VUE. Writing tests the buttons in this order, and the
    // first one down wins.
    Ligne l = integer_val(318, &reglages.CODE_VUE);
    l.ecrit = Ecrit::Hook;
    l.ecrire = [](Champs& formes) {
        if (bas(formes, "BT_v3D")) return std::string("-2");
        if (bas(formes, "SSiso")) return std::string("-1");
        if (bas(formes, "bt_bout_2d")) return std::string("2");
        return std::string("0");
    };
    return l;
}

// Lines 319 to 325: the recent files, oldest first; existing files go back on the list.
Ligne recent(int n) {
    Ligne l;
    l.numero = n;
    const int entree = 6 - (n - 319);
    l.ecrit = Ecrit::Hook;
    l.ecrire = [entree](Champs& formes) {
        std::string c = formes.lire_texte(ctl("PRES", "mnuselect", entree, Prop::Texte));
        return c.empty() ? std::string("...") : c;
    };
    l.lu = Lu::Hook;
    l.lire = [](FichierReglages& f, const std::string& s) {
        // A path that EXISTE rejects is dropped. The others go through MAJ_RECENTS in file order.
        if (EXISTE(s)) MAJ_RECENTS(f.fenetre(), s);
    };
    return l;
}

// Line 342: the silk-screen font name; an empty or refused name gives "Arial".
Ligne police_serigraphie() {
    // The font name property of the POLIC control.
    const Champ c = cfg("POLIC", -1, Prop::PoliceNom);
    Ligne l = texte(342, c);
    l.lu = Lu::Hook;
    l.lire = [c](FichierReglages& f, const std::string& s) {
        // "Arial" is used when the text is empty or when the step that writes it reports failure.
        if (s.empty() || !suite::step([&] { f.formes().ecrire_texte(c, s); }))
            f.formes().ecrire_texte(c, "Arial");
    };
    return avec_defaut(l, "Arial");
}

// A Long bound to element axe of a six-element array. The callers pass 0 to 5.
Ligne profil(int n, std::array<int32_t, 6>& tableau, int axe) {
    Ligne l = long_val(n, &tableau[std::size_t(axe)]);
    return l;
}

}  // namespace

void lignes_311_438(std::vector<Ligne>& t) {
    t.push_back(drapeau(311, cfg("OPT", 36)));
    t.push_back(avec_defaut(drapeau(312, cfg("OPT", 37)), "0"));
    t.push_back(ignoree(313, "0.3"));
    t.push_back(ignoree(314));
    t.push_back(cinematique());
    t.push_back(avec_defaut(texte(316, cfg_t("param", 58)), ""));
    t.push_back(simple_num(317, &Camera::VUE_PAN_Z));
    t.push_back(mode_vue());
    for (int n = 319; n <= 325; ++n) t.push_back(recent(n));
    t.push_back(long_ecrit(326, &reglages.POSITION_X));
    t.push_back(long_ecrit(327, &reglages.POSITION_Y));
    t.push_back(long_ecrit(328, &reglages.POSITION_Z));
    t.push_back(long_ecrit(329, &reglages.POSITION_A));
    t.push_back(drapeau(330, cfg("OPT", 45)));
    t.push_back(drapeau(331, cfg("OPT", 46)));
    t.push_back(liste_val(332, lpt("in_pin", 13)));
    t.push_back(liste_val(333, lpt("in_pin", 14)));
    t.push_back(drapeau(334, cfg("OPT", 47)));
    t.push_back(avec_defaut(texte(335, cfg_t("param", 59)), ""));
    t.push_back(avec_defaut(texte(336, cfg_t("param", 61)), ""));
    t.push_back(avec_defaut(drapeau(337, cfg("OPT", 48)), "0"));
    t.push_back(avec_defaut(drapeau(338, cfg("OPT", 49)), "0"));
    t.push_back(avec_defaut(texte(339, cfg_t("param", 62)), "0"));
    {
        // A file that ends before line 340 has none of the block 340..367.
        Ligne l = drapeau(340, cfg("POLIC", -1, Prop::PoliceGras), false);
        // 367 is the last row of the axis loop below: 351 + 4 * 4.
        l.fin_bloc = 367;
        t.push_back(l);
    }
    t.push_back(drapeau(341, cfg("OPT", 54)));
    t.push_back(police_serigraphie());
    for (int i = 15; i <= 18; ++i) t.push_back(liste_ou(343 + (i - 15), lpt("in_pin", i)));
    t.push_back(integer_val(347, &reglages.AXE_CHOISI));
    for (int i = 0; i <= 4; ++i) {
        t.push_back(profil(348 + 4 * i, reglages.VITESSE_AXE, i));
        t.push_back(profil(349 + 4 * i, reglages.CURSEUR_VITESSE_AXE, i));
        t.push_back(profil(350 + 4 * i, reglages.ACCEL_AXE, i));
        t.push_back(profil(351 + 4 * i, reglages.CURSEUR_ACCEL_AXE, i));
    }
    {
        // The C-axis scale; its factor follows at once.
        Ligne l = avec_defaut(texte(368, lpt_t("param", 8)), suite::user_decimal("0.01"));
        // This runs after the text is read. FACTEUR_C is FACTEUR_REF divided by the fraction times
        // FACTEUR_UNITE, so both of those values must already be set.
        l.apres = [](FichierReglages&, const std::string& s) {
            reglages.FACTEUR_C =
                DIVISER(reglages.FACTEUR_REF, double(val_fraction(s)) * reglages.FACTEUR_UNITE);
        };
        t.push_back(l);
    }
    t.push_back(avec_defaut(texte_num(369, lpt_t("param", 10)), "10000"));
    t.push_back(avec_defaut(drapeau(370, lpt("in_inv", 14)), "0"));
    t.push_back(avec_defaut(profil(371, reglages.VITESSE_AXE, 5), "100"));
    t.push_back(avec_defaut(profil(372, reglages.CURSEUR_VITESSE_AXE, 5), "450"));
    t.push_back(avec_defaut(profil(373, reglages.ACCEL_AXE, 5), "2400"));
    t.push_back(avec_defaut(profil(374, reglages.CURSEUR_ACCEL_AXE, 5), "4"));
    t.push_back(avec_defaut(long_ecrit(375, &reglages.POSITION_C), "0"));
    {
        // The partial run always ends at the last move after a read.
        Ligne l = avec_defaut(long_val(376, &reglages.MVT_ARRET), "0");
        l.apres = [](FichierReglages&, const std::string&) {
            // The value just read is replaced at once.
            reglages.MVT_ARRET = reglages.MVT_TOTAL;
        };
        t.push_back(l);
    }
    t.push_back(avec_defaut(texte(377, cfg_t("param", 64)), "60"));
    t.push_back(avec_defaut(texte_val(378, cfg_t("param", 65)), "16"));
    t.push_back(avec_defaut(liste_val(379, cfg("L_VAL")), "0"));
    t.push_back(avec_defaut(liste_val(380, cfg("L_mode")), "0"));
    t.push_back(avec_defaut(texte_val(381, cfg_t("param", 66)), "50"));
    t.push_back(ignoree(382, "0"));
    for (int k = 55; k <= 58; ++k) t.push_back(drapeau(383 + (k - 55), cfg("OPT", k), false));
    t.push_back(texte_val(387, cfg_t("param", 67)));
    t.push_back(ignoree(388, "0"));
    for (int n = 389; n <= 397; ++n) t.push_back(ignoree(n));
    t.push_back(drapeau(398, cfg("OPT", 59), false));
    t.push_back(drapeau_ou(399, cfg("OPT_NUM")));
    t.push_back(liste_val(400, lpt("LST_C")));
    t.push_back(liste_val(401, lpt("TYP_C")));
    t.push_back(drapeau_ou(402, cfg("OPT_MOD180")));
    t.push_back(simple_num(403, &reglages.HAUTEUR_AXE_A));
    t.push_back(simple_num(404, &reglages.BRUT_P17));
    {
        // The cradle is kept only on a kinematics type above 0 and outside revolution mode.
        Ligne l = integer_val(405, &reglages.BRUT_BERCEAU);
        l.lu = Lu::Hook;
        l.lire = [](FichierReglages& f, const std::string& s) {
            int32_t v = lire_val_long(s);
            // An AND with -1 keeps v and an AND with 0 clears it, so v survives only when
            // TYPE_AXE_C > 0. Bits set in MODE_REVOL are then removed, and the low 16 bits are
            // stored. With v = 1 and TYPE_AXE_C = 2, MODE_REVOL = 0 gives 1, while MODE_REVOL = -1
            // gives 0.
            v &= reglages.TYPE_AXE_C > 0 ? -1 : 0;
            v &= ~f.travail().MODE_REVOL;
            reglages.BRUT_BERCEAU = int16_t(v & 0xFFFF);
        };
        t.push_back(l);
    }
    t.push_back(simple_num(406, &reglages.BRUT_P19));
    t.push_back(simple_num(407, &reglages.BRUT_P29));
    t.push_back(simple_num(408, &reglages.BRUT_P18));
    t.push_back(long_val(409, &reglages.COULEUR_BRUT_2D));
    t.push_back(ignoree(410));
    t.push_back(texte_num(411, cfg_t("param", 68)));
    t.push_back(litteral(412, "(n.u)"));
    t.push_back(drapeau(413, cfg("OPT", 61), false));
    t.push_back(liste_val(414, cfg("OPT_62")));
    t.push_back(drapeau(415, cfg("OPT", 63), false));
    t.push_back(drapeau(416, cfg("OPT", 64), false));
    t.push_back(avec_defaut(drapeau(417, cfg("OPT", 65), false), "0"));
    t.push_back(drapeau(418, cfg("OPT", 66), false));
    t.push_back(drapeau(419, cfg("OPT", 67), false));
    t.push_back(ignoree(420, "0"));
    t.push_back(drapeau(421, cfg("OPT", 68), false));
    t.push_back(avec_defaut(drapeau(422, cfg("OPT", 69), false), "-1"));
    {
        // The webcam's index is kept; the list itself is not set.
        Ligne l = liste_val(423, cfg("liste_WEBCAM"));
        l.lu = Lu::Hook;
        l.lire = [](FichierReglages&, const std::string& s) {
            // Only INDEX_WEBCAM receives the value, read with lire_val_integer. Writing still
            // comes from the list through liste_val.
            reglages.INDEX_WEBCAM = lire_val_integer(s);
        };
        t.push_back(avec_defaut(l, "0"));
    }
    t.push_back(liste_val(424, cfg("CAM_FREQ")));
    for (int k = 0; k <= 1; ++k) {
        Ligne l = nombre_ctl(425 + k, cfg("CAM_SET", k), Lu::ValLong);
        t.push_back(l);
    }
    t.push_back(avec_defaut(liste_val(427, cfg("LST_NB")), "4"));
    t.push_back(avec_defaut(drapeau(428, cfg("OPT", 71), false), "0"));
    t.push_back(avec_defaut(drapeau(429, lpt("OPT_2Z"), false), "0"));
    t.push_back(drapeau(430, cfg("INV_OMC")));
    t.push_back(avec_defaut(simple_num(431, &reglages.BRUT_P30), "0"));
    t.push_back(avec_defaut(simple_num(432, &reglages.BRUT_P31), "0"));
    t.push_back(avec_defaut(texte_net(433, cfg_t("param", 69)), "0"));
    t.push_back(drapeau(434, lpt("OPT_OUT_LASER"), false));
    t.push_back(avec_defaut(texte(435, lpt_t("OUT_LASER", 0)), "1"));
    t.push_back(avec_defaut(simple_num(436, &reglages.BRUT_P32), "15"));
    t.push_back(avec_defaut(texte_num(437, cfg_t("param", 70)), "0"));
    t.push_back(liste_ou(438, lpt("in_pin", 19)));
}

}  // namespace ombrix::lignes_reglages
