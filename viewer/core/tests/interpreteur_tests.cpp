// The command interpreter: backup before each dialog word, keep on "ok", restore
// otherwise, the "SET+:" reply, and the queue left alone while a dialog is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "reglages_fixture.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_champs.hpp"
#include "ombrix/reglages_lignes.hpp"
#include "ombrix/voisins.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "suite/test_locale.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace ombrix;
using namespace ombrix::lignes_reglages;

namespace {

// Fixture that gives the fake window its own InterpreteurReglages and records each modal form
// shown and each reload of the work file. Tests choose the dialog's answer and its edits through
// dialogue_.
class Interpreteur : public ReglagesTest<> {
protected:
    // The interprete hook makes words sent through the fake window reach interpreteur_. The modal
    // hook logs the form name, then returns dialogue_'s answer, or RetourDialogue::aucun when no
    // script is set, so an unscripted dialog behaves as cancelled.
    void SetUp() override {
        ReglagesTest::SetUp();
        ombrix::test::voisins_factices().interprete = &interpreteur_;
        ombrix::test::voisins_factices().sur_montrer_modal = [this](const std::string& f) {
            montres_.push_back(f);
            return dialogue_ ? dialogue_(f) : RetourDialogue::aucun;
        };
        // Each reload request adds one to reloads_, whatever its bool argument.
        ombrix::test::voisins_factices().sur_reload_upa = [this](bool) { ++reloads_; };
    }
    // Passing -1 to the write-failure switch is the value the backup test also uses inside its
    // dialog to lift the failure. Resetting it here keeps a failure armed by one test from
    // reaching the next test's writes.
    void TearDown() override {
        suite::simulate_write_failure_after(-1);
        ReglagesTest::TearDown();
    }
    // Check box k of the config form's OPT array, read and written as a number; the tests use 0
    // for clear and -1 for set.
    double opt(int k) { return ombrix::test::formes().lire_nombre(ctl("config", "OPT", k)); }
    void set_opt(int k, double v) {
        ombrix::test::formes().ecrire_nombre(ctl("config", "OPT", k), v);
    }
    // Runs one word straight through EXECUTER_COMMANDE, not through the queue. The reply and keep
    // flag it fills are dropped, so the tests check the settings themselves.
    void executer(const std::string& mot) {
        std::string reponse;
        bool garder = false;
        EXECUTER_COMMANDE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                          mot, reponse, garder);
    }

    // The fake window's own interpreter, as the program's window owns its.
    InterpreteurReglages interpreteur_{ombrix::test::voisins_factices(),
                                       ombrix::test::voisins_factices().etat()};
    // Form names the modal hook was asked to show, in call order; a word that opens no dialog
    // leaves it empty.
    std::vector<std::string> montres_;
    // Body of the scripted dialog. It runs while the dialog is open, so it can inspect the backup
    // and make edits as a user would before answering.
    std::function<RetourDialogue(const std::string&)> dialogue_;
    int reloads_ = 0;
};

// One row: the word to run, the form it must show, the dialog's answer, and whether the edits made
// inside the dialog must survive (true) or be rolled back from the backup (false).
struct Cas {
    const char* mot;
    const char* form;
    RetourDialogue reponse;
    bool garde;
};

class InterpreteurDialogue : public Interpreteur, public ::testing::WithParamInterface<Cas> {};

TEST_P(InterpreteurDialogue, BackupBeforeTheDialogThenKeepOrRestore) {
    const Cas& k = GetParam();
    // A restore reads back the plain store's image: its font size and empty number boxes.
    if (!k.garde)
        echecs_attendus_ = en_series({{1, kTailleNulle}, {2, kNombreVide}, {1, kTailleNulle}});
    // State before the word: OPT(2) clear, COURSE_Y 100, first default directory "avant". attendu
    // captures the record's image now, which is what the backup file must hold when the dialog
    // opens.
    set_opt(2, 0);
    reglages.COURSE_Y = 100;
    reglages.REP_DEFAUT[0] = "avant";
    std::vector<std::string> attendu = image_reglages(ombrix::test::voisins_factices());
    // The dialog changes the same three fields after checking the backup. The final values then
    // show directly whether the edits were kept or restored.
    dialogue_ = [&](const std::string&) {
        // The backup on disk is the record as it was before the dialog.
        auto bak = suite::read_text_lines(chemin_sauvegarde());
        EXPECT_TRUE(bak.has_value());
        EXPECT_EQ(bak.value_or(std::vector<std::string>{}), attendu);
        set_opt(2, -1);
        reglages.COURSE_Y = 250;
        reglages.REP_DEFAUT[0] = "pendant";
        return k.reponse;
    };
    executer(k.mot);
    // Exactly one modal, with the row's form. For the row {"SET", aucun}, the expectations become
    // opt(2) == 0, COURSE_Y == 100 and "avant".
    ASSERT_EQ(montres_, std::vector<std::string>{k.form});
    EXPECT_EQ(opt(2), k.garde ? -1 : 0);
    EXPECT_EQ(reglages.COURSE_Y, k.garde ? 250 : 100);
    EXPECT_EQ(reglages.REP_DEFAUT[0], k.garde ? "pendant" : "avant");
}

