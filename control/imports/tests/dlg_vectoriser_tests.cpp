/*
 * Drives the vectorisation dialog through its scripted form and checks its members, preview and
 * stored settings. The fixture puts in-memory settings, scripted file dialogs and a scripted modal
 * host in place, and restores the previous ones when it is destroyed. Images are written to a
 * temporary folder made for the process and removed at the end. Ouvrir queues a file answer before
 * OnOuvrir asks for one, so the dialog reads its image from that file. One test runs
 * Importateur::VectoriserPressePapiers through queued modal scripts, each of which acts on the
 * form while it is shown.
 */
#include <unistd.h>
#include <QImage>

#include <filesystem>

#include <suite/forms/app.hpp>

#include "mervelt/dlg_vectoriser.hpp"
#include "mervelt/reglages.hpp"
#include "outils.hpp"

using namespace suite::forms;

namespace {

struct ImportsDialogueTest : Controle {
    MagasinReglagesMemoire magasin;
    ScriptedDialogs dialogues;
    // Members are initialised in declaration order, so the scripted service exists before its
    // address is installed; the service it replaces is kept for the destructor.
    DialogService* dialoguesAvant = set_dialogs(&dialogues);
    ScriptedModalHost modal;
    ModalHost* modalAvant = set_modal_host(&modal);
    // The process id in the folder name keeps concurrent test runs from sharing or deleting each
    // other's images.
    std::filesystem::path dossier = std::filesystem::temp_directory_path() /
                                    ("mervelt_imports_dlg_" + std::to_string(::getpid()));

    ImportsDialogueTest() { std::filesystem::create_directories(dossier); }
    ~ImportsDialogueTest() override {
        set_dialogs(dialoguesAvant);
        set_modal_host(modalAvant);
        std::filesystem::remove_all(dossier);
    }
    std::string Image(int w, int h, QColor c, const char* nom = "image.png") {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(c);
        const std::string chemin = (dossier / nom).string();
        EXPECT_TRUE(i.save(QString::fromStdString(chemin)));
        return chemin;
    }
    // A dialog whose image comes from a file, opened as the dialog's first showing does.
    std::unique_ptr<CDlgVectoriser> Ouvrir(const std::string& chemin, float xInitial = 100) {
        auto d = std::make_unique<CDlgVectoriser>(&magasin, nullptr);
        d->m_XInitial = xInitial;
        d->form().load();
        dialogues.files.push_back(FileDialogAnswer{chemin, 1});
        d->OnOuvrir();
        return d;
    }
};

}  // namespace

TEST_F(ImportsDialogueTest, PreviewFitsFourHundredPixelsAndSizeFollowsTheImage) {
    // 800 x 200 fits a 400-pixel preview at half scale, giving 400 x 100; the initial width 100
    // gives a height of 100 × 200 / 800 = 25.
    auto d = Ouvrir(Image(800, 200, Qt::black));
    EXPECT_EQ(d->m_LargeurApercu, 400);
    EXPECT_EQ(d->m_HauteurApercu, 100);
    EXPECT_EQ(d->m_X, 100);
    EXPECT_EQ(d->m_Y, 25);
    EXPECT_EQ(d->form().text("Y").text(), "25");
    EXPECT_EQ(d->form().label("Dimensions").caption(), "800 x 200 ");
    EXPECT_EQ(dialogues.file_requests.back().filter.substr(0, 10), "Image File");

    // A tall 200 x 1000 image is limited by its height instead: 400 high and 200 × 400 / 1000 = 80
    // wide.
    auto e = Ouvrir(Image(200, 1000, Qt::black, "haute.png"));
    EXPECT_EQ(e->m_LargeurApercu, 80);
    EXPECT_EQ(e->m_HauteurApercu, 400);
    // Keeping proportions: a new width recomputes the height on leaving the box.
    e->form().text("X").set_text("50");
    // Moving focus from X to Y is what makes the box be read: 50 wide gives 50 × 1000 / 200 = 250
    // high.
    e->form().text("X").set_focus();
    e->form().text("Y").set_focus();
    EXPECT_EQ(e->m_Y, 250);
}

