// The stock dialog's controls beyond the settings it holds, its loading, activation, the
// two buttons, the close request, the clearance timer and the kinematics list.
#include <memory>

#include "brut_interne.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/brut.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

using namespace suite::forms;
using namespace brut_detail;

namespace brut_detail {

// For example, with a FACTEUR_UNITE of 25.4, a box reading "2" gives 50.8f. mm_de in the entry
// code computes the same thing from a text.
float valeur_boite(Form& f, int k) {
    return suite::to_single(NUM(f.text("param", k).text()) * reglages.FACTEUR_UNITE);
}

// DEMARRAGE is true from the main window's loading to the end of its start-up steps,
// which is when the window becomes ready.
bool fenetre_prete(ServicesFenetre& fenetre) { return fenetre.etat().DEMARRAGE == 0; }

}  // namespace brut_detail

namespace {

// tic's colours: red on yellow text when clearance is short, white with green or black text when
// it is not.
constexpr Color kRouge = rgb(255, 0, 0), kJaune = rgb(255, 255, 0), kBlanc = rgb(255, 255, 255),
                kVert = rgb(0, 128, 0), kNoir = rgb(0, 0, 0);
// The grid's centred alignment (centre of the cell, both ways).
constexpr int16_t kCentre = 4;
// The list holds exactly these eight items in this order, so a list index from 0 to 7 names the
// same item in both this list and the port dialog's TYP_C, which gets the index copied.
const char* const kTypesCinematique[8] = {"CN = XYZ(AC) / XY / X1Y1X2Y2",
                                          "1 : B(>C), axe A",
                                          "2 : B(>C),axe C(>A)",
                                          "3 : 2ber  A / B(>C)",
                                          "4 : TWIST B(>A) / C",
                                          "5 : pièce A, axe C",
                                          "6 : TWIST A / C",
                                          "7 : butée C"};

// A control that already exists under this name and index is returned as it stands, without being
// moved. The dynamic_cast to a reference throws std::bad_cast if it is of another type. Only newly
// added controls get the given place.
template <class T>
T& ajouter(Form& f, const std::string& nom, int i, double l, double t, double w, double h) {
    if (Control* c = f.find(nom, i)) return dynamic_cast<T&>(*c);
    auto& c = f.add<T>(nom, i);
    c.move(l, t, w, h);
    return c;
}

// The controls the settings record does not hold, at their places in pixels.
void ajouter_controles(Form& f) {
    // Children are placed in pixels, while the form's own size is given in twips, hence the
    // multiplication: 640 by 472 pixels.
    f.set_scale_mode(ScaleMode::Pixels);
    f.set_width(640 * kTwipsPerPixel);
    f.set_height(472 * kTwipsPerPixel);
    f.border_style = 3;
    // One labelled row: the Label3 index, its caption, its top, and the "param" boxes in the X and
    // Y columns. A y of -1 means the row has no Y box.
    struct Rangee {
        int label;
        const char* legende;
        double top;
        int x;
        int y;
    };
    // Labels 7, 3, 1, 2, 0 and 4 get localised captions later in charger. The clearance row (label
    // 8, top 279) is listed out of order; it sits below the laser row, between Ligne2 and Ligne3.
    const Rangee rangees[] = {
        {2, "Décalage des origines Machine/Pièce  (OM/OP)", 40, 3, 4},
        {9, "Jauge OM/OP AXE A :", 64, 29, 18},
        {3, "Décalage des origines Machine/Pièce  (OM/OP)", 88, 10, 9},
        {7, "Largeur de l'étau", 112, 12, -1},
        {0, "BRUT (L x l x H)", 136, 1, 0},
        {1, "Position du palpeur / OM", 160, 8, 5},
        {8, "Point de dégagement", 279, 14, 13},
        {4, "Décalage origine pièce (OP/DEC OP)", 184, 11, 15},
        {5, "OFFSET TOOL / CAMERA", 208, 25, 20},
        {6, "OFFSET TOOL / CUTTER", 232, 27, 26},
        {10, "OFFSET TOOL / LASER", 256, 30, 31},
    };
    // Boxes stand 3 px above their label's top. The X column at 266 and the Y column at 342 line
    // up with the etic headings placed below.
    for (const Rangee& r : rangees) {
        ajouter<Label>(f, "Label3", r.label, 8, r.top, 250, 17).set_caption(r.legende);
        f.text("param", r.x).move(266, r.top - 3, 70, 20);
        if (r.y >= 0) f.text("param", r.y).move(342, r.top - 3, 70, 20);
    }
    f.text("param", 34).move(418, 37, 50, 20);
    f.text("param", 33).move(474, 37, 50, 20);
    f.text("param", 2).move(418, 133, 70, 20);
    f.text("param", 6).move(530, 40, 70, 20);
    // Column at 530: box 21 goes to 64, 22 to 88, 23 to 112 and 24 to 136, under box 6 at 40.
    for (int k : {21, 22, 23, 24}) f.text("param", k).move(530, 40 + 24 * (k - 20), 70, 20);
    f.text("param", 16).move(530, 184, 70, 20);
    f.text("param", 17).move(530, 208, 70, 20);
    f.text("param", 19).move(530, 232, 70, 20);
    f.text("param", 7).move(418, 157, 50, 20);
    f.text("param", 28).move(530, 256, 70, 20);
    f.text("param", 32).move(474, 253, 50, 20);
    // The column headings stand between the current-value line and the rule under it.
    ajouter<Label>(f, "etic", 0, 266, 14, 70, 15).set_caption("X");
    ajouter<Label>(f, "etic", 1, 342, 14, 70, 15).set_caption("Y");
    ajouter<Label>(f, "etic", 3, 418, 14, 70, 15).set_caption("Z");
    ajouter<Label>(f, "etic", 4, 474, 236, 50, 17).set_caption("focale");
    // The placeholder caption is replaced by TXT(2715) in charger.
    ajouter<Label>(f, "vc", -1, 8, 0, 400, 14)
        .set_caption("Valeur courante : X=10.00 Y=10.00 Z=10.00");
    ajouter<Label>(f, "zjauge", -1, 606, 136, 40, 17).set_caption("0.00");
    ajouter<Label>(f, "PARAM0", -1, 8, 305, 250, 17);
    // Both warning images start hidden; tic shows them or makes them blink.
    auto& danger_deg = ajouter<Image>(f, "DANGER_DEG", -1, 262, 302, 20, 20);
    danger_deg.set_visible(false);
    auto& danger_omop = ajouter<Image>(f, "DANGER_OMOP", -1, 604, 112, 20, 20);
    danger_omop.set_visible(false);
    ajouter<PictureBox>(f, "ima_opom", -1, 418, 280, 120, 80);
    ajouter<PictureBox>(f, "Picture2", -1, 0, 0, 1, 1).set_visible(false);
    // The three "= Z" buttons land at tops 136, 160 and 184.
    for (int k = 3; k <= 5; ++k)
        ajouter<CommandButton>(f, "trf", k, 600, 64 + 24 * k, 30, 20).set_caption("= Z");
    ajouter<CommandButton>(f, "bticono", 5, 600, 4, 32, 32);
    // Row 0 is the heading row and rows 1 to 16 are the gauges, filled in charger. The grid is
    // shown only on lathe jobs, by activer.
    auto& grille = ajouter<FlexGrid>(f, "GRILL", -1, 8, 116, 340, 240);
    grille.set_rows(17);
    grille.set_cols(3);
    grille.set_visible(false);
    ajouter<TextBox>(f, "TT", -1, 356, 116, 100, 20);
    ajouter<LineControl>(f, "Ligne1", -1, 0, 0, 0, 0).set_points(8, 30, 630, 30);
    // Between the laser row's boxes (253 to 273) and the clearance row's (from 276).
    ajouter<LineControl>(f, "Ligne2", -1, 0, 0, 0, 0).set_points(8, 275, 630, 275);
    ajouter<LineControl>(f, "Ligne3", -1, 0, 0, 0, 0).set_points(8, 296, 630, 296);
    // The timer stays off until activation and is switched off again on deactivate, so tic runs
    // only while the dialog is active.
    auto& tim = ajouter<Timer>(f, "tim", -1, 0, 0, 0, 0);
    tim.set_interval(300);
    tim.set_enabled(false);
    f.control("cadre_etau").move(8, 326, 400, 50);
    f.option("opt_etau", 0).move(4, 4, 300, 20);
    f.option("opt_etau", 1).move(4, 26, 300, 20);
    for (auto [nom, legende] : {std::pair{"OPT_REVOL", "Brut cylindre"},
                                {"OPT_BERCEAU", "Berceau D"},
                                {"OPT_CONSIGNE", "Consigne des DEC OP"},
                                {"OPT_SAVE_AUTO", "Enregistrer automatiquement le pilote CN"},
                                {"OPT_AUTO_Z", "Transférer Zmax --> Zcourse après palpage"},
                                {"OPT_X", "X"},
                                {"OPT_Y", "Y"}})
        f.check(nom).set_caption(legende);
    // Below the origin picture, clear of it; the buttons under everything else.
    f.check("OPT_REVOL").move(418, 366, 110, 20);
    f.check("OPT_BERCEAU").move(530, 366, 100, 20);
    f.check("OPT_CONSIGNE").move(418, 388, 210, 20);
    f.check("OPT_AUTO_Z").move(8, 382, 400, 20);
    f.check("OPT_SAVE_AUTO").move(8, 404, 400, 20);
    f.check("OPT_X").move(540, 300, 40, 20);
    f.check("OPT_Y").move(584, 300, 40, 20);
    f.combo("TYP_C").move(418, 412, 210, 21);
    f.button("quitter").move(213, 440, 100, 25);
    f.button("annuler").move(321, 440, 100, 25);
}

// Loading: steps that run once, while the dialog is made.
void charger(Form& f) {
    // Runs after ajouter_controles, so the controls it addresses already exist. The TXT captions
    // overwrite the French ones set there, and label 2 gets the same text as label 3 plus a
    // trailing space.
    suite::step([&] { f.grid("GRILL").set_top(116); });
    suite::step([&] { f.text("param", 28).set_tool_tip("Z OM/Table LASER ou Z caméra"); });
    suite::step([&] { f.text("param", 32).set_tool_tip("Focale LASER"); });
    suite::step([&] { f.set_caption(TXT(2067)); });
    suite::step([&] { f.label("vc").set_caption(TXT(2715)); });
    suite::step([&] { f.label("Label3", 7).set_caption(TXT(2321)); });
    suite::step([&] { f.label("Label3", 3).set_caption(TXT(2098)); });
    suite::step([&] { f.label("Label3", 1).set_caption(TXT(2518)); });
    suite::step([&] { f.label("Label3", 2).set_caption(TXT(2098) + " "); });
    suite::step([&] { f.label("Label3", 0).set_caption(TXT(1985)); });
    suite::step([&] { f.label("Label3", 4).set_caption(TXT(3114)); });
    suite::step([&] { f.button("annuler").set_caption(TXT(12)); });
    suite::step([&] { f.button("quitter").set_caption(TXT(998)); });
    suite::step([&] {
        FlexGrid& g = f.grid("GRILL");
        g.set_row(0);
        g.set_col_width(0, 3100);
        g.set_col_width(1, 1100);
        g.set_col_width(2, 1100);
        for (int c : {1, 2}) {
            g.set_col_alignment(c, kCentre);
            g.set_fixed_alignment(c, kCentre);
        }
        // Column 0 of rows 1 to 16 gets "T1" to "T16", each row 310 high; row 0 stays for the
        // headings written in activer.
        g.set_col(0);
        for (int i = 1; i <= 16; ++i) {
            g.set_row(i);
            g.set_text("T" + std::to_string(i));
            g.set_row_height(i, 310);
        }
    });
    suite::step([&] {
        ComboBox& l = f.combo("TYP_C");
        // Cleared first so that loading again does not add the eight items twice.
        l.clear();
        for (const char* t : kTypesCinematique) l.add_item(t);
        l.set_list_index(0);
    });
}

// The tool-gauge grid is as tall as the rows below its top: on lathe jobs it and its
// editor stand in a column of their own right of the rows, and the window widens for it.
void placer_grille(Form& f, const Travail& job) {
    // Wide and tall enough for its three columns and seventeen rows without scrolling.
    constexpr double kGauche = 640, kLargeur = 384, kHauteur = 364;
    // Lathe example: 640 + 384 + 8 gives 1032 px wide and 116 + 364 + 40 gives 520 px tall. Other
    // jobs get back the 640 by 472 of ajouter_controles, and the grid keeps its place because it
    // is hidden.
    const bool tour = job.MODE_TOUR != 0;
    f.set_width((tour ? kGauche + kLargeur + 8 : 640) * kTwipsPerPixel);
    f.set_height((tour ? 116 + kHauteur + 40 : 472) * kTwipsPerPixel);
    if (!tour) return;
    f.grid("GRILL").move(kGauche, 116, kLargeur, kHauteur);
    f.text("TT").move(kGauche, 90, 100, 20);
}

// Runs on every activation. It clears any answer marked before, enables the clearance timer, and
// reads the axis names from reglages each time, so the check captions and grid headings follow
// renamed axes.
void activer(DialogueBrut& d) {
    Form& f = d.forme();
    const Travail& job = d.travail();
    suite::step([&] { d.ENEB(); });
    suite::step([&] { f.timer("tim").set_enabled(true); });
    d.etat().retour = RetourDialogue::aucun;
    suite::step(
        [&] { f.check("OPT_AUTO_Z").set_visible(!job.MODE_TOUR && !reglages.MODE_MACHINE); });
    suite::step([&] { f.check("OPT_X").set_caption(legende_axe(reglages.NOM_AXE_X, "X")); });
    suite::step([&] { f.check("OPT_Y").set_caption(legende_axe(reglages.NOM_AXE_Y, "Y")); });
    suite::step([&] { f.grid("GRILL").set_visible(job.MODE_TOUR != 0); });
    suite::step(
        [&] { f.text("TT").set_visible(job.MODE_TOUR != 0); });  // the grid's editor goes with it
    suite::step([&] { placer_grille(f, job); });
    suite::step([&] { f.grid("GRILL").set_text_matrix(0, 0, "Jauges OUTILs"); });
    suite::step([&] {
        f.grid("GRILL").set_text_matrix(0, 1, "DEC " + legende_axe(reglages.NOM_AXE_X, "X"));
    });
    suite::step([&] {
        f.grid("GRILL").set_text_matrix(0, 2, "DEC " + legende_axe(reglages.NOM_AXE_Y, "Y"));
    });
    if (job.MODE_TOUR) {
        suite::step([&] {
            FlexGrid& g = f.grid("GRILL");
            g.set_col(0);
            for (int i = 1; i <= 16; ++i) g.set_row(i);
        });
    }
}

// Hides without writing any setting; the answer is "none".
void annuler(DialogueBrut& d) {
    suite::step([&] { d.forme().hide(); });
    d.etat().retour = RetourDialogue::aucun;
}

// Clearance warnings, every 300 ms while the dialog is active.
void tic(Form& f) {
    // Example for the first warning: BRUT_P24 = 100, CONFIG_P16 = 20, box 21 = 30 and box 22 = 40
    // leave 10, which is below a z of 15, so PARAM0 turns red. The image's visibility flips on
    // each tick, making it blink every 300 ms. In machine mode neither warning ever shows.
    const double z = reglages.Z_DEGAGEMENT;
    suite::step([&] { f.label("PARAM0").set_caption("Z deg = " + format_decimales(z)); });
    suite::step([&] {
        double h21 = valeur_boite(f, 21), h22 = valeur_boite(f, 22);
        Label& p0 = f.label("PARAM0");
        Image& danger = f.image("DANGER_DEG");
        if (!reglages.MODE_MACHINE &&
            double(reglages.BRUT_P24) - (double(reglages.CONFIG_P16) + h21 + h22) < z) {
            p0.set_back_color(kRouge);
            p0.set_fore_color(kJaune);
            danger.set_visible(!danger.visible());
        } else {
            p0.set_back_color(kBlanc);
            p0.set_fore_color(kVert);
            danger.set_visible(false);
        }
    });
    suite::step([&] {
        double h23 = valeur_boite(f, 23);
        TextBox& b = f.text("param", 23);
        Image& danger = f.image("DANGER_OMOP");
        // Box 23 itself turns red when it is lower than CONFIG_P16 plus the clearance height.
        if (!reglages.MODE_MACHINE && h23 < double(reglages.CONFIG_P16) + z) {
            b.set_back_color(kRouge);
            b.set_fore_color(kJaune);
            danger.set_visible(!danger.visible());
        } else {
            b.set_back_color(kBlanc);
            b.set_fore_color(kNoir);
            danger.set_visible(false);
        }
    });
}

// The kinematics list follows into the port dialog's list, whose own reaction records it.
void type_cinematique_choisi(DialogueBrut& d) {
    Form& f = d.forme();
    suite::step([&] {
        int i = f.combo("TYP_C").list_index();
        d.fenetre().formes().lptav().combo("TYP_C").set_list_index(i);
    });
}

}  // namespace

