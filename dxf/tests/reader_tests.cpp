// Group-code stream: ASCII tokens, strings, line ends, binary value types, writer formats.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "dxf_test_util.hpp"

using namespace dxftest;

namespace {
// A reader over bytes held in memory.
struct Flux {
    explicit Flux(std::string octets) : donnees(std::move(octets)) {
        f = fmemopen(donnees.data(), donnees.size(), "rb");
        lecteur.Attacher(f);
    }
    ~Flux() { std::fclose(f); }
    std::string donnees;
    FILE* f;
    dxfReader lecteur;
};
}  // namespace

TEST(DxfReader, AsciiGroupCodesAreDecimalOrHex) {
    struct Cas {
        const char* ligne;
        bool ok;
        int32_t code;
    } cas[] = {
        {"  0\n", true, 0},  {"0\n", true, 0},
        {"+0\n", true, 0},   {"0x0A\n", true, 10},
        {"010\n", true, 10}, {"0010\n", true, 10},
        {"09\n", true, 9},   {"0X0A\n", true, 0},
        {"-5\n", true, -5},  {"\t 42  junk\n", true, 42},
        {"\n", false, 0},    {"abc\n", false, 0},
        {"0x\n", false, 0},  {"99999999999\n", false, 0},
        {"", false, 0},
    };
    for (const Cas& c : cas) {
        Flux flux(c.ligne);
        int32_t code = -1;
        EXPECT_EQ(flux.lecteur.LireCodeGroupe(code), c.ok) << c.ligne;
        if (c.ok) {
            EXPECT_EQ(code, c.code) << c.ligne;
        }
    }
}

TEST(DxfReader, IntegerRangesOfKinds) {
    Flux flux("200\n70000\n-129\n4294967295\n");
    int8_t i8;
    int16_t i16;
    int32_t i32;
    EXPECT_FALSE(flux.lecteur.LireEntier8(i8));
    EXPECT_FALSE(flux.lecteur.LireEntier16(i16));
    EXPECT_FALSE(flux.lecteur.LireEntier8(i8));
    ASSERT_TRUE(flux.lecteur.LireEntier32(i32));
    EXPECT_EQ(i32, -1);  // an unsigned colour keeps its bit pattern
}

TEST(DxfReader, RealTokens) {
    struct Cas {
        const char* ligne;
        bool ok;
        float valeur;
    } cas[] = {
        {"5.\n", true, 5.0f},       {".5\n", true, 0.5f},      {"-1.25e2\n", true, -125.0f},
        {" 3 trailing\n", true, 3}, {".\n", false, 0},         {"1e\n", false, 0},
        {"nan\n", false, 0},        {"inf\n", false, 0},       {"1e999\n", false, 0},
        {"-1e999\n", false, 0},     {"1e39\n", true, FLT_MAX}, {"-1e39\n", true, -FLT_MAX},
        {"1e-999\n", true, 0.0f},   {"0.1\n", true, 0.1f},     {"\n", false, 0},
    };
    for (const Cas& c : cas) {
        Flux flux(c.ligne);
        float v = -7;
        EXPECT_EQ(flux.lecteur.LireReel(v), c.ok) << c.ligne;
        if (c.ok) {
            EXPECT_EQ(v, c.valeur) << c.ligne;
        }
    }
}

TEST(DxfReader, StringsBlanksAndLineEnds) {
    Flux flux("  deux\r\n  deux\r\r\nlf\ncr\r\rvide\r\r\r\nfin");
    EXPECT_STREQ(flux.lecteur.LireChaine(), "deux");
    EXPECT_STREQ(flux.lecteur.LireTexte(), "  deux");
    EXPECT_STREQ(flux.lecteur.LireChaine(), "lf");
    EXPECT_STREQ(flux.lecteur.LireChaine(), "cr");
    EXPECT_STREQ(flux.lecteur.LireChaine(), "");  // CR CR without a LF: two line ends
    EXPECT_STREQ(flux.lecteur.LireChaine(), "vide");
    EXPECT_STREQ(flux.lecteur.LireChaine(), "fin");  // last line without a line end
    EXPECT_EQ(flux.lecteur.LireChaine(), nullptr);
    EXPECT_EQ(flux.lecteur.NumeroLigne(), 6);  // line ends consumed
}

