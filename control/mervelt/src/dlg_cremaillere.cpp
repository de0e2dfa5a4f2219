/*
 * Draws the outline of a gear rack and runs the dialog that sets its dimensions.
 * couronne_cremaillere walks the tooth profile from left to right, one pitch per tooth with a
 * fillet arc at each root, then closes the outline along a base line below the teeth.
 * construire_contour_cremaillere turns that point list into a finished path. CDlgCremaillere loads
 * its members from the saved settings when it is built and saves them when it is destroyed.
 * generer reads the fields into those members, bounds them, rebuilds m_Liste and m_Contour, writes
 * the bounded values back and redraws the preview.
 */
#include "mervelt/dlg_cremaillere.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "echange.hpp"
#include "mervelt/engrenage.hpp"
#include "suite/guard.hpp"

using namespace suite::forms;
using namespace mervelt::dialogue;

namespace {

constexpr double Pi = std::numbers::pi;
// Every angle in this file is given in degrees and goes through this conversion.
double Radians(double degres) { return degres * Pi / 180; }

// Points on the circle of radius r about (cx, cy) from `debut` degrees by 1 degree while
// at most `fin`.
void Arc(CListeVecteurs& l, double cx, double cy, double r, double debut, double fin) {
    // Steps one degree at a time and includes both ends. Example: debut 200 and fin 270 give 71
    // points. The cap of 361 points keeps a span of more than a turn from going on, and the
    // negated test also stops at once when fin is not a number.
    for (int k = 0; k <= 360; ++k) {
        const double a = debut + k;
        if (!(a <= fin)) break;
        l.emplace_back(cx + r * std::cos(Radians(a)), cy + r * std::sin(Radians(a)));
    }
}

}  // namespace

double decalage_conge(double m, double alpha) {
    const double a = Radians(alpha);
    const double rho = 0.38 * m, yc = -0.87 * m;
    // Distance to the reference flank: the line through the origin along (sin a, -cos a).
    for (int64_t k = 0; k <= 10'000'000; ++k) {
        const double s = double(k) * 0.01;
        const double x = Pi * m / 4 - s;
        // The flank's normal is (cos a, sin a), so the absolute value of x·cos a + yc·sin a is the
        // centre's distance to the flank.
        if (std::fabs(-x * std::cos(a) - yc * std::sin(a)) <= rho) return s;
    }
    return 0;
}

void couronne_cremaillere(const ParametresCremaillere& p, CListeVecteurs& l) {
    l.clear();
    const double m = p.Module, alpha = p.AnglePression, a = Radians(alpha);
    // tl is the tip flat: the half pitch less the tan a run of both flanks over height m. Example:
    // m = 1 and alpha = 20 give 1.5708 - 0.7279 = 0.8429.
    const double pas = Pi * m, h = Pi * m / 2, tl = h - 2 * m * std::tan(a);
    const double rho = 0.38 * m, yc = -0.87 * m, pied = -1.25 * m;
    const double s = decalage_conge(m, alpha);
    const double gL = p.CreRetraitGauche, gR = p.CreRetraitDroite;

    if (!p.CreChkAssGauche) {
        l.emplace_back(-gL, 0);
        l.emplace_back(0, 0);
        Arc(l, Pi * m / 4 - s, yc, rho, alpha + 180, 270);
    }
    // With left assembly the first tooth starts at x = 0, on the root in the middle of a space.
    // Otherwise it starts a quarter pitch right, where the fillet added above reaches the root.
    double x0 = p.CreChkAssGauche ? 0 : Pi * m / 4;
    for (int32_t n = 0; n < p.CreNombreDents; ++n) {
        // One pitch from the middle of a space to the middle of the next.
        l.emplace_back(x0, pied);
        l.emplace_back(x0 + s, pied);
        // Each tooth goes along the root flat to the fillet's foot, up the fillet to the flank
        // angle 360 - alpha, straight to the tip flat centred at x0 + h, then down the mirrored
        // fillet into the next space.
        Arc(l, x0 + s, yc, rho, 270, 360 - alpha);
        l.emplace_back(x0 + h - tl / 2, m);
        l.emplace_back(x0 + h + tl / 2, m);
        Arc(l, x0 + pas - s, yc, rho, alpha + 180, 270);
        x0 += pas;
    }
    double xe = x0;
    // Without right assembly the last flank climbs back to height 0 and the retrait extends it.
    // With assembly the outline ends on the root in the middle of a space.
    if (!p.CreChkAssDroite) {
        Arc(l, x0 + s, yc, rho, 270, 360 - alpha);
        l.emplace_back(x0 + Pi * m / 4, 0);
        l.emplace_back(x0 + Pi * m / 4 + gR, 0);
        xe = x0 + Pi * m / 4 + gR;
    } else {
        l.emplace_back(x0, pied);
    }
    // Example: a thickness of 20 and m = 2 put the base at -22.
    const double fond = -m - p.CreEpaisseur;
    l.emplace_back(xe, fond);
    // The last point repeats the first: (-gL, 0), or with left assembly (0, pied), which is the
    // loop's first point.
    if (!p.CreChkAssGauche) {
        l.emplace_back(-gL, fond);
        l.emplace_back(-gL, 0);
    } else {
        l.emplace_back(0, fond);
        l.emplace_back(0, pied);
    }
}

