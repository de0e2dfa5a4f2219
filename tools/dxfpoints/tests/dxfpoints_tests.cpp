#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dessins_blocs.hpp"

namespace {

struct Resultat {
    int code = -1;
    std::string sortie;
};

// Runs the tool with its arguments (no shell quoting needed for these fixtures).
Resultat Lancer(const std::string& arguments) {
    const std::string commande = std::string(SUITE_BIN_DIR) + "/dxfpoints " + arguments + " 2>&1";
    Resultat r;
    FILE* p = popen(commande.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> tampon;
    size_t n;
    while ((n = std::fread(tampon.data(), 1, tampon.size(), p)) > 0)
        r.sortie.append(tampon.data(), n);
    const int etat = pclose(p);
    r.code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
    return r;
}

TEST(DxfPoints, PrintsOnePointPerLineThenTheUnitFactor) {
    const Resultat r = Lancer(std::string(SUITE_TESTDATA) + "/pieces.dxf 0.1");
    ASSERT_EQ(r.code, 0) << r.sortie;
    // Layer CADRE (number 1, green): the open LWPOLYLINE; its two block POINTs
    // (two columns 10 apart) come after the lines as marks 0.01 below.
    EXPECT_EQ(r.sortie,
              "0 0 0 1 1 65280\n"
              "2 0 0 0 1 65280\n"
              "2 1 0 0 1 65280\n"
              "6 5 0 1 1 65280\n"
              "6 5 -0.009999999776482582 0 1 65280\n"
              "16 5 0 1 1 65280\n"
              "16 5 -0.009999999776482582 0 1 65280\n"
              "25.4\n");
}

// Shortest text of a number that reads back exactly, as the tool prints it.
std::string Court(double v) {
    char t[32];
    return std::string(t, std::to_chars(t, t + sizeof t, v).ptr);
}

TEST(DxfPoints, LongDrawingsComeOutWholeAndInOrder) {
    // 200,000 chained LINEs, a new run every 1000: several batches of points.
    constexpr int lignes = 200000;
    std::string dxf = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < lignes; ++i) {
        const int x = i + i / 1000;  // a gap of one before each thousandth line
        dxf += "0\nLINE\n8\n0\n10\n" + std::to_string(x) + "\n20\n0\n11\n" + std::to_string(x + 1) +
               "\n21\n0\n";
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    const std::string fichier = testing::TempDir() + "dxfpoints_long.dxf";
    FILE* f = std::fopen(fichier.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(dxf.data(), 1, dxf.size(), f), dxf.size());
    ASSERT_EQ(std::fclose(f), 0);
    const Resultat r = Lancer(fichier + " 0.1");
    std::remove(fichier.c_str());
    ASSERT_EQ(r.code, 0);
    const size_t fin = r.sortie.find('\n');
    ASSERT_NE(fin, std::string::npos);
    const std::string suite =
        r.sortie.substr(r.sortie.rfind(' ', fin) + 1, fin - r.sortie.rfind(' ', fin));  // "C\n"
    std::string attendu;
    for (int run = 0; run < lignes / 1000; ++run) {
        for (int k = 0; k <= 1000; ++k)
            attendu += Court(run * 1001 + k) + " 0 0 " + (k == 0 ? "1" : "0") + " 1 " + suite;
    }
    attendu += "1\n";
    const auto ecart =
        std::mismatch(r.sortie.begin(), r.sortie.end(), attendu.begin(), attendu.end());
    EXPECT_TRUE(r.sortie == attendu)
        << "first difference at byte " << (ecart.first - r.sortie.begin()) << ": "
        << r.sortie.substr(ecart.first - r.sortie.begin(), 40) << " / "
        << attendu.substr(ecart.second - attendu.begin(), 40);
}

TEST(DxfPoints, UnreadableFilesExitNonZeroWithTheReadersMessage) {
    const Resultat tronque = Lancer(std::string(SUITE_TESTDATA) + "/tronque.dxf 0.1");
    EXPECT_EQ(tronque.code, 1);
    EXPECT_NE(tronque.sortie.find("Unable to read record data for groupcode: 10"),
              std::string::npos)
        << tronque.sortie;
    EXPECT_NE(tronque.sortie.find("Erreur de lecture dxf"), std::string::npos);

    const Resultat absent = Lancer(std::string(SUITE_TESTDATA) + "/absent.dxf 0.1");
    EXPECT_EQ(absent.code, 1);
    EXPECT_NE(absent.sortie.find("Erreur d'ouverture fichier"), std::string::npos);

    // Neither a FIFO nobody writes nor a device that never ends is read.
    char dossier[] = "/tmp/dxfpoints_fifo_XXXXXX";
    ASSERT_TRUE(mkdtemp(dossier));
    const std::string fifo = std::string(dossier) + "/dessin.dxf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& chemin : {fifo, std::string("/dev/zero")}) {
        const Resultat r = Lancer(chemin + " 0.1");
        EXPECT_EQ(r.code, 1) << chemin;
        EXPECT_NE(r.sortie.find("Erreur d'ouverture fichier"), std::string::npos) << chemin;
    }
    unlink(fifo.c_str());
    rmdir(dossier);

    EXPECT_EQ(Lancer(std::string(SUITE_TESTDATA) + "/pieces.dxf x").code, 2);
    EXPECT_EQ(Lancer("").code, 2);
}

}  // namespace

