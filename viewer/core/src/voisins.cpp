#include "ombrix/voisins.hpp"

#include <string>

#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace {
Voisins g_voisins;

// A hook its owner never bound: the step that needs it fails rather than guessing.
template <class F>
const F& lie(const F& f, const char* nom) {
    if (!f) throw suite::StepError(std::string("hook not bound: ") + nom);
    return f;
}
}  // namespace

Voisins& voisins() { return g_voisins; }
void reset_voisins() { g_voisins = Voisins{}; }

// Without an interpreter or a main window (a dialog on its own) there is nobody to tell.
void executer_commande(const std::string& mot, std::string& reponse, bool& garder) {
    if (g_voisins.executer_commande) g_voisins.executer_commande(mot, reponse, garder);
}
void enregistrer_si_permis() {
    if (g_voisins.enregistrer_si_permis) g_voisins.enregistrer_si_permis();
}
void varip_ena() {
    if (g_voisins.varip_ena) g_voisins.varip_ena();
}
void rendre_focus() {
    if (g_voisins.rendre_focus) g_voisins.rendre_focus();
}

void appliquer_brut() { lie(g_voisins.appliquer_brut, "appliquer_brut")(); }
void regler_unite_vitesse() { lie(g_voisins.regler_unite_vitesse, "regler_unite_vitesse")(); }
std::string format_cote(double mm) { return lie(g_voisins.format_cote, "format_cote")(mm); }
std::string format_decimales(double v) {
    return lie(g_voisins.format_decimales, "format_decimales")(v);
}
float val_fraction(const std::string& text) {
    return lie(g_voisins.val_fraction, "val_fraction")(text);
}
void fin_immediate() { lie(g_voisins.fin_immediate, "fin_immediate")(); }

void lier_formats() {
    g_voisins.regler_unite_vitesse = [] { REGLER_UNITE_VITESSE(); };
    g_voisins.format_cote = [](double mm) { return FORMAT_COTE(mm); };
    g_voisins.format_decimales = [](double x) {
        std::string t = suite::number_text(FORMAT_DECIMALES(x));
        return REMPLACER(t, suite::decimal_separator(), ".");
    };
    g_voisins.val_fraction = [](const std::string& t) { return VAL_FRACTION(t); };
}

}  // namespace ombrix
