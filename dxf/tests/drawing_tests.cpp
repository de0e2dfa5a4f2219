// Whole drawings: round trips of the fixtures, the binary fixture, handles,
// comments, reference resolution and the entity walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "dxf_test_util.hpp"

using namespace dxftest;

TEST(DxfDrawing, MinimalFileAndMissingEof) {
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(Paires("0 SECTION\n2 ENTITIES\n0 ENDSEC\n0 EOF\n"), dessin));
    ASSERT_NE(Entites(dessin), nullptr);
    EXPECT_EQ(Entites(dessin)->Entites.Nombre(), 0);
    dxfDrawing sansFin;
    EXPECT_FALSE(Lire(Paires("0 SECTION\n2 ENTITIES\n0 ENDSEC\n"), sansFin));
}

struct CasFichierCao {
    const char* fichier;
    float x0, y0, x1, y1;  // the LINE it holds
};

// Drawings as CAD programs write them: blanks after the markers (and CR LF),
// a UTF-8 byte-order mark, a binary file that opens with a comment.
TEST(DxfDrawing, CadProgramsConventionsAreRead) {
    const CasFichierCao cas[] = {{"marqueurs_blancs.dxf", 0, 0, 10, 0},
                                 {"bom_utf8.dxf", 1, 2, 3, 4},
                                 {"binaire_commentaire.dxf", 1, 2, 3, 4}};
    for (const CasFichierCao& k : cas) {
        dxfDrawing dessin;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(lire_fichier(k.fichier, dessin)) << k.fichier;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << k.fichier;
        ASSERT_NE(Entites(dessin), nullptr) << k.fichier;
        ASSERT_GE(Entites(dessin)->Entites.Nombre(), 1) << k.fichier;
        const auto* ligne = static_cast<const dxfLine*>(Entites(dessin)->Entites[0]);
        ASSERT_EQ(ligne->Type(), dxfTYPE_LINE) << k.fichier;
        EXPECT_EQ(ligne->Debut, dxfXYZ(k.x0, k.y0, 0)) << k.fichier;
        EXPECT_EQ(ligne->Fin, dxfXYZ(k.x1, k.y1, 0)) << k.fichier;
    }
    // Blanks ending a text value are the text's own.
    dxfDrawing dessin;
    ASSERT_TRUE(lire_fichier("marqueurs_blancs.dxf", dessin));
    ASSERT_EQ(Entites(dessin)->Entites.Nombre(), 2);
    EXPECT_STREQ(static_cast<const dxfText*>(Entites(dessin)->Entites[1])->Chaine(), "AB  ");
    dxfDrawing binaire;
    ASSERT_TRUE(lire_fichier("binaire_commentaire.dxf", binaire));
    ASSERT_EQ(binaire.Commentaires.Nombre(), 1);
}

struct CasRefus {
    std::string octets;
    const char* raison;
};

// The line given is the one, counted from 1, that holds the text at fault (or the
// last line when the file ends too soon), whatever the line ends.
TEST(DxfDrawing, ARefusedDrawingSaysWhereAndWhy) {
    const std::string ligneX = Paires("0 SECTION\n2 ENTITIES\n0 LINE\n10 x\n");
    std::string ligneXCr = ligneX;
    for (char& c : ligneXCr)
        if (c == '\n') c = '\r';
    const CasRefus cas[] = {
        {Paires("0 SECTION\n2 ENTITIES\n0 ENDSEC\n"), "line 6: no EOF marker"},
        {"  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC", "line 6: no EOF marker"},
        {"garbage\n  0\nEOF\n", "line 1: no EOF marker"},
        {Paires("0 SECTION\n2 ENTITIES\n0 ENDSEC\n0 FIN\n"), "line 8: unexpected \"FIN\""},
        {Paires("8 0\n0 EOF\n"), "line 1: group code outside any section \"8\""},
        {ligneX, "line 8: error in section \"ENTITIES\""},
        {ligneXCr, "line 8: error in section \"ENTITIES\""},
        {Paires("0 SECTION\n2 ENTITIES\n0 LINE\n62 70000\n0 ENDSEC\n0 EOF\n"),
         "line 8: error in section \"ENTITIES\""},
        {Paires("0 SECTION\n2 OBJECTS\n0 DICTIONARY\n70 x\n0 ENDSEC\n0 EOF\n"),
         "line 8: error in section \"OBJECTS\""},
    };
    for (const CasRefus& k : cas) {
        dxfDrawing dessin;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Lire(k.octets, dessin)) << k.octets;
        const std::string erreurs = testing::internal::GetCapturedStderr();
        EXPECT_NE(erreurs.find(std::string("Drawing refused at ") + k.raison), std::string::npos)
            << k.raison << " / " << erreurs;
    }
}