// Order matters here. MODE_REVOL is written before the cradle request reads it, and the cradle is
// requested only for non-cylinder stock. The three extents are set before LIRE_BRUT, and the pilot
// file is written and saved before the clearance is recomputed. Boxes 33 and 34 are never read;
// their settings are zeroed instead.
void DialogueBrut::VALIDER_BRUT() {
    Form& f = forme();
    Travail& job = job_;
    suite::step([&] { AFFICHER_BRUT(fenetre().formes(), fenetre(), false); });
    suite::step([&] {
        FlexGrid& g = f.grid("GRILL");
        for (int i = 1; i <= 16; ++i) g.set_row(i);
    });
    suite::step([&] { job.MODE_REVOL = vrai(f.check("OPT_REVOL").checked()); });
    suite::step([&] { demandes::boite_brut(16, valeur_boite(f, 16)); });
    suite::step([&] {
        demandes::berceau(int16_t(vrai(f.check("OPT_BERCEAU").checked() && !job.MODE_REVOL)));
    });
    suite::step([&] { demandes::boite_brut(17, valeur_boite(f, 17)); });
    suite::step([&] { demandes::boite_brut(19, valeur_boite(f, 19)); });
    suite::step([&] { job.ETENDUE_X = valeur_boite(f, 1); });
    suite::step([&] { job.ETENDUE_Y = valeur_boite(f, 0); });
    suite::step([&] { job.ETENDUE_Z = valeur_boite(f, 2); });
    suite::step([&] { LIRE_BRUT(fenetre().formes(), job); });
    suite::step([&] { demandes::boite_brut(14, valeur_boite(f, 14)); });
    suite::step([&] { demandes::boite_brut(13, valeur_boite(f, 13)); });
    suite::step([&] { job.DEC_OP_X = valeur_boite(f, 11); });
    suite::step([&] { job.DEC_OP_Y = valeur_boite(f, 15); });
    suite::step([&] { demandes::boite_brut(25, valeur_boite(f, 25)); });
    suite::step([&] { demandes::boite_brut(20, valeur_boite(f, 20)); });
    suite::step([&] { demandes::boite_brut(27, valeur_boite(f, 27)); });
    suite::step([&] { demandes::boite_brut(26, valeur_boite(f, 26)); });
    suite::step([&] { demandes::boite_brut(30, valeur_boite(f, 30)); });
    suite::step([&] { demandes::boite_brut(31, valeur_boite(f, 31)); });
    demandes::brut_p33_p34_nuls();
    suite::step([&] { demandes::boite_brut(7, valeur_boite(f, 7)); });
    suite::step([&] { demandes::boite_brut(28, valeur_boite(f, 28)); });
    suite::step([&] { demandes::boite_brut(32, valeur_boite(f, 32)); });
    suite::step([&] { APPLIQUER_BRUT(fenetre().formes(), job); });
    suite::step([&] { demandes::boite_brut(12, valeur_boite(f, 12)); });
    // In machine mode the origin is reset only after box 12 has been sent.
    if (reglages.MODE_MACHINE) demandes::origine_a_zero();
    suite::step([&] { demandes::boite_brut(8, valeur_boite(f, 8)); });
    suite::step([&] { demandes::boite_brut(5, valeur_boite(f, 5)); });
    suite::step([this] { ECRIRE_PILOTE_PRM(fenetre()); });
    suite::step([this] { ENREGISTRER_SI_PERMIS(fenetre()); });
    suite::step([&] { CALCUL_Z_DEGAGEMENT(fenetre().formes(), job); });
    // An ok_relire marked earlier survives; any other answer becomes plain ok.
    if (etat_.retour != RetourDialogue::ok_relire) etat_.retour = RetourDialogue::ok;
    suite::step([&] { f.hide(); });
}

