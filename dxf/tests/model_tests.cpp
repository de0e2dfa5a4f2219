// Containers, geometry helpers, records and record holders, colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dxf_test_util.hpp"

using namespace dxftest;

TEST(DxfContainers, ListElementGrowsByDoubling) {
    // Element(10) on a list of capacity 4 doubles it to 8 and then 16, the first size above index
    // 10, and makes the count 11 (index plus one); Ajuster then trims the capacity down to that
    // count.
    dxfList<int32_t> liste(4);
    liste.Element(10) = 5;
    EXPECT_EQ(liste.capacite_actuelle(), 16);
    EXPECT_EQ(liste.Nombre(), 11);
    EXPECT_EQ(liste[10], 5);
    liste.Ajuster();
    EXPECT_EQ(liste.capacite_actuelle(), 11);
}

// A list of many megabytes grows by moving its pages to a larger stretch, lets go of its
// tail when trimmed, and goes back to small memory by a copy: its elements stay.
TEST(DxfContainers, LargeListKeepsItsElementsAsItGrowsAndShrinks) {
    dxfList<int64_t> liste(1);
    // Each value is 8 bytes, so 1,500,000 of them take 12 MB; starting from a capacity of 1,
    // doubling stops at 2^21 = 2,097,152, the first power of two not below n.
    const int32_t n = 1'500'000;  // 12 MB, through 1, 2, 4 and 8 MB
    for (int32_t i = 0; i < n; ++i) liste.Ajouter(int64_t{i} * 7 + 1);
    EXPECT_EQ(liste.capacite_actuelle(), 1 << 21);
    liste.Ajuster();
    EXPECT_EQ(liste.capacite_actuelle(), n);
    // Each value is i * 7 + 1, so every value is distinct, and an element moved to the wrong place
    // while the list grows or trims shows up here.
    for (int32_t i = 0; i < n; i += 997) ASSERT_EQ(liste[i], int64_t{i} * 7 + 1) << i;
    EXPECT_EQ(liste[n - 1], int64_t{n - 1} * 7 + 1);
    while (liste.Nombre() > 10) liste.retirer_dernier();
    // Once only 10 elements remain, Ajuster shrinks the capacity to exactly 10, and the first ten
    // values must survive that copy.
    liste.Ajuster();
    EXPECT_EQ(liste.capacite_actuelle(), 10);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(liste[i], int64_t{i} * 7 + 1);
}

TEST(DxfContainers, NameTablePoolsKeysAndSignExtendsBytes) {
    dxfNameTable table(101);
    int a = 1, b = 2;
    // A second insert of the same key returns false with the same pooled key pointer, and its
    // value replaces the first one, as the lookup of &b shows.
    auto r1 = table.Inserer("BLOC", &a);
    auto r2 = table.Inserer("BLOC", &b);
    EXPECT_TRUE(r1.first);
    EXPECT_FALSE(r2.first);
    EXPECT_EQ(r1.second, r2.second);
    void* v;
    ASSERT_TRUE(table.Chercher("BLOC", v));
    EXPECT_EQ(v, &b);
    EXPECT_FALSE(table.Chercher("bloc", v));
    // Byte 233 read as a signed char is -23, so a one-byte key is placed at -23 cast to uint32_t,
    // modulo the 101 slots.
    const char cle[] = {static_cast<char>(233), 0};
    EXPECT_EQ(table.Localiser(cle), static_cast<uint32_t>(-23) % 101u);
}

