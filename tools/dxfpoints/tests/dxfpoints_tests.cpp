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
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dessins_blocs.hpp"
#include "dessins_travail.hpp"
#include "dxfpath/convertisseur.hpp"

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
            for (const char* c = t; (c = static_cast<const char*>(
                                         std::memchr(c, '\n', static_cast<size_t>(t + k - c))));
                 ++c)
                ++n;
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

// A legitimate drawing that must come out whole, made when its test runs.
struct Entier {
    const char* nom;
    std::function<std::string()> texte;
    const char* precision;
    long long points;
};

std::ostream& operator<<(std::ostream& o, const Entier& e) { return o << e.nom; }

class DxfPointsEntier : public testing::TestWithParam<Entier> {};

}  // namespace

// Legitimate drawings that ask much work come out whole, no message, exit 0, each in a process
// (and a test) of its own: every point the builds before draw where they drew them whole, byte
// for byte (the builds before blocks were converted once, or 204b782 for the lines of digits).
// Nested blocks as CAD programs write them (three levels, handles, subclass markers; a PART gives
// 365 points at 0.1: its 41-point outline and four CELLs of 81, 24 strokes and a circle of 33; an
// ASSY two), MINSERTs of 200 x 200 and 245 x 245, perforated sheets of 400 x 400 and 490 x 490
// holes of 3 mm (39 points a hole at 0.05 and the outline's 5, 54 at 0.03), 3,000 circles, arcs
// and ellipses of 20 to 200 mm at a hundredth, flange plates of 1,500, 2,250, 3,000, 4,500 and
// 6,750 such curves as CAD programs write them, with handles (150 bytes a curve) and bare (95):
// their bytes buy the points (6,750 draw 36.8 million, within the ceiling of memory), and their
// samples are paid by their points; an arc-fitted contour of 150,000 and 300,000 bulged vertices
// 2 mm apart at 0.01 (a bulge's points counted as its minimum-distance rule keeps them); a thousand splines of 300 control
// points at 0.05, 50,000 and 75,000 glyph outlines, 20 splines 1.4 m long at a hundredth, a sign's
// lettering two and three metres high, a binary drawing of two lines of 5,000 and of 7,500 digits a
// metre high and a machine maker's drawing of blocks, with five and eight curves a block. Their times and memory are the benchmark's
// (bench_dxf_blocs).
TEST_P(DxfPointsEntier, ComesOutWhole) {
    const Entier& c = GetParam();
    const Lancement l = LancerSur(c.nom, c.texte(), c.precision);
    EXPECT_EQ(l.code, 0);
    EXPECT_EQ(l.lignes, c.points + 1);
    EXPECT_EQ(l.erreurs, "");
}

INSTANTIATE_TEST_SUITE_P(
    Legitimes, DxfPointsEntier,
    testing::Values(
        Entier{"grille_8000", [] { return dessins_blocs::grille(8000); }, "0.1", 12000LL * 365},
        Entier{"grille_30000", [] { return dessins_blocs::grille(30000); }, "0.1", 45000LL * 365},
        Entier{"grille_45000", [] { return dessins_blocs::grille(45000); }, "0.1", 67500LL * 365},
        Entier{"minsert_200x200", [] { return dessins_blocs::minsert(200, 200); }, "0.1",
               40000LL * 81},
        Entier{"minsert_245x245", [] { return dessins_blocs::minsert(245, 245); }, "0.1",
               60025LL * 81},
        Entier{"tole_perforee", [] { return dessins_travail::tole_perforee(); }, "0.05",
               160000LL * 39 + 5},
        Entier{"tole_perforee_490", [] { return dessins_travail::tole_perforee(490); }, "0.05",
               240100LL * 39 + 5},
        Entier{"tole_perforee_003", [] { return dessins_travail::tole_perforee(); }, "0.03",
               160000LL * 54 + 5},
        Entier{"tole_perforee_490_003", [] { return dessins_travail::tole_perforee(490); }, "0.03",
               240100LL * 54 + 5},
        Entier{"courbes_3000", [] { return dessins_travail::courbes(3000); }, "0.01", 14568268},
        Entier{"brides_cao_1500", [] { return dessins_travail::plaque_brides(1500, true); }, "0.01",
               8185450},
        Entier{"brides_cao_2250", [] { return dessins_travail::plaque_brides(2250, true); }, "0.01",
               12279821},
        Entier{"brides_cao_3000", [] { return dessins_travail::plaque_brides(3000, true); }, "0.01",
               16362578},
        Entier{"brides_cao_4500", [] { return dessins_travail::plaque_brides(4500, true); }, "0.01",
               24568666},
        Entier{"brides_nues_1500", [] { return dessins_travail::plaque_brides(1500, false); },
               "0.01", 8185450},
        Entier{"brides_nues_2250", [] { return dessins_travail::plaque_brides(2250, false); },
               "0.01", 12279821},
        Entier{"brides_nues_3000", [] { return dessins_travail::plaque_brides(3000, false); },
               "0.01", 16362578},
        Entier{"brides_nues_4500", [] { return dessins_travail::plaque_brides(4500, false); },
               "0.01", 24568666},
        Entier{"brides_cao_6750", [] { return dessins_travail::plaque_brides(6750, true); }, "0.01",
               36845975},
        Entier{"brides_nues_6750", [] { return dessins_travail::plaque_brides(6750, false); },
               "0.01", 36845975},
        Entier{"renflee_150000", [] { return dessins_travail::polyligne_renflee(150000); }, "0.01",
               3191533},
        Entier{"renflee_300000", [] { return dessins_travail::polyligne_renflee(300000); }, "0.01",
               6644751},
        Entier{"splines_1000x300", [] { return dessins_travail::splines_longues(1000, 300); },
               "0.05", 27971688},
        Entier{"splines_glyphes", [] { return dessins_travail::splines_glyphes(50000); }, "0.1",
               7885672},
        Entier{"splines_glyphes_75000", [] { return dessins_travail::splines_glyphes(75000); },
               "0.1", 11828501},
        Entier{"splines_metre", [] { return dessins_travail::splines_metre(); }, "0.01", 5847071},
        Entier{"enseigne", [] { return dessins_travail::enseigne(); }, "0.0001", 5414303},
        Entier{"enseigne_3000", [] { return dessins_travail::enseigne(3000); }, "0.0001", 7720617},
        Entier{"chiffres_5000", [] { return dessins_travail::textes_chiffres_binaire(5000); },
               "0.1", 3304736},
        Entier{"chiffres_7500", [] { return dessins_travail::textes_chiffres_binaire(7500); },
               "0.1", 4928854},
        Entier{"blocs_machine", [] { return dessins_travail::blocs_machine(); }, "0.1", 815249},
        Entier{"blocs_machine_8", [] { return dessins_travail::blocs_machine(8); }, "0.1",
               1623070}),
    [](const testing::TestParamInfo<Entier>& i) { return std::string(i.param.nom); });