// A binary section kept as read checks its values as the model's records would read them:
// a real must be finite, an 8-bit integer (written on 16 bits) within its range; the
// numbers of a text's groups, the texts and the binary data are anything; a value refused,
// or a handle, after a run of values that pass is found all the same.
TEST(DxfDrawing, ABinarySectionKeptAsReadChecksItsValues) {
    const struct {
        const char* groupes;
        bool lu;
    } cas[] = {
        {"280 127\n280 -128\n", true},
        {"280 128\n", false},
        {"280 -129\n", false},
        {"40 1e308\n10 -2.5\n", true},
        {"40 inf\n", false},
        {"10 nan\n", false},
        {"70 -32768\n90 -5\n", true},
        {"160 12\n290 1\n", true},
        {"1 a^b\n310 00FF\n", true},
        {"280 1\n40 1\n1 x\n310 00\n90 7\n40 inf\n", false},
        {"280 1\n1 x\n5 1F\n280 3\n1004 AB\n", true},
    };
    for (const auto& k : cas) {
        const std::string binaire = en_binaire(Paires(
            std::string("0 SECTION\n2 OBJECTS\n0 XRECORD\n") + k.groupes + "0 ENDSEC\n0 EOF\n"));
        dxfDrawing dessin;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Lire(binaire, dessin), k.lu) << k.groupes;
        testing::internal::GetCapturedStderr();
    }
}

// LF, CR LF, CR alone (old drawings converted) and the doubled CR of some programs:
// the same drawing whatever its line ends. An empty value stays an empty line.
TEST(DxfDrawing, EveryKindOfLineEndReadsAlike) {
    const std::string lf = Paires(
        "0 SECTION\n2 HEADER\n9 $DIMBLK\n1 \n9 $DIMASZ\n40 0.18\n0 ENDSEC\n"
        "0 SECTION\n2 ENTITIES\n0 TEXT\n8 0\n10 1\n20 2\n40 2.5\n1 \n0 LINE\n10 0\n20 0\n"
        "11 5\n21 5\n0 ENDSEC\n0 SECTION\n2 OBJECTS\n0 XRECORD\n1 \n3 \n0 ENDSEC\n0 EOF\n");
    dxfDrawing reference;
    ASSERT_TRUE(Lire(lf, reference));
    const std::string attendu = Ecrire(reference);
    ASSERT_NE(attendu.find("$DIMBLK\n  1\n\n"), std::string::npos);
    for (const char* fin : {"\r\n", "\r", "\r\r\n"}) {
        std::string octets;
        for (char c : lf) octets += c == '\n' ? std::string(fin) : std::string(1, c);
        dxfDrawing dessin;
        ASSERT_TRUE(Lire(octets, dessin)) << testing::PrintToString(fin);
        EXPECT_EQ(Ecrire(dessin), attendu) << testing::PrintToString(fin);
    }
    // A whole drawing saved with CR line ends, an empty $DIMBLK in its header.
    std::string jumeau = LireOctets(chemin_donnees("fins_cr.dxf"));
    for (char& c : jumeau)
        if (c == '\r') c = '\n';
    dxfDrawing cr, depuisLf;
    ASSERT_TRUE(lire_fichier("fins_cr.dxf", cr));
    ASSERT_TRUE(Lire(jumeau, depuisLf));
    EXPECT_EQ(Ecrire(cr), Ecrire(depuisLf));
}

