// The controls of the main window at their design places, and the handlers that tie
// them to the window's parts.
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "pres_interne.hpp"
#include "suite/guard.hpp"

namespace ombrix {

using namespace suite::forms;

namespace {

// Builds the PRES form. faire_pres creates it, places the toolbar, the views with the link box,
// timers and file dialog, and the hidden context menu, then binds each event to the window part
// that handles it. Most sizes are written in pixels and multiplied by T to give the twips the form
// uses; a few are given in twips directly. Every handler captures the window by reference, so the
// window must outlive the form. Toolbar click handlers first check BarreOutils::clic_silencieux,
// so values the window sets under sans_clic reach no handler.
constexpr double T = 15;  // twips per pixel

// The tool strip (42 pixels high): open, the five tool buttons, the origin button, the
// status label and the progress panel.
void poser_barre(Form& f) {
    auto& ouvrir = f.add<CommandButton>("BTouvrir");
    // The button sits 4 pixels in and 2 down, 64 by 38 pixels: 60, 30, 960 and 570 twips.
    ouvrir.move(4 * T, 2 * T, 64 * T, 38 * T);
    ouvrir.set_caption("Ouvrir");
    const char* legendes[5] = {"Brut", "Détouré", "Centrer", "Préfér.", "Chutes"};
    // Screen slot of each button. Chutes (k 4) takes slot 2, Centrer slot 3 and Préfér. slot 4.
    // For example, Chutes' left edge is (76 + 66 × 2) × 15 = 3120 twips.
    const int places[5] = {0, 1, 3, 4, 2};
    for (int k = 0; k <= 4; ++k) {
        auto& b = f.add<CommandButton>("bticono", k);
        b.move((76 + 66 * places[k]) * T, 2 * T, 62 * T, 38 * T);
        b.set_caption(legendes[k]);
        // The three toggles share group 1. bticono_Click moves Shape2 onto whichever of them is
        // pressed.
        if (k == 0 || k == 1 || k == 4) {
            b.set_toggle(true);
            b.group = 1;
        }
    }
    auto& cadre = f.add<Shape>("Shape2");
    // The frame starts on slot 0, over Brut.
    cadre.move(76 * T, 2 * T, 62 * T, 38 * T);
    auto& om = f.add<CommandButton>("bout_OM");
    om.set_toggle(true);
    om.move(420 * T, 2 * T, 60 * T, 38 * T);
    om.set_caption("OM");

    auto& l1 = f.add<Label>("Label1");
    // Narrow enough that, laid out left of the progress panel, it clears the OM button.
    l1.move(6000, 12 * T, 1500, 300);
    f.add<Label>("LBmode").move(490 * T, 12 * T, 900, 300);
    auto& jauges = f.add<Panel>("PAN_GG");
    // The gauge panel starts hidden. GGVB, GGVF and GGVM fill it, while GGV starts zero wide.
    jauges.move(8200, 12 * T, 2460, 300);
    jauges.set_visible(false);
    for (const char* n : {"GGVB", "GGVF", "GGVM"}) jauges.add<PictureBox>(n).move(0, 0, 2460, 300);
    auto& barre = jauges.add<PictureBox>("GGV");
    barre.move(0, 0, 0, 300);
    barre.set_back_color(0x800000);  // dark blue (red + green * 256 + blue * 65536)
}

// The views: the 3D canvas and the two 2D views over it (the layout places them); the link
// box, the timers and the file dialog.
void poser_vues(Form& f) {
    auto& vue = f.add<PictureBox>("vue");
    // The 3D view sits just below the 42-pixel strip, 794 by 560 pixels, with its own scale in
    // pixels.
    vue.move(0, 42 * T, 794 * T, 560 * T);
    vue.set_scale_mode(ScaleMode::Pixels);
    vue.border_style = 0;
    // simi 1 takes the top half (y 42 pixels) and simi 0 the bottom half (42 + 280 = 322 pixels).
    // Both views start hidden, and each holds a hidden ZL shape.
    for (int k : {1, 0}) {
        auto& s = f.add<PictureBox>("simi", k);
        s.move(0, (42 + (k == 0 ? 280 : 0)) * T, 794 * T, 280 * T);
        s.set_visible(false);
        auto& zl = s.add<Shape>("ZL", k);
        zl.set_visible(false);
    }

    auto& lien = f.add<TextBox>("liaison");
    // A hidden 15-twip box. Its only use is the text written into it, whose change runs
    // liaison_Change.
    lien.move(0, 0, 15, 15);
    lien.set_visible(false);
    // tim runs every 20 ms from the start. no_dess starts disabled with a 300 ms interval.
    f.add<Timer>("tim").set_interval(20);
    auto& nd = f.add<Timer>("no_dess");
    nd.set_interval(300);
    nd.set_enabled(false);
    auto& dial = f.add<CommonDialog>("dial");
    dial.cancel_error = true;
}

// The views' context menu, never on a menu bar.
void poser_menu(Form& f) {
    auto& m = f.add<Menu>("mnu3d");
    m.set_caption("mnu3d");
    // The menu itself is hidden, so it never shows on a menu bar and is only shown on demand.
    m.set_visible(false);
    struct Entree {
        const char* nom;
        int index;
        const char* legende;
        bool visible;
    };
    // Entries with index -1 are single items. Indexed ones form arrays (mnu_choix_vue 0 to 8,
    // mnu_sep 0 to 4) whose handlers receive the index. Hidden entries still exist and keep their
    // handlers.
    const Entree entrees[] = {
        {"mnu_chemin", -1, "Redessiner", false},
        {"mnu_2D", -1, "2D", false},
        {"mnu_2D_ISO", -1, "2D ISO", false},
        {"mnu_sep", 0, "-", false},
        {"mnu_redess_3d", -1, "Redessiner", false},
        {"mnu_choix_vue", 0, "Coupe (face)", true},
        {"mnu_choix_vue", 1, "de derrière", false},
        {"mnu_choix_vue", 2, "de gauche", false},
        {"mnu_choix_vue", 3, "Coupe (coté droit)", false},
        {"mnu_choix_vue", 4, "Dessus", true},
        {"mnu_choix_vue", 5, "de dessous", false},
        {"mnu_choix_vue", 6, "ISO  <-->  3D", true},
        {"mnu_choix_vue", 7, "Plein <--> Filaire", true},
        {"mnu_choix_vue", 8, "Rendu", false},
        {"mnu_sep", 1, "-", true},
        {"mnu_centrer", -1, "Centrer", true},
        {"mnu_vue_brut", -1, "Zoom BRUT", true},
        {"mnu_choix_vue_pan", -1, "Panoramique initial", true},
        {"mnu_sep", 2, "-", true},
        {"mnu_ouvrir", -1, "Ouvrir", true},
        {"mnu_sep", 3, "-", true},
        {"mnu_recent", -1, "Récent", true},
        {"mnu_sep", 4, "-", true},
        {"mnu_brut", -1, "Brut et bridage...", true},
        {"mnu_interface", -1, "Interface...", true},
    };
    for (const Entree& e : entrees) {
        auto& it = m.add<Menu>(e.nom, e.index);
        it.set_caption(e.legende);
        it.set_visible(e.visible);
    }
    // Ctrl+O runs the same handler as the Ouvrir entry.
    auto& ouvrir_menu = f.menu("mnu_ouvrir");
    ouvrir_menu.shortcut_key = 'O';
    ouvrir_menu.shortcut_shift = mask::Ctrl;
    auto& recents = f.menu("mnu_recent");
    // Seven recent-file slots: slot 0 shows "---" and slots 1 to 6 start hidden.
    for (int k = 0; k <= 6; ++k) {
        auto& r = recents.add<Menu>("mnuselect", k);
        if (k == 0)
            r.set_caption("---");
        else
            r.set_visible(false);
    }
}

// The form's own events, its timers and the link box.
void brancher_forme(Form& f, FenetreOmbrix& w) {
    // Form events go to Demarrage, keys to Minuterie, typed characters to Ouverture::KD3, and
    // mouse events on the form to Navigation.
    f.on.activate = [&w] { w.demarrage().Form_Activate(); };
    f.on.deactivate = [&w] { w.demarrage().Form_Deactivate(); };
    f.on.resize = [&w] { w.demarrage().Form_Resize(); };
    f.on.query_unload = [&w](int16_t& cancel, int16_t mode) {
        w.demarrage().Form_QueryUnload(cancel, mode);
    };
    f.on.key_down = [&w](int16_t& k, int16_t s) { w.minuterie().Form_KeyDown(k, s); };
    f.on.key_up = [&w](int16_t& k, int16_t s) { w.minuterie().Form_KeyUp(k, s); };
    f.on.key_press = [&w](int16_t& a) { w.ouverture().KD3(a); };
    f.on.mouse_down = [&w](int16_t b, int16_t s, float x, float y) {
        w.navigation().Form_MouseDown(b, s, x, y);
    };
    f.on.mouse_move = [&w](int16_t b, int16_t s, float x, float y) {
        w.navigation().Form_MouseMove(b, s, x, y);
    };
    f.on.mouse_up = [&w](int16_t b, int16_t s, float x, float y) {
        w.navigation().Form_MouseUp(b, s, x, y);
    };

    f.timer("tim").on.timer = [&w] { w.minuterie().tim_Timer(); };
    f.timer("no_dess").on.timer = [&w] { w.minuterie().no_dess_Timer(); };
    f.text("liaison").on.change = [&w] { w.minuterie().liaison_Change(); };
}

void brancher_barre(Form& f, FenetreOmbrix& w) {
    // This check is what makes sans_clic work: a click raised by a value the window sets reaches
    // no handler.
    f.array("bticono").on.click = [&w](int k) {
        if (!w.barre().clic_silencieux()) w.barre().bticono_Click(k);
    };
    f.array("bticono").on.mouse_move = [&w](int, int16_t, int16_t, float, float) {
        // Hovering over any toolbar button, or over Ouvrir, runs ACTIVER_TIMER on the window's
        // state.
        suite::step([&w] { ACTIVER_TIMER(w.etat()); });
    };
    auto& ouvrir = f.button("BTouvrir");
    ouvrir.on.mouse_move = [&w](int16_t, int16_t, float, float) {
        suite::step([&w] { ACTIVER_TIMER(w.etat()); });
    };
    // Ouvrir acts on mouse down rather than on click, through the context menu's open handler.
    ouvrir.on.mouse_down = [&w](int16_t, int16_t, float, float) { w.menu().mnu_ouvrir_Click(); };
    auto& om = f.button("bout_OM");
    // om is captured by reference so that its value is read when the click happens.
    om.on.click = [&w, &om] {
        if (!w.barre().clic_silencieux()) w.barre().bout_OM_Click(om.value());
    };
}

void brancher_vues(Form& f, FenetreOmbrix& w) {
    auto& vue = f.picture("vue");
    vue.on.mouse_down = [&w](int16_t b, int16_t s, float x, float y) {
        w.navigation().vue_MouseDown(b, s, x, y);
    };
    vue.on.mouse_move = [&w](int16_t b, int16_t s, float x, float y) {
        w.navigation().vue_MouseMove(b, s, x, y);
    };
    vue.on.mouse_up = [&w](int16_t b, int16_t s, float x, float y) {
        w.navigation().vue_MouseUp(b, s, x, y);
    };
    vue.on.click = [&w] { w.navigation().vue_Click(); };
    vue.on.paint = [&w] { w.navigation().vue_Paint(); };
    // Files dropped on the 3D view go to Ouverture.
    vue.on.files_dropped = [&w](const std::vector<std::string>& fichiers) {
        w.ouverture().vue_OLEDragDrop(fichiers);
    };

    auto& simi = f.array("simi");
    simi.on.mouse_down = [&w](int k, int16_t b, int16_t s, float x, float y) {
        w.navigation().simi_MouseDown(k, b, s, x, y);
    };
    simi.on.mouse_move = [&w](int k, int16_t b, int16_t s, float x, float y) {
        w.navigation().simi_MouseMove(k, b, s, x, y);
    };
    simi.on.mouse_up = [&w](int k, int16_t b, int16_t s, float x, float y) {
        w.navigation().simi_MouseUp(k, b, s, x, y);
    };
    simi.on.click = [&w](int k) { w.navigation().simi_Click(k); };
}

void brancher_menu(Form& f, FenetreOmbrix& w) {
    f.menu("mnu3d").on.click = [&w] { w.menu().mnu3d_Click(); };
    f.array("mnu_choix_vue").on.click = [&w](int k) { w.menu().mnu_choix_vue_Click(k); };
    f.menu("mnu_centrer").on.click = [&w] { w.menu().mnu_centrer_Click(); };
    f.menu("mnu_vue_brut").on.click = [&w] { w.menu().mnu_vue_brut_Click(); };
    f.menu("mnu_choix_vue_pan").on.click = [&w] { w.menu().mnu_choix_vue_pan_Click(); };
    f.menu("mnu_chemin").on.click = [&w] { w.menu().mnu_chemin_Click(); };
    f.menu("mnu_redess_3d").on.click = [&w] { w.menu().mnu_redess_3d_Click(); };
    f.menu("mnu_2D").on.click = [&w] { w.menu().mnu_2D_Click(); };
    f.menu("mnu_2D_ISO").on.click = [&w] { w.menu().mnu_2D_ISO_Click(); };
    f.menu("mnu_ouvrir").on.click = [&w] { w.menu().mnu_ouvrir_Click(); };
    f.menu("mnu_brut").on.click = [&w] { w.menu().mnu_brut_Click(); };
    f.menu("mnu_interface").on.click = [&w] { w.menu().mnu_interface_Click(); };
    // One binding serves all seven recent-file slots, each click carrying its slot index.
    f.array("mnuselect").on.click = [&w](int k) { w.ouverture().mnuselect_Click(k); };
}

}  // namespace

std::unique_ptr<Form> faire_pres(FenetreOmbrix& w) {
    auto p = std::make_unique<Form>("PRES");
    Form& f = *p;
    f.set_caption("Parlo");
    // 11910 by 9030 twips is 794 by 602 pixels, which is the strip's 42 plus the view's 560 at 15
    // twips per pixel.
    f.move(200, 200, 11910, 9030);
    f.key_preview = true;
    // Controls are placed before any binding, since the bindings look them up by name.
    poser_barre(f);
    poser_vues(f);
    poser_menu(f);
    brancher_forme(f, w);
    brancher_barre(f, w);
    brancher_vues(f, w);
    brancher_menu(f, w);
    return p;
}

}  // namespace ombrix
