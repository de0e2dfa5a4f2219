#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <QImage>
#include <QPainter>

#include <filesystem>

#include "outils.hpp"
#include "suite/forms/app.hpp"
#include "suite/forms/form.hpp"

namespace {

QImage blanche(int w, int h) {
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(Qt::white);
    return i;
}

void Remplir(QImage& i, int x, int y, int w, int h, QColor c = Qt::black) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) i.setPixelColor(xx, yy, c);
}

SelectionPixels Contraste(int min = 0, int max = 900) {
    SelectionPixels s;
    s.min = min;
    s.max = max;
    return s;
}

}  // namespace

using ImportsTraceTest = Controle;

TEST_F(ImportsTraceTest, BlackSquareIsOneOuterOutlineNotMirrored) {
    QImage i = blanche(20, 20);
    Remplir(i, 5, 2, 10, 10);  // rows 2..11 from the top: 8..18 from the bottom
    imp.TracerContours(i, 20, 20, Contraste(), 0.1f, 0);
    ASSERT_EQ(Polylignes(), 1);
    EXPECT_NEAR(Min(&PointChemin::X), 5, 1e-6);
    EXPECT_NEAR(Max(&PointChemin::X), 15, 1e-6);
    EXPECT_NEAR(Min(&PointChemin::Y), 8, 1e-6);
    EXPECT_NEAR(Max(&PointChemin::Y), 18, 1e-6);
    const auto p = Polyligne(0);
    EXPECT_EQ(p.front().X, p.back().X);
    EXPECT_EQ(p.front().Y, p.back().Y);
    for (const PointChemin& q : p) {
        EXPECT_EQ(q.Rang, 1);
        EXPECT_EQ(q.Couleur, 255);
        EXPECT_EQ(q.Z, 1);
    }
}

TEST_F(ImportsTraceTest, HoleIsASecondPolylineInTheHoleColour) {
    QImage i = blanche(20, 20);
    Remplir(i, 5, 5, 10, 10);
    Remplir(i, 8, 8, 4, 4, Qt::white);
    imp.TracerContours(i, 40, 40, Contraste(), 0.1f, 0);
    ASSERT_EQ(Polylignes(), 2);
    EXPECT_EQ(Polyligne(0).front().Rang, 1);
    const auto trou = Polyligne(1);
    EXPECT_EQ(trou.front().Rang, 2);
    EXPECT_EQ(trou.back().Couleur, 0xFF0000);
    // Scaled to 40 mm for 20 pixels.
    EXPECT_NEAR(Max(&PointChemin::X), 30, 1e-6);
}

