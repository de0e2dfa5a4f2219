// Ombrix's main window PRES: the window on the program it runs in, composing its services to
// the core and the dialogs and its parts (parties_pres.hpp): its start-up and closing, the
// opening of files, the 20 ms timer with the keys and the command link, the toolbar, the
// display-list builder, the navigation in the 3D and 2D views and the context menu.
#pragma once
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ombrix/disposition_pres.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/parties_pres.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/rapport_fenetre.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"
#include "suite/gl/surface.hpp"

namespace ombrix {

struct OptionsLecture;

// What the window needs of the program it runs in.
class PlateformePres {
public:
    virtual ~PlateformePres() = default;
    // The GL surface of `vue`; nullptr while it is not ready (the canvas then runs
    // INIT_OPENGL itself once its context exists).
    virtual suite::gl::Surface* surface_vue() = 0;
    // Ends the program's event loop once the window has closed.
    virtual void fin_programme() = 0;
    // Ends the program at once, with nothing more run or saved (the closing guard).
    virtual void fin_immediate() = 0;
    // The screen's size in twips; {0, 0} when unknown.
    virtual std::pair<double, double> ecran_twips() = 0;
    // Makes the main window, shown by `forme`, the active window again (the keyboard goes
    // back to it).
    virtual void activer(suite::forms::Form& forme) = 0;
    // Installs the stock, settings and parallel-port dialogs' behaviour on their models
    // (those libraries sit above this one), each given what it uses of the window.
    // INIT_CHEMINS loads the dialogs and runs it once the catalogue is open, before the
    // settings are read.
    virtual void installer_dialogues(ServicesFenetre& fenetre, Rendu& rendu) = 0;
};

// The main window's services to the core and to the dialogs: what the window hands out as
// ServicesFenetre. Each is carried out by the part of the window it concerns.
class ServicesPres final : public ServicesFenetre {
public:
    explicit ServicesPres(FenetreOmbrix& fenetre) : fenetre_(fenetre) {}

    Travail& travail() override;
    // Read-only here too: the window and its parts change it (FenetreOmbrix::etat()).
    const EtatFenetre& etat() override;
    const EtatRendu& etat_rendu() override;
    void choisir_vues(const ChoixVues& choix) override;
    void poser_camera(const Camera& camera) override;
    void appliquer_brut() override;
    void dess_4d(bool simulation) override;
    void reload_upa(bool jauge) override;
    void calcul_centrage(bool) override;
    void vue_tour(bool) override;
    void cadrer_camera() override;
    void redessiner() override;
    void dimensionner_pres() override;
    void rendu_3d() override;
    void demander(Demande demande) override;
    void touche_relachee(int16_t code, int16_t maj) override;
    double saisie_valeur(const std::string& a, const std::string& b, const std::string& c) override;
    void progression(int32_t fait, int32_t total) override;
    void fin_progression() override;
    void load_images() override;
    void ouvrir_usinage(bool lire_hauteur) override;
    void vues_visibles(bool simi0, bool simi1, bool vue) override;
    void disposer_pres() override;
    std::pair<double, double> ecran_twips() override;
    void varip_ena() override;
    void rendre_focus() override;
    void fin_immediate() override;
    Interpreteur& interpreteur() override;
    ServicesDialogues& dialogues() override;
    fenetres::FormesReglages& formes() override;

private:
    FenetreOmbrix& fenetre_;
};

// The main window on the program it runs in: its form PRES, the settings windows' models, its
// renderer, the job it shows, its state, its services, its read's sink and its interpreter,
// and the parts that handle its form's events (parties_pres.hpp), each of which keeps its own
// state and acts on what the window hands it.
class FenetreOmbrix {
public:
    explicit FenetreOmbrix(PlateformePres& plateforme);
    ~FenetreOmbrix();
    FenetreOmbrix(const FenetreOmbrix&) = delete;
    FenetreOmbrix& operator=(const FenetreOmbrix&) = delete;

    // The window's form PRES (preparer_ombrix gives it). While the window holds it, the
    // settings record reads and writes it as "PRES"; nullptr drops it.
    suite::forms::Form& forme() { return *forme_; }
    void poser_forme(std::unique_ptr<suite::forms::Form> forme);
    PlateformePres& plateforme() { return plateforme_; }
    // What the window hands the core and the dialogs.
    ServicesPres& services() { return services_; }
    // The job the window shows: the one Ombrix reads its programs into and draws.
    Travail& travail() { return travail_; }
    // The window's state, which the window and its parts change.
    EtatFenetre& etat() { return etat_; }
    // What draws the window's views.
    Rendu& rendu() { return rendu_; }
    // The settings windows' models this window holds: the settings record's fields.
    fenetres::FormesReglages& formes() { return formes_; }
    // The window's sink for the reads it makes.
    RapportFenetre& rapport() { return rapport_; }
    Interpreteur& interpreteur() { return interpreteur_; }
    ServicesDialogues& dialogues() { return *dialogues_; }
    // The settings windows this window shows, as the program makes them; they stay in use
    // while the window lives.
    void lier_dialogues(ServicesDialogues& d) { dialogues_ = &d; }

    // The window's parts.
    Demarrage& demarrage() { return demarrage_; }
    Ouverture& ouverture() { return ouverture_; }
    Minuterie& minuterie() { return minuterie_; }
    BarreOutils& barre() { return barre_; }
    Dessin& dessin() { return dessin_; }
    Navigation& navigation() { return navigation_; }
    MenuVues& menu() { return menu_; }

private:
    PlateformePres& plateforme_;
    std::unique_ptr<suite::forms::Form> forme_;
    // The settings windows' models: before the renderer, which reads their controls, and
    // the dialogs, which put theirs in.
    fenetres::FormesReglages formes_;
    // What draws the window's views: their state, the window's form and the 3D view's surface.
    Rendu rendu_;
    Travail travail_;
    EtatFenetre etat_;
    ServicesPres services_{*this};
    // What the window does with what a read tells it: its caption, title, controls, gauge,
    // timer and the stock-height question.
    RapportFenetre rapport_;
    // The command words this window runs, from its queue.
    InterpreteurReglages interpreteur_;
    SansDialogues sans_dialogues_;
    ServicesDialogues* dialogues_ = &sans_dialogues_;

    Demarrage demarrage_{*this};
    Ouverture ouverture_{*this};
    Minuterie minuterie_{*this};
    BarreOutils barre_{*this};
    Dessin dessin_{*this};
    Navigation navigation_{*this};
    MenuVues menu_{*this};
};

// --- The window ---------------------------------------------------------------------------
// A new PRES form with every control, its handlers acting on `fenetre` (the recent-file
// entries included).
std::unique_ptr<suite::forms::Form> faire_pres(FenetreOmbrix& fenetre);
// Binds everything the program needs before the window loads: the window's form PRES,
// whose handlers act on `fenetre`, as the settings record's main-window model and the
// renderer's main window (they stay in use until liberer_ombrix). `ligne` is the command
// line.
void preparer_ombrix(const std::string& ligne, FenetreOmbrix& fenetre);
// The program's start: preparer_ombrix, then the window's Load. Showing the window then
// runs the start-up proper (its first activation).
void charger_ombrix(const std::string& ligne, FenetreOmbrix& fenetre);
// Drops the window's form and the settings windows.
void liberer_ombrix(FenetreOmbrix& fenetre);

}  // namespace ombrix
