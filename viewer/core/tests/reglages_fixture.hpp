// What the settings record's tests share: a program folder of the test's own, a clean
// state, numbers in the C locale's form, the end of the program stood aside and a host
// that answers the message boxes.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "etat_propre.hpp"
#include "voisins_factices.hpp"
#include "ombrix/voisins.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "suite/test_locale.hpp"

// What the plain store, which stands in for windows it has no design of, makes a read fail:
// a font size it never got (0) and a number box it holds empty, both written into the
// record's image and refused when read back.
inline const std::string kTailleNulle = "reglages_fichier.cpp: font size 0";
inline const std::string kNombreVide = "reglages_fichier.cpp: not a number: ";

// Failed steps in order, given as runs of the same one: {count, "file: what"}.
inline std::vector<std::string> en_series(std::initializer_list<std::pair<int, std::string>> s) {
    std::vector<std::string> v;
    for (const auto& [n, quoi] : s) v.insert(v.end(), std::size_t(n), quoi);
    return v;
}

template <class Hote = suite::HeadlessHost>
class ReglagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        suite::testing::use_number_form_of("C");
        ombrix::test::etat_propre();
    }
    void TearDown() override {
        EXPECT_EQ(suite::testing::failed_steps(), echecs_attendus_) << "failed steps";
        suite::testing::use_number_form_of("C");
    }
    // A file of the settings folder, which the suite's own path makes as it makes it for the
    // program.
    std::string fichier(const char* nom = "PARLO.SET") const {
        return suite::user_path(std::string("PILOTES\\SET\\") + nom).string();
    }

    // The steps a test expects to fail, as "file: what" (usually none).
    std::vector<std::string> echecs_attendus_;
    // The job the fake window shows: what the settings and the command words act on.
    ombrix::Travail& job = ombrix::test::voisins_factices().job;
    // And its state.
    ombrix::EtatFenetre& etat_fenetre = ombrix::test::voisins_factices().etat_fenetre;
    ombrix::test::DossierProgramme dossier_;
    std::filesystem::path dir_ = dossier_.chemin();
    Hote host_;
    suite::ScopedHost scoped_{host_};
};
