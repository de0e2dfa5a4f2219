#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct Sortie {
    int code;
    std::string texte;
};
// What a shell command writes, and its exit code.
Sortie commande(const std::string& cmd) {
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

// `sortie` redirects stdout once stderr is in the captured text; `avant` comes before the
// command (a time limit).
Sortie lancer(const std::string& args, const std::string& sortie = "",
              const std::string& avant = "") {
    return commande(avant + std::string(SUITE_BIN_DIR) + "/movedump " + args + " 2>&1 " + sortie);
}

// Runs movedump on a G-code program written from `texte` in a program folder of its own.
Sortie lancer_programme(const std::string& texte) {
    char modele[] = "/tmp/movedump_prog_XXXXXX";
    if (!mkdtemp(modele)) return {-1, "no folder"};
    const std::string dossier = modele, programme = dossier + "/programme.iso";
    Sortie s{-1, "cannot write the program"};
    if (FILE* f = std::fopen(programme.c_str(), "wb")) {
        std::fwrite(texte.data(), 1, texte.size(), f);
        std::fclose(f);
        s = lancer("--program-dir " + dossier + " --stock-height 12 " + programme);
    }
    std::system(("rm -rf " + dossier).c_str());
    return s;
}

// movedump on `fichier` from `dossier`, ended after 20 s (exit code 124) if it hangs.
Sortie lancer_limite(const std::string& dossier, const std::string& fichier) {
    return lancer("--program-dir " + dossier + " " + fichier, "", "timeout 20 ");
}

// While it lives, this process (and so the movedump it starts) may use one CPU only.
class UnSeulProcesseur {
public:
    UnSeulProcesseur() {
        if (sched_getaffinity(0, sizeof avant_, &avant_) != 0) return;
        cpu_set_t un;
        CPU_ZERO(&un);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &avant_)) {
                CPU_SET(c, &un);
                break;
            }
        pose_ = sched_setaffinity(0, sizeof un, &un) == 0;
    }
    ~UnSeulProcesseur() {
        if (pose_) sched_setaffinity(0, sizeof avant_, &avant_);
    }
    bool pose() const { return pose_; }

private:
    cpu_set_t avant_{};
    bool pose_ = false;
};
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
              "titre \"TOUR 2D\" binaire 0 iso 0 tour -1 cut 0 cut3d 0 revol 0 pla 0 axz 0 "
              "interrompu 0\n");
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

// A console tool: every library it names is loaded at each start, and none is a window's
// (Qt, GL, X).
TEST(ReadersMovedump, LoadsNoWindowLibrary) {
    Sortie s = commande("LC_ALL=C readelf -d " + std::string(SUITE_BIN_DIR) + "/movedump");
    ASSERT_EQ(s.code, 0) << s.texte;
    ASSERT_NE(s.texte.find("(NEEDED)"), std::string::npos) << s.texte;
    for (const char* fenetre : {"libQt", "libGL", "libOpenGL", "libEGL", "libX11", "libxcb"})
        EXPECT_EQ(s.texte.find(fenetre), std::string::npos) << fenetre << "\n" << s.texte;
}

// A FIFO nobody writes and a device that never ends are refused at once, as a job or as a
// G-code program (a hang shows as the time limit's exit code).
TEST(ReadersMovedump, RefusesWhatIsNotARegularFile) {
    char modele[] = "/tmp/movedump_fifo_XXXXXX";
    ASSERT_TRUE(mkdtemp(modele));
    const std::string dossier = modele;
    for (const std::string nom : {"job.upa", "prog.nc"}) {
        const std::string fifo = dossier + "/" + nom;
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        Sortie s = lancer_limite(dossier, fifo);
        EXPECT_NE(s.code, 0) << nom;
        EXPECT_NE(s.code, 124) << nom << " hung";
    }
    for (const std::string lien : {"zero.upa", "zero.nc"}) {
        const std::string chemin = dossier + "/" + lien;
        ASSERT_EQ(symlink("/dev/zero", chemin.c_str()), 0);
        Sortie s = lancer_limite(dossier, chemin);
        EXPECT_NE(s.code, 0) << lien;
        EXPECT_NE(s.code, 124) << lien << " ran away";
    }
    std::system(("rm -rf " + dossier).c_str());
}

