// The core's neighbours as the tests give them: one fake of each interface, whose calls
// run the test's own action when it set one and otherwise do what the stand-ins do. The
// fake window hands the queue's drain its own fake interpreter, or the one a test puts in
// `interprete`, and shows its own fake dialogs, or the ones a test puts in
// `dialogues_poses`. Its forms are the settings record's fields (formes_factices.hpp).
// etat_propre() clears the actions.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "formes_factices.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/voisins.hpp"

namespace ombrix {
// A dialog's answer as the dialogs' own words, in a failed check.
inline void PrintTo(RetourDialogue r, std::ostream* os) {
    *os << (r == RetourDialogue::ok          ? "\"ok\""
            : r == RetourDialogue::ok_relire ? "\"ok+\""
                                             : "none");
}
}  // namespace ombrix

namespace ombrix::test {

struct VoisinsFactices : ServicesFenetre, ServicesDialogues, Interpreteur {
    std::function<void(bool)> sur_dess_4d, sur_reload_upa;
    std::function<void()> sur_cadrer_camera, sur_load_images, sur_varip_ena, sur_rendre_focus,
        sur_fin_immediate, sur_appliquer_brut, sur_eneb, sur_executer_redessin;
    std::function<std::pair<double, double>()> sur_ecran_twips;
    // Shows a dialog: the answer it gives (none when no action is set).
    std::function<RetourDialogue(const std::string& form)> sur_montrer_modal;
    std::function<void(Demande)> sur_demander;
    std::function<void(const std::string& mot, std::string& reponse, bool& garder)> sur_executer;
    Travail job;                                   // the job the fake window shows
    EtatFenetre etat_fenetre;                      // the fake window's state
    EtatRendu rendu_etat;                          // its renderer's state
    EtatRendu* rendu_pose = nullptr;               // a test's renderer's state instead
    Interpreteur* interprete = nullptr;            // the window's interpreter; none: the fake's own
    ServicesDialogues* dialogues_poses = nullptr;  // the window's dialogs; none: the fake's
    FormesFactices formes_fenetre;                 // the settings windows' models it holds

    Travail& travail() override { return job; }
    // The fake window's state, which a test changes as it likes.
    EtatFenetre& etat() override { return etat_fenetre; }
    void appliquer_brut() override;

    void dess_4d(bool s) override { appeler(sur_dess_4d, s); }
    void reload_upa(bool j) override { appeler(sur_reload_upa, j); }
    void calcul_centrage(bool) override {}
    void vue_tour(bool) override {}
    void cadrer_camera() override { appeler(sur_cadrer_camera); }
    void redessiner() override {}
    void dimensionner_pres() override {}
    void rendu_3d() override {}
    void demander(Demande d) override {
        appeler(sur_demander, d);
        noter_demande(etat_fenetre, d);
    }
    void touche_relachee(int16_t code, int16_t maj) override;
    double saisie_valeur(const std::string& a, const std::string& b, const std::string& c) override;
    void progression(int32_t fait, int32_t total) override;
    void fin_progression() override;
    const EtatRendu& etat_rendu() override { return rendu_pose ? *rendu_pose : rendu_etat; }
    void choisir_vues(const ChoixVues& choix) override { rendu().choix = choix; }
    void poser_camera(const Camera& camera) override { rendu().camera = camera; }
    void load_images() override { appeler(sur_load_images); }
    void ouvrir_usinage(bool) override {}
    void vues_visibles(bool, bool, bool) override {}
    void disposer_pres() override {}
    std::pair<double, double> ecran_twips() override {
        return sur_ecran_twips ? sur_ecran_twips() : std::pair<double, double>{0, 0};
    }
    void varip_ena() override { appeler(sur_varip_ena); }
    void rendre_focus() override { appeler(sur_rendre_focus); }
    void fin_immediate() override { appeler(sur_fin_immediate); }
    Interpreteur& interpreteur() override { return interprete ? *interprete : *this; }
    ServicesDialogues& dialogues() override { return dialogues_poses ? *dialogues_poses : *this; }
    fenetres::FormesReglages& formes() override { return formes_fenetre; }
    RetourDialogue montrer_modal(const std::string& form) override {
        return sur_montrer_modal ? sur_montrer_modal(form) : RetourDialogue::aucun;
    }
    void eneb() override { appeler(sur_eneb); }
    void executer(const std::string& mot, std::string& reponse, bool& garder) override {
        if (sur_executer) sur_executer(mot, reponse, garder);
    }
    void executer_redessin() override { appeler(sur_executer_redessin); }
    // The camera of the renderer the fake window shows (the test's or its own).
    Camera& camera() { return rendu().camera; }

private:
    EtatRendu& rendu() { return rendu_pose ? *rendu_pose : rendu_etat; }
    template <class F, class... A>
    static void appeler(const F& f, A&&... a) {
        if (f) f(std::forward<A>(a)...);
    }
};

// The window's settings windows shown through their models, as the program shows them, with
// the last answer one gave.
struct DialoguesRepondus : fenetres::DialoguesFormes {
    using DialoguesFormes::DialoguesFormes;
    RetourDialogue retour = RetourDialogue::aucun;
    RetourDialogue montrer_modal(const std::string& form) override {
        return retour = DialoguesFormes::montrer_modal(form);
    }
};

// The fakes etat_propre() gives the core.
VoisinsFactices& voisins_factices();

// The fake window's forms: the settings record's fields, as its routines reach them.
inline FormesFactices& formes() { return voisins_factices().formes_fenetre; }
// Its renderer's camera, which the settings file keeps.
inline Camera& camera() { return voisins_factices().camera(); }

// The fake window's settings windows' models, as its dialogs put them in.
inline suite::forms::Form& config_fenetre() { return voisins_factices().formes().config(); }
inline suite::forms::Form& lptav_fenetre() { return voisins_factices().formes().lptav(); }
inline suite::forms::Form& Pres() { return voisins_factices().formes().pres(); }

}  // namespace ombrix::test