// A long line is read whole, and the next line is the next value; a line longer than the
// bound on a line is refused.
TEST(DxfReader, LongAsciiStringIsReadWholeAndStaysInStep) {
    Flux flux(std::string(5000, 'a') + "\nsuite\n");
    std::string s = flux.lecteur.LireChaine();
    EXPECT_EQ(s, std::string(5000, 'a'));
    EXPECT_STREQ(flux.lecteur.LireChaine(), "suite");
    Flux trop(std::string(dxfReader::SautMax + 10, 'a') + "\nsuite\n");
    EXPECT_EQ(trop.lecteur.LireChaine(), nullptr);
}

TEST(DxfReader, AsciiCommentsAreSkippedEverywhere) {
    Flux flux("999\ncomment\n999\nencore\n  8\ncalque\n");
    int32_t code;
    ASSERT_TRUE(flux.lecteur.LireCodeGroupe(code));
    EXPECT_EQ(code, 8);
    EXPECT_STREQ(flux.lecteur.LireChaine(), "calque");
}

TEST(DxfReader, BinaryDetectionAndCodeWidth) {
    std::string tete("AutoCAD Binary DXF\r\n\x1a", 21);
    tete += '\0';
    {
        Flux flux(tete + std::string("\x00SECTION\x00", 9));
        EXPECT_TRUE(flux.lecteur.Binaire);
        EXPECT_FALSE(flux.lecteur.CodesSur16Bits);
        int32_t code;
        ASSERT_TRUE(flux.lecteur.LireCodeGroupe(code));
        EXPECT_EQ(code, 0);
        EXPECT_STREQ(flux.lecteur.LireChaine(), "SECTION");
    }
    {
        Flux flux(tete + std::string("\x00\x00SECTION\x00", 10));
        EXPECT_TRUE(flux.lecteur.Binaire);
        EXPECT_TRUE(flux.lecteur.CodesSur16Bits);
        EXPECT_EQ(flux.lecteur.NumeroLigne(), 22);
    }
    Flux ascii("AutoCAD ASCII\n");
    EXPECT_FALSE(ascii.lecteur.Binaire);
    EXPECT_STREQ(ascii.lecteur.LireChaine(), "AutoCAD ASCII");
}

TEST(DxfReader, AReadThatFailsIsPlacedAtTheEndOfTheInputWhereverItsBytesWent) {
    // Enough groups to outgrow the small buffer, and the storage of a span kept as read (to
    // the end, or for the first half), the last text cut short: the read fails at the
    // input's end, which the message places by its line (ASCII: the last text, without its
    // line end, is read as it is) or its byte.
    std::string groupes;
    for (int i = 0; i < 3000; ++i)
        groupes += "1 " + std::string(40 + i % 50, static_cast<char>('a' + i % 26)) + "\n";
    const std::string ascii = Paires(groupes), binaire = en_binaire(Paires(groupes));
    for (const int garde : {0, 3000, 1500}) {
        for (const std::string* octets : {&ascii, &binaire}) {
            const std::string coupe = octets->substr(0, octets->size() - 5);
            Flux flux(coupe);
            if (garde) flux.lecteur.CommencerPassage();
            int32_t code;
            int lus = 0;
            while (flux.lecteur.LireCodeGroupe(code) && flux.lecteur.LireChaine())
                if (++lus == garde) flux.lecteur.FinirPassage();
            const bool enBinaire = octets == &binaire;
            EXPECT_EQ(lus, enBinaire ? 2999 : 3000) << garde;
            EXPECT_EQ(flux.lecteur.LigneErreur(),
                      enBinaire ? static_cast<int64_t>(coupe.size()) : 6000)
                << garde;
        }
    }
}

