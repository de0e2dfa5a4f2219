// The settings record on the control models of the settings windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "reglages_fixture.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_lignes.hpp"
#include "ombrix/voisins.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace ombrix;
using namespace ombrix::fenetres;
using namespace suite::forms;

namespace {

// Loads the settings windows into the fake window before each test, so the record lives in their
// controls; the file read and written is the base fixture's fichier().
class Fenetres : public ReglagesTest<> {
protected:
    void SetUp() override {
        ReglagesTest::SetUp();
        charger_fenetres_reglages(ombrix::test::voisins_factices().formes());
        config_ = std::make_unique<ModeleConfig>(ombrix::test::voisins_factices());
        lpt_ = std::make_unique<ModeleLptav>(ombrix::test::voisins_factices());
        // The stock form, as the window's stock dialog gives it.
        stock_ = faire_brut();
        ombrix::test::voisins_factices().formes().poser_brut(stock_.get());
        // Static, so the dialogues object outlives each test and the pointer left in
        // dialogues_poses stays valid between tests.
        static DialoguesFormes dialogues{ombrix::test::voisins_factices().formes()};
        ombrix::test::voisins_factices().dialogues_poses = &dialogues;
        // The scripted host takes every modal show during the test; the previous host is kept so
        // TearDown can put it back.
        prev_ = set_modal_host(&modal_);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the host first, then the models, the windows and the
        // stock form, and the base fixture last.
        set_modal_host(prev_);
        lpt_.reset();
        config_.reset();
        liberer_fenetres_reglages(ombrix::test::voisins_factices().formes());
        stock_.reset();
        ReglagesTest::TearDown();
    }
    Form& stock() { return *stock_; }
    std::unique_ptr<Form> stock_;
    // Writes the current record to the settings file with the given lines replaced, numbered from
    // 1 as in the file, so {77, " 9 "} replaces img[76], then reads it back with false and keeps
    // whether the counter font size was refused.
    void lire_avec(std::map<int, std::string> lignes) {
        auto img = image_reglages(ombrix::test::voisins_factices());
        for (auto& [n, t] : lignes) img[std::size_t(n - 1)] = t;
        ASSERT_TRUE(suite::write_text_lines(fichier(), img));
        lignes_reglages::FichierReglages lecture(ombrix::test::voisins_factices());
        lecture.lire(fichier(), false);
        police_rejetee_ = lecture.police_rejetee;
    }

    bool police_rejetee_ = false;  // the last read refused the counter font size
    ScriptedModalHost modal_;
    ModalHost* prev_ = nullptr;
    std::unique_ptr<ModeleConfig> config_;  // the settings dialog's model, as the window holds it
    std::unique_ptr<ModeleLptav> lpt_;      // the port dialog's model, as the window holds it
};

// Before any read the controls hold their design-time values, and these count as the record: param
// 5 is "333", option 3 is set and opt_OM(1) is -1.
TEST_F(Fenetres, DesignValuesAreTheRecordBeforeAnyRead) {
    EXPECT_EQ(controles::config_param(ombrix::test::formes(), 5), "333");
    EXPECT_TRUE(controles::config_opt(ombrix::test::formes(), 3));
    EXPECT_FALSE(controles::config_opt(ombrix::test::formes(), 34));
    EXPECT_EQ(controles::valeur(ombrix::test::formes(), "config", "opt_OM", 1), -1);
    EXPECT_EQ(controles::texte(ombrix::test::formes(), "config", "totalex"), " 1 exemplaire");
    EXPECT_EQ(controles::brut_param(ombrix::test::formes(), 28), "0.2");
    EXPECT_EQ(ombrix::test::config_fenetre().combo("CAM_FREQ").list_index(), 2);
    EXPECT_EQ(ombrix::test::lptav_fenetre().combo("l525", 1).list_index(), 3);
}

// The whole-file golden files, one per locale, on the control models.
class FenetresGolden : public Fenetres, public ::testing::WithParamInterface<const char*> {
protected:
    // Only "C" picks parlo_C.set; any other locale uses parlo_fr.set.
    std::string golden() const {
        const bool c = std::string(GetParam()) == "C";
        return (fs::path(SUITE_TESTDATA) / (c ? "parlo_C.set" : "parlo_fr.set")).string();
    }
    void SetUp() override {
        Fenetres::SetUp();
        // The base set-up runs first, so TearDown still finds its state when the locale is missing
        // and the test is skipped.
        SUITE_USE_LOCALE_OR_SKIP(GetParam());
    }
    // The start-up reads of the golden file.
    void demarrer() {
        // The golden record has a webcam chosen, which the file does not restore.
        ombrix::test::config_fenetre().combo("liste_WEBCAM").add_item("Webcam");
        ombrix::test::config_fenetre().combo("liste_WEBCAM").set_list_index(0);
        // Three reads in a row: the file with true, its chosen values, then the file again with
        // false.
        LIRE_REGLAGES(ombrix::test::voisins_factices(), golden(), true);
        LIRE_REGLAGES_CHOISIS(ombrix::test::voisins_factices(), golden());
        LIRE_REGLAGES(ombrix::test::voisins_factices(), golden(), false);
    }
};

// Reading the golden file and writing the record back gives the same bytes, with no message to the
// user along the way.
TEST_P(FenetresGolden, GoldenFileRoundTripsThroughTheControls) {
    demarrer();
    EXPECT_TRUE(host_.messages().empty());
    EXPECT_EQ(ombrix::test::config_fenetre().button("BTFT").font().size, 12.5f);
    EXPECT_TRUE(ombrix::test::config_fenetre().button("BTFT").font().bold);
    EXPECT_EQ(ombrix::test::config_fenetre().button("BTFT").font().name, "Times New Roman")
        << "bt_pol(2) chosen by line 28";
    EXPECT_EQ(ombrix::test::config_fenetre().combo("L_OPT28").list_index(), 4);
    EXPECT_TRUE(stock().option("opt_etau", 1).value());
    EXPECT_FALSE(stock().option("opt_etau", 0).value());
    EXPECT_EQ(ombrix::test::Pres().window_state(), 2);
    ASSERT_TRUE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), fichier("AGAIN.SET")));
    EXPECT_EQ(suite::read_file(fichier("AGAIN.SET")), suite::read_file(golden()));
}

