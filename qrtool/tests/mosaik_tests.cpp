#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "decodeur.hpp"
#include "mosaik.hpp"
#include "suite/forms/app.hpp"
#include "suite/host.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace mosaik;

namespace {
// A program folder holding the encoder library and the decoder link, as the build lays it.
struct Dossier {
    Dossier() {
        dir = fs::temp_directory_path() /
              ("mosaik_" + std::to_string(getpid()) + "_" + std::to_string(++n));
        fs::remove_all(dir);
        fs::create_directories(dir / "ZBAR");
        fs::copy_file(fs::path(SUITE_BIN_DIR) / kBibliothequeEncodeur, dir / kBibliothequeEncodeur);
        fs::create_symlink(fs::read_symlink(fs::path(SUITE_BIN_DIR) / "ZBAR" / "zbarimg"),
                           dir / "ZBAR" / "zbarimg");
    }
    ~Dossier() { fs::remove_all(dir); }
    fs::path dir;
    static inline int n = 0;
};

struct Presse {
    std::optional<QImage> image;
    int impressions = 0;
    Bureau bureau() {
        return Bureau{[this](const QImage& i) { image = i; }, [this] { return image; },
                      [this](const QImage&) { return ++impressions, true; }};
    }
};

class MosaikTest : public ::testing::Test {
protected:
    void SetUp() override {
        suite::forms::ensure_gui();
        suite::forms::set_dialogs(&dialogs);
        prev = suite::set_host(&host);
    }
    void TearDown() override {
        suite::forms::set_dialogs(nullptr);
        suite::set_host(prev);
    }
    std::string aller_retour(Mosaik& m, const std::string& texte) {
        m.CHEMIN().set_text(texte);
        m.commande(4);
        fs::path p = m.dossier() / "rond trip; \"x\".bmp";
        EXPECT_TRUE(m.QRsav().image().save(QString::fromStdString(p.string()), "BMP"));
        m.LIRE_QR(p.string());
        return m.CHEMIN().text();
    }
    suite::forms::ScriptedDialogs dialogs;
    suite::HeadlessHost host;
    suite::HostServices* prev = nullptr;
    Presse presse;
};

int pixels_noirs(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == 0) ++n;
    return n;
}
}  // namespace

