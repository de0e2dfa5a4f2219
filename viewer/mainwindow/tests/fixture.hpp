// Test fixture of the main window: a program folder of its own with the text catalogue,
// headless hosts for messages, modal forms and common dialogs, an offscreen GL view,
// and every shared value back to its start.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "suite/forms.hpp"
#include "suite/gl/osmesa_context.hpp"
#include "suite/host.hpp"

namespace ombrix::test {

namespace fs = std::filesystem;

class FenetreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads and shows the window with this command line: the whole start-up.
    void demarrer(const std::string& ligne = "");
    // Closes the window as the user would.
    void fermer();
    // One tick of the 20 ms timer.
    void tic();
    static std::string donnee(const std::string& nom);
    static std::string echantillon();

    fs::path dossier_, ancien_dossier_;
    suite::HeadlessHost hote_;
    std::unique_ptr<suite::ScopedHost> portee_;
    suite::forms::ScriptedModalHost modal_;
    suite::forms::ScriptedDialogs dialogues_;
    std::unique_ptr<suite::gl::OffscreenContext> gl_;
    int fins_ = 0;
};

void remettre_a_zero();

}  // namespace ombrix::test