TEST(DxfReader, BinaryValuesFollowTheirGroupCodeTypes) {
    // Every value type of the binary format, in an entity and an unknown section;
    // a value read with the wrong width would put the rest out of step.
    std::string longue(10000, 'x');
    std::string ascii = Paires(
        "0 SECTION\n2 ENTITIES\n0 LINE\n8 C\n10 1.5\n20 2.5\n30 0\n11 3\n21 4\n31 0\n"
        "160 123456789012\n179 7\n270 3\n280 -4\n290 1\n310 00FF10\n370 -3\n380 5\n400 9\n"
        "420 255\n440 33554432\n450 70000\n460 0.125\n1000 texte\n1004 CAFE\n1010 1.75\n1071 "
        "100000\n"
        "0 ENDSEC\n0 SECTION\n2 OBJECTS\n290 0\n310 ABCD\n1004 01\n1040 2.5\n5 " +
        longue + "\n0 ENDSEC\n0 EOF\n");
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(en_binaire(ascii), dessin));
    dxfEntity* ligne = Entites(dessin)->Entites[0];
    ASSERT_EQ(ligne->Type(), dxfTYPE_LINE);
    EXPECT_EQ(static_cast<dxfLine*>(ligne)->Fin.y, 4.0f);
    auto texte = [&](int32_t code) {
        dxfValeur v;
        if (!ligne->LireEnregistrement(code, v, 0)) return std::string("?");
        switch (dxfRecord::GenreDe(code)) {
            case dxfTYPE_INT8_RECORD: return std::to_string(v.Entier8);
            case dxfTYPE_INT16_RECORD: return std::to_string(v.Entier16);
            case dxfTYPE_INT32_RECORD: return std::to_string(v.Entier32);
            case dxfTYPE_DOUBLE_RECORD: return std::to_string(v.Reel);
            default: return std::string(v.Chaine);
        }
    };
    EXPECT_EQ(texte(160), "123456789012");
    EXPECT_EQ(texte(179), "7");
    EXPECT_EQ(texte(270), "3");
    EXPECT_EQ(texte(280), "-4");
    EXPECT_EQ(texte(290), "1");
    EXPECT_EQ(texte(310), "00FF10");
    EXPECT_EQ(texte(370), "-3");
    EXPECT_EQ(texte(380), "5");
    EXPECT_EQ(texte(400), "9");
    EXPECT_EQ(ligne->CouleurVraie, 255u);
    EXPECT_EQ(texte(440), "33554432");
    EXPECT_EQ(texte(450), "70000");
    EXPECT_EQ(texte(460), "0.125");
    EXPECT_EQ(texte(1000), "texte");
    EXPECT_EQ(texte(1004), "CAFE");
    EXPECT_EQ(texte(1010), "1.75");
    EXPECT_EQ(texte(1071), "100000");
    auto* objets = static_cast<dxfUnknownSection*>(dessin.ChercherSection("OBJECTS"));
    ASSERT_NE(objets, nullptr);
    ASSERT_EQ(objets->CompterEnregistrements(), 6);
    int32_t i = 0, code4 = -1;
    std::string texte4;
    EXPECT_TRUE(objets->ParcourirGroupes([&](int32_t code, const dxfValeur& v) {
        if (i++ == 4) {
            code4 = code;
            texte4 = v.Chaine;
        }
        return true;
    }));
    EXPECT_EQ(code4, 5);
    EXPECT_EQ(texte4, longue);  // a binary string is read whole
}

TEST(DxfReader, ABinaryEntityTakesItsValuesAsItsKindsHoldThem) {
    // A real beyond single precision is clamped, one that is not finite refused; an 8-bit
    // kind (written on 16 bits) refuses what it cannot hold; a 32-bit colour keeps its bits;
    // a text keeps its carets and control characters in the caret notation, and a handle's
    // group, a number of a text's kind and a text longer than what is read at once come
    // whole.
    const std::string longue(70000, 'y');
    const struct {
        std::string groupe;
        bool lu;
        int32_t code;
        std::string texte;
    } cas[] = {
        {"40 1e39", true, 40, "3.4028235e+38"},
        {"40 -1e39", true, 40, "-3.4028235e+38"},
        {"40 inf", false, 0, ""},
        {"40 nan", false, 0, ""},
        {"280 -128", true, 280, "-128"},
        {"280 128", false, 0, ""},
        {"280 -129", false, 0, ""},
        {"70 -32768", true, 70, "-32768"},
        {"90 4294967295", true, 90, "-1"},
        {"1001 ACAD", true, 1001, "ACAD"},
        {"1 a^b", true, 1, "a^ b"},
        {"330 1F", true, 330, "1F"},
        {"1040 2.5", true, 1040, "2.5"},
        {"1000 " + longue, true, 1000, longue},
    };
    for (const auto& k : cas) {
        dxfDrawing dessin;
        testing::internal::CaptureStderr();
        const bool lu = Lire(en_binaire(Paires("0 SECTION\n2 ENTITIES\n0 DIMENSION\n8 C\n" +
                                               k.groupe + "\n62 3\n0 ENDSEC\n0 EOF\n")),
                             dessin);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(lu, k.lu) << k.groupe.substr(0, 20);
        if (!lu || !k.lu) continue;
        dxfEntity* entite = Entites(dessin)->Entites[0];
        EXPECT_EQ(entite->Couleur, 3) << k.code;  // the group after it is read in step
        dxfValeur v;
        ASSERT_TRUE(entite->LireEnregistrement(k.code, v, 0)) << k.code;
        std::string texte;
        switch (dxfRecord::GenreDe(k.code)) {
            case dxfTYPE_INT8_RECORD: texte = std::to_string(v.Entier8); break;
            case dxfTYPE_INT16_RECORD: texte = std::to_string(v.Entier16); break;
            case dxfTYPE_INT32_RECORD: texte = std::to_string(v.Entier32); break;
            case dxfTYPE_DOUBLE_RECORD:
                texte = std::isfinite(v.Reel) ? dxfWriter::texte_reel(v.Reel) : "not finite";
                break;
            default: texte = v.Chaine; break;
        }
        EXPECT_EQ(texte, k.texte) << k.code;
    }
}