// Controls are created before charger captions them, and the concern handlers are installed last
// so they find every control. The form is registered with the settings record only when fully
// built.
DialogueBrut::DialogueBrut(ServicesFenetre& fenetre)
    : forme_(fenetres::faire_brut()), fenetre_(fenetre), job_(fenetre.travail()) {
    Form& f = *forme_;
    ajouter_controles(f);
    charger(f);
    f.on.activate = [this] { activer(*this); };
    f.on.deactivate = [&f] { suite::step([&] { f.timer("tim").set_enabled(false); }); };
    f.on.paint = [] {};
    // Closing the window is always cancelled and turned into validation, so the title-bar close
    // saves and hides the dialog instead of unloading it.
    f.on.query_unload = [this](int16_t& cancel, int16_t) {
        cancel = 1;
        VALIDER_BRUT();
    };
    f.button("quitter").on.click = [this] { VALIDER_BRUT(); };
    f.button("annuler").on.click = [this] { annuler(*this); };
    f.timer("tim").on.timer = [&f] { tic(f); };
    f.combo("TYP_C").on.click = [this] { type_cinematique_choisi(*this); };
    // Merely focusing the kinematics list makes the answer ok_relire.
    f.combo("TYP_C").on.got_focus = [this] { etat_.retour = RetourDialogue::ok_relire; };
    installer_bridage(*this);
    installer_saisie(*this);
    installer_grille(*this);
    fenetre.formes().poser_brut(&f);
}

