// What the settings record's tests share: a program folder of the test's own, a clean
// state, numbers in the C locale's form, the end of the program stood aside and a host
// that answers the message boxes.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "etat_propre.hpp"
#include "ombrix/voisins.hpp"
#include "suite/host.hpp"
#include "suite/test_locale.hpp"

template <class Hote = suite::HeadlessHost>
class ReglagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        suite::testing::use_number_form_of("C");
        ombrix::test::etat_propre();
        ombrix::voisins().fin_immediate = [] {};
    }
    void TearDown() override { suite::testing::use_number_form_of("C"); }
    std::string fichier(const char* nom = "PARLO.SET") const {
        return (dir_ / "PILOTES" / "SET" / nom).string();
    }

    ombrix::test::DossierProgramme dossier_;
    std::filesystem::path dir_ = dossier_.chemin();
    Hote host_;
    suite::ScopedHost scoped_{host_};
};
