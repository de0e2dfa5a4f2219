// Start-up, command line, opening files and closing, headless on a program folder of
// the test's own.
#include <fstream>

#include "fixture.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/travail.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"
#include "suite/textfile.hpp"
#include "ombrix/helpers.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/pres_rendu.hpp"

namespace ombrix::test {
namespace {

using Demarrage = FenetreTest;

TEST_F(Demarrage, SettingsReadAtStartAndSavedAtClose) {
    // No settings file yet: the settings store says so, the window starts on defaults.
    demarrer();
    EXPECT_EQ(fenetre().etat().DEMARRAGE, 0);
    EXPECT_EQ(fenetre().etat().FENETRE_PRETE, -1);
    EXPECT_TRUE(fenetre().etat().pres.tim_enabled);
    // Fitted by the start-up with no job, on the first start's stock (Form_Load left -150).
    EXPECT_FLOAT_EQ(fenetre().rendu().etat.camera.VUE_DISTANCE, -300.f);
    EXPECT_EQ(fenetre().travail().NB_MVT, 0);
    // The settings store says the file is missing and that defaults are used, once.
    ASSERT_EQ(guichet_->messages.size(), 1u);
    EXPECT_NE(guichet_->messages[0].find("introuvable"), std::string::npos)
        << guichet_->messages[0];
    EXPECT_NE(guichet_->messages[0].find("PILOTES/SET/PARLO.SET"), std::string::npos);
    // The status line lies clear of the OM button.
    const auto& om = pres().control("bout_OM");
    EXPECT_GE(pres().control("Label1").left(), om.left() + om.width());
    reglages.REP_DEFAUT[4] = "/un/dossier";
    ENVOYER_COMMANDE(fenetre().etat(), "RELOAD");  // queued words run before the file is written
    fermer();
    EXPECT_TRUE(programme_->termine());
    EXPECT_TRUE(fenetre().etat().FILE_COMMANDES.empty());
    const fs::path set = dossier_ / "PILOTES" / "SET" / "PARLO.SET";
    ASSERT_TRUE(fs::exists(set));
    auto lignes = suite::read_text_lines(set);
    ASSERT_TRUE(lignes.has_value());
    EXPECT_EQ(lignes->size(), 581u);

    // Second run: the file is read, nothing is reported, the folder comes back.
    arreter();
    guichet_->messages.clear();
    demarrer();
    EXPECT_TRUE(guichet_->messages.empty()) << guichet_->messages.front();
    EXPECT_EQ(reglages.REP_DEFAUT[4], "/un/dossier");
}

TEST_F(Demarrage, FirstStartConfirmedStoresSaneMachineValues) {
    // No settings file: F7, "Poursuivre", close. The travels and speeds written are the
    // dialog's design values, not 0 and the speed floor, and the tool paths stay shown.
    demarrer();
    guichet_->script([](suite::forms::Form& f) { f.button("quitter").user_click(); });
    pres().type_key(118);
    ASSERT_FALSE(guichet_->modal.empty());
    EXPECT_EQ(guichet_->modal.front(), "modal: config");
    fermer();
    auto lignes = suite::read_text_lines(dossier_ / "PILOTES" / "SET" / "PARLO.SET");
    ASSERT_TRUE(lignes.has_value());
    ASSERT_EQ(lignes->size(), 581u);
    auto ligne = [&](int n) { return NUM((*lignes)[size_t(n - 1)]); };
    EXPECT_EQ(ligne(43), 300);    // X travel: the design 333 would end the program
    EXPECT_EQ(ligne(44), 200);    // Y travel
    EXPECT_EQ(ligne(45), 50);     // Z travel
    EXPECT_EQ(ligne(46), 300);    // slow manual feed
    EXPECT_GT(ligne(47), 300);    // fast manual feed, within the machine's maximum
    EXPECT_EQ(ligne(50), 60);     // slow contact feed
    EXPECT_EQ(ligne(136), 1200);  // homing speed
    EXPECT_EQ(ligne(578), -1);
    EXPECT_EQ(ligne(581), -1);
}

TEST_F(Demarrage, FirstStartDialogsCancelledLeaveTheSettingsAsTheyWere) {
    // No settings file: what is in effect before each dialog is what a save writes after
    // "Annuler", byte for byte; the first "Poursuivre" finds the defaults consistent.
    demarrer(echantillon());
    const fs::path avant = dossier_ / "avant.set", apres = dossier_ / "apres.set";
    for (const char* mot : {"SET", "JAUGE", "LPT"}) {
        SCOPED_TRACE(mot);
        ASSERT_TRUE(ECRIRE_REGLAGES(fenetre().services(), avant.string()));
        guichet_->script([](suite::forms::Form& f) { f.hide(); });
        ENVOYER_COMMANDE(fenetre().etat(), mot);
        tic();
        ASSERT_TRUE(ECRIRE_REGLAGES(fenetre().services(), apres.string()));
        auto a = suite::read_text_lines(avant), b = suite::read_text_lines(apres);
        ASSERT_TRUE(a && b);
        for (size_t n = 0; n < a->size() && n < b->size(); ++n)
            EXPECT_EQ((*a)[n], (*b)[n]) << "line " << n + 1;
        EXPECT_EQ(suite::read_file(avant), suite::read_file(apres));
    }
    guichet_->messages.clear();
    guichet_->script([](suite::forms::Form& f) { f.button("quitter").user_click(); });
    ENVOYER_COMMANDE(fenetre().etat(), "SET");
    tic();
    ASSERT_FALSE(guichet_->modal.empty());
    EXPECT_EQ(guichet_->modal.back(), "modal: config");
    for (const std::string& m : guichet_->messages) ADD_FAILURE() << m;
}

TEST_F(Demarrage, FirstStartSettingsConfirmedUnchangedKeepTheirValues) {
    // A first start's file, read again: F7 and "Poursuivre" touching nothing save it with
    // the same values, line by line. The fast manual feed (line 47) is already within the
    // maximum speed (line 31) and "Inertie" (line 467) is checked; a number box the dialog
    // fills may come back in its own format (60 for 60,0); the Z "+" travel (line 294) is
    // 0 in floating origin without "inv. Z".
    demarrer(echantillon());
    fermer();
    arreter();
    const fs::path set = dossier_ / "PILOTES" / "SET" / "PARLO.SET";
    auto premier = suite::read_text_lines(set);
    ASSERT_TRUE(premier.has_value());
    demarrer(echantillon());
    fs::remove(set);
    guichet_->script([](suite::forms::Form& f) { f.button("quitter").user_click(); });
    ENVOYER_COMMANDE(fenetre().etat(), "SET");
    tic();
    auto confirme = suite::read_text_lines(set);
    ASSERT_TRUE(confirme.has_value()) << "\"Poursuivre\" saved nothing";
    ASSERT_EQ(premier->size(), 581u);
    ASSERT_EQ(confirme->size(), 581u);
    EXPECT_LE(NUM((*premier)[46]), NUM((*premier)[30]));
    EXPECT_EQ((*premier)[466], "-1");
    auto nombre = [](const std::string& t) {
        return !t.empty() && t.find_first_not_of(" -0123456789.,") == std::string::npos;
    };
    for (size_t n = 0; n < 581; ++n) {
        const std::string &a = (*premier)[n], &b = (*confirme)[n];
        if (n + 1 != 294 && a != b) {
            EXPECT_TRUE(nombre(a) && nombre(b) && NUM(a) == NUM(b))
                << "line " << n + 1 << ": " << a << " -> " << b;
        }
    }
    EXPECT_EQ(NUM((*confirme)[293]), 0);
}

// Asked by the session to save, the window writes what closing writes, and while a settings
// dialog is open the settings as they stood when it opened, not its unconfirmed edits.
TEST_F(Demarrage, SessionSaveWritesWhatClosingWrites) {
    demarrer(echantillon());
    const fs::path set = dossier_ / "PILOTES" / "SET" / "PARLO.SET";
    fenetre().rendu().etat.camera.VUE_DISTANCE =
        -123;  // the camera moved: applied, not yet written
    fenetre().demarrage().enregistrer_pour_la_session();
    const auto session = suite::read_text_lines(set);
    ASSERT_TRUE(session);
    EXPECT_EQ((*session)[181 - 1], "-123 ");
    // Gone before the dialog opens: what is there while it is up, the save wrote.
    fs::remove(set);
    std::optional<std::vector<std::string>> pendant;
    guichet_->script([&](suite::forms::Form& f) {
        f.check("OPT", 47).set_checked(!f.check("OPT", 47).checked());
        fenetre().demarrage().enregistrer_pour_la_session();
        pendant = suite::read_text_lines(set);
        f.hide();
    });
    ENVOYER_COMMANDE(fenetre().etat(), "SET");
    tic();
    ASSERT_EQ(guichet_->modal.back(), "modal: config");
    EXPECT_EQ(pendant, session);
    EXPECT_TRUE(fenetre().etat().REGLAGES_AVANT_DIALOGUE.empty());
    fermer();
    EXPECT_EQ(suite::read_text_lines(set), session);
}

// A view the user turned is the view the next start shows: the settings file's angles
// (lines 182 and 183) are read at start and written back at close as they were; the
// distance (181) and the target (25, 187, 317) are fitted to the job anew, as they are on
// the default angles. In the C and the French number forms.
TEST_F(Demarrage, TurnedViewIsKeptFromOneStartToTheNext) {
    const fs::path set = dossier_ / "PILOTES" / "SET" / "PARLO.SET";
    for (const char* langue : suite::testing::test_locales()) {
        if (!suite::testing::use_locale(langue)) continue;
        SCOPED_TRACE(langue);
        const std::string sep = suite::decimal_separator();
        // A first start on the job writes the file with the default angles.
        demarrer(echantillon());
        fermer();
        arreter();
        auto defaut = suite::read_text_lines(set);
        ASSERT_TRUE(defaut && defaut->size() == 581u);
        EXPECT_EQ((*defaut)[182 - 1], "-0" + sep + "7853982 ");
        EXPECT_EQ((*defaut)[183 - 1], " 1" + sep + "570796 ");

        auto tourne = *defaut;
        tourne[182 - 1] = "-0" + sep + "9599311 ";
        tourne[183 - 1] = " 1" + sep + "047198 ";
        ASSERT_TRUE(suite::write_text_lines(set, tourne));
        demarrer(echantillon());
        ASSERT_TRUE(fenetre().rendu().etat.choix.MODES_VUES.trois_d());
        tic();
        const Camera& c = fenetre().rendu().etat.camera;
        EXPECT_FLOAT_EQ(c.VUE_ELEVATION, -0.9599311f);
        EXPECT_FLOAT_EQ(c.VUE_AZIMUT, 1.047198f);
        fermer();
        arreter();
        auto ecrit = suite::read_text_lines(set);
        ASSERT_TRUE(ecrit && ecrit->size() == 581u);
        for (int n : {182, 183}) EXPECT_EQ((*ecrit)[n - 1], tourne[n - 1]) << "line " << n;
        for (int n : {25, 181, 187, 317})
            EXPECT_EQ((*ecrit)[n - 1], (*defaut)[n - 1]) << "line " << n;

        // A job of other extents opened later is centred facing the default way.
        demarrer(echantillon());
        guichet_->files.push_back(donnee("PLAQUE.UPA"));
        fenetre().menu().mnu_ouvrir_Click();
        tic();
        const Camera& apres = fenetre().rendu().etat.camera;
        EXPECT_NE(fenetre().travail().ETENDUE_X, 120);
        EXPECT_FLOAT_EQ(apres.VUE_ELEVATION, float(-3.141592654 / 4));
        EXPECT_FLOAT_EQ(apres.VUE_AZIMUT, float(3.141592654 / 2));
        arreter();
        fs::remove(set);
    }
}

// "Arrière-plan 2D/3D": the 2D views take the colour when the settings dialog closes, and
// again after a restart, from the one field the file keeps it in.
TEST_F(Demarrage, BackgroundColourReachesTheTwoDimensionalViews) {
    demarrer(echantillon());
    const suite::forms::Color bleu = 0x00804020;
    guichet_->script([bleu](suite::forms::Form& f) {
        f.button("bt_fond", 4).set_back_color(bleu);
        reglages.COULEUR_FOND_VUES = int32_t(bleu);
        f.button("quitter").user_click();
    });
    ENVOYER_COMMANDE(fenetre().etat(), "SET");
    tic();
    EXPECT_EQ(fenetre().rendu().simi(0).back_color(), bleu);
    EXPECT_EQ(fenetre().rendu().simi(1).back_color(), bleu);
    fermer();
    arreter();
    reglages.COULEUR_FOND_VUES = 0;
    demarrer(echantillon());
    EXPECT_EQ(fenetre().rendu().simi(0).back_color(), bleu);
    EXPECT_EQ(fenetre().rendu().simi(1).back_color(), bleu);
}

TEST_F(Demarrage, QuotedUpaOnTheCommandLineIsCopiedAndRead) {
    const fs::path src = dossier_ / "avec blancs" / "PIECE.UPA";
    fs::create_directories(src.parent_path());
    fs::copy_file(echantillon(), src);
    demarrer("\"" + src.string() + "\"");
    EXPECT_GT(fenetre().travail().NB_MVT, 100);
    // The text reader names the work file while it reads.
    EXPECT_EQ(fenetre().etat().FICHIER_TRAVAIL, chemin_fichier_travail());
    EXPECT_TRUE(EXISTE(chemin_fichier_travail()));
    EXPECT_FLOAT_EQ(fenetre().travail().ETENDUE_X, 120);
    EXPECT_EQ(pres().caption(), "Parlo  - PIECE.UPA");
    EXPECT_TRUE(fenetre().rendu().etat.choix.MODES_VUES.trois_d());
    EXPECT_FALSE(fenetre().rendu().etat.choix.MODES_VUES.deux_d());
}

TEST_F(Demarrage, CommandLineRules) {
    // ".upa_": the sibling ".upa" is read, never the ".upa_" itself.
    fs::copy_file(echantillon(), dossier_ / "job.upa");
    { std::ofstream(dossier_ / "JOB.UPA_") << "garbage"; }
    demarrer((dossier_ / "JOB.UPA_").string());
    EXPECT_GT(fenetre().travail().NB_MVT, 100);
    arreter();

    // A missing ".iso": no rule matches; half the machine travels as extents.
    demarrer((dossier_ / "absent.iso").string());
    EXPECT_EQ(fenetre().travail().NB_MVT, 0);
    EXPECT_TRUE(reglages.FICHIER_ISO.empty());
    EXPECT_FLOAT_EQ(fenetre().travail().ETENDUE_Z, 20);
    arreter();

    // An existing ".iso" is only recorded.
    demarrer(donnee("fraisage.iso"));
    EXPECT_EQ(reglages.FICHIER_ISO, donnee("fraisage.iso"));
    EXPECT_EQ(fenetre().travail().NB_MVT, 0);
    arreter();

    // Empty command line with the marker: the last work file is reopened, the marker goes.
    fs::copy_file(echantillon(), chemin_fichier_travail(), fs::copy_options::overwrite_existing);
    { std::ofstream(dossier_ / "x.x") << ""; }
    demarrer("");
    EXPECT_GT(fenetre().travail().NB_MVT, 100);
    EXPECT_FALSE(fs::exists(dossier_ / "x.x"));
}

TEST_F(Demarrage, GcodeFileOfTheSettingsWithReopeningOpensNothing) {
    // "Ouvrir le dernier projet au démarrage" saved, then another program names a G-code
    // file in line 108: the next start records it and opens no job, not even the
    // command line's.
    demarrer();
    fenetre().formes().config().check("OPT", 9).set_checked(true);
    fermer();
    const fs::path set = dossier_ / "PILOTES" / "SET" / "PARLO.SET";
    auto lignes = suite::read_text_lines(set);
    ASSERT_TRUE(lignes.has_value());
    ASSERT_EQ(lignes->size(), 581u);
    EXPECT_EQ((*lignes)[107], "") << "the writer leaves line 108 empty";
    (*lignes)[107] = donnee("fraisage.iso");
    ASSERT_TRUE(suite::write_text_lines(set, *lignes));
    arreter();

    demarrer(echantillon());
    EXPECT_EQ(reglages.FICHIER_ISO, donnee("fraisage.iso"));
    EXPECT_EQ(fenetre().travail().NB_MVT, 0);
}

TEST_F(Demarrage, OpenDialogReadsUpaAndGcodeAndReportsMissingFiles) {
    demarrer();
    // A UPA job: copied to the work file, read from its own path, entered in the recent list.
    const fs::path job = dossier_ / "atelier" / "PIECE.UPA";
    fs::create_directories(job.parent_path());
    fs::copy_file(echantillon(), job);
    guichet_->files.push_back(job.string());
    fenetre().menu().mnu_ouvrir_Click();
    EXPECT_GT(fenetre().travail().NB_MVT, 100);
    EXPECT_TRUE(EXISTE(chemin_fichier_travail()));
    EXPECT_EQ(pres().menu("mnuselect", 0).caption(), job.string());
    EXPECT_EQ(pres().menu("mnuselect", 1).caption(), "") << "the design caption is no file";
    EXPECT_TRUE(pres().enabled());

    // A G-code program: converted, views asked to redraw.
    guichet_->inputs.push_back(std::string("20"));
    guichet_->files.push_back(donnee("fraisage.iso"));
    fenetre().etat().redessin_en_attente = false;
    fenetre().ouverture().OUVERTURE_UPA();
    EXPECT_EQ(reglages.FICHIER_ISO, donnee("fraisage.iso"));
    EXPECT_GT(fenetre().travail().NB_MVT, 0);
    EXPECT_TRUE(fenetre().etat().redessin_en_attente);
    // The caption names the program now, not the UPA job before it.
    EXPECT_EQ(pres().caption(), "Parlo  - " + donnee("fraisage.iso"));

    // From the recent list, the UPA job is opened again; the G-code program is only
    // recorded as the current one and the views are emptied.
    ASSERT_EQ(pres().menu("mnuselect", 1).caption(), job.string());
    reglages.MVT_DEBUT_2 = 7;
    fenetre().ouverture().mnuselect_Click(1);
    EXPECT_EQ(fenetre().travail().MODE_ISO, 0);
    EXPECT_GT(fenetre().travail().NB_MVT, 100);
    EXPECT_EQ(reglages.MVT_DEBUT_2, 0);
    EXPECT_EQ(pres().menu("mnuselect", 0).caption(), job.string());
    ASSERT_EQ(pres().menu("mnuselect", 1).caption(), donnee("fraisage.iso"));
    reglages.FICHIER_ISO.clear();
    fenetre().ouverture().mnuselect_Click(1);
    EXPECT_EQ(reglages.FICHIER_ISO, donnee("fraisage.iso"));
    EXPECT_EQ(fenetre().travail().NB_MVT, 0);

    // A missing file: message 2210 with the path, nothing read; a cancel changes nothing.
    const int32_t avant = fenetre().travail().NB_MVT;
    guichet_->messages.clear();
    guichet_->files.push_back((dossier_ / "absent.upa").string());
    fenetre().ouverture().OUVERTURE_UPA();
    ASSERT_EQ(guichet_->messages.size(), 1u);
    EXPECT_NE(guichet_->messages[0].find("absent.upa"), std::string::npos);
    fenetre().ouverture().OUVERTURE_UPA();  // nothing chosen: cancelled
    EXPECT_EQ(fenetre().travail().NB_MVT, avant);
    EXPECT_TRUE(pres().enabled());
}

TEST_F(Demarrage, QuickOpenAndReload) {
    fs::copy_file(echantillon(), dossier_ / "123.UPA");
    demarrer();
    reglages.MVT_DEBUT_2 = 7;
    for (char c : std::string("%123.")) fenetre().ouverture().KD3(int16_t(c));
    EXPECT_GT(fenetre().travail().NB_MVT, 100);
    EXPECT_EQ(reglages.MVT_DEBUT_2, 0) << "the quick open starts the job from its first move too";
    // Esc ends an entry: the next "." is an ordinary character.
    for (char c : std::string("%9")) fenetre().ouverture().KD3(int16_t(c));
    fenetre().ouverture().KD3(27);
    guichet_->messages.clear();
    fenetre().ouverture().KD3('.');
    EXPECT_TRUE(guichet_->messages.empty());
    // A missing numbered file.
    for (char c : std::string("%999.")) fenetre().ouverture().KD3(int16_t(c));
    ASSERT_EQ(guichet_->messages.size(), 1u);
    EXPECT_EQ(guichet_->messages[0], "Fichier introuvable :  999.UPA !");

    // Reload reads the work file again; a work file gone gives "ERR reload !".
    fenetre().travail().NB_MVT = 5;
    fenetre().ouverture().RELOAD_UPA(false);
    EXPECT_GT(fenetre().travail().NB_MVT, 100);
    // A forced reload keeps the window's revolution mode over the header's; the next one
    // follows the header again, even when the forced one read nothing (a G-code job).
    Travail& job = fenetre().travail();
    job.MODE_REVOL = -1;
    fenetre().ouverture().RELOAD_UPA(true);
    EXPECT_EQ(job.MODE_REVOL, -1);
    fenetre().ouverture().RELOAD_UPA(false);
    EXPECT_EQ(job.MODE_REVOL, 0);
    job.MODE_REVOL = -1;
    job.MODE_ISO = -1;
    fenetre().ouverture().RELOAD_UPA(true);
    job.MODE_ISO = 0;
    fenetre().ouverture().RELOAD_UPA(false);
    EXPECT_EQ(job.MODE_REVOL, 0);
    fs::remove(chemin_fichier_travail());
    guichet_->messages.clear();
    fenetre().ouverture().RELOAD_UPA(false);
    ASSERT_EQ(guichet_->messages.size(), 1u);
    EXPECT_EQ(guichet_->messages[0].rfind("ERR reload !", 0), 0u);
}

TEST_F(Demarrage, DropCopiesToTheWorkFileAndTheWatchReloads) {
    demarrer(echantillon());
    const int32_t lus = fenetre().travail().NB_MVT;
    const fs::path autre = dossier_ / "AUTRE.UPA";
    fs::copy_file(echantillon(), autre);
    fenetre().ouverture().vue_OLEDragDrop({autre.string(), "/x/ignored.dxf"});
    EXPECT_EQ(fenetre().etat().FICHIER_TRAVAIL, autre.string());
    EXPECT_TRUE(EXISTE(chemin_fichier_travail()));
    fenetre().travail().NB_MVT = 3;  // shows that the watch reads it again
    // The copy has a new date: the watch queues "RELOAD", the same tick runs it.
    fs::last_write_time(chemin_fichier_travail(),
                        fs::file_time_type::clock::now() + std::chrono::seconds(5));
    tic();
    EXPECT_EQ(fenetre().travail().NB_MVT, lus);
    fenetre().ouverture().vue_OLEDragDrop({(dossier_ / "note.txt").string()});
    EXPECT_EQ(fenetre().etat().FICHIER_TRAVAIL, chemin_fichier_travail());  // the reload named it
}

}  // namespace
}  // namespace ombrix::test
