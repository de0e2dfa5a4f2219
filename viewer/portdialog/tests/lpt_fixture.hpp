// A loaded "lptav" model with the dialog's behaviour, a program folder of its own, a small
// text catalogue and scripted hosts; every shared value the dialog touches is reset.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "etat_propre.hpp"
#include "voisins_factices.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/dialogue_lpt.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/etat_interface.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/etat_reglages.hpp"
#include "ombrix/etat_reglages_098_310.hpp"
#include "ombrix/etat_reglages_311_581.hpp"
#include "ombrix/types_rendu.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/reglages.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/forms.hpp"
#include "suite/host.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"
#include "suite/textfile.hpp"

namespace lpt_test {

namespace fs = std::filesystem;
using namespace ombrix;
using namespace suite::forms;

// Catalogue texts the tests recognise.
inline const std::map<int, std::string> kTextes = {{1802, "(aucune)"},
                                                   {1807, "Simulateur (démo)"},
                                                   {2051, "Interface LPT"},
                                                   {3274, "actif"},
                                                   {2188, "Calibrage impossible"},
                                                   {3073, "axes"},
                                                   {2992, "M04 outil"},
                                                   {2745, "Vitesse ("},
                                                   {1112, "Aucun profil"}};

class PortDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ecrire_catalogue(dir_ / "SYSTEM" / "textes.frn");
        suite::set_decimal_separator_override(".");
        remettre();
        // The window's stock form, which the settings record reads and writes.
        stock_ = fenetres::faire_brut();
        ombrix::test::voisins_factices().formes().poser_brut(stock_.get());
        ouvrir_catalogue(dir_ / "SYSTEM" / "textes.frn");
        host_prev_ = set_modal_host(&modal_);
        scoped_ = std::make_unique<suite::ScopedHost>(host_);
        fenetres::charger_fenetres_reglages(ombrix::test::voisins_factices().formes());
        config_ = std::make_unique<fenetres::ModeleConfig>(ombrix::test::voisins_factices());
        ombrix::test::voisins_factices().dialogues_poses = &repondus_;
        ombrix::test::voisins_factices().rendu_pose = &rendu_.etat;
        dialogue_ = std::make_unique<DialogueLpt>(ombrix::test::voisins_factices());
    }
    void TearDown() override {
        EXPECT_EQ(suite::testing::failed_steps(), echecs_attendus_) << "failed steps";
        scoped_.reset();
        set_modal_host(host_prev_);
        dialogue_.reset();
        config_.reset();
        fenetres::liberer_fenetres_reglages(ombrix::test::voisins_factices().formes());
        fermer_catalogue();
        remettre();
    }
    static void remettre() { ombrix::test::etat_propre(); }
    static void ecrire_catalogue(const fs::path& p) {
        int dernier = kTextes.rbegin()->first;
        std::string octets(std::size_t(dernier) * 80, ' ');
        for (auto& [n, t] : kTextes) {
            std::string c = suite::utf8_to_cp1252(t);
            octets.replace(std::size_t(n - 1) * 80, c.size(), c);
        }
        std::ofstream(p, std::ios::binary) << octets;
    }
    Rendu rendu_{ombrix::test::voisins_factices()
                     .formes()};  // the renderer of the window the dialog acts on: a stand-in
    DialogueLpt& D() { return *dialogue_; }
    Form& L() { return dialogue_->forme(); }
    ComboBox& liste(const char* n, int i = -1) { return L().combo(n, i); }
    static std::string fichier_reglages() { return chemin_reglages(); }
    // "Enregistrer les PILOTES PRM uniquement sur demande": OK and the calibration save nothing.
    static void config_opt_sur_demande(bool oui = true) {
        ombrix::test::config_fenetre().check("OPT", 34).set_checked(oui);
    }

    Travail& job_ = ombrix::test::voisins_factices().job;  // the job the dialog acts on
    EtatFenetre& etat_fenetre = ombrix::test::voisins_factices().etat_fenetre;  // its window's
    std::unique_ptr<DialogueLpt> dialogue_;
    // The settings dialog's model, as the window holds it.
    std::unique_ptr<fenetres::ModeleConfig> config_;
    // The steps a test expects to fail, as "file: what" (usually none).
    std::vector<std::string> echecs_attendus_;
    ombrix::test::DossierProgramme dossier_;
    fs::path dir_ = dossier_.chemin();
    std::unique_ptr<Form> stock_;
    // The dialogs the interpreter shows, with the last answer.
    ombrix::test::DialoguesRepondus repondus_{ombrix::test::voisins_factices().formes()};
    ScriptedModalHost modal_;
    ModalHost* host_prev_ = nullptr;
    suite::HeadlessHost host_;
    std::unique_ptr<suite::ScopedHost> scoped_;
};

}  // namespace lpt_test
