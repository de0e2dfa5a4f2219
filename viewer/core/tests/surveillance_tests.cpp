// Tests of the work-file watch, the feed unit and the closing guard.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

#include "core_fixture.hpp"
#include "ombrix/types_rendu.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/axes.hpp"
#include "ombrix/formats.hpp"
#include "ombrix/surveillance.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace ombrix;

// A program folder of its own with the work file in it.
class Surveillance : public CoreTest {
protected:
    fs::path dir;
    fs::file_time_type t0;
    void SetUp() override {
        CoreTest::SetUp();
        dir = dossier_programme();
        // Zero lets SURVEILLER_UPA look at the file; NothingWithoutAChange shows that -1 makes it
        // return false and queue nothing.
        etat_fenetre.DEMARRAGE = 0;
        ecrire("PARLO.UPA", "first job\n");
        t0 = fs::last_write_time(dir / "PARLO.UPA");
    }
    void TearDown() override {
        // FeedRateUnitFromTheFourthLine sets this variable, so it is removed here to keep it from
        // reaching later tests in the same process.
        unsetenv("SUITE_WINDOWS_DIR");
        CoreTest::TearDown();
    }
    void ecrire(const char* nom, const std::string& contenu) {
        // Binary mode writes the bytes as given; an empty string leaves an empty file, which the
        // empty-work-file case uses.
        std::ofstream(dir / nom, std::ios::binary) << contenu;
    }
    // Rewrites the work file with its date `secondes` after the first one.
    void reecrire(int secondes, const std::string& contenu = "new job\n") {
        ecrire("PARLO.UPA", contenu);
        // Setting the date explicitly makes each rewrite's date distinct even when two writes land
        // in the same clock tick; reecrire(0) puts the date back to t0, the same-date case.
        fs::last_write_time(dir / "PARLO.UPA", t0 + std::chrono::seconds(secondes));
    }
    // What opening the work file records.
    void ouvrir() { reglages.DATE_UPA = date_fichier_texte(dir / "PARLO.UPA"); }
    // Counts occurrences of "RELOAD:", moving on 7 characters (its length) after each match, so
    // "RELOAD:RELOAD:" gives 2.
    int reloads() const {
        int n = 0;
        for (std::size_t p = 0;
             (p = etat_fenetre.FILE_COMMANDES.find("RELOAD:", p)) != std::string::npos; p += 7)
            ++n;
        return n;
    }
};

TEST_F(Surveillance, OneRewriteGivesExactlyOneReload) {
    ouvrir();
    // The call returns true whenever DEMARRAGE is 0, even with nothing to queue.
    EXPECT_TRUE(SURVEILLER_UPA(ombrix::test::voisins_factices().etat()));
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
    reecrire(10);
    reecrire(20);  // touched twice between two ticks
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "RELOAD:");
    // The recorded date is cleared once the reload is queued, which keeps the second tick from
    // queueing again: with no date recorded the watch queues nothing.
    EXPECT_EQ(reglages.DATE_UPA, "");
    // The reload reopens the file; a later change queues another.
    ombrix::test::voisins_factices().sur_executer = [this](const std::string& mot, std::string&,
                                                           bool&) {
        if (mot == "RELOAD") ouvrir();
    };
    VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat());
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
    reecrire(30);
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    // Counting rather than comparing the string checks that the change at 30 seconds queued one
    // reload and no more.
    EXPECT_EQ(reloads(), 1);
}

TEST_F(Surveillance, NothingWithoutAChange) {
    // Same date after a rewrite.
    ouvrir();
    // ouvrir recorded t0 and the rewrite keeps t0, so a change of content alone queues nothing.
    reecrire(0, "other content, same date\n");
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
    // No date recorded: no file opened since start.
    reglages.DATE_UPA.clear();
    reecrire(10);
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
    // The marker file switches the watch off, and on again when it goes.
    ouvrir();
    // While this marker file exists the watch queues nothing.
    ecrire("DUVREL.SET", "");
    reecrire(20);
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
    fs::remove(dir / "DUVREL.SET");
    // The change at 20 seconds is still seen once the marker is gone, since the recorded date was
    // kept while the watch was off.
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "RELOAD:");
    // An empty work file waits for content.
    etat_fenetre.FILE_COMMANDES.clear();
    ouvrir();
    // The date moves to 40 seconds but the file is empty, so nothing is queued yet.
    reecrire(40, "");
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
    // During start-up the watch does not look.
    etat_fenetre.DEMARRAGE = -1;
    reecrire(50);
    EXPECT_FALSE(SURVEILLER_UPA(ombrix::test::voisins_factices().etat()));
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
}

