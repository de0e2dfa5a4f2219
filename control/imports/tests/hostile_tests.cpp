// Hostile inputs: none of them may crash, hang or leave a half-made result behind.
#include <unistd.h>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "outils.hpp"

namespace {

struct ImportsHostileTest : Controle {
    std::filesystem::path dossier = std::filesystem::temp_directory_path() /
                                    ("mervelt_imports_hostile_" + std::to_string(::getpid()));
    ImportsHostileTest() {
        std::filesystem::create_directories(dossier);
        imp.DossierHote = dossier;
        imp.ImageSecours = dossier / "secours.bmp";
    }
    ~ImportsHostileTest() override { std::filesystem::remove_all(dossier); }
    void Ecrire(const std::string& nom, const std::string& octets) {
        std::ofstream(dossier / nom, std::ios::binary) << octets;
    }
};

// A BMP header that announces the given size and holds no pixels.
std::string entete_bmp(int32_t w, int32_t h) {
    std::string s(54, '\0');
    auto u32 = [&](size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
    s[0] = 'B';
    s[1] = 'M';
    u32(2, 54 + 16);
    u32(10, 54);
    u32(14, 40);
    u32(18, static_cast<uint32_t>(w));
    u32(22, static_cast<uint32_t>(h));
    s[26] = 1;
    s[28] = 24;
    return s + std::string(16, '\xff');
}

}  // namespace

TEST_F(ImportsHostileTest, DamagedPicturesTraceNothing) {
    const std::pair<const char*, std::string> cas[] = {
        {"enorme", entete_bmp(200000, 200000)},
        {"negatif", entete_bmp(-5, -2147483647)},
        {"tronque", entete_bmp(64, 64)},
        {"vide", ""},
        {"texte", "pas une image"},
    };
    for (const auto& [nom, octets] : cas) {
        Ecrire("quelmar_import.bmp", octets);
        imp.AjouterPointContour(1, 1, 1);
        EXPECT_GE(imp.VectoriserImage(0.1f, 0, 20), 0) << nom;
        for (int32_t i = 0; i < segments.Nombre; ++i)
            EXPECT_TRUE(std::isfinite(segments.Points[i].X)) << nom;
    }
}

TEST_F(ImportsHostileTest, OddSizesNeverBecomeUndefined) {
    QImage i(8, 8, QImage::Format_RGB32);
    i.fill(Qt::black);
    ASSERT_TRUE(i.save(QString::fromStdString((dossier / "quelmar_import.bmp").string()), "BMP"));
    for (float x : {0.0f, -1.0f, NAN, INFINITY, 1e30f}) {
        imp.VectoriserImage(NAN, NAN, x);
        for (int32_t k = 0; k < segments.Nombre; ++k) {
            EXPECT_TRUE(std::isfinite(segments.Points[k].X)) << x;
            EXPECT_TRUE(std::isfinite(segments.Points[k].Y)) << x;
        }
    }
}

TEST_F(ImportsHostileTest, PicturesBeyondTheLimitAreAMemoryShortage) {
    // Not allocated: a picture whose size alone exceeds what the tracings accept.
    QImage large(20000, 6000, QImage::Format_Mono);
    ASSERT_FALSE(large.isNull());
    imp.TracerContours(large, 10, 10, SelectionPixels{}, 0.1f, 0);
    imp.TracerFibreNeutre(large, 10, 10, 10, SelectionPixels{}, 0);
    EXPECT_EQ(segments.Nombre, 0);
    EXPECT_EQ(hote.messages(), (std::vector<std::string>(
                                   2, "Mémoire insuffisante, essayez avec une image plus petite")));
}

TEST_F(ImportsHostileTest, NoiseTracesInBoundedTime) {
    std::mt19937 alea(7);
    QImage i(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < i.height(); ++y)
        for (int x = 0; x < i.width(); ++x)
            i.setPixel(x, y, (alea() & 1) ? 0xFF000000u : 0xFFFFFFFFu);
    SelectionPixels s;
    s.max = 500;
    imp.TracerFibreNeutre(i, 40, 40, 30, s, 0);
    EXPECT_GT(segments.Nombre, 0);
    imp.TracerContours(i, 40, 30, s, 0.1f, 0);
    EXPECT_GT(segments.Nombre, 0);
    QImage noir(600, 600, QImage::Format_RGB32);
    noir.fill(Qt::black);
    imp.TracerFibreNeutre(noir, 60, 60, 60, s, 0);  // a 600-pixel-thick stroke thins in passes
    EXPECT_GT(segments.Nombre, 0);
}

TEST_F(ImportsHostileTest, BrokenSvgFilesKeepTheSegments) {
    imp.AjouterPointContour(1, 1, 1);
    Ecrire("vide.svg", "");
    Ecrire("binaire.svg", std::string("\0\xff\xfe<svg", 8));
    Ecrire("profond.svg", std::string(20000, '<'));
    // chemin_sans_d.svg: a path whose attributes hold no path data, found by fuzzing.
    for (const std::string& f :
         {Donnee("tronque.svg"), Donnee("absent.svg"), Donnee("chemin_sans_d.svg"),
          (dossier / "vide.svg").string(), (dossier / "binaire.svg").string(),
          (dossier / "profond.svg").string(), std::string(5000, 'a')})
        EXPECT_GE(imp.LireSvg(f, 0), 1);
    EXPECT_EQ(segments.Points[0].X, 1);
}

TEST_F(ImportsHostileTest, SvgNumbersThatAreNoNumbersAreDropped) {
    imp.LireSvg(Donnee("nan.svg"), 0);
    for (int32_t i = 0; i < segments.Nombre; ++i) {
        EXPECT_TRUE(std::isfinite(segments.Points[i].X));
        EXPECT_TRUE(std::isfinite(segments.Points[i].Y));
    }
}

// The renderer reads a number beyond single precision (or past the doubles' range) as 0: a
// scale or a translation of that size, or a far point, would come in as other geometry. Each
// such drawing is refused with the message and adds no point, whatever places the number
// (an attribute, a style, a class, an animation, a use of a definition), as are products of
// numbers within reach that go out of it; the same drawings within reach come in where they
// lie, and a far shape that is never drawn leaves the drawn one imported.
TEST_F(ImportsHostileTest, SvgCoordinatesBeyondSinglePrecisionAreRefused) {
    const std::string refus = "Dessin hors des coordonnées représentables : il n'est pas importé.";
    const std::string rectangle = R"s(<rect width="20" height="10" stroke="black" fill="none"/>)s";
    auto groupe = [&](const std::string& attributs) {
        return "<g " + attributs + ">" + rectangle + "</g>";
    };
    auto classe = [&](const std::string& transformation) {
        return "<style>.c { transform: " + transformation + " }</style>" + groupe(R"(class="c")");
    };
    auto anime = [&](const std::string& type, const std::string& valeur) {
        return R"s(<g><animateTransform attributeName="transform" type=")s" + type +
               R"s(" from=")s" + valeur + R"s(" to=")s" + valeur + R"s(" dur="1s"/>)s" + rectangle +
               "</g>";
    };
    const std::string loin = R"s(<rect id="loin" x="1e39" width="20" height="10" )s";
    const struct {
        const char* nom;
        std::string corps;
        double x_max;  // 0 for a drawing refused
    } cas[] = {
        {"echelle.svg", groupe(R"s(transform="scale(1e300)")s"), 0},
        {"echelle_1e400.svg", groupe(R"s(transform="scale(1e400)")s"), 0},
        {"translation.svg", groupe(R"s(transform="translate(1e39 0)")s"), 0},
        {"translation_1e309.svg", groupe(R"s(transform="translate(1e309 0)")s"), 0},
        {"chemin.svg", R"s(<path d="M0 0 L1e39 0 L0 10 Z" stroke="black" fill="none"/>)s", 0},
        {"chemin_1e400.svg", R"s(<path d="M0 0 L1e400 0 L0 10 Z" stroke="black" fill="none"/>)s",
         0},
        {"rectangle_1e309.svg", R"s(<rect x="1e309" width="20" height="10" stroke="black"/>)s", 0},
        {"style.svg", groupe(R"s(style="transform:scale(1e300)")s"), 0},
        {"classe.svg", classe("scale(1e300)"), 0},
        {"animation.svg", anime("scale", "1e39"), 0},
        {"reference.svg", R"s(<rect x="&#49;e39" width="20" height="10" stroke="black"/>)s", 0},
        {"utilise.svg", "<defs>" + loin + R"s(stroke="black"/></defs><use href="#loin"/>)s", 0},
        {"translation_3e38.svg", groupe(R"s(transform="translate(3e38 0)")s"), 0},
        {"echelles.svg",
         R"s(<g transform="scale(1e38)"><g transform="scale(1e38)"><g transform="scale(1e38)">)s"
         R"s(<g transform="scale(1e38)">)s" +
             rectangle + "</g></g></g></g>",
         0},
        {"translation_proche.svg", groupe(R"s(transform="translate(100 0)")s"), 120},
        {"chemin_proche.svg", R"s(<path d="M0 0 L1e3 0 L0 10 Z" stroke="black" fill="none"/>)s",
         1000},
        {"style_proche.svg", groupe(R"s(style="transform:scale(2)")s"), 40},
        {"style_translation.svg", groupe(R"s(style="transform:translate(100 0)")s"), 120},
        {"classe_proche.svg", classe("scale(2)"), 40},
        {"classe_translation.svg", classe("translate(100 0)"), 120},
        {"animation_proche.svg", anime("scale", "2"), 40},
        {"animation_translation.svg", anime("translate", "100 0"), 120},
        // A label's or a gradient's far numbers are no geometry imported, nor are shapes
        // never drawn.
        {"etiquette_loin.svg",
         R"s(<defs><linearGradient id="g" x1="1e39"/></defs><text x="1e39">loin</text>)s" +
             rectangle,
         20},
        {"inutilise.svg", "<defs>" + loin + "/></defs>" + rectangle, 20},
        {"cache.svg", loin + R"s(display="none" stroke="black"/>)s" + rectangle, 20},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        segments.Vider();
        imp.AjouterPointContour(1, 1, 1);
        Ecrire(c.nom, R"s(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)s" +
                          c.corps + "</svg>");
        const size_t messages = hote.messages().size();
        const int32_t n = imp.LireSvg((dossier / c.nom).string(), 0);
        EXPECT_EQ(n, segments.Nombre);
        if (c.x_max == 0) {
            EXPECT_EQ(segments.Nombre, 1);  // the point that was there, and no other
            EXPECT_EQ(hote.messages().size(), messages + 1);
            EXPECT_EQ(hote.messages().size() > messages ? hote.messages().back() : "", refus);
        } else {
            EXPECT_EQ(hote.messages().size(), messages);
            EXPECT_GT(segments.Nombre, 4);
            EXPECT_NEAR(Max(&PointChemin::X), c.x_max, 1e-3);
        }
    }
}

TEST_F(ImportsHostileTest, TextsWithoutGlyphsOrFontsGiveNothingOrOutlines) {
    for (const char* t : {"\x01\x02\x03", "\xff\xfe\xc3", "\xf4\x90\x80\x80"}) {
        imp.VectoriserTexte(0.1f, t, "Arial", 0, 10);
        for (int32_t i = 0; i < segments.Nombre; ++i)
            EXPECT_TRUE(std::isfinite(segments.Points[i].Y)) << t;
    }
    EXPECT_EQ(imp.VectoriserTexte(0.1f, "A", std::string(3000, 'x'), 0, 10), 0);
    EXPECT_EQ(imp.VectoriserTexte(0.1f, "A", "Arial", 0, INFINITY), 0);
    // A size whose outlines single precision cannot hold lays out nothing either.
    for (const float t : {3e38f, -3e38f})
        EXPECT_EQ(imp.VectoriserTexte(0.1f, "Sos", "Arial", 0, t), 0);
    // A zero precision keeps every flattened point but stays bounded.
    EXPECT_GT(imp.VectoriserTexte(0.0f, "Sos", "Arial", 0, 10), 0);
}

// A picture whose traced size rounds to no width or no height would put every point on one
// line: refused with a message, from the header alone when it tells the size (the pixels
// of this 12 x 2,490,377 picture are not even in the file).
TEST_F(ImportsHostileTest, PicturesThatScaleToNothingAreRefused) {
    const std::string nulle =
        "À cette taille l'image se réduit à rien : choisissez une taille plus grande.";
    Ecrire("quelmar_import.bmp", entete_bmp(12, 2490377));
    imp.AjouterPointContour(1, 1, 1);
    EXPECT_EQ(imp.VectoriserImage(0.1f, 0, 20), 0);
    EXPECT_EQ(segments.Nombre, 0);
    ASSERT_EQ(hote.messages().size(), 1u);
    EXPECT_EQ(hote.messages()[0], nulle);

    QImage carre(20, 20, QImage::Format_RGB32);
    carre.fill(Qt::black);
    ASSERT_TRUE(
        carre.save(QString::fromStdString((dossier / "quelmar_import.bmp").string()), "BMP"));
    EXPECT_EQ(imp.VectoriserImage(0.1f, 0, 0.5f), 0);  // half a millimetre high: nothing
    EXPECT_GT(imp.VectoriserImage(0.1f, 0, 1), 0);
    // The same rule for a size chosen in the vectorisation dialog, for both tracings.
    imp.TracerContours(carre, 0, 10, SelectionPixels{}, 0.1f, 0);
    imp.TracerFibreNeutre(carre, 10, 10, 0, SelectionPixels{}, 0);
    EXPECT_EQ(segments.Nombre, 0);
    EXPECT_EQ(hote.messages(), std::vector<std::string>(4, nulle));
}

// A 25,000 x 10 checkerboard, a few hundred bytes on disk, would keep potrace busy for
// minutes: the one-pixel wiggle along each row is one "straight" line made of corners. It
// is refused before tracing, as too detailed; pictures of the same sizes whose outlines
// are long straight or diagonal edges are traced.
TEST_F(ImportsHostileTest, CheckerboardsThatWouldTraceForMinutesAreRefused) {
    const std::string detaillee =
        "Image trop détaillée pour être vectorisée : réduisez sa taille ou ses détails.";
    QImage damier(25000, 10, QImage::Format_Mono);
    damier.setColor(0, 0xFFFFFFFFu);
    damier.setColor(1, 0xFF000000u);
    for (int y = 0; y < damier.height(); ++y)
        for (int x = 0; x < damier.width(); ++x) damier.setPixel(x, y, (x + y) & 1);
    const auto fichier = dossier / "quelmar_import.bmp";
    ASSERT_TRUE(damier.save(QString::fromStdString(fichier.string()), "PNG"));
    EXPECT_LT(std::filesystem::file_size(fichier), 1000u);
    EXPECT_EQ(imp.VectoriserImage(0.1f, 0.1f, 20), 0);
    EXPECT_EQ(hote.messages(), std::vector<std::string>{detaillee});

    QImage bande(25000, 10, QImage::Format_RGB32);  // a bar across, with a staircase end
    bande.fill(Qt::white);
    for (int y = 2; y < 8; ++y)
        for (int x = 10 + y; x < 24990 - 3 * y; ++x) bande.setPixel(x, y, 0xFF000000u);
    QImage rayures(1500, 1500, QImage::Format_RGB32);  // a logo of diagonal stripes
    rayures.fill(Qt::white);
    {
        QPainter p(&rayures);
        p.translate(750, 750);
        p.rotate(27);
        for (int k = -15; k < 15; ++k) p.fillRect(-1200, k * 50, 2400, 20, Qt::black);
    }
    SelectionPixels noir;
    noir.max = 500;
    imp.TracerContours(bande, 100, 100, noir, 0.1f, 0);
    EXPECT_EQ(Polylignes(), 1);
    imp.TracerContours(rayures, 100, 100, noir, 0.1f, 0);
    EXPECT_EQ(Polylignes(), 30);
    EXPECT_EQ(hote.messages().size(), 1u);
}

// Thin stripes side by side across a wide picture (a complete 1-bit BMP of 1.3 MB,
// 655,376 x 16): short outlines and few corners, but potrace compares every stripe with
// every other one while nesting them, for most of a minute. Refused before tracing, as too
// detailed; the same stripes in a narrower picture are traced.
TEST_F(ImportsHostileTest, StripesSideBySideThatWouldNestForMinutesAreRefused) {
    const std::string detaillee =
        "Image trop détaillée pour être vectorisée : réduisez sa taille ou ses détails.";
    auto rayures = [](int largeur) {
        QImage image(largeur, 16, QImage::Format_Mono);
        image.setColor(0, 0xFFFFFFFFu);
        image.setColor(1, 0xFF000000u);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, (x / 4) & 1);
        return image;
    };
    const auto fichier = dossier / "quelmar_import.bmp";
    ASSERT_TRUE(rayures(655376).save(QString::fromStdString(fichier.string()), "BMP"));
    EXPECT_EQ(imp.VectoriserImage(0.1f, 0.1f, 20), 0);
    EXPECT_EQ(hote.messages(), std::vector<std::string>{detaillee});

    SelectionPixels noir;
    noir.max = 500;
    imp.TracerContours(rayures(4000), 100, 100, noir, 0.1f, 0);
    EXPECT_EQ(Polylignes(), 500);
    EXPECT_EQ(hote.messages().size(), 1u);
}

