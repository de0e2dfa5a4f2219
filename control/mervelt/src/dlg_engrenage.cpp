/*
 * Runs the dialog for a gear outline that is either toothed or, with the ratchet box checked, a
 * ratchet. Its members come from the saved settings on construction and are saved on destruction,
 * and echanger moves them between the fields and the members through Liaisons. generer reads the
 * fields, bounds them in clamper, computes the information strings, and builds the outline with
 * construire_contour_engrenage. Only if that succeeds does it write the values back and redraw the
 * preview. Ok closes only after a successful generation, and the hidden Ilo button exports the
 * current outline to an .ilo file.
 */
#include "mervelt/dlg_engrenage.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "echange.hpp"
#include "mervelt/engrenage.hpp"
#include "mervelt/ilo.hpp"
#include "suite/forms/dialogs.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"

using namespace suite::forms;
using namespace mervelt::dialogue;

namespace {

// The preview area, left of the groups.
constexpr int kApercu = 420;
// Ratchet teeth the dialog draws at most (a hundred points or so each).
constexpr int32_t kCliquetsMax = 20000;
// Shown only from Ok, when construire_contour_engrenage refuses the outline.
constexpr const char* kRayonsImpossibles =
    "Les rayons ne peuvent pas être tracés entre ces diamètres : changez-les ou réduisez la "
    "proportion.";

// The saved settings, in reading and writing order.
std::vector<Reglage> Reglages(CDlgEngrenage& d) {
    return {{"Module", &d.Module},
            {"AnglePression", &d.AnglePression},
            {"NombreDents", &d.NombreDents},
            {"NombreDentsPignon", &d.NombreDentsPignon},
            {"LimiteNombreDents", &d.LimiteNombreDents},
            {"DiametreAlesage", &d.DiametreAlesage},
            {"DiametreInterieurRayons", &d.DiametreInterieurRayons},
            {"DiametreExterieurRayons", &d.DiametreExterieurRayons},
            {"NombreRayons", &d.NombreRayons},
            {"LargeurClavette", &d.LargeurClavette},
            {"EpaisseurClavette", &d.EpaisseurClavette},
            {"DiametreMoyeu", &d.DiametreMoyeu},
            {"ChkAngulaire", &d.ChkAngulaire},
            {"ProportionRayon", &d.ProportionRayon},
            {"DiametrePercageExterieur", &d.DiametrePercageExterieur},
            {"DiametrePercageInterieur", &d.DiametrePercageInterieur},
            {"ChkCliquet", &d.ChkCliquet},
            {"NombreCliquets", &d.NombreCliquets},
            {"DiametreInterieurCliquet", &d.DiametreInterieurCliquet},
            {"DiametreExterieurCliquet", &d.DiametreExterieurCliquet},
            {"AngleRetrait", &d.AngleRetrait}};
}

// Fields and the members they show; the field names are the members' names.
std::vector<Liaison> Liaisons(CDlgEngrenage& d) {
    // The entries flagged true are the two check boxes.
    return {{"ChkCliquet", &d.ChkCliquet, true},
            {"DiametreInterieurCliquet", &d.DiametreInterieurCliquet},
            {"DiametreExterieurCliquet", &d.DiametreExterieurCliquet},
            {"NombreCliquets", &d.NombreCliquets},
            {"AngleRetrait", &d.AngleRetrait},
            {"Module", &d.Module},
            {"AnglePression", &d.AnglePression},
            {"NombreDents", &d.NombreDents},
            {"LimiteNombreDents", &d.LimiteNombreDents},
            {"NombreDentsPignon", &d.NombreDentsPignon},
            {"DiametreMoyeu", &d.DiametreMoyeu},
            {"LargeurClavette", &d.LargeurClavette},
            {"DiametreAlesage", &d.DiametreAlesage},
            {"EpaisseurClavette", &d.EpaisseurClavette},
            {"ChkAngulaire", &d.ChkAngulaire, true},
            {"DiametreInterieurRayons", &d.DiametreInterieurRayons},
            {"DiametrePercageInterieur", &d.DiametrePercageInterieur},
            {"DiametreExterieurRayons", &d.DiametreExterieurRayons},
            {"DiametrePercageExterieur", &d.DiametrePercageExterieur},
            {"NombreRayons", &d.NombreRayons},
            {"ProportionRayon", &d.ProportionRayon}};
}

}  // namespace

