#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {
struct Sortie {
    int code;
    std::string texte;
};
Sortie lancer(const std::string& args) {
    std::string cmd = std::string(SUITE_BIN_DIR) + "/movedump " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    Sortie s{-1, {}};
    if (!p) return s;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) s.texte.append(buf, n);
    int st = pclose(p);
    s.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return s;
}
}  // namespace

TEST(ReadersMovedump, PrintsMovesToolsExtentsAndModes) {
    Sortie s = lancer(std::string(READERS_TESTDATA) + "/tour.upa");
    EXPECT_EQ(s.code, 0) << s.texte;
    EXPECT_EQ(s.texte,
              "301 0 0 0 0 0 5 1 0\n"
              "77 0 0 0 0 0 0 5 0\n"
              "0 -1 -2 -0.5 0 0 800 0 0\n"
              "0 0 0 0 0 0 0 0 0\n"
              "outil 1 \" 301\" 0 2 5 0.2 3 150 1\n"
              "mouvements 4 lus 4\n"
              "etendue 12000 3000 0\n"
              "decalage 0 0\n"
              "titre \"TOUR 2D\" binaire 0 iso 0 tour -1 cut 0 cut3d 0 revol 0 pla 0 axz 0 interrompu 0\n");
}

TEST(ReadersMovedump, FailsWithAMessage) {
    Sortie s = lancer("/nonexistent/job.upa");
    EXPECT_NE(s.code, 0);
    EXPECT_NE(s.texte.find("cannot read"), std::string::npos);
    EXPECT_NE(lancer("").code, 0);
    Sortie v = lancer(std::string(READERS_TESTDATA) + "/vide.upa");
    EXPECT_EQ(v.code, 0);
    EXPECT_NE(v.texte.find("mouvements 2 lus 2"), std::string::npos);
}
