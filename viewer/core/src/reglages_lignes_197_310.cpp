// Settings file lines 197 to 310.
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "ombrix/unites.hpp"
#include "reglages_lignes_aides.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix::lignes_reglages {

using namespace aides;

namespace {

std::string vitesse_texte(int32_t v) { return FORMAT_VITESSE(v); }

// The texts the reader puts into its line holder after a line; a file that ends early
// gives them to the lines that follow.
Ligne puis(Ligne l, const char* texte) {
    // Only sets texte_apres on a copy and returns it, so a call can wrap any line builder.
    l.texte_apres = texte;
    return l;
}

}  // namespace

namespace {

// Lines 197 to 265.
void lignes_197_265(std::vector<Ligne>& p) {
    {
        // A port below 4 (not the serial or USB one) has no status of its own.
        Ligne l = long_val(197, &reglages.TYPE_PORT);
        l.apres = [](FichierReglages&, const std::string& s) {
            if (suite::val(s) < 4) reglages.ETAT_INTERFACE = 0;
        };
        p.push_back(l);
    }
    // Thirteen input pins, each a pair of lines: pin i on 198+2i and its inversion on 199+2i, so
    // pin 12 ends at 223.
    for (int i = 0; i <= 12; ++i) {
        p.push_back(liste_ou(198 + 2 * i, lpt("in_pin", i)));
        p.push_back(case_ou(199 + 2 * i, lpt("in_inv", i)));
    }
    for (int i = 0; i <= 6; ++i) {
        p.push_back(liste_ou(224 + 2 * i, lpt("out_pin", i)));
        p.push_back(case_ou(225 + 2 * i, lpt("out_inv", i)));
    }
    // The first two custom texts keep what the dialog gave them.
    for (int n : {238, 239}) {
        Ligne l = texte(n, lpt_t(n == 238 ? "persoTXT1" : "persoTXT2"));
        l.lu = Lu::Ignore;
        p.push_back(l);
    }

    // The axis rows, in the order the dialog needs them.
    {
        Ligne l = texte(240, lpt_t("mmpas"));
        p.push_back(toujours(l, [](FichierReglages& f) {
            f.vitesse_248.clear();
            suite::step([&] {
                reglages.FACTEUR_REF = suite::to_single(
                    val_fraction(f.formes().lire_texte(lpt_t("mmpas"))) * reglages.FACTEUR_UNITE);
                if (reglages.FACTEUR_REF == 0) reglages.FACTEUR_REF = 1;
            });
        }));
    }
    p.push_back(texte(241, lpt_t("param", 11)));
    p.push_back(texte(242, lpt_t("param", 12)));
    p.push_back(liste_ou(243, lpt("forme")));
    p.push_back(case_ou(244, lpt("opt_ON")));
    p.push_back(long_num(245, &reglages.VITESSE_MAXI_X));
    p.push_back(long_num(246, &reglages.VITESSE_MAXI_Y));
    p.push_back(long_num(247, &reglages.VITESSE_MAXI_Z));
    {
        Ligne l = long_num(248, &reglages.VITESSE_INTERFACE);
        l.lu = Lu::Hook;
        // It waits until the axis speeds are shown (after line 251).
        l.lire = [](FichierReglages& f, const std::string& s) { f.vitesse_248 = s; };
        p.push_back(l);
    }
    p.push_back(simple_num(249, &reglages.ACCELERATION_COURANTE));
    p.push_back(vide(250));
    p.push_back(toujours(liste_ou(251, lpt("lst_opt_bp2")), [](FichierReglages& f) {
        // The speed boxes show the axis speeds; their own handling derives the maximum.
        Champs& c = f.formes();
        // The boxes run in reverse: X goes to param 2, Y to param 1 and Z to param 0.
        suite::step(
            [&] { c.ecrire_texte(lpt_t("param", 2), vitesse_texte(reglages.VITESSE_MAXI_X)); });
        suite::step(
            [&] { c.ecrire_texte(lpt_t("param", 1), vitesse_texte(reglages.VITESSE_MAXI_Y)); });
        suite::step(
            [&] { c.ecrire_texte(lpt_t("param", 0), vitesse_texte(reglages.VITESSE_MAXI_Z)); });
        suite::step([&] { reglages.VITESSE_INTERFACE = suite::to_int32(NUM(f.vitesse_248)); });
    }));
    {
        Ligne l = texte(252, lpt_t("param", 3));
        l.apres = [](FichierReglages&, const std::string& s) {
            reglages.FACTEUR_A =
                DIVISER(reglages.FACTEUR_REF, double(val_fraction(s)) * reglages.FACTEUR_UNITE);
        };
        p.push_back(l);
    }
    // Always written as "0".
    p.push_back(litteral(253, "0"));
    p.push_back(case_valeur(254, config("INV_OMA")));
    p.push_back(case_ou(255, lpt("opt_alim")));
    p.push_back(texte(256, lpt_t("persoalim")));
    p.push_back(texte(257, lpt_t("personoalim")));
    p.push_back(texte(258, lpt_t("param", 4)));
    p.push_back(liste_valeur(259, lpt("listf")));
    p.push_back(case_ou(260, lpt("opt_accz")));
    p.push_back(case_ou(261, lpt("opt_bp1", 0)));
    p.push_back(case_ou(262, config("OPT", 44)));
    p.push_back(case_ou(263, lpt("in_inv", 13)));
    p.push_back(texte(264, lpt_t("param", 6)));
    p.push_back(liste_valeur(265, lpt("lst_veille")));
}

// Lines 266 to 310.
void lignes_266_310(std::vector<Ligne>& p) {
    p.push_back(liste_valeur(266, lpt("l_nax")));
    p.push_back(liste_valeur(267, lpt("LST_A")));
    {
        // The box shows the plain value; line 269 then gives the speed its own value.
        Ligne l = texte(268, lpt_t("param", 5));
        l.lu = Lu::Hook;
        l.lire = [](FichierReglages& f, const std::string& s) {
            f.formes().ecrire_texte(lpt_t("param", 5), suite::number_text(suite::val(s)));
        };
        l.apres = [](FichierReglages&, const std::string& s) {
            reglages.VITESSE_MAXI_A = lire_val_long(s);
        };
        p.push_back(l);
    }
    p.push_back(long_num(269, &reglages.VITESSE_MAXI_A));
    p.push_back(simple_num(270, &reglages.BRUT_P28));
    p.push_back(liste_valeur(271, lpt("l525", 1)));
    p.push_back(long_val(272, &reglages.COULEUR_FILAIRE_2D));
    p.push_back(puis(texte(273, config_t("tempo_M6")), ""));
    p.push_back(texte(274, lpt_t("persoTXT3")));
    p.push_back(texte(275, lpt_t("persoTXT4")));
    p.push_back(case_ou(276, config("opt_fin", 5)));
    p.push_back(case_ou(277, config("opt_fin", 6)));
    {
        // The fifth custom text keeps the dialog's own.
        Ligne l = texte(278, lpt_t("persoTXT5"));
        l.lu = Lu::Ignore;
        p.push_back(l);
    }
    {
        // An angle outside 2..180 (or a word) is replaced by 20, not clipped.
        Ligne l = texte(279, config_t("param", 63));
        l.lu = Lu::Hook;
        l.lire = [](FichierReglages& f, const std::string& s) {
            double a = suite::val(s);
            // The bounds are inclusive. For example, "2" and "180" are kept, while "1", "181" or a
            // word give 20.
            if (a < 2 || a > 180) a = 20;
            f.formes().ecrire_texte(config_t("param", 63), suite::number_text(a));
        };
        p.push_back(l);
    }
    p.push_back(simple_num(280, &reglages.TEMPO_MAGASIN));
    p.push_back(simple_num(281, &reglages.INTERFACE_P9));
    p.push_back(case_ou(282, config("OPT", 32)));
    p.push_back(litteral(283, "0"));
    p.push_back(case_ou(284, config("OPT", 31)));
    p.push_back(simple_num(285, &reglages.PCO_DEGAGEMENT_XY));
    p.push_back(simple_num(286, &reglages.PCO_DEGAGEMENT_Z));
    p.push_back(long_val(287, &reglages.REGLAGE_287));
    p.push_back(long_val(288, &reglages.VITESSE_BROCHE));
    // Always written as the Integer 33.
    p.push_back(litteral(289, ecrire_integer(33)));
    p.push_back(liste_ou(290, lpt("out_pin", 7)));
    p.push_back(case_ou(291, lpt("out_inv", 7)));
    p.push_back(simple_num(292, &reglages.LIMITE_X_MOINS));
    p.push_back(simple_num(293, &reglages.LIMITE_Y_MOINS));
    p.push_back(simple_num(294, &reglages.LIMITE_Z_PLUS));
    p.push_back(texte(295, lpt_t("persoTXT6")));
    p.push_back(texte(296, lpt_t("persoTXT7")));
    p.push_back(case_valeur(297, config("OPT", 33)));
    p.push_back(case_valeur(298, config("OPT", 34)));
    p.push_back(puis(texte_format_compteurs(299, config_t("param", 52)), "0"));
    {
        Ligne l = texte(300, config_t("param", 53));
        l.lu = Lu::Hook;
        l.lire = [](FichierReglages& f, const std::string& s) {
            f.formes().ecrire_texte(config_t("param", 53), suite::number_text(suite::val(s)));
        };
        p.push_back(l);
    }
    // Leaves "-1" for the lines after 301, "0" after 302, and an empty text after 303.
    p.push_back(puis(texte_format_compteurs(301, config_t("param", 54)), "-1"));
    p.push_back(puis(case_valeur(302, config("OPT", 35)), "0"));
    p.push_back(puis(texte_masque(303, config_t("param", 55), "0.0"), ""));
    for (int i = 0; i <= 6; ++i) p.push_back(texte(304 + i, &reglages.REP_DEFAUT[std::size_t(i)]));
}

}  // namespace

void lignes_197_310(std::vector<Ligne>& t) {
    // Built in a separate vector, then moved in order onto the end of t, so the lines already in t
    // stay ahead of these.
    std::vector<Ligne> p;
    lignes_197_265(p);
    lignes_266_310(p);
    for (Ligne& l : p) t.push_back(std::move(l));
}

}  // namespace ombrix::lignes_reglages
