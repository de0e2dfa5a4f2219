// Files a browser may hand over unasked: none may crash, hang or be followed
// out of range.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "dxf_test_util.hpp"

using namespace dxftest;

namespace {
int64_t Parcourir(dxfDrawing& dessin) {
    int64_t n = 0;
    dxfVisiteurDe compter([&n](dxfTraversal& parcours, dxfEntity*) {
        EXPECT_LE(parcours.Profondeur, dxfTraversal::ProfondeurMax);
        ++n;
        return true;
    });
    EXPECT_TRUE(dessin.ParcourirEntites(compter));
    return n;
}
}  // namespace

// Only regular files are opened: a FIFO without a writer and a device that never ends
// fail at once, and the reader then has nothing to read.
TEST(DxfHostile, OnlyRegularFilesAreRead) {
    char modele[] = "/tmp/dxf_tests_XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    struct Nettoyage {
        std::string dossier;
        ~Nettoyage() { std::filesystem::remove_all(dossier); }
    } nettoyage{modele};
    const std::string tube = nettoyage.dossier + "/tube.dxf";
    ASSERT_EQ(mkfifo(tube.c_str(), 0600), 0);

    for (const std::string& chemin :
         {tube, std::string("/dev/zero"), nettoyage.dossier, nettoyage.dossier + "/absent.dxf"}) {
        dxfReader lecteur;
        EXPECT_FALSE(lecteur.Ouvrir(chemin)) << chemin;
        dxfDrawing dessin;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(dessin.Lire(lecteur)) << chemin;
        testing::internal::GetCapturedStderr();
    }
    dxfReader lecteur;
    dxfDrawing dessin;
    EXPECT_TRUE(lecteur.Ouvrir(chemin_donnees("r12_all_entities.dxf")) && dessin.Lire(lecteur));
}

namespace {
// The process's peak resident memory, in KiB, since the last reset.
long pic_ko() {
    FILE* f = std::fopen("/proc/self/status", "r");
    long ko = -1;
    char ligne[256];
    while (f && std::fgets(ligne, sizeof ligne, f))
        if (!std::strncmp(ligne, "VmHWM:", 6)) ko = std::atol(ligne + 6);
    if (f) std::fclose(f);
    return ko;
}
void remettre_pic() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
}  // namespace

// A 1 GB file that holds a few lines and then NUL bytes (4 KB on disk): a line with no end
// is refused once its bound is passed, from a file and from a stream, with the memory of
// what was read and kept, not of the file; in a section kept as read and in one parsed, in
// an ASCII and in a binary drawing. In a binary drawing every two NULs read as a group 0
// that names nothing: an entity list, a block's, the header, refuse it at once.
TEST(DxfHostile, HugeFileWithoutLineEndsIsRefusedInLittleMemory) {
    char modele[] = "/tmp/dxf_tests_XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    struct Nettoyage {
        std::string dossier;
        ~Nettoyage() { std::filesystem::remove_all(dossier); }
    } nettoyage{modele};
    const std::string debuts[] = {
        "0\nSECTION\n2\nOBJECTS\n1\nabc",
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n1\nabc",
        std::string("AutoCAD Binary DXF\r\n\x1a\0\0SECTION\0\x02OBJECTS\0\x01"
                    "abc",
                    44),
        std::string("AutoCAD Binary DXF\r\n\x1a\0\0SECTION\0\x02ENTITIES\0\0LINE\0\x08"
                    "0\0\x0a\0\0\0\0\0\0\0\0",
                    59),
        std::string("AutoCAD Binary DXF\r\n\x1a\0\0SECTION\0\x02"
                    "BLOCKS\0\0BLOCK\0\x02"
                    "B\0\0LINE\0",
                    55),
        std::string("AutoCAD Binary DXF\r\n\x1a\0\0SECTION\0\x02HEADER\0\x09$ACADVER\0\x01"
                    "AC1015\0",
                    57),
    };
    for (const std::string& debut : debuts) {
        const std::string chemin = nettoyage.dossier + "/creux.dxf";
        FILE* f = std::fopen(chemin.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(debut.data(), 1, debut.size(), f);
        std::fclose(f);
        std::filesystem::resize_file(chemin, 1u << 30);
        for (const bool flux : {false, true}) {
            SCOPED_TRACE(debut.substr(0, 30) + (flux ? " (stream)" : " (file)"));
            remettre_pic();
            const long avant = pic_ko();
            dxfReader lecteur;
            dxfDrawing dessin;
            FILE* ouvert = flux ? std::fopen(chemin.c_str(), "rb") : nullptr;
            testing::internal::CaptureStderr();
            const bool lu = flux ? lecteur.Attacher(ouvert) && dessin.Lire(lecteur)
                                 : lecteur.Ouvrir(chemin) && dessin.Lire(lecteur);
            testing::internal::GetCapturedStderr();
            if (ouvert) std::fclose(ouvert);
            EXPECT_FALSE(lu);
            EXPECT_LT(pic_ko() - avant, 64 * 1024);
        }
    }
}

