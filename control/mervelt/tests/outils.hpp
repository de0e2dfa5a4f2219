// A temporary program folder and user configuration for each test, so that the machine
// and user registries, and the files the tests write, never touch the real ones.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "suite/host.hpp"
#include "suite/paths.hpp"

class DossierTemporaire : public ::testing::Test {
protected:
    void SetUp() override {
        static int compteur = 0;
        dossier = std::filesystem::temp_directory_path() /
                  ("mervelt_" + std::to_string(::getpid()) + "_" + std::to_string(++compteur));
        std::filesystem::remove_all(dossier);
        std::filesystem::create_directories(dossier);
        suite::set_program_dir(dossier);
        ::setenv("SUITE_PROGRAM_DIR", dossier.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dossier / "cfg").c_str(), 1);
        // Where the suite writes when the program folder is not writable.
        ::setenv("XDG_DATA_HOME", (dossier / "donnees").c_str(), 1);
        precedent = suite::set_host(&hote);
    }
    void TearDown() override {
        suite::set_host(precedent);
        suite::set_program_dir({});
        std::filesystem::remove_all(dossier);
    }
    static std::string Lire(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static std::filesystem::path Donnee(const char* nom) {
        return std::filesystem::path(SUITE_TESTDATA) / nom;
    }

    std::filesystem::path dossier;
    suite::HeadlessHost hote;
    suite::HostServices* precedent = nullptr;
};