// ---------------------------------------------------------------- drawings of block references

namespace {

struct Lancement {
    int code = -1;
    long long lignes = 0;  // points and the unit factor
    std::string erreurs;
    double cpu = 0;   // seconds, user and system
    long pic_ko = 0;  // peak memory
};

// Runs the tool on the drawing, counting its output lines, its messages apart.
Lancement LancerSur(const std::string& nom, const std::string& texte, const char* precision) {
    const std::string fichier = testing::TempDir() + nom;
    const std::string erreurs = fichier + ".err";
    {
        FILE* f = std::fopen(fichier.c_str(), "wb");
        if (!f) return {};
        std::fwrite(texte.data(), 1, texte.size(), f);
        std::fclose(f);
    }
    Lancement l;
    const pid_t pid = ::fork();
    if (pid == 0) {
        FILE* err = std::freopen(erreurs.c_str(), "w", stderr);
        (void)err;
        int tube[2];
        if (::pipe(tube) != 0) ::_exit(90);
        const pid_t outil = ::fork();
        if (outil == 0) {
            ::dup2(tube[1], 1);
            ::close(tube[0]);
            ::execl((std::string(SUITE_BIN_DIR) + "/dxfpoints").c_str(), "dxfpoints",
                    fichier.c_str(), precision, static_cast<char*>(nullptr));
            ::_exit(91);
        }
        ::close(tube[1]);
        long long n = 0;
        char t[65536];
        ssize_t k;
        while ((k = ::read(tube[0], t, sizeof t)) > 0)
            for (ssize_t i = 0; i < k; ++i) n += t[i] == '\n';
        int etat = 0;
        ::waitpid(outil, &etat, 0);
        // The count goes back through a file beside the messages.
        FILE* c = std::fopen((erreurs + ".n").c_str(), "w");
        if (c) {
            std::fprintf(c, "%lld\n", n);
            std::fclose(c);
        }
        ::_exit(WIFEXITED(etat) ? WEXITSTATUS(etat) : 92);
    }
    int etat = 0;
    struct rusage u {};
    ::wait4(pid, &etat, 0, &u);
    l.code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
    // The tool is the child's child: its CPU and peak are counted in the child's own.
    l.cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
            double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    l.pic_ko = u.ru_maxrss;
    if (FILE* c = std::fopen((erreurs + ".n").c_str(), "r")) {
        if (std::fscanf(c, "%lld", &l.lignes) != 1) l.lignes = -1;
        std::fclose(c);
    }
    if (FILE* e = std::fopen(erreurs.c_str(), "r")) {
        char t[4096];
        size_t k;
        while ((k = std::fread(t, 1, sizeof t, e)) > 0) l.erreurs.append(t, k);
        std::fclose(e);
    }
    std::remove(fichier.c_str());
    std::remove(erreurs.c_str());
    std::remove((erreurs + ".n").c_str());
    return l;
}

}  // namespace