// Every prefix of every fixture: the read ends with false, except the whole file.
TEST(DxfHostile, EveryTruncationEndsWithFalse) {
    for (const char* nom :
         {"r12_all_entities.dxf", "r2000_style.dxf", "inserts_nested.dxf", "r2000_binary.dxf"}) {
        std::string octets = LireOctets(chemin_donnees(nom));
        testing::internal::CaptureStderr();
        for (size_t n = 0; n < octets.size(); ++n) {
            dxfDrawing dessin;
            bool lu = Lire(octets.substr(0, n), dessin);
            // Only a cut inside the final line end leaves a whole file.
            if (lu) {
                EXPECT_GE(n, octets.rfind("EOF")) << nom << " cut at " << n;
            }
            Parcourir(dessin);
        }
        testing::internal::GetCapturedStderr();
    }
}

TEST(DxfHostile, TruncatedCorpusFiles) {
    for (const char* nom :
         {"hostile/truncated_after_code0.dxf", "hostile/truncated_binary_string.dxf"}) {
        dxfDrawing dessin;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(lire_fichier(nom, dessin)) << nom;
        testing::internal::GetCapturedStderr();
    }
}

// Blocks that insert themselves, directly or through another, are seen before any copy is made
// and not expanded at all; an array of arrays stops at the work its size allows. Each says so.
TEST(DxfHostile, SelfInsertingBlocksAreExpandedToABoundedDepth) {
    const struct {
        const char* nom;
        const char* message;
        bool copies;
    } cas[] = {
        {"hostile/self_insert.dxf", "BLOCK A nested too deeply: not expanded\n", false},
        {"hostile/mutual_insert.dxf", "BLOCK B nested too deeply: not expanded\n", false},
        {"hostile/array_bomb.dxf", "inserted copies not expanded\n", true},
    };
    for (const auto& k : cas) {
        dxfDrawing dessin;
        ASSERT_TRUE(lire_fichier(k.nom, dessin)) << k.nom;
        dessin.TravailDeBase = 200000;
        testing::internal::CaptureStderr();
        const int64_t n = Parcourir(dessin);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find(k.message), std::string::npos) << k.nom << ": " << messages;
        if (k.copies)
            EXPECT_GT(n, 0) << k.nom;
        else
            EXPECT_EQ(n, 0) << k.nom;
        EXPECT_LE(n, 2 * dessin.TravailPermis().Reste / dxfTraversal::CoutEntite) << k.nom;
    }
}

TEST(DxfHostile, NonFiniteValuesAreRefused) {
    for (const char* nom : {"hostile/nan_binary.dxf", "hostile/infinite_coordinate.dxf"}) {
        dxfDrawing dessin;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(lire_fichier(nom, dessin)) << nom;
        testing::internal::GetCapturedStderr();
    }
}

