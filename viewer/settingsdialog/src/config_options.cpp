// The dialog's check boxes, option groups, lists and view buttons: what a choice does at
// once, also when the settings reader or the dialog's own code makes it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config_interne.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/cadrage.hpp"
#include "ombrix/config_dialogue.hpp"
#include "ombrix/demandes_config.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/voisins.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"

// The process environment, handed to posix_spawnp so the spawned viewer inherits the dialog's
// variables.
extern char** environ;

namespace ombrix::config {

using namespace suite::forms;

// Starts the text viewer on a file, detached: the grandchild runs it, the child ends at
// once and is reaped here, so no zombie is left behind.
void montrer_texte_defaut(const std::string& chemin) {
    // OMBRIX_TEXT_VIEWER chooses the program; when it is unset or empty, xdg-open is used instead.
    const char* prog = std::getenv("OMBRIX_TEXT_VIEWER");
    std::string programme = prog && *prog ? prog : "xdg-open";
    // If fork fails (negative result), nothing is started and the caller is not told.
    pid_t enfant = fork();
    if (enfant < 0) return;
    if (enfant == 0) {
        pid_t p = 0;
        // The argument vector gives the program name first and the file path second; posix_spawnp
        // looks the program up in PATH.
        char* argv[] = {programme.data(), const_cast<char*>(chemin.c_str()), nullptr};
        // The spawn result is ignored. The child always exits with status 0 right after spawning,
        // so the grandchild carries on without a parent that waits for it.
        posix_spawnp(&p, programme.c_str(), nullptr, nullptr, argv, environ);
        _exit(0);
    }
    int etat = 0;
    // This reaps the intermediate child. It ends as soon as it has spawned, so the dialog waits
    // only briefly.
    waitpid(enfant, &etat, 0);
}

namespace {

// Maps a bool to -1 for true and 0 for false, the values these handlers pass to choix_config for
// on/off choices.
int16_t vb(bool b) { return b ? -1 : 0; }

// --- The debug trace file -----------------------------------------------------------------

std::FILE* g_debug = nullptr;

// An open trace is closed first so reopening never leaves a handle behind. "wb" empties any
// earlier DEBUG.TXT. If fopen fails, g_debug stays null.
void ouvrir_debug() {
    fermer_fichier_debug();
    g_debug = std::fopen(chemin_fichier_debug().c_str(), "wb");
}

// --- View buttons ---------------------------------------------------------------------------

void menu_panoramique(DialogueConfig& d, bool oui) {
    // The menu change and the event pump are separate steps, so a missing menu control does not
    // stop the pump.
    suite::step([&] { d.rendu().pres().control("mnu_choix_vue_pan").set_enabled(oui); });
    suite::step([] { suite::host().pump_events(); });
}

// The dialog's view buttons ask the window for the view modes they stand for.
template <class F>
void choisir_modes(DialogueConfig& d, F changer) {
    // Hands only the MODES_VUES member of the window's view choices to the caller's change;
    // changer_vues applies it.
    changer_vues(d.fenetre(), [&](ChoixVues& c) { changer(c.MODES_VUES); });
}

// Switches to the flat 2D view and presses SSom. During start-up it stops there, so layout,
// framing and the redraw request are skipped.
void vue_2d_plan(DialogueConfig& d) {
    Form& f = d.forme();
    choisir_modes(d, [](ModeVues& m) { m.vues_2d(false); });
    suite::step([&] { f.button("SSom").set_value(true); });
    if (d.fenetre().etat().DEMARRAGE) return;
    suite::step([&] { d.rendu().vue().set_visible(false); });
    suite::step([&] { d.fenetre().disposer_pres(); });
    suite::step([&] { CADRER_CAMERA(d.rendu(), d.fenetre()); });
    suite::step([&] { DEMANDER_DESS3D(d.fenetre()); });
}

// Same as the plan view but with the iso flag, and it has no start-up check. It centres after
// framing and then asks for the normal pointer.
void vue_2d_iso(DialogueConfig& d) {
    Form& f = d.forme();
    choisir_modes(d, [](ModeVues& m) { m.vues_2d(true); });
    suite::step([&] { f.button("SSom").set_value(true); });
    suite::step([&] { d.fenetre().disposer_pres(); });
    suite::step([&] { CADRER_CAMERA(d.rendu(), d.fenetre()); });
    suite::step([&] { CENTRAGE(d.rendu(), d.fenetre()); });
    d.fenetre().demander(Demande::pointeur_normal);
}

// Only a press (v true) changes the view mode and redraws; a release only disables the panoramic
// menu item. Framing is skipped while RETOUR_PALETTE is set.
void vue_3d(DialogueConfig& d, bool v) {
    if (v) {
        choisir_modes(d, [](ModeVues& m) { m.vue_3d(false); });
        d.fenetre().demander(Demande::listes_a_refaire);
        d.fenetre().demander(Demande::pointeur_normal);
        suite::step([&] { d.fenetre().disposer_pres(); });
        suite::step([&] { PASSER_EVENEMENTS(d.rendu().etat); });
        if (!reglages.RETOUR_PALETTE) suite::step([&] { CADRER_CAMERA(d.rendu(), d.fenetre()); });
        suite::step([&] { DEMANDER_DESS3D(d.fenetre()); });
        suite::step([&] { PASSER_EVENEMENTS(d.rendu().etat); });
    }
    menu_panoramique(d, v);
}

// deja is false only before the first click. The first press therefore runs the sequence twice,
// and later presses run it once. A release also sets deja, so if the first click is a release,
// every later press runs the sequence once.
void vue_3d_sans_simulation(DialogueConfig& d, bool v, bool& deja) {
    auto sequence = [&d] {
        choisir_modes(d, [](ModeVues& m) { m.vue_3d(true); });
        d.fenetre().demander(Demande::listes_a_refaire);
        suite::step([&] { d.fenetre().disposer_pres(); });
        suite::step([&] { PASSER_EVENEMENTS(d.rendu().etat); });
        suite::step([&] { CADRER_CAMERA(d.rendu(), d.fenetre()); });
        suite::step([&] { DEMANDER_DESS3D(d.fenetre()); });
        suite::step([&] { DEMANDER_DESS3D(d.fenetre()); });
        suite::step([&] { PASSER_EVENEMENTS(d.rendu().etat); });
        d.fenetre().demander(Demande::pointeur_normal);
    };
    if (v) {
        sequence();
        if (!deja) sequence();
    }
    menu_panoramique(d, v);
    deja = true;
}

// --- Check boxes ---------------------------------------------------------------------------------

void clic_opt(DialogueConfig& d, int i) {
    Form& f = d.forme();
    bool v = false;
    // The box is read inside a step: if OPT(i) is missing, v stays false.
    suite::step([&] { v = coche(f, "OPT", i); });
    // Box 83 drives the debug trace. Ticking it opens a fresh DEBUG.TXT; unticking it closes the
    // file and shows it in the text viewer.
    if (i == 83) {
        if (v) {
            suite::step(ouvrir_debug);
        } else {
            fermer_fichier_debug();
            suite::step([&] { d.voisinage().montrer_texte(chemin_fichier_debug()); });
        }
    }
    suite::step([&] { d.RAFRAICHIR_CONFIG(); });
    // Boxes 1, 2 and 4 ask for a redraw when the dialog returns; boxes 44 and 60 ask for one after
    // the settings are applied.
    if (i == 1 || i == 2 || i == 4) d.fenetre().demander(Demande::redessin_au_retour);
    if (i == 44 || i == 60) d.fenetre().demander(Demande::redessin_apres_reglages);
    // Box 65 calls varip_ena, but not during start-up.
    if (i == 65 && !d.fenetre().etat().DEMARRAGE) suite::step([&] { d.fenetre().varip_ena(); });
    if (i == 66) demandes::choix_config(demandes::ChoixConfig::vue_2d_cote_a_cote, vb(v));
    // Box 8 enables param(22) and OPT(30); its state is read again inside the step.
    if (i == 8)
        suite::step([&] {
            bool oui = coche(f, "OPT", 8);
            activer(f, "param", 22, oui);
            activer(f, "OPT", 30, oui);
        });
    if (i == 5)
        suite::step([&] {
            demandes::choix_config(demandes::ChoixConfig::degager_au_plus_haut,
                                   vb(coche(f, "OPT", 5)));
        });
    // These three enable links are refreshed on every click, whatever the index, so they stay
    // consistent after any box changes, including changes made by the settings reader.
    suite::step([&] { activer(f, "param", 14, coche(f, "OPT", 19)); });
    suite::step([&] { activer(f, "param", 44, coche(f, "OPT", 33)); });
    suite::step([&] { activer(f, "OPT", 74, coche(f, "OPT", 6)); });
    // Box 91 reloads images, except during start-up.
    if (i == 91 && !d.fenetre().etat().DEMARRAGE) suite::step([&] { d.fenetre().load_images(); });
}

// --- Option groups and lists -------------------------------------------------------------------

void clic_opt_om(DialogueConfig& d, int i) {
    Form& f = d.forme();
    // The machine mode is set on every click of the group, from whether option 1 is selected.
    demandes::mode_machine(choisi(f, "opt_OM", 1));
    // Option 1 resets the origin to zero and moves affrel from option 3 to option 4.
    if (i == 1) {
        demandes::origine_a_zero();
        suite::step([&] {
            if (choisi(f, "affrel", 3)) choisir(f, "affrel", 4);
        });
    }
    if (d.fenetre().etat().DIALOGUE_OUVERT) {
        // Mirrors the choice into opt_fin only while the dialog is open; for example, i = 2
        // selects opt_fin(0).
        suite::step([&] { choisir(f, "opt_fin", i == 1 ? 1 : 0); });
        d.fenetre().demander(Demande::redessin_au_retour);
    }
    suite::step([&] { d.RAFRAICHIR_CONFIG(); });
}

// The end points of line LPST and the position of Shape1 for one magazine position.
struct Schema {
    double x1, y1, x2, y2, gauche, haut;
};
constexpr Schema kSchemas[4] = {
    {2, 2, 2, 8, 1, 7}, {8, 2, 8, 8, 7.2, 7}, {2, 8, 8, 8, 1, 6.5}, {2, 2, 8, 2, 1, 0.5}};

void clic_pos_mag(DialogueConfig& d, int i) {
    Form& f = d.forme();
    suite::step([&] { d.RAFRAICHIR_CONFIG(); });
    // choix_config receives i even when it is out of range; only 0 to 3 redraw the schema. For
    // example, i = 1 draws LPST from (8,2) to (8,8) and moves Shape1 to (7.2,7).
    demandes::choix_config(demandes::ChoixConfig::position_pco, i);
    if (i < 0 || i > 3) return;
    const Schema& s = kSchemas[i];
    suite::step([&] { f.line("LPST").set_points(s.x1, s.y1, s.x2, s.y2); });
    suite::step([&] { f.shape("Shape1").move(s.gauche, s.haut); });
}

void clic_chargeur(DialogueConfig& d) {
    Form& f = d.forme();
    // Type 4 hides Label3(51), Label3(53), L_VAL and L_mode. An index of 0 or less shows CACHE_CT
    // and hides param(59) and Label3(46). For example, t = 2 shows all of these except CACHE_CT.
    int t = f.combo("L_OPT28").list_index();
    demandes::choix_config(demandes::ChoixConfig::type_chargeur, t);
    for (int k : {51, 53}) montrer(f, "Label3", k, t != 4);
    montrer(f, "L_VAL", t != 4);
    montrer(f, "L_mode", t != 4);
    montrer(f, "CACHE_CT", t <= 0);
    montrer(f, "param", 59, t > 0);
    montrer(f, "Label3", 46, t > 0);
    suite::step([&] { d.RAFRAICHIR_CONFIG(); });
}

}  // namespace

// DEBUG.TXT sits under the user path from suite::user_path.
std::string chemin_fichier_debug() { return suite::user_path("DEBUG.TXT").string(); }

// The pointer is cleared so that a second close, or a later ouvrir_debug, does not close the file
// again.
void fermer_fichier_debug() {
    if (g_debug) std::fclose(g_debug);
    g_debug = nullptr;
}

void installer_options(DialogueConfig& d) {
    Form& f = d.forme();
    // View buttons.
    f.button("bt_bout_2d").on.click = [&d, &f] {
        // Only a click that leaves the button down changes the view; releasing it does nothing.
        if (f.button("bt_bout_2d").value()) vue_2d_plan(d);
    };
    f.button("bt3diso").on.click = [&d, &f] {
        if (f.button("bt3diso").value()) vue_2d_iso(d);
    };
    f.button("BT_v3D").on.click = [&d] { vue_3d(d, d.forme().button("BT_v3D").value()); };
    // The flag is shared by the handler's copies, so it persists across clicks for as long as the
    // handler exists.
    auto deja = std::make_shared<bool>(false);
    f.button("SSiso").on.click = [&d, deja] {
        vue_3d_sans_simulation(d, d.forme().button("SSiso").value(), *deja);
    };
    f.button("C3D").on.click = [&d] {
        suite::step([&] { CENTRAGE(d.rendu(), d.fenetre()); });
        suite::step([&] { CADRER_CAMERA(d.rendu(), d.fenetre()); });
        suite::step([&] { DEMANDER_DESS3D(d.fenetre()); });
    };
    f.check("OPT_Z").on.click = [&d, &f] {
        // Any non-zero value, greyed included, resizes the presentation; the plan view is applied
        // either way.
        if (f.check("OPT_Z").value() != 0) suite::step([&] { d.fenetre().dimensionner_pres(); });
        vue_2d_plan(d);
    };
    // Releasing the mouse over SSom requests a new 3D drawing.
    f.button("SSom").on.mouse_up = [&d](int16_t, int16_t, float, float) {
        suite::step([&] { DEMANDER_DESS3D(d.fenetre()); });
    };
    // The same redraw request is attached to all four section and display boxes.
    for (const char* n : {"OPT_COUPE_X", "OPT_COUPE_Y", "OPT_HD", "OPT_TRANS"})
        f.check(n).on.click = [&d] { d.fenetre().demander(Demande::redessin_apres_reglages); };
    f.check("OPT_SD").on.click = [&f, &d] {
        d.fenetre().demander(Demande::redessin_apres_reglages);
        changer_vues(d.fenetre(), [&f](ChoixVues& c) {
            // The degraded 3D mode is stored as -1 when the box is checked and 0 otherwise.
            c.MODE_3D_DEGRADE = f.check("OPT_SD").checked() ? -1 : 0;
        });
    };
    // Check boxes.
    f.array("OPT").on.click = [&d](int i) { clic_opt(d, i); };
    f.array("OPT").on.mouse_up = [&d](int i, int16_t, int16_t, float, float) {
        // Box 90 also resizes the presentation on mouse-up; its click still goes through clic_opt.
        if (i == 90) suite::step([&] { d.fenetre().dimensionner_pres(); });
    };
    f.check("opt_edit").on.click = [&f] {
        bool v = f.check("opt_edit").checked();
        demandes::choix_config(demandes::ChoixConfig::editeur_iso, vb(v));
        activer(f, "opt_reo", v);
    };
    // Option groups.
    f.array("opt_OM").on.click = [&d](int i) { clic_opt_om(d, i); };
    f.array("opt_fin").on.click = [&f](int i) { activer(f, "param", 21, i == 5 || i == 6); };
    f.array("opte").on.click = [&d](int) { d.RAFRAICHIR_CONFIG(); };
    // Any existing XYZA click handler is kept and called first; assigning without saving it would
    // drop it.
    auto ordre = f.array("XYZA").on.click;
    f.array("XYZA").on.click = [&d, ordre](int i) {
        if (ordre) ordre(i);
        demandes::choix_config(demandes::ChoixConfig::ordre_axes, i);
        d.RAFRAICHIR_CONFIG();
    };
    // A click on a picture selects the OPT_PLAC option with the same index.
    f.array("Picture4").on.click = [&f](int i) { suite::step([&] { choisir(f, "OPT_PLAC", i); }); };
    f.array("SS_REP").on.mouse_move = [&d](int, int16_t, int16_t, float, float) {
        // Moving over an SS_REP item clears the file name of the presentation's dial dialog.
        suite::step([&] { d.rendu().pres().dialog("dial").file_name.clear(); });
    };
    f.array("pos_mag").on.click = [&d](int i) { clic_pos_mag(d, i); };
    f.combo("L_OPT28").on.click = [&d] { clic_chargeur(d); };
    f.combo("L_OPT28").on.got_focus = [&f] {
        // Focusing the loader list clears pos_mag options 0 to 7, each in its own step, so a
        // missing option is skipped.
        for (int k = 0; k <= 7; ++k) suite::step([&] { f.option("pos_mag", k).set_value(false); });
    };
    f.combo("L_mode").on.click = [&f] {
        demandes::choix_config(demandes::ChoixConfig::sorties_chargeur,
                               f.combo("L_mode").list_index());
    };
    f.combo("list_pm").on.click = [&d] {
        // The settings record keeps the chosen index: 0, the mobile probe, or the fixed one.
        demandes::choix_config(demandes::ChoixConfig::palpeur_fixe,
                               d.forme().combo("list_pm").list_index());
        d.RAFRAICHIR_CONFIG();
    };
    // Tool-change position and the macro help.
    f.array("affrel").on.click = [&d](int i) {
        d.fenetre().demander(Demande::redessin_au_retour);
        // The tool-change position follows the machine origin only when option 3 is chosen.
        demandes::choix_config(demandes::ChoixConfig::pco_sur_om, vb(i == 3));
        d.RAFRAICHIR_CONFIG();
    };
    f.button("Command1").on.click = [] {
        std::string t;
        // AIDE_MACROS fills t, which is then shown in a message box.
        AIDE_MACROS(t);
        suite::host().message_box(t);
    };
}

}  // namespace ombrix::config
