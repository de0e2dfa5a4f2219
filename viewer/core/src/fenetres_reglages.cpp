// The settings windows as control models, with the design values of their controls.
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fenetres_reglages.hpp"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

#include "ombrix/brut.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages_098_310.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/reglages.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix::fenetres {

using namespace suite::forms;
using lignes_reglages::Champ;
using lignes_reglages::Prop;

// Controls and handlers of settings lines 311 to 581 (fenetres_reglages_311_581.cpp).
void completer_fenetre_311_581(Form& f);

namespace {

// Adds a 3-D style check box to parent, as element i of a control array when i is not -1, ticked
// when coche is set.
CheckBox& case3d(Control& parent, const std::string& nom, int i = -1, bool coche = false) {
    auto& c = parent.add<CheckBox>(nom, i);
    c.set_style(CheckBox::Style::ThreeD);
    if (coche) c.set_checked(true);
    return c;
}

// One option group in its own frame, `choisi` selected at design time (-1: none).
void groupe(Form& f, const std::string& nom, int de, int a, int choisi) {
    // The options sit inside the frame, yet the design-time selection below is looked up on the
    // form by name and index.
    auto& cadre = f.add<Frame>("cadre_" + nom);
    for (int i = de; i <= a; ++i) cadre.add<OptionButton>(nom, i);
    if (choisi >= 0) f.option(nom, choisi).set_value(true);
}

// Adds a combo box filled with entrees in order; choisie selects one by its zero-based position.
ComboBox& liste(Form& f, const std::string& nom, std::initializer_list<const char*> entrees,
                int choisie = -1) {
    auto& l = f.add<ComboBox>(nom);
    for (const char* e : entrees) l.add_item(e);
    if (choisie >= 0) l.set_list_index(choisie);
    return l;
}

// Copies the control's font, changes only its face and size and sets it back, so attributes such
// as bold are kept.
void font(Control& c, const char* nom, float taille) {
    Font p = c.font();
    p.name = nom;
    p.size = taille;
    c.set_font(p);
}

// --- The settings dialog ------------------------------------------------------------------

const char* const kParamConfig[98] = {
    "2",     "1",     "100",   "100",   "600", "333",   "200",   "5",
    "-50",   "3000",  // 0..9
    "300",   "00.00", "00.00", "00.00", "5",   "1.00",  "3",     "30000",
    "0",     "0.01",  // 10..19
    "1200",  "1.00",  "600",   "0",     "30",  "00.00", "50",    "0.3",
    "10",    "1",  // 20..29
    "1",     "1",     "1",     "1",     "1",   "1",     "1",     "1",
    "1",     "1",  // 30..39
    "1",     "10",    "rpm",   "",      "1",   "60",    "0",     "00.00",
    "00.00", "0.00",  // 40..49
    "0.00",  "50",    "1024",  "100",   "1",   "1.00",  nullptr, nullptr,
    "",      "",  // 50..59
    "",      "2",     "20",    "45",    "60",  "16",    "60",    "0",
    "3",     "",  // 60..69
    "",      "",      "",      "0",     "0",   "2",     "",      "",
    "",      nullptr,  // 70..79
    "1",     "",      "0",     "",      "",    "",      "50",    "-50",
    "50",    "-50",                                                    // 80..89
    "",      "10",    "0",     "0",     "0",   "0",     "0",     "3",  // 90..97
};

// The model of "config"; its continue button answers in `retour`.
std::unique_ptr<Form> faire_config(ServicesFenetre& fenetre, RetourDialogue& retour) {
    // Builds the settings dialog's controls with their design values. retour is captured by
    // reference, so it must outlive the form, as the ModeleFenetre member passed in does.
    auto f = std::make_unique<Form>("config");
    f->set_caption(" ");
    f->border_style = 4;
    f->min_button = f->max_button = false;
    f->set_width(9540);
    f->set_height(5655);
    for (int k = 0; k <= 98; ++k) {
        // OPT runs from 0 to 98 with no boxes at 7, 38, 88 and 89; the seven indices tested next
        // start ticked.
        if (k == 7 || k == 38 || k == 88 || k == 89) continue;
        bool on = k == 3 || k == 6 || k == 11 || k == 12 || k == 35 || k == 36 || k == 37;
        case3d(*f, "OPT", k, on);
    }
    // kParamConfig holds 98 texts for param 0 to 97. A null entry (56, 57, 79) creates no box,
    // while an empty string gives an empty one.
    for (int k = 0; k <= 97; ++k)
        if (kParamConfig[k]) f->add<TextBox>("param", k).set_text(kParamConfig[k]);
    for (const char* n :
         {"OPT_Z", "OPT_HD", "OPT_SD", "OPT_COUPE_Y", "OPT_COUPE_X", "OPT_TRANS", "limiteur_0",
          "Opt_INV_xyz", "INV_OMA", "INV_OMC", "OPT_NUM", "OPT_MOD180"})
        case3d(*f, n);
    // These five boxes start ticked; the twelve above start clear.
    for (const char* n : {"opt_axe", "OPT_AFTER", "opt_edit", "DMT", "opt_reo"})
        case3d(*f, n, -1, true);
    // Each group's last argument is its design-time selection by index: opt_fin starts on 1, XYZA
    // on 4, and SS_REP, pos_mag and OPT_PLAC with none.
    groupe(*f, "opt_OM", 0, 1, 1);
    groupe(*f, "opt_fin", 0, 7, 1);
    groupe(*f, "affrel", 2, 4, 4);
    groupe(*f, "opte", 0, 1, 1);
    groupe(*f, "opt_bs", 0, 1, 1);
    groupe(*f, "posom", 0, 3, 0);
    groupe(*f, "SS_REP", 0, 4, -1);
    groupe(*f, "SS_CUT", 0, 2, 0);
    groupe(*f, "XYZA", 0, 4, 4);
    groupe(*f, "pos_mag", 0, 7, -1);
    groupe(*f, "OPT_PLAC", 0, 2, -1);
    auto& visuel = f->add<Frame>("Frame12");
    // The view buttons carry short words of ours: a blank button says nothing.
    const std::pair<const char*, const char*> vues[] = {{"BT_v3D", "Vue 3D"},
                                                        {"SSiso", "3D simple"},
                                                        {"bt_bout_2d", "Vue 2D"},
                                                        {"bt3diso", "2D iso"}};
    // Each view button is a toggle in group 1.
    for (auto [n, legende] : vues) {
        auto& b = visuel.add<CommandButton>(n);
        b.set_toggle(true);
        b.group = 1;
        b.set_caption(legende);
    }
    auto& plateau = f->add<CommandButton>("SSom");
    plateau.set_toggle(true);
    plateau.set_caption("Plateau");
    liste(*f, "L_OPT28",
          {"pas de chargeur (none)", "chargeur râtelier frontal", "chargeur râtelier vertical",
           "chargeur rotatif (°)", "KDR318 ZIMPA"});
    liste(*f, "L_mode",
          {"Position (mm / A° )", "Position (mm / C° )", "Impulsions (salve)", "Rotation externe",
           "Binaire 2 BIT", "Binaire 3 BIT", "Binaire 4 BIT", "OUT 1 2 3...N"});
    liste(*f, "L_VAL",
          {"NON", "BUT C  (AUX)", "ATU", "Palpeur", "BUT X", "BUT Y", "BUT Z", "BUT A", "ERR"});
    liste(*f, "list_p", {"", "", "", "Palper avant CHAQUE objet", "A chaque changement d'outil"});
    liste(*f, "list_pm", {"(palpeur mobile)", "(palpeur fixe)"});
    liste(*f, "OPT_62",
          {"Driver interne", "Driver interne NO CB", "Driver externe", "Driver externe NO CB"});
    // CAM_FREQ starts on "0.30 s" and LST_NB on "2"; list_CAM and liste_WEBCAM start with no entry
    // selected.
    liste(*f, "CAM_FREQ", {"0.10 s", "0.20 s", "0.30 s"}, 2);
    liste(*f, "list_CAM", {"0.5 s", "1.0 s", "1.5 s"});
    liste(*f, "LST_NB", {"2", "4", "8"}, 0);
    liste(*f, "liste_WEBCAM", {});
    // The counter format keeps its text, whatever the file holds. Until a file gives one
    // it shows "0.00", the format the lengths use before the settings are read.
    auto& format =
        liste(*f, "param4",
              {"0.0", "0.00", "0.000", "000.0", "000.00", "000.000", "0.0#", "0.0##", "0.00#"});
    // A drop-down combo takes typed text as well as list entries, so it can hold a format that is
    // not in the list.
    format.set_style(ComboBox::Style::DropDownCombo);
    format.set_text("0.00");
    liste(*f, "ARR_PLAN",
          {"Plat", "Dégradé linéaire", "Dégradé bombé", "Dégradé + reflet", "Ondulé (vagues)"});
    // bt_fond 0 to 12 are colour buttons: nombre_de and poser_nombre use their back colour, or
    // their fore colour for index 2.
    for (int k = 0; k <= 12; ++k) f->add<CommandButton>("bt_fond", k);
    font(f->add<CommandButton>("BTFT"), "Courier New", 12);
    font(f->add<CommandButton>("BTFT2"), "Courier New", 12);
    f->add<CommandButton>("POLIC");
    const char* polices[] = {"Arial", "Courier New", "Times New Roman", "MS Serif", "Arial Black"};
    for (int k = 0; k <= 4; ++k) font(f->add<CommandButton>("bt_pol", k), polices[k], 12);
    // bt_pol 0 to 4 take the fonts of polices in order, and 10 to 15 cycle through it again, so
    // bt_pol(15) is Arial like bt_pol(10).
    for (int k = 10; k <= 15; ++k)
        font(f->add<CommandButton>("bt_pol", k), polices[(k - 10) % 5], 12);
    auto& r = f->add<Slider>("param81");
    r.set_min(0), r.set_max(10);
    auto& d = f->add<Slider>("param82");
    d.set_min(-10), d.set_max(10);
    for (int k = 0; k <= 1; ++k) f->add<Slider>("CAM_SET", k);
    f->add<Label>("totalex").set_caption(" 1 exemplaire");
    f->add<TextBox>("reso").set_text("0.2");
    f->add<TextBox>("echeliso").set_text("1");
    f->add<TextBox>("tempo_M6").set_text("2");
    for (int k = 0; k <= 6; ++k) f->add<TextBox>("MACRO_RUN", k);
    f->add<TextBox>("REP_PERSO");
    f->add<TextBox>("REP_INI");
    f->add<CommandButton>("quitter").set_caption("&Poursuivre");
    f->add<CommandButton>("annuler").set_caption("&Annuler");

    // Handlers whose effects the settings reader relies on.
    Form& F = *f;
    // Each handler captures F by reference to the Form itself, which keeps its address when the
    // unique_ptr is returned and moved.
    F.array("OPT_PLAC").on.click = [&F](int i) {
        // Only the option being selected records its index; a click that leaves it clear changes
        // nothing.
        if (F.option("OPT_PLAC", i).value()) reglages.PLACEMENT = int16_t(i);
    };
    F.array("XYZA").on.click = [&F](int i) {
        if (F.option("XYZA", i).value()) reglages.ORDRE_AXES = i;
    };
    F.check("opt_edit").on.click = [&F] {
        reglages.OPTION_EDITEUR_ISO = F.check("opt_edit").value();
    };
    // Only OPT(44) reacts, by asking the window for a redraw after the settings.
    F.array("OPT").on.click = [&fenetre](int k) {
        if (k == 44) fenetre.demander(Demande::redessin_apres_reglages);
    };
    // Indices 10 and above set the second sample button's font; lower ones set the first and
    // record the index in POLICE_1_CHOISIE.
    F.array("bt_pol").on.click = [&F](int k) {
        const std::string& nom = F.button("bt_pol", k).font().name;
        if (k >= 10) {
            F.button("BTFT2").set_font_name(nom);
        } else {
            F.button("BTFT").set_font_name(nom);
            reglages.POLICE_1_CHOISIE = int16_t(k);
        }
    };
    // Any choice enables param81, and param82 shows only for entries other than "Plat" (index 0).
    F.combo("ARR_PLAN").on.click = [&F] {
        F.slider("param81").set_enabled(true);
        F.slider("param82").set_visible(F.combo("ARR_PLAN").list_index() != 0);
    };
    F.combo("liste_WEBCAM").on.click = [&F] {
        reglages.INDEX_WEBCAM = int16_t(F.combo("liste_WEBCAM").list_index());
    };
    // Only this button sets ok; annuler just hides the form, so montrer_modal reports aucun for
    // it.
    F.button("quitter").on.click = [&F, &retour] {
        retour = RetourDialogue::ok;
        F.hide();
    };
    F.button("annuler").on.click = [&F] { F.hide(); };
    completer_config_098_310(F, fenetre);
    return f;
}

// --- The stock dialog ---------------------------------------------------------------------

const char* const kParamBrut[35] = {"40", "80",  "2", "0", "0", "0",   "8", "0.2", "0",
                                    "0",  "0",   "0", "4", "0", "0",   "0", "0",   "0",
                                    "0",  "0",   "0", "4", "4", "4",   "4", "0",   "0",
                                    "0",  "0.2", "0", "0", "0", "0.2", "0", "0"};

std::unique_ptr<Form> modele_brut() {
    auto f = std::make_unique<Form>("BRUT");
    f->set_caption("Jauges");
    f->key_preview = true;
    f->min_button = f->max_button = false;
    // kParamBrut gives the 35 design texts of param 0 to 34.
    for (int k = 0; k <= 34; ++k) f->add<TextBox>("param", k).set_text(kParamBrut[k]);
    auto& cadre = f->add<Frame>("cadre_etau");
    cadre.add<OptionButton>("opt_etau", 0).set_value(true);
    cadre.add<OptionButton>("opt_etau", 1);
    for (const char* n : {"OPT_REVOL", "OPT_BERCEAU", "OPT_CONSIGNE", "OPT_SAVE_AUTO", "OPT_AUTO_Z",
                          "OPT_X", "OPT_Y"})
        case3d(*f, n);
    liste(*f, "TYP_C",
          {"CN = XYZ(AC) / XY / X1Y1X2Y2", "1 : B(>C), axe A", "2 : B(>C),axe C(>A)",
           "3 : 2ber  A / B(>C)", "4 : TWIST B(>A) / C", "5 : pièce A, axe C", "6 : TWIST A / C",
           "7 : butée C"});
    f->add<CommandButton>("quitter").set_caption("&Poursuivre");
    f->add<CommandButton>("annuler").set_caption("&Annuler");
    Form& F = *f;
    // The two origin boxes are editable with "Consigne des DEC OP" only.
    F.check("OPT_CONSIGNE").on.click = [&F] {
        bool on = F.check("OPT_CONSIGNE").checked();
        F.text("param", 33).set_enabled(on);
        F.text("param", 34).set_enabled(on);
    };
    // Both boxes start disabled, to match OPT_CONSIGNE's unticked start; after that its handler
    // sets them from its state.
    F.text("param", 33).set_enabled(false);
    F.text("param", 34).set_enabled(false);
    F.button("annuler").on.click = [&F] { F.hide(); };
    return f;
}

// --- The parallel-port dialog --------------------------------------------------------------

std::unique_ptr<Form> faire_lptav(ServicesFenetre& fenetre) {
    auto f = std::make_unique<Form>("lptav");
    f->key_preview = true;
    f->min_button = f->max_button = false;
    f->add<TextBox>("mmpas").set_text(suite::user_decimal("0.01"));
    for (int k = 0; k <= 24; ++k) f->add<TextBox>("param", k).set_text("0");
    // mmpas and param 3, 8, 11 and 12 start at "0.01" as passed through suite::user_decimal; the
    // other param boxes start at "0".
    for (int k : {3, 8, 11, 12}) f->text("param", k).set_text(suite::user_decimal("0.01"));
    liste(*f, "l_nax", {"2 ", "3 ", "4 ", "5 "}, 0);
    liste(*f, "LST_A", {"", "", "", ""}, 0);
    liste(*f, "LST_C", {"", "", "", ""}, 0);
    liste(*f, "TYP_C", {"0", "1", "2", "3", "4", "5", "6", "7"}, 0);
    for (const char* n :
         {"OPT_2Z", "OPT_IL", "OPT_PALIER", "OPT_OUT_LASER", "OPT_COUPLER", "OPT_G_PARAB", "opt_ON",
          "opt_alim", "opt_master", "opt_accz", "OPT_SIMUL"})
        case3d(*f, n);
    for (int k = 0; k <= 1; ++k) case3d(*f, "opt_bp1", k);
    auto& s = f->add<Slider>("SLIDEM");
    s.set_min(0), s.set_max(100);
    for (const char* n :
         {"SEUIL_G", "GAIN_G", "FCT_ACC", "T_FILTRE", "persoalim", "personoalim", "persoTXT1",
          "persoTXT2", "persoTXT3", "persoTXT4", "persoTXT5", "persoTXT6", "persoTXT7"})
        f->add<TextBox>(n);
    for (int k = 0; k <= 1; ++k) f->add<TextBox>("OUT_LASER", k);
    // Pin lists: the first entry means no pin.
    for (int i = 0; i <= 19; ++i) {
        auto& l = f->add<ComboBox>("in_pin", i);
        l.add_item("---");
        for (int p = 1; p <= 17; ++p) l.add_item("OUT" + std::to_string(p));
    }
    for (int i = 0; i <= 14; ++i) case3d(*f, "in_inv", i);
    // out_pin 0 to 7 list IN1 to IN17 after "---", each with an out_inv box of the same index;
    // in_inv has 15 boxes for the 20 in_pin lists.
    for (int i = 0; i <= 7; ++i) {
        auto& l = f->add<ComboBox>("out_pin", i);
        l.add_item("---");
        for (int p = 1; p <= 17; ++p) l.add_item("IN" + std::to_string(p));
        case3d(*f, "out_inv", i);
    }
    liste(*f, "lst_opt_bp2", {"---", "", "", "Asservir dans la matière (Z<0)"});
    liste(*f, "lst_opt_bp3", {"", "", "Asservir dans la matière (Z<0)"});
    liste(*f, "lst_veille", {"100%", "50%", "XYZA (72RB)", "RN4/RN5", "---", "", "DESABLED"}, 0);
    liste(*f, "forme", {"", "", ""});
    {
        // l525 is element 1 of its array and starts on "1/8 (1600)".
        auto& l = f->add<ComboBox>("l525", 1);
        for (const char* e : {"1/1 (200)", "1/2 (400)", "1/4 (800)", "1/8 (1600)"}) l.add_item(e);
        l.set_list_index(3);
    }
    liste(*f, "listf", {""}, 0);
    f->add<ComboBox>("pport");
    auto& axes = f->add<Frame>("cadre_SELAX");
    for (int k = 0; k <= 5; ++k) {
        auto& b = axes.add<CommandButton>("SELAX", k);
        b.set_toggle(true);
    }
    for (const char* n : {"vite", "acce"}) {
        auto& sl = f->add<Slider>(n);
        sl.set_min(0), sl.set_max(500);
    }
    f->add<CommandButton>("quitter").set_caption("&Poursuivre");
    f->add<CommandButton>("annuler").set_caption("&Annuler");
    Form& F = *f;
    // A click on SELAX(k) stores k in reglages.AXE_CHOISI.
    F.array("SELAX").on.click = [](int k) { reglages.AXE_CHOISI = int16_t(k); };
    // param 13 and 14 are enabled only while OPT_IL is ticked, and they are updated on each click.
    F.check("OPT_IL").on.click = [&F] {
        bool on = F.check("OPT_IL").checked();
        F.text("param", 13).set_enabled(on);
        F.text("param", 14).set_enabled(on);
    };
    F.slider("SLIDEM").on.change = [&F] {
        // With no etic_SLIDEM label on the form, the change is not shown; otherwise the label
        // reads, for example, "40 %".
        if (Control* l = F.find("etic_SLIDEM"))
            l->set_caption(std::to_string(F.slider("SLIDEM").value()) + " %");
    };
    F.button("annuler").on.click = [&F] { F.hide(); };
    completer_lptav_098_310(F, fenetre);
    return f;
}

// The progress form as MAJ_RECENTS and recents_visibles use it: seven recent-file menus, mnuselect
// 0 to 6.
std::unique_ptr<Form> faire_pres() {
    auto f = std::make_unique<Form>("PRES");
    for (int k = 0; k <= 6; ++k) f->add<Menu>("mnuselect", k);
    return f;
}

// A model given the controls of settings lines 311 to 581, and loaded.
std::unique_ptr<Form> charger(std::unique_ptr<Form> modele) {
    completer_fenetre_311_581(*modele);
    modele->load();
    return modele;
}

// Reads a number from c: the properties listed in the switch come first, whatever the control is;
// otherwise the control's type decides, tried in the order below. Booleans read as -1 for true and
// 0 for false.
double nombre_de(Control& c, Prop p) {
    switch (p) {
        case Prop::PoliceTaille: return c.font().size;
        case Prop::PoliceGras: return c.font().bold ? -1 : 0;
        case Prop::CouleurTexte: return int32_t(c.fore_color());
        case Prop::Gauche: return c.left();
        case Prop::Haut: return c.top();
        case Prop::Largeur: return c.width();
        case Prop::Hauteur: return c.height();
        // These reference casts throw std::bad_cast when the control is not a PictureBox or a
        // Form.
        case Prop::EchelleHaut: return dynamic_cast<PictureBox&>(c).scale_top();
        case Prop::EchelleHauteur: return dynamic_cast<PictureBox&>(c).scale_height();
        case Prop::ModeEchelle: return int(dynamic_cast<Form&>(c).scale_mode());
        default: break;
    }
    if (auto* b = dynamic_cast<CheckBox*>(&c)) return b->value();  // -1/0, or 0/1/2 for a plain box
    if (auto* b = dynamic_cast<OptionButton*>(&c)) return b->value() ? -1 : 0;
    if (auto* l = dynamic_cast<ListControl*>(&c)) return l->list_index();
    if (auto* s = dynamic_cast<Slider*>(&c)) return s->value();
    // A form read without a property gives its window state, which is the case controle sets up
    // for "WindowState".
    if (auto* f = dynamic_cast<Form*>(&c)) return f->window_state();
    if (auto* b = dynamic_cast<CommandButton*>(&c)) {
        if (b->toggle()) return b->value() ? -1 : 0;
        // A colour button: its face colour, the lettering colour for bt_fond(2).
        // Read as the 32-bit Long it is, so a system colour is negative, as the
        // suite's programs read it back.
        return int32_t(b->index() == 2 ? b->fore_color() : b->back_color());
    }
    throw suite::StepError(c.display_name() + " holds no number");
}

// Writes v to c with the same dispatch as nombre_de, converting to integers through
// suite::to_int16 or suite::to_int32.
void poser_nombre(Control& c, Prop p, double v) {
    switch (p) {
        case Prop::PoliceTaille:
            // !(v > 0) also rejects NaN, so sizes must lie in (0, 2048].
            if (!(v > 0) || v > 2048) throw suite::StepError("font size");
            c.set_font_size(float(v));
            return;
        case Prop::PoliceGras: c.set_font_bold(v != 0); return;
        case Prop::CouleurTexte: c.set_fore_color(suite::forms::Color(int32_t(v))); return;
        case Prop::Gauche: c.set_left(v); return;
        case Prop::Haut: c.set_top(v); return;
        case Prop::Largeur: c.set_width(v); return;
        case Prop::Hauteur: c.set_height(v); return;
        case Prop::EchelleHaut: dynamic_cast<PictureBox&>(c).set_scale_top(v); return;
        case Prop::EchelleHauteur: dynamic_cast<PictureBox&>(c).set_scale_height(v); return;
        case Prop::ModeEchelle: {
            // The mode is converted first and must then lie between ScaleMode::User and
            // ScaleMode::Centimeters, or the step fails.
            const int16_t m = suite::to_int16(v);
            if (m < int(suite::forms::ScaleMode::User) ||
                m > int(suite::forms::ScaleMode::Centimeters))
                throw suite::StepError("scale mode " + std::to_string(m));
            dynamic_cast<Form&>(c).set_scale_mode(suite::forms::ScaleMode(m));
            return;
        }
        default: break;
    }
    if (auto* b = dynamic_cast<CheckBox*>(&c)) return b->set_value(suite::to_int16(v));
    if (auto* b = dynamic_cast<OptionButton*>(&c)) return b->set_value(v != 0);
    if (auto* l = dynamic_cast<ListControl*>(&c)) return l->set_list_index(suite::to_int16(v));
    if (auto* s = dynamic_cast<Slider*>(&c)) return s->set_value(suite::to_int32(v));
    if (auto* f = dynamic_cast<Form*>(&c)) return f->set_window_state(suite::to_int16(v));
    if (auto* b = dynamic_cast<CommandButton*>(&c)) {
        if (b->toggle()) return b->set_value(v != 0);
        // The number goes to int32 and then to uint32, so -1 becomes 0xFFFFFFFF and reads back as
        // -1 through nombre_de's int32 cast.
        auto col = suite::forms::Color(uint32_t(suite::to_int32(v)));
        if (b->index() == 2)
            b->set_fore_color(col);
        else
            b->set_back_color(col);
        return;
    }
    throw suite::StepError(c.display_name() + " holds no number");
}

}  // namespace