TEST(DxfContainers, PointTreeSharesEqualPoints) {
    dxfPointTree arbre;
    EXPECT_EQ(arbre.AjouterPoint(dxfXYZ(0.0f, 1, 2)), 0);
    // -0.0 compares equal to 0.0 and shares index 0; the smallest positive float is a new point
    // and gets index 1.
    EXPECT_EQ(arbre.AjouterPoint(dxfXYZ(-0.0f, 1, 2)), 0);
    EXPECT_EQ(arbre.AjouterPoint(dxfXYZ(std::nextafter(0.0f, 1.0f), 1, 2)), 1);
    for (int i = 0; i < 65; ++i) EXPECT_EQ(arbre.AjouterPoint(dxfXYZ(0, 1, 2)), 0);
    // Adding an equal point again, even 65 times, returns its index and hangs no node to the left
    // of the root.
    EXPECT_EQ(arbre.Racine->Gauche, nullptr);

    dxfPointTree colonne;
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(colonne.AjouterPoint(dxfXYZ(1, 1, static_cast<float>(i))), i);
    // Points that differ only in z leave the root splitting on axis 2, and a second pass finds
    // each point again at its first index.
    EXPECT_EQ(colonne.Racine->Axe, 2);
    for (int i = 0; i < 65; ++i)
        EXPECT_EQ(colonne.AjouterPoint(dxfXYZ(1, 1, static_cast<float>(i))), i);
}

TEST(DxfContainers, PointTreeEndsOnNaNAndInfinities) {
    dxfPointTree arbre;
    const float nan = std::numeric_limits<float>::quiet_NaN(),
                inf = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 500; ++i) arbre.AjouterPoint(dxfXYZ(nan, nan, nan));
    for (int i = 0; i < 200; ++i)
        arbre.AjouterPoint(dxfXYZ(i % 2 ? inf : -inf, 0, static_cast<float>(i)));
    // NaN never compares equal, so each of the 500 NaN inserts counts as a new point; the test
    // also requires that these inserts end.
    EXPECT_EQ(arbre.Nombre(), 500 + 200);
}

// Under the address sanitizer the model's objects are carved from their drawing's blocks as
// in every build, and what is not handed out is poisoned: a byte written past an entity, or an
// entity used once let go, is caught there.
// gcc says the sanitizer is on with a macro, clang (the fuzzing build's) through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define SOUS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOUS_ASAN 1
#endif
#endif
TEST(DxfEntityMemory, TheSanitizerWatchesTheDrawingsOwnBlocks) {
#if !defined(SOUS_ASAN)
    GTEST_SKIP() << "address sanitizer build only";
#else
    // The threadsafe style runs each death test in a fresh run of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    dxfDrawing dessin;
    auto* ligne = static_cast<dxfLine*>(dxfEntity::Creer("LINE", dessin.memoire()));
    ASSERT_EQ(ligne->memoire(), dessin.memoire());
    // The byte just past the line belongs to no handed-out object, so it stays poisoned.
    auto* apres = reinterpret_cast<volatile char*>(ligne) + sizeof(dxfLine);
    EXPECT_DEATH(*apres = 1, "use-after-poison");
    auto* texte = dxfEntity::Creer("TEXT", dessin.memoire());
    delete texte;
    // After delete the entity's memory is poisoned again; the volatile write cannot be dropped by
    // the compiler.
    EXPECT_DEATH(static_cast<volatile int16_t&>(texte->Couleur) = 1, "use-after-poison");
    delete ligne;
#endif
}

TEST(DxfGeometry, ArbitraryAxisAndAngles) {
    dxfTransform identite = CalculerMatriceOcs(dxfXYZ(0, 0, 1));
    // In the 4x4 matrix, i % 5 == 0 picks indexes 0, 5, 10 and 15, the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(identite.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    dxfTransform miroir = CalculerMatriceOcs(dxfXYZ(0, 0, -1));
    EXPECT_EQ(miroir.TransformerPoint(dxfXYZ(1, 0, 0)), dxfXYZ(-1, 0, 0));
    EXPECT_EQ(miroir.TransformerPoint(dxfXYZ(0, 1, 0)), dxfXYZ(0, 1, 0));
    EXPECT_FLOAT_EQ(dxfXYZ(1, 0, 0).Angle(dxfXYZ(0, 2, 0)), static_cast<float>(M_PI / 2));
    // The angle to a zero vector is taken as 0 rather than left undefined.
    EXPECT_EQ(dxfXYZ(1, 0, 0).Angle(dxfXYZ(0, 0, 0)), 0.0f);
}