TEST(ReadersMovedump, DumpsAGcodeProgram) {
    char modele[] = "/tmp/movedump_iso_XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    Sortie s = lancer(std::string("--program-dir ") + modele + " --stock-height 12 " +
                      READERS_TESTDATA + "/fraisage.iso");
    std::remove((std::string(modele)).c_str());
    EXPECT_EQ(s.code, 0) << s.texte;
    EXPECT_EQ(s.texte,
              "140 0 0 0 0 0 0 0 10\n"
              "38 0 0 0 0 0 1 0 20\n"
              "35 0 0 0 0 0 1 0 20\n"
              "39 0 0 0 0 0 12000 0 30\n"
              "37 0 0 0 0 0 3 0 30\n"
              "0 0 0 5 0 0 37000 1 40\n"
              "0 0 0 -6 0 0 300 1 50\n"
              "0 10 0 0 0 0 800 1 60\n"
              "0 0.23971277 0.06120871 0 0 0 800 1 70\n"
              "0 0.18102273 0.16864012 0 0 0 800 1 70\n"
              "0 0.07801201 0.23478255 0 0 0 800 1 70\n"
              "0 0.0012524799 0.03536862 0 0 0 800 1 70\n"
              "0 0 0 6 0 0 37000 1 80\n"
              "37 0 0 0 0 0 5 1 90\n"
              "37 0 0 0 0 0 2 0 100\n"
              "outil 1 \"f\" 0 0 0 0 0 0 0\n"
              "mouvements 15 lus 15\n"
              "etendue 20.5 10.5 12\n"
              "decalage 0 0\n"
              "titre \"[ISO G0]\" binaire 0 iso -1 tour 0 cut 0 cut3d 0 revol 0 pla 0 axz 0 "
              "interrompu 0\n");
}

// Signed values as CAM posts write them: "+" is the sign it reads, in words, assignments and
// arc centres alike.
TEST(ReadersMovedump, PlusSignsAreSigns) {
    Sortie s = lancer_programme("G1 X+10 Y+5\nG3 X+20 Y+5 I+15 J+5\nL1=+2.5\nG91 G1 X-L1 Y+L1\n");
    EXPECT_EQ(s.code, 0) << s.texte;
    EXPECT_EQ(s.texte.substr(0, s.texte.find('\n') + 1), "0 10 5 0 0 0 10 0 0\n");
    // A half circle of radius 5 around (15, 5), in chords of 0.25, then the move of the
    // variable's value each way.
    EXPECT_NE(s.texte.find("0 -2.5 2.5 0 0 0 10 0 0\nmouvements 65 lus 65\n"), std::string::npos)
        << s.texte;
}

// A list long enough to be written in several stretches comes out whole and in order, the
// same on one CPU (one thread) as on all of them.
TEST(ReadersMovedump, LongListInOrder) {
    constexpr int kLignes = 70000;
    std::string texte = "G91\n", attendu;
    for (int k = 1; k <= kLignes; ++k) {
        texte += "G1 X" + std::to_string(k) + "\n";
        attendu += "0 " + std::to_string(k) + " 0 0 0 0 10 0 0\n";
    }
    Sortie s = lancer_programme(texte);
    EXPECT_EQ(s.code, 0);
    ASSERT_GE(s.texte.size(), attendu.size());
    EXPECT_EQ(s.texte.substr(0, attendu.size()), attendu);
    EXPECT_NE(s.texte.find("mouvements 70000 lus 70000\n", attendu.size()), std::string::npos);
    const UnSeulProcesseur un;
    ASSERT_TRUE(un.pose());
    EXPECT_TRUE(lancer_programme(texte).texte == s.texte);
}