// The fields are filled only in do_modal.
CDlgEngrenage::CDlgEngrenage() {
    lire_reglages(Reglages(*this));
    Construire();
}

CDlgEngrenage::~CDlgEngrenage() { ecrire_reglages(Reglages(*this)); }

void CDlgEngrenage::Construire() {
    // The square preview of side kApercu sits on the left, and the four groups stand in a column
    // from x = 450.
    m_Form = Fenetre("Engrenage", "Engrenage", 843, 611, kApercu, kApercu);
    Form& f = *m_Form;

    // One labelled field: caption on the left, field on the right.
    auto champ = [&](Control& groupe, const char* nom, const char* legende, int x, int y,
                     int larg = 90) {
        // The box starts 155 to the right of its caption, so x = 10 puts it at 165, and larg sets
        // its width.
        groupe.add<Label>(std::string("Legende") + nom).move(x, y + 3, 150, 18);
        groupe.form().control(std::string("Legende") + nom).set_caption(legende);
        groupe.add<TextBox>(nom).move(x + 155, y, larg, 22);
    };
    // The value label is named nom and is filled by mettre_a_jour_donnees. "1000 mm" is only its
    // text until the first write.
    auto info = [&](Control& groupe, const char* nom, const char* legende, int y) {
        groupe.add<Label>(std::string("Legende") + nom).move(10, y, 150, 18);
        groupe.form().control(std::string("Legende") + nom).set_caption(legende);
        groupe.add<Label>(nom).move(165, y, 150, 18);
        groupe.form().control(nom).set_caption("1000 mm");
    };

    const int x0 = 450;
    Frame& engrenage = f.add<Frame>("GroupeEngrenage");
    engrenage.set_caption("Engrenage");
    engrenage.move(x0, 6, 380, 215);
    engrenage.add<CheckBox>("ChkCliquet").move(10, 18, 150, 20);  // 254
    f.check("ChkCliquet").set_caption("A cliquet");
    // The inner and outer diameters share one caption. champ places the inner box, and the outer
    // box is added by hand at x = 300.
    champ(engrenage, "DiametreInterieurCliquet", "Diamètre int/ext", 10, 40, 70);  // 1000
    engrenage.add<TextBox>("DiametreExterieurCliquet").move(300, 40, 70, 22);      // 1022
    champ(engrenage, "NombreCliquets", "Nombre de cliquets", 10, 64);              // 1023
    champ(engrenage, "AngleRetrait", "Angle retrait", 10, 88);                     // 1024
    champ(engrenage, "Module", "Module", 10, 112);                                 // 1025
    champ(engrenage, "AnglePression", "Angle de pression", 10, 136);               // 1001
    champ(engrenage, "NombreDents", "Nombre de dents", 10, 160);                   // 1002
    engrenage.add<Label>("LegendeLimite").move(255, 163, 45, 18);
    f.label("LegendeLimite").set_caption("Limité à ");
    engrenage.add<TextBox>("LimiteNombreDents").move(300, 160, 70, 22);  // 1020
    // The longest caption: its field goes to the right-hand column.
    engrenage.add<Label>("LegendeNombreDentsPignon").move(10, 187, 285, 18);
    f.label("LegendeNombreDentsPignon").set_caption("Nombre de dents du second engrenage");
    engrenage.add<TextBox>("NombreDentsPignon").move(300, 184, 70, 22);  // 1003

    Frame& moyeu = f.add<Frame>("GroupeMoyeu");
    moyeu.set_caption("Moyeu et alésage");
    moyeu.move(x0, 225, 380, 120);
    champ(moyeu, "DiametreMoyeu", "Diamètre moyeu", 10, 18);          // 1013
    champ(moyeu, "LargeurClavette", "Largeur Clavette", 10, 42);      // 1011
    champ(moyeu, "DiametreAlesage", "Diamètre alésage", 10, 66);      // 1006
    champ(moyeu, "EpaisseurClavette", "Epaisseur Clavette", 10, 90);  // 1012

    Frame& rayons = f.add<Frame>("GroupeRayons");
    rayons.set_caption("Rayons");
    rayons.move(x0, 350, 380, 140);
    rayons.add<CheckBox>("ChkAngulaire").move(10, 18, 150, 20);  // 207
    f.check("ChkAngulaire").set_caption("Angulaire");
    champ(rayons, "DiametreInterieurRayons", "Diamètre intérieur", 10, 40, 60);  // 1008
    rayons.add<TextBox>("DiametrePercageInterieur").move(310, 40, 60, 22);       // 1021
    champ(rayons, "DiametreExterieurRayons", "Diamètre extérieur", 10, 64, 60);  // 1009
    rayons.add<TextBox>("DiametrePercageExterieur").move(310, 64, 60, 22);       // 1017
    rayons.add<Label>("LegendePercage").move(240, 20, 130, 18);
    f.label("LegendePercage").set_caption("Diamètre percage");
    champ(rayons, "NombreRayons", "Nombre", 10, 88);                // 1010
    champ(rayons, "ProportionRayon", "Proportion rayon", 10, 112);  // 1016

    Frame& infos = f.add<Frame>("GroupeInformations");
    infos.set_caption("Informations");
    infos.move(x0, 495, 380, 112);
    info(infos, "InfoDiametreExterieur", "Diamètre extérieur", 18);  // 1007
    info(infos, "InfoDiametrePrimitif", "Diamètre primitif", 38);    // 1014
    info(infos, "InfoDiametrePied", "Diamètre pied", 58);            // 1015
    info(infos, "InfoLargeurRayon", "Largeur rayon", 78);            // 1018
    info(infos, "InfoEntreAxes", "Entre axes", 98);                  // 1019

    f.add<CommandButton>("Appliquer").move(20, 460, 110, 28);  // 1004, the default button
    f.button("Appliquer").set_caption("Appliquer");
    f.add<CommandButton>("Ilo").move(140, 460, 80, 28);  // 1005, created hidden
    f.button("Ilo").set_caption("Ilo");
    f.button("Ilo").set_visible(false);
    f.add<CommandButton>("Ok").move(230, 460, 90, 28);  // 1
    f.button("Ok").set_caption("Ok");
    f.add<CommandButton>("Annuler").move(330, 460, 90, 28);  // 2
    f.button("Annuler").set_caption("Annuler");

    // Ilo is hidden, so its handler runs only if the button is made visible.
    f.button("Appliquer").on.click = [this] { generer(); };
    f.button("Ilo").on.click = [this] { exporter_ilo(); };
    f.button("Ok").on.click = [this] {
        // An outline that the spoke rule left unfinished is not handed to the host.
        if (!generer()) {
            suite::host().message_box(kRayonsImpossibles, suite::MsgButtons::Ok, {},
                                      suite::MsgIcon::Exclamation);
            return;
        }
        // The result is set only after success, so a refused outline leaves the dialog open with
        // its previous result.
        m_Resultat = IDOK;
        m_Form->hide();
    };
    f.button("Annuler").on.click = [this] {
        m_Resultat = IDCANCEL;
        m_Form->hide();
    };
    // Unlike ChkAngulaire, which has no handler and only counts at the next generation, toggling
    // the ratchet box regenerates at once. This also blanks or restores the information labels.
    f.check("ChkCliquet").on.click = [this] {
        if (m_Silence) return;
        mettre_a_jour_donnees(true);
        fixer_etats();
        generer();
    };
}

