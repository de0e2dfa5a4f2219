// The dialog as a whole: its controls beyond the settings model, its load, activation,
// OK, cancel, keys and closing.
#include <QString>

#include "lpt_interne.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/axes.hpp"
#include "ombrix/brut.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "ombrix/unites.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

namespace lpt {

namespace {

// Every caption set in completer_controles goes through this helper. It only forwards the text to
// set_caption.
void legende(Control& c, const std::string& s) { c.set_caption(s); }

// Controls the settings model does not hold, with their design captions.
void completer_controles(Form& f) {
    // Runs from the constructor before disposer, so each control that assurer makes here already
    // exists when the layout places it.
    f.set_caption("lptav");
    f.border_style = 3;
    // Goes with the form-level key_down and key_press handlers installed in the constructor, which
    // zero the Escape and F1 codes.
    f.key_preview = true;
    f.min_button = f.max_button = false;
    auto& tab = assurer<TabControl>(f, "Tab1");
    // These five design captions are replaced in chargement, which sets each page caption from TXT
    // in the same page order.
    tab.set_tabs(5);
    const char* pages[] = {"Axes XYZA", "Sorties", "Entrées", "Rampes", "Autres"};
    for (int p = 0; p < 5; ++p) tab.set_tab_caption(p, pages[p]);

    // Design captions for in_etic 0 to 22. Chargement later recaptions 0 to 13, 17 and 18, and
    // activation recaptions 8 again. Only 14 to 16 and 19 to 22 keep these texts.
    const char* in_etic[23] = {"PIN2",
                               "PIN3",
                               "PIN4",
                               "PIN5",
                               "PIN6",
                               "PIN7",
                               "M03",
                               "BP perso 1",
                               "M04",
                               "M06",
                               "M07",
                               "BP perso 2",
                               "Alimentation",
                               "Forme des signaux",
                               "s /",
                               "s",
                               "OUT perso 3 sans bouton",
                               "PIN8",
                               "PIN9",
                               "Pin 16",
                               "Pin 14",
                               "Pin 1",
                               "Pin 17"};
    // The bound 22 matches the 23 entries of in_etic above, so each index gets exactly one
    // caption.
    for (int i = 0; i <= 22; ++i) legende(assurer<Label>(f, "in_etic", i), in_etic[i]);
    // Index 12 is given an empty caption here. Chargement later sets it from TXT, like most of the
    // out_etic labels.
    const char* out_etic[13] = {"X",           "Y",          "Z", "Capot ouvert", "Palpeur outil",
                                "Arrêt CYCLE", "A",          "C", "veille",       "Résolution",
                                "Vitesse",     "résolution", ""};
    for (int i = 0; i <= 12; ++i) legende(assurer<Label>(f, "out_etic", i), out_etic[i]);
    // Index 17 sits outside the run 0 to 12 and gets no design caption; chargement captions it.
    assurer<Label>(f, "out_etic", 17);
    // etic 0 to 18 are made bare, and only 2, 3, 6, 7 and 18 get captions just below. Disposer
    // hides 0, 1, 4, 5 and 8 to 16, and chargement captions 17.
    for (int i = 0; i <= 18; ++i) assurer<Label>(f, "etic", i);
    legende(f.label("etic", 2), "Rapport ACC(%) en USINAGE");
    legende(f.label("etic", 3), "100%");
    legende(f.label("etic", 6), "Passer en µVecteurs si longueur supérieure à :");
    legende(f.label("etic", 7), "(libre)");
    legende(f.label("etic", 18), "Temporisation magasin");
    // Pairs a control name with its design caption; reused below for labels, buttons and check
    // boxes.
    struct Nom {
        const char* n;
        const char* c;
    };
    for (Nom l : {Nom{"Label1", "Dernière entrée activée"},
                  {"Label2", "Butées"},
                  {"Label3", "C"},
                  {"Label4", "Seuil G (m.s²)"},
                  {"Label5", "Gain G (m.s²/s)"},
                  {"Label6", "Facteur G/Gdyn"},
                  {"Label7", "Réduction de l'ondulation (s)"},
                  {"Etiquette2", "A"},
                  {"Etiquette3", "X"},
                  {"Etiquette4", "Y"},
                  {"Etiquette5", "Z"},
                  {"eticHA", "Hz"},
                  {"eticHc", "Hz"},
                  {"e_IN", "---"}})
        legende(assurer<Label>(f, l.n), l.c);
    for (int i = 2; i <= 4; ++i) legende(assurer<Panel>(f, "freq", i), "0 Hz");
    assurer<Panel>(f, "LPTN");
    for (Nom b : {Nom{"LPT", "&Calibrer le port LPT"},
                  {"bt_in_auto", "Auto."},
                  {"bt_init_in", "INIT"},
                  {"aucune", "Aucune"},
                  {"autoSET", "Auto SET"}})
        legende(assurer<CommandButton>(f, b.n), b.c);
    // Only indices 0 and 2 of cop are ensured here; disposer places just these two.
    legende(assurer<CommandButton>(f, "cop", 0), "Copie X-->YZA");
    legende(assurer<CommandButton>(f, "cop", 2), "V maxi XYZA");
    const char* gen[] = {"GEN1", "GEN2", "INIT...", "RESET"};
    for (int i = 0; i <= 3; ++i) legende(assurer<CommandButton>(f, "OUTGEN", i), gen[i]);
    const char* mp[] = {"-", "+", "-", "+"};
    for (int i = 0; i <= 3; ++i) legende(assurer<CommandButton>(f, "BT_mp", i), mp[i]);
    const char* axes[] = {"XYZAC", "X", "Y", "Z", "A", "C"};
    // Uses f.button instead of assurer, so the six SELAX buttons must already come from the
    // settings model. RAFRAICHIR_LPT later copies the caption at AXE_CHOISI into euz.
    for (int k = 0; k <= 5; ++k) legende(f.button("SELAX", k), axes[k]);
    // A picture without a size gets the same 3600 by 3000 that disposer sets for ima2.
    auto& ima = f.picture("ima2");
    if (ima.width() <= 0 || ima.height() <= 0)
        ima.move(ima.left(), ima.top(), 3600, 3000);  // 240 x 200 pixels
    // Passing the picture as parent makes euz and VMAXI children of ima2, not of the form. The
    // VMAXI line is therefore drawn in the picture's scale set by ECHELLE_RAMPE.
    legende(assurer<Label>(f, "euz", -1, &ima), "XYZA");
    assurer<LineControl>(f, "VMAXI", -1, &ima);

    // Check boxes and their captions.
    for (Nom c : {Nom{"OPT_2Z", "5 ème axe = Z2 cutter (mm)"},
                  {"OPT_SIMUL", "Simulateur"},
                  {"OPT_IL", "Exécuter les lignes X/Y en µVecteurs"},
                  {"OPT_PALIER", "Palier µVecteurs fin (Kestrin+ZAR V3.2g et sup.)"},
                  {"OPT_OUT_LASER", "Rediriger sur OUT(s)"},
                  {"OPT_COUPLER", "Coupler XY"},
                  {"OPT_G_PARAB", "Activer l' accélération parabolique"},
                  {"opt_alim", "-------"},
                  {"opt_master", "OUT A B C actives"},
                  {"opt_accz", "Plateau mobile sur axe C"}})
        legende(f.control(c.n), c.c);
    // The two opt_bp1 options share one array and sit side by side on the outputs page.
    legende(f.control("opt_bp1", 0), "Usinage");
    legende(f.control("opt_bp1", 1), "Palpage");
    // Chargement recaptions every in_inv except 12, and out_inv 0 to 6. So in_inv 12 keeps "inv."
    // and out_inv 7 keeps "inv".
    for (int i = 0; i <= 14; ++i) legende(f.control("in_inv", i), "inv.");
    for (int i = 0; i <= 7; ++i) legende(f.control("out_inv", i), "inv");

    // Slider ranges.
    auto& acce = f.slider("acce");
    // acce starts at 1 while vite starts at 0. Only vite and SLIDEM are given orientation 1.
    acce.set_min(1), acce.set_max(500);
    auto& vite = f.slider("vite");
    vite.set_min(0), vite.set_max(500), vite.orientation = 1;
    for (Slider* s : {&acce, &vite})
        s->small_change = 1, s->large_change = 5, s->tick_frequency = 25;
    auto& sl = f.slider("SLIDEM");
    sl.orientation = 1, sl.small_change = sl.large_change = sl.tick_frequency = 1;
}

// Design texts of the fields (the settings file replaces them at start-up).
void valeurs_de_conception(Form& f) {
    // Every field assignment is wrapped in suite::step, as every control access in these files is.
    auto texte = [&](const char* n, int i, const char* v) {
        suite::step([&] { f.text(n, i).set_text(v); });
    };
    // The resolutions are shown as the user types them; any separator reads back.
    const std::string pas_mm = suite::user_decimal("0.01");
    // One text, pas_mm, fills mmpas, param 11 and param 12, the resolution fields of the X, Y and
    // Z rows that page_axes lays out.
    texte("mmpas", -1, pas_mm.c_str());
    for (int i : {11, 12}) texte("param", i, pas_mm.c_str());
    // These are design values only. Activation overwrites param 0, 1, 2, 5, 9 and 24 from reglages
    // each time the dialog is activated.
    for (int i : {0, 1, 2}) texte("param", i, "2000");
    for (int i : {3, 8}) texte("param", i, "9999");
    for (int i : {5, 10}) texte("param", i, "200000");
    texte("param", 13, "3");
    texte("param", 14, "50");
    texte("param", 4, "10");
    texte("SEUIL_G", -1, "0.1");
    texte("GAIN_G", -1, "4");
    texte("FCT_ACC", -1, "1");
    texte("T_FILTRE", -1, "1");
    for (const char* n : {"persoTXT1", "persoTXT2", "persoTXT3", "persoTXT5"})
        texte(n, -1, "Personnel");
    for (const char* n : {"persoTXT4", "persoTXT6", "persoTXT7"}) texte(n, -1, "ERR");
    texte("personoalim", -1, "1");
    texte("persoalim", -1, "1");
}

// Clearing first lets a list be filled again without duplicate entries. A negative choisie leaves
// no entry selected by this call.
void remplir(Form& f, const char* nom, int index, const std::vector<std::string>& entrees,
             int choisie) {
    suite::step([&] {
        auto& l = f.get<ListControl>(nom, index);
        l.clear();
        for (const auto& e : entrees) l.add_item(e);
        if (choisie >= 0) l.set_list_index(choisie);
    });
}

// Upper-cases through QString, so accented letters change as well; for example "ab (cd)" becomes
// "AB CD".
std::string majuscules_sans_parentheses(const std::string& s) {
    std::string r = QString::fromStdString(s).toUpper().toStdString();
    std::erase(r, '(');
    std::erase(r, ')');
    return r;
}

// The load event of the dialog, in its order.
void chargement(DialogueLpt& d) {
    // Runs last in the constructor, after disposer, the installers and the form handlers are in
    // place.
    Form& f = d.forme();
    suite::step([&d] { d.REMPLIR_LISTES_BROCHES(); });
    d.FACTEUR_ACCELERATION = 600;
    // One TXT number per page of Tab1, in page order 0 to 4.
    const int pages[] = {3073, 2624, 2170, 2787, 220};
    for (int p = 0; p < 5; ++p)
        suite::step([&] { f.tab("Tab1").set_tab_caption(p, TXT(pages[p])); });
    auto txt = [&](const char* n, int i, int numero) {
        suite::step([&] { f.control(n, i).set_caption(TXT(numero)); });
    };
    txt("out_etic", 10, 2746);
    txt("LPT", -1, 2788);
    txt("out_etic", 9, 2716);
    suite::step(
        [&] { f.control("OPT_SIMUL").set_caption(majuscules_sans_parentheses(TXT(1807))); });
    // in_inv is split between two texts, and index 12 is in neither group. It therefore keeps the
    // design caption from completer_controles.
    for (int i : {0, 2, 4, 6, 7, 8, 9, 10, 11}) txt("in_inv", i, 2291);
    for (int i : {1, 3, 5, 13, 14}) txt("in_inv", i, 717);
    for (int i = 0; i <= 6; ++i) txt("out_inv", i, 2290);
    txt("out_etic", 5, 199);
    txt("out_etic", 4, 2446);
    // A fixed literal replaces the design caption of out_etic 3; it is not a TXT lookup.
    suite::step([&] { f.control("out_etic", 3).set_caption("ERR !!!"); });
    txt("Label2", -1, 1998);
    txt("out_etic", 11, 3194);
    txt("out_etic", 12, 3193);
    txt("out_etic", 8, 3075);
    txt("out_etic", 17, 3076);
    // persoTXT1 and persoTXT2 both receive the same text, replacing the design text "Personnel".
    suite::step([&] { f.text("persoTXT2").set_text(TXT(2477)); });
    suite::step([&] { f.text("persoTXT1").set_text(TXT(2477)); });
    suite::step([&] { f.control("opt_ON").set_caption("OUT=1"); });
    txt("aucune", -1, 3081);
    txt("cop", 2, 3300);
    txt("cop", 0, 3299);
    txt("etic", 17, 3370);
    txt("quitter", -1, 1706);
    txt("LPTN", -1, 1892);
    // i runs 0 to 5, so in_etic 0 becomes PIN2 and in_etic 5 becomes PIN7, the same texts as their
    // design captions.
    for (int i = 0; i <= 5; ++i)
        suite::step([&] { f.control("in_etic", i).set_caption("PIN" + std::to_string(i + 2)); });
    suite::step([&] { f.control("in_etic", 17).set_caption("PIN8"); });
    suite::step([&] { f.control("in_etic", 18).set_caption("PIN9"); });
    txt("in_etic", 6, 1981);
    txt("in_etic", 7, 1960);
    txt("in_etic", 8, 2992);
    suite::step([&] { f.control("in_etic", 9).set_caption(TXT(2027) + " (pince)"); });
    txt("in_etic", 10, 1928);
    txt("in_etic", 11, 1961);
    txt("in_etic", 12, 2809);
    txt("in_etic", 13, 2232);
    // etic 0 and 1 are emptied; disposer also keeps them hidden.
    suite::step([&] { f.control("etic", 0).set_caption(""); });
    suite::step([&] { f.control("etic", 1).set_caption(""); });

    const std::string asservir = "Asservir dans la matière (Z<0)";
    // lst_opt_bp2 begins with "---" and lst_opt_bp3 does not. The same action therefore sits one
    // index higher in bp2 (asservir is index 3 there, index 2 in bp3).
    remplir(f, "lst_opt_bp2", -1, {"---", TXT(2970), TXT(3231), asservir}, -1);
    remplir(f, "lst_opt_bp3", -1, {TXT(2970), TXT(3231), asservir}, -1);
    remplir(f, "lst_veille", -1,
            {"100%", "50%", "XYZA (72RB)", "RN4/RN5", "---", TXT(215), "DESABLED"}, 0);
    remplir(f, "LST_A", -1, {"A (°)", "A (mm)", "B (°)", "B (mm)", "C (°)", "C (mm)"}, 0);
    // n runs from 2 to 5, giving four entries, so list index 0 of l_nax stands for 2 and index 3
    // for 5.
    std::vector<std::string> nax;
    for (int n = 2; n <= 5; ++n) nax.push_back(std::to_string(n) + " " + TXT(3073));
    remplir(f, "l_nax", -1, nax, 0);
    remplir(f, "LST_C", -1, {"A°", "B°", "C°", "Z2 mm"}, 0);
    remplir(f, "TYP_C", -1,
            {"CN = XYZ(AC) / XY / X1Y1X2Y2", "1 : XYZAB broche B(>C), axe A",
             "2 : XYZBC broche B(>C), axe C(>A)", "3 : XYZAB 2 berceaux A / B(>C)",
             "4 : XYZBC TWIST broche B(>A) / C", "5 : XYZAC pièce A, axe C",
             "6 : XYZAC TWIST broche A / C", "7 : butée C escamotable"},
            0);
    std::vector<std::string> profils = {TXT(1112), "72RB RN4", "Pendro4X", "Yarrel4X"};
    // Numbers below 10 get a padded prefix: n = 3 gives "Ulvard P03" and n = 12 gives "Ulvard
    // P12". With the 4 leading entries and 9 Kestrin5 entries, listf holds 41 items.
    for (int n = 1; n <= 28; ++n)
        profils.push_back((n < 10 ? "Ulvard P0" : "Ulvard P") + std::to_string(n));
    for (const char* k :
         {"315", "425", "525", "72RB", "72RN", "RN5", "Pendro5X", "Fenwald5X", "535"})
        profils.push_back(std::string("Kestrin5 ") + k);
    remplir(f, "listf", -1, profils, 0);
    remplir(f, "forme", -1, {TXT(2277), TXT(2276), TXT(2017)}, -1);
    // Fills element 1 of the l525 array and selects index 3, "1/8 (1600)".
    remplir(f, "l525", 1, {"1/1 (200)", "1/2 (400)", "1/4 (800)", "1/8 (1600)"}, 3);
}

// Rebuilt at each activation, so the selection always comes from reglages.TYPE_PORT, not from the
// user's last pick. The OPT_SIMUL click selects 0 or 4 in these five entries.
void rebatir_ports(Form& f) {
    auto& p = f.combo("pport");
    p.clear();
    for (const std::string& e : {TXT(1807), std::string("---"), std::string("---"),
                                 std::string("---"), std::string("Port COM rs232 / USB")})
        p.add_item(e);
    // The list takes the low 16 bits of the stored entry.
    p.set_list_index(int16_t(uint16_t(uint32_t(reglages.TYPE_PORT) & 0xFFFFu)));
}

// Order of OK: save if allowed, recompute axis factors, pass param 24 and param 9, apply, then
// answer ok and hide. The form is hidden, not unloaded, as the close handler also does.
void ok(DialogueLpt& d) {
    Form& f = d.forme();
    suite::step([&d] { ENREGISTRER_SI_PERMIS(d.fenetre()); });
    suite::step([&d] { CALCUL_FACTEURS_AXES(d.fenetre().formes(), d.travail()); });
    suite::step(
        [&] { demandes::valeurs_ok_lpt(f.text("param", 24).text(), f.text("param", 9).text()); });
    suite::step([&d] { d.fenetre().appliquer_brut(); });
    d.repondre(RetourDialogue::ok);
    f.hide();
}

}  // namespace

// Runs on every activate event. Each field written here is reloaded from reglages each time,
// replacing unsaved edits in those boxes.
void activation(DialogueLpt& d) {
    Form& f = d.forme();
    suite::step([&] { f.control("OPT_PALIER").set_fore_color(qb_color(12)); });
    suite::step([&] { rebatir_ports(f); });
    // param 2, 1 and 0 take X, Y and Z; this is the reverse index order, matching the speed column
    // of page_axes.
    suite::step([&] { f.text("param", 2).set_text(FORMAT_VITESSE(reglages.VITESSE_MAXI_X)); });
    suite::step([&] { f.text("param", 1).set_text(FORMAT_VITESSE(reglages.VITESSE_MAXI_Y)); });
    suite::step([&] { f.text("param", 0).set_text(FORMAT_VITESSE(reglages.VITESSE_MAXI_Z)); });
    suite::step([&] {
        // The double is narrowed to float before single_text formats it.
        f.text("param", 24)
            .set_text(suite::single_text(float(NUM(double(reglages.TEMPO_MAGASIN)))));
    });
    suite::step([&] { f.text("param", 9).set_text(FORMAT_COTE(reglages.INTERFACE_P9)); });
    suite::step([&] {
        // Odd LST_A indices are the "(mm)" entries (1, 3, 5). Index 2, "B (°)", is even, so the A
        // speed is shown with number_text instead of FORMAT_VITESSE.
        bool lineaire = f.combo("LST_A").list_index() % 2 == 1;
        f.text("param", 5)
            .set_text(lineaire ? FORMAT_VITESSE(reglages.VITESSE_MAXI_A)
                               : suite::number_text(reglages.VITESSE_MAXI_A));
    });
    suite::step([&] {
        f.control("out_etic", 10).set_caption(TXT(2745) + " " + reglages.UNITE_AVANCE + ")");
    });
    suite::step([&] {
        controles::Source& config = d.fenetre().formes();
        int chargeur = int(controles::valeur(config, "config", "L_OPT28"));
        int mode = int(controles::valeur(config, "config", "L_mode"));
        std::string c;
        // The first test wins: L_OPT28 = 4 with L_mode = 3 still gives TXT(2992), the same text
        // chargement set, not "OUT Impulsions".
        if (chargeur == 4 || mode == 0 || mode == 1)
            c = TXT(2992);
        else if (mode == 2 || mode == 3)
            c = "OUT Impulsions";
        else
            c = "(non utilisable)";
        f.control("in_etic", 8).set_caption(c);
    });
    // The refresh runs after the fields above are set and before the request to the window.
    suite::step([&d] { d.RAFRAICHIR_LPT(); });
    d.fenetre().demander(Demande::listes_gardees);
}

}  // namespace lpt

