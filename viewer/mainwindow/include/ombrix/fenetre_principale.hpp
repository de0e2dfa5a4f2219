// Ombrix's main window PRES: its controls, its start-up and closing, the opening of
// files, the 20 ms timer with the keys and the command link, the toolbar, the
// display-list builder, and the navigation in the 3D and 2D views.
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

// The main window on the program it runs in: its services to the core and to the dialogs,
// and the handlers of its form.
class FenetreOmbrix : public ServicesFenetre {
public:
    explicit FenetreOmbrix(PlateformePres& plateforme)
        : plateforme_(plateforme),
          rendu_(formes_),
          rapport_(*this, formes_, rendu_.etat,
                   [this](const Travail& job) { TITRE_FENETRE(rendu_, job); }),
          interpreteur_(*this, etat_) {}
    ~FenetreOmbrix() override;
    FenetreOmbrix(const FenetreOmbrix&) = delete;
    FenetreOmbrix& operator=(const FenetreOmbrix&) = delete;

    // The window's form PRES (preparer_ombrix gives it). While the window holds it, the
    // settings record reads and writes it as "PRES"; nullptr drops it.
    suite::forms::Form& forme() { return *forme_; }
    void poser_forme(std::unique_ptr<suite::forms::Form> forme);

    // The job the window shows: the one Ombrix reads its programs into and draws.
    Travail& travail() override { return travail_; }
    // The window's state, which the window changes (its services hand it out read-only).
    EtatFenetre& etat() override { return etat_; }
    // What draws the window's views.
    Rendu& rendu() { return rendu_; }
    const EtatRendu& etat_rendu() override { return rendu_.etat; }
    void choisir_vues(const ChoixVues& choix) override { rendu_.etat.choix = choix; }
    void poser_camera(const Camera& camera) override { rendu_.etat.camera = camera; }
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
    Interpreteur& interpreteur() override { return interpreteur_; }
    ServicesDialogues& dialogues() override { return *dialogues_; }
    // The settings windows this window shows, as the program makes them; they stay in use
    // while the window lives.
    void lier_dialogues(ServicesDialogues& d) { dialogues_ = &d; }
    // The settings windows' models this window holds: the settings record's fields.
    fenetres::FormesReglages& formes() override { return formes_; }

    // The window's handlers and routines: each acts on this window and the job it shows.

    // --- Start-up and closing ----------------------------------------------------------------
    void Form_Load();
    void INIT_CHEMINS();
    void VALEURS_DEFAUT();
    void Form_Activate();
    void INIT_1();
    void INIT_2();
    void INIT_3();
    void Form_Resize();
    void Form_Deactivate();
    void Form_QueryUnload(int16_t& cancel, int16_t mode);
    // The desktop session asks its programs to save: the settings are written as closing
    // writes them; while one of the interpreter's dialogs is open, as they stood when it
    // opened, its edits being unconfirmed.
    void enregistrer_pour_la_session();
    void RAFRAICHIR_FENETRE();
    // Runs INIT_OPENGL on the surface (when the canvas's context becomes ready late, a
    // rebuild follows once start-up is over).
    void surface_vue_prete(suite::gl::Surface& s);

    // --- Opening files -----------------------------------------------------------------------
    void OUVERTURE_UPA();
    bool OPEN_PROD();
    void mnuselect_Click(int index);
    void VIDER_PROGRAMME();
    void KD3(int16_t key_ascii);
    void vue_OLEDragDrop(const std::vector<std::string>& fichiers);
    void RELOAD_UPA(bool forcer);

    // --- Timer, deferred actions, keys and the link box --------------------------------------
    void tim_Timer();
    void no_dess_Timer();
    void RETARDEUR();
    void Form_KeyDown(int16_t& key_code, int16_t shift);
    void Form_KeyUp(int16_t& key_code, int16_t shift);
    void KEY_DW(int16_t& key_code, int16_t shift);
    void KEY_UP(int16_t& key_code, int16_t shift);
    void TRAITER_KD(int16_t& key_code, int16_t& shift);
    void liaison_Change();
    void INHIBER_TIMER();