// The settings record forgets the form before it goes.
DialogueBrut::~DialogueBrut() {
    // The registration is cleared only if it still points at this form, so a newer stock dialog's
    // registration is kept.
    if (fenetre_.formes().brut() == forme_.get()) fenetre_.formes().poser_brut(nullptr);
}

// show_modal blocks until the form hides. The answer is whatever the handlers set meanwhile,
// "none" if none did.
RetourDialogue DialogueBrut::montrer_modal() {
    etat_.retour = RetourDialogue::aucun;
    forme_->show_modal();
    return etat_.retour;
}

// brut_ is checked before the name, so without a stock dialog every form name throws, not just
// "BRUT".
RetourDialogue DialoguesAvecBrut::montrer_modal(const std::string& form) {
    if (!brut_) throw suite::StepError("no stock dialog");
    if (form != "BRUT") return DialoguesFormes::montrer_modal(form);
    return brut_->montrer_modal();
}

void DialoguesAvecBrut::eneb() {
    if (!brut_) throw suite::StepError("no stock dialog");
    brut_->ENEB();
}

// True only when OPT_2Z is checked in lptav and l_nax equals 3.
bool axe_z2(controles::Source& c) {
    return controles::coche(c, "lptav", "OPT_2Z") && controles::valeur(c, "lptav", "l_nax") == 3;
}

}  // namespace ombrix