// Sections the model does not parse are written back as read, group by group, each
// value in the form of its group code's kind.
TEST(DxfDrawing, UnknownSectionsAreWrittenBackAsRead) {
    const std::string source =
        "  0\nSECTION\n  2\nOBJECTS\n  0\nXRECORD\n  1\n  deux blancs\n  3\nfin  \n"
        "  3\n\n 40\n1\n 70\n   7\n 90\n-5\n280\n  3\n310\n00FFab\n1071\n4294967295\n"
        "1000\n" +
        std::string(5000, 'h') + "\n  0\nENDSEC\n  0\nEOF\n";
    const std::string attendu =
        "  0\nSECTION\n  2\nOBJECTS\n  0\nXRECORD\n  1\ndeux blancs\n  3\nfin  \n"
        "  3\n\n 40\n1.0\n 70\n     7\n 90\n    -5\n280\n     3\n310\n00FFab\n1071\n    -1\n"
        "1000\n" +
        std::string(5000, 'h') + "\n  0\nENDSEC\n  0\nEOF\n";
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(source, dessin));
    EXPECT_EQ(Ecrire(dessin), attendu);
    auto* objets = static_cast<dxfUnknownSection*>(dessin.ChercherSection("OBJECTS"));
    ASSERT_NE(objets, nullptr);
    EXPECT_EQ(objets->CompterEnregistrements(), 12);  // the closing ENDSEC included

    // The same from a file, which the reader holds whole: the section shares the file's
    // bytes, or keeps its own where it is a small part of them (many lines before it).
    // Whatever the line ends, a copy of the section written after its drawing and
    // reader are gone gives the same groups.
    const std::string avant = "999\n" + std::string(20000, 'c') + "\n";
    const std::string chemin = testing::TempDir() + "/inconnue.dxf";
    for (const std::string& tete : {std::string(), avant}) {
        for (const char* fin : {"\n", "\r\n", "\r"}) {
            std::string octets;
            for (char c : tete + source) octets += c == '\n' ? std::string(fin) : std::string(1, c);
            FILE* f = std::fopen(chemin.c_str(), "wb");
            ASSERT_TRUE(f && std::fwrite(octets.data(), 1, octets.size(), f) == octets.size());
            std::fclose(f);
            std::unique_ptr<dxfSection> copie;
            {
                dxfReader lecteur;
                dxfDrawing lu;
                ASSERT_TRUE(lecteur.Ouvrir(chemin) && lu.Lire(lecteur));
                EXPECT_EQ(Ecrire(lu), attendu) << testing::PrintToString(fin);
                copie.reset(lu.ChercherSection("OBJECTS")->Copier());
            }
            dxfDrawing seul;
            seul.Sections.Ajouter(copie.release());
            EXPECT_EQ(Ecrire(seul), attendu) << testing::PrintToString(fin);
        }
    }
}

class DxfRoundTrip : public testing::TestWithParam<const char*> {};