    // --- Toolbar and command words -----------------------------------------------------------
    void bticono_Click(int index);
    // Runs f with the toolbar's click handlers silenced: the window sets button values
    // that only show a state.
    void sans_clic(const std::function<void()>& f);
    bool clic_silencieux() const { return silence_ > 0; }
    void AGIR_BT(int16_t code);
    void bout_OM_Click(bool value);
    void BT_CONFIGURER();
    void ENVOYER_PALPER();
    void ENVOYER_000();
    void BASCULER_INDICATEUR();
    void ACTIVER_INDICATEUR();
    void LOAD_IMAGES();
    void VARIP_ENA();

    // --- Display lists -----------------------------------------------------------------------
    void DESS_4D(int16_t simulation);
    // A 3D rebuild was asked before the view's GL context existed: it runs once it does.
    void attendre_contexte_gl() { gl_differe_ = true; }
    void Filaires();
    void TRACER_FILAIRE();

    // --- 3D navigation -----------------------------------------------------------------------
    // The wheel: only the sign of the rotation counts.
    void WheelRotate(int32_t rotation);
    void vue_MouseDown(int16_t button, int16_t shift, float x, float y);
    void vue_MouseMove(int16_t button, int16_t shift, float x, float y);
    void vue_MouseUp(int16_t button, int16_t shift, float x, float y);
    void vue_Click();
    void vue_Paint();

    // --- 2D views ----------------------------------------------------------------------------
    void simi_MouseDown(int index, int16_t button, int16_t shift, float x, float y);
    void simi_MouseMove(int index, int16_t button, int16_t shift, float x, float y);
    void simi_MouseUp(int index, int16_t button, int16_t shift, float x, float y);
    void simi_Click(int index);
    void Zoom_M(int16_t button, float& x, float& y, int index);
    float Xpixel(float x);
    float Ypixel(float y);
    void Form_MouseDown(int16_t button, int16_t shift, float x, float y);
    void Form_MouseMove(int16_t button, int16_t shift, float x, float y);
    void Form_MouseUp(int16_t button, int16_t shift, float x, float y);

    // --- View menu ---------------------------------------------------------------------------
    void mnu3d_Click();
    void mnu_choix_vue_Click(int index);
    void mnu_centrer_Click();
    void mnu_vue_brut_Click();
    void mnu_choix_vue_pan_Click();
    void mnu_chemin_Click();
    void mnu_redess_3d_Click();
    void mnu_2D_Click();
    void mnu_2D_ISO_Click();
    void mnu_ouvrir_Click();
    // "Brut et bridage..." and "Interface...": queue "JAUGE" and "LPT".
    void mnu_brut_Click();
    void mnu_interface_Click();
    // Shows the context menu at (x, y) of the form's scale.
    void montrer_menu_contextuel(float x, float y);

private:
    // The settings file and the driver's, as closing writes them.
    void ecrire_reglages_de_fermeture();
    // The one way a chosen file becomes the job shown.
    void ouvrir_choisi(const std::string& chemin);
    // The read that ouvrir_choisi and the start-up's file named on the command line share;
    // true for a machining file.
    bool lire_choisi(const std::string& chemin);
    // Reads the machining file the window has open (FICHIER_TRAVAIL) again, and records
    // the file the read names: the reload, the start-up's last work file and the
    // interpreter's read share it.
    void relire_travail(int16_t lire_hauteur, const OptionsLecture& options);

    PlateformePres& plateforme_;
    std::unique_ptr<suite::forms::Form> forme_;
    // The settings windows' models: before the renderer, which reads their controls, and
    // the dialogs, which put theirs in.
    fenetres::FormesReglages formes_;
    // What draws the window's views: their state, the window's form and the 3D view's surface.
    Rendu rendu_;
    Travail travail_;
    EtatFenetre etat_;
    // What the window does with what a read tells it: its caption, title, controls, gauge,
    // timer and the stock-height question.
    RapportFenetre rapport_;
    // The command words this window runs, from its queue.
    InterpreteurReglages interpreteur_;
    SansDialogues sans_dialogues_;
    ServicesDialogues* dialogues_ = &sans_dialogues_;
    // Guards against running again from inside themselves (events pumped meanwhile): a key
    // being taken, a key being worked, the first activation's steps.
    bool touche_en_cours_ = false;
    bool traitement_en_cours_ = false;
    bool activation_en_cours_ = false;
    bool gl_differe_ = false;  // a rebuild waits for the view's GL context
    int silence_ = 0;          // nesting of sans_clic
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