// liste keeps the raw points, and contour receives a finished copy of them.
void construire_contour_cremaillere(const ParametresCremaillere& p, CListeVecteurs& liste,
                                    CChemin& contour) {
    contour.Vider();
    couronne_cremaillere(p, liste);
    copier_liste(liste, contour);
    finir_contour(contour);
}

// ---------------------------------------------------------------- the dialog

namespace {

// The preview size, passed both to Fenetre and to each Apercu redraw.
constexpr int kApercuLargeur = 420, kApercuHauteur = 120;

// The constructor reads these and the destructor writes them, so the saved values are whatever the
// members last held, including the bounds generer applied.
std::vector<Reglage> Reglages(CDlgCremaillere& d) {
    return {{"Module", &d.Module},
            {"AnglePression", &d.AnglePression},
            {"CreNombreDents", &d.CreNombreDents},
            {"CreRetraitGauche", &d.CreRetraitGauche},
            {"CreRetraitDroite", &d.CreRetraitDroite},
            {"CreEpaisseur", &d.CreEpaisseur},
            {"CreChkAssGauche", &d.CreChkAssGauche},
            {"CreChkAssDroite", &d.CreChkAssDroite}};
}

// The two entries flagged true are the check boxes.
std::vector<Liaison> Liaisons(CDlgCremaillere& d) {
    return {{"Module", &d.Module},
            {"AnglePression", &d.AnglePression},
            {"CreNombreDents", &d.CreNombreDents},
            {"CreChkAssGauche", &d.CreChkAssGauche, true},
            {"CreRetraitGauche", &d.CreRetraitGauche},
            {"CreChkAssDroite", &d.CreChkAssDroite, true},
            {"CreRetraitDroite", &d.CreRetraitDroite},
            {"CreEpaisseur", &d.CreEpaisseur}};
}

}  // namespace

// The fields get the members' values only when do_modal shows them.
CDlgCremaillere::CDlgCremaillere() {
    lire_reglages(Reglages(*this));
    Construire();
}

CDlgCremaillere::~CDlgCremaillere() { ecrire_reglages(Reglages(*this)); }

