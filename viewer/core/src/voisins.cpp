#include "ombrix/voisins.hpp"

#include <cmath>
#include <cstdlib>

#include "ombrix/controles.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/helpers.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {
Voisins g_voisins;

// Number text with "." whatever the user's locale.
std::string texte_point(double v) {
    std::string s = suite::number_text(v);
    const std::string& sep = suite::decimal_separator();
    if (sep != ".")
        if (auto p = s.find(sep); p != std::string::npos) s.replace(p, sep.size(), ".");
    return s;
}
}  // namespace

Voisins& voisins() { return g_voisins; }
void reset_voisins() { g_voisins = Voisins{}; }

void executer_commande(const std::string& mot, std::string& reponse, bool& garder) {
    if (g_voisins.executer_commande) g_voisins.executer_commande(mot, reponse, garder);
}
void enregistrer_si_permis() {
    if (g_voisins.enregistrer_si_permis) g_voisins.enregistrer_si_permis();
}
void appliquer_brut() {
    if (g_voisins.appliquer_brut)
        g_voisins.appliquer_brut();
    else
        appliquer_brut_defaut();
}
void regler_unite_vitesse() {
    if (g_voisins.regler_unite_vitesse)
        g_voisins.regler_unite_vitesse();
    else
        regler_unite_vitesse_defaut();
}
std::string format_cote(double mm) {
    return g_voisins.format_cote ? g_voisins.format_cote(mm) : format_cote_defaut(mm);
}
std::string format_decimales(double v) {
    return g_voisins.format_decimales ? g_voisins.format_decimales(v) : format_decimales_defaut(v);
}
float val_fraction(const std::string& text) {
    return g_voisins.val_fraction ? g_voisins.val_fraction(text) : val_fraction_defaut(text);
}
void varip_ena() {
    if (g_voisins.varip_ena) g_voisins.varip_ena();
}
void rendre_focus() {
    if (g_voisins.rendre_focus) g_voisins.rendre_focus();
}
void fin_immediate() {
    if (g_voisins.fin_immediate)
        g_voisins.fin_immediate();
    else
        std::_Exit(0);  // no destructors, no closing handlers, nothing saved
}

void appliquer_brut_defaut() {
    using namespace controles;
    suite::step([] {
        if (coche("BRUT", "opt_etau", 0)) {
            ORIGINE_X = MODE_REVOL ? BRUT_P29 : BRUT_P3;
            ORIGINE_Y = MODE_REVOL ? BRUT_P18 : BRUT_P4;
            Z_PIECE = MARTYR_Z;
        } else {
            ORIGINE_X = BRUT_P10;
            ORIGINE_Y = BRUT_P9;
            Z_PIECE = ETAU_Z;
        }
    });
    if (MODE_TOUR) Z_PIECE = 0;
    if (MODE_MACHINE) ORIGINE_X = ORIGINE_Y = 0;
    suite::step([] {
        SIGNE_OM_X = coche("config", "posom", 0) || coche("config", "posom", 3) ? 1 : -1;
        SIGNE_OM_Y = coche("config", "posom", 0) || coche("config", "posom", 1) ? 1 : -1;
    });
    suite::step([] {
        source().set_texte("BRUT", "param", 24, format_cote(BRUT_P24));
        source().set_texte("BRUT", "param", 23, format_cote(double(BRUT_P24) - ETENDUE_Z - Z_PIECE));
    });
    HAUTEUR_PALPEUR = 0;
}

void regler_unite_vitesse_defaut() {
    const std::string& u = UNITE_AVANCE;
    bool pouces = false;
    if (u == "mm/s")
        facteur_vitesse_defaut = 60;
    else if (u == "Hz")
        facteur_vitesse_defaut = FACTEUR_REF * 60;
    else if (u == "mm/min")
        facteur_vitesse_defaut = 1;
    else if (u == "m/min")
        facteur_vitesse_defaut = 1000;
    else if (u == "in/min")
        facteur_vitesse_defaut = 25.4f, pouces = true;
    else if (u == "in/s")
        facteur_vitesse_defaut = 1524, pouces = true;
    FACTEUR_UNITE = pouces ? 25.4f : 1.f;
}

std::string format_cote_defaut(double mm) {
    std::string masque = controles::texte("config", "param4");
    if (masque.empty()) masque = "0.00";
    return suite::format_mask(mm / FACTEUR_UNITE, masque);
}

std::string format_decimales_defaut(double v) {
    double a = std::fabs(v);
    if (a == 0) return "0";
    if (a > 1000 || a == std::floor(a)) return texte_point(v);
    const char* masque = a <= 0.001 ? "0.0#####"
                         : a <= 0.01 ? "0.0####"
                         : a <= 0.1  ? "0.0###"
                         : a <= 1    ? "0.0##"
                         : a <= 10   ? "0.0#"
                         : a <= 100  ? "0.0"
                                     : "0";
    double arrondi = NUM(suite::format_mask(a, masque));
    return texte_point(v < 0 ? -arrondi : arrondi);
}

float val_fraction_defaut(const std::string& text) {
    auto p = text.find('/');
    if (p == std::string::npos) return suite::to_single(NUM(text));
    return DIVISER(NUM(std::string_view(text).substr(0, p)), NUM(std::string_view(text).substr(p + 1)));
}

}  // namespace ombrix