// The rows show that ok_relire keeps the edits only for JAUGE; for SET and LPT it restores, as
// aucun does.
INSTANTIATE_TEST_SUITE_P(Mots, InterpreteurDialogue,
                         ::testing::Values(Cas{"SET", "config", RetourDialogue::ok, true},
                                           Cas{"SET", "config", RetourDialogue::aucun, false},
                                           Cas{"SET", "config", RetourDialogue::ok_relire, false},
                                           Cas{"LPT", "lptav", RetourDialogue::ok, true},
                                           Cas{"LPT", "lptav", RetourDialogue::aucun, false},
                                           Cas{"LPT", "lptav", RetourDialogue::ok_relire, false},
                                           Cas{"JAUGE", "BRUT", RetourDialogue::ok, true},
                                           Cas{"JAUGE", "BRUT", RetourDialogue::ok_relire, true},
                                           Cas{"JAUGE", "BRUT", RetourDialogue::aucun, false}),
                         [](const auto& i) {
                             // Names join the word and the row index, e.g. "SET_1" or "JAUGE_8",
                             // since several rows share one word.
                             std::string n =
                                 std::string(i.param.mot) + "_" + std::to_string(i.index);
                             return n;
                         });

// ok_relire from the JAUGE dialog asks for exactly one reload and leaves BRUT_EN_COURS at 0. A
// plain ok afterwards asks for none, so the count stays 1.
TEST_F(Interpreteur, JaugeOkPlusReloadsTheWorkFile) {
    dialogue_ = [](const std::string&) { return RetourDialogue::ok_relire; };
    executer("JAUGE");
    EXPECT_EQ(reloads_, 1);
    EXPECT_EQ(etat_fenetre.BRUT_EN_COURS, 0);
    dialogue_ = [](const std::string&) { return RetourDialogue::ok; };
    executer("JAUGE");
    EXPECT_EQ(reloads_, 1);
}

TEST_F(Interpreteur, SetLeavesSetPlusWhenTheMachineModeChanged) {
    // Same SET through the queue twice: once with the dialog switching MODE_MACHINE from 0 to -1,
    // once without.
    for (bool change : {true, false}) {
        reglages.MODE_MACHINE = 0;
        dialogue_ = [&](const std::string&) {
            // The open-dialog flag is -1 while the dialog body runs; after the drain it must be
            // back to 0.
            EXPECT_EQ(etat_fenetre.DIALOGUE_OUVERT, -1);
            if (change) reglages.MODE_MACHINE = -1;
            return RetourDialogue::ok;
        };
        // Clearing the queue first means FILE_COMMANDES afterwards holds only what the SET left:
        // "SET+:" when the mode changed, nothing otherwise.
        etat_fenetre.FILE_COMMANDES.clear();
        ENVOYER_COMMANDE(ombrix::test::voisins_factices().etat(), "SET");
        VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(),
                             ombrix::test::voisins_factices().etat());
        EXPECT_EQ(etat_fenetre.FILE_COMMANDES, change ? "SET+:" : "") << change;
        EXPECT_EQ(etat_fenetre.DIALOGUE_OUVERT, 0);
        EXPECT_EQ(etat_fenetre.VUE_ACTIVE, -1);
    }
}

// A backup that cannot be written is never replaced by an older one left on disk.
TEST_F(Interpreteur, FailedBackupRestoresFromTheRecordNotFromAnOldFile) {
    // The restore reads back the plain store's image: its font size and empty number boxes.
    echecs_attendus_ = en_series({{1, kTailleNulle}, {2, kNombreVide}, {1, kTailleNulle}});
    // The backup path is first written with COURSE_Y at 900, so a restore that read the disk would
    // bring 900 back.
    reglages.COURSE_Y = 900;
    ASSERT_TRUE(
        ECRIRE_REGLAGES(ombrix::test::voisins_factices(), chemin_sauvegarde()));  // an old backup
    reglages.COURSE_Y = 100;
    // The failure is lifted inside the dialog, so only the pre-dialog backup write fails; the
    // dialog then edits COURSE_Y and cancels.
    dialogue_ = [](const std::string&) {
        suite::simulate_write_failure_after(-1);
        reglages.COURSE_Y = 250;
        return RetourDialogue::aucun;
    };
    // Arms the failure with 0 just before the word, so the backup written ahead of the dialog is
    // the write that fails.
    suite::simulate_write_failure_after(0);
    executer("SET");
    // The cancel brings back 100, the value at the time of the word, not the 900 on disk, and
    // posts no message to the host.
    EXPECT_EQ(reglages.COURSE_Y, 100);
    EXPECT_TRUE(host_.messages().empty());
}