// Read, write, read again: the second drawing holds the same entities, values,
// handles and unknown records, and writes the same text.
TEST_P(DxfRoundTrip, ReadWriteReadGivesTheSameDrawing) {
    dxfDrawing premier;
    ASSERT_TRUE(lire_fichier(GetParam(), premier));
    std::string texte1 = Ecrire(premier);
    dxfDrawing second;
    ASSERT_TRUE(Lire(texte1, second));
    EXPECT_EQ(Ecrire(second), texte1);
    ASSERT_EQ(premier.Sections.Nombre(), second.Sections.Nombre());
    for (int32_t i = 0; i < premier.Sections.Nombre(); ++i) {
        EXPECT_STREQ(premier.Sections[i]->NomSection(), second.Sections[i]->NomSection());
        EXPECT_EQ(premier.Sections[i]->CompterEnregistrements(),
                  second.Sections[i]->CompterEnregistrements());
    }
    EXPECT_EQ(premier.Calques.Nombre(), second.Calques.Nombre());
    if (auto* a = Entites(premier)) {
        auto* b = Entites(second);
        ASSERT_EQ(a->Entites.Nombre(), b->Entites.Nombre());
        for (int32_t i = 0; i < a->Entites.Nombre(); ++i) {
            dxfEntity *x = a->Entites[i], *y = b->Entites[i];
            EXPECT_EQ(x->Type(), y->Type());
            EXPECT_EQ(x->NombreEnregistrements, y->NombreEnregistrements) << x->NomEntite();
            EXPECT_EQ(x->CouleurVraie, y->CouleurVraie);
            EXPECT_STREQ(x->nom_calque(), y->nom_calque());
            dxfValeur vx, vy;
            if (x->LireEnregistrement(5, vx, 0)) {
                ASSERT_TRUE(y->LireEnregistrement(5, vy, 0));
                EXPECT_STREQ(vx.Chaine, vy.Chaine);
            }
            for (int32_t code : {10, 20, 30, 11, 21, 31, 40, 50, 51})
                if (x->LireEnregistrement(code, vx, 0) &&
                    dxfRecord::GenreDe(code) == dxfTYPE_DOUBLE_RECORD) {
                    ASSERT_TRUE(y->LireEnregistrement(code, vy, 0));
                    EXPECT_EQ(vx.Reel, vy.Reel) << x->NomEntite() << " " << code;
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DxfRoundTrip,
                         testing::Values("r12_all_entities.dxf", "r2000_style.dxf",
                                         "inserts_nested.dxf", "r2000_binary.dxf"));

TEST(DxfDrawing, R2000KeepsWhatItDoesNotInterpret) {
    dxfDrawing dessin;
    ASSERT_TRUE(lire_fichier("r2000_style.dxf", dessin));
    std::string texte = Ecrire(dessin);
    for (const char* attendu :
         {"  2\nCLASSES\n", "  0\nCLASS\n", "  2\nOBJECTS\n", "  0\nDICTIONARY\n", "  0\nAPPID\n",
          "  0\nHATCH\n", "310\n0102030405FF\n", "  0\nBLOCK_RECORD\n", "1001\nMERVELT\n",
          "1071\n 70000\n", "420\n16711680\n", "102\n{ACAD_REACTORS\n330\n1F\n330\n30\n102\n}\n",
          "360\n31\n", "  6\nDASHED\n", "370\n-3\n"})
        EXPECT_NE(texte.find(attendu), std::string::npos) << attendu;
    // Reals keep every digit they had in single precision.
    EXPECT_NE(texte.find(" 10\n1.1234568\n"), std::string::npos);
    EXPECT_NE(texte.find(" 11\n98.76543\n"), std::string::npos);
    // The largest handle read is 0x33; the seed follows it.
    EXPECT_EQ(dessin.DernierHandle, 0x33);
    EXPECT_NE(texte.find("$HANDSEED\n  5\n34\n"), std::string::npos);
    auto* entete = static_cast<dxfHeaderSection*>(dessin.ChercherSection("HEADER"));
    int32_t code;
    dxfValeur v;
    ASSERT_EQ(entete->LireVariable("$INSUNITS", &code, &v, 1), 1);
    EXPECT_EQ(code, 70);
    EXPECT_EQ(v.Entier16, 1);
    EXPECT_EQ(entete->LireVariable("$ABSENT", &code, &v, 1), -1);
}

TEST(DxfDrawing, BinaryFixtureReadsLikeItsAsciiSource) {
    std::string ascii = LireOctets(chemin_donnees("r2000_style.dxf"));
    std::string binaire = en_binaire(ascii);
    if (std::getenv("DXF_REGENERER"))
        std::ofstream(chemin_donnees("r2000_binary.dxf"), std::ios::binary) << binaire;
    EXPECT_EQ(LireOctets(chemin_donnees("r2000_binary.dxf")), binaire);
    dxfDrawing depuisAscii, depuisBinaire;
    ASSERT_TRUE(Lire(ascii, depuisAscii));
    ASSERT_TRUE(lire_fichier("r2000_binary.dxf", depuisBinaire));
    EXPECT_EQ(Ecrire(depuisBinaire), Ecrire(depuisAscii));
}

TEST(DxfDrawing, BinaryCommentsAreKeptAndWrittenFirst) {
    dxfDrawing dessin;
    ASSERT_TRUE(
        Lire(en_binaire(Paires("0 SECTION\n2 ENTITIES\n0 ENDSEC\n999 note\n0 EOF\n")), dessin));
    ASSERT_EQ(dessin.Commentaires.Nombre(), 1);
    EXPECT_EQ(Ecrire(dessin).rfind("999\nnote\n  0\nSECTION\n", 0), 0u);
}

// A binary drawing's texts may hold line feeds, tabs and carets; written as ASCII they take
// the caret notation (a line feed would end the value's line), as the model holds them once
// read, and read back so: what they show is what they showed.
TEST(DxfDrawing, ControlCharactersOfTextsAreWrittenInCaretNotation) {
    std::string binaire = en_binaire(Paires(
        "0 SECTION\n2 ENTITIES\n0 TEXT\n8 0\n10 1\n20 2\n30 0\n40 2.5\n1 ligne@une|deux~fin\n"
        "0 MTEXT\n8 0\n10 0\n20 0\n30 0\n40 1\n1 a^b^\n"
        "0 TEXT\n8 0\n10 0\n20 0\n30 0\n40 1\n1 \xC3\xA9t\xC3\xA9 sur plus de seize "
        "octets@puis^fin\n"
        "0 ENDSEC\n0 EOF\n"));
    for (auto [de, en] : {std::pair{'@', '\n'}, {'|', '\t'}, {'~', '\r'}})
        std::replace(binaire.begin(), binaire.end(), de, en);
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(binaire, dessin));
    const std::string texte = Ecrire(dessin);
    EXPECT_NE(texte.find("\n  1\nligne^June^Ideux^Mfin\n"), std::string::npos);
    EXPECT_NE(texte.find("\n  1\na^ b^ \n"), std::string::npos);
    // Past the first sixteen bytes, after bytes of UTF-8 too.
    EXPECT_NE(texte.find("\n  1\n\xC3\xA9t\xC3\xA9 sur plus de seize octets^Jpuis^ fin\n"),
              std::string::npos);
    dxfDrawing relu;
    ASSERT_TRUE(Lire(texte, relu));
    EXPECT_EQ(Ecrire(relu), texte);
    dxfValeur v;
    ASSERT_TRUE(Entites(relu)->Entites[0]->LireEnregistrement(1, v, 0));
    EXPECT_STREQ(v.Chaine, "ligne^June^Ideux^Mfin");
    EXPECT_EQ(dxfDecoderCarets(v.Chaine), "ligne\nune\tdeux\rfin");
    ASSERT_TRUE(Entites(relu)->Entites[1]->LireEnregistrement(1, v, 0));
    EXPECT_EQ(dxfDecoderCarets(v.Chaine), "a^b^");
    // A caret before any other character is kept as it is.
    EXPECT_EQ(dxfDecoderCarets("x^1"), "x^1");
    // A line end given to a text from outside cannot end the value's line.
    dxfText donne;
    donne.Texte = "deux\nlignes";
    donne.AChaine = true;
    dessin.AjouterEntite(new dxfText(donne));
    const std::string avec = Ecrire(dessin);
    EXPECT_NE(avec.find("\n  1\ndeux^Jlignes\n"), std::string::npos);
    dxfDrawing relu2;
    EXPECT_TRUE(Lire(avec, relu2));
}

// Texts of an ASCII drawing are written back as they were read, byte for byte: carets that
// name no control character ("^a"), a NUL in caret notation, a caret's own notation with
// nothing after it ("^ ", its blank kept), a lone caret at the end,
// leading blanks of a text (group 1) and of an MTEXT's chunks (group 3), in TEXT, MTEXT,
// ATTDEF and ATTRIB.
TEST(DxfDrawing, AsciiTextsAreWrittenBackAsTheyWereRead) {
    const std::string textes[] = {"x^@y",      "^a",       "^ a",
                                  "^ ",        "a^",       "^J^^ fin",
                                  "  At vero", "%%c10 ^I", "\\P{\\fArial|b1;gras}",
                                  "plain"};
    for (const std::string& t : textes) {
        SCOPED_TRACE(t);
        const std::string source =
            "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  8\n0\n 10\n1.0\n 20\n2.0\n 30\n0.0\n"
            " 40\n2.5\n  1\n" +
            t +
            "\n  0\nMTEXT\n  8\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"
            " 40\n1.0\n  3\n" +
            t + "\n  1\n" + t + "\n  0\nATTDEF\n  8\n0\n  1\n" + t + "\n  3\n" + t +
            "\n  2\nTAG\n  0\nINSERT\n  8\n0\n 66\n     1\n  2\nB\n  0\nATTRIB\n  8\n0\n"
            "  1\n" +
            t + "\n  2\nTAG\n  0\nSEQEND\n  8\n0\n  0\nENDSEC\n  0\nEOF\n";
        dxfDrawing dessin;
        testing::internal::CaptureStderr();  // the block is not there
        ASSERT_TRUE(Lire(source, dessin));
        testing::internal::GetCapturedStderr();
        const std::string ecrit = Ecrire(dessin);
        size_t vus = 0;
        for (size_t i = ecrit.find("\n" + t + "\n"); i != std::string::npos;
             i = ecrit.find("\n" + t + "\n", i + 1))
            ++vus;
        EXPECT_EQ(vus, 6u) << ecrit;
        dxfDrawing relu;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Lire(ecrit, relu));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(Ecrire(relu), ecrit);
    }
}

// Long texts come back whole from what the writer wrote, whatever their length: 4,000
// characters with 1,000 carets; a binary drawing's 3,500 characters with 700 line feeds; a
// binary text of 5,000 characters; a plain ASCII line of 5,000.
TEST(DxfDrawing, LongTextsWithCaretsAndControlsComeBackWhole) {
    std::string carets;
    for (int i = 0; i < 1000; ++i) carets += "ab^d";
    std::string sauts;
    for (int i = 0; i < 700; ++i) sauts += "abcd@";
    const std::string long_(5000, 'x');
    std::string binaire =
        en_binaire(Paires("0 SECTION\n2 ENTITIES\n0 TEXT\n8 0\n1 " + carets + "\n0 MTEXT\n8 0\n1 " +
                          sauts + "\n0 TEXT\n8 0\n1 " + long_ + "\n0 ENDSEC\n0 EOF\n"));
    std::replace(binaire.begin(), binaire.end(), '@', '\n');
    std::replace(sauts.begin(), sauts.end(), '@', '\n');
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(binaire, dessin));
    const std::string texte = Ecrire(dessin);
    dxfDrawing relu;
    ASSERT_TRUE(Lire(texte, relu));
    dxfValeur v;
    ASSERT_TRUE(Entites(relu)->Entites[0]->LireEnregistrement(1, v, 0));
    EXPECT_EQ(dxfDecoderCarets(v.Chaine), carets);
    ASSERT_TRUE(Entites(relu)->Entites[1]->LireEnregistrement(1, v, 0));
    EXPECT_EQ(dxfDecoderCarets(v.Chaine), sauts);
    ASSERT_TRUE(Entites(relu)->Entites[2]->LireEnregistrement(1, v, 0));
    EXPECT_EQ(std::string(v.Chaine), long_);
    EXPECT_EQ(Ecrire(relu), texte);
    dxfDrawing ascii;
    ASSERT_TRUE(Lire(
        Paires("0 SECTION\n2 ENTITIES\n0 TEXT\n8 0\n1 " + long_ + "\n0 ENDSEC\n0 EOF\n"), ascii));
    ASSERT_TRUE(Entites(ascii)->Entites[0]->LireEnregistrement(1, v, 0));
    EXPECT_EQ(std::string(v.Chaine), long_);
}