TEST_F(ImportsTraceTest, SpacingKeepsPolylineEnds) {
    for (int k = 0; k < 2; ++k) {
        imp.AjouterPointContour(1, 0, k * 10.0f);
        imp.AjouterPointContour(0, 0.5f, k * 10.0f);
        imp.AjouterPointContour(0, 1.0f, k * 10.0f);
        imp.AjouterPointContour(0, 1.5f, k * 10.0f);
    }
    imp.AjouterPointContour(1, 0, 20);
    imp.AjouterPointContour(0, 0.5f, 20);
    imp.espacer(1);
    const double attendu[] = {0, 1, 1.5, 0, 1, 1.5, 0, 0.5};
    ASSERT_EQ(segments.Nombre, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(segments.Points[i].X, attendu[i]) << i;
    EXPECT_EQ(Polylignes(), 3);
}

TEST_F(ImportsTraceTest, VectoriserImageUsesTheHostsPictureAndWholeMillimetres) {
    const std::filesystem::path dossier = std::filesystem::temp_directory_path() /
                                          ("mervelt_imports_trace_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    QImage i = blanche(300, 200);
    Remplir(i, 0, 0, 300, 200, QColor(200, 200, 200));  // level 781: traced
    ASSERT_TRUE(i.save(QString::fromStdString((dossier / "quelmar_import.bmp").string()), "BMP"));
    imp.DossierHote = dossier;
    imp.ImageSecours = dossier / "absent.bmp";
    EXPECT_GT(imp.VectoriserImage(5, 0, 20.7f), 0);
    EXPECT_NEAR(Max(&PointChemin::Y), 20, 1e-6);
    EXPECT_NEAR(Max(&PointChemin::X), 31, 1e-6);
    // Level 900 is the limit: a lighter grey is not traced.
    Remplir(i, 0, 0, 300, 200, QColor(240, 240, 240));
    ASSERT_TRUE(i.save(QString::fromStdString((dossier / "quelmar_import.bmp").string()), "BMP"));
    EXPECT_EQ(imp.VectoriserImage(0.1f, 0, 20), 0);
    std::filesystem::remove_all(dossier);
    EXPECT_EQ(imp.VectoriserImage(0.1f, 0, 20), 0);  // no picture anywhere
}

// A drawing scanned at 600 dpi on an A4 page, in black and white: 4,961 x 7,016 pixels
// in a 4.4 MB file, traced as any smaller picture.
TEST_F(ImportsTraceTest, AnA4PageScannedAt600DpiIsTraced) {
    const std::filesystem::path dossier = std::filesystem::temp_directory_path() /
                                          ("mervelt_imports_a4_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    QImage page(4961, 7016, QImage::Format_Mono);
    page.setColor(0, 0xFFFFFFFFu);
    page.setColor(1, 0xFF000000u);
    page.fill(0);
    for (int y = 1000; y < 2000; ++y)
        for (int x = 500; x < 1500; ++x) page.setPixel(x, y, 1);
    ASSERT_TRUE(
        page.save(QString::fromStdString((dossier / "quelmar_import.bmp").string()), "BMP"));
    imp.DossierHote = dossier;
    imp.ImageSecours = dossier / "absent.bmp";
    EXPECT_GT(imp.VectoriserImage(0.1f, 0.1f, 297), 0);
    EXPECT_EQ(Polylignes(), 1);
    EXPECT_TRUE(hote.messages().empty());
    // The square lies 1000 to 2000 pixels from the top, 297 mm for 7,016 pixels.
    EXPECT_NEAR(Max(&PointChemin::Y), 297.0 * 6016 / 7016, 0.05);
    std::filesystem::remove_all(dossier);
}

TEST_F(ImportsTraceTest, CentreLineOfAThickBarFollowsItsMiddleRow) {
    QImage i = blanche(30, 11);
    Remplir(i, 3, 4, 24, 3);  // rows 4..6 from the top: 4..6 from the bottom too
    imp.TracerFibreNeutre(i, 30, 30, 11, Contraste(), 0);
    ASSERT_GE(segments.Nombre, 2);
    EXPECT_EQ(Polylignes(), 1);
    for (int32_t k = 0; k < segments.Nombre; ++k) {
        EXPECT_EQ(segments.Points[k].Y, 5);
        EXPECT_EQ(segments.Points[k].Z, 0);
        EXPECT_EQ(segments.Points[k].Rang, 0);
        EXPECT_EQ(segments.Points[k].Couleur, 255);
    }
    EXPECT_LE(Min(&PointChemin::X), 5);
    EXPECT_GE(Max(&PointChemin::X), 24);
}

TEST_F(ImportsTraceTest, NothingSelectedOrNoPictureTracesNothing) {
    imp.AjouterPointContour(1, 1, 1);
    imp.TracerFibreNeutre(blanche(10, 10), 10, 10, 10, Contraste(), 0);
    EXPECT_EQ(segments.Nombre, 0);
    imp.AjouterPointContour(1, 1, 1);
    imp.TracerContours(QImage(), 10, 10, Contraste(), 0.1f, 0);
    EXPECT_EQ(segments.Nombre, 0);
}

TEST(ImportsThinning, KeepsEndsAndIsolatedCellsAndThinsToOneCell) {
    // 7 x 7 grid, cell (x, r) at x * 7 + r: a 3-wide vertical stroke and an isolated cell.
    const int w = 7, h = 7;
    uint8_t g[w * h] = {};
    for (int x = 2; x <= 4; ++x)
        for (int r = 1; r <= 5; ++r) g[x * h + r] = 1;
    g[6 * h + 0] = 1;  // border cell: never cleared
    Amincir(g, w, h);
    int reste = 0;
    for (int x = 1; x <= 5; ++x)
        for (int r = 1; r <= 5; ++r) reste += g[x * h + r];
    EXPECT_GE(reste, 3);
    EXPECT_LE(reste, 7);
    EXPECT_EQ(g[6 * h + 0], 1);
    // No column of the stroke's middle rows keeps more than one cell.
    for (int r = 2; r <= 4; ++r) EXPECT_LE(g[2 * h + r] + g[3 * h + r] + g[4 * h + r], 1) << r;

    uint8_t seul[9 * 9] = {};
    seul[4 * 9 + 4] = 1;  // isolated
    seul[2 * 9 + 2] = 1;  // a line end and its neighbour
    seul[2 * 9 + 3] = 1;
    Amincir(seul, 9, 9);
    EXPECT_EQ(seul[4 * 9 + 4], 1);
    EXPECT_EQ(seul[2 * 9 + 2] + seul[2 * 9 + 3], 2);
}

namespace {

QImage damier(int w, int h) {
    QImage i = blanche(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = (y % 2); x < w; x += 2) i.setPixelColor(x, y, Qt::black);
    return i;
}

// A host whose user presses "Annuler" in the tracing's progress window at once.
struct HoteQuiAnnule : suite::HeadlessHost {
    int fenetres = 0;
    void pump_events() override {
        for (suite::forms::Form* f : suite::forms::loaded_forms())
            if (f->name() == "Vectorisation" && f->visible()) {
                ++fenetres;
                f->button("Annuler").user_click();
            }
    }
};

}  // namespace

// A dithered picture keeps potrace busy for minutes: the progress window stops it,
// and nothing of it is left behind (no points, no process).
TEST_F(ImportsTraceTest, TracingIsShownAndCanBeStopped) {
    HoteQuiAnnule annule;
    suite::ScopedHost portee2(annule);
    imp.AjouterPointContour(1, 1, 1);
    imp.TracerContours(damier(10000, 10), 100, 10, Contraste(), 0.1f, 0);
    EXPECT_EQ(segments.Nombre, 0);
    EXPECT_EQ(annule.fenetres, 1);
    EXPECT_TRUE(annule.messages().empty());
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ImportsTraceTest, PicturesWithTooLongOutlinesAreRefusedBeforeTracing) {
    HoteQuiAnnule annule;  // would record a progress window, were one shown
    suite::ScopedHost portee2(annule);
    imp.TracerContours(damier(3000, 2000), 100, 100, Contraste(), 0.1f, 0);
    EXPECT_EQ(segments.Nombre, 0);
    EXPECT_EQ(annule.fenetres, 0);
    ASSERT_EQ(annule.messages().size(), 1u);
    EXPECT_NE(annule.messages()[0].find("trop détaillée"), std::string::npos);
}

// A picture whose header announces 3,276,833 x 9 pixels in 205 bytes: refused or traced at
// once, without a copy of its pixels at 24 bits nor an outline of millions of points.
TEST_F(ImportsTraceTest, VeryWidePictureEndsAtOnce) {
    const std::filesystem::path dossier = std::filesystem::temp_directory_path() /
                                          ("mervelt_imports_large_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    std::filesystem::copy_file(Donnee("tres_large.bmp"), dossier / "quelmar_import.bmp");
    imp.DossierHote = dossier;
    imp.ImageSecours = dossier / "absent.bmp";
    EXPECT_EQ(imp.VectoriserImage(0.1f, 0, 20), 0);
    std::filesystem::remove_all(dossier);
}

// A picture of a great many separate shapes is handed to potrace in pieces cut along blank
// rows and blank columns; no shape may be cut or lost at a cut, wherever it falls within a
// word of the bitmap. Bars 3 pixels wide, 2 apart, 8 high: a row of 10,000 of them (220,000
// outline edges), then two rows of 6,000 with blank rows between.
TEST_F(ImportsTraceTest, ManySeparateShapesAreEachTracedWhole) {
    constexpr int kPas = 5;
    struct Cas {
        int largeur, hauteur;
        std::vector<int> rangs;  // the first picture row of each row of bars
    };
    for (const Cas& c : {Cas{50000, 8, {0}}, Cas{30000, 20, {0, 12}}}) {
        QImage image(c.largeur, c.hauteur, QImage::Format_Mono);
        image.setColor(0, 0xFFFFFFFFu);
        image.setColor(1, 0xFF000000u);
        image.fill(0);
        for (int r : c.rangs)
            for (int y = r; y < r + 8; ++y)
                for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, x % kPas < 3);
        imp.TracerContours(image, image.width(), image.height(), Contraste(0, 500), 1.0f, 0);
        EXPECT_TRUE(hote.messages().empty());
        const int parRang = c.largeur / kPas, barres = parRang * static_cast<int>(c.rangs.size());
        ASSERT_EQ(Polylignes(), barres) << c.largeur;
        std::vector<int> vues(static_cast<size_t>(barres), 0);
        for (int k = 0, i = 0; k < barres; ++k) {
            double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
            do {
                xmin = std::min(xmin, segments.Points[i].X);
                xmax = std::max(xmax, segments.Points[i].X);
                ymin = std::min(ymin, segments.Points[i].Y);
                ymax = std::max(ymax, segments.Points[i].Y);
                ++i;
            } while (i < segments.Nombre && segments.Points[i].Premier != 1);
            const int barre = static_cast<int>(std::lround(xmin)) / kPas;
            // Rows of bars from the top of the picture; y counts from its bottom.
            const int rang = static_cast<int>(
                std::find(c.rangs.begin(), c.rangs.end(), c.hauteur - std::lround(ymax)) -
                c.rangs.begin());
            ASSERT_LT(barre, parRang);
            ASSERT_LT(rang, static_cast<int>(c.rangs.size())) << ymax;
            EXPECT_NEAR(xmin, barre * kPas, 0.01) << k;
            EXPECT_NEAR(xmax, barre * kPas + 3, 0.01) << k;
            EXPECT_NEAR(ymax - ymin, 8, 0.01) << k;
            ++vues[static_cast<size_t>(rang * parRang + barre)];
        }
        EXPECT_EQ(std::count(vues.begin(), vues.end(), 1), barres) << c.largeur;
    }
}

// The pixels are read in each picture layout's own way (eight to a byte, a colour table,
// grey levels, 24 or 32 bits): the same picture in any layout, black or white chosen, gives
// the same outlines. 139 pixels wide, so that rows end inside a byte and inside a word,
// with shapes touching the left and right borders.
TEST_F(ImportsTraceTest, EveryPixelLayoutGivesTheSameOutlines) {
    const int w = 139, h = 40;
    auto noir = [](int x, int y) {
        return (x < 9 && y > 5 && y < 30) || (x > 128 && y > 3 && y < 37) ||
               ((x - 70) * (x - 70) + (y - 20) * (y - 20) < 225 && (x + y) % 7 != 0);
    };
    QImage reference(w, h, QImage::Format_RGB32);
    QImage mono(w, h, QImage::Format_Mono), monoInverse(w, h, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    monoInverse.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            reference.setPixel(x, y, noir(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            mono.setPixel(x, y, noir(x, y) ? 1 : 0);
            monoInverse.setPixel(x, y, noir(x, y) ? 0 : 1);
        }
    const std::pair<const char*, QImage> formes[] = {
        {"Mono", mono},
        {"Mono, black first", monoInverse},
        {"MonoLSB", mono.convertToFormat(QImage::Format_MonoLSB)},
        {"Indexed8", mono.convertToFormat(QImage::Format_Indexed8)},
        {"Grayscale8", reference.convertToFormat(QImage::Format_Grayscale8)},
        {"RGB888", reference.convertToFormat(QImage::Format_RGB888)},
        {"ARGB32", reference.convertToFormat(QImage::Format_ARGB32)},
    };
    for (const SelectionPixels& choix : {Contraste(0, 500), Contraste(501, 1000)}) {
        imp.TracerContours(reference, w, h, choix, 0.1f, 0);
        const std::vector<PointChemin> attendu(segments.Points, segments.Points + segments.Nombre);
        ASSERT_GT(Polylignes(), 3);
        for (const auto& [nom, image] : formes) {
            ASSERT_FALSE(image.isNull()) << nom;
            imp.TracerContours(image, w, h, choix, 0.1f, 0);
            ASSERT_EQ(segments.Nombre, static_cast<int32_t>(attendu.size())) << nom << choix.min;
            for (int32_t k = 0; k < segments.Nombre; ++k) {
                EXPECT_EQ(segments.Points[k].X, attendu[static_cast<size_t>(k)].X) << nom << k;
                EXPECT_EQ(segments.Points[k].Y, attendu[static_cast<size_t>(k)].Y) << nom << k;
                EXPECT_EQ(segments.Points[k].Rang, attendu[static_cast<size_t>(k)].Rang) << nom;
            }
        }
    }
    EXPECT_TRUE(hote.messages().empty());
}
