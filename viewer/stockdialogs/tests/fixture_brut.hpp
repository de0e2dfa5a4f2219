// The stock dialog on the settings windows' models, headless: a program folder of its
// own, the text catalogue, the scripted modal host.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ombrix/catalogue.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/dialogue_brut.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/etat_lecteurs.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/etat_reglages_311_581.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/lecteurs.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/voisins.hpp"
#include "suite/forms.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/paths.hpp"

namespace test_brut {

namespace fs = std::filesystem;
using namespace ombrix;
using namespace suite::forms;

class DialogueBrut : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("brut_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "PILOTES" / "SET");
        fs::create_directories(dir_ / "SYSTEM");
        suite::set_program_dir(dir_);
        setenv("LC_ALL", "C", 1);
        suite::reset_locale_cache();
        reset_etat_core();
        reset_etat_reglages();
        reset_etat_reglages_098_310();
        reset_etat_reglages_311_581();
        reset_etat_lecteurs();
        reset_etat_dialogue_brut();
        reset_autour();
        reset_voisins();
        voisins().fin_immediate = [] {};
        FACTEUR_UNITE = 1;
        MASQUE_COTE = "0.00";
        DEMARRAGE = 0;
        ouvrir_catalogue(fs::path(SUITE_BIN_DIR) / "SYSTEM" / "textes.frn");
        prev_ = set_modal_host(&modal_);
        fenetres::charger_fenetres_reglages();
        lier_voisins_lecteurs();
        lier_dialogue_brut();
        hote_prec_ = suite::set_host(&hote_);
    }
    void TearDown() override {
        suite::set_host(hote_prec_);
        fenetres::liberer_fenetres_reglages();
        set_modal_host(prev_);
        fermer_catalogue();
        suite::set_program_dir({});
        fs::remove_all(dir_);
    }
    Form& B() { return fenetres::Brut(); }
    TextBox& p(int k) { return B().text("param", k); }
    std::string t(int k) { return p(k).text(); }
    // Opens the dialog as "JAUGE" does; `script` acts as the user.
    void jauge(std::function<void(Form&)> script) {
        modal_.scripts.push_back(std::move(script));
        std::string reponse;
        bool garder = false;
        EXECUTER_COMMANDE("JAUGE", reponse, garder);
    }

    fs::path dir_;
    ScriptedModalHost modal_;
    ModalHost* prev_ = nullptr;
    suite::HeadlessHost hote_;
    suite::HostServices* hote_prec_ = nullptr;
};

}  // namespace test_brut
