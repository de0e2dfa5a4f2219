// Ombrix's main window PRES: its controls, its start-up and closing, the opening of
// files, the 20 ms timer with the keys and the command link, the toolbar, the
// display-list builder, and the navigation in the 3D and 2D views.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/etat_fenetre.hpp"
#include "ombrix/travail.hpp"
#include "suite/forms.hpp"
#include "suite/gl/surface.hpp"

namespace ombrix {

// What the window needs of the platform it runs on. Unbound members do nothing.
struct PlateformePres {
    // The GL surface of `vue`; nullptr while it is not ready (the canvas then runs
    // INIT_OPENGL itself once its context exists).
    std::function<suite::gl::Surface*()> surface_vue;
    // Ends the program's event loop once the window has closed.
    std::function<void()> fin_programme;
    // Ends the program at once, with nothing more run or saved (the closing guard).
    // Unbound: fin_programme.
    std::function<void()> fin_immediate;
    // The screen's size in twips; {0, 0} when unknown.
    std::function<std::pair<double, double>()> ecran_twips;
    // Makes the main window the active window again (the keyboard goes back to it).
    // Unbound: nothing to activate (no window system).
    std::function<void()> activer;
};
PlateformePres& plateforme_pres();

// The job the window shows: the one Ombrix reads its programs into and draws.
Travail& travail_ombrix();

// --- The window ---------------------------------------------------------------------------
// A new PRES form with every control and handler (the recent-file entries included).
std::unique_ptr<suite::forms::Form> faire_pres();
// The main window (the settings record's PRES model).
suite::forms::Form& PRES();

// Binds everything the program needs before the window loads: the settings record with
// PRES as its main-window model, the readers, the renderer's main window and the hooks of
// the core services. `ligne` is the command line.
void preparer_ombrix(const std::string& ligne);
// Installs the stock, settings and parallel-port dialogs' behaviour on their models; the
// program sets it (those libraries sit above this one). INIT_CHEMINS loads the dialogs
// and runs it once the catalogue is open, before the settings are read.
std::function<void()>& installateur_dialogues();
// The program's start: preparer_ombrix, then the window's Load. Showing the window then
// runs the start-up proper (its first activation).
void charger_ombrix(const std::string& ligne);
// Drops the window and the settings windows, unbinds the hooks (tests).
void liberer_ombrix();

// --- Start-up and closing ---------------------------------------------------------------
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
void RAFRAICHIR_FENETRE();
// Runs INIT_OPENGL on the surface (when the canvas's context becomes ready late, a
// rebuild follows once start-up is over).
void surface_vue_prete(suite::gl::Surface& s);

// --- Opening files ---------------------------------------------------------------------------
void OUVERTURE_UPA();
bool OPEN_PROD();
void mnuselect_Click(int index);
void VIDER_PROGRAMME();
void KD3(int16_t key_ascii);
void vue_OLEDragDrop(const std::vector<std::string>& fichiers);
void RELOAD_UPA(bool forcer);

// --- Timer, deferred actions, keys and the link box -----------------------------------------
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

// --- Toolbar and command words ------------------------------------------------------------
void bticono_Click(int index);
void AGIR_BT(int16_t code);
void bout_OM_Click(bool value);
void BT_CONFIGURER();
void ENVOYER_DESS3D();
void ENVOYER_PALPER();
void ENVOYER_000();
void BASCULER_INDICATEUR();
void ACTIVER_INDICATEUR();
void LOAD_IMAGES();
void VARIP_ENA();

// --- Display lists ---------------------------------------------------------------------------
void DESS_4D(int16_t simulation);
void Filaires();
void TRACER_FILAIRE();

// --- 3D navigation ---------------------------------------------------------------------------
// The wheel: only the sign of the rotation counts.
void WheelRotate(int32_t rotation);
void vue_MouseDown(int16_t button, int16_t shift, float x, float y);
void vue_MouseMove(int16_t button, int16_t shift, float x, float y);
void vue_MouseUp(int16_t button, int16_t shift, float x, float y);
void vue_Click();
void vue_Paint();

// --- 2D views ------------------------------------------------------------------------------------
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

// --- View menu -------------------------------------------------------------------------------------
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

}  // namespace ombrix