TEST_F(ImportsDialogueTest, StepButtonsMoveByHundreds) {
    auto d = Ouvrir(Image(10, 10, Qt::black));
    Form& f = d->form();
    // The minus button goes down to the hundred below, so 250 becomes 200 and then 100. It stops
    // at 0, the plus button stops at 1000, and 420 rises to 500.
    f.slider("Niveau").set_value(250);
    f.button("NiveauMoins").user_click();
    EXPECT_EQ(d->m_Niveau, 200);
    f.button("NiveauMoins").user_click();
    EXPECT_EQ(d->m_Niveau, 100);
    f.slider("Niveau").set_value(0);
    f.button("NiveauMoins").user_click();
    EXPECT_EQ(d->m_Niveau, 0);
    f.button("NiveauMaxPlus").user_click();
    EXPECT_EQ(d->m_NiveauMax, 1000);
    f.slider("NiveauMax").set_value(420);
    f.button("NiveauMaxPlus").user_click();
    EXPECT_EQ(f.slider("NiveauMax").value(), 500);
}

TEST_F(ImportsDialogueTest, ContrastPreviewAndColourSwatches) {
    auto d = Ouvrir(Image(20, 10, QColor(0, 128, 255)));
    // Default limits 0 and 1000: every pixel is black in the preview.
    EXPECT_EQ(d->m_Apercu.pixelColor(3, 3), QColor(0, 0, 0));
    // The picture control's image starts at the frame's corner, so the preview's pixel (3, 3) is
    // offset by the preview's position within the frame.
    EXPECT_EQ(d->form().picture("Apercu").picture().pixelColor(
                  CDlgVectoriser::kApercuX - CDlgVectoriser::kCadreX + 3,
                  CDlgVectoriser::kApercuY - CDlgVectoriser::kCadreY + 3),
              QColor(0, 0, 0));
    EXPECT_EQ(d->m_NombreCouleurs, 1);
    EXPECT_FALSE(d->form().label("Couleur", 0).visible());  // contrast processing shows none

    Form& f = d->form();
    // Unticking switches to colour processing: the one colour found gets a visible swatch, the
    // other 15 boxes stay hidden and the level slider is disabled. The preview keeps the colour
    // until it is ticked, then shows it red.
    f.check("ChoixTraitement").user_click();  // colour processing
    EXPECT_EQ(d->m_ChoixTraitement, 0);
    EXPECT_TRUE(f.label("Couleur", 0).visible());
    EXPECT_EQ(f.label("Couleur", 0).back_color(), rgb(0, 128, 255));
    for (int i = 1; i < 16; ++i) EXPECT_FALSE(f.check("Selection", i).visible()) << i;
    EXPECT_FALSE(f.slider("Niveau").enabled());
    EXPECT_EQ(d->m_Apercu.pixelColor(3, 3), QColor(0, 128, 255));
    f.check("Selection", 0).user_click();
    EXPECT_EQ(d->m_Selection[0], 1);
    EXPECT_EQ(d->m_Apercu.pixelColor(3, 3), QColor(255, 0, 0));
}

TEST_F(ImportsDialogueTest, SettingsSurviveExceptTheCentreLineChoice) {
    {
        auto d = Ouvrir(Image(10, 10, Qt::black));
        Form& f = d->form();
        f.slider("Niveau").set_value(300);
        f.slider("Rouge").set_value(500);
        f.check("Traits").set_value(1);
        f.check("NiveauxGris").set_value(1);
        f.check("ConserverProportions").set_value(0);
        // Leaving the scope destroys the dialog after OK, so the new dialog below reads only what
        // was stored.
        f.button("Vectoriser").user_click();  // OK reads the controls into the members
    }
    EXPECT_EQ(magasin.Cles[kCleReglages]["Traits"], 1);
    CDlgVectoriser e(&magasin, nullptr);
    EXPECT_EQ(e.m_Niveau, 300);
    EXPECT_EQ(e.m_Rouge, 500);
    EXPECT_EQ(e.m_NiveauxGris, 1);
    EXPECT_EQ(e.m_ConserverProportions, 0);
    // Traits is stored as 1 yet a new dialog starts with it unticked.
    EXPECT_EQ(e.m_Traits, 0);
}

TEST_F(ImportsDialogueTest, DamagedSettingsAreHeldToTheControlsRange) {
    magasin.OuvrirCle(kCleReglages, true);
    // Values written straight into the store are held to the controls' ranges on loading: -5000
    // gives 0, 2147483647 gives 1000, and 77 gives a ticked box.
    magasin.EcrireEntier("Niveau", -5000);
    magasin.EcrireEntier("Rouge", 2147483647);
    magasin.EcrireEntier("ChoixTraitement", 77);
    auto d = Ouvrir(Image(10, 10, Qt::black));
    EXPECT_EQ(d->form().slider("Niveau").value(), 0);
    EXPECT_EQ(d->form().slider("Rouge").value(), 1000);
    EXPECT_EQ(d->form().check("ChoixTraitement").value(), 1);
}