// While a dialog is open, a second drain run by the timer leaves the words for later: a
// "RELOAD" would otherwise save the dialog's unconfirmed edits.
TEST_F(Interpreteur, QueueWaitsForTheDialog) {
    // The restore reads back the plain store's image: its font size and empty number boxes.
    echecs_attendus_ = en_series({{1, kTailleNulle}, {2, kNombreVide}, {1, kTailleNulle}});
    // Side effects of the queued words, in the order they actually run.
    std::vector<std::string> ordre;
    // RELOAD also saves the settings when saving is allowed. A settings file appearing during the
    // dialog would therefore mean the unconfirmed edit was saved.
    ombrix::test::voisins_factices().sur_reload_upa = [&](bool) {
        ordre.push_back("RELOAD");
        ENREGISTRER_SI_PERMIS(ombrix::test::voisins_factices());
    };
    ombrix::test::voisins_factices().sur_dess_4d = [&](bool) { ordre.push_back("DESS3D"); };
    // Inside the dialog, two words are queued and a nested drain runs. It must run neither word
    // and must write no settings file.
    dialogue_ = [&](const std::string&) {
        reglages.COURSE_Y = 250;  // not confirmed
        ENVOYER_COMMANDE(ombrix::test::voisins_factices().etat(), "RELOAD");
        ENVOYER_COMMANDE(ombrix::test::voisins_factices().etat(), "DESS3D");
        VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(),
                             ombrix::test::voisins_factices().etat());
        EXPECT_TRUE(ordre.empty());
        EXPECT_FALSE(fs::exists(chemin_reglages()));
        return RetourDialogue::aucun;
    };
    reglages.COURSE_Y = 100;
    // After the dialog is cancelled, the outer drain runs the two waiting words in the order sent,
    // then leaves the queue empty.
    ENVOYER_COMMANDE(ombrix::test::voisins_factices().etat(), "LPT");
    VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat());
    EXPECT_EQ(ordre, (std::vector<std::string>{"RELOAD", "DESS3D"}));
    EXPECT_TRUE(etat_fenetre.FILE_COMMANDES.empty());
    // What was saved is the restored record.
    auto lignes = suite::read_text_lines(chemin_reglages());
    ASSERT_TRUE(lignes.has_value());
    EXPECT_EQ((*lignes)[43], " 100 ");
}

// LPT brings the set point under the new maximum and keeps a whole number, as the rows show.
// 1000.5 with maximum 800 gives 800; 2.5 with 37000 gives 2; 1000.5 with 5000 gives 1000.
// VITESSE_COURANTE takes the same integer.
TEST_F(Interpreteur, LptKeepsTheSetPointUnderTheNewMaximum) {
    struct {
        float consigne, maxi;
        int32_t attendu;
    } cas[] = {{1000.5f, 800, 800}, {2.5f, 37000, 2}, {1000.5f, 5000, 1000}};
    for (auto& k : cas) {
        reglages.VITESSE_CONSIGNE = k.consigne;
        dialogue_ = [&](const std::string&) {
            reglages.VITESSE_MAXI = k.maxi;
            return RetourDialogue::ok;
        };
        executer("LPT");
        EXPECT_EQ(reglages.VITESSE_CONSIGNE, float(k.attendu));
        EXPECT_EQ(reglages.VITESSE_COURANTE, k.attendu);
    }
}

TEST_F(Interpreteur, OtherWordsAndFillingTheSettingsDialog) {
    // Counters for the draw hook (adds its bool) and the camera framing hook, to see which of the
    // words reach them.
    int dess = 0, cadre = 0;
    ombrix::test::voisins_factices().sur_dess_4d = [&](bool b) { dess += b; };
    ombrix::test::voisins_factices().sur_cadrer_camera = [&] { ++cadre; };
    executer("DESS3D");
    executer("DUPLIC");
    executer("dess3d");
    // The activation is cleared by hand; any word, even one that is not recognised, must set
    // FENETRE_ACTIVE back to -1.
    etat_fenetre.FENETRE_ACTIVE = 0;  // a dialog took the activation, nothing gave it back
    executer("INCONNU");
    EXPECT_EQ(etat_fenetre.FENETRE_ACTIVE, -1) << "the wheel acts again after a word";
    // Across the four words, draw requests add up to 1 and framing to 1, and no modal form is
    // shown.
    EXPECT_EQ(dess, 1);
    EXPECT_EQ(cadre, 1);
    EXPECT_TRUE(montres_.empty());

    // REMPLIR_CONFIG applies SENS_Y -1 to POINT_OP_Y 2.5, so param 12 shows "-2.50" with two
    // decimals. CONFIG_P9 shows as "3000", and ORDRE_AXES 3 sets only XYZA(3) among indexes 0 to
    // 4.
    reglages.POINT_OP_Y = 2.5f;
    reglages.SENS_Y = -1;
    reglages.CONFIG_P9 = 3000;
    reglages.ORDRE_AXES = 3;
    REMPLIR_CONFIG(ombrix::test::voisins_factices());
    EXPECT_EQ(ombrix::test::formes().lire_texte(ctl("config", "param", 12, Prop::Texte)), "-2.50");
    EXPECT_EQ(ombrix::test::formes().lire_texte(ctl("config", "param", 9, Prop::Texte)), "3000");
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(ombrix::test::formes().lire_nombre(ctl("config", "XYZA", k)), k == 3 ? -1 : 0);
}

}  // namespace
