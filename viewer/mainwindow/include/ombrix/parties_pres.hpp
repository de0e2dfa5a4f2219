// The parts of the main window, each the handlers and routines of one concern: its start-up
// and closing (Demarrage), the opening of files (Ouverture), the 20 ms timer with the keys and
// the link box (Minuterie), the toolbar (BarreOutils), the display lists (Dessin), the mouse
// and the wheel on the views (Navigation) and the views' context menu (MenuVues). The window
// (FenetreOmbrix) composes them; each keeps its own state and is handed, at its making, what
// it acts on: the window's services, its state, its renderer, the job it shows and the
// settings windows' models (PartiePres), and the window, through which it reaches the other
// parts it calls.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"
#include "suite/gl/surface.hpp"

namespace ombrix {

class FenetreOmbrix;
struct OptionsLecture;

// What every part of the window acts on, as the window hands it.
class PartiePres {
protected:
    explicit PartiePres(FenetreOmbrix& fenetre);
    // The window's form PRES.
    suite::forms::Form& forme();

    FenetreOmbrix& fenetre_;
    ServicesFenetre& services_;  // the window as the core and the dialogs see it
    EtatFenetre& etat_;
    Rendu& rendu_;
    Travail& travail_;
    fenetres::FormesReglages& formes_;
};

// The window's load, its first activation and the start-up steps it runs, its resizing and
// activation, and its closing.
class Demarrage : PartiePres {
public:
    explicit Demarrage(FenetreOmbrix& fenetre) : PartiePres(fenetre) {}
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

private:
    // The command line's file read at start-up, and what the job's extents are without one.
    void lire_ligne_de_commande();
    // The settings file and the driver's, as closing writes them.
    void ecrire_reglages_de_fermeture();

    bool activation_en_cours_ = false;  // the first activation's steps are running
};

// Opening files once the window runs: the open dialog, the recent-file list, the quick open
// of a numbered file, a drop on the 3D view, and the reload of the work file.
class Ouverture : PartiePres {
public:
    explicit Ouverture(FenetreOmbrix& fenetre) : PartiePres(fenetre) {}
    void OUVERTURE_UPA();
    bool OPEN_PROD();
    void mnuselect_Click(int index);
    void VIDER_PROGRAMME();
    void KD3(int16_t key_ascii);
    void vue_OLEDragDrop(const std::vector<std::string>& fichiers);
    void RELOAD_UPA(bool forcer);
    // The read that the opening of a chosen file and the start-up's file named on the command
    // line share; true for a machining file.
    bool lire_choisi(const std::string& chemin);
    // Reads the machining file the window has open (FICHIER_TRAVAIL) again, and records the
    // file the read names: the reload, the start-up's last work file and the interpreter's
    // read share it.
    void relire_travail(int16_t lire_hauteur, const OptionsLecture& options);

private:
    // The one way a chosen file becomes the job shown.
    void ouvrir_choisi(const std::string& chemin);
};

// The 20 ms timer with its deferred actions, the keys in their two stages and the link box
// that other programs poke words into.
class Minuterie : PartiePres {
public:
    explicit Minuterie(FenetreOmbrix& fenetre) : PartiePres(fenetre) {}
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

private:
    // The idle auto-rotation's step of the 3D view.
    void tourner();
    // Guards against running again from inside themselves (events pumped meanwhile): a key
    // being taken, a key being worked.
    bool touche_en_cours_ = false;
    bool traitement_en_cours_ = false;
};

// The toolbar, the origin-mode button and the small operations other windows call.
class BarreOutils : PartiePres {
public:
    explicit BarreOutils(FenetreOmbrix& fenetre) : PartiePres(fenetre) {}
    void bticono_Click(int index);
    // Runs f with the toolbar's click handlers silenced: the window sets button values that
    // only show a state.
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

private:
    int silence_ = 0;  // nesting of sans_clic
};

// The redraw of the loaded program: the display lists of the 3D view (the tool-path
// wireframe, the stock blocks, the simulated stock) or the two 2D views.
class Dessin : PartiePres {
public:
    explicit Dessin(FenetreOmbrix& fenetre) : PartiePres(fenetre) {}
    void DESS_4D(int16_t simulation);
    // A 3D rebuild was asked before the view's GL context existed: it runs once it does.
    void attendre_contexte_gl() { gl_differe_ = true; }
    // Runs INIT_OPENGL on the surface (when the canvas's context becomes ready late, a
    // rebuild follows once start-up is over).
    void surface_vue_prete(suite::gl::Surface& s);
    void Filaires();
    void TRACER_FILAIRE();

private:
    // The parts of DESS_4D: the lists or views made ready, the stock blocks of each copy, the
    // 3D view's simulation and frame, and the 2D views shown.
    bool preparer();
    void blocs_brut();
    void bloc_brut(float dx, float dy, bool plan, const std::string& legende);
    void finir_3d(int16_t simulation, ModeVues mode);
    void finir_2d();

    bool gl_differe_ = false;  // a rebuild waits for the view's GL context
    // The part's X and Y extents at the previous 3D rebuild, and whether a 3D rebuild has
    // centred the view (the first one keeps the camera's angles).
    float etendue_x_precedente_ = 0, etendue_y_precedente_ = 0;
    bool premier_centrage_fait_ = false;
};

// The mouse and the wheel on the views: orbit, dolly and pan in 3D; zoom, origin drag, move
// picking and the splitter in the 2D views.
class Navigation : PartiePres {
public:
    explicit Navigation(FenetreOmbrix& fenetre) : PartiePres(fenetre) {}
    // The wheel: only the sign of the rotation counts.
    void WheelRotate(int32_t rotation);
    void vue_MouseDown(int16_t button, int16_t shift, float x, float y);
    void vue_MouseMove(int16_t button, int16_t shift, float x, float y);
    void vue_MouseUp(int16_t button, int16_t shift, float x, float y);
    void vue_Click();
    void vue_Paint();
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

private:
    // The move nearest to (x, y) in 2D view `index`: the start or the end of the moves shown.
    void pointer_mouvement(int index, float x, float y);
};

// The views' context menu: fixed camera directions, projection and drawing toggles, fitting,
// opening, the recent files and the dialogs.
class MenuVues : PartiePres {
public:
    explicit MenuVues(FenetreOmbrix& fenetre) : PartiePres(fenetre) {}
    // Shows the context menu at (x, y) of the form's scale.
    void montrer_menu_contextuel(float x, float y);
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
};

}  // namespace ombrix
