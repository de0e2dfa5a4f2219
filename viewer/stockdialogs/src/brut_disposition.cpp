// The stock dialog's layout refresh: boxes from the stored values, then what is shown,
// editable, italic and captioned for the job and the machine configuration. Each
// statement stands alone: one that fails is skipped.
#include "brut_interne.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/voisins.hpp"
#include "ombrix/unites.hpp"
#include "suite/numbers.hpp"

#include <initializer_list>

namespace ombrix {

using namespace suite::forms;
using namespace brut_detail;

namespace {

constexpr Color kGrisClair = rgb(192, 192, 192), kJaune = rgb(255, 255, 0),
                kFondSombre = rgb(48, 48, 48);

void montrer(Form& f, const char* nom, int i, bool v) {
    suite::step([&] { f.control(nom, i).set_visible(v); });
}
void activer(Form& f, const char* nom, int i, bool v) {
    suite::step([&] { f.control(nom, i).set_enabled(v); });
}
void italique(Form& f, const char* nom, int i, bool v) {
    suite::step([&] { f.control(nom, i).set_font_italic(v); });
}
void boite(Form& f, int k, double mm) {
    suite::step([&] { f.text("param", k).set_text(FORMAT_COTE(mm)); });
}

// A value box and the length it shows; sens_y: a Y length shown in the job's Y direction.
struct Boite {
    int k;
    const float* mm;
    bool sens_y = false;
};
// Each value is read as its box is filled: a box's Change may move the values after it.
void boites(Form& f, std::initializer_list<Boite> liste) {
    for (const Boite& b : liste)
        boite(f, b.k, b.sens_y ? suite::to_single(double(reglages.SENS_Y) * *b.mm) : *b.mm);
}

// Step 8: every value box from its value, in this order.
void remplir_boites(Form& f, const Travail& job) {
    boites(f, {{1, &job.ETENDUE_X},
               {0, &job.ETENDUE_Y},
               {2, &job.ETENDUE_Z},
               {3, &reglages.BRUT_P3},
               {4, &reglages.BRUT_P4, true},
               {6, &reglages.MARTYR_Z},
               {29, &reglages.BRUT_P29},
               {18, &reglages.BRUT_P18},
               {10, &reglages.BRUT_P10},
               {9, &reglages.BRUT_P9}});
    suite::step([&] {
        f.text("param", 21)
            .set_text(
                FORMAT_COTE(f.option("opt_etau", 0).value() ? reglages.MARTYR_Z : reglages.ETAU_Z));
    });
    boites(f, {{22, &job.ETENDUE_Z},
               {7, &reglages.BRUT_P7},
               {12, &reglages.BRUT_P12},
               {8, &reglages.BRUT_P8},
               {5, &reglages.BRUT_P5},
               {24, &reglages.BRUT_P24},
               {28, &reglages.BRUT_P28},
               {32, &reglages.BRUT_P32},
               {14, &reglages.BRUT_P14},
               {13, &reglages.BRUT_P13, true},
               {11, &job.DEC_OP_X},
               {15, &job.DEC_OP_Y},
               {16, &reglages.HAUTEUR_AXE_A},
               {17, &reglages.BRUT_P17},
               {19, &reglages.BRUT_P19}});
    suite::step([&] { f.check("OPT_BERCEAU").set_checked(reglages.BRUT_BERCEAU != 0); });
    boites(f, {{25, &reglages.OFFSET_CAMERA_X},
               {20, &reglages.OFFSET_CAMERA_Y},
               {27, &reglages.OFFSET_CUTTER_X},
               {26, &reglages.OFFSET_CUTTER_Y},
               {30, &reglages.BRUT_P30},
               {31, &reglages.BRUT_P31},
               {34, &reglages.BRUT_P34},
               {33, &reglages.BRUT_P33}});
    suite::step([&] { f.label("zjauge").set_caption(FORMAT_COTE(reglages.BRUT_P24)); });
}

// Step 10: which boxes and captions show, by kind of job and origin.
void visibilites(Form& f, bool L, bool C, bool M) {
    const bool ni_tour_ni_cut = !L && !C;
    for (auto [nom, i] : {std::pair{"Label3", 0},
                          {"Label3", 3},
                          {"Label3", 4},
                          {"Label3", 5},
                          {"Label3", 6},
                          {"Label3", 7},
                          {"etic", 3},
                          {"ima_opom", -1}})
        montrer(f, nom, i, ni_tour_ni_cut);
    for (int k : {2, 6, 9, 10, 11, 12, 15, 20, 25, 26, 27, 30, 31, 33, 34})
        montrer(f, "param", k, ni_tour_ni_cut);
    montrer(f, "zjauge", -1, ni_tour_ni_cut && !M);
    montrer(f, "Label3", 1, !L && !M);
    montrer(f, "Label3", 2, !C);
    montrer(f, "param", 3, !C);
    montrer(f, "param", 4, !C);
    montrer(f, "Label3", 9, ni_tour_ni_cut);
    montrer(f, "param", 18, ni_tour_ni_cut);
    montrer(f, "param", 29, ni_tour_ni_cut);
    for (int k : {0, 1}) montrer(f, "param", k, !L);
    montrer(f, "opt_etau", 1, !L);
    montrer(f, "param", 23, !M);
    montrer(f, "param", 24, !M);
    for (int k : {5, 7, 8}) montrer(f, "param", k, false);
    montrer(f, "trf", 3, false);
    suite::step([&] { f.label("Label3", 1).set_caption(TXT(2517)); });
}

// Steps 11 and 12: italics, and grey or yellow text read back from them.
void italiques(Form& f, bool L, bool R, bool P) {
    italique(f, "param", 3, R);
    italique(f, "param", 4, R || P);
    italique(f, "Label3", 2, R && !P);
    italique(f, "Label3", 9, !R && !P);
    italique(f, "param", 29, !R && !L);
    italique(f, "param", 18, !R && !L && !P);
    // Light text on a dark box: yellow or light grey on the white of an ordinary box
    // cannot be read.
    for (int k : {29, 3, 18, 4}) {
        suite::step([&] {
            TextBox& b = f.text("param", k);
            b.set_fore_color(b.font().italic ? kGrisClair : kJaune);
            b.set_back_color(kFondSombre);
        });
    }
}

// Steps 13 to 15: the enabled states, the origin boxes following param(3); the captions of
// the clamping options.
void activations(Form& f, bool L, bool C, bool M) {
    // 13: enabled states, the origin boxes following param(3).
    activer(f, "param", 3, !M);
    bool p3 = !M;
    suite::step([&] { p3 = f.text("param", 3).enabled(); });
    for (auto [nom, i] : {std::pair{"param", 4},
                          {"param", 29},
                          {"param", 18},
                          {"Label3", 2},
                          {"Label3", 9},
                          {"vc", -1}})
        activer(f, nom, i, p3);
    for (auto [nom, i] : {std::pair{"param", 9}, {"param", 10}, {"Label3", 3}})
        activer(f, nom, i, p3 && !L);
    for (auto [nom, i] : {std::pair{"opt_etau", 1}, {"param", 12}, {"Label3", 7}})
        activer(f, nom, i, !L);
    for (auto [nom, i] : {std::pair{"param", 5}, {"param", 8}, {"Label3", 1}})
        activer(f, nom, i, true);
    activer(f, "param", 7, false);
    activer(f, "trf", 3, false);

    // 14: captions of the clamping options; on lathe jobs the plate option reads as the
    // origin row.
    suite::step([&] { f.option("opt_etau", 1).set_caption(TXT(C ? 3348 : 2690)); });
    suite::step([&] { f.option("opt_etau", 0).set_caption(TXT(C ? 3349 : 2698)); });
    if (L)
        suite::step([&] { f.option("opt_etau", 0).set_caption(f.label("Label3", 2).caption()); });

    // 15.
    suite::step([&] { f.text("param", 17).set_enabled(f.check("OPT_BERCEAU").checked()); });
}

}  // namespace

void DialogueBrut::ENEB() {
    Form& f = forme();
    Travail& job = job_;
    const bool L = job.MODE_TOUR != 0, C = job.MODE_CUT3D != 0, M = reglages.MODE_MACHINE != 0,
               R = job.MODE_REVOL != 0, P = reglages.MODE_PLAT != 0;

    // 1, 2, 3: saving of the driver file, the kinematics list, the buttons.
    activer(f, "OPT_SAVE_AUTO", -1, !controles::config_opt(fenetre().formes(), 34));
    suite::step([&] {
        int i = suite::to_int16(controles::valeur(fenetre().formes(), "lptav", "TYP_C"));
        if (i < 0) throw suite::StepError("no kinematics type");
        f.combo("TYP_C").set_list_index(i);
    });
    suite::step([&] { f.button("quitter").set_left(213); });
    montrer(f, "annuler", -1, true);

    // 4: the clearance-point row sits higher on lathe jobs.
    suite::step([&] {
        Label& l = f.label("Label3", 8);
        if (L) {
            l.set_caption(TXT(2866) + (M ? " PDD/Oprg" : " PDD/OM"));
            l.set_top(120);
        } else {
            l.set_top(279);
            l.set_caption(TXT(2866) + (M ? " PDD/OP" : " PDD/OM"));
        }
    });
    suite::step([&] { f.text("param", 14).set_top(f.label("Label3", 8).top() - 3); });
    suite::step([&] { f.text("param", 13).set_top(f.label("Label3", 8).top() - 3); });

    // 5, 6, 7.
    montrer(f, "Ligne3", -1, !L);
    suite::step([&] { f.label("etic", 0).set_caption(legende_axe(reglages.NOM_AXE_X, "X")); });
    suite::step([&] { f.label("etic", 1).set_caption(legende_axe(reglages.NOM_AXE_Y, "Y")); });
    suite::step([&] { f.set_caption(TXT(2298)); });
    suite::step([this] { AFFICHER_MARTYR(); });
    suite::step([&] { f.check("OPT_REVOL").set_checked(R); });
    montrer(f, "bticono", 5, L);

    remplir_boites(f, job);

    // 9: of BOLD only the font weights last; step 13 decides the enabled states again.
    suite::step([this] { BOLD(); });
    visibilites(f, L, C, M);
    italiques(f, L, R, P);
    activations(f, L, C, M);
}

}  // namespace ombrix