// A copy of the golden file edited by hand with values the controls or fields refuse: the
// read goes through, every refused value keeps what the golden file gave, so the record
// writes the golden bytes again.
TEST_P(FenetresGolden, HandEditedValuesKeepWhatTheControlsAccept) {
    // The edited lines the controls refuse.
    echecs_attendus_ = {"reglages_fichier.cpp: list index 9 outside L_OPT28 (5 entries)",
                        "reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: list index 7 outside list_CAM (3 entries)",
                        "reglages_fichier.cpp: list index 99 outside in_pin(0) (18 entries)",
                        "reglages_fichier.cpp: list index 9 outside LST_A (6 entries)",
                        "reglages_fichier.cpp: list index 40 outside in_pin(13) (18 entries)",
                        "reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: list index 9 outside L_VAL (9 entries)",
                        "reglages_fichier.cpp: slider value 99 outside 0..10",
                        "reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: slider value 11 outside 0..10",
                        "reglages_fichier.cpp: slider value -20 outside -10..10",
                        "reglages_fichier.cpp: slider value 9 outside 0..8",
                        "reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: overflow: value does not fit in 16 bits",
                        "reglages_fichier.cpp: font size"};
    // The record first holds the golden values, so whatever an edited line fails to set stays as
    // the golden file gave it.
    demarrer();
    // The golden file's bytes are cp1252, turned into UTF-8 before the text is split into lines.
    auto lignes =
        suite::split_lines(suite::cp1252_to_utf8(suite::read_file(golden()).value_or("")));
    // Pins the line count so each edit number below still lands on the line it is meant for.
    ASSERT_EQ(lignes.size(), 581u);
    const std::map<int, std::string> edits = {
        {77, " 9 "},  // list indexes beyond their lists
        {186, " 7 "},     {198, " 99 "},    {267, " 9 "},     {332, " 40 "},
        {379, " 9 "},     {114, " 40000 "},  // 16-bit fields
        {347, " 40000 "}, {464, " 40000 "}, {510, " 40000 "}, {512, " 99999 "},
        {486, " 11 "},  // sliders beyond their ranges
        {487, "-20 "},    {488, " 9 "},     {425, " 99 "},    {513, "-4 "},  // a font size
    };
    for (const auto& [n, t] : edits) lignes[std::size_t(n - 1)] = t;
    ASSERT_TRUE(suite::write_text_lines(fichier("MAIN.SET"), lignes));
    reglages.FORMAT_COMPTEURS = "0.00";  // as at the first read after start-up
    LIRE_REGLAGES(ombrix::test::voisins_factices(), fichier("MAIN.SET"), false);
    EXPECT_TRUE(host_.messages().empty());
    // Three values that edited lines tried to change, each still the golden one.
    EXPECT_EQ(ombrix::test::config_fenetre().combo("L_OPT28").list_index(), 4);
    EXPECT_EQ(ombrix::test::config_fenetre().slider("param81").value(), 6);
    EXPECT_EQ(reglages.TAUX_POURCENT, 120);
    // The rewrite matching the golden bytes shows that no refused value reached the record.
    ASSERT_TRUE(ECRIRE_REGLAGES(ombrix::test::voisins_factices(), fichier("AGAIN.SET")));
    EXPECT_EQ(suite::read_file(fichier("AGAIN.SET")), suite::read_file(golden()));
}

// Each golden test runs once under C and once under fr_FR.UTF-8, named C and fr.
INSTANTIATE_TEST_SUITE_P(Locales, FenetresGolden, ::testing::Values("C", "fr_FR.UTF-8"),
                         [](const auto& i) { return std::string(i.param) == "C" ? "C" : "fr"; });

