#include <QPainter>
#include <array>
#include <cmath>
#include <random>

#include "aide.hpp"

using namespace vakor;
using namespace vakor_test;

namespace {

class VakorRendu : public ::testing::Test {
protected:
    void SetUp() override {
        o->Budget.Debut = Tick();
        o->TailleDemandee = {50, 50};  // pictures of 100 x 100
    }
    Objet o;
};

bool Blanc(QRgb c) { return c == qRgb(255, 255, 255); }

int non_blancs(const QImage& i) {
    int n = 0;
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x) n += !Blanc(i.pixel(x, y));
    return n;
}

}  // namespace

TEST_F(VakorRendu, FlatPathsAreBlackAndALineAlongXIsCentred) {
    o->PointsVignette.Ajouter(0, 5, 2, true);
    o->PointsVignette.Ajouter(10, 5, 2, false);
    auto image = o->DrawPaths(false);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), QSize(100, 100));
    // Y has no extent: the X scale is taken and the line sits in the middle row
    // (10 x 9.4 in single precision falls just short of 94: the end is column 96).
    EXPECT_EQ(image->pixel(3, 50), qRgb(0, 0, 0));
    EXPECT_EQ(image->pixel(96, 50), qRgb(0, 0, 0));
    EXPECT_EQ(image->pixel(50, 50), qRgb(0, 0, 0));
    EXPECT_TRUE(Blanc(image->pixel(50, 40)));
    EXPECT_TRUE(Blanc(image->pixel(1, 50)));
}

TEST_F(VakorRendu, PathsShadeByHeightAndFlatModeSkipsMovesAtZero) {
    o->PointsVignette.Ajouter(0, 0, 0, true);
    o->PointsVignette.Ajouter(10, 0, 0, false);
    o->PointsVignette.Ajouter(10, 10, -10, false);
    auto image = o->DrawPaths(false);
    ASSERT_TRUE(image);
    // The higher segment is light, the descent darkens to black at the lowest point.
    EXPECT_EQ(qRed(image->pixel(50, 97)), 127);
    EXPECT_EQ(image->pixel(96, 3), qRgb(0, 0, 0));
    auto plat = o->DrawPaths(true);
    ASSERT_TRUE(plat);
    // In flat mode the move to the second point (Z = 0) draws no line, only its pixel.
    EXPECT_TRUE(Blanc(plat->pixel(50, 97)));
    EXPECT_EQ(qRed(plat->pixel(96, 50)), 0);  // the descent is drawn in black
}

TEST(VakorLignes, TheLinesAreThePaintersPixelForPixel) {
    // Random lines in pictures of several sizes, ends on the edges too, steep, flat, of one
    // pixel: the pixels set directly are those the painter's one-pixel pen sets.
    std::mt19937 hasard(7);
    for (const int cote : {16, 128, 512}) {
        for (int image = 0; image < 40; ++image) {
            QImage attendue(cote, cote + 7, QImage::Format_RGB32), tracee = attendue;
            attendue.fill(Qt::white);
            tracee.fill(Qt::white);
            QPainter peintre(&attendue);
            peintre.setRenderHint(QPainter::Antialiasing, false);
            for (int k = 0; k < 30; ++k) {
                auto point = [&] {
                    return QPoint(int(hasard() % unsigned(cote)),
                                  int(hasard() % unsigned(cote + 7)));
                };
                const QPoint a = point();
                QPoint b =
                    k % 5 == 0 ? a + QPoint(int(hasard() % 3) - 1, int(hasard() % 9) - 4) : point();
                if (k % 7 == 0) b.setY(a.y());
                b.setX(std::clamp(b.x(), 0, cote - 1));
                b.setY(std::clamp(b.y(), 0, cote + 6));
                if (a == b) continue;
                const QRgb couleur = qRgb(k * 4, k * 4, k * 4);
                QPen stylo{QColor(couleur)};
                stylo.setWidth(1);
                peintre.setPen(stylo);
                peintre.drawLine(a, b);
                tracer_ligne(tracee.bits(), tracee.bytesPerLine(), tracee.width(), tracee.height(),
                             a, b, couleur);
            }
            peintre.end();
            ASSERT_EQ(tracee, attendue) << cote << " " << image;
        }
    }
}