// Order matters where it shows: completer_controles makes the controls that disposer places.
// installer_options keeps the TYP_C click handler already held when it runs.
DialogueLpt::DialogueLpt(ServicesFenetre& fenetre)
    : fenetre_(fenetre), job_(fenetre.travail()), modele_(fenetre) {
    using namespace lpt;
    Form& f = forme();
    completer_controles(f);
    disposer(f);
    valeurs_de_conception(f);
    installer_broches(*this);
    installer_entrees(*this);
    installer_profils(*this);
    installer_axes(*this);
    installer_rampes(*this);
    installer_options(*this);
    installer_rafraichir(*this);
    f.on.activate = [this] { activation(*this); };
    f.button("quitter").on.click = [this] { ok(*this); };
    // Cancel only hides the form; it neither saves nor answers the dialog.
    f.button("annuler").on.click = [&f] { f.hide(); };
    // Escape hides the form like Cancel. Both Escape and F1 have their code zeroed.
    f.on.key_down = [&f](int16_t& code, int16_t) {
        if (code == key::Escape) {
            code = 0;
            f.hide();
        } else if (code == key::F1) {
            code = 0;
        }
    };
    // 27 is Escape's character code; clearing it here pairs with the key_down handler above.
    f.on.key_press = [](int16_t& c) {
        if (c == 27) c = 0;
    };
    // Closing only hides: the controls are the settings and must outlive the window.
    f.on.query_unload = [&f](int16_t& cancel, int16_t mode) {
        // Only the AppWindows and TaskManager modes go on unloading. Every other mode is cancelled
        // and becomes a hide.
        if (mode == unload_mode::AppWindows || mode == unload_mode::TaskManager) return;
        cancel = 1;
        f.hide();
    };
    // Chargement comes last, after all reactions and form handlers are attached.
    chargement(*this);
}

}  // namespace ombrix