TEST(DxfHostile, CountsAndIndexesAreClampedToWhatIsHeld) {
    dxfDrawing dessin;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(lire_fichier("hostile/huge_counts.dxf", dessin));
    testing::internal::GetCapturedStderr();
    auto& liste = Entites(dessin)->Entites;
    auto* lw = static_cast<dxfLWPolyline*>(liste[0]);
    EXPECT_EQ(lw->NombreSommets, 2);
    auto* spline = static_cast<dxfSpline*>(liste[1]);
    EXPECT_EQ(spline->NombreNoeuds, 2);
    EXPECT_EQ(spline->NombrePointsControle, 0);
    EXPECT_EQ(spline->NombrePointsLissage, 1);
    dxfValeur v;
    EXPECT_FALSE(spline->LireEnregistrement(40, v, 2));
    EXPECT_FALSE(spline->LireEnregistrement(40, v, -1));

    auto* maillage = static_cast<dxfPolyline*>(liste[2]);
    ASSERT_EQ(maillage->SommetsFaces.Nombre(), 1);
    const dxfVertex& face = *maillage->SommetsFaces[0];
    EXPECT_EQ(maillage->sommet_face(face, 0), nullptr);  // 1000: no such vertex
    EXPECT_EQ(maillage->sommet_face(face, 1), nullptr);  // -32768
    EXPECT_EQ(maillage->sommet_face(face, 3),
              maillage->SommetsCoordonnees[0]);  // -1: invisible edge to vertex 1
    EXPECT_EQ(maillage->sommet_face(face, 7), nullptr);
    auto* grille = static_cast<dxfPolyline*>(liste[3]);
    EXPECT_NE(grille->sommet_maillage(0, 0), nullptr);
    EXPECT_EQ(grille->sommet_maillage(29999, 29999), nullptr);
    EXPECT_EQ(grille->sommet_maillage(-1, 0), nullptr);

    auto* arc = static_cast<dxfArc*>(liste[4]);
    EXPECT_LE(std::fabs(arc->AngleDebut), 360.0f);
    EXPECT_LE(std::fabs(arc->AngleFin), 360.0f);
    EXPECT_LE(std::fabs(static_cast<dxfInsert*>(liste[5])->Rotation), 360.0f);

    // The written file holds what was kept and reads back the same.
    dxfDrawing relu;
    std::string texte = Ecrire(dessin);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Lire(texte, relu));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Ecrire(relu), texte);
}

TEST(DxfHostile, LwPolylineBeyondSixteenBitIndexes) {
    std::string paires = "0 SECTION\n2 ENTITIES\n0 LWPOLYLINE\n90 40000\n";
    for (int i = 0; i < 40000; ++i) paires += "10 " + std::to_string(i) + "\n20 1\n";
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(Paires(paires + "0 ENDSEC\n0 EOF\n"), dessin));
    auto* lw = static_cast<dxfLWPolyline*>(Entites(dessin)->Entites[0]);
    ASSERT_EQ(lw->NombreSommets, 40000);
    EXPECT_EQ(lw->X[39999], 39999.0f);
    dxfDrawing relu;
    ASSERT_TRUE(Lire(Ecrire(dessin), relu));
    EXPECT_EQ(static_cast<dxfLWPolyline*>(Entites(relu)->Entites[0])->NombreSommets, 40000);
}

TEST(DxfHostile, DeeplyNestedEntityListsEndWithFalse) {
    std::string paires = "0 SECTION\n2 ENTITIES\n";
    for (int i = 0; i < 5000; ++i) paires += "0 INSERT\n2 X\n66 1\n";
    dxfDrawing dessin;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Lire(Paires(paires), dessin));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nested too deeply"), std::string::npos);
}

TEST(DxfHostile, GarbageAndEmptyInput) {
    const std::string entrees[] = {"",
                                   "\n\n\n",
                                   "0\n",
                                   "0\nSECTION\n2\n",
                                   std::string(100000, '\0'),
                                   std::string("AutoCAD Binary DXF\r\n\x1a\0", 22),
                                   "999\n",
                                   "  0\r\rSECTION\r",
                                   "  0\nSECTION\n  2\nOBJECTS\n  1\n" +
                                       std::string(1000000, '\r') + "\n  0\nENDSEC\n  0\nEOF\n"};
    for (const std::string& e : entrees) {
        dxfDrawing dessin;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Lire(e, dessin));
        testing::internal::GetCapturedStderr();
    }
}
