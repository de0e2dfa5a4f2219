// The settings windows loaded with the settings dialog's behaviour installed, in a
// program folder of the test's own, with the shared state reset around each test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ombrix/travail.hpp"
#include "etat_propre.hpp"
#include "voisins_factices.hpp"
#include "ombrix/config_dialogue.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "suite/forms.hpp"
#include "suite/host.hpp"

namespace ombrix::test {

// The step of the view buttons that reaches the main window's view menu: the main
// window of these tests is the settings' stand-in, which has no menus.
inline const std::string kSansMenuPres = "config_options.cpp: no control mnu_choix_vue_pan on PRES";

// The dialog's neighbours as a test gives them: the test's own action when it set one,
// else nothing (no palette editor, no text viewer).
struct VoisinageFactice : config::Voisinage {
    std::function<void(int16_t n)> sur_editer_palette;
    std::function<void(const std::string& chemin)> sur_montrer_texte;
    void editer_palette(int16_t n) override {
        if (sur_editer_palette) sur_editer_palette(n);
    }
    void montrer_texte(const std::string& chemin) override {
        if (sur_montrer_texte) sur_montrer_texte(chemin);
    }
};

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    suite::forms::Form& C() { return dialogue_->forme(); }
    config::DialogueConfig& D() { return *dialogue_; }
    std::string fichier_reglages() const;

    // The steps a test expects to fail, as "file: what" (usually none).
    // The job the fake window shows: the one the dialog acts on.
    ombrix::Travail& job = voisins_factices().job;
    ombrix::EtatFenetre& etat_fenetre = voisins_factices().etat_fenetre;
    std::vector<std::string> echecs_attendus_;
    VoisinageFactice voisinage_;
    DossierProgramme dossier_;
    std::filesystem::path dir_ = dossier_.chemin();
    std::unique_ptr<suite::forms::Form> stock_;
    suite::HeadlessHost host_;
    suite::ScopedHost scoped_{host_};
    suite::forms::ScriptedModalHost modal_;
    suite::forms::ModalHost* prev_modal_ = nullptr;
    suite::forms::ScriptedDialogs dialogues_;
    suite::forms::DialogService* prev_dialogues_ = nullptr;
    // The renderer of the main window the dialog acts on: a stand-in window.
    Rendu rendu_{ombrix::test::voisins_factices().formes()};
    std::unique_ptr<config::DialogueConfig> dialogue_;
    std::unique_ptr<fenetres::ModeleLptav> lpt_;  // the port dialog's model, as the window holds it
    // The dialogs the interpreter shows, with the last answer.
    DialoguesRepondus repondus_{voisins_factices().formes()};
};

}  // namespace ombrix::test
