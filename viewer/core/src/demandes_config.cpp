// The requests of the settings dialog, and those about the element colours: what changed,
// turned into the record's fields by their owner. The settings dialog's "Poursuivre" and a
// first start's machine values read the dialog's boxes alike.
#include "ombrix/demandes_config.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ombrix/axes.hpp"
#include "ombrix/brut.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/etat_config.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/palette.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_champs.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

using lignes_reglages::Champs;
using lignes_reglages::ctl;
using lignes_reglages::Prop;

namespace {

// The settings dialog's box param(k) as a number, and as its apply step takes it: a length in
// mm, a travel (its magnitude) in mm, a feed in mm/min.
double nombre(controles::Source& c, int k) { return NUM(controles::config_param(c, k)); }
float longueur(controles::Source& c, int k) {
    return suite::to_single(nombre(c, k) * reglages.FACTEUR_UNITE);
}
float course(controles::Source& c, int k) {
    return suite::to_single(std::fabs(nombre(c, k)) * reglages.FACTEUR_UNITE);
}
int32_t avance(controles::Source& c, int k) {
    return suite::to_int32(nombre(c, k) * reglages.FACTEUR_VITESSE);
}

}  // namespace

namespace demandes {

// --- Element colours ---------------------------------------------------------------------------

namespace {
int32_t& champ(Element e) {
    switch (e) {
        case Element::filaire_2d: return reglages.COULEUR_FILAIRE_2D;
        case Element::brut_2d: return reglages.COULEUR_BRUT_2D;
        case Element::filaire_3d: return reglages.COULEUR_FILAIRE_3D;
        case Element::martyr: return reglages.COULEUR_MARTYR;
        case Element::surface_usinee: return reglages.COULEUR_SURFACE_USINEE;
        case Element::surface_brute: return reglages.COULEUR_SURFACE_NON_USINEE;
    }
    return reglages.COULEUR_FILAIRE_2D;
}
}  // namespace

Element element_du_bouton(int n) {
    if (n < 7 || n > 12)
        throw suite::StepError("no element colour for button " + std::to_string(n));
    return Element(n - 7);
}

int32_t indice_element(Element e) { return champ(e); }

int32_t indice_element_palette(Element e) {
    int32_t& i = champ(e);
    COULEUR_INDICE(i);
    return i;
}

void couleur_element(Element e, int32_t indice) { champ(e) = indice; }

void filaire_2d_admis() {
    switch (reglages.COULEUR_FILAIRE_2D) {
        case 3:
        case 9:
        case 10:
        case 11:
        case 13:
        case 14:
        case 15: break;
        default: reglages.COULEUR_FILAIRE_2D = 14;
    }
}

// --- The settings dialog -------------------------------------------------------------------------

void choix_config(ChoixConfig choix, int32_t v) {
    switch (choix) {
        case ChoixConfig::vue_2d_cote_a_cote: reglages.VUE_2D_COTE_A_COTE = int16_t(v); break;
        case ChoixConfig::degager_au_plus_haut: reglages.DEGAGER_AU_PLUS_HAUT = v; break;
        case ChoixConfig::position_pco: reglages.POSITION_PCO = v; break;
        case ChoixConfig::type_chargeur: reglages.TYPE_CHARGEUR = int16_t(v); break;
        case ChoixConfig::editeur_iso: reglages.OPTION_EDITEUR_ISO = v; break;
        case ChoixConfig::ordre_axes: reglages.ORDRE_AXES = v; break;
        case ChoixConfig::sorties_chargeur: reglages.MODE_SORTIES_CHARGEUR = int16_t(v); break;
        case ChoixConfig::palpeur_fixe: reglages.PALPEUR_FIXE = int16_t(v); break;
        case ChoixConfig::pco_sur_om: reglages.PCO_SUR_OM = int16_t(v); break;
        case ChoixConfig::compteurs_actifs: reglages.COMPTEURS_ACTIFS = v; break;
        case ChoixConfig::facteur_lissage:
            reglages.FACTEUR_LISSAGE = std::clamp<int16_t>(int16_t(v), 0, 3);
            break;
        case ChoixConfig::taille_police: reglages.TAILLE_POLICE_SERIGRAPHIE = int16_t(v); break;
        case ChoixConfig::police_choisie:
            if (v >= 10)
                reglages.CHOIX_POLICE_2 = int16_t(v);
            else
                reglages.POLICE_1_CHOISIE = int16_t(v);
            break;
        case ChoixConfig::couleur_fond_vues: reglages.COULEUR_FOND_VUES = v; break;
    }
}

void appliquer_config(controles::Source& c, const Travail& job) {
    const bool C = job.MODE_CUT3D != 0;
    // Lengths, in millimetres.
    reglages.POINT_OP_X = longueur(c, 13);
    reglages.POINT_OP_Y =
        suite::to_single(nombre(c, 12) * reglages.FACTEUR_UNITE * reglages.SENS_Y);
    reglages.POINT_OP_Z = longueur(c, 11);
    reglages.VALEUR_SCHEMA_PCO = longueur(c, 25);
    reglages.PCO_DEGAGEMENT_XY = longueur(c, 48);
    reglages.PCO_DEGAGEMENT_Z = longueur(c, 47);
    reglages.CONFIG_P14 = longueur(c, 14);
    reglages.PAS_A_PAS = longueur(c, 19);
    reglages.APPROCHE_PALPEUR = longueur(c, 28);
    reglages.PRE_AVANCE_LENTE = longueur(c, 23);
    REGLE_P27(c);
    reglages.Z_FIN = longueur(c, 21);
    reglages.VALEUR_333 = course(c, 5);
    reglages.COURSE_Y = course(c, 6);
    reglages.COURSE_Z = course(c, 8);
    // The - side travels are kept by the settings record and read by the view fitting.
    reglages.LIMITE_X_MOINS = course(c, 49);
    reglages.LIMITE_Y_MOINS = course(c, 50);
    reglages.LIMITE_Z_PLUS = course(c, 51);
    reglages.CONFIG_P41 = suite::to_int32(nombre(c, 41) * reglages.FACTEUR_UNITE);
    reglages.CONFIG_P16 = longueur(c, 16);
    if (reglages.CONFIG_P16 < 1) reglages.CONFIG_P16 = 1;
    CALCUL_Z_DEGAGEMENT(c, job);
    reglages.FORMAT_COMPTEURS = controles::texte(c, "config", "param4");
    reglages.PAS_A_PAS = std::clamp(reglages.PAS_A_PAS, 0.001f, 1.0f);
    if (reglages.APPROCHE_PALPEUR < 0) reglages.APPROCHE_PALPEUR = 0;
    if (reglages.APPROCHE_PALPEUR > reglages.COURSE_Z)
        reglages.APPROCHE_PALPEUR = reglages.COURSE_Z;
    // Feeds, in mm/min.
    reglages.CONFIG_P9 = avance(c, 9);
    reglages.CONFIG_P10 = avance(c, 10);
    reglages.CONFIG_P24 = avance(c, 24);
    reglages.VITESSE_MAXI_ZPLUS = avance(c, 22);
    reglages.CONFIG_P4 = avance(c, 4);
    reglages.VITESSE_OM = avance(c, 20);
    reglages.CONFIG_P45 = avance(c, 45);
    reglages.CONFIG_P18 = suite::to_int32(nombre(c, 18));
    if (reglages.VITESSE_BROCHE < reglages.CONFIG_P18)
        reglages.VITESSE_BROCHE = reglages.CONFIG_P18;
    borner_avances();
    // Travels.
    for (float* t :
         {&reglages.VALEUR_333, &reglages.COURSE_Y, &reglages.COURSE_Z, &reglages.LIMITE_Z_PLUS})
        if (*t > 10000) *t = 10000;
    if (reglages.LIMITE_X_MOINS > 10000) reglages.LIMITE_X_MOINS = 10000;
    if (reglages.LIMITE_Y_MOINS > 10000) reglages.LIMITE_Y_MOINS = 10000;
    if (reglages.MODE_MACHINE) {
        if (!controles::coche(c, "config", "Opt_INV_xyz")) reglages.LIMITE_Z_PLUS = 0;
    } else if (reglages.LIMITE_Z_PLUS < reglages.Z_DEGAGEMENT) {
        reglages.LIMITE_Z_PLUS = reglages.Z_DEGAGEMENT;
    }
    if (C) reglages.LIMITE_Z_PLUS = 0;
    // The plunge feed within its range.
    if (reglages.VITESSE_PENETRATION > reglages.VITESSE_MAXI_Z)
        reglages.VITESSE_PENETRATION = reglages.VITESSE_MAXI_Z;
    if (reglages.VITESSE_PENETRATION < reglages.VITESSE_LIMITE)
        reglages.VITESSE_PENETRATION = suite::to_int32(reglages.VITESSE_LIMITE);
}

void empreinte_affichage(float valeur) { reglages.EMPREINTE_AFFICHAGE = valeur; }

void lame_cutter(const LameCutter& lame) { reglages.LAME_CUTTER = lame; }
void couleur_editee(int32_t couleur) { reglages.COULEUR_EDITEE = couleur; }
void palette_ouverte(bool ouverte) { reglages.RETOUR_PALETTE = ouverte ? -1 : 0; }

}  // namespace demandes

