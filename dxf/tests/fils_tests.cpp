// Drawings read and made on several threads at once: each drawing's memory is its own, so
// that two drawings never meet (the thread sanitizer runs these tests too).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dxf_test_util.hpp"

using namespace dxftest;

namespace {

// A drawing of `n` groups of the entities the model reads (lines with handles, polylines
// light and heavy, texts, inserts of a block), over several blocks of its memory, with a
// header, a layer table and a section kept as it was read.
std::string grand_dessin(int n, int decalage) {
    auto entier = [](int v) { return std::to_string(v); };
    std::string s =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\nFFFF\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n"
        "0\nLAYER\n2\nC1\n70\n0\n62\n3\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
        "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i) {
        const std::string x = entier(i + decalage), y = entier(2 * i - decalage);
        s += "0\nLINE\n5\n" + entier(100 + i) + "\n8\nC1\n10\n" + x + "\n20\n" + y +
             "\n30\n0\n11\n" + y + "\n21\n" + x + "\n31\n0\n";
        s += "0\nLWPOLYLINE\n8\nC1\n90\n3\n70\n1\n10\n" + x + "\n20\n0\n42\n1\n10\n" + y +
             "\n20\n1\n10\n0\n20\n" + x + "\n";
        s += "0\nTEXT\n8\n0\n10\n" + x + "\n20\n" + y + "\n30\n0\n40\n2\n1\nTexte " + x + "\n";
        s += "0\nINSERT\n8\n0\n2\nB\n10\n" + x + "\n20\n" + y + "\n30\n0\n";
        s += "0\nPOLYLINE\n8\n0\n66\n1\n10\n0\n20\n0\n30\n0\n0\nVERTEX\n8\n0\n10\n" + x +
             "\n20\n0\n30\n0\n0\nVERTEX\n8\n0\n10\n0\n20\n" + y + "\n30\n0\n0\nSEQEND\n8\n0\n";
    }
    s += "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n"
         "3\nACAD_GROUP\n350\nD\n0\nENDSEC\n0\nEOF\n";
    return s;
}

std::string fichier(const std::string& nom, const std::string& octets) {
    const std::string chemin = testing::TempDir() + "/" + nom;
    FILE* f = std::fopen(chemin.c_str(), "wb");
    if (!f || std::fwrite(octets.data(), 1, octets.size(), f) != octets.size()) std::abort();
    std::fclose(f);
    return chemin;
}

// The drawing read from a file, as it writes itself, and its entities as a walk gives them.
std::string lire_et_ecrire(const std::string& chemin) {
    dxfReader lecteur;
    dxfDrawing dessin;
    if (!lecteur.Ouvrir(chemin) || !dessin.Lire(lecteur)) return "refused";
    int64_t vus = 0;
    dxfVisiteurDe compter([&vus](dxfTraversal&, dxfEntity*) { return ++vus, true; });
    dessin.ParcourirEntites(compter);
    return Ecrire(dessin) + std::to_string(vus);
}

}  // namespace

// Two drawings, one ASCII and one binary, each read again and again on its own thread, both
// threads at once: each read writes what the drawing writes when it is read alone.
TEST(DxfFils, TwoDrawingsReadAtOnceEqualEachReadAlone) {
    const std::string chemins[2] = {fichier("fils_ascii.dxf", grand_dessin(5000, 0)),
                                    fichier("fils_binaire.dxf", en_binaire(grand_dessin(4000, 7)))};
    std::string seul[2];
    for (int k = 0; k < 2; ++k) seul[k] = lire_et_ecrire(chemins[k]);
    ASSERT_NE(seul[0], seul[1]);
    ASSERT_NE(seul[0].find("AcDbDictionary"), std::string::npos);
    bool egaux[2] = {true, true};
    auto relire = [&](int k) {
        for (int tour = 0; tour < 3; ++tour)
            if (lire_et_ecrire(chemins[k]) != seul[k]) egaux[k] = false;
    };
    std::thread a(relire, 0), b(relire, 1);
    a.join();
    b.join();
    EXPECT_TRUE(egaux[0]);
    EXPECT_TRUE(egaux[1]);
}

// Entities of several kinds and sizes made and deleted by two threads at once, each in its
// own drawing's memory, over several blocks of it: none may share another's memory, and
// memory given back must serve again.
TEST(DxfEntityMemory, EntitiesOfTwoThreadsNeverOverlap) {
    auto remplir = [](int graine, bool* ok) {
        dxfDrawing dessin;
        dxfMemoire* memoire = dessin.memoire();
        for (int tour = 0; tour < 3; ++tour) {
            std::vector<std::unique_ptr<dxfEntity>> entites;
            for (int i = 0; i < 40000; ++i) {
                const float v = static_cast<float>(graine * 1000000 + i);
                if (i % 3 == 0) {
                    auto* t = static_cast<dxfText*>(dxfEntity::Creer("TEXT", memoire));
                    t->Point1.x = v;
                    entites.emplace_back(t);
                } else {
                    auto* l = static_cast<dxfLine*>(dxfEntity::Creer("LINE", memoire));
                    l->Debut.x = v;
                    l->Fin.y = v;
                    entites.emplace_back(l);
                }
            }
            // Every other entity goes, and as many come back.
            for (size_t i = 0; i < entites.size(); i += 2)
                entites[i].reset(dxfEntity::Creer("LINE", memoire));
            for (size_t i = 1; i < entites.size(); i += 2) {
                const float v = static_cast<float>(graine * 1000000 + static_cast<int>(i));
                const dxfEntity* e = entites[i].get();
                const bool bon = i % 3 == 0 ? static_cast<const dxfText*>(e)->Point1.x == v
                                            : static_cast<const dxfLine*>(e)->Debut.x == v &&
                                                  static_cast<const dxfLine*>(e)->Fin.y == v;
                if (!bon) *ok = false;
            }
        }
    };
    bool ok1 = true, ok2 = true;
    std::thread a(remplir, 1, &ok1), b(remplir, 2, &ok2);
    a.join();
    b.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}
