// Test fixture of the main window: a program folder of its own with the text catalogue,
// and the program as it runs (ombrix::Programme: the Qt view, its host and modal loops,
// the dialogs, the command link), its 3D view on an offscreen GL context that arrives
// after the load as the canvas's does. Message boxes, input boxes and file dialogs are
// the real Qt ones: a desk clerk answers them from queues and writes down what they said.
#pragma once
#include <gtest/gtest.h>

#include <QObject>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "etat_propre.hpp"
#include "guichet.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/programme.hpp"
#include "suite/forms.hpp"
#include "suite/gl/osmesa_context.hpp"
#include "suite/host.hpp"

namespace ombrix::test {

namespace fs = std::filesystem;

class FenetreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the program with this command line (its whole start-up), then lets its event
    // loop run once so that the 3D view's context arrives, and runs the tick it asks for.
    void demarrer(const std::string& ligne = "");
    // Ends the running program and puts the shared state back (a second start follows).
    void arreter();
    // Closes the window as the user would.
    void fermer();
    // One tick of the 20 ms timer.
    void tic();
    // Lets the event loop run what is pending.
    static void laisser_passer();
    // The running program's main window.
    FenetreOmbrix& fenetre() { return programme_->fenetre_principale(); }
    // Its form PRES.
    suite::forms::Form& pres() { return fenetre().forme(); }
    static std::string donnee(const std::string& nom);
    static std::string echantillon();

    DossierProgramme programme_dossier_{DossierProgramme::Catalogue::construit};
    fs::path dossier_ = programme_dossier_.chemin();
    fs::path ancien_dossier_;
    std::unique_ptr<Guichet> guichet_;
    std::unique_ptr<suite::gl::OffscreenContext> gl_;
    std::unique_ptr<Programme> programme_;
    std::string nom_lien_;
    // The steps a test expects to fail, as "file: what" (usually none); checked at the end.
    std::vector<std::string> echecs_attendus_;
};

// The pixels of the view that differ from its corner's, the background.
int64_t points_dessines(const suite::gl::OffscreenContext& g);

}  // namespace ombrix::test