// Only a write fills the five information labels, from the strings generer last computed. A read
// returns before touching them.
void CDlgEngrenage::mettre_a_jour_donnees(bool lire) {
    Form& f = *m_Form;
    m_Silence = true;  // showing the members is not the user's click
    echanger(f, Liaisons(*this), lire);
    m_Silence = false;
    if (lire) return;
    f.label("InfoDiametreExterieur").set_caption(m_DiametreExterieur);
    f.label("InfoDiametrePrimitif").set_caption(m_DiametrePrimitif);
    f.label("InfoDiametrePied").set_caption(m_DiametrePied);
    f.label("InfoLargeurRayon").set_caption(m_LargeurRayon);
    f.label("InfoEntreAxes").set_caption(m_EntreAxes);
}

// The ratchet fields are enabled only with the box checked and the tooth fields only without it.
// The hub, keyway and spoke fields are left as they are.
void CDlgEngrenage::fixer_etats() {
    const bool cliquet = ChkCliquet != 0;
    for (const char* n :
         {"DiametreInterieurCliquet", "DiametreExterieurCliquet", "NombreCliquets", "AngleRetrait"})
        m_Form->control(n).set_enabled(cliquet);
    for (const char* n :
         {"Module", "AnglePression", "NombreDents", "LimiteNombreDents", "NombreDentsPignon"})
        m_Form->control(n).set_enabled(!cliquet);
}