// Concentric rings one pixel wide, one apart, over 10,000 x 10,000 pixels: 5,000 outlines
// nested in each other, 100 million points, most of a minute and 6 GB for potrace. Refused
// from the outlines' edges, before any of them is followed; the same rings over 600 x 600
// are traced, each ring as its outside and its inside.
TEST_F(ImportsHostileTest, NestedRingsThatWouldTraceForAMinuteAreRefused) {
    const std::string detaillee =
        "Image trop détaillée pour être vectorisée : réduisez sa taille ou ses détails.";
    auto anneaux = [](int n) {
        QImage image(n, n, QImage::Format_Mono);
        image.setColor(0, 0xFFFFFFFFu);
        image.setColor(1, 0xFF000000u);
        for (int y = 0; y < n; ++y) {
            uchar* ligne = image.scanLine(y);
            std::fill(ligne, ligne + image.bytesPerLine(), uchar(0));
            for (int x = 0; x < n; ++x) {
                const int bord = std::min({x, y, n - 1 - x, n - 1 - y});
                if (bord % 2 == 0) ligne[x / 8] |= uchar(0x80 >> (x % 8));
            }
        }
        return image;
    };
    SelectionPixels noir;
    noir.max = 500;
    imp.TracerContours(anneaux(10000), 100, 100, noir, 0.1f, 0);
    EXPECT_EQ(segments.Nombre, 0);
    EXPECT_EQ(hote.messages(), std::vector<std::string>{detaillee});
    imp.TracerContours(anneaux(600), 100, 100, noir, 0.1f, 0);
    EXPECT_EQ(Polylignes(), 300);
    EXPECT_EQ(hote.messages().size(), 1u);
}

// A bitmap on the clipboard is checked as a file is: 818 bytes announcing 1,572,864 x 16
// pixels are refused before any decoding; a header of 2^31 - 1 pixels each way is measured
// without overflow; a whole bitmap is decoded.
TEST_F(ImportsHostileTest, TruncatedClipboardBitmapsAreRefusedBeforeDecoding) {
    for (const auto& [w, h] : {std::pair{1572864, 16}, std::pair{2147483647, 2147483647}}) {
        QMimeData donnees;
        std::string octets = entete_bmp(w, h);
        octets.resize(818, '\xff');
        donnees.setData("image/bmp", QByteArray(octets.data(), qsizetype(octets.size())));
        donnees.setData("application/x-qt-image",
                        QByteArray(octets.data(), qsizetype(octets.size())));
        const std::optional<QImage> image = image_des_donnees(donnees);
        ASSERT_TRUE(image.has_value()) << w;
        EXPECT_TRUE(image->isNull()) << w;
    }
    QImage petite(10, 10, QImage::Format_RGB32);
    petite.fill(Qt::black);
    QMimeData donnees;
    donnees.setImageData(petite);
    const std::optional<QImage> image = image_des_donnees(donnees);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(10, 10));
}
