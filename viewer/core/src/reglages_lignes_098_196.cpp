// Settings file lines 98 to 196.
#include <cmath>

#include "ombrix/brut.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/voisins.hpp"
#include "reglages_lignes_aides.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"
#include "suite/textfile.hpp"

namespace ombrix::lignes_reglages {

using namespace aides;

namespace {

// Upper case as the settings file's code page has it: accented Latin letters too.
std::string majuscules_ansi(const std::string& s) {
    std::string b = suite::utf8_to_cp1252(s);
    for (char& ch : b) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 32);
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c = static_cast<unsigned char>(c - 32);
        else if (c == 0x9A || c == 0x9C || c == 0x9E)
            c = static_cast<unsigned char>(c - 16);
        else if (c == 0xFF)
            c = 0x9F;
        ch = static_cast<char>(c);
    }
    return suite::cp1252_to_utf8(b);
}

// A Single line whose text is read with NUM into a global, and the box beside it.
Ligne unite_libre(int n, int param) { return texte_masque(n, config_t("param", param), "0.0###"); }

}  // namespace

namespace {

// Lines 98 to 124.
void lignes_098_124(std::vector<Ligne>& t) {
    t.push_back(simple_num(98, &reglages.NON_UTILISE_1));
    t.push_back(simple_num(99, &reglages.NON_UTILISE_2));
    t.push_back(simple_num(100, &reglages.NON_UTILISE_3));
    {
        // The set point as it stands; the whole number it had at the last save comes back.
        Ligne l = long_val(101, &reglages.VITESSE_CONSIGNE_MEMO);
        l.ecrit = Ecrit::Hook;
        l.ecrire = [](Champs&) {
            std::string s = ecrire_single(reglages.VITESSE_CONSIGNE);
            suite::step([] {
                reglages.VITESSE_CONSIGNE_MEMO = suite::to_int32(reglages.VITESSE_CONSIGNE);
            });
            return s;
        };
        t.push_back(l);
    }
    {
        Ligne l = long_val(102, &reglages.VITESSE_PENETRATION_MEMO);
        l.ecrit = Ecrit::Hook;
        l.ecrire = [](Champs&) {
            reglages.VITESSE_PENETRATION_MEMO = reglages.VITESSE_PENETRATION;
            return ecrire_long(reglages.VITESSE_PENETRATION);
        };
        t.push_back(l);
    }
    t.push_back(texte_masque(103, config_t("param", 45), "0.0###"));
    t.push_back(simple_num(104, &reglages.NON_UTILISE_4));
    t.push_back(simple_num(105, &reglages.NON_UTILISE_5));
    t.push_back(simple_num(106, &reglages.NON_UTILISE_6));
    t.push_back(booleen(107, config("Opt_INV_xyz")));
    {
        // Written empty: a path that another program puts here becomes the G-code file.
        Ligne l = vide(108);
        l.lu = Lu::Hook;
        l.lire = [](FichierReglages&, const std::string& s) { reglages.FICHIER_ISO = s; };
        t.push_back(l);
    }
    t.push_back(booleen(109, config("opt_fin", 4)));
    {
        Ligne l = texte_format_compteurs(110, config_t("param", 23));
        l.apres = [](FichierReglages&, const std::string& s) {
            reglages.PRE_AVANCE_LENTE = lire_num_single(s);
        };
        t.push_back(l);
    }
    t.push_back(long_val(111, &reglages.NON_UTILISE_7));
    {
        // A saved system colour (negative) or a word reads as black.
        Ligne l = nombre_ctl(112, config("bt_fond", 2), Lu::Hook);
        l.lire = [](FichierReglages& f, const std::string& s) {
            int32_t c = lire_val_long(s);
            f.formes().ecrire_nombre(config("bt_fond", 2), c < 0 ? 0 : c);
        };
        t.push_back(l);
    }
    t.push_back(texte_masque(113, config_t("param", 46), "0"));
    t.push_back(integer_val(114, &reglages.PLACEMENT));
    t.push_back(vide(115));
    {
        Ligne l = texte_format_compteurs(116, config_t("param", 28));
        l.apres = [](FichierReglages&, const std::string& s) {
            reglages.APPROCHE_PALPEUR = lire_num_single(s);
        };
        t.push_back(l);
    }
    t.push_back(booleen(117, config("OPT", 15)));
    {
        Ligne l = long_val(118, &reglages.COULEUR_FOND_VUES);
        l.apres = [](FichierReglages& f, const std::string&) {
            f.formes().ecrire_nombre(config("bt_fond", 4), reglages.COULEUR_FOND_VUES);
        };
        t.push_back(l);
    }
    // The spindle range's derived values start again here; the end of the read takes them
    // from the boxes of lines 120 and 121.
    t.push_back(toujours(simple_num(119, &reglages.VALEUR_SCHEMA_PCO), [](FichierReglages&) {
        reglages.CONFIG_P17 = 10000;
        reglages.CONFIG_P18 = 1000;
    }));
    for (int n : {120, 121}) {
        Ligne l = texte(n, config_t("param", n == 120 ? 17 : 18));
        l.lu = Lu::Hook;
        l.lire = [c = std::get<Champ>(l.cible)](FichierReglages& f, const std::string& s) {
            f.formes().ecrire_texte(c, suite::number_text(lire_ou(s)));
        };
        t.push_back(l);
    }
    t.push_back(long_val(122, &reglages.ORDRE_AXES));
    t.push_back(booleen(123, config("OPT", 17)));
    t.push_back(booleen(124, config("OPT", 9)));
}

// Lines 125 to 165.
void lignes_125_165(std::vector<Ligne>& t) {
    t.push_back(vide(125));
    t.push_back(long_val(126, &reglages.POSITION_PCO));
    t.push_back(vide(127));
    {
        Ligne l = long_val(128, &reglages.OUTIL_COURANT);
        l.apres = [](FichierReglages&, const std::string&) {
            if (reglages.OUTIL_COURANT < 0) reglages.OUTIL_COURANT = 0;
        };
        t.push_back(l);
    }
    {
        // The second copy of the set point: the reader starts from the maximum speed.
        Ligne l = simple_num(129, &reglages.VITESSE_CONSIGNE);
        l.lu = Lu::Ignore;
        t.push_back(toujours(
            l, [](FichierReglages&) { reglages.VITESSE_CONSIGNE = reglages.VITESSE_MAXI; }));
    }
    t.push_back(texte(130, config_t("param", 26)));
    {
        // Written as the box's value (0, 1 or 2); the box always comes back checked.
        Ligne l = nombre_ctl(131, config("OPT_Z"), Lu::Ignore);
        l.ecrit = Ecrit::Integer;
        t.push_back(
            toujours(l, [](FichierReglages& f) { f.formes().ecrire_nombre(config("OPT_Z"), 1); }));
    }
    // The window's place is applied only by the start-up placement.
    const Prop geometrie[] = {Prop::Largeur, Prop::Haut, Prop::Gauche};
    for (int n = 132; n <= 134; ++n) {
        Ligne l = nombre_ctl(n, ctl("PRES", "", -1, geometrie[n - 132]), Lu::Ignore);
        l.ecrit = Ecrit::Single;
        t.push_back(l);
    }
    t.push_back(simple_num(135, &reglages.PAS_A_PAS));
    t.push_back(long_num(136, &reglages.VITESSE_OM));
    t.push_back(simple_num(137, &reglages.Z_FIN));
    {
        // No "0" is left in the line holder for the lines after this one: a file that ends
        // early would give it to lines 241 to 269, which hold again the axis travels and
        // speeds that lines 53, 54, 72 to 74, 175 and 176 of the same file set.
        Ligne l = nombre_ctl(138, ctl("PRES", "", -1, Prop::Hauteur), Lu::Ignore);
        l.ecrit = Ecrit::Single;
        t.push_back(l);
    }
    t.push_back(vide(139));
    t.push_back(long_val(140, &reglages.ETAT_INTERFACE));
    t.push_back(long_num(141, &reglages.VITESSE_MAXI_ZPLUS));
    {
        Ligne l = texte(142, config_t("param", 43));
        l.lu = Lu::Hook;
        l.lire = [](FichierReglages& f, const std::string& s) {
            f.formes().ecrire_texte(config_t("param", 43), majuscules_ansi(s));
        };
        t.push_back(l);
    }
    t.push_back(booleen(143, config("limiteur_0")));
    t.push_back(unite_libre(144, 44));
    t.push_back(booleen(145, config("opt_axe")));
    t.push_back(booleen(146, config("OPT", 29)));
    t.push_back(unite_libre(147, 16));
    t.push_back(booleen(148, config("OPT", 19)));
    t.push_back(booleen(149, config("OPT", 5)));
    t.push_back(booleen(150, config("OPT", 20)));
    // Scales X, Y, Z; free units (theoretical then measured, X Y Z); backlash X, Y, Z.
    const int boites[] = {31, 30, 29, 32, 33, 34, 35, 36, 37, 40, 39, 38};
    for (int i = 0; i < 12; ++i) t.push_back(unite_libre(151 + i, boites[i]));
    t.push_back(booleen(163, config("opt_bs", 0)));
    t.push_back(booleen(164, config("opt_bs", 1)));
    t.push_back(long_val(165, &reglages.MVT_DEBUT));
}

// Lines 166 to 196.
void lignes_166_196(std::vector<Ligne>& t) {
    t.push_back(long_val(166, &reglages.MVT_DEBUT_2));
    t.push_back(integer_val(167, &reglages.OUTIL_INDEX));
    t.push_back(unite_libre(168, 41));
    t.push_back(long_num(169, &reglages.VITESSE_PENETRATION));
    t.push_back(vide(170));
    t.push_back(booleen(171, config("OPT", 23)));
    t.push_back(booleen(172, config("OPT", 24)));
    t.push_back(booleen(173, config("OPT", 25)));
    t.push_back(texte(174, config_t("param", 42)));
    {
        // The A axis's travel per step; its factor follows at once.
        Ligne l = texte(175, lpt_t("param", 3));
        l.apres = [](FichierReglages&, const std::string& s) {
            reglages.FACTEUR_A =
                DIVISER(reglages.FACTEUR_REF, double(val_fraction(s)) * reglages.FACTEUR_UNITE);
        };
        t.push_back(l);
    }
    t.push_back(long_num(176, &reglages.VITESSE_MAXI_A));
    for (int i = 0; i <= 3; ++i) t.push_back(booleen(177 + i, config("posom", i)));
    t.push_back(simple_num(181, &Camera::VUE_DISTANCE));
    t.push_back(simple_num(182, &Camera::VUE_ELEVATION));
    t.push_back(simple_num(183, &Camera::VUE_AZIMUT));
    t.push_back(booleen(184, config("OPT", 18)));
    {
        Ligne l = nombre_ctl(185, config("list_pm"), Lu::Hook);
        l.ecrit = Ecrit::Integer;
        l.lire = [](FichierReglages& f, const std::string& s) {
            int16_t i = lire_val_integer(s);
            f.formes().ecrire_nombre(config("list_pm"), i < 0 ? 0 : i);
        };
        t.push_back(l);
    }
    t.push_back(liste_valeur(186, config("list_CAM")));
    // The pan target comes back with the file, as those of lines 25 and 317 do.
    t.push_back(simple_num(187, &Camera::VUE_PAN_Y));
    {
        Ligne l = long_val(188, &reglages.VITESSE_COM);
        l.apres = [](FichierReglages&, const std::string&) {
            if (reglages.VITESSE_COM != 19200 && reglages.VITESSE_COM != 38400 &&
                reglages.VITESSE_COM != 0)
                reglages.VITESSE_COM = 38400;
        };
        t.push_back(l);
    }
    // Written as a Boolean, read as the box's plain value (a word clears it).
    t.push_back(case_valeur(189, config("OPT", 16)));
    t.push_back(vide(190));

    // Lines 191 to 196 are not in the earlier layout: their fields take fixed values.
    {
        Ligne l = booleen(191, config("OPT", 26));
        l.ancien_format = [](FichierReglages&) {};  // keeps its state
        t.push_back(l);
    }
    float* offsets[] = {&reglages.OFFSET_CAMERA_X, &reglages.OFFSET_CAMERA_Y,
                        &reglages.OFFSET_CUTTER_X, &reglages.OFFSET_CUTTER_Y};
    for (int i = 0; i < 4; ++i) {
        Ligne l = simple_num(192 + i, offsets[i]);
        l.ancien_format = [p = offsets[i]](FichierReglages&) { *p = 0; };
        t.push_back(l);
    }
    {
        // In both layouts the stock values are applied once these lines are behind.
        Ligne l = toujours(booleen(196, config("OPT", 27)),
                           [](FichierReglages& f) { f.fenetre().appliquer_brut(); });
        l.ancien_format = [](FichierReglages& f) {
            reglages.BRUT_P30 = reglages.BRUT_P31 = 0;
            Champs& c = f.formes();
            suite::step([&] { c.ecrire_nombre(config("OPT", 27), 0); });
            suite::step([&] { c.ecrire_nombre(config("opt_fin", 5), 0); });
            suite::step([&] { c.ecrire_nombre(config("opt_fin", 6), 0); });
            f.fenetre().appliquer_brut();
        };
        t.push_back(l);
    }
}

}  // namespace

void lignes_098_196(std::vector<Ligne>& t) {
    lignes_098_124(t);
    lignes_125_165(t);
    lignes_166_196(t);
}

}  // namespace ombrix::lignes_reglages
