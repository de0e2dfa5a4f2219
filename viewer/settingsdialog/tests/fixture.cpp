#include "fixture.hpp"

#include <unistd.h>

#include "ombrix/catalogue.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/etat_config.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/reglages_lignes.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/voisins.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"
#include "suite/test_locale.hpp"

namespace fs = std::filesystem;

namespace ombrix::test {

namespace {
void remettre() {
    reset_etat_core();
    reset_etat_reglages();
    reset_etat_reglages_098_310();
    reset_etat_reglages_311_581();
    reset_etat_lecteurs();
    reset_etat_rendu();
    reset_etat_config();
    reset_etat_dialogue_brut();
    reset_etat_interface();
    COULEUR_EDITEE = 0;
    MARQUE_REDESSIN = 0;
    MARQUAGE_ACTIF = 0;
    MODE_SOURIS = 0;
    DEBUG_GRAPHIQUE = 0;
    reglages::effacer_textes_bruts();
    reset_autour();
    reset_voisins();
    lier_voisins_lecteurs();
    config::reset_voisinage();
    config::fermer_fichier_debug();
    controles::set_source(nullptr);
    controles::memoire().vider();
    rendu::reinitialiser_pres();
}
}  // namespace

void ConfigTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("setdlg_" + std::to_string(::getpid()) + "_" +
                                        info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "PILOTES" / "SET");
    fs::create_directories(dir_ / "SYSTEM");
    suite::set_program_dir(dir_);
    suite::set_decimal_separator_override(".");
    ouvrir_catalogue(fs::path(SUITE_BIN_DIR) / "SYSTEM" / "textes.frn");
    remettre();
    voisins().fin_immediate = [] {};
    lier_reglages();
    fenetres::charger_fenetres_reglages();
    config::installer_dialogue_config();
    // The dialog is shown from the main window, which has finished its start-up.
    DEMARRAGE = 0;
    prev_modal_ = suite::forms::set_modal_host(&modal_);
    prev_dialogues_ = suite::forms::set_dialogs(&dialogues_);
}

void ConfigTest::TearDown() {
    EXPECT_EQ(suite::testing::failed_steps(), echecs_attendus_) << "failed steps";
    suite::forms::set_modal_host(prev_modal_);
    suite::forms::set_dialogs(prev_dialogues_);
    fenetres::liberer_fenetres_reglages();
    remettre();
    fermer_catalogue();
    suite::set_program_dir({});
    suite::set_decimal_separator_override("");
    fs::remove_all(dir_);
}

suite::forms::Form& ConfigTest::C() { return fenetres::Config(); }

std::string ConfigTest::fichier_reglages() const {
    return (dir_ / "PILOTES" / "SET" / "PARLO.SET").string();
}

}  // namespace ombrix::test