// A LAYER entry's extended data closes it: written after its name and colour, as other
// readers expect, the entry's other groups in their order before them.
TEST(DxfDrawing, LayerNameAndColourComeBeforeExtendedData) {
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(Paires("0 SECTION\n2 TABLES\n0 TABLE\n2 LAYER\n70 1\n0 LAYER\n5 10\n"
                            "100 AcDbSymbolTableRecord\n2 Cotes\n70 0\n62 3\n6 CONTINUOUS\n"
                            "1001 APPLI\n1000 note\n0 ENDTAB\n0 ENDSEC\n0 EOF\n"),
                     dessin));
    const std::string texte = Ecrire(dessin);
    const auto calque = texte.find(
        "LAYER\n  5\n10\n100\nAcDbSymbolTableRecord\n 70\n     0\n  6\n"
        "CONTINUOUS\n  2\nCotes\n 62\n     3\n1001\nAPPLI\n1000\nnote\n");
    EXPECT_NE(calque, std::string::npos) << texte;
}

TEST(DxfDrawing, LayersAreRegisteredOnce) {
    dxfDrawing dessin;
    dxfLayerDef* a = dessin.AjouterCalque("A", 3);
    EXPECT_EQ(dessin.AjouterCalque("A", 5), a);
    EXPECT_EQ(a->Couleur, 3);
    EXPECT_EQ(a->Numero, 1);
}