// Order matters: the module and tooth count are bounded first, since the limit and the diameters
// below are bounded by them. Example: z = 20 and m = 2 give d = 40 and ds = 35 + 1.2 = 36.2. The
// bore is then at most 20, the hub at most 72.4, and each drilling diameter at most 36.2.
void CDlgEngrenage::clamper() {
    Module = borner(Module, 0.5, 100.0);
    AnglePression = borner(AnglePression, 0.0, 35.0);
    NombreDents = borner_entier(NombreDents, 3, 500);
    NombreDentsPignon = borner_entier(NombreDentsPignon, 3, 500);
    // The limit runs from 0 to the tooth count just bounded.
    LimiteNombreDents = borner_entier(LimiteNombreDents, 0, NombreDents);
    NombreRayons = borner_entier(NombreRayons, 0, 12);
    ProportionRayon = borner(ProportionRayon, 0.0, 99.0);
    const double m = Module, z = NombreDents;
    const double d = z * m, ds = (z - 2.5) * m + 0.6 * m;
    DiametreAlesage = borner(DiametreAlesage, 0, d / 2);
    LargeurClavette = borner(LargeurClavette, 0.0, 10.0);
    EpaisseurClavette = borner(EpaisseurClavette, 0.0, 10.0);
    DiametreMoyeu = borner(DiametreMoyeu, 0, 2 * ds);
    // Only negative values are cut here.
    DiametreInterieurRayons = borner(DiametreInterieurRayons, 0.0, 1e300);
    DiametreExterieurRayons = borner(DiametreExterieurRayons, 0.0, 1e300);
    DiametrePercageInterieur = borner(DiametrePercageInterieur, 0, ds);
    DiametrePercageExterieur = borner(DiametrePercageExterieur, 0, ds);
    // Ratchet teeth narrower on the tip circle than the finishing's 0.01 mm tolerance
    // cannot be drawn, and an undercut of more than one tooth pitch would cross the next
    // tooth; both also bound the ring's points, so a large count cannot stall the dialog.
    const double diametre = std::max(std::fabs(double(DiametreInterieurCliquet)),
                                     std::fabs(double(DiametreExterieurCliquet)));
    // Example: a larger diameter of 50 allows floor(π·50/0.01) = 15707 teeth. A diameter of 100
    // would allow 31415, which is then capped at kCliquetsMax, 20000. A diameter that is not a
    // number allows none.
    const double dessinables =
        std::isnan(diametre) ? 0 : std::floor(std::numbers::pi * diametre / 0.01);
    NombreCliquets =
        borner_entier(NombreCliquets, 0, int32_t(std::min<double>(kCliquetsMax, dessinables)));
    // Example: 24 teeth give a pitch of 15 degrees, so the angle stays within ±15. With no teeth
    // the angle is left as it was.
    if (NombreCliquets > 0) {
        const double pas = 360.0 / NombreCliquets;
        AngleRetrait = float(borner(AngleRetrait, -pas, pas));
    }
}