TEST_F(VakorRendu, EmptyListsStayWhiteAndUnusableSizesGiveNoPicture) {
    auto image = o->DrawPaths(false);
    ASSERT_TRUE(image);
    EXPECT_EQ(non_blancs(*image), 0);
    auto t = o->DrawTriangles();
    ASSERT_TRUE(t);
    EXPECT_EQ(non_blancs(*t), 0);
    o->TailleDemandee = {0, 10};
    EXPECT_FALSE(o->DrawPaths(false));
    EXPECT_FALSE(o->DrawTriangles());
}

TEST_F(VakorRendu, HigherTrianglesHideLowerOnesWhateverTheirOrder) {
    for (bool basDabord : {true, false}) {
        o->PointsVignette.Vider();
        auto triangle = [&](float z) {
            o->PointsVignette.Ajouter(0, 0, z, false);
            o->PointsVignette.Ajouter(10, 0, z, false);
            o->PointsVignette.Ajouter(0, 10, z, false);
        };
        triangle(basDabord ? 0.f : 10.f);
        triangle(basDabord ? 10.f : 0.f);
        auto image = o->DrawTriangles();
        ASSERT_TRUE(image);
        // The top colour of the ramp, as red, green, blue.
        EXPECT_EQ(image->pixel(20, 80), qRgb(243, 185, 75)) << basDabord;
        EXPECT_TRUE(Blanc(image->pixel(90, 10)));
    }
    // A model without relief takes the lowest colour.
    o->PointsVignette.Vider();
    for (float x : {0.f, 10.f, 0.f})
        o->PointsVignette.Ajouter(x, x == 0 && o->PointsVignette.Nombre == 2 ? 10.f : 0.f, 5,
                                  false);
    auto plat = o->DrawTriangles();
    ASSERT_TRUE(plat);
    EXPECT_EQ(plat->pixel(20, 80), qRgb(121, 93, 37));
}

// Columns of the picture holding a pixel that is not white.
std::vector<bool> colonnes_dessinees(const QImage& i) {
    std::vector<bool> r(static_cast<size_t>(i.width()), false);
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x)
            if (!Blanc(i.pixel(x, y))) r[static_cast<size_t>(x)] = true;
    return r;
}