// An empty control name or "WindowState" stands for the form itself; otherwise the control is
// found by name and index on the named form.
Control& FormesReglages::controle(const Champ& c) {
    Form& f = par_nom(c.form);
    if (c.ctrl.empty() || c.ctrl == "WindowState") return f;
    return f.control(c.ctrl, c.index);
}

std::unique_ptr<Form> charger_pres(std::unique_ptr<Form> fenetre) {
    return charger(std::move(fenetre));
}

FormesReglages::FormesReglages() = default;
FormesReglages::~FormesReglages() = default;
FormesReglages::FormesReglages(FormesReglages&&) noexcept = default;
FormesReglages& FormesReglages::operator=(FormesReglages&&) noexcept = default;

// The form posed by the window comes first; without one, a form of its own is built and loaded
// once and kept.
Form& FormesReglages::pres() {
    if (pres_) return *pres_;
    if (!pres_sans_fenetre_) pres_sans_fenetre_ = charger(faire_pres());
    return *pres_sans_fenetre_;
}
// Unlike pres(), builds nothing and may return null, in which case montrer_jauge only stores the
// width.
Form* FormesReglages::pres_posee() const { return pres_ ? pres_ : pres_sans_fenetre_.get(); }

// config and lptav exist only while a ModeleFenetre of that kind has registered itself; asking for
// one otherwise is a logic error.
Form& FormesReglages::config() {
    if (config_) return config_->forme();
    throw std::logic_error("no settings dialog model held by the window");
}
Form& FormesReglages::lptav() {
    if (lptav_) return lptav_->forme();
    throw std::logic_error("no port dialog model held by the window");
}
// Only "config" and "lptav" have a model; other names give null.
ModeleFenetre* FormesReglages::modele(std::string_view nom) const {
    return nom == "config" ? config_ : nom == "lptav" ? lptav_ : nullptr;
}

