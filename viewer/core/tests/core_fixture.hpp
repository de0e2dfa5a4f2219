// Resets the core services' shared state around each test.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "ombrix/controles.hpp"
#include "ombrix/etat_core.hpp"
#include "ombrix/fenetre_services.hpp"
#include "ombrix/file_commandes.hpp"
#include "ombrix/voisins.hpp"
#include "ombrix/lecteurs.hpp"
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
        ombrix::reset_etat_core();
        ombrix::reset_voisins();
        ombrix::lier_voisins_lecteurs();
        ombrix::etat_pres = {};
        ombrix::RELOAD_EN_ATTENTE = false;
        ombrix::controles::set_source(nullptr);
        ombrix::controles::memoire().vider();
        suite::set_decimal_separator_override(".");
    }
    static void texte(const char* form, const char* ctrl, int index, const std::string& v) {
        ombrix::controles::memoire().set_texte(form, ctrl, index, v);
    }
    static void valeur(const char* form, const char* ctrl, int index, double v) {
        ombrix::controles::memoire().set_valeur(form, ctrl, index, v);
    }
    static std::string lu(const char* form, const char* ctrl, int index = -1) {
        return ombrix::controles::texte(form, ctrl, index);
    }
    // The steps a test expects to fail, as "file: what" (usually none).
    std::vector<std::string> echecs_attendus_;

    static std::filesystem::path dossier_temp(const std::string& nom) {
        auto d = std::filesystem::temp_directory_path() /
                 ("core_" + nom + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }
};
