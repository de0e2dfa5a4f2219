// The axis table: number of axes, resolutions, speeds, the 4th and 5th axis kinds, and
// the buttons that copy X to the other axes and fill the speeds from step frequencies.
#include <algorithm>

#include "lpt_interne.hpp"
#include "ombrix/demandes_reglages.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/voisins.hpp"
#include "ombrix/unites.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

using namespace lpt;

namespace {

// Returns -1 when reading the list fails, since i keeps its start value.
int entree(Form& f, const char* liste) {
    int i = -1;
    suite::step([&] { i = f.combo(liste).list_index(); });
    return i;
}

// A counts as linear at the odd indexes 1, 3 and 5; C only at index 3. Because -1 % 2 is -1, an
// unreadable A list counts as rotary.
bool a_lineaire(Form& f) { return entree(f, "LST_A") % 2 == 1; }
bool c_lineaire(Form& f) { return entree(f, "LST_C") == 3; }

// Index -1 is how this file names a control that is not an array member.
void couleur(Form& f, const char* n, int i, uint32_t c) {
    suite::step([&] { f.control(n, i).set_fore_color(c); });
}

}  // namespace

// The A part runs only for indexes 0 to 5; an even index means rotary. The A label eticHA shows
// only for a rotary A with at least 4 axes. a_rotatif is requested as -1 for rotary and 0 for
// linear.
void DialogueLpt::COULEURS_LST_A_C() {
    Form& f = forme();
    int a = entree(f, "LST_A");
    if (a >= 0 && a <= 5) {
        bool rot = a % 2 == 0;
        if (rot)
            suite::step([&] { f.control("eticHA").set_visible(reglages.NB_AXES >= 4); });
        else
            suite::step([&] { f.control("eticHA").set_visible(false); });
        uint32_t c = rot ? couleurs_lpt::Rotatif : couleurs_lpt::Lineaire;
        for (const char* n : {"LST_A", "eticHA", "Etiquette2"}) couleur(f, n, -1, c);
        couleur(f, "param", 5, c);
        couleur(f, "param", 3, c);
        couleur(f, "in_inv", 13, c);
        demandes::choix_lpt(demandes::ChoixLpt::a_rotatif, rot ? -1 : 0);
    }
    // The C part always runs. Every index other than 3, including an unreadable -1, is taken as
    // rotary. eticHc then shows only with at least 5 axes.
    int k = entree(f, "LST_C");
    bool lin = k == 3;
    if (lin)
        suite::step([&] { f.control("eticHc").set_visible(false); });
    else
        suite::step([&] { f.control("eticHc").set_visible(reglages.NB_AXES >= 5); });
    uint32_t c = lin ? couleurs_lpt::Lineaire : couleurs_lpt::Rotatif;
    for (const char* n : {"LST_C", "TYP_C", "eticHc", "Label3"}) couleur(f, n, -1, c);
    couleur(f, "param", 8, c);
    couleur(f, "param", 10, c);
    couleur(f, "in_inv", 14, c);
}