// Unknown names and a missing stock dialog raise StepError, a failing step, while config() and
// lptav() raise logic_error.
Form& FormesReglages::par_nom(std::string_view nom) {
    if (nom == "config") return config();
    if (nom == "BRUT") {
        if (!brut_) throw suite::StepError("the window has no stock dialog");
        return *brut_;
    }
    if (nom == "lptav") return lptav();
    if (nom == "PRES") return pres();
    throw suite::StepError("no form " + std::string(nom));
}

// The font-name property takes precedence over the control's type; text boxes and combos give
// their text, menus and the rest their caption.
std::string FormesReglages::lire_texte(const Champ& c) {
    Control& k = controle(c);
    if (c.prop == Prop::PoliceNom) return k.font().name;
    if (auto* t = dynamic_cast<TextBox*>(&k)) return t->text();
    if (auto* l = dynamic_cast<ComboBox*>(&k)) return l->text();
    if (auto* m = dynamic_cast<Menu*>(&k)) return m->caption();
    return k.caption();
}

double FormesReglages::lire_nombre(const Champ& c) { return nombre_de(controle(c), c.prop); }

// A Menu, like any other control without a text branch, gets set_caption.
void FormesReglages::ecrire_texte(const Champ& c, const std::string& v) {
    Control& k = controle(c);
    if (c.prop == Prop::PoliceNom) return k.set_font_name(v);
    if (auto* t = dynamic_cast<TextBox*>(&k)) return t->set_text(v);
    if (auto* l = dynamic_cast<ComboBox*>(&k)) return l->set_text(v);
    k.set_caption(v);
}