TEST_F(Fenetres, ControlsRejectWhatTheyCannotHoldAndGroupsKeepOneChoice) {
    echecs_attendus_ = {"reglages_fichier.cpp: list index 9 outside L_OPT28 (5 entries)",
                        "reglages_fichier.cpp: font size"};
    ombrix::test::config_fenetre().combo("L_OPT28").set_list_index(1);
    ombrix::test::config_fenetre().slider("param81").set_value(3);
    // Several -1 lines fall in the opt_fin group, and the group still ends with a single option
    // chosen, the one set last.
    lire_avec({{77, " 9 "}, {83, "-1"}, {84, "-1"}, {91, "-1"}, {10, "0"}});
    EXPECT_EQ(ombrix::test::config_fenetre().combo("L_OPT28").list_index(), 1)
        << "an index beyond the list is skipped";
    EXPECT_TRUE(ombrix::test::config_fenetre().option("opt_fin", 1).value());
    EXPECT_FALSE(ombrix::test::config_fenetre().option("opt_fin", 0).value())
        << "the last -1 of a group wins";
    EXPECT_EQ(reglages.MODE_MACHINE, 0);
    EXPECT_FALSE(police_rejetee_);
    EXPECT_EQ(ombrix::test::config_fenetre().slider("param81").value(), 3);

    lire_avec({{17, " 0 "}});
    EXPECT_TRUE(police_rejetee_);
    EXPECT_EQ(ombrix::test::config_fenetre().button("BTFT").font().size, 18.f);
    EXPECT_EQ(ombrix::test::config_fenetre().button("BTFT2").font().name, "Arial");
    EXPECT_EQ(ombrix::test::config_fenetre().slider("param81").value(), 6);
    EXPECT_EQ(ombrix::test::config_fenetre().combo("ARR_PLAN").list_index(), 2);
    EXPECT_TRUE(ombrix::test::config_fenetre().slider("param82").visible());
}

TEST_F(Fenetres, ReaderRunsTheHandlers) {
    lire_avec({{93, "0"}});
    EXPECT_EQ(reglages.OPTION_EDITEUR_ISO, 0);
    EXPECT_TRUE(ombrix::test::config_fenetre().button("bt_bout_2d").value())
        << "a view mode is always chosen";
    EXPECT_TRUE(ombrix::test::config_fenetre().option("OPT_PLAC", reglages.PLACEMENT).value());
    EXPECT_TRUE(ombrix::test::lptav_fenetre().button("SELAX", reglages.AXE_CHOISI).value());
}

// Each script runs on the form that the scripted host shows, in queue order, one per dialog word,
// and the host's log records every show.
TEST_F(Fenetres, DialogWordsShowTheModelsModally) {
    ombrix::test::config_fenetre().text("param", 7).set_text("16");
    // "Poursuivre": the edit stays.
    modal_.scripts.push_back([](Form& f) {
        f.text("param", 7).set_text("24");
        f.button("quitter").user_click();
    });
    std::string reponse;
    bool garder = false;
    EXECUTER_COMMANDE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                      "SET", reponse, garder);
    EXPECT_EQ(ombrix::test::config_fenetre().text("param", 7).text(), "24");
    // "Annuler": the backup comes back.
    modal_.scripts.push_back([](Form& f) {
        // Clicking annuler brings back the values from before the dialog, for the text and for
        // check box 22 alike.
        f.text("param", 7).set_text("99");
        f.check("OPT", 22).set_checked(true);
        f.button("annuler").user_click();
    });
    EXECUTER_COMMANDE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                      "SET", reponse, garder);
    EXPECT_EQ(ombrix::test::config_fenetre().text("param", 7).text(), "24");
    EXPECT_FALSE(controles::config_opt(ombrix::test::formes(), 22));
    // The stock and port dialogs, closed from the window: cancelled.
    modal_.scripts.push_back([](Form& f) {
        // Hiding the stock form from the script counts as a cancel, so opt_etau falls back to
        // option 0.
        f.option("opt_etau", 1).set_value(true);
        f.hide();
    });
    EXECUTER_COMMANDE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                      "JAUGE", reponse, garder);
    EXPECT_TRUE(stock().option("opt_etau", 0).value());
    modal_.scripts.push_back([](Form& f) {
        // Cancelling the port dialog leaves param 11 at 0.01 and discards the typed 1/4.
        f.text("param", 11).set_text("1/4");
        f.button("annuler").user_click();
    });
    EXECUTER_COMMANDE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                      "LPT", reponse, garder);
    EXPECT_EQ(controles::interface_param(ombrix::test::formes(), 11), "0.01");
    // Four dialogs, each shown through the modal host: config twice, then BRUT and lptav.
    EXPECT_EQ(modal_.log, (std::vector<std::string>{"modal: config", "modal: config", "modal: BRUT",
                                                    "modal: lptav"}));
}

}  // namespace