void CDlgCremaillere::Construire() {
    m_Form = Fenetre("Cremaillere", "Crémaillère", 744, 338, kApercuLargeur, kApercuHauteur);
    Form& f = *m_Form;

    // The text box is named nom, which is the name Liaisons and fixer_etats find it by. Its
    // caption label is named "Legende" + nom.
    auto champ = [&](Control& groupe, const char* nom, const char* legende, int y) {
        const std::string l = std::string("Legende") + nom;
        groupe.add<Label>(l).move(10, y + 3, 130, 18);
        f.label(l).set_caption(legende);
        groupe.add<TextBox>(nom).move(150, y, 90, 22);
    };
    Frame& cre = f.add<Frame>("GroupeCremaillere");
    cre.set_caption("Crémaillère");
    cre.move(450, 6, 280, 100);
    champ(cre, "Module", "Module", 20);                    // 1025
    champ(cre, "AnglePression", "Angle de pression", 45);  // 1001
    champ(cre, "CreNombreDents", "Nombre de dents", 70);   // 1002

    Frame& retraits = f.add<Frame>("GroupeRetraits");
    retraits.set_caption("Retraits");
    retraits.move(450, 112, 280, 160);
    retraits.add<CheckBox>("CreChkAssGauche").move(10, 18, 200, 20);  // 255
    f.check("CreChkAssGauche").set_caption("Assemblage à gauche");
    champ(retraits, "CreRetraitGauche", "Retrait à gauche", 40);      // 1026
    retraits.add<CheckBox>("CreChkAssDroite").move(10, 68, 200, 20);  // 256
    f.check("CreChkAssDroite").set_caption("Assemblage à droite");
    champ(retraits, "CreRetraitDroite", "Retrait à droite", 90);  // 1027
    champ(retraits, "CreEpaisseur", "Epaisseur", 125);            // 1028

    f.add<CommandButton>("Appliquer").move(20, 160, 110, 28);  // 1004, the default button
    f.button("Appliquer").set_caption("Appliquer");
    f.add<CommandButton>("Ok").move(230, 160, 90, 28);  // 1
    f.button("Ok").set_caption("Ok");
    f.add<CommandButton>("Annuler").move(330, 160, 90, 28);  // 2
    f.button("Annuler").set_caption("Annuler");

    // Apply only regenerates. Ok regenerates and then closes with IDOK, while Cancel closes
    // without reading the fields.
    f.button("Appliquer").on.click = [this] { generer(); };
    f.button("Ok").on.click = [this] {
        generer();
        m_Resultat = IDOK;
        m_Form->hide();
    };
    f.button("Annuler").on.click = [this] {
        m_Resultat = IDCANCEL;
        m_Form->hide();
    };
    // Toggling either box reads all the fields and updates which retrait can be edited, but does
    // not regenerate.
    for (const char* c : {"CreChkAssGauche", "CreChkAssDroite"}) {
        f.check(c).on.click = [this] {
            if (m_Silence) return;
            mettre_a_jour_donnees(true);
            fixer_etats();
        };
    }
}

// With lire true the fields are copied into the members; with false the members are copied into
// the fields.
void CDlgCremaillere::mettre_a_jour_donnees(bool lire) {
    m_Silence = true;  // showing the members is not the user's click
    echanger(*m_Form, Liaisons(*this), lire);
    m_Silence = false;
}

// The outline uses a retrait only on a side without assembly, so its field is enabled only then.
void CDlgCremaillere::fixer_etats() {
    m_Form->control("CreRetraitGauche").set_enabled(CreChkAssGauche == 0);
    m_Form->control("CreRetraitDroite").set_enabled(CreChkAssDroite == 0);
}

void CDlgCremaillere::generer() {
    mettre_a_jour_donnees(true);
    // Bounds are applied before building: one to 500 teeth, a module of 0.5 to 100, and an angle
    // of 0 to 35 degrees.
    Module = borner(Module, 0.5, 100.0);
    AnglePression = borner(AnglePression, 0.0, 35.0);
    CreNombreDents = borner_entier(CreNombreDents, 1, 500);
    CreRetraitGauche = borner(CreRetraitGauche, 0.0, 500.0);
    CreRetraitDroite = borner(CreRetraitDroite, 0.0, 500.0);
    // The thickness has no range, but a saved value that is not a number would make an
    // outline of no numbers: the default takes its place.
    if (!std::isfinite(CreEpaisseur)) CreEpaisseur = 20.0;
    ParametresCremaillere p;
    p.Module = Module;
    p.AnglePression = AnglePression;
    p.CreNombreDents = CreNombreDents;
    p.CreRetraitGauche = CreRetraitGauche;
    p.CreRetraitDroite = CreRetraitDroite;
    p.CreEpaisseur = CreEpaisseur;
    p.CreChkAssGauche = CreChkAssGauche;
    p.CreChkAssDroite = CreChkAssDroite;
    construire_contour_cremaillere(p, m_Liste, m_Contour);
    // The fields are written back so that they show the bounded values.
    mettre_a_jour_donnees(false);
    suite::step(
        [&] { Apercu(m_Form->picture("Apercu"), m_Contour, kApercuLargeur, kApercuHauteur); });
}

// The result stays IDCANCEL unless Ok is clicked. The members are shown before generer because
// generer begins by reading the fields back.
int CDlgCremaillere::do_modal() {
    m_Resultat = IDCANCEL;
    suite::step([&] {
        mettre_a_jour_donnees(false);
        fixer_etats();
        generer();
        m_Form->control("Module").set_focus();
    });
    m_Form->show_modal();
    return m_Resultat;
}
