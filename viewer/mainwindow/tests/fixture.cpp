// The main window's test fixture: a program folder of its own and the program as it runs.
#include "fixture.hpp"
#include "suite/test_locale.hpp"

#include <unistd.h>

#include "etat_propre.hpp"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "ombrix/catalogue.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "suite/qtforms/qtforms.hpp"

namespace ombrix::test {

// The corner pixel (0,0) counts as the background and every pixel of every row is compared with
// it. A blank view gives 0. If something is drawn over the corner, that colour becomes the
// "background" and the count measures the rest.
int64_t points_dessines(const suite::gl::OffscreenContext& g) {
    const int64_t fond = g.pixel(0, 0);
    int64_t n = 0;
    for (int y = 0; y < g.height_px(); ++y)
        for (int x = 0; x < g.width_px(); ++x)
            if (g.pixel(x, y) != fond) ++n;
    return n;
}

// --- FenetreTest -------------------------------------------------------------------------------

void FenetreTest::SetUp() {
    // Only the first test of the process makes the QApplication, and it is never deleted, so later
    // tests reuse it. argc and argv are static because QApplication keeps referring to them. The
    // offscreen platform is set only when the environment names none.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char nom[] = "ombrix";
        static char* argv[] = {nom, nullptr};
        if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
    }
    ancien_dossier_ = fs::current_path();
    const std::string nom = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The pid and the test name keep command links of parallel runs and of successive tests apart,
    // e.g. pid 4242 and test Foo give "mainwindow-4242-Foo".
    nom_lien_ = "mainwindow-" + std::to_string(getpid()) + "-" + nom;
    ::setenv("SUITE_WINDOWS_DIR", dossier_.c_str(), 1);
    // Shared state is reset before the clerk and the 320 by 240 context are made, so nothing left
    // by an earlier test reaches them.
    etat_propre();
    guichet_ = std::make_unique<Guichet>();
    gl_ = std::make_unique<suite::gl::OffscreenContext>(320, 240);
}

void FenetreTest::TearDown() {
    // The program is stopped before the failed steps are compared, so steps that fail while it
    // closes are counted too.
    arreter();
    EXPECT_EQ(suite::testing::failed_steps(), echecs_attendus_) << "failed steps";
    // The clerk and the GL context go only after the program, which used the context as its
    // surface.
    guichet_.reset();
    gl_.reset();
    std::error_code ec;
    // The error_code overload keeps teardown from throwing if the saved folder has gone.
    fs::current_path(ancien_dossier_, ec);
    ::unsetenv("SUITE_WINDOWS_DIR");
}

void FenetreTest::demarrer(const std::string& ligne) {
    OptionsProgramme o;
    o.surface = gl_.get();
    o.nom_lien = nom_lien_;
    programme_ = std::make_unique<Programme>(ligne, o);
    // Delivers the posted events, among them the context's arrival at the 3D view.
    laisser_passer();
    // The redraw that the context's arrival asked for, so that a later tick of the
    // event loop has nothing left of the start-up to do.
    tic();
}

void FenetreTest::arreter() {
    // The program is destroyed before the catalogue is closed and the shared state reset; pending
    // events then run with no program left to receive them.
    programme_.reset();
    fermer_catalogue();
    etat_propre();
    laisser_passer();
}

void FenetreTest::fermer() { pres().user_close(); }

void FenetreTest::tic() { pres().timer("tim").tick(); }

void FenetreTest::laisser_passer() {
    QCoreApplication::sendPostedEvents();
    // The second pass runs what the first pass posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

std::string FenetreTest::donnee(const std::string& nom) {
    return (fs::path(SUITE_TESTDATA) / nom).string();
}

// The sample lies three levels above the test data. lexically_normal folds the ".." parts
// textually, without touching the disk.
std::string FenetreTest::echantillon() {
    return (fs::path(SUITE_TESTDATA) / ".." / ".." / ".." / "samples" / "PIECE.UPA")
        .lexically_normal()
        .string();
}

}  // namespace ombrix::test