TEST_F(Surveillance, ADroppedReloadStaysPendingUntilItRuns) {
    ouvrir();
    reecrire(10);
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    // With this flag at -1, VIDER_FILE_COMMANDES empties the queue without running the words.
    etat_fenetre.DRAPEAU_CLAVIER = -1;
    VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(),
                         ombrix::test::voisins_factices().etat());  // dropped unexecuted
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
    // Although the recorded date was cleared when the reload was first queued, the watch queues it
    // again, and only once over two ticks, because it stays pending until it runs.
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "RELOAD:");
    etat_fenetre.DRAPEAU_CLAVIER = 0;
    int ran = 0;
    ombrix::test::voisins_factices().sur_executer = [&](const std::string& mot, std::string&,
                                                        bool&) {
        if (mot == "RELOAD") ++ran, ouvrir();
    };
    VIDER_FILE_COMMANDES(ombrix::test::voisins_factices(), ombrix::test::voisins_factices().etat());
    EXPECT_EQ(ran, 1);
    // The reload ran and reopened the file, so nothing is pending and the queue stays empty.
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
    reecrire(20);
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "RELOAD:");
    // A file opened by hand meanwhile ends the pending reload.
    etat_fenetre.FILE_COMMANDES.clear();
    // Recording a date by hand while a reload is pending ends it without the reload running.
    ouvrir();
    SURVEILLER_UPA(ombrix::test::voisins_factices().etat());
    EXPECT_EQ(etat_fenetre.FILE_COMMANDES, "");
}

TEST_F(Surveillance, FeedRateUnitFromTheFourthLine) {
    fs::path win = dir / "WINDOWS";
    fs::create_directories(win);
    setenv("SUITE_WINDOWS_DIR", win.c_str(), 1);
    struct Case {
        std::vector<std::string> lignes;
        const char* unite;
    };
    // An exact, case-sensitive "mm/s" as fourth line gives mm/s, while "MM/S" or a trailing space
    // gives mm/min; a two-line file ending in "mm/s" also gives mm/s; a fifth line is ignored, and
    // an empty file gives mm/min.
    for (const auto& c :
         {Case{{"[x]", "a", "b", "mm/s"}, "mm/s"}, Case{{"[x]", "a", "b", "mm/min"}, "mm/min"},
          Case{{"[x]", "a", "b", "MM/S"}, "mm/min"}, Case{{"[x]", "a", "b", "mm/s "}, "mm/min"},
          Case{{"[x]", "mm/s"}, "mm/s"}, Case{{"a", "b", "c", "mm/min", "mm/s"}, "mm/min"},
          Case{{}, "mm/min"}}) {
        suite::write_text_lines(win / "TELVEX.INI", c.lignes);
        reglages.UNITE_AVANCE = "x";
        LIRE_INI_UNITE();
        // The line count identifies the failing case.
        EXPECT_EQ(reglages.UNITE_AVANCE, c.unite) << c.lignes.size();
    }
    // The unit is applied, then the speed bounded.
    fs::remove(win / "TELVEX.INI");
    // With no file the unit falls back to mm/min, then the speed is bounded: factor 0 becomes 1
    // and speed 5 becomes 10.
    reglages.FACTEUR_VITESSE = 0;
    reglages.VITESSE_COURANTE = 5;
    LIRE_INI_UNITE();
    EXPECT_EQ(reglages.UNITE_AVANCE, "mm/min");
    EXPECT_EQ(reglages.FACTEUR_VITESSE, 1);
    EXPECT_EQ(reglages.VITESSE_COURANTE, 10);
    // Without the variable: the program folder.
    unsetenv("SUITE_WINDOWS_DIR");
    // With SUITE_WINDOWS_DIR unset, rep_windows falls back to the program folder.
    EXPECT_EQ(rep_windows(), dir);
}

TEST_F(Surveillance, ClosingGuard) {
    suite::HeadlessHost host;
    suite::ScopedHost scoped(host);
    int fins = 0;
    ombrix::test::voisins_factices().sur_fin_immediate = [&] { ++fins; };
    // 333.0001f is a float distinct from 333 (the spacing near 333 is about 3e-5), so the guard's
    // test for 333 is exact and does not fire here.
    reglages.VALEUR_333 = 333.0001f;
    CONTROLE_FERMETURE(ombrix::test::voisins_factices());
    EXPECT_EQ(fins, 0);
    EXPECT_TRUE(host.messages().empty());
    reglages.VALEUR_333 = 333;
    CONTROLE_FERMETURE(ombrix::test::voisins_factices());
    EXPECT_EQ(fins, 1);
    ASSERT_EQ(host.messages().size(), 1u);
    // The message goes to the host with "\n\r" between its two sentences.
    EXPECT_EQ(host.messages()[0],
              "Milvan doit fermer pour préserver sa config...\n\rOuvrez Milvan à nouveau pour "
              "retrouver votre travail.");
}

