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
#include "etat_modifiable.hpp"
#include "ombrix/voisins.hpp"
#include "suite/guard.hpp"

namespace ombrix {

namespace {

void montrer_jauge(ServicesFenetre& fenetre, double p) {
    EtatPres& pres = etat_a_changer(fenetre).pres;
    pres.ggv_width = static_cast<float>(p / 1000.0 * kLargeurJauge);
    // The bar itself, in the main window's progress panel; the next events let it show.
    if (suite::forms::Form* f = fenetre.formes().pres_posee())
        if (suite::forms::Control* g = f->find("GGV")) g->set_width(pres.ggv_width);
}
}  // namespace

void ACTIVER_TIMER(ServicesFenetre& fenetre) {
    EtatPres& p = etat_a_changer(fenetre).pres;
    if (!p.tim_enabled && !fenetre.etat().DEMARRAGE) p.tim_enabled = true;
}

void REGLER_TIMER(ServicesFenetre& fenetre, bool actif) {
    if (!etat_a_changer(fenetre).DEMARRAGE) etat_a_changer(fenetre).pres.tim_enabled = actif;
}

void RAFRAICHIR_VARIP(ServicesFenetre& fenetre) {
    VIDE_LECTURE();
    suite::step([&] { fenetre.varip_ena(); });
}

void JAUGE_PROGRES(ServicesFenetre& fenetre, int32_t n, int32_t total) {
    EtatPres& pres = etat_a_changer(fenetre).pres;
    if (n == pres.jauge_dernier) return;
    double p = double(n) * DIVISER(1000, total);
    if (p > 1000) p = 1000;
    if (p < 1) p = 1;
    montrer_jauge(fenetre, p);
    pres.jauge_dernier = n;
}

void JAUGE_PROGRES_0(ServicesFenetre& fenetre, int32_t n, bool force) {
    EtatPres& pres = etat_a_changer(fenetre).pres;
    if (n == pres.jauge0_dernier && !force) return;
    double p = double(n) * DIVISER(1000, reglages.VITESSE_MAXI);
    if (p > 1000) p = 1000;
    if (p < 0) p = 0;
    montrer_jauge(fenetre, p);
    pres.jauge0_dernier = n;
}

void RAZ_JAUGE(ServicesFenetre& fenetre) { JAUGE_PROGRES_0(fenetre, 0, true); }

void RAZ_DECALAGE_VUE(ServicesFenetre& fenetre) { etat_a_changer(fenetre).DECALAGE_VUE = 0; }

void MAJ_RECENTS(ServicesFenetre& fenetre, const std::string& chemin) {
    if (chemin.empty() || !EXISTE(chemin)) return;
    // The recent entries are the settings record's fields of the main window.
    controles::Source& src = fenetre.formes();
    std::array<std::string, 8> t;
    t[0] = chemin;
    for (int i = 0; i <= 6; ++i) {
        std::string c = src.texte("PRES", "mnuselect", i);
        // "..." marks an empty entry; "---" is the first entry's caption before any file.
        t[i + 1] = c == "..." || c == "---" ? std::string() : c;
    }
    src.set_texte("PRES", "mnuselect", 0, chemin);
    const std::string cle = MINUSCULES(chemin);
    int k = 1;
    for (int i = 1; i <= 6; ++i)
        if (MINUSCULES(t[i]) != cle) src.set_texte("PRES", "mnuselect", k++, t[i]);
    for (int i = 1; i <= 6; ++i)
        etat_a_changer(fenetre).pres.mnuselect_visible[i] =
            !src.texte("PRES", "mnuselect", i).empty();
}

void RAZ_TOUCHES(ServicesFenetre& fenetre, int16_t code, int16_t maj) {
    etat_a_changer(fenetre).TOUCHE_RELACHEE = code;
    etat_a_changer(fenetre).ETAT_MAJ_TOUCHE = maj;
}

std::string AIDE_MACROS(std::string& texte) {
    const std::string& s = reglages.SAUT_LIGNE;
    texte = "MACROS disponibles...:" + s + s + "BON BOFF P1ON P1OFF P2ON P2OFF MOTON MOTOFF" + s +
            "T(s) O(n) STOP PAUSE MEM/GOMEM(1 à 9)" + s + "000 SETX0 SETY0 SETZ0 SETA0 SETC0" + s +
            s + "OP ZOP OPRG PCO AOP COP YOP XOP PDD ZMAX ZD" + s + "PALP OM OMX OMY OMZ OMA OMC" +
            s + "+XB -XB +YB -YB +ZB -ZB +ZMAR -ZMAR" + s + s +
            "(ex: T5=tempo 5s, O3=chtg outil n°3)" + s;
    return texte;
}

double SAISIE_VALEUR(ServicesFenetre& fenetre, const std::string&, const std::string& b,
                     const std::string& c) {
    etat_a_changer(fenetre).VALEUR_SAISIE = b;
    return NUM(c);
}

}  // namespace ombrix