namespace {
struct Livraison {
    std::string nom;
    dxfXYZ point;  // (0, 0, 0) mapped by the walk's transform; POINT: its position
    bool dedans;
};

// Notes each entity the walk delivers, as a visitor of its own does.
struct Noter final : dxfVisiteur {
    std::vector<Livraison> liste;
    bool Visiter(dxfTraversal& parcours, dxfEntity* e) override {
        dxfXYZ p = e->Type() == dxfTYPE_POINT ? static_cast<dxfPoint*>(e)->Position : dxfXYZ();
        liste.push_back({e->NomEntite(), parcours.Transformation.TransformerPoint(p),
                         (parcours.Drapeaux & dxfTraversal::DANS_INSERT) != 0});
        return true;
    }
};

std::vector<Livraison> Parcourir(dxfDrawing& dessin) {
    Noter noter;
    EXPECT_TRUE(dessin.ParcourirEntites(noter));
    return noter.liste;
}

std::vector<dxfXYZ> Points(const std::vector<Livraison>& liste) {
    std::vector<dxfXYZ> points;
    for (const Livraison& l : liste)
        if (l.nom == "POINT") points.push_back(l.point);
    return points;
}
}  // namespace

TEST(DxfWalk, PlacementOfAnInsert) {
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(
        Paires("0 SECTION\n2 BLOCKS\n0 BLOCK\n2 B\n10 1\n20 0\n30 0\n0 POINT\n10 2\n20 0\n30 0\n"
               "0 ENDBLK\n0 ENDSEC\n0 SECTION\n2 ENTITIES\n0 INSERT\n2 B\n10 10\n20 0\n30 0\n"
               "41 2\n42 2\n43 1\n50 90\n0 ENDSEC\n0 EOF\n"),
        dessin));
    auto points = Points(Parcourir(dessin));
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].x, 10, 1e-5);
    EXPECT_NEAR(points[0].y, 2, 1e-5);
}