TEST_F(ImportsDialogueTest, ClipboardDialogTracesOnOkOnly) {
    QImage i(20, 20, QImage::Format_RGB32);
    i.fill(Qt::white);
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x) i.setPixelColor(x, y, Qt::black);
    imp.PressePapiers = [&] { return std::optional<QImage>(i); };
    imp.Reglages = &magasin;
    magasin.OuvrirCle(kCleReglages, true);
    // With the upper level at 500, only the black 10 x 10 square is traced. At a width of 20 for
    // 20 pixels, one pixel is one unit, so its right edge lies at 15.
    magasin.EcrireEntier("NiveauMax", 500);

    imp.AjouterPointContour(1, 1, 1);
    modal.scripts.push_back([](Form& f) { f.user_close(); });
    EXPECT_EQ(imp.VectoriserPressePapiers(0.1f, 0, 20), 1);  // cancelled: unchanged

    modal.scripts.push_back([](Form& f) { f.button("Vectoriser").user_click(); });
    EXPECT_GT(imp.VectoriserPressePapiers(0.1f, 0, 20), 0);
    EXPECT_EQ(Polylignes(), 1);
    EXPECT_NEAR(Max(&PointChemin::X), 15, 1e-5);

    // Centre lines when ticked; nothing in the clipboard any more: nothing traced.
    modal.scripts.push_back([&](Form& f) {
        f.check("Traits").set_value(1);
        // The clipboard is emptied after the dialog has read it, so the second read in
        // VectoriserPressePapiers finds no image.
        imp.PressePapiers = [] { return std::optional<QImage>(); };
        f.button("Vectoriser").user_click();
    });
    EXPECT_EQ(imp.VectoriserPressePapiers(0.1f, 0, 20), 0);
}

// The size boxes read a number as the gear dialog's do: the whole text, a point for decimals;
// anything else says "Entrez un nombre." once and leaves the size as it was, shown again.
TEST_F(ImportsDialogueTest, SizeBoxesThatHoldNoNumberSaySo) {
    const struct {
        const char* boite;
        const char* texte;
        float x, y;  // the size afterwards
    } cas[] = {
        {"X", "abc", 100, 25},    {"X", "12abc", 100, 25}, {"X", "12,5", 100, 25},
        {"X", "1e39", 100, 25},   {"X", "", 100, 25},      {"Y", "vingt", 100, 25},
        {"X", " 50 ", 50, 12.5f}, {"Y", "+10", 40, 10},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.boite) + " '" + c.texte + "'");
        auto d = Ouvrir(Image(800, 200, Qt::black));
        Form& f = d->form();
        const size_t messages = hote.messages().size();
        f.text(c.boite).set_text(c.texte);
        f.text(c.boite).set_focus();
        f.text(c.boite == std::string("X") ? "Y" : "X").set_focus();  // leaving the box
        EXPECT_EQ(d->m_X, c.x);
        EXPECT_EQ(d->m_Y, c.y);
        // A case counts as a number exactly when the width moved from 100, and only a refused case
        // adds one message.
        const bool nombre = c.x != 100;
        EXPECT_EQ(hote.messages().size(), messages + (nombre ? 0 : 1));
        if (!nombre) {
            EXPECT_EQ(hote.messages().back(), "Entrez un nombre.");
            EXPECT_EQ(f.text(c.boite).text(), c.boite == std::string("X") ? "100" : "25");
        }
    }

    // Without a picture, and closed with letters in a box: said, and the size kept and shown
    // again, so that it is said once.
    CDlgVectoriser sans(&magasin, nullptr);
    sans.m_XInitial = 100;
    sans.form().load();
    sans.form().text("X").set_text("beaucoup");
    const size_t messages = hote.messages().size();
    sans.form().text("X").set_focus();
    sans.form().text("Y").set_focus();
    // Without an image, the refused text is replaced by "0" rather than the initial width.
    EXPECT_EQ(sans.form().text("X").text(), "0");
    sans.form().text("X").set_focus();
    // Focus is back in X when OK is pressed, yet only the earlier message is counted, since the
    // box then holds "0" again.
    sans.form().button("Vectoriser").user_click();
    EXPECT_EQ(sans.m_X, 0);
    ASSERT_EQ(hote.messages().size(), messages + 1);
    EXPECT_EQ(hote.messages().back(), "Entrez un nombre.");
}
