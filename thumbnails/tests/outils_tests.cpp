/*
 * Checks three helpers: ParseDecimal reads loose number forms and gives -999 for anything it
 * cannot read, the point list grows in blocks and keeps its points, and LoadFile gives null for
 * empty or missing files but otherwise a zero-terminated buffer that FreeFile releases.
 */
#include "aide.hpp"

using namespace vakor;
using namespace vakor_test;

TEST(VakorOutils, ParseDecimalReadsTheLenientForms) {
    struct Cas {
        const char* texte;
        float attendu;
    };
    // Reading stops at the first byte it cannot take: "12,5" gives 12, "1e5" gives 1, and a
    // trailing minus as in "5-" negates.
    for (const Cas& c : {Cas{"   12.5", 12.5f}, Cas{".5", 0.5f}, Cas{"-.5", -0.5f},
                         Cas{"5-", -5.0f}, Cas{"12,5", 12.0f}, Cas{"\t7", 7.0f},
                         Cas{"abc", -999.0f}, Cas{"", -999.0f}, Cas{"1e5", 1.0f}}) {
        EXPECT_FLOAT_EQ(ParseDecimal(c.texte), c.attendu) << c.texte;
    }
    // A token beyond the buffer, or beyond the single range, is no number.
    EXPECT_FLOAT_EQ(ParseDecimal(std::string(300, '7').c_str()), -999.0f);
    // One followed by sixty zeros is 1e60, past the largest float.
    EXPECT_FLOAT_EQ(ParseDecimal(("1" + std::string(60, '0')).c_str()), -999.0f);
}

TEST(VakorOutils, PointListGrowsByBlocksAndKeepsItsPoints) {
    CCheminVignette c;
    for (int i = 0; i < 4097; ++i) c.Ajouter(static_cast<float>(i), 0, 0, i == 0);
    EXPECT_EQ(c.Nombre, 4097);
    // The one point past 4096 takes the capacity to 8192.
    EXPECT_EQ(c.Capacite, 8192);
    for (int i = 0; i < 4097; ++i) ASSERT_EQ(c.Points[i].X, static_cast<float>(i));
    c.Reserver(10000);
    EXPECT_EQ(c.Capacite, 10000);
    // A smaller reservation leaves the capacity as it is.
    c.Reserver(5);
    EXPECT_EQ(c.Capacite, 10000);
    c.Vider();
    EXPECT_EQ(c.Nombre, 0);
    EXPECT_EQ(c.Capacite, 0);
}

TEST(VakorOutils, LoadFileRefusesEmptyAndMissingFilesAndEndsWithZero) {
    EXPECT_EQ(LoadFile(Ecrire("vide.txt", "")), nullptr);
    EXPECT_EQ(LoadFile((Dossier() / "absent.txt").string()), nullptr);
    FichierCharge* f = LoadFile(Ecrire("abc.txt", "abc"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Taille, 3);
    EXPECT_EQ(std::string(f->Donnees, 3), "abc");
    EXPECT_EQ(f->Donnees[3], '\0');
    FreeFile(f);
}