TEST(DxfRecords, KindsOfGroupCodes) {
    struct Cas {
        int32_t code, genre;
    } cas[] = {{-1, 3},  {0, 3},   {10, 5},  {62, 7},   {90, 8},   {100, 3},  {140, 5}, {170, 7},
               {210, 5}, {211, 3}, {270, 6}, {280, 6},  {290, 3},  {310, 9},  {330, 9}, {370, 3},
               {420, 8}, {421, 3}, {999, 3}, {1010, 3}, {1060, 7}, {1071, 8}, {1072, 3}};
    // Cases sit at the edges of code ranges, such as 210 against 211 and 1071 against 1072, so a
    // shifted bound changes a result.
    for (const Cas& c : cas) EXPECT_EQ(dxfRecord::GenreDe(c.code), c.genre) << c.code;
    dxfRecord* hexa = dxfRecord::Creer(330);
    EXPECT_TRUE(hexa->EstDeType(9));
    EXPECT_FALSE(hexa->EstDeType(3));
    dxfRecord::Detruire(hexa, nullptr);
}

TEST(DxfRecords, SettingRecordsFromOutside) {
    dxfLayerTable calque;
    calque.FixerEnregistrement(70, dxfValeur::de_entier16(64));
    calque.FixerEnregistrement(70, dxfValeur::de_entier16(1));
    // Setting code 70 twice replaces the value in place instead of adding a second record.
    ASSERT_EQ(calque.NombreEnregistrements, 1);
    dxfValeur v;
    ASSERT_TRUE(calque.LireEnregistrement(70, v, 0));
    EXPECT_EQ(v.Entier16, 1);
    EXPECT_FALSE(calque.LireEnregistrement(70, v, 1));

    dxfLine ligne;
    testing::internal::CaptureStderr();
    ligne.FixerEnregistrement(8, dxfValeur::de_chaine("X"));
    dxfInsert insert;
    insert.FixerEnregistrement(2, dxfValeur::de_chaine("B"));
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Cannot set layer name in setRecord()!"), std::string::npos);
    EXPECT_NE(messages.find("Cannot set block name for INSERT entities using setRecord()"),
              std::string::npos);
    // The refused calls leave the layer at "0" and the block name null.
    EXPECT_STREQ(ligne.nom_calque(), "0");
    EXPECT_EQ(insert.NomBloc, nullptr);
}

TEST(DxfColours, IndexTableAndTrueColour) {
    struct Cas {
        int32_t index;
        uint32_t rgb;
    } cas[] = {{1, 0x0000FF}, {7, 0xFFFFFF},  {8, 0x7F7F7F},   {13, 0x5252A5}, {250, 0x545454},
               {0, 0xFFFFFF}, {-4, 0xFFFFFF}, {300, 0xFFFFFF}, {5, 0xFF0000}};
    for (const Cas& c : cas) {
        dxfLine ligne;
        ligne.Couleur = static_cast<int16_t>(c.index);
        // Index 0, -4 and 300 all fall back to 0xFFFFFF.
        EXPECT_EQ(ligne.CouleurRGB(), c.rgb) << c.index;
    }
    dxfLine rouge;
    rouge.CouleurVraie = 16711680;
    // 16711680 is 0xFF0000 and comes back as 0x0000FF, the same byte order that index 1 gives.
    EXPECT_EQ(rouge.CouleurRGB(), 255u);
    dxfDrawing dessin;
    dxfLine parCalque;
    parCalque.FixerCalque(dessin.AjouterCalque("V", 3));
    // A line left at its default colour takes the colour of its layer, here index 3.
    EXPECT_EQ(parCalque.CouleurRGB(), 0x00FF00u);
}