struct CasReseau {
    const char* insert;  // groups of the INSERT of block B (a POINT at (1, 0))
    std::vector<dxfXYZ> copies;
};

// The array grid turns with the insert (columns along its rotated X, rows along
// its rotated Y) and its spacings are not scaled.
TEST(DxfWalk, ArrayCopiesTurnWithTheInsert) {
    const CasReseau cas[] = {
        {"10 100\n20 0\n50 90\n70 3\n71 2\n44 5\n45 7\n",
         {{100, 1, 0}, {100, 6, 0}, {100, 11, 0}, {93, 1, 0}, {93, 6, 0}, {93, 11, 0}}},
        {"10 0\n20 0\n41 2\n42 2\n70 2\n71 2\n44 5\n45 7\n",
         {{2, 0, 0}, {7, 0, 0}, {2, 7, 0}, {7, 7, 0}}},
        {"10 0\n20 0\n50 180\n70 2\n44 5\n", {{-1, 0, 0}, {-6, 0, 0}}},
    };
    for (const CasReseau& k : cas) {
        dxfDrawing dessin;
        ASSERT_TRUE(Lire(
            Paires(std::string("0 SECTION\n2 BLOCKS\n0 BLOCK\n2 B\n0 POINT\n10 1\n20 0\n0 ENDBLK\n"
                               "0 ENDSEC\n0 SECTION\n2 ENTITIES\n0 INSERT\n2 B\n") +
                   k.insert + "0 ENDSEC\n0 EOF\n"),
            dessin));
        const auto points = Points(Parcourir(dessin));
        ASSERT_EQ(points.size(), k.copies.size()) << k.insert;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, k.copies[i].x, 1e-4) << k.insert << i;
            EXPECT_NEAR(points[i].y, k.copies[i].y, 1e-4) << k.insert << i;
        }
    }
}