void borner_avances() {
    const int32_t plancher = suite::to_int32(reglages.VITESSE_LIMITE);
    const int32_t plafond = suite::to_int32(reglages.VITESSE_MAXI);
    if (reglages.CONFIG_P9 > reglages.VITESSE_MAXI) reglages.CONFIG_P9 = plafond;
    if (reglages.CONFIG_P10 < reglages.VITESSE_LIMITE) reglages.CONFIG_P10 = plancher;
    if (reglages.CONFIG_P24 < reglages.VITESSE_LIMITE) reglages.CONFIG_P24 = plancher;
    if (reglages.CONFIG_P24 > 600) reglages.CONFIG_P24 = 600;
    if (reglages.VITESSE_MAXI_ZPLUS < reglages.VITESSE_LIMITE)
        reglages.VITESSE_MAXI_ZPLUS = plancher;
    if (reglages.VITESSE_MAXI_ZPLUS > reglages.VITESSE_MAXI) reglages.VITESSE_MAXI_ZPLUS = plafond;
    if (reglages.CONFIG_P4 < reglages.VITESSE_LIMITE) reglages.CONFIG_P4 = plancher;
    if (reglages.VITESSE_OM < reglages.VITESSE_LIMITE) reglages.VITESSE_OM = plancher;
    if (reglages.CONFIG_P45 < reglages.VITESSE_LIMITE) reglages.CONFIG_P45 = 30;
}

