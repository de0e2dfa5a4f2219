// The program's own assembly: the 3D view's context arriving after the load, the dialogs
// loaded once the catalogue is open, the wheel shared with the widgets, the closing guard.
#include <QApplication>
#include <QListWidget>
#include <QLocale>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "fixture.hpp"
#include "ombrix/catalogue.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/pres_rendu.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/pres_rendu.hpp"
#include "suite/gl/gl.hpp"
#include "suite/textfile.hpp"

namespace ombrix::test {
namespace {

using Programme_ = FenetreTest;

// A death test's child ends where it stands: the program folder and the command link it
// made for itself (named after its own process) stay behind. They are cleared here; those
// of a process still running (another run of the suite) are left alone.
void effacer_restes_des_enfants(const std::string& test) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
        const std::string nom = e.path().filename().string();
        for (const std::string prefixe : {"ombrix_", "mainwindow-"}) {
            if (nom.rfind(prefixe, 0) != 0 || nom.size() < test.size() ||
                nom.compare(nom.size() - test.size(), test.size(), test) != 0)
                continue;
            const pid_t pid = pid_t(std::atol(nom.c_str() + prefixe.size()));
            if (pid <= 0 || pid == getpid() || (::kill(pid, 0) != 0 && errno == EPERM)) continue;
            if (::kill(pid, 0) == 0) continue;
            std::error_code ec2;
            fs::remove_all(e.path(), ec2);
        }
    }
}

TEST_F(Programme_, TheViewWaitsForItsContextThenDrawsTheJob) {
    OptionsProgramme o;
    o.surface = gl_.get();
    o.nom_lien = nom_lien_;
    programme_ = std::make_unique<Programme>(echantillon(), o);
    // Loaded and started, the job read and a redraw asked: nothing has reached GL yet.
    ASSERT_GT(fenetre().travail().NB_MVT, 100);
    EXPECT_TRUE(fenetre().rendu().etat.choix.MODES_VUES.trois_d());
    EXPECT_EQ(fenetre().rendu().surface(), nullptr);
    EXPECT_EQ(fenetre().rendu().etat.GL_BASE_LISTES, 0u);
    EXPECT_TRUE(gl_->make_current());
    GLint liste = -1;
    glGetIntegerv(GL_LIST_INDEX, &liste);
    EXPECT_EQ(liste, 0);

    // The context arrives from the event loop; the next tick draws what was asked.
    laisser_passer();
    ASSERT_NE(fenetre().rendu().etat.GL_BASE_LISTES, 0u);
    auto& v = pres().picture("vue");
    v.move(v.left(), v.top(), 320 * 15, 240 * 15);
    tic();
    EXPECT_EQ(fenetre().rendu().etat.DESSIN_EN_COURS, 0);
    glGetIntegerv(GL_LIST_INDEX, &liste);
    EXPECT_EQ(liste, 0) << "no display list is left open";
    EXPECT_GT(points_dessines(*gl_), 320 * 240 / 20)
        << "the stock and the paths cover part of the view";
}

// Qt's own texts (its dialogs' buttons, its line edits' menu) are French under a French
// locale once the program runs.
TEST_F(Programme_, QtsOwnTextsFollowTheLocale) {
    demarrer();
    const bool french = QLocale::system().language() == QLocale::French;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(),
              french ? "Annuler" : "Cancel");
}

TEST_F(Programme_, DialogsLoadOnceTheCatalogueIsOpen) {
    demarrer();
    // Captions the settings dialog's load takes from the catalogue.
    ASSERT_FALSE(TXT(886).empty());
    EXPECT_EQ(fenetre().formes().config().tab("Tab1").tab_caption(0), TXT(886));
    ASSERT_FALSE(TXT(10).empty());
    EXPECT_EQ(fenetre().formes().config().control("btajuster").caption(), TXT(10));
}

