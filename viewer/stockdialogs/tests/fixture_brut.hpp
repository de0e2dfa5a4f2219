// The stock dialog on the settings windows' models, headless: a program folder of its
// own, the text catalogue, the scripted modal host.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "etat_propre.hpp"
#include "voisins_factices.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/dialogue_brut.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"

namespace test_brut {

namespace fs = std::filesystem;
using namespace ombrix;
using namespace suite::forms;

class DialogueBrut : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LC_ALL", "C", 1);
        suite::reset_locale_cache();
        ombrix::test::etat_propre();
        etat_fenetre.DEMARRAGE = 0;
        ouvrir_catalogue(fs::path(SUITE_BIN_DIR) / "SYSTEM" / "textes.frn");
        prev_ = set_modal_host(&modal_);
        fenetres::charger_fenetres_reglages(ombrix::test::voisins_factices().formes());
        config_ = std::make_unique<fenetres::ModeleConfig>(ombrix::test::voisins_factices());
        lpt_ = std::make_unique<fenetres::ModeleLptav>(ombrix::test::voisins_factices());
        brut_ = std::make_unique<ombrix::DialogueBrut>(ombrix::test::voisins_factices());
        static DialoguesAvecBrut dialogues;
        dialogues.installer(brut_.get());
        ombrix::test::voisins_factices().dialogues_poses = &dialogues;
        hote_prec_ = suite::set_host(&hote_);
    }
    void TearDown() override {
        EXPECT_EQ(suite::testing::failed_steps(), echecs_attendus_) << "failed steps";
        suite::set_host(hote_prec_);
        brut_.reset();
        lpt_.reset();
        config_.reset();
        fenetres::liberer_fenetres_reglages(ombrix::test::voisins_factices().formes());
        set_modal_host(prev_);
        fermer_catalogue();
    }
    // The job the fake window shows: the one the dialog acts on.
    Travail& job = ombrix::test::voisins_factices().job;
    EtatFenetre& etat_fenetre = ombrix::test::voisins_factices().etat_fenetre;
    // The window's stock dialog, on the fake window.
    ombrix::DialogueBrut& D() { return *brut_; }
    Form& B() { return D().forme(); }
    TextBox& p(int k) { return B().text("param", k); }
    std::string t(int k) { return p(k).text(); }
    // Opens the dialog as "JAUGE" does; `script` acts as the user.
    void jauge(std::function<void(Form&)> script) {
        modal_.scripts.push_back(std::move(script));
        std::string reponse;
        bool garder = false;
        EXECUTER_COMMANDE(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat(),
                          "JAUGE", reponse, garder);
    }

    // The steps a test expects to fail, as "file: what" (usually none).
    std::vector<std::string> echecs_attendus_;
    std::unique_ptr<ombrix::DialogueBrut> brut_;
    ombrix::test::DossierProgramme dossier_;
    fs::path dir_ = dossier_.chemin();
    ScriptedModalHost modal_;
    ModalHost* prev_ = nullptr;
    suite::HeadlessHost hote_;
    suite::HostServices* hote_prec_ = nullptr;
    std::unique_ptr<fenetres::ModeleConfig>
        config_;  // the settings dialog's model, as the window holds it
    std::unique_ptr<fenetres::ModeleLptav> lpt_;  // the port dialog's model, as the window holds it
};

}  // namespace test_brut