void FormesReglages::ecrire_nombre(const Champ& c, double v) {
    poser_nombre(controle(c), c.prop, v);
}

// Runs the control's click as a user would, so the handlers set on it fire.
void FormesReglages::cliquer(std::string_view form, std::string_view ctrl, int index) {
    par_nom(form).control(std::string(ctrl), index).user_click();
}

std::unique_ptr<Form> faire_brut() { return charger(modele_brut()); }

// Only makes sure the progress form exists; the two dialogs come from their ModeleFenetre objects.
void charger_fenetres_reglages(FormesReglages& formes) { formes.pres(); }

ModeleFenetre::ModeleFenetre(Genre genre, ServicesFenetre& fenetre)
    : genre_(genre), formes_(fenetre.formes()) {
    forme_ =
        charger(genre_ == Genre::config ? faire_config(fenetre, retour_) : faire_lptav(fenetre));
    place() = this;
}

ModeleFenetre::~ModeleFenetre() {
    // The slot is cleared only while it still points here, so a newer model of the same kind keeps
    // its place.
    if (place() == this) place() = nullptr;
}

// Returns a reference to formes_.config_ or formes_.lptav_, so assigning through it updates
// FormesReglages.
ModeleFenetre*& ModeleFenetre::place() {
    return genre_ == Genre::config ? formes_.config_ : formes_.lptav_;
}