TEST_F(Programme_, TheWheelReachesTheViewOnceAndStillTurnsLists) {
    demarrer(echantillon());
    QListWidget liste;
    for (int i = 0; i < 200; ++i) liste.addItem(QString::number(i));
    liste.resize(120, 100);
    liste.show();
    laisser_passer();
    pres().picture("vue").user_mouse_move(0, 0, 10, 10);
    fenetre().etat().FENETRE_ACTIVE = -1;
    pres().timer("no_dess").set_enabled(false);
    fenetre().rendu().etat.camera.VUE_DISTANCE = -100;
    const int avant = liste.verticalScrollBar()->value();
    const QPointF p(20, 20);
    QWheelEvent e(p, liste.viewport()->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(liste.viewport(), &e);
    EXPECT_GT(liste.verticalScrollBar()->value(), avant) << "the list keeps its wheel";
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_DISTANCE, -110, 0.01)
        << "one turn, one step of the view";

    // At the end of the list the turn travels on to its parents: still one step.
    liste.verticalScrollBar()->setValue(liste.verticalScrollBar()->maximum());
    fenetre().rendu().etat.camera.VUE_DISTANCE = -100;
    QWheelEvent fin(p, liste.viewport()->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(liste.viewport(), &fin);
    EXPECT_NEAR(fenetre().rendu().etat.camera.VUE_DISTANCE, -110, 0.01);
}

// The closing guard: a settings file whose line 43 holds 333 ends the program where it
// stands, after its message, with nothing written.
TEST_F(Programme_, TheClosingGuardEndsTheProgramWithNothingSaved) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    demarrer();
    fermer();
    arreter();
    const fs::path set = dossier_ / "PILOTES" / "SET" / "PARLO.SET";
    auto lignes = suite::read_text_lines(set);
    ASSERT_TRUE(lignes && lignes->size() == 581u);
    (*lignes)[42] = " 333 ";
    ASSERT_TRUE(suite::write_text_lines(set, *lignes));
    const auto avant = suite::read_text_lines(set);
    const auto date = fs::last_write_time(set);

    EXPECT_EXIT(
        {
            demarrer();
            // Had the program gone on, closing would have written the settings.
            fermer();
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    effacer_restes_des_enfants("TheClosingGuardEndsTheProgramWithNothingSaved");
    EXPECT_EQ(suite::read_text_lines(set), avant);
    EXPECT_EQ(fs::last_write_time(set), date);
}

// Settings that cannot be written (PILOTES is a file: no settings folder can be made), and
// nobody to answer a box. SIGTERM ends the program with the reason on standard error; a
// session's request to save says it there too, and the program going on, closing the
// window still tells the user in a box.
TEST_F(Programme_, SettingsNotSavedAtASessionsEndGoToStandardError) {
    std::ofstream(dossier_ / "PILOTES") << "x";
    const std::string raison = "n'accepte pas d'écriture";
    for (const char* fin : {"SIGTERM", "session"}) {
        SCOPED_TRACE(fin);
        demarrer();
        ASSERT_EQ(guichet_->messages.size(), 1u) << "the first start's box";
        guichet_->messages.clear();
        ::testing::internal::CaptureStderr();
        if (std::string(fin) == "SIGTERM") {
            ::raise(SIGTERM);
            for (int i = 0; i < 500 && !programme_->termine(); ++i) {
                laisser_passer();
                QThread::msleep(2);
            }
            EXPECT_TRUE(programme_->termine());
        } else {
            programme_->enregistrer_pour_la_session();
        }
        const std::string erreur = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(guichet_->messages.empty()) << guichet_->messages.front();
        EXPECT_NE(
            erreur.find("Les réglages n'ont pas été enregistrés dans " +
                        (dossier_ / "PILOTES" / "SET" / "PARLO.SET").string() + " : le dossier"),
            std::string::npos)
            << erreur;
        EXPECT_NE(erreur.find(raison), std::string::npos) << erreur;
        if (std::string(fin) == "session") {
            fermer();
            ASSERT_EQ(guichet_->messages.size(), 1u);
            EXPECT_NE(guichet_->messages[0].find(raison), std::string::npos);
        }
        arreter();
        guichet_->messages.clear();
    }
}

}  // namespace
}  // namespace ombrix::test
