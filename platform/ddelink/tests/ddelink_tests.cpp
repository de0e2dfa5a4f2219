/*
 * Tests the named link in suite/ddelink.hpp. A Serveur listens under a name and hands each
 * received word to its `recu` callback, and poke() sends one word to that name. The tests check
 * order and exact bytes, line-break cutting, the kMotMax length cap, refused and freed names, and
 * the name prefix read from the environment.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <string>
#include <thread>
#include <vector>

#include "suite/ddelink.hpp"

using namespace suite::ddelink;

namespace {

// Built once on first call and kept for the whole run; argc and argv are static because
// QCoreApplication keeps references to them.
QCoreApplication& app() {
    static int argc = 1;
    static char nom[] = "ddelink_tests";
    static char* argv[] = {nom, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

// The process id and test name keep names apart between parallel runs and between tests.
std::string nom_test() {
    return "ddelink-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Pokes from another thread (the client blocks) while this thread runs the server's loop.
std::vector<bool> poker(const std::string& nom, const std::vector<std::string>& mots,
                        std::vector<std::string>& recus, std::size_t attendus) {
    std::vector<bool> ok(mots.size());
    // poke() blocks, so it runs on its own thread while this thread runs the server's event loop.
    std::thread t([&] {
        for (std::size_t i = 0; i < mots.size(); ++i) ok[i] = poke(nom, mots[i]);
    });
    QElapsedTimer chrono;
    chrono.start();
    // Stops once `attendus` words have arrived, or after 5000 ms so a lost word cannot hang the
    // test.
    while (recus.size() < attendus && chrono.elapsed() < 5000)
        app().processEvents(QEventLoop::AllEvents, 20);
    t.join();
    // Handles events still queued after the client thread has finished.
    app().processEvents();
    return ok;
}

}  // namespace

TEST(DdeLink, WordsArriveInOrderAndWhole) {
    app();
    Serveur s;
    std::vector<std::string> recus;
    s.recu = [&](const std::string& m) { recus.push_back(m); };
    ASSERT_TRUE(s.ecouter(nom_test()));
    auto ok = poker(nom_test(), {"dess3D", "centrage", "é à", ""}, recus, 4);
    EXPECT_EQ(ok, (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(recus, (std::vector<std::string>{"dess3D", "centrage", "é à", ""}));
}

TEST(DdeLink, LineBreaksEndTheWordAndLongWordsAreCut) {
    app();
    Serveur s;
    std::vector<std::string> recus;
    s.recu = [&](const std::string& m) { recus.push_back(m); };
    ASSERT_TRUE(s.ecouter(nom_test()));
    // The first word should arrive as just "dess3D". The second, kMotMax+10 long, should arrive
    // cut to kMotMax.
    poker(nom_test(), {"dess3D\r\nSET", std::string(kMotMax + 10, 'x')}, recus, 2);
    ASSERT_EQ(recus.size(), 2u);
    EXPECT_EQ(recus[0], "dess3D");
    EXPECT_EQ(recus[1].size(), kMotMax);
}

TEST(DdeLink, NoServerAndNameTaken) {
    app();
    EXPECT_FALSE(poke(nom_test() + "-personne", "dess3D", 200));
    Serveur a, b;
    ASSERT_TRUE(a.ecouter(nom_test()));
    EXPECT_FALSE(b.ecouter(nom_test()));  // a running server keeps its name
    a.fermer();
    // Once fermer() has run, the name can be taken again.
    EXPECT_TRUE(b.ecouter(nom_test()));
}

TEST(DdeLink, PrefixFromEnvironment) {
    ::unsetenv("SUITE_DDE_PREFIX");
    EXPECT_EQ(nom_lien("OMBRIX", "DDE"), "OMBRIX-DDE");
    ::setenv("SUITE_DDE_PREFIX", "t1-", 1);
    EXPECT_EQ(nom_lien("OMBRIX", "DDE"), "t1-OMBRIX-DDE");
    ::unsetenv("SUITE_DDE_PREFIX");
}
