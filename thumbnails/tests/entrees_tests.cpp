// Outside files that are not what their name says, or far larger than a thumbnail needs:
// every request ends with a failed read or a picture, the budget covers reading as well as
// drawing, and a picture where nothing was drawn is no thumbnail.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "aide.hpp"
#include "suite/paths.hpp"
#include "vakorviewer/chemin.hpp"
#include "vakorviewer/programme.hpp"

using namespace vakor;
using namespace vakor_test;

namespace {

const char* const kKinds[] = {"ilo", "dxf", "cor", "dat", "plt", "stl",
                              "c3d", "upa", "grv", "vc3", "clp", "tur"};

std::string Lire(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The real thumbnailer on `entree`; its exit status (124 when it had to be stopped).
int vignette(const fs::path& entree, const fs::path& sortie) {
    const std::string commande = "timeout 120 '" + std::string(SUITE_BIN_DIR) +
                                 "/vakorviewer-thumbnailer' -s 128 '" + entree.string() + "' '" +
                                 sortie.string() + "' 2>/dev/null";
    const int r = std::system(commande.c_str());
    return WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

// The shell's road through the object: path, size, bitmap request.
HRESULT demander(const std::string& chemin, HBITMAP* image) {
    Objet o;
    return Extraire(*o.o, chemin, {64, 64}, image);
}

// Every reader, on a fixture of its kind; `texte` for the kinds that are text.
struct Lecteur {
    const char* fixture;
    bool (*lire)(CVakorViewerExt&, const std::string&);
    bool texte;
};
using O = CVakorViewerExt;
const Lecteur kLecteurs[] = {
    {"square.ilo", [](O& o, const std::string& c) { return o.ReadIlo(c); }, true},
    {"square.grv", [](O& o, const std::string& c) { return o.ReadGrv(c, false, false); }, true},
    {"square.vc3", [](O& o, const std::string& c) { return o.ReadVc3(c); }, true},
    {"square.tur", [](O& o, const std::string& c) { return o.ReadTur(c); }, true},
    {"square.clp", [](O& o, const std::string& c) { return o.ReadClp(c); }, true},
    {"square.plt", [](O& o, const std::string& c) { return o.ReadPlt(c); }, true},
    {"naca.dat", [](O& o, const std::string& c) { return o.ReadProfile(c); }, true},
    {"job.upa",
     [](O& o, const std::string& c) {
         bool texte;
         return o.ReadUpa(c, texte);
     },
     true},
    {"pyramid.stl", [](O& o, const std::string& c) { return o.ReadStl(c); }, false},
    {"pyramid.c3d", [](O& o, const std::string& c) { return o.ReadC3d(c); }, false},
    {"pyramid_indexed.c3d", [](O& o, const std::string& c) { return o.ReadC3d(c); }, false},
    {"drawing.dxf", [](O& o, const std::string& c) { return o.ReadDxf(c); }, false},
};

template <class T>
void pousser(std::string& s, T v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

TEST(VakorEntrees, PipesDevicesAndHugeEmptyFilesOfEveryKindEndInAFailedRead) {
    // A FIFO nobody writes to would block the open for ever, /dev/zero never ends, a 1 GB file
    // of zeros is no file of any kind: each ends at once, with no thumbnail written. (For STL
    // such a file is a binary model of no triangle, whose thumbnail is white.)
    const fs::path dossier = Dossier() / "entrees";
    fs::create_directories(dossier);
    const fs::path sortie = dossier / "sortie.png";
    for (const char* kind : kKinds) {
        const fs::path fifo = dossier / (std::string("tube.") + kind);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const fs::path zero = dossier / (std::string("zero.") + kind);
        fs::create_symlink("/dev/zero", zero);
        const fs::path creux = dossier / (std::string("creux.") + kind);
        { std::ofstream(creux, std::ios::binary); }
        fs::resize_file(creux, uint64_t(1) << 30);
        for (const fs::path& entree : {fifo, zero, creux}) {
            const bool modele_vide = entree == creux && std::string(kind) == "stl";
            EXPECT_EQ(vignette(entree, sortie), modele_vide ? 0 : 1) << entree;
            EXPECT_EQ(fs::exists(sortie), modele_vide) << entree;
            fs::remove(sortie);
        }
        fs::remove(fifo);
        fs::remove(zero);
        fs::remove(creux);
    }
    // The same through the object: no bitmap, and the date of a FIFO is not asked for either.
    const fs::path fifo = dossier / "tube.dxf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    HBITMAP image = nullptr;
    EXPECT_EQ(demander(fifo.string(), &image), suite::com::E_FAIL);
    EXPECT_EQ(image, nullptr);
    Objet o;
    const std::u16string c = chemin_utf16(fifo.string());
    ASSERT_EQ(o->Load(c.c_str(), 0), suite::com::S_OK);
    FILETIME date;
    EXPECT_EQ(o->GetDateStamp(&date), suite::com::E_FAIL);
}

TEST(VakorEntrees, HugeFilesWithTheHeaderOfTheirKindEndInAnAnswer) {
    // A 1 GB file with a sound header and zeros after it: the triangles are all flat, the
    // machining records unknown, the drawing ends in the middle of a group. Nothing of the file
    // is read before the header is checked. The models of flat triangles may end as the white
    // picture of a model with nothing to show, or, where the budget ran out first, as no
    // thumbnail; the others give none.
    const fs::path dossier = Dossier() / "entetes";
    fs::create_directories(dossier);
    const int64_t go = int64_t(1) << 30, triangles = (go - 84) / 50, points = (go - 417) / 12;
    std::string stl(80, 's');
    pousser(stl, int32_t(triangles));
    std::string c3d = "Voduv3I V1.0 " + std::string(417 - 13 - 4, '\0');
    pousser(c3d, uint32_t(points));
    std::string upa =
        "[VAKOR\xA0"
        "DATA FILE Copyright CorvAne]";
    upa += std::string(581 - upa.size(), '\1');
    struct Cas {
        const char* kind;
        std::string entete;
        int64_t taille;
        bool blanc_permis;
    };
    const Cas cas[] = {
        {"stl", stl, 84 + 50 * triangles, true},
        {"c3d", c3d, 417 + 12 * points, true},
        {"upa", upa, go, false},
        {"dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n", go, false},
    };
    for (const Cas& c : cas) {
        const fs::path p = dossier / (std::string("grand.") + c.kind);
        { std::ofstream(p, std::ios::binary) << c.entete; }
        fs::resize_file(p, static_cast<uint64_t>(c.taille));
        HBITMAP image = nullptr;
        const HRESULT r = demander(p.string(), &image);
        if (r == suite::com::S_OK && c.blanc_permis) {
            ASSERT_NE(image, nullptr) << c.kind;
            for (int y = 0; y < image->height(); ++y)
                for (int x = 0; x < image->width(); ++x)
                    ASSERT_EQ(image->pixel(x, y) & 0xFFFFFFu, 0xFFFFFFu) << c.kind;
            delete image;
        } else {
            EXPECT_EQ(r, suite::com::E_FAIL) << c.kind;
            EXPECT_EQ(image, nullptr) << c.kind;
        }
        fs::remove(p);
    }
}

TEST(VakorEntrees, TextKindsWithAZeroByteAmongTheirFirstBytesAreNoText) {
    Objet o;
    for (const Lecteur& c : kLecteurs) {
        if (!c.texte) continue;
        const std::string texte = Lire(fixture(c.fixture));
        std::string coupe = texte;
        coupe[3] = '\0';
        o->Budget.Debut = Tick();
        EXPECT_FALSE(c.lire(*o.o, Ecrire(c.fixture, coupe))) << c.fixture;
        EXPECT_EQ(o->PointsVignette.Nombre, 0) << c.fixture;
        // Further on, a zero byte leaves the text as it is.
        o->Budget.Debut = Tick();
        EXPECT_TRUE(c.lire(*o.o, Ecrire(c.fixture, texte + std::string(5000, '\n') + '\0')))
            << c.fixture;
        EXPECT_GT(o->PointsVignette.Nombre, 0) << c.fixture;
    }
}

TEST(VakorEntrees, EachExtractionHasABudgetOfItsOwn) {
    // One extraction out of time while another one starts in the same host: the start of
    // the second gives the first no time back, and the first takes none from the second.
    Objet lente;
    lente->Budget.Debut = Tick() - 3 * kBudgetMs;
    HBITMAP image = nullptr;
    EXPECT_EQ(demander(fixture("square.plt"), &image), suite::com::S_OK);
    EXPECT_NE(image, nullptr);
    delete image;
    EXPECT_FALSE(lente->ReadPlt(fixture("square.plt")));
}

TEST(VakorEntrees, EveryReaderGivesUpOnceTheBudgetIsSpent) {
    // Spent by its work, or by its time (a machine far slower than this one).
    Objet o;
    auto epuiser = [&](bool travail) {
        o->Budget.commencer();
        if (travail)
            o->Budget.TravailMax = -1;
        else
            o->Budget.Debut = Tick() - 3 * kBudgetMs;
    };
    for (bool travail : {true, false}) {
        for (const Lecteur& c : kLecteurs) {
            epuiser(travail);
            EXPECT_FALSE(c.lire(*o.o, fixture(c.fixture))) << c.fixture << travail;
            EXPECT_EQ(o->PointsVignette.Nombre, 0) << c.fixture << travail;
            o->Budget.commencer();
            o->Budget.TravailMax = kTravailExtraction;
            EXPECT_TRUE(c.lire(*o.o, fixture(c.fixture))) << c.fixture << travail;
        }
        // The files drawn straight from their records fail the same way.
        epuiser(travail);
        o->TailleDemandee = {32, 32};
        std::optional<QImage> dib;
        for (const char* nom : {"pyramid.c3d", "pyramid_indexed.c3d"}) {
            EXPECT_FALSE(o->dessiner_c3d(fixture(nom), dib)) << nom << travail;
            EXPECT_FALSE(dib) << nom << travail;
        }
        EXPECT_FALSE(o->dessiner_stl_ascii(fixture("pyramid.stl"), dib)) << travail;
        std::string stl(80, 'h');
        pousser(stl, int32_t(1));
        for (float v : {0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
            pousser(stl, v);
        EXPECT_EQ(o->dessiner_stl(Ecrire("un.stl", stl + std::string(2, '\0')), dib),
                  CVakorViewerExt::ResultatStl::Echec)
            << travail;
        o->Budget.TravailMax = kTravailExtraction;
    }
}

TEST(VakorEntrees, TheWorkNotTheClockDecidesWhereAPictureEnds) {
    // A machining file whose moves cost more than the work an extraction may spend: its picture
    // ends at the same move whatever the pace of the clock (a real one, or one that stands
    // still), and that is part of what the whole file draws.
    std::string upa = "[GRV]\nv3\n[Programme X]\n";
    for (int i = 0; i < 200000; ++i) {
        const double t = i * 0.01;
        upa += "0," + std::to_string(int(std::lround(std::cos(t) * (100 + i / 50)))) + "," +
               std::to_string(int(std::lround(std::sin(t) * (100 + i / 50)))) + "," +
               std::to_string(i % 3 - 1) + ",900,0\n";
    }
    const std::string chemin = Ecrire("spirale.upa", upa);
    int64_t travail = 0;
    auto vignette = [&](int64_t permis) {
        Objet o;
        o->Budget.TravailMax = permis;
        HBITMAP image = nullptr;
        EXPECT_EQ(Extraire(*o.o, chemin, {128, 128}, &image), suite::com::S_OK);
        QImage r = image ? *image : QImage();
        delete image;
        travail = o->Budget.travail();
        return r;
    };
    // The work of the reading alone, then of the whole picture: half of the drawing's is left.
    Objet lecture;
    lecture->Budget.commencer();
    bool texte = false;
    ASSERT_TRUE(lecture->ReadUpa(chemin, texte));
    const QImage entiere = vignette(kTravailExtraction);
    ASSERT_GT(travail, lecture->Budget.travail());
    const int64_t part = (lecture->Budget.travail() + travail) / 2;
    const QImage reelle = vignette(part);
    QImage arretee;
    {
        HorlogeEssai horloge(0);
        arretee = vignette(part);
    }
    ASSERT_FALSE(reelle.isNull());
    EXPECT_EQ(reelle, arretee);
    EXPECT_NE(reelle, entiere);
}

TEST(VakorEntrees, APictureWhereNothingWasDrawnIsNoThumbnail) {
    // Empty models are pictures of what the file holds: a white thumbnail (and a machining
    // file with no move, its starting point). Only a budget spent before anything was drawn
    // gives no bitmap, so that a file manager keeps no blank picture of a file it could not read.
    std::string stl(80, 'h');
    pousser(stl, int32_t(0));
    std::string c3d = "Voduv3I V1.0 " + std::string(417 - 13 - 4, '\0');
    pousser(c3d, uint32_t(0));
    for (const auto& [nom, octets] : {std::pair<std::string, std::string>{"vide.tur", "TOUR\n0\n"},
                                      {"vide.stl", stl},
                                      {"vide.c3d", c3d},
                                      {"vide.upa", "[GRV]\nv3\n[Programme X]\n10,0,0,0,300,0\n"}}) {
        HBITMAP image = nullptr;
        EXPECT_EQ(demander(Ecrire(nom, octets), &image), suite::com::S_OK) << nom;
        ASSERT_NE(image, nullptr) << nom;
        int blancs = 0;
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                blancs += (image->pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
        const int tous = image->width() * image->height();
        if (nom == "vide.upa")
            EXPECT_LT(blancs, tous) << nom;  // the starting point
        else
            EXPECT_EQ(blancs, tous) << nom;
        delete image;
    }
    // The reader of a small plot reads the clock once, then the renderer once per point: with a
    // clock that moves on by 1500 ms at each reading, the budget is spent when drawing begins;
    // by 1000 ms, the first point is drawn before it runs out, and that picture stays.
    const std::string plot = Ecrire("carre.plt", Lire(fixture("square.plt")));
    for (const auto& [pas, image_attendue] : {std::pair{1500, false}, std::pair{1000, true}}) {
        HorlogeEssai horloge(pas);
        HBITMAP image = nullptr;
        EXPECT_EQ(demander(plot, &image) == suite::com::S_OK, image_attendue) << pas;
        EXPECT_EQ(image != nullptr, image_attendue) << pas;
        delete image;
    }
}

TEST(VakorEntrees, TheKeptPointsAreBoundedAndTheRestStillFramesThePicture) {
    Objet o;
    o->Budget.Debut = Tick();
    o->TailleDemandee = {50, 50};
    o->PointsVignette.Limite = 30;
    for (int i = 0; i <= 100; ++i)
        o->PointsVignette.Ajouter(static_cast<float>(i), static_cast<float>(i % 2), 0, i == 0);
    EXPECT_EQ(o->PointsVignette.Nombre, 30);
    EXPECT_EQ(o->PointsVignette.Ecartes, 71);
    EXPECT_LE(o->PointsVignette.Capacite, CCheminVignette::Bloc);
    auto image = o->DrawPaths(false);
    ASSERT_TRUE(image);
    // The kept points span the first 30% of the width of the whole model.
    int droite = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (image->pixel(x, y) != qRgb(255, 255, 255)) droite = std::max(droite, x);
    EXPECT_GT(droite, 25);
    EXPECT_LT(droite, 35);
    // An ASCII model keeps whole triangles.
    static_assert(kPointsMax % 3 == 0);
}

TEST(VakorEntrees, AFileShortenedWhileReadReadsAsZerosAndFailsTheRead) {
    // Longer than what is read at the opening: the rest is read as a reader comes near it.
    const int64_t taille = 2 * kLectureAvance + 100;
    const std::string chemin = Ecrire("court.txt", std::string(size_t(taille), 'a'));
    FichierCharge* f = LoadFile(chemin);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Donnees[10], 'a');
    EXPECT_TRUE(fichier_intact(f));
    ASSERT_EQ(::truncate(chemin.c_str(), 10), 0);
    // What was read stays; what no longer is reads as zeros, with no fault.
    EXPECT_EQ(f->Donnees[5], 'a');
    preparer(f, f->Donnees + kLectureAvance + 1, 1);
    EXPECT_EQ(f->Donnees[kLectureAvance + 1], '\0');
    preparer(f, f->Donnees + taille - 1, 1);
    EXPECT_EQ(f->Donnees[taille - 1], '\0');
    EXPECT_EQ(f->Donnees[taille], '\0');
    EXPECT_FALSE(fichier_intact(f));
    FreeFile(f);
    // Another opening of the same file is whole again.
    f = LoadFile(chemin);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Taille, 10);
    EXPECT_TRUE(fichier_intact(f));
    FreeFile(f);
}

// A binary STL far longer than what is read ahead: the reader looks through the whole file
// for the word of the ASCII form, then comes back to its records, read again.
TEST(VakorEntrees, ALongBinaryModelIsReadAgainFromItsStart) {
    const int32_t n = 500000;  // 25 MB
    std::string stl(80, '\0');
    pousser(stl, n);
    for (int i = 0; i < n; ++i) {
        const float t[12] = {0, 0, 1, float(i), 0, 0, float(i), 1, 0, float(i), 0, 1};
        stl.append(reinterpret_cast<const char*>(t), 48);
        stl.append(2, '\0');
    }
    const std::string chemin = Ecrire("long.stl", stl);
    Objet o;
    o->Budget.Debut = Tick();
    ASSERT_TRUE(o->ReadStl(chemin));
    EXPECT_EQ(o->PointsVignette.Nombre, 3 * n);
}

TEST(VakorEntrees, FilesCutShortByAnotherProgramWhileReadEndInAPictureOrAFailure) {
    // Another program cuts the file down and writes it again while thumbnails of it are asked
    // for: every request ends with a picture or E_FAIL, never with a fault, for the files read
    // through the file layer (C3D, DXF, text) as for a binary STL read in slices.
    std::string stl(80, '\0'), c3d = "Voduv3I V1.0 " + std::string(417 - 13 - 4, '\0');
    std::string dxf = "0\nSECTION\n2\nENTITIES\n", grv = "GRV\n2\nv3\n4\n5\n6\n20000\n";
    const int32_t n = 20000;
    pousser(stl, n);
    pousser(c3d, uint32_t(3 * n));
    for (int i = 0; i < n; ++i) {
        const float x = float(i % 200), y = float(i / 200);
        const float t[12] = {0, 0, 1, x, y, 0, x + 1, y, 1, x, y + 1, 2};
        stl.append(reinterpret_cast<const char*>(t), 48);
        stl.append(2, '\0');
        c3d.append(reinterpret_cast<const char*>(t + 3), 36);
        const std::string a = std::to_string(int(x)), b = std::to_string(int(y));
        dxf += "0\nLINE\n8\n0\n10\n" + a + "\n20\n" + b + "\n11\n" + b + "\n21\n" + a + "\n";
        grv += a + "\n" + b + "\n" + b + "\n" + a + "\n0\n";
    }
    dxf += "0\nENDSEC\n0\nEOF\n";
    for (const auto& [nom, octets] : {std::pair<std::string, std::string>{"coupe.stl", stl},
                                      {"coupe.c3d", c3d},
                                      {"coupe.dxf", dxf},
                                      {"coupe.grv", grv}}) {
        const std::string chemin = Ecrire(nom, octets);
        std::atomic<bool> fin{false};
        std::thread autre([&, octets = octets] {
            while (!fin) {
                if (::truncate(chemin.c_str(), 200) != 0) return;
                std::ofstream(chemin, std::ios::binary) << octets;
            }
        });
        for (int i = 0; i < 40; ++i) {
            HBITMAP image = nullptr;
            const HRESULT hr = demander(chemin, &image);
            EXPECT_TRUE(hr == suite::com::S_OK || hr == suite::com::E_FAIL) << nom;
            EXPECT_EQ(hr == suite::com::S_OK, image != nullptr) << nom;
            delete image;
        }
        fin = true;
        autre.join();
        // Whole again, the file gives its picture.
        std::ofstream(chemin, std::ios::binary) << octets;
        HBITMAP image = nullptr;
        EXPECT_EQ(demander(chemin, &image), suite::com::S_OK) << nom;
        delete image;
    }
}

TEST(VakorEntrees, ADrawingThatCannotBeReadInTimeIsGivenUpAtOnce) {
    // Comments, then one line: read at the pace the clock gives (a millisecond at each of its
    // readings), 20 MB cannot be read within the budget, and reading ends after the first tenth
    // of a second instead of running the budget out; 200 KB are read whole.
    auto dessin = [](size_t octets) {
        std::string s;
        const std::string commentaire = "999\n" + std::string(95, 'c') + "\n";
        while (s.size() < octets) s += commentaire;
        return s +
               "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nE"
               "OF\n";
    };
    Objet o;
    {
        HorlogeEssai horloge(1, &o->Budget);
        EXPECT_FALSE(o->ReadDxf(Ecrire("grand.dxf", dessin(20 << 20))));
        EXPECT_LT(HorlogeEssai::t, 500);
    }
    HorlogeEssai horloge(1, &o->Budget);
    EXPECT_TRUE(o->ReadDxf(Ecrire("petit.dxf", dessin(200 << 10))));
    EXPECT_EQ(o->PointsVignette.Nombre, 2);
}