TEST_F(Surveillance, ClosingGuardEndsAtOnceWithoutClosingHandlers) {
    // The program ends at once there; the guard must go no further than the window.
    ombrix::test::voisins_factices().sur_fin_immediate = [] { std::_Exit(0); };
    reglages.VALEUR_333 = 333;
    // EXPECT_EXIT runs the block in a child; _Exit skips atexit handlers, so empty stderr ("^$")
    // with code 0 shows that neither the handler nor the code after CONTROLE_FERMETURE ran.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("closing handler ran", stderr); });
            CONTROLE_FERMETURE(ombrix::test::voisins_factices());
            std::fputs("went on", stderr);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST_F(Surveillance, InitialFolderOfTheOpenDialog) {
    struct Case {
        int option;
        const char* dossier;
        std::string attendu_dialogue;
        std::string attendu_dossier;
    };
    const std::string prog = dir.string();
    // SS_REP 3 sends the dialog to the given folder, or to the program folder when it is empty; 0
    // sends it to the program folder and keeps the folder; 2 uses REP_PERSO; 1 and 4 leave the
    // dialog untouched; in every case an empty folder becomes the program folder.
    for (const auto& c :
         {Case{3, "", prog, prog}, Case{3, "/data/jobs", "/data/jobs", "/data/jobs"},
          Case{0, "/data/jobs", prog, "/data/jobs"}, Case{2, "", "/perso", prog},
          Case{1, "/data/jobs", "kept", "/data/jobs"}, Case{4, "", "kept", prog}}) {
        // Clearing the store keeps one case's options from leaking into the next.
        ombrix::test::formes().memoire.vider();
        valeur("config", "SS_REP", c.option, -1);
        texte("config", "REP_PERSO", -1, "/perso");
        std::string dossier = c.dossier, dialogue = "kept";
        INIT_DIR(ombrix::test::formes(), dossier, dialogue);
        EXPECT_EQ(dialogue, c.attendu_dialogue) << c.option;
        EXPECT_EQ(dossier, c.attendu_dossier) << c.option;
    }
}

namespace {
// Counts the host's event pumps in place of handling them.
struct CountingHost : suite::HeadlessHost {
    int pumps = 0;
    void pump_events() override { ++pumps; }
};
}  // namespace

TEST_F(Surveillance, YieldStopsDuringADrag) {
    CountingHost host;
    suite::ScopedHost scoped(host);
    struct Case {
        int32_t souris;
        int16_t inactif;
        int pumps;
    };
    EtatRendu rendu;
    // PASSER_EVENEMENTS skips the pump only when DRAPEAU_SOURIS is -1 and INDIC_INACTIF is 0.
    for (auto c : {Case{0, 0, 1}, {-1, 0, 0}, {-1, -1, 1}, {0, -1, 1}}) {
        host.pumps = 0;
        rendu.DRAPEAU_SOURIS = c.souris;
        reglages.INDIC_INACTIF = c.inactif;
        PASSER_EVENEMENTS(rendu);
        EXPECT_EQ(host.pumps, c.pumps) << c.souris << c.inactif;
    }
}

TEST_F(Surveillance, MachiningProgramGetsAHigherPriority) {
    // A copy of sleep under this name gives a process whose name PRIORITE_USINAGE can find.
    fs::path prog = dir / "tornik";
    fs::copy_file("/bin/sleep", prog);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(prog.c_str(), "tornik", "30", static_cast<char*>(nullptr));
        // Exiting at once if execl fails keeps the child from running the rest of the test.
        _exit(127);
    }
    // Wait until the child runs under its new name.
    for (int i = 0; i < 200; ++i) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name == "tornik") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int before = getpriority(PRIO_PROCESS, pid);
    PRIORITE_USINAGE();
    const int after = getpriority(PRIO_PROCESS, pid);
    // The child is killed and reaped whatever the outcome, so no process outlives the test.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Only root may lower the niceness to -10; otherwise the priority stays as it was.
    if (geteuid() == 0)
        EXPECT_EQ(after, -10);
    else
        EXPECT_EQ(after, before);  // not allowed: nothing happens, nothing is reported
}