TEST_F(VakorRendu, ASpentBudgetKeepsWhatWasDrawn) {
    // A zigzag of 10000 points along X, and thin strips of triangles stacked along Y: the budget
    // runs out part way, by its work or (a machine far slower than this one) by its clock, which
    // here moves on at each reading (read every 256 points, or triangles and columns).
    for (int i = 0; i < 10000; ++i)
        o->PointsVignette.Ajouter(static_cast<float>(i), static_cast<float>(i % 2), 0, false);
    CCheminVignette bandes;
    for (int i = 0; i < 20000; ++i) {
        bandes.Ajouter(0, float(i), 0, false);
        bandes.Ajouter(20000, float(i), 0, false);
        bandes.Ajouter(0, float(i) + 1, 1, false);
    }
    for (bool horloge : {false, true}) {
        auto commencer = [&](int64_t travail) {
            o->Budget.commencer();
            o->Budget.TravailMax = horloge ? kTravailExtraction : travail;
        };
        {
            HorlogeEssai h(horloge ? 100 : 0);
            commencer(100'000);
            auto image = o->DrawPaths(false);
            ASSERT_TRUE(image);
            const auto c = colonnes_dessinees(*image);
            EXPECT_TRUE(c[5]) << horloge;
            EXPECT_FALSE(c[80]) << horloge << ": the points after the budget are not drawn";
        }
        {
            HorlogeEssai h(horloge ? 1 : 0);
            commencer(6'000'000);
            std::swap(o->PointsVignette.Points, bandes.Points);
            std::swap(o->PointsVignette.Nombre, bandes.Nombre);
            std::swap(o->PointsVignette.Capacite, bandes.Capacite);
            auto image = o->DrawTriangles();
            std::swap(o->PointsVignette.Points, bandes.Points);
            std::swap(o->PointsVignette.Nombre, bandes.Nombre);
            std::swap(o->PointsVignette.Capacite, bandes.Capacite);
            ASSERT_TRUE(image);
            EXPECT_FALSE(Blanc(image->pixel(50, 95)))
                << horloge << ": the first strips, at the bottom";
            EXPECT_TRUE(Blanc(image->pixel(50, 5))) << horloge << ": the last strips are not drawn";
        }
    }
    // Spent before the first point: a blank picture (which the object then refuses).
    o->Budget.Debut = Tick() - 3 * kBudgetMs;
    auto blanche = o->DrawTriangles();
    ASSERT_TRUE(blanche);
    EXPECT_EQ(non_blancs(*blanche), 0);
}

namespace {

// A binary STL of `nombre` triangles taken in turn from a wavy surface with overlapping
// sheets and one triangle that is no number, in records of `enregistrement` bytes.
std::string Stl(int enregistrement, int nombre) {
    std::string o(80, '\0');
    std::vector<std::array<float, 9>> t;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 9; ++j) {
            const float x = float(i), y = float(j) * 1.3f,
                        z = std::sin(x * 0.7f) * std::cos(y * 0.4f) * 4;
            t.push_back({x, y, z, x + 1.5f, y, z + 1, x, y + 1.7f, z - 1});
        }
    t.push_back({1, 1, NAN, 5, 1, 0, 1, 5, 0});
    t.push_back({-3, 2, 9, 20, 4, 9, 5, 19, 9});  // a sheet over the middle
    o.append(reinterpret_cast<const char*>(&nombre), 4);
    for (int i = 0; i < nombre; ++i) {
        const auto& c = t[size_t(i) % t.size()];
        o.append(12, '\0');
        o.append(reinterpret_cast<const char*>(c.data()), 36);
        o.append(static_cast<size_t>(enregistrement - 48), '\x7f');
    }
    return o;
}

}  // namespace

TEST_F(VakorRendu, BinaryStlDrawnFromTheFileIsThePictureOfTheReaderAndRenderer) {
    // Records of 50 and 52 bytes, a file read in several slices, and records longer than a slice.
    struct Cas {
        int enregistrement, nombre;
    };
    for (const Cas c : {Cas{50, 110}, Cas{52, 110}, Cas{52, 6000}, Cas{140000, 12}}) {
        const std::string chemin = Ecrire(
            "en_place" + std::to_string(c.enregistrement) + "_" + std::to_string(c.nombre) + ".stl",
            Stl(c.enregistrement, c.nombre));
        for (SIZE taille : {SIZE{50, 50}, SIZE{37, 61}}) {
            o->TailleDemandee = taille;
            ASSERT_TRUE(o->ReadStl(chemin));
            ASSERT_EQ(o->PointsVignette.Nombre, 3 * c.nombre);
            const auto attendue = o->DrawTriangles();
            std::optional<QImage> dib;
            ASSERT_EQ(o->dessiner_stl(chemin, dib), CVakorViewerExt::ResultatStl::Dessin);
            ASSERT_TRUE(dib && attendue);
            EXPECT_GT(non_blancs(*dib), c.nombre > 100 ? 1000 : 300);
            EXPECT_TRUE(*dib == *attendue)
                << c.enregistrement << " " << c.nombre << " " << taille.cx;
        }
    }
    std::optional<QImage> dib;
    EXPECT_EQ(o->dessiner_stl(fixture("pyramid.stl"), dib), CVakorViewerExt::ResultatStl::Lecteur);
    EXPECT_EQ(o->dessiner_stl(std::string(SUITE_TESTDATA) + "/hostile/stl_tiny_records.stl", dib),
              CVakorViewerExt::ResultatStl::Echec);
    // A budget spent before the bounds are known is a failed read.
    o->Budget.Debut = Tick() - 3 * kBudgetMs;
    EXPECT_EQ(o->dessiner_stl(Ecrire("en_place_budget.stl", Stl(50, 110)), dib),
              CVakorViewerExt::ResultatStl::Echec);
}