// Returns false only when construire_contour_engrenage does. By then the members are already
// bounded and the list and contour have been emptied.
bool CDlgEngrenage::generer() {
    mettre_a_jour_donnees(true);
    clamper();
    m_Liste.clear();
    m_Contour.Vider();
    const double m = Module, z = NombreDents;
    // In ratchet mode the tooth sizes are blanked. Otherwise, z = 20, m = 2 and a second gear of
    // 30 teeth give an outside diameter of 44, a pitch diameter of 40, a root diameter of 35 and a
    // centre distance of 50 mm.
    if (ChkCliquet) {
        m_DiametreExterieur.clear();
        m_DiametrePrimitif.clear();
        m_DiametrePied.clear();
        m_EntreAxes.clear();
    } else {
        m_DiametreExterieur = texte_mm((z + 2) * m);
        m_DiametrePrimitif = texte_mm(z * m);
        m_DiametrePied = texte_mm((z - 2.5) * m);
        m_EntreAxes = texte_mm((NombreDentsPignon * m + z * m) / 2);
    }
    // The spoke width is cleared each time and set only when the construction returns one.
    m_LargeurRayon.clear();

    ParametresEngrenage p;
    p.Module = Module;
    p.AnglePression = AnglePression;
    p.NombreDents = NombreDents;
    p.LimiteNombreDents = LimiteNombreDents;
    p.DiametreAlesage = DiametreAlesage;
    p.DiametreInterieurRayons = DiametreInterieurRayons;
    p.DiametreExterieurRayons = DiametreExterieurRayons;
    p.NombreRayons = NombreRayons;
    p.LargeurClavette = LargeurClavette;
    p.EpaisseurClavette = EpaisseurClavette;
    p.DiametreMoyeu = DiametreMoyeu;
    p.ChkAngulaire = ChkAngulaire;
    p.ProportionRayon = ProportionRayon;
    p.DiametrePercageExterieur = DiametrePercageExterieur;
    p.DiametrePercageInterieur = DiametrePercageInterieur;
    p.ChkCliquet = ChkCliquet;
    p.DiametreInterieurCliquet = DiametreInterieurCliquet;
    p.DiametreExterieurCliquet = DiametreExterieurCliquet;
    p.NombreCliquets = NombreCliquets;
    p.AngleRetrait = AngleRetrait;
    std::optional<double> largeur;
    // A spoke rule that stops the generation leaves the outline unfinished and the
    // fields and preview as they were.
    if (!construire_contour_engrenage(p, m_Liste, m_Contour, largeur)) return false;
    if (largeur) m_LargeurRayon = texte_mm(*largeur);
    // On success the bounded values and new information strings reach the fields here. After a
    // failure they remain unshown until the next successful run.
    mettre_a_jour_donnees(false);
    suite::step([&] { Apercu(m_Form->picture("Apercu"), m_Contour, kApercu, kApercu); });
    return true;
}

// A cancelled or empty choice does nothing, and ".ilo" is appended when the name has no extension.
// The export then takes m_Contour as the last generation left it, together with whether m_Liste is
// empty.
void CDlgEngrenage::exporter_ilo() {
    FileDialogRequest r;
    r.save = true;
    r.default_ext = "ilo";
    r.filter = "Fichiers ILO (*.ilo)|*.ilo|Tous les fichiers (*.*)|*.*||";
    r.flags = 0x2 | 0x4;  // ask before overwriting, no read-only box
    const auto choix = dialogs().file_dialog(r);
    if (!choix || choix->file_name.empty()) return;
    std::filesystem::path fichier = choix->file_name;
    if (!fichier.has_extension()) fichier += ".ilo";
    ::exporter_ilo(fichier, m_Contour, m_Liste.empty());
}

// The result stays IDCANCEL unless a successful Ok changes it. The members are shown before
// generer because generer begins by reading the fields back.
int CDlgEngrenage::do_modal() {
    m_Resultat = IDCANCEL;
    suite::step([&] {
        mettre_a_jour_donnees(false);
        fixer_etats();
        generer();
        m_Form->control("ChkCliquet").set_focus();
    });
    m_Form->show_modal();
    return m_Resultat;
}
