// The main window as the program holds it: its parts made with it, its form, and the services
// it hands the core and the dialogs, each carried out by the part it concerns.
#include "ombrix/fenetre_principale.hpp"

#include "ombrix/brut.hpp"
#include "ombrix/cadrage.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/disposition_pres.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/rapport_hote.hpp"
#include "suite/guard.hpp"

namespace ombrix {

using suite::forms::Form;

// FenetreOmbrix owns the main window's form, state, render, report and interpreter, and hands its
// members to PartiePres objects and to ServicesPres. Most ServicesPres methods forward to a helper
// or a part, using the window's own job, forms and render state; demander decides whether a
// request acts now or waits. preparer_ombrix, charger_ombrix and liberer_ombrix fix the order of
// start and end. At start, the command line is stored, the form is set and linked, then Form_Load
// runs; at the end, GL goes before its surface, the form and the dialogs.
FenetreOmbrix::FenetreOmbrix(PlateformePres& plateforme)
    : plateforme_(plateforme),
      rendu_(formes_),
      rapport_(services_, formes_, rendu_.etat,
               [this](const Travail& job) { TITRE_FENETRE(rendu_, job); }),
      interpreteur_(services_, etat_) {}

// Goes through poser_forme, so formes_ stops pointing at the form before the form is destroyed.
FenetreOmbrix::~FenetreOmbrix() { poser_forme(nullptr); }

void FenetreOmbrix::poser_forme(std::unique_ptr<Form> forme) {
    // Cleared only if formes_ still points at this window's form, so a form set there by other
    // code is left alone.
    if (forme_ && formes_.pres_posee() == forme_.get()) formes_.poser_pres(nullptr);
    // A new form goes through charger_pres; nullptr just releases the current one.
    forme_ = forme ? fenetres::charger_pres(std::move(forme)) : nullptr;
    if (forme_) formes_.poser_pres(forme_.get());
}

// Each part keeps references to the window's members, so the window must outlive every part.
PartiePres::PartiePres(FenetreOmbrix& fenetre)
    : fenetre_(fenetre),
      services_(fenetre.services()),
      etat_(fenetre.etat()),
      rendu_(fenetre.rendu()),
      travail_(fenetre.travail()),
      formes_(fenetre.formes()) {}

// Resolved through the window on each call, so a part sees a form set later by poser_forme.
Form& PartiePres::forme() { return fenetre_.forme(); }

// --- The window's services ------------------------------------------------------------------

Travail& ServicesPres::travail() { return fenetre_.travail(); }
const EtatFenetre& ServicesPres::etat() { return fenetre_.etat(); }
const EtatRendu& ServicesPres::etat_rendu() { return fenetre_.rendu().etat; }
void ServicesPres::choisir_vues(const ChoixVues& choix) { fenetre_.rendu().etat.choix = choix; }
void ServicesPres::poser_camera(const Camera& camera) { fenetre_.rendu().etat.camera = camera; }
void ServicesPres::appliquer_brut() { APPLIQUER_BRUT(fenetre_.formes(), fenetre_.travail()); }
// true becomes -1 and false becomes 0, the flags' convention.
void ServicesPres::dess_4d(bool s) { fenetre_.dessin().DESS_4D(s ? -1 : 0); }
void ServicesPres::reload_upa(bool f) { fenetre_.ouverture().RELOAD_UPA(f); }
void ServicesPres::calcul_centrage(bool m) {
    CALCUL_CENTRAGE(fenetre_.rendu(), fenetre_.travail(), m);
}
void ServicesPres::vue_tour(bool t) {
    VUE_TOUR(fenetre_.formes(), fenetre_.travail(), t, fenetre_.rendu().etat.camera);
}
void ServicesPres::cadrer_camera() { CADRER_CAMERA(fenetre_.rendu(), *this); }
void ServicesPres::redessiner() { REDESSINER(fenetre_.rendu(), *this); }
void ServicesPres::dimensionner_pres() {
    DIMENSIONNER_PRES(fenetre_.rendu(), fenetre_.travail(), fenetre_.etat().pres);
}
void ServicesPres::rendu_3d() { RENDU_3D(fenetre_.rendu(), fenetre_.travail()); }

// A redraw is kept asked until the next tick's drain runs it; a re-centring takes
// the 2D pictures' scales afresh, and so draws them again at once.
void ServicesPres::demander(Demande demande) {
    EtatFenetre& etat = fenetre_.etat();
    // A request that noter_demande accepts ends there. A redraw is only flagged, and the tick's
    // drain runs it later.
    if (noter_demande(etat, demande)) return;
    if (demande == Demande::redessin) {
        etat.redessin_en_attente = true;
        return;
    }
    // Any other request fits the camera now and, in 2D mode, redraws the pictures with
    // DESS_4D(-1).
    suite::step([&] {
        Rendu& rendu = fenetre_.rendu();
        CADRER_CAMERA(rendu, *this);
        if (rendu.etat.choix.MODES_VUES.deux_d()) fenetre_.dessin().DESS_4D(-1);
    });
}

void ServicesPres::touche_relachee(int16_t code, int16_t maj) {
    RAZ_TOUCHES(fenetre_.etat(), code, maj);
}
double ServicesPres::saisie_valeur(const std::string& a, const std::string& b,
                                   const std::string& c) {
    return SAISIE_VALEUR(fenetre_.etat(), a, b, c);
}
void ServicesPres::progression(int32_t fait, int32_t total) {
    JAUGE_PROGRES(*this, fenetre_.etat(), fait, total);
}
void ServicesPres::fin_progression() { RAZ_JAUGE(*this, fenetre_.etat()); }
void ServicesPres::load_images() { fenetre_.barre().LOAD_IMAGES(); }
void ServicesPres::ouvrir_usinage(bool lire_hauteur) {
    // lire_hauteur true is passed as -1 and false as 0.
    fenetre_.ouverture().relire_travail(int16_t(lire_hauteur ? -1 : 0),
                                        options_lecture(fenetre_.formes()));
}
void ServicesPres::vues_visibles(bool s0, bool s1, bool v) {
    Rendu& rendu = fenetre_.rendu();
    suite::step([&] { rendu.simi(0).set_visible(s0); });
    suite::step([&] { rendu.simi(1).set_visible(s1); });
    suite::step([&] { rendu.vue().set_visible(v); });
}
void ServicesPres::disposer_pres() {
    DISPOSER_PRES(fenetre_.rendu(), fenetre_.travail(), fenetre_.etat().pres);
}
std::pair<double, double> ServicesPres::ecran_twips() {
    return fenetre_.plateforme().ecran_twips();
}
void ServicesPres::varip_ena() { fenetre_.barre().VARIP_ENA(); }
// No focus to give back to a window that is not up yet (the load) or minimised.
void ServicesPres::rendre_focus() {
    suite::step([this] {
        Form& p = fenetre_.forme();
        if (p.visible() && p.window_state() != 1) fenetre_.plateforme().activer(p);
    });
}
void ServicesPres::fin_immediate() { fenetre_.plateforme().fin_immediate(); }
Interpreteur& ServicesPres::interpreteur() { return fenetre_.interpreteur(); }
ServicesDialogues& ServicesPres::dialogues() { return fenetre_.dialogues(); }
fenetres::FormesReglages& ServicesPres::formes() { return fenetre_.formes(); }

// --- The program's binding --------------------------------------------------------------------

void preparer_ombrix(const std::string& ligne, FenetreOmbrix& fenetre) {
    // Stored before the form exists and before Form_Load, since INIT_1 reads it through
    // lire_ligne_de_commande.
    fenetre.etat().LIGNE_COMMANDE = ligne;
    // Only the main window's form: the dialogs load at INIT_CHEMINS, once the catalogue
    // their captions come from is open.
    fenetre.poser_forme(faire_pres(fenetre));
    // Linked after poser_forme, so the render holds the new form rather than the one it replaced.
    fenetre.rendu().lier_pres(&fenetre.forme());
}

void charger_ombrix(const std::string& ligne, FenetreOmbrix& fenetre) {
    preparer_ombrix(ligne, fenetre);
    // Requires preparer_ombrix first, because Form_Load works on the form it set.
    fenetre.demarrage().Form_Load();
}

void liberer_ombrix(FenetreOmbrix& fenetre) {
    // GL is released while the surface and form are still linked; the form is released before the
    // dialogs are freed.
    suite::step([&] { LIBERER_OPENGL(fenetre.rendu()); });
    fenetre.rendu().lier_surface(nullptr);
    fenetre.rendu().lier_pres(nullptr);
    fenetre.poser_forme(nullptr);
    fenetres::liberer_fenetres_reglages(fenetre.formes());
}

}  // namespace ombrix