void valeurs_machine_de_conception(Champs& formes) {
    auto nombre = [&](int k) {
        double v = 0;
        suite::step([&] { v = NUM(formes.lire_texte(ctl("config", "param", k, Prop::Texte))); });
        return v;
    };
    auto course = [&](int k) {
        return suite::to_single(std::fabs(nombre(k)) * reglages.FACTEUR_UNITE);
    };
    // The X box's design value is the closing guard's 333; a first start takes 300, the
    // default extent along X, beside the design 200 along Y.
    reglages.VALEUR_333 = course(5) == 333.0f ? 300.0f : course(5);
    reglages.COURSE_Y = course(6);
    reglages.COURSE_Z = course(8);
    const std::pair<int, int32_t*> vitesses[] = {
        {10, &reglages.CONFIG_P10},        {9, &reglages.CONFIG_P9}, {45, &reglages.CONFIG_P45},
        {24, &reglages.CONFIG_P24},        {4, &reglages.CONFIG_P4}, {20, &reglages.VITESSE_OM},
        {22, &reglages.VITESSE_MAXI_ZPLUS}};
    for (auto [k, v] : vitesses) *v = suite::to_int32(nombre(k) * reglages.FACTEUR_VITESSE);
    // The fast manual feed's design value can pass the machine's maximum speed: the values
    // in effect are those "Poursuivre" would keep, so that confirming the dialog unchanged
    // changes no speed.
    borner_avances();
    // "Poursuivre" checks "Inertie" when neither feed option is checked, as a file without
    // that line does: a first start has it checked already.
    if (!controles::config_opt(formes, 76) && !controles::config_opt(formes, 75))
        suite::step([&] { formes.ecrire_nombre(ctl("config", "OPT", 75), -1); });
    // The Z "+" travel holds the planned clearance (box 7, with the parabolic height of
    // box 14 when that option is on), as the settings dialog's check asks of a floating
    // origin: the first start takes the travel that check would set, with no message.
    const double d = nombre(7), h = nombre(14);
    const bool parabolique = controles::config_opt(formes, 19);
    const double z = double(reglages.LIMITE_Z_PLUS) / reglages.FACTEUR_UNITE;
    if (parabolique ? z <= d + h : z <= d)
        reglages.LIMITE_Z_PLUS = suite::to_single(
            (parabolique ? std::floor(d + h) + 5 : std::floor(d) + 15) * reglages.FACTEUR_UNITE);
}

}  // namespace ombrix
