#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "decodeur.hpp"
#include "mosaik.hpp"
#include "suite/forms/app.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace mosaik;

namespace {
// A program folder holding the encoder library and the decoder link, as the build lays it;
// the program's folder while it lives.
struct Dossier {
    Dossier() {
        dir = fs::temp_directory_path() /
              ("mosaik_" + std::to_string(getpid()) + "_" + std::to_string(++n));
        fs::remove_all(dir);
        fs::create_directories(dir / "ZBAR");
        fs::copy_file(fs::path(SUITE_BIN_DIR) / kBibliothequeEncodeur, dir / kBibliothequeEncodeur);
        fs::create_symlink(fs::read_symlink(fs::path(SUITE_BIN_DIR) / "ZBAR" / "zbarimg"),
                           dir / "ZBAR" / "zbarimg");
        suite::set_program_dir(dir);
    }
    ~Dossier() {
        suite::set_program_dir({});
        fs::remove_all(dir);
    }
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

// Codes made by another maker (the qrencode tool, bytes as given, no charset mark; with
// "-k", Shift_JIS text in Kanji mode), side by side in one picture saved as a bitmap at
// `image`.
void codes_d_ailleurs(const fs::path& image, const std::vector<std::string>& textes,
                      const std::string& mode = "-8") {
    std::vector<QImage> codes;
    int largeur = 0, hauteur = 0;
    for (std::size_t i = 0; i < textes.size(); ++i) {
        const fs::path texte = image.parent_path() / ("texte" + std::to_string(i));
        const fs::path png = image.parent_path() / ("code" + std::to_string(i) + ".png");
        ASSERT_TRUE(suite::write_file_atomic(texte, textes[i]));
        const Sortie s =
            EXECUTER_DOS("qrencode", {mode, "-s", "3", "-r", texte.string(), "-o", png.string()});
        ASSERT_EQ(s.erreur, "") << "qrencode (./do deps installs it)";
        codes.emplace_back(QString::fromStdString(png.string()));
        ASSERT_FALSE(codes.back().isNull());
        largeur += codes.back().width();
        hauteur = std::max(hauteur, codes.back().height());
    }
    QImage bande(largeur, hauteur, QImage::Format_RGB32);
    bande.fill(Qt::white);
    QPainter p(&bande);
    int x = 0;
    for (const QImage& c : codes) {
        p.drawImage(x, 0, c);
        x += c.width();
    }
    p.end();
    ASSERT_TRUE(bande.save(QString::fromStdString(image.string()), "BMP"));
}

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
    Mosaik m(presse.bureau());
    m.form().load();
    std::string chiffres, references;
    while (chiffres.size() < 1000) chiffres += std::to_string(chiffres.size() * 7919 % 10007);
    chiffres.resize(1000);
    while (references.size() < 900)
        references += "REF-" + std::to_string(references.size()) + " $A/B:";
    references.resize(900);
    // Digits and capitals fit in their own modes; a text mixing them with accents too.
    for (const std::string& texte :
         {std::string("Bonjour"), std::string("Pièce brute à côté, 12,5 € œ"),
          std::string("/home/op/Pièces/plaque 12.dxf"), chiffres, references,
          "Pièce n° " + chiffres.substr(0, 600) + " côté " + references.substr(0, 200)}) {
        EXPECT_EQ(aller_retour(m, texte), texte) << texte.substr(0, 20);
    }
    EXPECT_EQ(m.QRsav().image().width(), 200);
    EXPECT_GT(pixels_noirs(m.QRsav().image()), 100);
    EXPECT_TRUE(host.messages().empty());
}

TEST_F(MosaikTest, EncoderFailureClearsThePicture) {
    Dossier d;
    Mosaik m(presse.bureau());
    m.form().load();
    m.CHEMIN().set_text("premier");
    ASSERT_TRUE(m.DESS_QR());
    ASSERT_GT(pixels_noirs(m.QRsav().image()), 0);
    // Too long for the picture: the old code must not stay, and the user is told why.
    m.CHEMIN().set_text(std::string(8000, 'x'));
    EXPECT_FALSE(m.DESS_QR());
    EXPECT_EQ(pixels_noirs(m.QRsav().image()), 0);
    EXPECT_EQ(pixels_noirs(m.IMA_QR().image()), 0);
    EXPECT_EQ(host.messages(),
              std::vector<std::string>{"Texte trop long pour le QR-code (8000 octets)"});
}

TEST_F(MosaikTest, BatchWritesPictureThenMarkerAndNothingOnFailure) {
    Dossier d;
    std::ofstream(d.dir / "QR-CODE.OK") << "stale\n";
    const std::string texte = "\"C:\\Pièces\\a b.dxf\"";
    std::string copie;
    auto copier = [&copie](const std::string& bmp) { copie = bmp; };
    EXPECT_TRUE(lot(texte, copier));
    EXPECT_EQ(suite::read_file(d.dir / "QR-CODE.OK").value(), "\r\n");
    EXPECT_FALSE(fs::exists(d.dir / "QR-CODE_TMP.bmp"));
    // The clipboard gets the very picture of the file.
    EXPECT_EQ(suite::read_file(d.dir / "QR-CODE.BMP").value_or(""), copie);
    EXPECT_EQ(
        LIRE_CODES((d.dir / "ZBAR" / "zbarimg").string(), (d.dir / "QR-CODE.BMP").string()).texte(),
        texte);
    // The same picture as the window makes of the text.
    Mosaik m(presse.bureau());
    m.form().load();
    m.CHEMIN().set_text(texte);
    ASSERT_TRUE(m.DESS_QR());
    const std::optional<Image> lue = lire_bmp(copie);
    ASSERT_TRUE(lue);
    const QImage fenetre = m.QRsav().image();
    ASSERT_EQ(fenetre.width(), lue->largeur);
    ASSERT_EQ(fenetre.height(), lue->hauteur);
    int differents = 0;
    for (int y = 0; y < lue->hauteur; ++y)
        for (int x = 0; x < lue->largeur; ++x)
            differents += lue->noir(x, y) != ((fenetre.pixel(x, y) & 0xFFFFFF) == 0);
    EXPECT_EQ(differents, 0);

    copie.clear();
    EXPECT_FALSE(lot(std::string(8000, 'y'), copier));
    EXPECT_FALSE(fs::exists(d.dir / "QR-CODE.BMP"));
    EXPECT_FALSE(fs::exists(d.dir / "QR-CODE.OK"));
    EXPECT_EQ(copie, "");
}

TEST_F(MosaikTest, OpenDecodesPicturesAndEncodesOtherPaths) {
    Dossier d;
    Mosaik m(presse.bureau());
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
    Mosaik m(presse.bureau());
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

TEST_F(MosaikTest, ReadsCodesOfOtherMakersAsTheyWereMeant) {
    Dossier d;
    const std::string zbar = (d.dir / "ZBAR" / "zbarimg").string();
    struct Cas {
        std::vector<std::string> codes;
        std::vector<std::string> lus;  // in reading order
    };
    const Cas cas[] = {
        {{"Müller"}, {"Müller"}},
        {{"café"}, {"café"}},
        // Bytes of another charset are the decoder's reading.
        {{"caf\xe9 cr\xe8me"}, {"café crème"}},
        // Each symbol on its own, line ends of its own kept.
        {{"Straße 5", "caf\xe9", "東京\nligne 2"}, {"Straße 5", "café", "東京\nligne 2"}},
        {{"Zoë", "Anaïs"}, {"Zoë", "Anaïs"}},
    };
    for (const Cas& c : cas) {
        const fs::path image = d.dir / "codes.bmp";
        codes_d_ailleurs(image, c.codes);
        const Lecture l = LIRE_CODES(zbar, image.string());
        EXPECT_EQ(l.erreur, "");
        EXPECT_EQ(l.textes, c.lus) << c.codes[0];
    }

    // Kanji mode: Shift_JIS bytes, read as their text.
    const fs::path kanji = d.dir / "kanji.bmp";
    codes_d_ailleurs(
        kanji, {"\x8a\xbf\x8e\x9a\x83\x82\x81\x5b\x83\x68\x82\xcc\x8e\x8e\x8c\xb1\x82\xc5\x82\xb7"},
        "-k");
    EXPECT_EQ(LIRE_CODES(zbar, kanji.string()).textes,
              std::vector<std::string>{"漢字モードの試験です"});

    // A code printed light on dark (screens in dark mode) is read from its inverse; a
    // picture with no code stays empty, with no error.
    const fs::path sombre = d.dir / "sombre.png";
    codes_d_ailleurs(sombre, {"Pièce 42"});
    QImage inverse(QString::fromStdString(sombre.string()));
    inverse.invertPixels();
    ASSERT_TRUE(inverse.save(QString::fromStdString(sombre.string()), "PNG"));
    EXPECT_EQ(LIRE_CODES(zbar, sombre.string()).textes, std::vector<std::string>{"Pièce 42"});
    const fs::path blanc = d.dir / "blanc.png";
    QImage vide(300, 300, QImage::Format_RGB32);
    vide.fill(Qt::white);
    ASSERT_TRUE(vide.save(QString::fromStdString(blanc.string()), "PNG"));
    const Lecture rien = LIRE_CODES(zbar, blanc.string());
    EXPECT_TRUE(rien.textes.empty());
    EXPECT_EQ(rien.erreur, "");

    // Opened by the user: the text as meant, encoded again.
    Mosaik m(presse.bureau());
    m.form().load();
    const fs::path muller = d.dir / "Müller.bmp";
    codes_d_ailleurs(muller, {"Müller, café"});
    dialogs.files.push_back(suite::forms::FileDialogAnswer{muller.string(), 1});
    m.commande(1);
    EXPECT_EQ(m.CHEMIN().text(), "Müller, café");
    EXPECT_GT(pixels_noirs(m.QRsav().image()), 100);
    // A code too large to be made again here keeps its picture and shows its text.
    const std::string long_texte = std::string(1200, 'x');
    const fs::path grand = d.dir / "grand.bmp";
    codes_d_ailleurs(grand, {long_texte});
    dialogs.files.push_back(suite::forms::FileDialogAnswer{grand.string(), 1});
    m.commande(1);
    EXPECT_EQ(m.CHEMIN().text(), long_texte);
    EXPECT_EQ(m.IMA_QR().picture().size(), QImage(QString::fromStdString(grand.string())).size());
    EXPECT_EQ(host.messages(),
              std::vector<std::string>{"Texte trop long pour le QR-code (1200 octets)"});
}

// The decoder runs as a child with its output read whole; one that does not end in time,
// even with its output closed, is stopped and said not to answer.
TEST(MosaikExecution, OutputWholeMissingProgramAndOneThatNeverEnds) {
    struct Cas {
        std::vector<std::string> commande;
        std::string texte, erreur;
    } cas[] = {
        {{"sh", "-c", "printf 'a\\0b'; echo c >&2"}, std::string("a\0b", 3), ""},
        {{"/nonexistent/zbarimg"}, "", "Le décodeur n'a pas pu être lancé"},
        {{"sh", "-c", "printf x; sleep 30"}, "x", "Le décodeur ne répond pas."},
        {{"sh", "-c", "exec >&-; sleep 30"}, "", "Le décodeur ne répond pas."},
    };
    for (const Cas& c : cas) {
        const Sortie s = EXECUTER_DOS(
            c.commande[0], std::vector<std::string>(c.commande.begin() + 1, c.commande.end()), 300);
        EXPECT_EQ(s.texte, c.texte) << c.commande.back();
        EXPECT_EQ(s.erreur.substr(0, c.erreur.size()), c.erreur) << c.commande.back();
    }
}
