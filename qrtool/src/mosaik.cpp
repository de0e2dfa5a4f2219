/*
 * Builds and drives Mosaik's window: construire lays out the form, its seven action buttons, the
 * text box CHEMIN, the visible picture IMA_QR inside a white frame and the hidden kCote-square
 * QRsav, then routes button clicks to commande. Making a code goes through DESS_QR, which calls
 * CREER_QR to have the encoder write a bitmap to a temporary file loaded into IMA_QR, then copies
 * its black pixels into QRsav. Save, copy and print all take QRsav, while reading runs LIRE_QR,
 * which puts the decoder's text into CHEMIN. Most form actions are wrapped one by one in
 * suite::step.
 */
#include "mosaik.hpp"

#include <QDir>
#include <QImage>
#include <QTemporaryFile>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>

#include "decodeur.hpp"
#include "suite/guard.hpp"
#include "suite/host.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;
using namespace suite::forms;

namespace mosaik {

namespace {
constexpr Color kNoir = rgb(0, 0, 0);
constexpr Color kBlanc = rgb(255, 255, 255);

// membre is the index in the `action` control array that commande receives; gauche is the button's
// left edge in twips, divided by 15 in construire.
struct Bouton {
    int membre, gauche;
    const char* bulle;
};
// Left to right: open, save, copy, paste, clear, print, make.
constexpr Bouton kBoutons[] = {
    {1, -30, "Ouvrir une fichier DAO (lien) ou une image QR-code"},
    {2, 570, "Enregistrer la bande des 3 QR-codes"},
    {3, 1170, "Copier la bande des QR-codes dans le presse-papier (pour la coller dans la DAO)"},
    {5, 1770, "Coller l'image du presse-papier comme QR-code à décoder"},
    {7, 2370, "Tout effacer"},
    {0, 2970, "Imprimer le QR-code"},
    {4, 3570, "Transformer le texte en image QR-code"},
};

// Lowers a copy of s but not ext, so ext must be given in lower case: "A.JPG" with ".jpg" matches.
// A string shorter than ext returns false before compare runs.
bool finit_par(const std::string& s, const char* ext) {
    std::string low = s;
    std::transform(low.begin(), low.end(), low.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::string e(ext);
    return low.size() >= e.size() && low.compare(low.size() - e.size(), e.size(), e) == 0;
}
}  // namespace

Mosaik::Mosaik(Bureau bureau)
    : dossier_(suite::program_dir()), bureau_(std::move(bureau)), encodeur_(dossier_) {
    decodeur = piece(dossier_, fs::path("ZBAR") / "zbarimg");
    construire();
}

Mosaik::~Mosaik() = default;

TextBox& Mosaik::CHEMIN() { return form_->text("CHEMIN"); }
PictureBox& Mosaik::IMA_QR() { return form_->picture("IMA_QR"); }
PictureBox& Mosaik::QRsav() { return form_->picture("QRsav"); }

void Mosaik::construire() {
    form_ = std::make_unique<Form>("Mosaik");
    Form& f = *form_;
    f.set_caption(kTitre);
    f.border_style = 1;
    f.min_button = f.max_button = false;
    f.start_up_position = 1;
    f.set_width(4215);
    f.set_height(6315);
    f.set_scale_mode(ScaleMode::Pixels);
    // Sizes written in twips become pixels at 15 twips each: a button 600 twips wide is 40 pixels,
    // and the last button's left edge of 3570 is 238.
    auto twips = [](double t) { return t / 15.0; };

    for (const Bouton& b : kBoutons) {
        CommandButton& bt = f.add<CommandButton>("action", b.membre);
        bt.move(twips(b.gauche), 0, twips(600), twips(540));
    }
    TextBox& chemin = f.add<TextBox>("CHEMIN");
    chemin.set_multi_line(true);
    chemin.move(twips(307), twips(675), twips(3600), twips(1650));
    Font courier;
    courier.name = "Courier New";
    courier.size = 12;
    courier.bold = true;
    chemin.set_font(courier);

    PictureBox& cadre = f.add<PictureBox>("Picture2");
    cadre.set_back_color(kBlanc);
    cadre.move(twips(307), twips(2475), twips(3600), twips(3600));
    PictureBox& ima = cadre.add<PictureBox>("IMA_QR");
    ima.border_style = 0;
    ima.auto_redraw = true;
    ima.set_scale_mode(ScaleMode::Pixels);
    ima.move(240, 240, 3000, 3000);  // in the frame's twips
    ima.set_back_color(kBlanc);
    // QRsav stays hidden and kCote square; it is the picture that save, copy and print use, kept
    // apart from IMA_QR, which may also show an opened or pasted picture.
    PictureBox& sav = f.add<PictureBox>("QRsav");
    sav.set_visible(false);
    sav.border_style = 0;
    sav.auto_redraw = true;
    sav.set_scale_mode(ScaleMode::Pixels);
    sav.set_back_color(syscolor::Window);
    sav.move(0, 0, kCote, kCote);

    CommonDialog& dial = f.add<CommonDialog>("DIAL");
    (void)dial;
    CommonDialog& dial_jpg = f.add<CommonDialog>("DIAL_JPG");
    dial_jpg.default_ext = "JPG";

    // A click on member i runs commande(i), so the membre values in kBoutons must match the cases
    // there.
    f.array("action").on.click = [this](int i) { commande(i); };
    ima.on.dbl_click = [this] {
        suite::step([&] {
            if (bureau_.copier_image) bureau_.copier_image(IMA_QR().picture());
        });
    };
    // Tool tips are set at load, looked up by the same membre values that created the buttons.
    f.on.load = [this] {
        for (const Bouton& b : kBoutons) form_->button("action", b.membre).set_tool_tip(b.bulle);
    };
}

void Mosaik::vider_images() {
    for (PictureBox* p : {&IMA_QR(), &QRsav()}) {
        suite::step([&] {
            p->set_picture(QImage());
            p->cls();
        });
    }
}

void Mosaik::signaler(const std::string& texte, suite::MsgIcon icone) {
    suite::host().message_box(texte, suite::MsgButtons::Ok, kTitre, icone);
}

void Mosaik::EFFACER() {
    suite::step([&] { CHEMIN().set_text(""); });
    vider_images();
}

// r stays Echec if the step throws before the encoder runs. The file is opened and closed only so
// that it exists under a unique name for the encoder to write. QTemporaryFile removes it when bmp
// goes out of scope, so the picture must be loaded before this function returns.
Mosaik::Codage Mosaik::CREER_QR() {
    Codage r = Codage::Echec;
    // The encoder's picture goes to a private file of this run, gone with it.
    QTemporaryFile bmp(QDir::tempPath() + "/mosaik-XXXXXX.bmp");
    suite::step([&] {
        if (!bmp.open()) throw suite::StepError("no temporary file");
        bmp.close();
        r = encodeur_.encoder(CHEMIN().text(), QFile::encodeName(bmp.fileName()).toStdString());
    });
    if (r == Codage::Fait) {
        suite::step(
            [&] { IMA_QR().load_picture(QFile::encodeName(bmp.fileName()).toStdString()); });
    }
    return r;
}

// IMA_QR is hidden while QRsav is reset to kCote pixels with a black pen and cleared, so QRsav
// ends holding only the black pixels copied from the new code.
bool Mosaik::DESS_QR() {
    suite::step([&] { form_->set_mouse_pointer(MousePointer::Hourglass); });
    suite::step([&] { IMA_QR().set_visible(false); });
    suite::step([&] {
        QRsav().set_fore_color(kNoir);
        CHEMIN().set_fore_color(kNoir);
        QRsav().cls();
        QRsav().set_width(kCote);
        QRsav().set_height(kCote);
        QRsav().draw_width = 1;
    });
    const Codage r = CREER_QR();
    if (r == Codage::Fait) {
        suite::step([&] {
            PictureBox& ima = IMA_QR();
            PictureBox& sav = QRsav();
            // Reads 200 × 200 = 40,000 points; only an exact black pixel (0, 0, 0) is copied, and
            // every other pixel keeps QRsav's cleared background.
            for (int x = 0; x < kCote; ++x)
                for (int y = 0; y < kCote; ++y)
                    if (ima.point(x, y) == int64_t(kNoir)) sav.pset(x, y, kNoir);
        });
    } else {
        // A code left from an earlier text must never pass for this one.
        vider_images();
    }
    suite::step([&] { IMA_QR().set_visible(true); });
    suite::step([&] { form_->set_mouse_pointer(MousePointer::Default); });
    // The message comes after the cursor is restored. TropLong reports the byte length of CHEMIN,
    // so 2400 'a' gives "(2400 octets)".
    if (r == Codage::TropLong)
        signaler("Texte trop long pour le QR-code (" + std::to_string(CHEMIN().text().size()) +
                     " octets)",
                 suite::MsgIcon::Exclamation);
    else if (r == Codage::Echec)
        signaler("Le QR-code n'a pas pu être créé.", suite::MsgIcon::Exclamation);
    return r == Codage::Fait;
}

void Mosaik::LIRE_QR(const std::string& chemin) {
    const Lecture l = LIRE_CODES(decodeur.string(), chemin);
    if (!l.erreur.empty()) signaler(l.erreur, suite::MsgIcon::None);
    suite::step([&] { CHEMIN().set_text(l.texte()); });
}

// A path with no dot anywhere counts as absent even when such a file exists. Filesystem errors go
// to ec and give false.
bool Mosaik::EXISTE(const std::string& chemin) const {
    if (chemin.empty() || chemin.find('.') == std::string::npos) return false;
    std::error_code ec;
    return fs::is_regular_file(chemin, ec);
}

// Removes only what EXISTE accepts, and a failed removal is ignored.
void Mosaik::KILLER(const std::string& chemin) const {
    if (!EXISTE(chemin)) return;
    std::error_code ec;
    fs::remove(chemin, ec);
}

void Mosaik::commande(int index) {
    switch (index) {
        case 4:  // make
            // CREER_QR runs a second time after DESS_QR succeeds, encoding the same text into
            // IMA_QR again.
            if (DESS_QR()) CREER_QR();
            break;
        case 1: {  // open
            CommonDialog& d = form_->dialog("DIAL");
            d.file_name = "";
            d.title = "DAO (DXF PDF A.I. SVG HPGL JPG BMP)";
            d.flags = 6;
            d.filter =
                "Tous|*.*|DXF  (*.dxf)|*.dxf|PDF  (*.pdf)|*.pdf|A.I.  (*.ai)|*.ai|SVG  "
                "(*.svg)|*.svg"
                "|HPGL (*.plt)|*.plt|JPEG (*.jpg)|*.jpg|BMP  (*.bmp)|*.bmp";
            d.filter_index = 4;
            if (!d.show_open()) return;
            std::string chemin = d.file_name;
            EFFACER();
            suite::step([&] { CHEMIN().set_text(chemin); });
            // A .jpg or .bmp file (any case) is decoded. Any other file's path, already put in
            // CHEMIN, is itself encoded as the text.
            if (finit_par(chemin, ".jpg") || finit_par(chemin, ".bmp")) {
                suite::step([&] { IMA_QR().load_picture(chemin); });
                LIRE_QR(chemin);
                // An empty CHEMIN after LIRE_QR means no code was read, so everything is cleared
                // and kPasDeCode is shown instead.
                if (!CHEMIN().text().empty()) {
                    // The picture read is this text's code even when no new one fits.
                    if (!DESS_QR()) suite::step([&] { IMA_QR().load_picture(chemin); });
                } else {
                    EFFACER();
                    suite::step([&] { CHEMIN().set_text(kPasDeCode); });
                }
            } else if (DESS_QR()) {
                CREER_QR();
            }
            break;
        }
        case 2: {  // save
            CommonDialog& d = form_->dialog("DIAL_JPG");
            d.title = "Enregistrer le QR-CODE en JPEG";
            d.file_name = "";
            d.filter = "JPEG (*.jpg)|*.jpg";
            d.flags = 6;
            if (!d.show_save()) return;
            std::string chemin = d.file_name;
            suite::step([&] {
                if (!QRsav().save_image(chemin, "JPG", 95)) throw suite::StepError("save failed");
            });
            break;
        }
        case 3:  // copy
            suite::step([&] {
                if (bureau_.copier_image) bureau_.copier_image(QRsav().image());
            });
            break;
        case 5: {  // paste and decode
            std::optional<QImage> img;
            suite::step([&] {
                if (bureau_.image_presse_papier) img = bureau_.image_presse_papier();
            });
            // Nothing happens when the clipboard hook is missing, its step failed, it returned
            // nullopt, or the image is null.
            if (!img || img->isNull()) return;
            // The pasted picture goes to the decoder through a private file of this run.
            QTemporaryFile colle(QDir::tempPath() + "/mosaik-XXXXXX.bmp");
            suite::step([&] {
                // auto_size lets IMA_QR take the pasted picture's own size while it is shown and
                // decoded.
                IMA_QR().auto_size = true;
                IMA_QR().set_picture(QImage());
                IMA_QR().set_picture(*img);
                IMA_QR().refresh();
                if (!colle.open() || !img->save(&colle, "BMP") || !colle.flush())
                    throw suite::StepError("pasted picture not written");
                colle.close();
            });
            // colle is still in scope here, so the file the decoder reads still exists.
            LIRE_QR(QFile::encodeName(colle.fileName()).toStdString());
            if (CHEMIN().text().empty()) suite::step([&] { CHEMIN().set_text(kPasDeCode); });
            suite::step([&] {
                IMA_QR().auto_size = false;
                // kCote * 15 = 3000 twips, the size construire gave IMA_QR, which is 200 pixels at
                // 15 twips per pixel.
                IMA_QR().set_width(kCote * 15);
                IMA_QR().set_height(kCote * 15);
            });
            break;
        }
        case 7:  // clear
            EFFACER();
            break;
        case 0:  // print
            suite::step([&] {
                if (bureau_.imprimer) bureau_.imprimer(QRsav().image());
            });
            break;
        default: break;
    }
}

}  // namespace mosaik