namespace lpt {

void reaction_nombre_axes(DialogueLpt& d) {
    Form& f = d.forme();
    suite::step([&] {
        int i = f.combo("l_nax").list_index();
        if (i >= 0) demandes::choix_lpt(demandes::ChoixLpt::nombre_axes, i + 2);
    });
    suite::step([&] { demandes::second_z(f.check("OPT_2Z").checked()); });
    auto voir = [&](const char* n, int i, bool v) {
        suite::step([&] { f.control(n, i).set_visible(v); });
    };
    bool z = reglages.NB_AXES > 2 || d.travail().MODE_TOUR != 0;
    voir("param", 12, z);
    voir("param", 0, z);
    voir("Etiquette5", -1, z);
    voir("in_inv", 5, z);
    voir("freq", 2, z);
    voir("OPT_2Z", -1, reglages.NB_AXES > 4);
    bool a = reglages.NB_AXES > 3;
    voir("param", 3, a);
    voir("LST_A", -1, a);
    voir("Etiquette2", -1, a);
    voir("param", 5, a);
    voir("in_inv", 13, a);
    voir("freq", 3, a);
    // The A label is for a rotary A only, as in COULEURS_LST_A_C.
    voir("eticHA", -1, a && entree(f, "LST_A") % 2 == 0);
    bool c = reglages.NB_AXES > 4;
    for (const char* n : {"LST_C", "TYP_C", "Label3"}) voir(n, -1, c);
    voir("param", 8, c);
    voir("param", 10, c);
    voir("in_inv", 14, c);
    voir("freq", 4, c);
    voir("eticHc", -1, reglages.NB_AXES >= 5 && entree(f, "LST_C") != 3);
}

// The cell's text is passed in turn to the steps-per-turn, axis-speed and all-axes speed requests.
// The ramp scale is redone only for cells 0, 1, 2, 3, 7, 11 and 12.
void reaction_param(DialogueLpt& d, int i) {
    Form& f = d.forme();
    std::string t;
    suite::step([&] { t = f.text("param", i).text(); });
    suite::step([&] { demandes::pas_par_tour(i, t); });
    suite::step([&] { demandes::vitesse_maxi_axe(i, t); });
    suite::step([&] {
        demandes::vitesse_maxi_des_axes(a_lineaire(f), c_lineaire(f), d.travail().MODE_TOUR != 0);
    });
    if (i == 0 || i == 1 || i == 2 || i == 3 || i == 7 || i == 11 || i == 12)
        suite::step([&d] { d.ECHELLE_RAMPE(); });
}

namespace {

// The X resolution (mmpas) goes to cells 11 and 12, and to 3 or 8 only when A or C is linear. The
// X speed (cell 2) goes to 1 and 0, and to 5 or 10 for a linear A or C. Rotary axes keep their
// values.
void copier_x(Form& f) {
    auto poser = [&](int i, const std::string& v) {
        suite::step([&] { f.text("param", i).set_text(v); });
    };
    std::string x, vx;
    suite::step([&] { x = f.text("mmpas").text(); });
    suite::step([&] { vx = f.text("param", 2).text(); });
    poser(11, x);
    poser(12, x);
    if (a_lineaire(f)) {
        poser(3, x);
        poser(5, vx);
    }
    poser(1, vx);
    poser(0, vx);
    if (c_lineaire(f)) {
        poser(8, x);
        poser(10, vx);
    }
}

// F is capped at Fmax when Fmax is set; v = F × 60 × FACTEUR_REF. With F=1000, Fmax=800 and
// FACTEUR_REF=0.005, v is 800 × 60 × 0.005 = 240 for X. Y, Z and linear A and C divide v by their
// factors; rotary A and C get Fr as a whole number. A NaN F also fails the F > 0 test.
void vitesses_maxi(DialogueLpt& d) {
    Form& f = d.forme();
    const FrequencesVmaxi q = d.FREQUENCES_VMAXI;
    if (!(q.F > 0)) return;  // no known step frequency: the speeds stay as typed
    float fq = q.Fmax > 0 && q.F > q.Fmax ? q.Fmax : q.F;
    double v = double(fq) * 60.0 * reglages.FACTEUR_REF;
    auto poser = [&](int i, auto calcul) {
        suite::step([&] { f.text("param", i).set_text(calcul()); });
    };
    poser(2, [&] { return FORMAT_VITESSE(v); });
    poser(1, [&] { return FORMAT_VITESSE(DIVISER(float(v), reglages.FACTEUR_Y)); });
    poser(0, [&] { return FORMAT_VITESSE(DIVISER(float(v), reglages.FACTEUR_Z)); });
    poser(5, [&] {
        return a_lineaire(f) ? FORMAT_VITESSE(DIVISER(float(v), reglages.FACTEUR_A))
                             : suite::number_text(suite::to_int32(q.Fr));
    });
    poser(10, [&] {
        return c_lineaire(f) ? FORMAT_VITESSE(DIVISER(float(v), reglages.FACTEUR_C))
                             : suite::number_text(suite::to_int32(q.Fr));
    });
}

}  // namespace

// The handlers capture d and f by reference, which is why the dialog must stay where it was made.
// Only l_nax keeps the handler it had, run first. The LST_A and LST_C handlers are replaced.
void installer_axes(DialogueLpt& d) {
    Form& f = d.forme();
    // The settings record's reactions stay first; the table's own follow.
    auto nax = f.combo("l_nax").on.click;
    f.combo("l_nax").on.click = [nax, &d] {
        if (nax) suite::step(nax);
        reaction_nombre_axes(d);
    };
    f.combo("LST_A").on.click = [&d] {
        suite::step([&d] { d.COULEURS_LST_A_C(); });
        suite::step([&d] { reaction_param(d, 5); });
        suite::step([&d] { reaction_nombre_axes(d); });
    };
    f.combo("LST_C").on.click = [&f, &d] {
        suite::step([&] {
            demandes::choix_lpt(demandes::ChoixLpt::c_rotatif,
                                f.combo("LST_C").list_index() != 3 ? -1 : 0);
        });
        suite::step([&d] { d.COULEURS_LST_A_C(); });
        suite::step([&d] { reaction_param(d, 10); });
        suite::step([&d] { reaction_nombre_axes(d); });
    };
    f.text("mmpas").on.change = [&f, &d] {
        suite::step([&] { demandes::facteur_ref(f.text("mmpas").text()); });
        suite::step([&d] { d.ECHELLE_RAMPE(); });
    };
    f.array("param").on.change = [&d](int i) { reaction_param(d, i); };
    f.array("cop").on.click = [&f, &d](int i) {
        // Of the "cop" buttons only 0 (copy X) and 2 (speeds from frequencies) do anything.
        if (i == 0) copier_x(f);
        if (i == 2) vitesses_maxi(d);
    };
    auto tout_choisir = [](TextBox& t) { t.select_all(); };
    f.text("mmpas").on.got_focus = [&f, tout_choisir] { tout_choisir(f.text("mmpas")); };
    f.array("param").on.got_focus = [&f, tout_choisir](int i) {
        suite::step([&] { tout_choisir(f.text("param", i)); });
    };
}

}  // namespace lpt
}  // namespace ombrix
