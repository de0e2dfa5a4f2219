// The command interpreter: the words that the queue drain hands over, and the three
// dialog words that show a settings window between a backup and a restore.
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "ombrix/brut.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/surveillance.hpp"
#include "ombrix/voisins.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_champs.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/textfile.hpp"

namespace ombrix {

using lignes_reglages::Champs;
using lignes_reglages::ctl;
using lignes_reglages::Prop;

namespace {

// The backup taken before a dialog. When SYSTEM\PARLO.BAK cannot be written, the
// record's image stays in memory and the restore reads that instead: an older backup
// left on disk must never be taken for this one.
struct Sauvegarde {
    bool ecrite = false;
    std::vector<std::string> image;
};

Sauvegarde sauvegarder(ServicesFenetre& f) {
    Sauvegarde s;
    suite::step([&] { s.image = image_reglages(f); });
    suite::step([&] { s.ecrite = ecrire_lignes_reglages(chemin_sauvegarde(), s.image); });
    return s;
}

void restaurer(ServicesFenetre& f, const Sauvegarde& s) {
    if (s.ecrite)
        LIRE_REGLAGES(f, chemin_sauvegarde(), false);
    else if (!s.image.empty())
        lire_reglages_image(f, s.image);
}

// Words that a drain took off the queue while a dialog was open go back on it, in their
// order, for the drain that is running the dialog word to work them off.
void rendre_differes(EtatFenetre& e) {
    std::vector<std::string> mots;
    mots.swap(e.MOTS_DIFFERES);
    for (const std::string& m : mots) suite::step([&] { ENVOYER_COMMANDE(e, m); });
}

// Shows a window modally, the settings of `s` being those it was opened on, and returns its
// answer (none when it could not be shown); while it is open the queue drain leaves the
// queue alone.
RetourDialogue montrer(ServicesFenetre& f, EtatFenetre& e, const std::string& form,
                       const Sauvegarde& s) {
    bool avant = e.DIALOGUE_MODAL_EN_COURS;
    e.DIALOGUE_MODAL_EN_COURS = true;
    if (!avant) e.REGLAGES_AVANT_DIALOGUE = s.image;
    RetourDialogue retour = RetourDialogue::aucun;
    suite::step([&] { retour = f.dialogues().montrer_modal(form); });
    e.DIALOGUE_MODAL_EN_COURS = avant;
    if (!avant) {
        e.REGLAGES_AVANT_DIALOGUE.clear();
        rendre_differes(e);
    }
    return retour;
}

bool jauge_au_reload(ServicesFenetre& f) {
    return controles::config_opt(f.formes(), 71) && reglages.A_ROTATIF != 0;
}

std::string cote(double v) { return format_cote(v); }
std::string vitesse(int32_t v) { return suite::number_text(v); }

void commande_lpt(ServicesFenetre& f, EtatFenetre& e, bool& garder) {
    int32_t v = 0;
    suite::step([&] { v = suite::to_int32(reglages.VITESSE_CONSIGNE); });
    e.DIALOGUE_OUVERT = -1;
    Sauvegarde s = sauvegarder(f);
    if (montrer(f, e, "lptav", s) != RetourDialogue::ok) restaurer(f, s);
    suite::step([&] {
        if (v > reglages.VITESSE_MAXI) v = suite::to_int32(reglages.VITESSE_MAXI);
    });
    reglages.VITESSE_CONSIGNE = float(v);
    reglages.VITESSE_COURANTE = v;
    suite::step([&] { f.vue_tour(true); });
    suite::step([&] { RAFRAICHIR_VARIP(f); });
    suite::step([&] { f.redessiner(); });
    suite::step([&] { f.dimensionner_pres(); });
    reglages.INDIC_INACTIF = reglages.ETAT_INTERFACE == 0 ? -1 : 0;
    garder = true;
    e.VUE_ACTIVE = -1;
}

// The settings dialog's view buttons: the one that is down says the main window's mode.
constexpr const char* kBoutonsVue[] = {"BT_v3D", "SSiso", "bt_bout_2d", "bt3diso"};

std::string bouton_vue_bas(Champs& formes) {
    for (const char* b : kBoutonsVue)
        if (controles::coche(formes, "config", b)) return b;
    return {};
}

void commande_set(ServicesFenetre& f, EtatFenetre& e, std::string& reponse, bool& garder) {
    int32_t mode_avant = reglages.MODE_MACHINE;
    Champs& formes = f.formes();
    e.DIALOGUE_OUVERT = -1;
    Sauvegarde s = sauvegarder(f);
    const std::string vue_avant = bouton_vue_bas(formes);
    REMPLIR_CONFIG(f);
    e.REDESSIN_CONFIG = 0;
    if (montrer(f, e, "config", s) != RetourDialogue::ok) {
        restaurer(f, s);
        // A view button pressed in the dialog is given back too: the button that was down
        // goes down again, which runs its action (the view it shows).
        if (!vue_avant.empty() && bouton_vue_bas(formes) != vue_avant)
            suite::step([&] {
                for (const char* b : kBoutonsVue)
                    if (b != vue_avant) formes.ecrire_nombre(ctl("config", b), 0);
                formes.ecrire_nombre(ctl("config", vue_avant), -1);
            });
    }
    suite::step([&] { f.calcul_centrage(false); });
    suite::step([&] { AFFICHER_BRUT(formes, f, true); });
    if (e.REDESSIN_CONFIG != 0) suite::step([&] { f.redessiner(); });
    e.DIALOGUE_OUVERT = 0;
    suite::step([&] { RAZ_JAUGE(f, e); });
    suite::step([&] { PASSER_EVENEMENTS(f.etat_rendu()); });
    garder = true;
    if (reglages.MODE_MACHINE != mode_avant) reponse = "SET+:";
    suite::step([&] { f.dimensionner_pres(); });
    suite::step([&] { RAFRAICHIR_VARIP(f); });
    e.VUE_ACTIVE = -1;
    suite::step([&] { f.rendu_3d(); });
    // The steps above take the 2D pictures' scales and places afresh, which leaves them
    // blank: they are drawn again now, not at some later word. Their scales were fitted
    // before the layout, to the sizes the pictures had then: they are fitted again to the
    // sizes the layout gave them.
    if (f.etat_rendu().choix.MODES_VUES.deux_d()) {
        suite::step([&] { f.calcul_centrage(false); });
        suite::step([&] { f.dess_4d(true); });
    }
}

}  // namespace

void GERER_BRUT(ServicesFenetre& f, EtatFenetre& e) {
    e.BRUT_EN_COURS = -1;
    Travail& job = f.travail();
    float dec_x = job.DEC_X, dec_y = job.DEC_Y, z_deg = reglages.Z_DEGAGEMENT;
    // The stock dialog measures in pixels, as the main window's layout does.
    Champs& formes = f.formes();
    suite::step([&] { formes.ecrire_nombre(ctl("BRUT", "", -1, Prop::ModeEchelle), 3); });
    Sauvegarde s = sauvegarder(f);
    suite::step([&] { f.dialogues().eneb(); });
    const RetourDialogue retour = montrer(f, e, "BRUT", s);
    suite::step([&] { CALCUL_Z_PIECE(formes, job); });
    if (retour == RetourDialogue::aucun) restaurer(f, s);
    if (retour == RetourDialogue::ok_relire) {
        suite::step([&] { f.reload_upa(jauge_au_reload(f)); });
    }
    if (retour == RetourDialogue::ok && reglages.Z_DEGAGEMENT != z_deg) {
        suite::step([&] { f.ouvrir_usinage(true); });
        job.DEC_X = dec_x;
        job.DEC_Y = dec_y;
    }
    suite::step([&] { f.demander(Demande::redessin); });
    suite::step([&] { f.redessiner(); });
    suite::step([] { suite::host().pump_events(); });
    e.BRUT_EN_COURS = 0;
}

void REMPLIR_CONFIG(ServicesFenetre& f) {
    Champs& formes = f.formes();
    struct Boite {
        int k;
        std::function<std::string()> texte;
    };
    const Boite boites[] = {
        {13, [] { return cote(reglages.POINT_OP_X); }},
        {12, [] { return cote(double(reglages.POINT_OP_Y) * reglages.SENS_Y); }},
        {11, [] { return cote(reglages.POINT_OP_Z); }},
        {25, [] { return cote(reglages.VALEUR_SCHEMA_PCO); }},
        {48, [] { return cote(reglages.PCO_DEGAGEMENT_XY); }},
        {47, [] { return cote(reglages.PCO_DEGAGEMENT_Z); }},
        {14, [] { return cote(reglages.CONFIG_P14); }},
        {19, [] { return cote(reglages.PAS_A_PAS); }},
        {28, [] { return cote(reglages.APPROCHE_PALPEUR); }},
        {23, [] { return cote(reglages.PRE_AVANCE_LENTE); }},
        {27, [] { return cote(reglages.CONFIG_P27); }},
        {21, [] { return cote(reglages.Z_FIN); }},
        {41, [] { return cote(reglages.CONFIG_P41); }},
        {16, [] { return cote(reglages.CONFIG_P16); }},
        {9, [] { return vitesse(reglages.CONFIG_P9); }},
        {10, [] { return vitesse(reglages.CONFIG_P10); }},
        {24, [] { return vitesse(reglages.CONFIG_P24); }},
        {22, [] { return vitesse(reglages.VITESSE_MAXI_ZPLUS); }},
        {4, [] { return vitesse(reglages.CONFIG_P4); }},
        {20, [] { return vitesse(reglages.VITESSE_OM); }},
        {45, [] { return vitesse(reglages.CONFIG_P45); }},
        {5, [] { return cote(reglages.VALEUR_333); }},
        {6, [] { return cote(reglages.COURSE_Y); }},
        {8, [] { return cote(reglages.COURSE_Z); }},
        {49, [] { return cote(reglages.LIMITE_X_MOINS); }},
        {50, [] { return cote(reglages.LIMITE_Y_MOINS); }},
        {51, [] { return cote(reglages.LIMITE_Z_PLUS); }},
    };
    // In floating-origin mode without "inv. Z" the Z "+" travel is 0 whatever its box says:
    // the box keeps its own text, or the dialog's clearance check would find 0 there and
    // raise it again, with its message, at every "Poursuivre".
    const bool garder_course_z = reglages.MODE_MACHINE && reglages.LIMITE_Z_PLUS == 0 &&
                                 !controles::coche(formes, "config", "Opt_INV_xyz");
    for (const Boite& b : boites) {
        if (b.k == 51 && garder_course_z) continue;
        suite::step(
            [&] { formes.ecrire_texte(ctl("config", "param", b.k, Prop::Texte), b.texte()); });
    }
    for (int k = 0; k <= 4; ++k)
        suite::step([&] {
            formes.ecrire_nombre(ctl("config", "XYZA", k), reglages.ORDRE_AXES == k ? -1 : 0);
        });
    suite::step([&] { CONTROLE_FERMETURE(f); });
}

void EXECUTER_COMMANDE(ServicesFenetre& f, EtatFenetre& e, const std::string& mot,
                       std::string& reponse, bool& garder) {
    if (mot == "DESS3D") {
        suite::step([&] { f.dess_4d(true); });
    } else if (mot == "RELOAD") {
        suite::step([&] { f.reload_upa(jauge_au_reload(f)); });
    } else if (mot == "DUPLIC") {
        suite::step([&] { f.disposer_pres(); });
        suite::step([&] { f.cadrer_camera(); });
    } else if (mot == "JAUGE") {
        GERER_BRUT(f, e);
    } else if (mot == "LPT") {
        commande_lpt(f, e, garder);
    } else if (mot == "SET") {
        commande_set(f, e, reponse, garder);
    }
    // The main window counts as active again after a word, a dialog's included: the
    // window system need not give it the activation back when the dialog closes, and the
    // wheel acts only on an active window.
    e.FENETRE_ACTIVE = -1;
}

void executer_commande_gardee(ServicesFenetre& f, EtatFenetre& e, const std::string& mot,
                              std::string& reponse, bool& garder) {
    if (e.DIALOGUE_MODAL_EN_COURS) {
        e.MOTS_DIFFERES.push_back(mot);
        return;
    }
    EXECUTER_COMMANDE(f, e, mot, reponse, garder);
}

void InterpreteurReglages::executer(const std::string& mot, std::string& reponse, bool& garder) {
    executer_commande_gardee(fenetre_, etat_, mot, reponse, garder);
}

// The redraw the program asked for: what the word "DESS3D" does, without the word.
void InterpreteurReglages::executer_redessin() {
    suite::step([&] { fenetre_.dess_4d(true); });
    etat_.FENETRE_ACTIVE = -1;
}

}  // namespace ombrix