// Columns that change at every pace, across stretches: each line shows its own values,
// whatever the line before it held (0 and -0 both read "0", texts of different lengths).
TEST(ReadersMovedump, ColumnsChangingAtAnyPace) {
    constexpr int kLignes = 9000;
    const char* y[] = {"0", "0.5", "1"};     // every 7 lines
    const char* z_lu[] = {"-0", "-1", "0"};  // every 1000 lines
    const char* z_ecrit[] = {"0", "-1", "0"};
    const char* f[] = {"100", "12000"};  // every 1500 lines
    std::string texte = "G91\n", attendu;
    for (int k = 1; k <= kLignes; ++k) {
        const int iy = (k / 7) % 3, iz = (k / 1000) % 3, iff = (k / 1500) % 2;
        texte += "G1 X" + std::to_string(k) + " Y" + y[iy] + " Z" + z_lu[iz] + " F" + f[iff] + "\n";
        attendu += "0 " + std::to_string(k) + " " + y[iy] + " " + z_ecrit[iz] + " 0 0 " + f[iff] +
                   " 0 0\n";
    }
    Sortie s = lancer_programme(texte);
    EXPECT_EQ(s.code, 0) << s.texte.substr(0, 200);
    ASSERT_GE(s.texte.size(), attendu.size());
    EXPECT_EQ(s.texte.substr(0, attendu.size()), attendu);
}

// Moves are written while the program is read; the list outgrowing its reservation then
// moves its arrays (several times here, while stretches are being written), and what
// comes out is the same as when nothing was being written.
TEST(ReadersMovedump, ListMovingWhileWritten) {
    const std::string cercle = "G2 X0 Y0 I100 J0\n";  // some 2,500 chords
    const Sortie seul = lancer_programme("G91\n" + cercle);
    ASSERT_EQ(seul.code, 0) << seul.texte.substr(0, 200);
    const std::size_t fin_seul = seul.texte.find("mouvements ");
    ASSERT_NE(fin_seul, std::string::npos);
    const int cordes = std::atoi(seul.texte.c_str() + fin_seul + 11);
    ASSERT_GT(cordes, 2000);

    // A file of about 120 kB: room for some 30,000 moves, then 100 circles.
    constexpr int kLignes = 20000, kCercles = 100;
    std::string texte = "G91\n", attendu;
    for (int k = 0; k < kLignes; ++k) texte += "G1 X0\n", attendu += "0 0 0 0 0 0 10 0 0\n";
    for (int k = 0; k < kCercles; ++k) texte += cercle, attendu += seul.texte.substr(0, fin_seul);
    const std::string n = std::to_string(kLignes + kCercles * cordes);
    attendu += "mouvements " + n + " lus " + n + "\n";
    const Sortie s = lancer_programme(texte);
    EXPECT_EQ(s.code, 0);
    ASSERT_GE(s.texte.size(), attendu.size());
    EXPECT_TRUE(s.texte.compare(0, attendu.size(), attendu) == 0);
}

// A read cut short (the list full, a number too large) prints what was read, then fails.
TEST(ReadersMovedump, InterruptedReadsFailAfterTheirDump) {
    std::string plein = "G91\n";
    for (int k = 0; k < 400; ++k) plein += "G2 X0 Y0 I100 J0\n";  // past 999,999 moves
    for (const auto& [programme, mouvements] :
         {std::pair<std::string, std::string>{plein, "mouvements 999999 lus 999999\n"},
          {"G1 X1\nG1 X2 S99999999999\nG1 X3\n", "mouvements 3 lus 3\n"}}) {
        const Sortie s = lancer_programme(programme);
        EXPECT_EQ(s.code, 1) << mouvements;
        EXPECT_NE(s.texte.find(mouvements), std::string::npos) << mouvements;
        EXPECT_NE(s.texte.find("interrompu -1\n"), std::string::npos) << mouvements;
        EXPECT_NE(s.texte.find("was read only in part"), std::string::npos) << mouvements;
    }
}

// Output that cannot be written is a failure, with a message, never a success.
TEST(ReadersMovedump, FailsWhenTheOutputCannotBeWritten) {
    for (const char* fixture : {"/tour.upa", "/fraisage.iso"}) {
        char modele[] = "/tmp/movedump_full_XXXXXX";
        ASSERT_NE(mkdtemp(modele), nullptr);
        Sortie s = lancer(std::string("--program-dir ") + modele + " --stock-height 12 " +
                              READERS_TESTDATA + fixture,
                          ">/dev/full");
        std::system((std::string("rm -rf ") + modele).c_str());
        EXPECT_EQ(s.code, 1) << fixture;
        EXPECT_NE(s.texte.find("movedump: cannot write the output"), std::string::npos)
            << fixture << ": " << s.texte;
    }
}
