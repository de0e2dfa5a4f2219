// The window's start-up (load, first activation, command line), its resizing and activation,
// and its closing (Demarrage).
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "ombrix/brut.hpp"
#include "ombrix/axes.hpp"
#include "ombrix/cadrage.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/contexte_gl.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/disposition_pres.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/gcode.hpp"
#include "ombrix/gcode_services.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/voisins.hpp"
#include "pres_interne.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"

namespace ombrix {

using namespace suite::forms;
using controles::config_opt;

namespace {

// Demarrage carries the main window from load to close in three phases, tied together by
// EtatFenetre flags that use -1 for on and 0 for off. Form_Load sets tool tips, camera defaults,
// the GL context and default values, and through INIT_CHEMINS it sets the working folder, the
// catalogue, the dialogs and the settings. Form_Activate is refused while a stock edit runs or an
// activation is under way; otherwise it calls INIT_1 (dialog placement, settings, command line),
// INIT_2 and INIT_3. INIT_3 clears DEMARRAGE, and until then INIT_1 and INIT_3 act while
// Form_Resize returns at once. Form_QueryUnload empties the command queue, writes the settings,
// then releases GL and the catalogue.
std::string chemin_reglages_pres() { return chemin_reglages(); }

// The view buttons of the settings dialog switch the view mode. Their handlers belong
// to the settings dialog; these stand in for them while that dialog has not installed
// its own, so that the window can switch between its 3D and 2D views.
void boutons_de_vue(Form& c, EtatFenetre& etat, Rendu& rendu) {
    // Installs h only on a button that has no click handler yet, so a handler the settings dialog
    // set first is kept.
    auto poser = [&](const char* nom, std::function<void()> h) {
        suite::step([&] {
            auto& b = c.button(nom);
            if (!b.on.click) b.on.click = std::move(h);
        });
    };
    // The handlers stay in the buttons and run long after this function returns, so they capture
    // plain pointers by value.
    EtatFenetre* const e = &etat;  // the window's, which outlives its settings form
    Rendu* const rd = &rendu;      // the window's too
    Form* const cf = &c;           // the buttons' own form
    // Builds the handler of BT_v3D (filaire false) or SSiso (true). It acts only if its button is
    // down after the click, so releasing a button changes nothing; it then selects the 3D view and
    // resets MODE_SOURIS to 0.
    auto trois_d = [e, rd, cf](bool filaire) {
        return [filaire, e, rd, cf] {
            const char* nom = filaire ? "SSiso" : "BT_v3D";
            if (!cf->button(nom).value()) return;
            rd->etat.choix.MODES_VUES.vue_3d(filaire);
            e->MODE_SOURIS = 0;
        };
    };
    // Builds the handler for the 2D buttons: bt_bout_2d gives vues_2d(false) and bt3diso gives
    // vues_2d(true). After switching, SSom is set down as well.
    auto deux_d = [e, rd, cf](bool iso) {
        return [iso, e, rd, cf] {
            if (!cf->button(iso ? "bt3diso" : "bt_bout_2d").value()) return;
            rd->etat.choix.MODES_VUES.vues_2d(iso);
            e->MODE_SOURIS = 0;
            suite::step([&] { cf->button("SSom").set_value(true); });
        };
    };
    poser("BT_v3D", trois_d(false));
    poser("SSiso", trois_d(true));
    poser("bt_bout_2d", deux_d(false));
    poser("bt3diso", deux_d(true));
}

}  // namespace

// INIT_CHEMINS uses this to make the program folder the working directory.
std::string CHEMIN_APPLI() { return suite::program_dir().string(); }

// --- Load -----------------------------------------------------------------------------------

void Demarrage::Form_Load() {
    Travail& job = travail_;
    Form& f = forme();
    // Stays -1 until INIT_1 sets it from config option 49.
    etat_.HORS_MODE_OPERATEUR = -1;
    suite::step([&] { f.set_scale_mode(ScaleMode::Twips); });
    // The wheel reaches the window through the platform's event watch (the program
    // installs it); nothing to hook here.
    suite::step([&] { f.button("BTouvrir").set_tool_tip("Ouvrir un fichier d'usinage"); });
    suite::step([&] { f.button("bticono", 2).set_tool_tip("Centrer la vue"); });
    suite::step([&] { f.button("bticono", 3).set_tool_tip("Préférences d'affichage"); });
    suite::step([&] { f.button("bticono", 0).set_tool_tip("Vue avec brut complet"); });
    suite::step([&] {
        f.button("bticono", 1)
            .set_tool_tip("Vue des pièces détourées (élimination du brut externe)");
    });
    suite::step([&] {
        f.button("bticono", 4)
            .set_tool_tip("Vue des pièces détourées (élimination des chutes externes et internes)");
    });
    // NB_MVT_MAX is 1001 only while REDIM_MVT runs, and 0 once it returns.
    suite::step([&] {
        job.NB_MVT_MAX = 1001;
        REDIM_MVT(job);
        job.NB_MVT_MAX = 0;
    });
    // Marks start-up: INIT_1 and INIT_3 act only while it is non-zero, Form_Resize returns at
    // once, and INIT_3 sets it back to 0.
    etat_.DEMARRAGE = -1;
    rendu_.etat.camera.VUE_DISTANCE = -150;
    rendu_.etat.camera.VUE_PAS_ZOOM = 1;
    // Start camera: distance -150 with zoom step 1, elevation -π/4 (-45°) and azimuth π/2 (90°),
    // both in radians.
    rendu_.etat.camera.VUE_ELEVATION = float(-PI_VB / 4);
    rendu_.etat.camera.VUE_AZIMUT = float(PI_VB / 2);
    suite::step([&] { f.picture("GGV").set_width(0); });
    // If the platform's view surface already exists, GL is set up now; otherwise the drawing part
    // is told to wait for the context.
    suite::step([this] {
        if (suite::gl::Surface* s = fenetre_.plateforme().surface_vue())
            INIT_OPENGL(rendu_, *s);
        else
            fenetre_.dessin().attendre_contexte_gl();
    });
    // Defaults come first, so the settings read in INIT_CHEMINS overwrite them; the view is sized
    // last, from the values both leave.
    suite::step([this] { VALEURS_DEFAUT(); });
    suite::step([this] { INIT_CHEMINS(); });
    // CHRONO is called only for its effect; its value is dropped.
    suite::step([] { (void)CHRONO(); });
    suite::step(PRIORITE_USINAGE);
    suite::step([&] { DIMENSIONNER_PRES(rendu_, job, etat_.pres); });
}

void Demarrage::INIT_CHEMINS() {
    const std::string appli = CHEMIN_APPLI();
    suite::step([&] {
        // Relative paths then resolve in the program folder. An empty path, or one starting with a
        // backslash, leaves the working directory unchanged.
        if (!appli.empty() && appli[0] != '\\') std::filesystem::current_path(appli);
    });
    // The catalogue opens before the dialogs load just below.
    suite::step([] { ouvrir_catalogue(); });
    suite::step(demandes::noter_dossier_windows);
    suite::step(LIRE_INI_UNITE);
    suite::step([this] { fenetres::charger_fenetres_reglages(formes_); });
    suite::step([this] { fenetre_.plateforme().installer_dialogues(services_, rendu_); });
    // boutons_de_vue fills only handlers that are still empty, so it runs after the dialogs have
    // been loaded and installed.
    suite::step([this] { boutons_de_vue(formes_.config(), etat_, rendu_); });
    suite::step([this] { CALCUL_FACTEURS_AXES(formes_, travail_); });
    suite::step(demandes::vitesse_courante_maxi);
    suite::step(BORNER_VITESSE);
    // First read of the settings file, with true as the third argument; INIT_1 reads it again with
    // false.
    suite::step([this] { LIRE_REGLAGES(services_, chemin_reglages_pres(), true); });
    // bout_OM is shown down when MODE_MACHINE is 0.
    suite::step([this] {
        fenetre_.barre().sans_clic(
            [this] { forme().button("bout_OM").set_value(reglages.MODE_MACHINE == 0); });
    });
    suite::step([this] { RAZ_JAUGE(services_, etat_); });
    suite::step([this] { LIRE_REGLAGES_CHOISIS(services_, chemin_reglages_pres()); });
}

void Demarrage::VALEURS_DEFAUT() {
    Travail& job = travail_;
    // Start values for an empty job: a 300 × 200 × 20 extent, set before TITRE_FENETRE reads the
    // job.
    job.ETENDUE_X = 300;
    job.ETENDUE_Y = 200;
    job.ETENDUE_Z = 20;
    suite::step([&] { TITRE_FENETRE(rendu_, job); });
    suite::step([this] {
        // The shown range starts as 0 to 1000.
        etat_.PLAGE_AFFICHAGE(0) = 0;
        etat_.PLAGE_AFFICHAGE(1) = 1000;
    });
    job.SENS_TOUR = 1;
    demandes::valeurs_par_defaut();
    suite::step([this] { forme().set_scale_mode(ScaleMode::Twips); });
    etat_.REDESSIN_DEMANDE = -2;
    rendu_.etat.choix.MODES_VUES.avec_2d();
    rendu_.etat.COULEUR_PLONGEE = 8;
    etat_.NB_MARQUES = 4;
    job.DIAM_OUTIL_2 = 0.4f;
    job.DIAM_OUTIL = 3.17f;
}

// --- Activation ---------------------------------------------------------------------------

void Demarrage::Form_Activate() {
    Form& f = forme();
    // While a stock edit runs, or when a call re-enters during an activation, the window is only
    // marked active and nothing is initialised.
    if (etat_.BRUT_EN_COURS || activation_en_cours_) {
        etat_.FENETRE_ACTIVE = -1;
        return;
    }
    activation_en_cours_ = true;
    // A pending redraw mark (-1) becomes one redraw request and is cleared.
    if (etat_.MARQUE_REDESSIN == -1) {
        etat_.MARQUE_REDESSIN = 0;
        services_.demander(Demande::redessin);
    }
    suite::step([&] { f.set_mouse_pointer(MousePointer::Arrow); });
    suite::step([this] { INIT_1(); });
    suite::step([this] { INIT_2(); });
    // Set again so that it holds during INIT_3, whatever the steps above left in it.
    activation_en_cours_ = true;
    suite::step([this] { INIT_3(); });
    etat_.FENETRE_PRETE = -1;
    suite::step([this] { RAFRAICHIR_VARIP(services_); });
    suite::step([this] { REGLER_TIMER(etat_, true); });
    // Cleared before the toolbar and layout steps below, so from here on the guard no longer
    // refuses an activation.
    activation_en_cours_ = false;
    // Toolbar state comes from config option 44. Unchecked, it puts button 0 (full stock) down.
    // Checked, it puts button 1 down unless button 1 or 4 already is, so one of the two cut-out
    // views shows.
    suite::step([&] {
        fenetre_.barre().sans_clic([&] {
            if (!config_opt(formes_, 44)) {
                f.button("bticono", 0).set_value(true);
            } else if (!f.button("bticono", 1).value() && !f.button("bticono", 4).value()) {
                f.button("bticono", 1).set_value(true);
            }
        });
    });
    // Only the first activation sizes the view and centres it through the menu's handler; after
    // that the flag stays -1.
    if (!etat_.PREMIERE_MISE_EN_PAGE) {
        etat_.PREMIERE_MISE_EN_PAGE = -1;
        suite::step([this] { DIMENSIONNER_PRES(rendu_, travail_, etat_.pres); });
        suite::step([this] { fenetre_.menu().mnu_centrer_Click(); });
    }
    suite::step([this] { services_.rendre_focus(); });
    // The window is marked active last, as it is on the early return above.
    etat_.FENETRE_ACTIVE = -1;
}

namespace {
// The marker is left where the suite writes; it is not seeded from an installed copy,
// which, deleted here each time, would come back at every start.
std::string marqueur_xx() { return (suite::data_dir() / "x.x").string(); }
}  // namespace

void Demarrage::INIT_1() {
    Travail& job = travail_;
    // Runs only during start-up; any later activation skips all of it.
    if (!etat_.DEMARRAGE) return;
    Form& f = forme();
    // The dialog forms are centred on the window; the stock form may be absent and is then
    // skipped.
    suite::step([this] {
        if (Form* brut = formes_.brut()) CENTRER_SUR_PRES(rendu_, *brut);
    });
    suite::step([this] { CENTRER_SUR_PRES(rendu_, formes_.lptav()); });
    suite::step([this] { CENTRER_SUR_PRES(rendu_, formes_.config()); });
    // Tested before the settings read below.
    const bool premier_demarrage = !EXISTE(chemin_reglages_pres());
    suite::step([this] { LIRE_REGLAGES(services_, chemin_reglages_pres(), false); });
    // A first start has no file: the record holds the values its windows and globals start
    // with, which no read has brought into the forms a read gives them (a box's number
    // format, a clamp, a colour). It reads its own image once, so that what is in effect
    // is what a save and a read give back, and a cancelled dialog restores it unchanged.
    if (premier_demarrage) suite::step([this] { reglages_de_premier_demarrage(services_); });
    // Default title tag, checked once the command line has been handled: "[CUT3D]" picks the first
    // branch below.
    job.LIGNE_TITRE = "[GRV]";
    suite::step([this] { rendu_.simi(1).set_visible(true); });
    suite::step([this] { rendu_.simi(0).set_visible(true); });
    // Option 49 checked gives 0; unchecked gives -1.
    etat_.HORS_MODE_OPERATEUR = config_opt(formes_, 49) ? 0 : -1;
    suite::step([&] { VUE_TOUR(formes_, job, true, rendu_.etat.camera); });
    suite::step([&] { DIMENSIONNER_PRES(rendu_, job, etat_.pres); });

    // Runs after the settings read, so reglages.FICHIER_ISO and option 9 are known when the
    // command line is handled.
    lire_ligne_de_commande();

    // Setting a view button down in the config form runs its handler. VUE_CUT3D 2 presses
    // bt_bout_2d; any other value presses bt3diso.
    if (job.LIGNE_TITRE == "[CUT3D]") {
        suite::step([this] {
            const char* b = etat_.VUE_CUT3D == 2 ? "bt_bout_2d" : "bt3diso";
            formes_.set_valeur("config", b, -1, -1);
        });
    } else {
        suite::step([&] { CALCUL_CENTRAGE(rendu_, job, false); });
        // Released and then pressed, so BT_v3D changes value and its handler switches to 3D even
        // if the button was already down.
        suite::step([this] { formes_.set_valeur("config", "BT_v3D", -1, 0); });
        suite::step([this] { formes_.set_valeur("config", "BT_v3D", -1, -1); });
        suite::step([&] {
            fenetre_.barre().sans_clic(
                [&] { f.button("bout_OM").set_value(reglages.MODE_MACHINE == 0); });
        });
        suite::step([&] { DISPOSER_PRES(rendu_, job, etat_.pres); });
        suite::step([&] { CADRER_CAMERA(rendu_, services_); });
    }
    if (controles::coche(formes_, "config", "limiteur_0")) demandes::limite_e_au_plancher();
    suite::step([&] {
        Form& c = formes_.config();
        // Places the config form 3200 twips right of the window's left edge, level with its top;
        // at 15 twips per pixel that is about 213 pixels.
        c.move(f.left() + 3200, f.top());
    });
}

void Demarrage::lire_ligne_de_commande() {
    Travail& job = travail_;
    // Quotes are stripped first, so a quoted path with spaces still passes the extension tests.
    // The branches below are tried in order and the first match wins.
    std::string cmd = REMPLACER(etat_.LIGNE_COMMANDE, "\"", "");
    const GenreFichier genre = genre_fichier(cmd);
    const std::string travail = chemin_fichier_travail();
    // A G-code program on the command line is opened only if its file exists; otherwise the later
    // branches apply.
    if (genre == GenreFichier::Iso && EXISTE(cmd)) {
        demandes::fichier_iso(cmd);
    } else if (!reglages.FICHIER_ISO.empty() && config_opt(formes_, 9)) {
        // A G-code program remembered from the last run: nothing is opened.
    } else if (genre == GenreFichier::Usinage || genre == GenreFichier::MarqueurUsinage) {
        // The sibling ".upa" file; only the extension changes, since the folders of a
        // path keep their case on this system (the name is matched without regard to case).
        if (genre == GenreFichier::MarqueurUsinage)
            cmd = suite::resolve_case_insensitive(cmd.substr(0, cmd.size() - 5) + ".upa").string();
        // The path read here is the .upa itself or, for a marker such as "part.upa_", the name
        // with its five-character suffix replaced, giving "part.upa".
        fenetre_.ouverture().lire_choisi(cmd);
        suite::step([&] { VUE_TOUR(formes_, job, true, rendu_.etat.camera); });
    } else if (cmd.empty() && (config_opt(formes_, 9) || EXISTE(marqueur_xx()))) {
        const std::string marqueur = marqueur_xx();
        // The marker is deleted, so on its own it triggers this branch for one start only.
        if (EXISTE(marqueur)) suite::step([&] { SUPPRIMER_FICHIER(marqueur); });
        // FICHIER_TRAVAIL is set even when the file is missing; only an existing file is read.
        etat_.FICHIER_TRAVAIL = travail;
        if (EXISTE(travail))
            suite::step([&] { fenetre_.ouverture().relire_travail(-1, options_lecture(formes_)); });
        suite::step([&] { VUE_TOUR(formes_, job, true, rendu_.etat.camera); });
    } else {
        suite::step([&] { VUE_TOUR(formes_, job, true, rendu_.etat.camera); });
        // With no file, the extents are half the settings' values (for example, COURSE_Y 600 gives
        // ETENDUE_Y 300) and the depth is 20.
        job.ETENDUE_X = reglages.VALEUR_333 / 2;
        job.ETENDUE_Y = reglages.COURSE_Y / 2;
        job.ETENDUE_Z = 20;
    }
}

void Demarrage::INIT_2() {
    // Runs only with config option 16. During start-up, the Form_Resize inside RAFRAICHIR_FENETRE
    // still returns at once, because DEMARRAGE is cleared only in INIT_3.
    if (config_opt(formes_, 16)) suite::step([this] { RAFRAICHIR_FENETRE(); });
}

void Demarrage::INIT_3() {
    if (!etat_.DEMARRAGE) return;
    suite::step([&] { CADRER_CAMERA(rendu_, services_); });
    etat_.DRAPEAU_NOUVEAU_PROGRAMME = -1;
    // Words queued during start-up are dropped. DEMARRAGE goes to 0 last, and from then on
    // Form_Resize acts.
    etat_.FILE_COMMANDES.clear();
    etat_.DEMARRAGE = 0;
}

void Demarrage::RAFRAICHIR_FENETRE() {
    Form& f = forme();
    suite::step([&] { f.set_enabled(false); });
    suite::step([&] { f.set_enabled(true); });
    suite::step([this] { Form_Resize(); });
    suite::step([&] { REDESSINER(rendu_, services_); });
}

void Demarrage::Form_Resize() {
    Travail& job = travail_;
    if (etat_.DEMARRAGE) return;
    Form& f = forme();
    // window_state 1, the minimised state, skips sizing. Otherwise the view is sized, pending
    // events are passed on, and it is sized again with whatever size those events left.
    if (f.window_state() != 1) {
        suite::step([&] { DIMENSIONNER_PRES(rendu_, job, etat_.pres); });
        suite::step([this] { PASSER_EVENEMENTS(rendu_.etat); });
        suite::step([&] { DIMENSIONNER_PRES(rendu_, job, etat_.pres); });
    }
    // Only the 3D view is rendered here; the 2D pictures are left as they are.
    if (rendu_.etat.choix.MODES_VUES.trois_d()) suite::step([&] { RENDU_3D(rendu_, job); });
    suite::step([this] { services_.rendre_focus(); });
}

void Demarrage::Form_Deactivate() {
    // Pending events are passed on before the window is marked inactive.
    suite::step([this] { PASSER_EVENEMENTS(rendu_.etat); });
    etat_.FENETRE_ACTIVE = 0;
}

void Demarrage::Form_QueryUnload(int16_t& cancel, int16_t) {
    // Always 0: closing is never refused here.
    cancel = 0;
    Form& f = forme();
    Travail& job = travail_;
    // The command queue is emptied first, so no queued word runs during closing.
    suite::step([this] { VIDER_FILE_COMMANDES(services_, etat_); });
    // With OPT_CONSIGNE checked, stock parameters 3 and 4 are set to "0" and the stock is read
    // again before the settings are written.
    if (controles::coche(formes_, "BRUT", "OPT_CONSIGNE")) {
        suite::step([this] { fenetre_.dialogues().eneb(); });
        suite::step([this] { formes_.set_texte("BRUT", "param", 3, "0"); });
        suite::step([this] { formes_.set_texte("BRUT", "param", 4, "0"); });
        suite::step([&] { LIRE_BRUT(formes_, job); });
    }
    // The timer is turned off before the settings are written and GL is released.
    etat_.pres.tim_enabled = false;
    suite::step([&] { f.set_mouse_pointer(MousePointer::Hourglass); });
    suite::step([] { suite::host().set_busy(true); });
    suite::step([this] { PASSER_EVENEMENTS(rendu_.etat); });
    // Settings are written while GL and the catalogue are still there; fin_programme comes last.
    ecrire_reglages_de_fermeture();
    etat_.HOOK_ROULETTE = 0;
    suite::step([this] { LIBERER_OPENGL(rendu_); });
    suite::step([] { suite::host().set_busy(false); });
    suite::step(fermer_catalogue);
    suite::step([this] { fenetre_.plateforme().fin_programme(); });
}

void Demarrage::ecrire_reglages_de_fermeture() {
    // Settings first, then ECRIRE_PILOTE_PRM.
    suite::step([this] { enregistrer_reglages(services_); });
    suite::step([this] { ECRIRE_PILOTE_PRM(services_); });
}

void Demarrage::enregistrer_pour_la_session() {
    // A non-empty REGLAGES_AVANT_DIALOGUE is written in place of the current settings, and
    // ECRIRE_PILOTE_PRM is then not called. Otherwise both are written, as at closing.
    if (!etat_.REGLAGES_AVANT_DIALOGUE.empty())
        suite::step([this] { enregistrer_reglages(etat_.REGLAGES_AVANT_DIALOGUE); });
    else
        ecrire_reglages_de_fermeture();
}

}  // namespace ombrix
