// Resets the core services' shared state around each test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "etat_propre.hpp"
#include "voisins_factices.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/voisins.hpp"
#include "suite/numbers.hpp"
#include "suite/test_locale.hpp"

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { remettre(); }
    void TearDown() override {
        EXPECT_EQ(suite::testing::failed_steps(), echecs_attendus_) << "failed steps";
        remettre();
    }
    static void remettre() {
        ombrix::test::etat_propre();
        suite::set_decimal_separator_override(".");
    }
    static void texte(const char* form, const char* ctrl, int index, const std::string& v) {
        ombrix::test::formes().set_texte(form, ctrl, index, v);
    }
    static void valeur(const char* form, const char* ctrl, int index, double v) {
        ombrix::test::formes().set_valeur(form, ctrl, index, v);
    }
    static std::string lu(const char* form, const char* ctrl, int index = -1) {
        return ombrix::controles::texte(ombrix::test::formes(), form, ctrl, index);
    }
    // The steps a test expects to fail, as "file: what" (usually none).
    std::vector<std::string> echecs_attendus_;
    // The job the fake window shows: what the settings and the command words act on.
    ombrix::Travail& job = ombrix::test::voisins_factices().job;
    // And its state.
    ombrix::EtatFenetre& etat_fenetre = ombrix::test::voisins_factices().etat_fenetre;

    // The test's own program folder, made on first use.
    const std::filesystem::path& dossier_programme() {
        if (!dossier_) dossier_.emplace();
        return dossier_->chemin();
    }

private:
    std::optional<ombrix::test::DossierProgramme> dossier_;
};
