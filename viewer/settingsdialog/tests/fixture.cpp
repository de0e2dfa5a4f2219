// The settings windows loaded with the settings dialog's behaviour, for its tests.
#include "fixture.hpp"

#include "etat_propre.hpp"
#include "voisins_factices.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"

namespace fs = std::filesystem;

namespace ombrix::test {

namespace {
void remettre() {
    etat_propre();
    config::fermer_fichier_debug();
}
}  // namespace

void ConfigTest::SetUp() {
    suite::set_decimal_separator_override(".");
    ouvrir_catalogue(fs::path(SUITE_BIN_DIR) / "SYSTEM" / "textes.frn");
    remettre();
    // The window's stock form, which the settings record reads and writes.
    stock_ = fenetres::faire_brut();
    ombrix::test::voisins_factices().formes().poser_brut(stock_.get());
    fenetres::charger_fenetres_reglages(ombrix::test::voisins_factices().formes());
    ombrix::test::voisins_factices().rendu_pose = &rendu_.etat;
    dialogue_ = std::make_unique<config::DialogueConfig>(voisinage_,
                                                         ombrix::test::voisins_factices(), rendu_);
    lpt_ = std::make_unique<fenetres::ModeleLptav>(ombrix::test::voisins_factices());
    ombrix::test::voisins_factices().dialogues_poses = &repondus_;
    // The dialog is shown from the main window, which has finished its start-up.
    etat_fenetre.DEMARRAGE = 0;
    prev_modal_ = suite::forms::set_modal_host(&modal_);
    prev_dialogues_ = suite::forms::set_dialogs(&dialogues_);
}

void ConfigTest::TearDown() {
    EXPECT_EQ(suite::testing::failed_steps(), echecs_attendus_) << "failed steps";
    suite::forms::set_modal_host(prev_modal_);
    suite::forms::set_dialogs(prev_dialogues_);
    lpt_.reset();
    dialogue_.reset();
    fenetres::liberer_fenetres_reglages(ombrix::test::voisins_factices().formes());
    remettre();
    fermer_catalogue();
    suite::set_decimal_separator_override("");
}

std::string ConfigTest::fichier_reglages() const { return chemin_reglages(); }

}  // namespace ombrix::test