TEST_F(VakorRendu, TheWordVertexAnywhereInABinaryStlSendsItToTheAsciiReader) {
    // The file is searched while its records are read, a slice (128 KB of records) at a time:
    // the word counts in the header, across the end of the first slice, in the last bytes,
    // in records longer than a slice and in a file whose size does not fit its count.
    const std::string grand = Stl(52, 6000), long_ = Stl(140000, 3);
    const size_t finTranche = 84 + (131072 / 52) * 52;
    struct Cas {
        std::string octets;
        size_t place;
    };
    std::vector<Cas> cas = {{grand, 10},
                            {grand, grand.size() - 6},
                            {long_, 84 + 140000 + 70000},
                            {grand + "x", grand.size() - 3}};
    for (size_t place = finTranche - 7; place <= finTranche + 1; ++place)
        cas.push_back({grand, place});
    for (Cas& c : cas) {
        c.octets.replace(c.place, 6, "VerTex");
        std::optional<QImage> dib;
        EXPECT_EQ(o->dessiner_stl(Ecrire("mot.stl", c.octets), dib),
                  CVakorViewerExt::ResultatStl::Lecteur)
            << c.place;
        EXPECT_FALSE(dib) << c.place;
    }
    // A word cut short at the end of a slice is no word.
    std::string coupe = grand;
    coupe.replace(finTranche - 5, 5, "verte");
    std::optional<QImage> dib;
    EXPECT_EQ(o->dessiner_stl(Ecrire("mot.stl", coupe), dib), CVakorViewerExt::ResultatStl::Dessin);
}

TEST(VakorStl, TheAsciiFormIsTheWordVertexAnywhereInAnyCase) {
    struct Cas {
        std::string texte;
        bool ascii;
    };
    const Cas cas[] = {
        {"vertex", true},
        {"12345VeRtEx", true},
        {std::string(13, '\xf6') + "VERTEX", true},
        {"1234567vertex 1 2", true},
        {"vertexe", true},
        {"verte", false},
        {"v e r t e x vvvvVVVV", false},
        {std::string(40, 'v') + "ertx", false},
        {"", false},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(contient_vertex(c.texte.data(), int64_t(c.texte.size())), c.ascii) << c.texte;
    // In a long binary-looking file the word is found at every place, across the blocks the
    // scan reads at once, up to the last place it fits; a word cut by the end is not.
    for (size_t place = 0; place <= 94; ++place) {
        std::string octets(100, '\0');
        for (size_t i = 0; i < octets.size(); i += 2) octets[i] = 'v', octets[i + 1] = 'E';
        EXPECT_FALSE(contient_vertex(octets.data(), 100)) << place;
        octets.replace(place, 6, "VeRtEx");
        EXPECT_TRUE(contient_vertex(octets.data(), 100)) << place;
        EXPECT_EQ(contient_vertex(octets.data(), int64_t(place) + 5), false) << place;
    }
}

TEST_F(VakorRendu, C3dDrawnFromTheFileIsThePictureOfTheReaderAndRenderer) {
    // Both forms, with a wavy surface, a point after the last whole triangle (list form) and a
    // triangle naming a vertex that does not exist (indexed form).
    auto z = [](int i, int j) { return std::sin(float(i) * 0.7f) * std::cos(float(j) * 0.4f) * 4; };
    std::string liste = "Voduv3I V1.3 " + std::string(542 - 13 - 4, '\0');
    std::string indexee = "Voduv3I V3.2 " + std::string(2239 - 13 - 8, '\0');
    std::vector<float> points, sommets;
    std::vector<uint32_t> indices;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 20; ++j) {
            sommets.insert(sommets.end(), {float(i), float(j) * 1.3f, z(i, j)});
            if (i == 0 || j == 0) continue;
            const uint32_t a = uint32_t(i * 20 + j), b = a - 1, c = a - 20;
            indices.insert(indices.end(), {a, b, c});
            for (uint32_t k : {a, b, c})
                points.insert(points.end(),
                              {sommets[3 * k], sommets[3 * k + 1], sommets[3 * k + 2]});
        }
    points.insert(points.end(), {-5, 40, 9});  // alone: in the extent, never drawn
    indices.insert(indices.end(), {0, 1, 100000});
    auto u32 = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    u32(liste, uint32_t(points.size() / 3));
    liste.append(reinterpret_cast<const char*>(points.data()), points.size() * 4);
    u32(indexee, uint32_t(sommets.size() / 3));
    u32(indexee, uint32_t(indices.size() / 3));
    indexee.append(reinterpret_cast<const char*>(sommets.data()), sommets.size() * 4);
    indexee.append(reinterpret_cast<const char*>(indices.data()), indices.size() * 4);
    for (const auto& [nom, octets] :
         {std::pair<std::string, std::string>{"liste.c3d", liste}, {"indexee.c3d", indexee}}) {
        const std::string chemin = Ecrire(nom, octets);
        for (SIZE taille : {SIZE{50, 50}, SIZE{37, 61}}) {
            o->TailleDemandee = taille;
            ASSERT_TRUE(o->ReadC3d(chemin)) << nom;
            const auto attendue = o->DrawTriangles();
            std::optional<QImage> dib;
            ASSERT_TRUE(o->dessiner_c3d(chemin, dib)) << nom;
            ASSERT_TRUE(dib && attendue);
            EXPECT_GT(non_blancs(*dib), 1000) << nom;
            EXPECT_TRUE(*dib == *attendue) << nom << " " << taille.cx;
        }
    }
}