RetourDialogue ModeleFenetre::montrer_modal() {
    // retour_ is reset before each showing, so only the continue button pressed during this
    // showing yields ok.
    retour_ = RetourDialogue::aucun;
    forme_->show_modal();
    return retour_;
}

RetourDialogue DialoguesFormes::montrer_modal(const std::string& form) {
    if (!formes_) throw suite::StepError("no settings windows");
    if (ModeleFenetre* m = formes_->modele(form)) return m->montrer_modal();
    // Forms with no model, such as BRUT and PRES, are shown but always answer aucun.
    formes_->par_nom(form).show_modal();
    return RetourDialogue::aucun;
}

void liberer_fenetres_reglages(FormesReglages& formes) {
    // Clears the posed stock and progress forms and drops the form built without a window; the
    // config and lptav slots are left to the destructors of their models.
    formes.poser_brut(nullptr);
    formes.poser_pres(nullptr);
    formes.pres_sans_fenetre_.reset();
}

}  // namespace ombrix::fenetres

namespace ombrix {

// The stand-in window holds forms of its own, with no model in them.
SansFenetre::SansFenetre() : formes_(std::make_unique<fenetres::FormesReglages>()) {}
SansFenetre::~SansFenetre() = default;
// Applies the stock through its own forms and job_.
void SansFenetre::appliquer_brut() { APPLIQUER_BRUT(*formes_, job_); }
void SansFenetre::touche_relachee(int16_t code, int16_t maj) { RAZ_TOUCHES(etat_, code, maj); }
double SansFenetre::saisie_valeur(const std::string& a, const std::string& b,
                                  const std::string& c) {
    return SAISIE_VALEUR(etat_, a, b, c);
}
// Progress goes through the same gauge code, with this object acting as the window.
void SansFenetre::progression(int32_t fait, int32_t total) {
    JAUGE_PROGRES(*this, etat_, fait, total);
}
void SansFenetre::fin_progression() { RAZ_JAUGE(*this, etat_); }

}  // namespace ombrix