TEST(DxfWalk, NestedAndArrayedInserts) {
    dxfDrawing dessin;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(lire_fichier("inserts_nested.dxf", dessin));
    // Blocks defined after the INSERTs that use them are found at the end; only
    // the missing one is reported.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "BLOCK ABSENT not found!\n");
    auto liste = Parcourir(dessin);
    auto points = Points(liste);
    // 3 x 2 array of CARRE (POINT at 2 - 1 = 1 from the base), then DOUBLE
    // rotated 90 at (0, 50): CARRE at its origin and CARRE scaled 2 at (10, 0).
    const float attendus[][2] = {{101, 0}, {106, 0}, {111, 0}, {101, 7},
                                 {106, 7}, {111, 7}, {0, 51},  {0, 62}};
    ASSERT_EQ(points.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(points[i].x, attendus[i][0], 1e-4) << i;
        EXPECT_NEAR(points[i].y, attendus[i][1], 1e-4) << i;
    }
    int attributs = 0, inserts = 0;
    for (const Livraison& l : liste) {
        if (l.nom == "ATTRIB") {
            ++attributs;
            EXPECT_TRUE(l.dedans);
        }
        if (l.nom == "INSERT") ++inserts;  // the unresolved one only
    }
    EXPECT_EQ(attributs, 2);
    EXPECT_EQ(inserts, 1);
}

TEST(DxfWalk, ZeroColumnsDeliverNothing) {
    dxfDrawing dessin;
    ASSERT_TRUE(Lire(Paires("0 SECTION\n2 BLOCKS\n0 BLOCK\n2 B\n0 POINT\n0 ENDBLK\n0 ENDSEC\n"
                            "0 SECTION\n2 ENTITIES\n0 INSERT\n2 B\n70 0\n0 ENDSEC\n0 EOF\n"),
                     dessin));
    EXPECT_TRUE(Parcourir(dessin).empty());
}