TEST_F(MosaikTest, MakeThenDecodeGivesTheSameText) {
    Dossier d;
    Mosaik m(d.dir, presse.bureau());
    m.form().load();
    for (std::string texte :
         {"Bonjour", "Pièce brute à côté, 12,5 € œ", "/home/op/Pièces/plaque 12.dxf"}) {
        EXPECT_EQ(aller_retour(m, texte), texte);
    }
    EXPECT_EQ(m.QRsav().image().width(), 200);
    EXPECT_GT(pixels_noirs(m.QRsav().image()), 100);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(MosaikTest, EncoderFailureClearsThePicture) {
    Dossier d;
    Mosaik m(d.dir, presse.bureau());
    m.form().load();
    m.CHEMIN().set_text("premier");
    ASSERT_TRUE(m.DESS_QR());
    ASSERT_GT(pixels_noirs(m.QRsav().image()), 0);
    // Too long for any QR code: the encoder fails and the old code must not stay.
    m.CHEMIN().set_text(std::string(8000, 'x'));
    EXPECT_FALSE(m.DESS_QR());
    EXPECT_EQ(pixels_noirs(m.QRsav().image()), 0);
    EXPECT_EQ(pixels_noirs(m.IMA_QR().image()), 0);
    EXPECT_EQ(host.messages().size(), 1u);
}

TEST_F(MosaikTest, BatchWritesPictureThenMarkerAndNothingOnFailure) {
    Dossier d;
    std::ofstream(d.dir / "QR-CODE.OK") << "stale\n";
    {
        Mosaik m(d.dir, presse.bureau());
        EXPECT_TRUE(m.lot("\"C:\\Pièces\\a b.dxf\""));
        EXPECT_TRUE(fs::exists(d.dir / "QR-CODE.BMP"));
        EXPECT_EQ(suite::read_file(d.dir / "QR-CODE.OK").value(), "\r\n");
        EXPECT_FALSE(fs::exists(d.dir / "QR-CODE_TMP.bmp"));
        ASSERT_TRUE(presse.image.has_value());
        Sortie s = EXECUTER_DOS((d.dir / "ZBAR" / "zbarimg").string(),
                                {"-D", "--raw", "--nodbus", (d.dir / "QR-CODE.BMP").string()});
        EXPECT_EQ(texte_decode(s.texte), "\"C:\\Pièces\\a b.dxf\"\n");
    }
    {
        Mosaik m(d.dir, presse.bureau());
        EXPECT_FALSE(m.lot(std::string(8000, 'y')));
        EXPECT_FALSE(fs::exists(d.dir / "QR-CODE.BMP"));
        EXPECT_FALSE(fs::exists(d.dir / "QR-CODE.OK"));
    }
}

TEST_F(MosaikTest, OpenDecodesPicturesAndEncodesOtherPaths) {
    Dossier d;
    Mosaik m(d.dir, presse.bureau());
    m.form().load();
    // A picture with a code, its extension in capitals: decoded, then encoded again.
    m.CHEMIN().set_text("code; \"cité\"");
    m.commande(4);
    fs::path img = d.dir / "scan 1.JPG";
    ASSERT_TRUE(m.QRsav().image().save(QString::fromStdString(img.string()), "JPG", 100));
    dialogs.files.push_back(suite::forms::FileDialogAnswer{img.string(), 4});
    m.commande(1);
    EXPECT_EQ(m.CHEMIN().text(), "code; \"cité\"");
    EXPECT_EQ(dialogs.file_requests.back().filter_index, 4);
    // A picture with no code.
    QImage blanc(50, 50, QImage::Format_RGB32);
    blanc.fill(Qt::white);
    fs::path vide = d.dir / "vide.bmp";
    blanc.save(QString::fromStdString(vide.string()), "BMP");
    dialogs.files.push_back(suite::forms::FileDialogAnswer{vide.string(), 1});
    m.commande(1);
    EXPECT_EQ(m.CHEMIN().text(), kPasDeCode);
    // Any other file: its path is the text.
    dialogs.files.push_back(suite::forms::FileDialogAnswer{"/tmp/plan.dxf", 2});
    m.commande(1);
    EXPECT_EQ(m.CHEMIN().text(), "/tmp/plan.dxf");
    EXPECT_GT(pixels_noirs(m.QRsav().image()), 0);
    // Cancel changes nothing.
    dialogs.files.push_back(std::nullopt);
    m.commande(1);
    EXPECT_EQ(m.CHEMIN().text(), "/tmp/plan.dxf");
}

TEST_F(MosaikTest, CopyPasteSaveClearAndPrint) {
    Dossier d;
    Mosaik m(d.dir, presse.bureau());
    m.form().load();
    m.CHEMIN().set_text("coller");
    m.commande(4);
    m.commande(3);  // copy
    ASSERT_TRUE(presse.image.has_value());
    m.commande(7);  // clear
    EXPECT_EQ(m.CHEMIN().text(), "");
    EXPECT_EQ(pixels_noirs(m.QRsav().image()), 0);
    m.commande(5);  // paste and decode, not encoded again
    EXPECT_EQ(m.CHEMIN().text(), "coller");
    EXPECT_EQ(pixels_noirs(m.QRsav().image()), 0);
    EXPECT_EQ(m.IMA_QR().width(), 3000);
    presse.image.reset();  // no picture on the clipboard: nothing happens
    m.commande(5);
    EXPECT_EQ(m.CHEMIN().text(), "coller");
    m.commande(4);
    fs::path jpg = d.dir / "code.jpg";
    dialogs.files.push_back(suite::forms::FileDialogAnswer{jpg.string(), 1});
    m.commande(2);  // save
    EXPECT_EQ(QImage(QString::fromStdString(jpg.string())).width(), 200);
    m.commande(0);  // print
    EXPECT_EQ(presse.impressions, 1);
}
