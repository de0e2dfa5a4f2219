// "Poursuivre": the dialog's boxes become the working values (mm and mm/min), bounded,
// after the Z travel was checked against the planned clearance; then "ok" and the save.
// A value that does not fit its working value stops the procedure where it is, before
// "ok", so that "SET" restores the backup.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "config_interne.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/axes.hpp"
#include "ombrix/brut.hpp"
#include "ombrix/config_dialogue.hpp"
#include "ombrix/demandes_config.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"

namespace ombrix::config {

using namespace suite::forms;

namespace {

double nombre(Form& f, int k) { return NUM(texte(f, "param", k)); }

// Rounds towards minus infinity, as a whole number.
int32_t entier(double v) { return suite::to_int32(std::floor(v)); }

std::string majuscules(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

float empreinte_actuelle(Form& f) {
    auto v = [&f](int k) { return coche(f, "OPT", k) ? -1.0f : 0.0f; };
    return float(reglages.COULEUR_SURFACE_USINEE + reglages.COULEUR_MARTYR +
                 reglages.COULEUR_FILAIRE_3D + reglages.COULEUR_BRUT_2D +
                 reglages.COULEUR_SURFACE_NON_USINEE + reglages.COULEUR_FILAIRE_2D) +
           v(41) + v(42) + v(43);
}

void controle_course_z(DialogueConfig& d) {
    Form& f = d.forme();
    if (!choisi(f, "opt_OM", 1) || d.travail().MODE_TOUR || d.travail().MODE_CUT3D) return;
    const double P = nombre(f, 51), D = nombre(f, 7), H = nombre(f, 14);
    const bool parabolique = coche(f, "OPT", 19);
    if (!(parabolique ? P <= D + H : P <= D)) return;
    const int32_t n = parabolique ? entier(D + H) + 5 : entier(D) + 15;
    f.text("param", 51).set_text(std::to_string(n));
    suite::host().message_box("Course Z+ trop faible en mode OP pour le dégagement prévu !" +
                                  reglages.SAUT_LIGNE + reglages.SAUT_LIGNE +
                                  "Ajustement de la course à " + format_decimales(nombre(f, 51)) +
                                  " mm.",
                              suite::MsgButtons::Ok, "Course Z+ et Z dégagement");
}

}  // namespace

void DialogueConfig::SET_COURSES_LIMITES() {
    Form& f = forme();
    const bool L = travail().MODE_TOUR != 0, C = travail().MODE_CUT3D != 0;
    // 1. Busy.
    f.set_mouse_pointer(MousePointer::Hourglass);
    suite::host().set_busy(true);
    // 2. The smoothing factor as the box's change handling keeps it.
    f.text("param", 61).set_text(format_decimales(reglages.FACTEUR_LISSAGE));
    // 3. The Z travel must hold the planned clearance with a floating origin.
    controle_course_z(*this);
    // 4. One of the two feed options at least.
    if (!coche(f, "OPT", 76) && !coche(f, "OPT", 75)) f.check("OPT", 75).set_checked(true);
    // 5. A magazine side that fits the changer.
    if (reglages.TYPE_CHARGEUR == 1 || reglages.TYPE_CHARGEUR == 2 || reglages.TYPE_CHARGEUR == 4) {
        if (!choisi(f, "pos_mag", 0) && !choisi(f, "pos_mag", 1) && !choisi(f, "pos_mag", 2) &&
            !choisi(f, "pos_mag", 3))
            choisir(f, "pos_mag", 0);
    } else if (reglages.TYPE_CHARGEUR == 3) {
        if (!choisi(f, "pos_mag", 4) && !choisi(f, "pos_mag", 5) && !choisi(f, "pos_mag", 6) &&
            !choisi(f, "pos_mag", 7))
            choisir(f, "pos_mag", 4);
    }
    // 6 to 10.
    changer_vues(fenetre(), [&f](ChoixVues& c) { c.MODE_VUE = coche(f, "OPT", 39) ? -1 : 0; });
    CALCUL_FACTEURS_AXES(fenetre().formes(), travail());
    if (coche(f, "OPT", 43)) f.check("OPT", 42).set_checked(false);
    demandes::choix_config(demandes::ChoixConfig::compteurs_actifs, coche(f, "OPT", 6) ? -1 : 0);
    if (choisi(f, "opt_fin", 1) && L) choisir(f, "opt_fin", 3);
    if (coche(f, "Opt_INV_xyz")) f.check("OPT", 5).set_checked(false);
    // 11. The display lists are rebuilt when a colour or the kinematics changed.
    if (empreinte_actuelle(f) != reglages.EMPREINTE_AFFICHAGE)
        fenetre().demander(Demande::listes_a_refaire);
    // 12.1.
    f.text("param", 59).set_text(majuscules(texte(f, "param", 59)));
    // 12.2 to 12.8: the boxes' lengths, travels and feeds into the record, bounded.
    demandes::appliquer_config(fenetre().formes(), travail());
    // 13.
    BORNER_VITESSE();
    fenetre().appliquer_brut();
    // 14. A very low clearance is worth a word.
    if (reglages.Z_DEGAGEMENT <= 1.2f && !L && !C)
        suite::host().message_box("Z DEG très faible !!! (" +
                                  suite::format_mask(reglages.Z_DEGAGEMENT, "0.0") + "mm)");
    // 15.
    modele_.repondre(RetourDialogue::ok);
    f.set_mouse_pointer(MousePointer::Arrow);
    suite::host().set_busy(false);
    ENREGISTRER_SI_PERMIS(fenetre());
}

}  // namespace ombrix::config
