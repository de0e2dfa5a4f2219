// The settings dialog's life: its display-only controls and visible layout, the load
// steps, the activation, the ways of closing it and its keys.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/config_dialogue.hpp"
#include "ombrix/demandes_config.hpp"

#include <cstdlib>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "config_interne.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/palette.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/surveillance.hpp"
#include "suite/host.hpp"

namespace ombrix::config {

using namespace suite::forms;

namespace {

// Text n of the catalogue followed by a fixed suffix.
std::string txt(int n, const char* suite_texte = "") { return TXT(n) + suite_texte; }

// --- Controls the settings record does not hold --------------------------------------------

template <class T>
T& ajouter(Form& f, Control& dans, const char* nom, int i = -1) {
    // An existing control of that name and index is returned as T and keeps its container even
    // when `dans` differs, so calling again never makes a second copy. If the existing control is
    // of another kind, the reference dynamic_cast throws std::bad_cast.
    if (Control* c = f.find(nom, i)) return dynamic_cast<T&>(*c);
    return dans.add<T>(nom, i);
}

// Controls that only show, act or forward, added once, on the hidden pages unless said.
void ajouter_controles(Form& f) {
    // Page count and default captions are set only when the control has fewer than 9 pages. The
    // move below applies every time.
    auto& tab = ajouter<TabControl>(f, f, "Tab1");
    if (tab.tabs() < 9) {
        tab.set_tabs(9);
        const char* pages[] = {"Options",       "Broche", "Limites CN", "PCO",        "Autres",
                               "Gcode/Dossier", "DESIGN", "Thèmes",     "CUT / Macro"};
        for (int k = 0; k < 9; ++k) tab.set_tab_caption(k, pages[k]);
    }
    // Left at 10500, the same offset disposer_fenetre adds to controls it moves out of the visible
    // area.
    tab.move(10500, -75, 11955, 7065);
    const std::pair<int, const char*> labels[] = {{1, "X"},
                                                  {2, "Vitesse de palpage maxi :"},
                                                  {3, "Y"},
                                                  {4, "Z"},
                                                  {5, "Dégagement en Z+ :"},
                                                  {6, "Avance manuelle rapide :"},
                                                  {7, "Avance manuelle lente (shift):"},
                                                  {8, "nonutilisé"},
                                                  {9, "Vitesse finale pour contact précis (lent)"},
                                                  {10, "Z"},
                                                  {11, "Y"},
                                                  {12, "X"},
                                                  {13, "Engagement/retrait des butées :"},
                                                  {14, "Courses"},
                                                  {15, "Résolution (mm) :"},
                                                  {16, "Facteur d'échelle :"},
                                                  {17, "Fréquence de broche mini | maxi | unité"},
                                                  {18, "Déplacement en pas à pas :"},
                                                  {19, "Vitesse de prise d'origine (OM)"},
                                                  {21, "Avance manuelle très lente (ctrl+shift):"},
                                                  {22, "Commande sur activation IN"},
                                                  {23, "Palpage"},
                                                  {25, "Palpeur : [Approche Vmax] [Engagement]"},
                                                  {26, "Z"},
                                                  {27, "Y"},
                                                  {28, "X"},
                                                  {29, "X"},
                                                  {30, "Y"},
                                                  {31, "Z"},
                                                  {32, "X"},
                                                  {33, "Y"},
                                                  {34, "Z"},
                                                  {35, "Z"},
                                                  {36, "Y"},
                                                  {37, "X"},
                                                  {38, "Dégagement Z"},
                                                  {39, "Dégagement XY"},
                                                  {43, "Approche finale du brut (V / DZ) :"},
                                                  {46, "MACRO       SEQ Dépose | SEQ prise"},
                                                  {50, "Nombre d'outils"},
                                                  {51, "Validation sur entrée"},
                                                  {52, "Temporisation post-signal"},
                                                  {53, "Mode OUTPUTS"},
                                                  {56, "Séquence personnalisée"},
                                                  {61, "Police 2"},
                                                  {62, "Police 1"},
                                                  {63, "Rayures"},
                                                  {65, "précision gros/fin"},
                                                  {66, "hystérésis contact"},
                                                  {68, "A"},
                                                  {69, "C"},
                                                  {70, "Interdire le dépassement "},
                                                  {72, "Exemple sérigraphie façade"},
                                                  {73, "Dégradé"},
                                                  {74, "Couleur façade"},
                                                  {75, "Bouton externe des avances (10...120%)"},
                                                  {81, "Martyr"}};
    // A Label3 index that already exists keeps its own caption. Unlike ajouter followed by
    // set_caption, which overwrites, this loop only captions labels it adds itself, always on the
    // form.
    for (auto [k, s] : labels) {
        if (f.find("Label3", k)) continue;
        f.add<Label>("Label3", k).set_caption(s);
    }
    // These captions are set even on existing labels, because ajouter returns the existing control
    // and set_caption then overwrites it.
    const char* copies[] = {"Copie en X", "Copie en Y", "Tous les", "Tous les"};
    for (int k = 0; k <= 3; ++k) ajouter<Label>(f, f, "lcopy", k).set_caption(copies[k]);
    ajouter<Label>(f, f, "lcopy", 6).set_caption("Marge");
    ajouter<Label>(f, f, "lab", 10).set_caption("codeur broche (pls/t)");
    // in_etic 16 and Etiquette8 get no caption here; the load gives Etiquette8 catalogue text
    // 3110.
    ajouter<Label>(f, f, "in_etic", 16);
    ajouter<Label>(f, f, "Etiquette6").set_caption("Déplacement théorique");
    ajouter<Label>(f, f, "Etiquette7").set_caption("Déplacement mesuré");
    ajouter<Label>(f, f, "Etiquette8");
    ajouter<Label>(f, f, "eticu").set_caption("mm/s");
    ajouter<Label>(f, f, "e_mm_inch").set_caption("mm");
    ajouter<Frame>(f, f, "Frame1").set_caption("Lancement");
    ajouter<Frame>(f, f, "Frame8").set_caption("Compenser après OM");
    ajouter<Frame>(f, f, "Frame3D2").set_caption("Point de changement d'outil (PCO) :");
    ajouter<Frame>(f, f, "Frame3D4").set_caption("Compteurs");
    // The changer panel with the linear magazine's diagram and the rotary magazine.
    auto& p1 = ajouter<PictureBox>(f, f, "Picture1");
    auto& schema = ajouter<PictureBox>(f, p1, "Picture2");
    // With millimetre scale, the points of LPST and the box of Shape1 inside the diagram are in
    // millimetres.
    schema.set_scale_mode(ScaleMode::Millimeters);
    schema.move(0, 0, 13.5 * 56.7, 11.4 * 56.7);
    ajouter<LineControl>(f, schema, "LPST").set_points(2, 2, 2, 8);
    ajouter<Shape>(f, schema, "Shape1").move(1, 7, 0.8, 0.8);
    // The load later moves this to its container's corner at 0, 0.
    ajouter<PictureBox>(f, p1, "IMA_ROT").move(1200, 600, 1800, 1800);
    ajouter<PictureBox>(f, f, "CACHE_CT").move(2000, 300, 4000, 3000);
    ajouter<CommandButton>(f, f, "C3D");
    ajouter<CommandButton>(f, f, "btajuster").set_caption("Ajuster");
    ajouter<CommandButton>(f, f, "btremplir").set_caption("Remplir");
    ajouter<CommandButton>(f, f, "Command1").set_caption("Liste des MACROS ...");
    ajouter<CommandButton>(f, f, "MATRIX");
    // These are the six indices clic_btfont handles: "+" and "-" for each counter font, and "B" to
    // toggle bold.
    const std::pair<int, const char*> petits[] = {{1, "+"}, {2, "-"},  {8, "+"},
                                                  {9, "-"}, {10, "B"}, {11, "B"}};
    for (auto [k, s] : petits) ajouter<CommandButton>(f, f, "BTfont", k).set_caption(s);
    // These panels open the counter font choosers when clicked.
    ajouter<Panel>(f, f, "SSPanel").set_caption(" 0.00");
    ajouter<Panel>(f, f, "SSPanel1").set_caption(" 0.00");
    auto& p3 = ajouter<PictureBox>(f, f, "Picture3");
    ajouter<PictureBox>(f, p3, "Picture7");
    // The fifteen prep_digit pictures match the fifteen counter presets, and the fifteen THM
    // pictures get the theme tool tip at load.
    for (int k = 0; k <= 14; ++k) ajouter<PictureBox>(f, f, "prep_digit", k);
    for (int k = 0; k <= 14; ++k) ajouter<PictureBox>(f, f, "THM", k);
    for (int k = 0; k <= 2; ++k) ajouter<Image>(f, f, "Picture4", k);
    // DIAL is the chooser that OUVRIR_FONT and the POLIC button use.
    ajouter<CommonDialog>(f, f, "DIAL");
    ajouter<CommonDialog>(f, f, "DIALC");
    ajouter<CommonDialog>(f, f, "DIALT");
}

// --- The visible window -----------------------------------------------------------------

// What a control shows, taken before it is removed (removing it frees it).
struct Apparence {
    // Only these eight shared properties are kept. Value, style, toggle, group and click handler
    // are read per kind in dans_cadre.
    std::string caption, tool_tip, tag;
    Font font;
    Color fore = 0, back = 0;
    bool enabled = true, visible = true;
    explicit Apparence(const Control& c)
        : caption(c.caption()),
          tool_tip(c.tool_tip()),
          tag(c.tag()),
          font(c.font()),
          fore(c.fore_color()),
          back(c.back_color()),
          enabled(c.enabled()),
          visible(c.visible()) {}
    // Applied to the new control after its kind-specific settings, before its value is restored.
    void poser(Control& c) const {
        c.set_caption(caption);
        c.set_tool_tip(tool_tip);
        c.set_tag(tag);
        c.set_font(font);
        c.set_fore_color(fore);
        c.set_back_color(back);
        c.set_enabled(enabled);
        c.set_visible(visible);
    }
};

// Puts a control of the record into a frame of the visible window: a frame drawn after
// the control would cover it, so the control is made again inside the frame with its
// state. Handlers of an array stay with the array.
Control& dans_cadre(Form& f, Control& cadre, const char* nom, int i, double x, double y, double w,
                    double h) {
    // A control already inside the frame is only moved, so laying out the window again does not
    // recreate it. Only check boxes and command buttons can be moved across; any other kind throws
    // a StepError naming the control.
    Control& ancien = f.control(nom, i);
    if (ancien.container() == &cadre) {
        ancien.move(x, y, w, h);
        return ancien;
    }
    // Taken while `ancien` is still alive; after f.remove it must not be used.
    const Apparence vue(ancien);
    Control* nouveau = nullptr;
    if (auto* c = dynamic_cast<CheckBox*>(&ancien)) {
        CheckBox::Style style = c->style();
        int16_t v = c->value();
        // Only the click handler is carried to the new control.
        Handler clic = c->on.click;
        f.remove(nom, i);
        auto& n = cadre.add<CheckBox>(nom, i);
        n.set_style(style);
        n.on.click = clic;
        vue.poser(n);
        // The value is restored last, after style, handler and appearance are in place.
        suite::step([&] { n.set_value(v); });
        nouveau = &n;
    } else if (auto* b = dynamic_cast<CommandButton*>(&ancien)) {
        // A button's value is restored only when it is a toggle; a plain button has no state to
        // keep.
        bool bascule = b->toggle(), v = b->value();
        int groupe = b->group;
        Handler clic = b->on.click;
        f.remove(nom, i);
        auto& n = cadre.add<CommandButton>(nom, i);
        n.set_toggle(bascule);
        n.group = groupe;
        n.on.click = clic;
        vue.poser(n);
        if (bascule) suite::step([&] { n.set_value(v); });
        nouveau = &n;
    } else {
        throw suite::StepError("cannot move " + ancien.display_name());
    }
    nouveau->move(x, y, w, h);
    return *nouveau;
}

// The left part of the window is built from four frames: Options, Vue 3D, Couleurs and Visuel,
// plus the two closing buttons. Each control placed there is recorded in `visibles`. Afterwards,
// the other form-level controls are shifted right, out of the client area.
void disposer_fenetre(Form& f) {
    std::set<Control*> visibles;
    auto garder = [&](Control& c) { visibles.insert(&c); };
    auto& f4 = ajouter<Frame>(f, f, "Frame4");
    f4.set_caption("Options");
    f4.move(150, 75, 3800, 1605);
    garder(f4);
    // Rows are 400 apart from y 300: in Options, OPT 93 sits at 300, 66 at 700 and 47 at 1100.
    int y = 300;
    for (int k : {93, 66, 47})
        suite::step([&] { garder(dans_cadre(f, f4, "OPT", k, 120, y, 3560, 330)), y += 400; });
    auto& f2 = ajouter<Frame>(f, f, "Frame2");
    f2.set_caption("Vue 3D");
    f2.move(150, 1725, 3800, 3090);
    garder(f2);
    y = 300;
    for (int k : {40, 39, 44, 98})
        suite::step([&] { garder(dans_cadre(f, f2, "OPT", k, 120, y, 3560, 330)), y += 400; });
    // Each pair shares one row: the first control at x 120 and the second at 1900, each 1700 wide.
    // In Vue 3D the two pairs take rows 1900 and 2300, after the four check boxes at 300 to 1500,
    // so OPT_TRANS lands at 2700.
    const std::pair<const char*, const char*> paires[] = {{"OPT_HD", "OPT_SD"},
                                                          {"OPT_COUPE_Y", "OPT_COUPE_X"}};
    for (auto [a, b] : paires) {
        suite::step([&] { garder(dans_cadre(f, f2, a, -1, 120, y, 1700, 330)); });
        suite::step([&] { garder(dans_cadre(f, f2, b, -1, 1900, y, 1700, 330)); });
        y += 400;
    }
    suite::step([&] { garder(dans_cadre(f, f2, "OPT_TRANS", -1, 120, y, 3560, 330)); });
    auto& f14 = ajouter<Frame>(f, f, "Frame14");
    f14.set_caption("Couleurs");
    f14.move(4065, 75, 3315, 4740);
    garder(f14);
    auto titre = [&](const char* nom, const char* s, double yy) {
        auto& l = ajouter<Label>(f, f14, nom);
        l.set_caption(s);
        l.move(120, yy, 3000, 250);
    };
    titre("lb_fond_cn", "Fond et CN", 250);
    titre("lb_piece", "Pièce", 1900);
    // Each colour button gets a label at x 840, placed 60 below the button's row. Button indices
    // match the element order activer_dialogue paints: 7 Filaire 2D, 8 Brut 2D, 9 Filaire 3D, 11
    // Surface usinée, 12 non usinée.
    const std::tuple<int, const char*, double> rangs[] = {{4, "Arrière-plan 2D/3D", 550},
                                                          {8, "Brut 2D", 1000},
                                                          {12, "Surface 3D non usinée", 1450},
                                                          {11, "Surface usinée 3D", 2200},
                                                          {9, "Filaire 3D", 2650},
                                                          {7, "Filaire 2D", 3100}};
    for (auto [k, s, yy] : rangs) {
        suite::step([&] { garder(dans_cadre(f, f14, "bt_fond", k, 120, yy, 600, 375)); });
        auto& l = ajouter<Label>(f, f14, "lb_couleur", k);
        l.set_caption(s);
        l.move(840, yy + 60, 2350, 300);
    }
    suite::step([&] { garder(dans_cadre(f, f14, "OPT", 60, 120, 4200, 3100, 330)); });
    // Taken with f.frame, not ajouter, so Frame12 comes from the settings record rather than being
    // added here.
    auto& f12 = f.frame("Frame12");
    f12.set_caption("Visuel");
    f12.move(7500, 75, 1890, 4740);
    garder(f12);
    // These view buttons are moved but not recorded in `visibles`. The shift below leaves them
    // alone only if their container is not the form or their left is 9540 or more.
    suite::step([&] { f.button("BT_v3D").move(240, 300, 1410, 1100); });
    suite::step([&] { f.button("bt_bout_2d").move(240, 1500, 1410, 1100); });
    // The two other view buttons belong to the same group but lie outside the frame.
    suite::step([&] { f.button("SSiso").move(2400, 300, 1410, 1100); });
    suite::step([&] { f.button("bt3diso").move(2400, 1500, 1410, 1100); });
    suite::step([&] {
        auto& z = dans_cadre(f, f12, "OPT_Z", -1, 240, 2750, 1400, 330);
        z.set_caption("Z");
        garder(z);
    });
    suite::step([&] { garder(dans_cadre(f, f12, "SSom", -1, 240, 3250, 1410, 600)); });
    // The closing buttons stay visible, side by side at y 5040 under the frames.
    for (const char* b : {"quitter", "annuler"}) suite::step([&] { garder(f.control(b)); });
    suite::step([&] { f.control("quitter").move(3135, 5040, 1575, 405); });
    suite::step([&] { f.control("annuler").move(4845, 5040, 1575, 405); });
    // Everything else lies right of the client area, with the tab control.
    for (Control* c : f.controls()) {
        if (c->container() != &f || visibles.count(c) || c->kind() == Kind::CommonDialog) continue;
        if (c->name() == "Tab1" || c->left() >= 9540) continue;
        suite::step([&] { c->set_left(c->left() + 10500); });
    }
    // Set after the shift so the loop cannot move these two again.
    suite::step([&] { f.control("C3D").set_left(9825); });
    suite::step([&] { f.control("Label3", 81).set_left(21075); });
}

// The design captions of the check boxes; the load then puts the catalogue's texts on those
// that have one.
void legendes_de_conception(Form& f) {
    // The table pairs a control name and index with a caption; -1 marks a control that is not part
    // of an array.
    struct Legende {
        const char* nom;
        int i;
        const char* texte;
    };
    static const Legende legendes[] = {
        {"OPT", 1, "Limiter la vitesse si OM non réalisée"},
        {"OPT", 2, "Activer la duplication"},
        {"OPT", 3, "Activer la gestion les paramètres en quittant"},
        {"OPT", 4, "Echelle"},
        {"OPT", 5, "Dégager au plus haut hors matière"},
        {"OPT", 6, "Compteurs"},
        {"OPT", 8, "V maxi en Z+"},
        {"OPT", 9, "Ouvrir le dernier projet au démarrage"},
        {"OPT", 10, "Arrêt d'usinage immédiat sur tout le clavier"},
        {"OPT", 11, "Dégagement d'outil en fin d'usinage"},
        {"OPT", 12, "Temporisé"},
        {"OPT", 13, "A l'ouverture de la Milvan"},
        {"OPT", 14, " X Y Z"},
        {"OPT", 15, "X....0.00 (Kestrin 5 + DISPLAY)"},
        {"OPT", 16, "Ouvrir la liste des pilotes"},
        {"OPT", 17, "Pas de changement d'outil"},
        {"OPT", 18, "Rampe PWM"},
        {"OPT", 19, "Dégagements paraboliques"},
        {"OPT", 20, "Z- manuel maxi (sécurité)"},
        {"OPT", 21, "Redessiner avant d'usiner"},
        {"OPT", 22, "Rattrappage de jeux"},
        {"OPT", 23, "µVecteurs en mode 5 axes"},
        {"OPT", 24, "Broche toujours active (sauf commandes manuelles)"},
        {"OPT", 25, "LISSAGE résolution / facteur "},
        {"OPT", 26, "Ouvrir les GRV (Dessor2D) en pilotage DIR (laser)"},
        {"OPT", 27, "OverRUN"},
        {"OPT", 28, "(libre, non save)"},
        {"OPT", 29, "Ouvrir AUTO_LOAD USB"},
        {"OPT", 30, "Seulement dans la matière"},
        {"OPT", 31, "Estimation précise du temps d'usinage à l'ouverture d'un fichier"},
        {"OPT", 32, "Clavier sécuritif"},
        {"OPT", 33, "Temporisation d'amorçage"},
        {"OPT", 34, "Enregistrer les PILOTES PRM uniquement sur demande"},
        {"OPT", 35, "Temps masqué"},
        {"OPT", 36, "Limiteur KN5 toujours actif"},
        {"OPT", 37, "Non actif en usinage hors matière"},
        {"OPT", 39, "Filaire 3D"},
        {"OPT", 40, "ISO3D"},
        {"OPT", 41, "Portique table mobile"},
        {"OPT", 42, "Portique sur Y"},
        {"OPT", 43, "Tables croisées"},
        {"OPT", 44, "Pièce dégagée"},
        {"OPT", 45, "INVERSER"},
        {"OPT", 46, "Démarrage sur Oprg"},
        {"OPT", 47, "Inverser le zoom roulette"},
        {"OPT", 48, "Cycle de pré-chauffage (1ère utilisation)"},
        {"OPT", 49, "Interface graphique en mode OPERATEUR"},
        {"OPT", 50, "Auto BON Z- / BOFF Z+"},
        {"OPT", 51, "Dessor 2D Xmm A° (compas)"},
        {"OPT", 52, "Debug graphique"},
        {"OPT", 53, "Usiner la sélection"},
        {"OPT", 54, "Buffer HD (usinage sur disque dur ou en mémoire)"},
        {"OPT", 55, "Inclure OM en vue 2D"},
        {"OPT", 56, "Pas de déplacement/Pointage OP à la souris"},
        {"OPT", 57, "Axes de symétrie"},
        {"OPT", 58, "Afficher la CN complète par défaut"},
        {"OPT", 59, "OM A uniquement si A présent dans l'usinage"},
        {"OPT", 60, "Multi-couleurs niveaux en Z"},
        {"OPT", 61, "Icône engrenage sur 4 éme axe"},
        {"OPT", 62, "Bouton CN dynamique"},
        {"OPT", 63, "WebCAM fixe"},
        {"OPT", 64, "Palper sur place (position palpeur ignorée)"},
        {"OPT", 65, "Témoin"},
        {"OPT", 66, "Vue 2D cote à cote"},
        {"OPT", 67, "Désactiver après usinage"},
        {"OPT", 68, "Autoriser le PCO hors course"},
        {"OPT", 69, "Suivi OUTIL"},
        {"OPT", 70, "OM sans capteur"},
        {"OPT", 71, "Jauge axe A au reload"},
        {"OPT", 72, "Proposer le RELOAD des compteurs"},
        {"OPT", 73, "Enchaîner descente + pénétration en Z"},
        {"OPT", 74, "Accélération"},
        {"OPT", 75, "Inertie"},
        {"OPT", 76, "Limite Vdiff"},
        {"OPT", 77, "Boite d'usinage/jauges simplifiées"},
        {"OPT", 78, "G diff"},
        {"OPT", 79, "Avant chaque palpage"},
        {"OPT", 80, "Au lancement de l'usinage"},
        {"OPT", 81, "Fluidifier (PC puissant)"},
        {"OPT", 82, "Pause en Z secur"},
        {"OPT", 83, "Debug COM"},
        {"OPT", 84, "Cycle de palpage anti-rebond (plus précis sur contact sec)"},
        {"OPT", 85, "Masquer le bouton AV (10...120%)"},
        {"OPT", 86, " A"},
        {"OPT", 87, " C"},
        {"OPT", 90, "Afficher le tableau d'outil à droite"},
        {"OPT", 91, "Barre d' icônes monochrome"},
        {"OPT", 92, "Affichage mode pupitre"},
        {"OPT", 93, "Mémoriser la position de la fenêtre"},
        {"OPT", 94, "Laissez le temps affiché / afficher un message en fin d'usinage"},
        {"OPT", 95, "Ouvrir les fichiers dans la visionneuse"},
        {"OPT", 96, "Icône G01 = Ouvrir clé PROD"},
        {"OPT", 97, "(simulation)"},
        {"OPT", 98, "Auto-rotation"},
        {"OPT_Z", -1, "Z"},
        {"OPT_HD", -1, "3D HD"},
        {"OPT_SD", -1, "3D dégradé"},
        {"OPT_COUPE_Y", -1, "1/2 coupe"},
        {"OPT_COUPE_X", -1, "1/2 coupe (X)"},
        {"OPT_TRANS", -1, "Transparence"},
        {"limiteur_0", -1, "Limiteur --> 0 mm/s"},
        {"opt_axe", -1, "Toujours faire l'OM axe par axe"},
        {"OPT_AFTER", -1, "Après chaque palpage"},
        {"Opt_INV_xyz", -1, "inv. Z"},
        {"INV_OMA", -1, "inv. A"},
        {"INV_OMC", -1, "inv. C"},
        {"opt_edit", -1, "Ouvrir l'éditeur de code ISO"},
        {"DMT", -1, "Ouvrir la boite de paramétrage du brut et des décalages"},
        {"opt_reo", -1, "Réorganizer les fenêtres"},
        {"OPT_NUM", -1, "Norme NUM (G90 A B C)"},
        {"OPT_MOD180", -1, "Modulo sur +/- 180°"}};
    // Any name or index in the table must exist by now, since the record and ajouter_controles
    // have both run.
    for (const Legende& l : legendes)
        suite::step([&] { f.control(l.nom, l.i).set_caption(l.texte); });
}

// --- Load -------------------------------------------------------------------------------------

void charger(Form& f) {
    // 1. Tool tips.
    suite::step([&] { f.control("SSiso").set_tool_tip(TXT(1271)); });
    // The tool tips come from catalogue texts, which are looked up by number.
    suite::step([&] { f.control("SSom").set_tool_tip(TXT(1558)); });
    suite::step([&] { f.control("C3D").set_tool_tip(TXT(279)); });
    // 2. Page captions.
    suite::step([&] {
        // Pages 0 and 4 take catalogue texts, and pages 2, 3 and 5 get the same captions again.
        // Pages 1, 6, 7 and 8 keep what ajouter_controles gave them.
        auto& t = f.tab("Tab1");
        t.set_tab_caption(0, TXT(886));
        t.set_tab_caption(2, "Limites CN");
        t.set_tab_caption(3, "PCO");
        t.set_tab_caption(4, TXT(220));
        t.set_tab_caption(5, "Gcode/Dossier");
    });
    // 3. Lists whose entries come from the catalogue; the others were filled with the
    // model. A choice already made stays.
    auto remplir = [&](const char* nom, std::vector<std::string> entrees) {
        suite::step([&] {
            auto& l = f.combo(nom);
            int avant = l.list_index();
            l.clear();
            for (auto& e : entrees) l.add_item(e);
            if (avant >= 0 && avant < l.list_count()) l.set_list_index(avant);
        });
    };
    remplir("list_p", {TXT(2442), TXT(3120), TXT(3121), "Palper avant CHAQUE objet",
                       "A chaque changement d'outil"});
    remplir("list_pm", {txt(3116, "(palpeur mobile)"), txt(2441, "(palpeur fixe)")});
    // These two lists are reset to fixed entries at every load, whatever was chosen before.
    suite::step([&] { f.combo("CAM_FREQ").set_list_index(2); });
    suite::step([&] { f.combo("LST_NB").set_list_index(0); });
    // 4. Captions from the catalogue.
    struct Texte {
        const char* nom;
        int i, n;
        const char* suite_texte;
    };
    // Each entry is a control, an index, a catalogue number and a suffix. Where a control appears
    // twice, as OPT 39 and Label3 8 do, the later entry is applied last and stays.
    const Texte textes[] = {{"OPT", 1, 3416, ""},
                            {"OPT", 2, 144, ""},
                            {"OPT", 3, 3376, ""},
                            {"OPT", 4, 590, ""},
                            {"OPT", 5, 3095, ""},
                            {"OPT", 9, 3089, ""},
                            {"OPT", 10, 3285, ""},
                            {"OPT", 11, 417, ""},
                            {"OPT", 12, 3080, " (T_ON/T_OFF)"},
                            {"OPT", 16, 3126, ""},
                            {"OPT", 17, 3086, ""},
                            {"OPT", 18, 3127, ""},
                            {"OPT", 19, 3096, ""},
                            {"OPT", 20, 3098, ""},
                            {"OPT", 21, 3087, ""},
                            {"OPT", 22, 3106, ""},
                            {"OPT", 24, 3090, ""},
                            {"OPT", 26, 3222, ""},
                            {"OPT", 27, 3172, ""},
                            {"OPT", 30, 3238, ""},
                            {"OPT", 32, 3250, ""},
                            {"OPT", 33, 3382, ""},
                            {"OPT", 36, 3417, ""},
                            {"OPT", 37, 3418, ""},
                            {"OPT", 39, 45, " 3D"},
                            {"OPT", 39, 45, "3D"},
                            {"OPT", 41, 3407, ""},
                            {"OPT", 42, 3409, ""},
                            {"OPT", 43, 3408, ""},
                            {"OPT", 44, 3421, ""},
                            {"OPT", 47, 3219, ""},
                            {"limiteur_0", -1, 2338, " --> 0"},
                            {"opt_axe", -1, 3085, ""},
                            {"opt_edit", -1, 2434, ""},
                            {"DMT", -1, 2922, ""},
                            {"opt_reo", -1, 2923, ""},
                            {"opt_OM", 0, 190, ""},
                            {"opt_OM", 1, 189, ""},
                            {"affrel", 3, 2636, ""},
                            {"opte", 0, 3108, ""},
                            {"opte", 1, 3107, ""},
                            {"opt_bs", 0, 3112, ""},
                            {"opt_bs", 1, 3113, ""},
                            {"Frame1", -1, 736, ""},
                            {"Frame3D2", -1, 2497, ""},
                            {"Frame3D4", -1, 2862, ""},
                            {"btajuster", -1, 10, ""},
                            {"btremplir", -1, 1071, ""},
                            {"quitter", -1, 1706, ""},
                            {"annuler", -1, 12, ""},
                            {"Label3", 2, 2797, ""},
                            {"Label3", 6, 1941, " (<- -> + shift)"},
                            {"Label3", 7, 1940, " (<- ->)"},
                            {"Label3", 8, 2561, ""},
                            {"Label3", 8, 3406, ""},
                            {"Label3", 9, 3405, ""},
                            {"Label3", 13, 3097, ""},
                            {"Label3", 15, 2559, ""},
                            {"Label3", 16, 2203, ""},
                            {"Label3", 17, 3091, ""},
                            {"Label3", 18, 3101, ""},
                            {"Label3", 19, 3404, ""},
                            {"Label3", 21, 3092, ""},
                            {"Label3", 22, 3419, ""},
                            {"Label3", 23, 3215, ""},
                            {"Label3", 38, 3307, " Z"},
                            {"Label3", 43, 3390, ""},
                            {"lab", 10, 3420, ""},
                            {"lcopy", 0, 359, ""},
                            {"lcopy", 1, 360, ""},
                            {"lcopy", 2, 1171, ""},
                            {"lcopy", 3, 1171, ""},
                            {"Etiquette6", -1, 3109, ""},
                            {"Etiquette7", -1, 3111, ""},
                            {"Etiquette8", -1, 3110, ""}};
    for (const Texte& t : textes)
        suite::step([&] { f.control(t.nom, t.i).set_caption(txt(t.n, t.suite_texte)); });
    // The window caption is catalogue text 347.
    suite::step([&] { f.set_caption(TXT(347)); });
    // Set unconditionally, so a caption the record already held on these labels is replaced too,
    // unlike the add-only loop in ajouter_controles.
    suite::step([&] { f.control("Label3", 14).set_caption("Courses"); });
    suite::step(
        [&] { f.control("Label3", 25).set_caption("Palpeur: [Approche Vmax] [Engagement]"); });
    // 5. Lists of formats, background styles and drivers: filled with the model.
    // 6. Tool tips.
    const std::pair<std::pair<const char*, int>, const char*> bulles[] = {
        {{"param", 59}, "ex : X+20 Y-10 MAGON MAGOF M6ON M6OF T0.5 BON BOF P1ON P1OF..."},
        {{"param", 58}, "ex : ZXYCA"},
        {{"bt_fond", 1}, "Couleur texte GRANDS compteurs"},
        {{"bt_fond", 0}, "Couleur fond GRANDS compteurs"},
        {{"bt_fond", 6}, "Couleur texte petits compteurs"},
        {{"bt_fond", 5}, "Couleur fond petits compteurs"},
        {{"bt_fond", 2}, "Couleur texte sérigraphie"},
        {{"bt_fond", 3}, "Couleur fond façade"},
        {{"bt_fond", 4}, "Couleur fond vue 2D/3D"},
        {{"POLIC", -1}, "Police de caractères sérigraphie façade"},
        {{"MATRIX", -1}, "Changer la couleur des boutons"},
        {{"param81", -1}, "Rayures (0=uni ,1...10=rayé)"},
        {{"param82", -1}, "Intensité du dégradé(-10...-1=foncé   1...10=clair)"}};
    for (auto& [c, s] : bulles) suite::step([&] { f.control(c.first, c.second).set_tool_tip(s); });
    // All fifteen theme pictures share one tool tip that describes left and right clicks.
    for (int k = 0; k <= 14; ++k)
        suite::step([&] {
            f.control("THM", k).set_tool_tip(
                "Clic gauche = Ouvrir ce thème : Clic droit = Enregistrer dans ce thème");
        });
    // 7. The rotary magazine to its container's corner, the changer cover to 5220.
    suite::step([&] {
        auto& c = f.control("IMA_ROT");
        c.move(0, 0);
    });
    // The cover gets the 10500 offset itself because the load runs after disposer_fenetre, whose
    // shift will not touch it again.
    suite::step([&] { f.control("CACHE_CT").set_left(5220 + 10500); });
}

// --- Activation ---------------------------------------------------------------------------------

float empreinte(Form& f) {
    // The fingerprint sums the six element palette indices and subtracts 1 for each of OPT 41, 42
    // and 43 that is checked. Example: indices 1 to 6 sum to 21, and with 41 and 43 checked the
    // result is 19. SET_COURSES_LIMITES compares its own sum with the one recorded at activation
    // to decide whether the display lists are rebuilt.
    auto v = [&f](int k) -> float {
        float r = 0;
        suite::step([&] { r = coche(f, "OPT", k) ? -1.0f : 0.0f; });
        return r;
    };
    return float(reglages.COULEUR_SURFACE_USINEE + reglages.COULEUR_MARTYR +
                 reglages.COULEUR_FILAIRE_3D + reglages.COULEUR_BRUT_2D +
                 reglages.COULEUR_SURFACE_NON_USINEE + reglages.COULEUR_FILAIRE_2D) +
           v(41) + v(42) + v(43);
}

// The buttons and captions are refreshed from the settings each time the dialog becomes active.
// When reglages.RETOUR_PALETTE is set, activation changes nothing at all.
void activer_dialogue(DialogueConfig& d) {
    Form& f = d.forme();
    if (reglages.RETOUR_PALETTE) return;
    suite::step([&] {
        f.button("bt_fond", 4).set_back_color(Color(uint32_t(reglages.COULEUR_FOND_VUES)));
    });
    suite::step(
        [&] { f.button("bt_fond", 3).set_back_color(Color(uint32_t(reglages.COULEUR_FACADE))); });
    suite::step([&] {
        f.control("INV_OMC").set_caption("inv. " + reglages.NOM_AXE_C + reglages.SUFFIXE_AXE_C);
    });
    suite::step([&] {
        f.control("INV_OMA").set_caption("inv. " + reglages.NOM_AXE_A + reglages.SUFFIXE_AXE_A);
    });
    suite::step([&] { f.control("OPT", 8).set_caption(TXT(2625)); });
    // Recorded before the user changes anything, so it is the baseline that "Poursuivre" compares
    // against.
    suite::step([&] { demandes::empreinte_affichage(empreinte(f)); });
    suite::step([&] {
        // The option is only ever set here, never cleared.
        if (reglages.MODE_MACHINE && reglages.PCO_SUR_OM) f.option("affrel", 4).set_value(true);
    });
    suite::step([&] { f.control("eticu").set_caption(reglages.UNITE_AVANCE); });
    suite::step([&] { d.RAFRAICHIR_CONFIG(); });
    // All eight options are cleared first, so only the magazine side in POSITION_PCO ends up
    // chosen.
    for (int k = 0; k <= 7; ++k) suite::step([&] { f.option("pos_mag", k).set_value(false); });
    suite::step([&] { f.option("pos_mag", reglages.POSITION_PCO).set_value(true); });
    suite::step([&] { PASSER_EVENEMENTS(d.rendu().etat); });
    d.fenetre().demander(Demande::sans_redessin_au_retour);
    demandes::filaire_2d_admis();
    // The order matches buttons 7 to 12, so k - 7 picks each button's palette index.
    const int32_t* indices[] = {
        &reglages.COULEUR_FILAIRE_2D,     &reglages.COULEUR_BRUT_2D,
        &reglages.COULEUR_FILAIRE_3D,     &reglages.COULEUR_MARTYR,
        &reglages.COULEUR_SURFACE_USINEE, &reglages.COULEUR_SURFACE_NON_USINEE};
    for (int k = 7; k <= 12; ++k)
        suite::step([&] {
            f.button("bt_fond", k)
                .set_back_color(Color(uint32_t(COULEUR_INDICE(int32_t(*indices[k - 7])))));
        });
}

// --- Closing and keys -----------------------------------------------------------------------

void poursuivre(DialogueConfig& d) {
    Form& f = d.forme();
    suite::step([&] { d.SET_COURSES_LIMITES(); });
    // A value that stopped the apply step must not leave the busy pointer behind.
    suite::step([&] { f.set_mouse_pointer(MousePointer::Arrow); });
    suite::step([] { suite::host().set_busy(false); });
    // Runs only after the apply step and the pointer reset, and the form hides last.
    suite::step([&] { CONTROLE_FERMETURE(d.fenetre()); });
    f.hide();
}

// Only hides the window: SET_COURSES_LIMITES is not run, so the boxes' values never reach the
// working values.
void annuler(Form& f) { f.hide(); }

}  // namespace

// These helpers read and set record controls by name and index for the dialog's other files; the
// index -1 marks a single control.
bool coche(Form& f, const char* nom, int i) { return f.check(nom, i).checked(); }
bool choisi(Form& f, const char* nom, int i) { return f.option(nom, i).value(); }
// Gives the text of a TextBox or ComboBox. A missing control, or one of any other kind, yields an
// empty string.
std::string texte(Form& f, const char* nom, int i) {
    Control* c = f.find(nom, i);
    if (auto* t = dynamic_cast<TextBox*>(c)) return t->text();
    if (auto* l = dynamic_cast<ComboBox*>(c)) return l->text();
    return {};
}
void choisir(Form& f, const char* nom, int i) { f.option(nom, i).set_value(true); }

// Order matters. Controls are added before the design captions and the layout that name them. The
// layout runs before the handlers are installed, so the handlers attach to the controls dans_cadre
// has made again; only their click handler survives the move. The load runs last, over the final
// layout.
DialogueConfig::DialogueConfig(Voisinage& v, ServicesFenetre& fenetre, Rendu& rendu)
    : fenetre_(fenetre), rendu_(rendu), job_(fenetre.travail()), voisinage_(v), modele_(fenetre) {
    Form& f = forme();
    // key_preview lets the form's key handlers below see keys before the focused control does.
    f.key_preview = true;
    ajouter_controles(f);
    legendes_de_conception(f);
    disposer_fenetre(f);
    installer_couleurs_polices(*this);
    installer_options(*this);
    installer_saisie(*this);
    f.on.activate = [this] { activer_dialogue(*this); };
    f.button("quitter").on.click = [this] { poursuivre(*this); };
    f.button("annuler").on.click = [&f] { annuler(f); };
    // Closing from the window frame acts as Annuler, and cancel = -1 keeps the form from
    // unloading, so the dialog and its handlers stay for the next opening.
    f.on.query_unload = [&f](int16_t& cancel, int16_t) {
        annuler(f);
        cancel = -1;
    };
    // Switching page refreshes the dependent states, so each page shows current enabled and shown
    // states.
    f.tab("Tab1").on.click = [this] { RAFRAICHIR_CONFIG(); };
    f.on.key_down = [&f](int16_t& code, int16_t) {
        // Code 112 is cleared and goes no further, so neither the control nor the Escape check
        // sees it.
        if (code == 112) {
            code = 0;
            return;
        }
        if (code == 27) suite::step([&] { f.button("annuler").user_click(); });
    };
    f.on.key_press = [&f](int16_t& ascii) {
        // A key press with code 27 clicks quitter; 13 and 27 are then cleared so no control
        // receives them.
        if (ascii == 27) suite::step([&] { f.button("quitter").user_click(); });
        if (ascii == 13 || ascii == 27) ascii = 0;
    };
    charger(f);
}

}  // namespace ombrix::config
