// Settings file lines 2 to 97 (line 1, the version and header, is the reader's own).
#include <cmath>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_lignes.hpp"
#include "ombrix/voisins.hpp"
#include "suite/numbers.hpp"

namespace ombrix::lignes_reglages {

namespace {

// Builds a field on the "config" form, with index -1 and Prop::Valeur unless given. So
// config("OPT", 3) names element 3 of OPT, and config("list_p") names the control with no index.
Champ config(const char* ctrl, int i = -1, Prop p = Prop::Valeur) {
    return ctl("config", ctrl, i, p);
}
// Same as config but always with Prop::Texte, for the text boxes whose contents are saved as typed
// text.
Champ config_t(const char* ctrl, int i = -1) { return ctl("config", ctrl, i, Prop::Texte); }

// A text box whose line is read with NUM and put back through a display form.
Ligne texte_reformate(int n, Champ c, std::function<std::string(double)> forme) {
    // Starts from a plain text line, so only the reading side is replaced and the line is still
    // written as the box's text.
    Ligne l = texte(n, c);
    l.lu = Lu::Hook;
    // Captures the field and the formatter by value because the Ligne outlives this call. The
    // line's text goes through NUM to a double, then forme gives the text put back in the box.
    l.lire = [c, forme](FichierReglages& f, const std::string& s) {
        f.formes().ecrire_texte(c, forme(NUM(s)));
    };
    return l;
}
std::string nombre_brut(double v) { return suite::number_text(v); }

// Colour buttons 0 and 1: a saved system colour (negative) is read as black.
Ligne couleur(int n, int bouton) {
    // The button's value is the line's number, but the reading goes through the hook below instead
    // of straight into the field.
    Ligne l = nombre_ctl(n, config("bt_fond", bouton), Lu::Hook);
    l.lire = [bouton](FichierReglages& f, const std::string& s) {
        int32_t c = lire_val_long(s);
        // Only negative values are replaced, and they become 0. Any value of zero or above is kept
        // as saved.
        if (c < 0) c = 0;
        f.formes().ecrire_nombre(config("bt_fond", bouton), c);
    };
    return l;
}

// An interface axis ratio: kept as typed, and the axis factor follows at once.
Ligne rapport_axe(int n, int index, float* facteur) {
    Ligne l = texte(n, ctl("lptav", "param", index, Prop::Texte));
    l.apres = [facteur](FichierReglages&, const std::string& s) {
        *facteur = DIVISER(reglages.FACTEUR_REF, double(val_fraction(s)) * reglages.FACTEUR_UNITE);
    };
    return l;
}

// A list's selection saved as its index.
Ligne index_liste(int n, Champ c, bool negatif_vers_zero) {
    // Written as an Integer, and read through the hook so a negative index can be changed before
    // it reaches the list.
    Ligne l = nombre_ctl(n, c, Lu::Hook);
    l.ecrit = Ecrit::Integer;
    l.lire = [c, negatif_vers_zero](FichierReglages& f, const std::string& s) {
        int16_t i = lire_val_integer(s);
        if (negatif_vers_zero && i < 0) i = 0;
        f.formes().ecrire_nombre(c, i);
    };
    return l;
}

}  // namespace

namespace {

// Lines 2 to 32.
void lignes_002_032(std::vector<Ligne>& t) {
    {
        Ligne l = texte(2, config_t("param", 0));
        // The earlier layout has no line 2: the count is emptied.
        l.ancien_format = [](FichierReglages& f) {
            f.formes().ecrire_texte(config_t("param", 0), "");
        };
        t.push_back(l);
    }
    t.push_back(texte(3, config_t("param", 1)));
    t.push_back(texte_reformate(4, config_t("param", 2), nombre_brut));
    t.push_back(texte_reformate(5, config_t("param", 3), nombre_brut));
    t.push_back(booleen(6, config("OPT", 3)));
    t.push_back(vide(7));
    t.push_back(couleur(8, 0));
    {
        Ligne l = couleur(9, 1);
        // Equal colours would hide the digits: black background, light cyan digits.
        l.apres = [](FichierReglages& f, const std::string&) {
            Champs& c = f.formes();
            // The two colours are compared as the buttons now hold them, after couleur has already
            // turned negatives into 0. A file with -5 and 0 therefore counts as equal.
            if (c.lire_nombre(config("bt_fond", 0)) == c.lire_nombre(config("bt_fond", 1))) {
                c.ecrire_nombre(config("bt_fond", 0), 0);
                c.ecrire_nombre(config("bt_fond", 1), 0 + 256 * 255 + 65536 * 255);
            }
        };
        t.push_back(l);
    }
    t.push_back(booleen(10, config("opt_OM", 1)));
    t.push_back(booleen(11, config("opte", 0)));
    t.push_back(booleen(12, config("opte", 1)));
    t.push_back(booleen(13, config("OPT", 0)));
    t.push_back(texte(14, config_t("param", 7)));
    t.push_back(booleen(15, config("OPT", 22)));
    t.push_back(texte(16, config_t("totalex")));
    {
        Ligne l = nombre_ctl(17, config("BTFT", -1, Prop::PoliceTaille), Lu::Hook);
        l.ecrit = Ecrit::Single;
        l.lire = [](FichierReglages& f, const std::string& s) {
            try {
                // A font size that lire_num_single cannot take flags the font as rejected. The
                // exception is then thrown again, so the reader still sees the failure.
                f.formes().ecrire_nombre(config("BTFT", -1, Prop::PoliceTaille),
                                         lire_num_single(s));
            } catch (...) {
                f.police_rejetee = true;
                throw;
            }
        };
        l.si_manquante = [](FichierReglages& f) { f.police_rejetee = true; };
        t.push_back(l);
    }
    t.push_back(simple_num(18, &reglages.BRUT_P24));
    {
        Ligne l = booleen(19, config("SSom"));
        l.lu = Lu::Ignore;  // the state comes back from lines 578 and 581
        t.push_back(l);
    }
    for (int n = 20; n <= 23; ++n) t.push_back(litteral(n, "0"));
    {
        Ligne l = texte(24, &reglages.UNITE_AVANCE);
        l.lu = Lu::Ignore;  // the unit file sets it again after the read
        t.push_back(l);
    }
    t.push_back(simple_num(25, &Camera::VUE_PAN_X));
    t.push_back(booleen(26, config("OPT", 2)));
    t.push_back(texte(27, config_t("param4")));
    {
        Ligne l = integer_val(28, &reglages.POLICE_1_CHOISIE);
        l.lu = Lu::Hook;
        l.lire = [](FichierReglages& f, const std::string& s) {
            // Only values above 4 are clipped. A negative value reaches POLICE_1_CHOISIE and the
            // button click unchanged.
            int16_t k = lire_val_integer(s);
            if (k > 4) k = 4;
            reglages.POLICE_1_CHOISIE = k;
            // The font button is clicked rather than set, so the form's own click handling follows
            // the choice.
            f.formes().cliquer("config", "bt_pol", k);
        };
        t.push_back(l);
    }
    {
        Ligne l = nombre_ctl(29, config("BTFT", -1, Prop::PoliceGras), Lu::Hook);
        l.ecrit = Ecrit::Booleen;
        l.lire = [](FichierReglages& f, const std::string& s) {
            // Any non-zero text gives -1 and zero gives 0. For example, both "1" and "-1" read as
            // -1.
            f.formes().ecrire_nombre(config("BTFT", -1, Prop::PoliceGras),
                                     suite::val(s) != 0 ? -1 : 0);
        };
        t.push_back(l);
    }
    {
        Ligne l = nombre_ctl(30, ctl("PRES", "WindowState"), Lu::Ignore);
        l.ecrit = Ecrit::Integer;  // applied only by the start-up placement
        t.push_back(l);
    }
    {
        Ligne l = simple_num(31, &reglages.VITESSE_MAXI);
        l.ecrit = Ecrit::Hook;
        // The speed is floored before being written, so 59.7 is saved as 59.
        l.ecrire = [](Champs&) { return ecrire_single(std::floor(reglages.VITESSE_MAXI)); };
        l.apres = [](FichierReglages&, const std::string&) {
            // Runs after the line is read. A saved 0 becomes 60, while any other value, including
            // a negative one, stays.
            if (reglages.VITESSE_MAXI == 0) reglages.VITESSE_MAXI = 60;
        };
        t.push_back(l);
    }
    t.push_back(simple_num(32, &reglages.MARTYR_Z));
}

// Lines 33 to 97.
void lignes_033_097(std::vector<Ligne>& t) {
    t.push_back(simple_num(33, &reglages.BRUT_P7));
    t.push_back(simple_num(34, &reglages.BRUT_P3));
    t.push_back(simple_num(35, &reglages.BRUT_P4));
    t.push_back(simple_num(36, &reglages.BRUT_P8));
    t.push_back(simple_num(37, &reglages.BRUT_P5));
    t.push_back(simple_num(38, &reglages.BRUT_P10));
    t.push_back(simple_num(39, &reglages.BRUT_P9));
    t.push_back(simple_num(40, &reglages.ETAU_Z));
    t.push_back(booleen(41, ctl("BRUT", "opt_etau", 0)));
    t.push_back(booleen(42, ctl("BRUT", "opt_etau", 1)));
    t.push_back(simple_num(43, &reglages.VALEUR_333));
    t.push_back(simple_num(44, &reglages.COURSE_Y));
    t.push_back(simple_num(45, &reglages.COURSE_Z));
    t.push_back(long_num(46, &reglages.CONFIG_P10));
    t.push_back(long_num(47, &reglages.CONFIG_P9));
    t.push_back(simple_num(48, &reglages.BRUT_P12));
    t.push_back(booleen(49, config("OPT", 30)));
    t.push_back(long_num(50, &reglages.CONFIG_P45));
    t.push_back(long_num(51, &reglages.VALEUR_LIGNE_51));
    t.push_back(simple_num(52, &reglages.VALEUR_LIGNE_52));
    t.push_back(rapport_axe(53, 11, &reglages.FACTEUR_Y));
    t.push_back(rapport_axe(54, 12, &reglages.FACTEUR_Z));
    t.push_back(simple_num(55, &reglages.POINT_OP_X));
    t.push_back(simple_num(56, &reglages.POINT_OP_Y));
    t.push_back(simple_num(57, &reglages.POINT_OP_Z));
    t.push_back(booleen(58, config("affrel", 3)));
    t.push_back(booleen(59, config("affrel", 2)));
    t.push_back(booleen(60, config("affrel", 4)));
    t.push_back(booleen(61, config("OPT", 4)));
    t.push_back(index_liste(62, config("list_p"), true));
    t.push_back(long_num(63, &reglages.OPTION_EDITEUR_ISO));
    t.push_back(long_num(64, &reglages.CONFIG_P24));
    t.push_back(simple_num(65, &reglages.VALEUR_LIGNE_65));
    t.push_back(simple_num(66, &reglages.VALEUR_LIGNE_66));
    t.push_back(vide(67));
    {
        Ligne l = simple_num(68, &reglages.CONFIG_P27);
        l.apres = [](FichierReglages& f, const std::string&) {
            // Once CONFIG_P27 is read, its box shows it again through the "0.0#" mask.
            f.formes().ecrire_texte(config_t("param", 27),
                                    suite::format_mask(reglages.CONFIG_P27, "0.0#"));
        };
        t.push_back(l);
    }
    t.push_back(simple_num(69, &reglages.CONFIG_P14));
    t.push_back(booleen(70, config("OPT", 6)));
    t.push_back(booleen(71, config("OPT", 8)));
    // A file that ends here gives the interface's axis speeds 2000.
    t.push_back(avec_defaut(long_num(72, &reglages.VITESSE_MAXI_X), "2000"));
    // The fallback "2000" is given for the Y speed as it is for X and Z.
    t.push_back(avec_defaut(long_num(73, &reglages.VITESSE_MAXI_Y), "2000"));
    t.push_back(avec_defaut(long_num(74, &reglages.VITESSE_MAXI_Z), "2000"));
    t.push_back(avec_defaut(booleen(75, config("opt_fin", 7)), "0"));
    t.push_back(long_num(76, &reglages.CONFIG_P4));
    t.push_back(index_liste(77, config("L_OPT28"), false));
    t.push_back(avec_defaut(booleen(78, config("OPT", 10)), "1"));
    t.push_back(avec_defaut(texte_reformate(79, config_t("param", 15),
                                            [](double v) { return suite::format_mask(v, "0.0"); }),
                            "1"));
    t.push_back(avec_defaut(simple_num(80, &reglages.BRUT_P14), std::function<std::string()>([] {
                                return suite::number_text(float(reglages.VALEUR_333 / 2), 7);
                            })));
    t.push_back(avec_defaut(simple_num(81, &reglages.BRUT_P13), std::function<std::string()>([] {
                                return suite::number_text(float(reglages.COURSE_Y - 10), 7);
                            })));
    t.push_back(booleen(82, config("OPT", 11)));
    t.push_back(booleen(83, config("opt_fin", 0)));
    t.push_back(booleen(84, config("opt_fin", 1)));
    t.push_back(booleen(85, config("opt_fin", 2)));
    t.push_back(booleen(86, config("opt_fin", 3)));
    t.push_back(booleen(87, config("OPT", 12)));
    t.push_back(booleen(88, config("OPT", 13)));
    t.push_back(booleen(89, config("OPT", 14)));
    t.push_back(booleen(90, ctl("lptav", "opt_master")));
    t.push_back(booleen(91, config("opt_OM", 0)));
    t.push_back(booleen(92, config("OPT", 1)));
    t.push_back(booleen(93, config("opt_edit")));
    t.push_back(texte_reformate(94, config_t("echeliso"),
                                [](double v) { return suite::format_mask(v, "0.0###"); }));
    t.push_back(texte_reformate(95, config_t("reso"), nombre_brut));
    t.push_back(booleen(96, config("DMT")));
    t.push_back(booleen(97, config("opt_reo")));
}

}  // namespace

void lignes_001_097(std::vector<Ligne>& t) {
    lignes_002_032(t);
    lignes_033_097(t);
}

}  // namespace ombrix::lignes_reglages
