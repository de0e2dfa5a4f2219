#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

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
