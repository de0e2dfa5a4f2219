// Settings file lines 516 to 581.
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/palette.hpp"
#include "ombrix/reglages_champs.hpp"
#include "ombrix/reglages_lignes_311_581.hpp"
#include "suite/numbers.hpp"

namespace ombrix::lignes_reglages {

namespace {

Ligne opt(int n, Champ c, const char* d) { return avec_defaut(drapeau(n, c, false), d); }

// A colour button: the line's text goes to the button, which converts it.
Ligne couleur_bouton(int n, int bouton, const char* d) {
    Ligne l = nombre_ctl(n, cfg("bt_fond", bouton), Lu::Hook);
    l.lire = [bouton](FichierReglages& f, const std::string& s) {
        f.formes().ecrire_nombre(cfg("bt_fond", bouton), suite::to_int32(convertir(s)));
    };
    return avec_defaut(l, d);
}

// An element colour: a palette index, shown again on its colour button.
Ligne couleur_element(int n, int32_t* champ, int bouton, const char* d) {
    Ligne l = avec_defaut(long_val(n, champ), d);
    l.apres = [champ, bouton](FichierReglages& f, const std::string&) {
        // An index the palette does not hold is stored, but its button keeps its colour.
        if ((*champ < 0 || *champ > 31) && *champ != 99)
            throw suite::StepError("palette index " + std::to_string(*champ));
        f.formes().ecrire_nombre(cfg("bt_fond", bouton), COULEUR_INDICE(*champ));
    };
    return l;
}

// A marker point's coordinate, reached through its index at each use (the array may be
// resized).
Ligne point_repere(int n, suite::Array1<float>& tableau, int i) {
    Ligne l = vide(n);
    l.ecrit = Ecrit::Hook;
    l.ecrire = [&tableau, i](Champs&) { return ecrire_single(tableau(i)); };
    l.lu = Lu::Hook;
    l.lire = [&tableau, i](FichierReglages&, const std::string& s) {
        tableau(i) = lire_num_single(s);
    };
    return avec_defaut(l, "0");
}

}  // namespace

void lignes_516_581(std::vector<Ligne>& t) {
    const char* remplissage[] = {"Times New Roman", "16", "0", "0", "0"};
    for (int n = 516; n <= 520; ++n) t.push_back(ignoree(n, remplissage[n - 516]));
    t.push_back(couleur_bouton(521, 5, "0"));
    t.push_back(couleur_bouton(522, 6, "16777215"));
    // Where the file dialogs open: the option selected last in file order stays.
    const int rep[] = {3, 0, 1, 2, 4};
    for (int k = 0; k < 5; ++k)
        t.push_back(opt(523 + k, cfg("SS_REP", rep[k]), k == 0 ? "-1" : "0"));
    t.push_back(avec_defaut(texte(528, cfg_t("REP_PERSO")), ""));
    for (int k = 93; k <= 96; ++k) t.push_back(opt(529 + (k - 93), cfg("OPT", k), "0"));
    for (int i = 1; i <= 6; ++i) {
        t.push_back(point_repere(531 + 2 * i, reglages.POINT_REPERE_X, i));
        t.push_back(point_repere(532 + 2 * i, reglages.POINT_REPERE_Y, i));
    }
    t.push_back(avec_defaut(texte(545, cfg_t("REP_INI")), ""));
    t.push_back(opt(546, cfg("OPT", 62), "-1"));
    const char* acc[] = {"SEUIL_G", "GAIN_G", "FCT_ACC", "T_FILTRE"};
    const char* acc_d[] = {"0.1", "9", "1", "0.5"};
    for (int k = 0; k < 4; ++k)
        t.push_back(avec_defaut(texte_num(547 + k, lpt_t(acc[k])), acc_d[k]));
    t.push_back(opt(551, lpt("OPT_G_PARAB"), "0"));
    for (int k = 0; k <= 2; ++k) t.push_back(opt(552 + k, cfg("SS_CUT", k), k == 0 ? "-1" : "0"));
    const int decal[] = {82, 92, 93, 94, 95, 96, 97};
    for (int k = 0; k < 7; ++k)
        t.push_back(avec_defaut(texte_num(555 + k, cfg_t("param", decal[k])), k == 6 ? "3" : "0"));
    const char* vides[] = {"0", "0", "Perso 3", "", "0"};
    for (int n = 562; n <= 566; ++n) {
        Ligne l = vide(n);
        t.push_back(avec_defaut(l, vides[n - 562]));
    }
    t.push_back(couleur_element(567, &reglages.COULEUR_FILAIRE_3D, 9, "9"));
    t.push_back(couleur_element(568, &reglages.COULEUR_MARTYR, 10, "0"));
    t.push_back(couleur_element(569, &reglages.COULEUR_BRUT_2D, 8, "10"));
    t.push_back(couleur_element(570, &reglages.COULEUR_FILAIRE_2D, 7, "11"));
    t.push_back(couleur_element(571, &reglages.COULEUR_SURFACE_USINEE, 11, "11"));
    t.push_back(couleur_element(572, &reglages.COULEUR_SURFACE_NON_USINEE, 12, "11"));
    t.push_back(avec_defaut(litteral(573, "0"), "11"));
    t.push_back(avec_defaut(litteral(574, "0"), "11"));
    t.push_back(ignoree(575, "0"));
    t.push_back(ignoree(576, "-1"));
    t.push_back(opt(577, cfg("OPT", 60), "0"));
    {
        // Written like line 581; the state comes back from line 581 alone.
        Ligne l = avec_defaut(booleen(578, cfg("SSom")), "0");
        l.lu = Lu::Ignore;
        t.push_back(l);
    }
    t.push_back(opt(579, cfg("OPT_HD"), "-1"));
    t.push_back(opt(580, cfg("OPT_TRANS"), "0"));
    t.push_back(opt(581, cfg("SSom"), "0"));
}

}  // namespace ombrix::lignes_reglages