TEST_F(VakorRendu, AsciiStlDrawnFromTheFileIsThePictureOfTheReaderAndRenderer) {
    // Several slices of triangles, words in any case, tabs and other controls as blanks, and
    // two vertices after the last whole triangle; then the same cut by a number that cannot be
    // read, which ends the text.
    std::string texte = "solid essai\n";
    for (int i = 0; i < 90; ++i)
        for (int j = 0; j < 50; ++j) {
            const float z = std::sin(float(i) * 0.3f) * std::cos(float(j) * 0.2f) * 4;
            const std::string x = std::to_string(i), y = std::to_string(j), zz = std::to_string(z);
            texte +=
                (i + j) % 2 ? " facet normal 0 0 1\n  outer loop\n" : "FACET\r\nOUTER LOOP\r\n";
            texte += "   vertex " + x + " " + y + " " + zz + "\n";
            texte += "   VERTEX\t" + std::to_string(i + 1) + "\x01" + y + " " + zz + "\n";
            texte +=
                "   Vertex " + x + " " + std::to_string(j + 1) + " " + std::to_string(z + 1) + "\n";
            texte += "  endloop\n endfacet\n";
        }
    texte += "vertex -5 70 9\nvertex -6 70 9\nendsolid\n";
    std::string coupe = texte;
    coupe.insert(coupe.find("vertex 45 "), "vertex 1 x 2\n");
    for (const auto& [nom, octets] :
         {std::pair<std::string, std::string>{"texte.stl", texte}, {"coupe.stl", coupe}}) {
        const std::string chemin = Ecrire(nom, octets);
        std::optional<QImage> dib;
        ASSERT_EQ(o->dessiner_stl(chemin, dib), CVakorViewerExt::ResultatStl::Lecteur);
        ASSERT_TRUE(o->ReadStl(chemin)) << nom;
        EXPECT_EQ(o->PointsVignette.Nombre, nom == "texte.stl" ? 3 * 4500 + 2 : 3 * 2250) << nom;
        const auto attendue = o->DrawTriangles();
        ASSERT_TRUE(o->dessiner_stl_ascii(chemin, dib)) << nom;
        ASSERT_TRUE(dib && attendue);
        EXPECT_GT(non_blancs(*dib), 1000) << nom;
        EXPECT_TRUE(*dib == *attendue) << nom;
    }
    // A budget spent before the bounds are known is a failed read.
    o->Budget.Debut = Tick() - 3 * kBudgetMs;
    std::optional<QImage> dib;
    EXPECT_FALSE(o->dessiner_stl_ascii(Ecrire("texte.stl", texte), dib));
}
