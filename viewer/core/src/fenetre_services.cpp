// The main window's services that run without it: timer, gauge, recent files, prompts.
#include "ombrix/fenetre_services.hpp"

#include <algorithm>
#include <cctype>

#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/voisins.hpp"
#include "suite/guard.hpp"

namespace ombrix {

namespace {

// Maps p, in thousandths, to the gauge width, so p = 500 gives half of kLargeurJauge. The width is
// stored in pres even when no progress form exists, and it is drawn on the GGV control only when
// such a form is posed.
void montrer_jauge(ServicesFenetre& fenetre, EtatPres& pres, double p) {
    pres.ggv_width = static_cast<float>(p / 1000.0 * kLargeurJauge);
    // The bar itself, in the main window's progress panel; the next events let it show.
    if (suite::forms::Form* f = fenetre.formes().pres_posee())
        if (suite::forms::Control* g = f->find("GGV")) g->set_width(pres.ggv_width);
}
}  // namespace

void ACTIVER_TIMER(EtatFenetre& etat) {
    // Only switches the timer on, never off, and does nothing while DEMARRAGE is nonzero.
    if (!etat.pres.tim_enabled && !etat.DEMARRAGE) etat.pres.tim_enabled = true;
}

void REGLER_TIMER(EtatFenetre& etat, bool actif) {
    if (!etat.DEMARRAGE) etat.pres.tim_enabled = actif;
}

void RAFRAICHIR_VARIP(ServicesFenetre& fenetre) {
    VIDE_LECTURE();
    suite::step([&] { fenetre.varip_ena(); });
}

void JAUGE_PROGRES(ServicesFenetre& fenetre, EtatFenetre& etat, int32_t n, int32_t total) {
    EtatPres& pres = etat.pres;
    // A repeated n returns before any redraw.
    if (n == pres.jauge_dernier) return;
    // p is n times DIVISER(1000, total), clamped to 1..1000, so even n = 0 shows one thousandth of
    // the bar.
    double p = double(n) * DIVISER(1000, total);
    if (p > 1000) p = 1000;
    if (p < 1) p = 1;
    montrer_jauge(fenetre, pres, p);
    pres.jauge_dernier = n;
}

void JAUGE_PROGRES_0(ServicesFenetre& fenetre, EtatFenetre& etat, int32_t n, bool force) {
    EtatPres& pres = etat.pres;
    // Same scheme as JAUGE_PROGRES, but scaled against reglages.VITESSE_MAXI with a floor of 0.
    // `force` redraws even an unchanged n, which RAZ_JAUGE needs to reset a bar whose last value
    // was already 0.
    if (n == pres.jauge0_dernier && !force) return;
    double p = double(n) * DIVISER(1000, reglages.VITESSE_MAXI);
    if (p > 1000) p = 1000;
    if (p < 0) p = 0;
    montrer_jauge(fenetre, pres, p);
    pres.jauge0_dernier = n;
}

void RAZ_JAUGE(ServicesFenetre& fenetre, EtatFenetre& etat) {
    JAUGE_PROGRES_0(fenetre, etat, 0, true);
}

void MAJ_RECENTS(ServicesFenetre& fenetre, const std::string& chemin) {
    if (chemin.empty() || !EXISTE(chemin)) return;
    // The recent entries are the settings record's fields of the main window.
    controles::Source& src = fenetre.formes();
    std::array<std::string, 8> t;
    t[0] = chemin;
    // Captions 0 to 6 move into t[1..7], one place behind the new path; the old caption 6 (t[7])
    // is never written back.
    for (int i = 0; i <= 6; ++i) {
        std::string c = src.texte("PRES", "mnuselect", i);
        // "..." marks an empty entry; "---" is the first entry's caption before any file.
        t[i + 1] = c == "..." || c == "---" ? std::string() : c;
    }
    src.set_texte("PRES", "mnuselect", 0, chemin);
    const std::string cle = MINUSCULES(chemin);
    int k = 1;
    // Entries equal to the path, ignoring case, are skipped: with entries A, B, C and path b, slot
    // 0 gets b, slot 1 gets A, B is dropped and slot 2 gets C.
    for (int i = 1; i <= 6; ++i)
        if (MINUSCULES(t[i]) != cle) src.set_texte("PRES", "mnuselect", k++, t[i]);
}

std::array<bool, 7> recents_visibles(controles::Source& formes) {
    // v{true} sets only v[0], so the first entry always shows and the others show only when their
    // caption is not empty.
    std::array<bool, 7> v{true};
    for (int i = 1; i <= 6; ++i) v[std::size_t(i)] = !formes.texte("PRES", "mnuselect", i).empty();
    return v;
}

void RAZ_TOUCHES(EtatFenetre& etat, int16_t code, int16_t maj) {
    etat.TOUCHE_RELACHEE = code;
    etat.ETAT_MAJ_TOUCHE = maj;
}

// Fills texte with the macro help, lines split by reglages.SAUT_LIGNE, and also returns it by
// value.
std::string AIDE_MACROS(std::string& texte) {
    const std::string& s = reglages.SAUT_LIGNE;
    texte = "MACROS disponibles...:" + s + s + "BON BOFF P1ON P1OFF P2ON P2OFF MOTON MOTOFF" + s +
            "T(s) O(n) STOP PAUSE MEM/GOMEM(1 à 9)" + s + "000 SETX0 SETY0 SETZ0 SETA0 SETC0" + s +
            s + "OP ZOP OPRG PCO AOP COP YOP XOP PDD ZMAX ZD" + s + "PALP OM OMX OMY OMZ OMA OMC" +
            s + "+XB -XB +YB -YB +ZB -ZB +ZMAR -ZMAR" + s + s +
            "(ex: T5=tempo 5s, O3=chtg outil n°3)" + s;
    return texte;
}

// Shows no prompt: the first argument is ignored, b is kept in VALEUR_SAISIE and c is returned as
// a number.
double SAISIE_VALEUR(EtatFenetre& etat, const std::string&, const std::string& b,
                     const std::string& c) {
    etat.VALEUR_SAISIE = b;
    return NUM(c);
}

}  // namespace ombrix