// Small drawings that unfold far beyond their size stop at what their size allows, say what they
// left out and exit 1; each one's time and memory are the benchmark's, bench_dxf_blocs. A TEXT of
// 200 characters and an LWPOLYLINE of bulges 200,000 units apart in blocks placed by MINSERTs of a
// million copies and more (their outline, and the check of what the polyline may cost, made
// once), 100 circles of a thousand kilometres, a circle of 100 km in a MINSERT, arrays of inserts
// (one after 30 KB of comments), blocks that insert themselves or nest beyond the limit, fans of
// blocks that insert each other down to one LINE, a SPLINE of degree 64 whose control points
// zig-zag 100,000 units alone and inserted 10 x 10, an array of circles, a SPLINE whose knots are
// out of order. Blocks that hold nothing to draw, under a trillion copies or not, are whole at
// once: exit 0, no message.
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
    using namespace dessins_travail;
    const char* place = "Too many points to keep: ";
    const struct {
        const char* nom;
        std::string texte;
        const char* precision;
        std::vector<const char*> messages;
        int code;
    } cas[] = {
        {"texte_en_tableau.dxf", texte_en_tableau(), "0.1", {place, "copies not expanded"}, 1},
        {"polyligne_40.dxf", polyligne_en_tableau(40), "0.1", {"16000000 entities not drawn\n"}, 1},
        {"polyligne_1400.dxf",
         polyligne_en_tableau(1400),
         "0.1",
         {"16000000 entities not drawn\n"},
         1},
        {"cercles_100.dxf", cercles_geants(100), "0.1", {place, "86 entities not drawn\n"}, 1},
        {"circle_array_bomb.dxf",
         fichier("circle_array_bomb.dxf"),
         "0.1",
         {place, "copies not expanded"},
         1},
        {"array_bomb.dxf", fichier("array_bomb.dxf"), "0.001", {place, "copies not expanded"}, 1},
        {"tableau_inserts.dxf",
         dessins_blocs::tableau_inserts(),
         "0.001",
         {place, "copies not expanded"},
         1},
        {"tableau_rembourre.dxf",
         tableau_rembourre(30000, false),
         "0.1",
         {place, "copies not expanded"},
         1},
        {"self_insert.dxf",
         fichier("self_insert.dxf"),
         "0.001",
         {"BLOCK A nested too deeply: not expanded\n"},
         1},
        {"eventail_tableaux.dxf",
         eventail(40, 20, true),
         "0.1",
         {"BLOCK N0 nested too deeply: not expanded\n"},
         1},
        {"eventail_30x3.dxf", eventail(30, 3, false), "0.1", {place, "copies not expanded"}, 1},
        {"spline_inseree.dxf",
         dessins_blocs::spline_inseree(),
         "0.001",
         {"Too much work for the size of the drawing: 100 entities not drawn\n"},
         1},
        {"spline_seule.dxf",
         dessins_blocs::spline_seule(),
         "0.001",
         {"Too much work for the size of the drawing: 1 entities not drawn\n"},
         1},
        {"cercles_en_tableau.dxf", cercles_en_tableau(), "0.1", {place, "not expanded"}, 1},
        {"noeuds_desordre.dxf",
         spline_noeuds_desordre(),
         "0.001",
         {"SPLINE with knots out of order: 1 not drawn\n"},
         1},
        {"hachures_1k.dxf", hachures_en_tableaux(1000), "0.1", {}, 0},
        {"hachures_32k.dxf", hachures_en_tableaux(32000), "0.1", {}, 0},
        {"tableau_rembourre_vide.dxf", tableau_rembourre(30000, true), "0.1", {}, 0},
    };
    for (const auto& c : cas) {
        ASSERT_FALSE(c.texte.empty()) << c.nom;
        ASSERT_LT(c.texte.size(), 32768u) << c.nom;
        const Lancement l = LancerSur(c.nom, c.texte, c.precision);
        EXPECT_EQ(l.code, c.code) << c.nom << ": " << l.erreurs;
        for (const char* m : c.messages)
            EXPECT_NE(l.erreurs.find(m), std::string::npos) << c.nom << ": " << l.erreurs;
        if (c.messages.empty()) {
            EXPECT_EQ(l.erreurs, "") << c.nom;
        }
        // Every point kept within what a drawing of that size may keep.
        EXPECT_LE(l.lignes, 1 + dxfTravail::points_pour(static_cast<int64_t>(c.texte.size())))
            << c.nom;
    }
}
