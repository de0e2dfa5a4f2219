// What the core services call in the rest of the viewer, as interfaces: the main window,
// the settings windows shown modally and the command interpreter that the queue hands its
// words to. The main window is handed to what acts on it (the interpreter, the settings
// file, the settings windows, the renderer, the dialogs); the core holds none. The window
// owns its interpreter and reaches the settings windows it shows (the program gives them
// to it at start-up; until then, a stand-in that does nothing), and what acts on the
// window reaches both through it. SansFenetre is a window that does nothing, runs no
// word, shows no dialog and shows an empty job of its own, for a caller that has no
// window.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "ombrix/etat_fenetre.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/types_rendu.hpp"

namespace ombrix {

// What is asked of the window by the renderer, the interpreter and the dialogs; the window
// carries it out itself.
enum class Demande {
    redessin,          // draw the views again, on the window's next tick
    centrage,          // fit the 3D camera to the job again; 2D views are drawn again at once
    listes_a_refaire,  // the display lists rebuilt at the window's next redraw
    listes_gardees,    // that rebuild given up
    pointeur_normal,   // the pointer back to its ordinary use: a pick of the start or end given up
    // A settings change that needs a new drawing: while the interpreter shows the settings or
    // port dialog (DIALOGUE_OUVERT), the window draws again when it is next active.
    redessin_au_retour,
    sans_redessin_au_retour,  // that drawing given up (the settings dialog comes up)
    redessin_apres_reglages,  // the views drawn again once the settings dialog is closed
    clavier_libre,            // the keys' flag cleared: the queue's words run again
    // A program read: the window draws from now on (the start-up's gate opened for good).
    dessins_permis,
    plage_initiale,     // the display range of the moves back to its start (0 to 1000)
    decalage_vue_nul,   // the view's shift back to none
    minuterie_active,   // the 20 ms timer on (REGLER_TIMER: not during start-up)
    minuterie_arretee,  // and off
};

// A settings window's answer when it is hidden: its edits kept ("ok"), kept with the work
// file read again (the stock dialog's "ok+"), or none, which gives them up.
enum class RetourDialogue { aucun, ok, ok_relire };

// A request that changes the window's own state alone, noted there; false for one the
// window carries out itself (a redraw, a re-centring). The window and the stand-ins share it.
bool noter_demande(EtatFenetre& etat, Demande demande);

class Interpreteur;
class ServicesDialogues;
namespace fenetres {
class FormesReglages;
}

// The main window's services to the core and to the dialogs.
class ServicesFenetre {
public:
    virtual ~ServicesFenetre() = default;
    // The job the window shows: the one the settings, the stock and the command words act on.
    virtual Travail& travail() = 0;
    // The window's own state: start-up, pointer and keys, its command queue and the
    // interpreter's dialog flags. The dialogs and the renderer only read it: what they need
    // changed there they ask for (demander and the requests below). The window changes it,
    // and hands it to what changes it for it: its interpreter, and the core's services that
    // run its queue, gauge, keys, watch and start-up, which take it as an argument. Nothing
    // reached from these services hands it out to change.
    virtual const EtatFenetre& etat() = 0;
    // Applies the stock values to the origins and the part's Z of the job it shows.
    virtual void appliquer_brut() = 0;
    // The redraw (DESS_4D), with the simulation or without.
    virtual void dess_4d(bool simulation) = 0;
    // Reads the loaded machining file again; `jauge` shows the progress gauge.
    virtual void reload_upa(bool jauge) = 0;
    virtual void calcul_centrage(bool) = 0;
    virtual void vue_tour(bool) = 0;
    virtual void cadrer_camera() = 0;
    virtual void redessiner() = 0;
    virtual void dimensionner_pres() = 0;
    virtual void rendu_3d() = 0;
    // What the renderer, the dialogs or the interpreter ask of the window.
    virtual void demander(Demande demande) = 0;
    // A key released in one of the program's windows: the window keeps it as the last
    // released key, with its Shift state (RAZ_TOUCHES).
    virtual void touche_relachee(int16_t code, int16_t maj) = 0;
    // The value prompt (SAISIE_VALEUR): the window keeps `b` as the prompt's entry; returns
    // the number `c` reads as.
    virtual double saisie_valeur(const std::string& a, const std::string& b,
                                 const std::string& c) = 0;
    // The progress gauge in the window's panel: `fait` of `total` (JAUGE_PROGRES), then
    // emptied (RAZ_JAUGE).
    virtual void progression(int32_t fait, int32_t total) = 0;
    virtual void fin_progression() = 0;
    // The state of the renderer that draws the window's views, as the core reads it.
    virtual const EtatRendu& etat_rendu() = 0;
    // How the views are drawn, as a dialog chose it (changer_vues): the window hands it to
    // its renderer whole.
    virtual void choisir_vues(const ChoixVues& choix) = 0;
    // The 3D camera as the settings file gives it back: the window hands it to its renderer.
    virtual void poser_camera(const Camera& camera) = 0;
    virtual void load_images() = 0;
    virtual void ouvrir_usinage(bool lire_hauteur) = 0;
    // The views shown after a full read: simi(0), simi(1), vue.
    virtual void vues_visibles(bool simi0, bool simi1, bool vue) = 0;
    // Lays the first 2D view out again: over the 3D view, or beside the side view.
    virtual void disposer_pres() = 0;
    // The screen's size in twips; {0, 0} when unknown.
    virtual std::pair<double, double> ecran_twips() = 0;
    // Picks the window's colours from the level setting.
    virtual void varip_ena() = 0;
    // Gives the keyboard focus back to the window.
    virtual void rendre_focus() = 0;
    // Ends the program at once: no closing handler, no save.
    virtual void fin_immediate() = 0;
    // The window's command interpreter, which the queue's drain hands the words to.
    virtual Interpreteur& interpreteur() = 0;
    // The settings windows the window shows modally.
    virtual ServicesDialogues& dialogues() = 0;
    // The settings windows' models the window holds: the settings record's fields, and the
    // controls the window, its renderer and its dialogs read.
    virtual fenetres::FormesReglages& formes() = 0;
};

// The window's view choices changed by `changer` (given a ChoixVues&), from those in effect.
template <class F>
void changer_vues(ServicesFenetre& fenetre, F changer) {
    ChoixVues choix = fenetre.etat_rendu().choix;
    changer(choix);
    fenetre.choisir_vues(choix);
}

// The settings windows as the command interpreter shows them.
class ServicesDialogues {
public:
    virtual ~ServicesDialogues() = default;
    // Shows a settings window modally ("BRUT", "lptav", "config"), its answer empty until its
    // buttons give one, and returns that answer when it is hidden.
    virtual RetourDialogue montrer_modal(const std::string& form) = 0;
    // The stock dialog's layout refresh before it is shown.
    virtual void eneb() = 0;
};

// The command interpreter, as the queue's drain hands it a word: reply (in and out),
// changed flag (in and out).
class Interpreteur {
public:
    virtual ~Interpreteur() = default;
    virtual void executer(const std::string& mot, std::string& reponse, bool& garder) = 0;
    // The redraw the window was asked for (Demande::redessin).
    virtual void executer_redessin() = 0;
};

// An interpreter that runs no word.
class SansInterpreteur : public Interpreteur {
public:
    void executer(const std::string&, std::string&, bool&) override {}
    void executer_redessin() override {}
};
// Settings windows that show nothing.
class SansDialogues : public ServicesDialogues {
public:
    RetourDialogue montrer_modal(const std::string&) override { return RetourDialogue::aucun; }
    void eneb() override {}
};

// The window's and the dialogs' stand-ins, for a test to build its fake on.
class SansFenetre : public ServicesFenetre {
public:
    SansFenetre();
    ~SansFenetre() override;
    Travail& travail() override { return job_; }
    // The stand-in's own state, to change as its owner likes.
    EtatFenetre& etat() override { return etat_; }
    void appliquer_brut() override;
    void dess_4d(bool) override {}
    void reload_upa(bool) override {}
    void calcul_centrage(bool) override {}
    void vue_tour(bool) override {}
    void cadrer_camera() override {}
    void redessiner() override {}
    void dimensionner_pres() override {}
    void rendu_3d() override {}
    void demander(Demande demande) override { noter_demande(etat_, demande); }
    void touche_relachee(int16_t code, int16_t maj) override;
    double saisie_valeur(const std::string& a, const std::string& b, const std::string& c) override;
    void progression(int32_t fait, int32_t total) override;
    void fin_progression() override;
    const EtatRendu& etat_rendu() override { return rendu_; }
    void choisir_vues(const ChoixVues& choix) override { rendu_.choix = choix; }
    void poser_camera(const Camera& camera) override { rendu_.camera = camera; }
    void load_images() override {}
    void ouvrir_usinage(bool) override {}
    void vues_visibles(bool, bool, bool) override {}
    void disposer_pres() override {}
    std::pair<double, double> ecran_twips() override { return {0, 0}; }
    void varip_ena() override {}
    void rendre_focus() override {}
    void fin_immediate() override {}
    Interpreteur& interpreteur() override { return interpreteur_; }
    ServicesDialogues& dialogues() override { return dialogues_; }
    fenetres::FormesReglages& formes() override { return *formes_; }

private:
    Travail job_;  // no window, no job: an empty one
    EtatFenetre etat_;
    EtatRendu rendu_;
    SansInterpreteur interpreteur_;
    SansDialogues dialogues_;
    std::unique_ptr<fenetres::FormesReglages> formes_;
};

// The core's own display formats and units, as the dialogs use them.
void regler_unite_vitesse();  // the speed and length factors from UNITE_AVANCE
// A length in mm as the dialogs show it.
std::string format_cote(double mm);
// A number with as many decimals as it needs, "." as separator.
std::string format_decimales(double v);
// A number or a fraction a/b.
float val_fraction(const std::string& text);

}  // namespace ombrix