TEST(DxfReader, LongBinaryDataIsReadAsItsHexDigits) {
    // Chunks of every length up to the longest a group holds, whose bytes take every digit
    // in both halves: each byte gives its two digits, in order, whatever the chunk's length.
    for (const int longueur : {1, 15, 16, 17, 31, 32, 33, 127}) {
        std::string hexa;
        for (int i = 0; i < longueur; ++i) {
            const int octet = (i * 37 + 11) & 0xFF;
            hexa += "0123456789ABCDEF"[octet >> 4];
            hexa += "0123456789ABCDEF"[octet & 15];
        }
        dxfDrawing dessin;
        ASSERT_TRUE(Lire(en_binaire(Paires("0 SECTION\n2 ENTITIES\n0 LINE\n8 C\n310 " + hexa +
                                           "\n62 3\n0 ENDSEC\n0 EOF\n")),
                         dessin))
            << longueur;
        dxfEntity* ligne = Entites(dessin)->Entites[0];
        dxfValeur v;
        ASSERT_TRUE(ligne->LireEnregistrement(310, v, 0)) << longueur;
        EXPECT_EQ(std::string(v.Chaine), hexa) << longueur;
        EXPECT_EQ(ligne->Couleur, 3) << longueur;  // the group after it is read in step
    }
}

TEST(DxfWriter, RealsAreShortestExactText) {
    struct Cas {
        float valeur;
        const char* texte;
    } cas[] = {{2, "2.0"},
               {-3, "-3.0"},
               {0.5f, "0.5"},
               {2000000, "2e+06"},
               {98.76543f, "98.76543"},
               {0.1f, "0.1"},
               {999999, "999999.0"}};
    for (const Cas& c : cas) EXPECT_EQ(dxfWriter::texte_reel(c.valeur), c.texte);
    // Any value reads back as itself.
    std::mt19937 alea(7);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        uint32_t b = bits(alea);
        float f;
        std::memcpy(&f, &b, 4);
        if (!std::isfinite(f)) continue;
        Flux flux(dxfWriter::texte_reel(f) + "\n");
        float relu;
        ASSERT_TRUE(flux.lecteur.LireReel(relu)) << dxfWriter::texte_reel(f);
        ASSERT_EQ(std::memcmp(&relu, &f, 4), 0) << dxfWriter::texte_reel(f);
    }
}

TEST(DxfWriter, LineFormats) {
    char* texte = nullptr;
    size_t n = 0;
    FILE* f = open_memstream(&texte, &n);
    dxfWriter e;
    e.Attacher(f);
    e.EcrireCodeGroupe(8);
    e.EcrireEntier16(-5);
    e.EcrireChaine("nom");
    e.EcrireReel(12);
    std::fclose(f);
    EXPECT_EQ(std::string(texte, n), "  8\n    -5\nnom\n12.0\n");
    std::free(texte);
}

// The host runs in the user's locale (a decimal comma in French): DXF numbers
// keep their point both ways.
TEST(DxfWriter, NumbersKeepTheirPointInAFrenchLocale) {
    const std::string avant = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "fr_FR.UTF-8")) GTEST_SKIP() << "no fr_FR.UTF-8 locale";
    Flux flux(" 10\n1.5\n 20\n-2.25e1\n");
    int32_t code;
    float x = 0, y = 0;
    EXPECT_TRUE(flux.lecteur.LireCodeGroupe(code) && flux.lecteur.LireReel(x));
    EXPECT_TRUE(flux.lecteur.LireCodeGroupe(code) && flux.lecteur.LireReel(y));
    const std::string texte = dxfWriter::texte_reel(0.5f) + " " + dxfWriter::texte_reel(12) + " " +
                              dxfWriter::texte_reel(98.76543f);
    std::setlocale(LC_ALL, avant.c_str());
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -22.5f);
    EXPECT_EQ(texte, "0.5 12.0 98.76543");
}