// Nested blocks as CAD programs write them (three levels, handles, subclass markers) come out
// whole, however many INSERTs: every copy of every block, no message. A PART gives 365 points at
// 0.1 (its 41-point outline and four CELLs of 81: 24 strokes and a circle of 33), an ASSY two.
TEST(DxfPoints, DrawingsOfNestedBlocksComeOutWhole) {
    const struct {
        const char* nom;
        std::string texte;
        long long points;
    } cas[] = {
        {"grille_8000.dxf", dessins_blocs::grille(8000), 12000LL * 365},
        {"grille_12000.dxf", dessins_blocs::grille(12000), 18000LL * 365},
        {"grille_30000.dxf", dessins_blocs::grille(30000), 45000LL * 365},
        {"minsert_200x200.dxf", dessins_blocs::minsert(200, 200), 40000LL * 81},
    };
    for (const auto& c : cas) {
        const Lancement l = LancerSur(c.nom, c.texte, "0.1");
        EXPECT_EQ(l.code, 0) << c.nom;
        EXPECT_EQ(l.lignes, c.points + 1) << c.nom;
        EXPECT_EQ(l.erreurs, "") << c.nom;
    }
}

// Small drawings that unfold without end stop at the work their size allows and say so (their
// time and memory are the benchmark's, bench_dxf_blocs): arrays of inserts of 184 and 227 bytes, a block that
// inserts itself, a SPLINE of degree 64 whose control points zig-zag 100,000 units (2.4 KB)
// and that SPLINE inserted 10 x 10.
TEST(DxfPoints, SmallDrawingsThatUnfoldWithoutEndStopAtOnce) {
    auto fichier = [](const char* nom) {
        FILE* f = std::fopen(
            (std::string(SUITE_TESTDATA) + "/../../../dxf/testdata/hostile/" + nom).c_str(), "rb");
        std::string s;
        if (!f) return s;
        char t[4096];
        size_t k;
        while ((k = std::fread(t, 1, sizeof t, f)) > 0) s.append(t, k);
        std::fclose(f);
        return s;
    };
    const struct {
        const char* nom;
        std::string texte;
        const char* message;
    } cas[] = {
        {"array_bomb.dxf", fichier("array_bomb.dxf"), "the rest is not expanded"},
        {"tableau_inserts.dxf", dessins_blocs::tableau_inserts(), "the rest is not expanded"},
        {"self_insert.dxf", fichier("self_insert.dxf"), "not expanded"},
        {"spline_inseree.dxf", dessins_blocs::spline_inseree(), "the rest is not expanded"},
        {"spline_seule.dxf", dessins_blocs::spline_seule(), "the rest is not drawn"},
    };
    for (const auto& c : cas) {
        ASSERT_FALSE(c.texte.empty()) << c.nom;
        ASSERT_LT(c.texte.size(), 3000u) << c.nom;
        const Lancement l = LancerSur(c.nom, c.texte, "0.001");
        EXPECT_EQ(l.code, 0) << c.nom;
        EXPECT_NE(l.erreurs.find(c.message), std::string::npos) << c.nom << ": " << l.erreurs;
        // The points are bounded by the work a drawing of that size may do.
        EXPECT_GT(l.lignes, 1) << c.nom;
        EXPECT_LE(l.lignes, 1 + (2'000'000 + 4'096LL * 3000) / 4) << c.nom;
    }
}
