/*
 * Checks the Mosaik window as Qt shows it. It starts a real QApplication, installs the Qt form
 * backend and points the program folder at a temporary folder holding a copy of the encoder
 * library. It then checks each action button's place, size and tooltip, the window title and the
 * picture's frame. Last, it makes a code through a user click and counts dark pixels in the kept
 * picture. Teardown runs in reverse: the form is unloaded, the backend uninstalled, the program
 * folder cleared and the folder removed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <unistd.h>

#include "mosaik.hpp"
#include "suite/paths.hpp"
#include "suite/qtforms/qtforms.hpp"

namespace fs = std::filesystem;

namespace {
// These live at namespace scope because QApplication keeps references to argc and argv, which must
// stay valid for its whole life.
int argc_ = 1;
char arg0_[] = "mosaik_window_tests";
char* argv_[] = {arg0_, nullptr};
}  // namespace

TEST(MosaikWindow, ButtonsAtTheirPlacesMakeThenSave) {
    QApplication app(argc_, argv_);
    suite::qtforms::install();
    fs::path dir = fs::temp_directory_path() / ("mosaik_w_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The folder name depends only on the process id, so a copy left there from an earlier run
    // would make copy_file throw without overwrite.
    fs::copy_file(fs::path(SUITE_BIN_DIR) / mosaik::kBibliothequeEncodeur,
                  dir / mosaik::kBibliothequeEncodeur, fs::copy_options::overwrite_existing);
    suite::set_program_dir(dir);
    {
        mosaik::Mosaik m(mosaik::bureau_qt());
        m.form().show();
        QWidget* win = suite::qtforms::window_of(m.form());
        ASSERT_NE(win, nullptr);
        struct Place {
            int membre, gauche;
            const char* bulle;
        };
        // Twips / 15: left edges -30, 570 ... 3570 become -2, 38 ... 238 pixels; 600 x 540 is 40 x 36.
        for (Place p :
             {Place{1, -2, "Ouvrir une fichier DAO (lien) ou une image QR-code"},
              {2, 38, "Enregistrer la bande des 3 QR-codes"},
              {3, 78,
               "Copier la bande des QR-codes dans le presse-papier (pour la coller dans la DAO)"},
              {5, 118, "Coller l'image du presse-papier comme QR-code à décoder"},
              {7, 158, "Tout effacer"},
              {0, 198, "Imprimer le QR-code"},
              {4, 238, "Transformer le texte en image QR-code"}}) {
            QWidget* w = suite::qtforms::widget_of(m.form().button("action", p.membre));
            ASSERT_NE(w, nullptr) << p.membre;
            EXPECT_EQ(w->geometry(), QRect(p.gauche, 0, 40, 36)) << p.membre;
            EXPECT_EQ(w->toolTip().toStdString(), p.bulle);
        }
        EXPECT_EQ(win->windowTitle().toStdString(), mosaik::kTitre);
        QWidget* ima = suite::qtforms::widget_of(m.IMA_QR());
        ASSERT_NE(ima, nullptr);
        EXPECT_EQ(ima->geometry(), QRect(16, 16, 200, 200));

        // Make, as the user: type the text, click the make button, then save through the dialog.
        m.CHEMIN().set_text("Atelier 3");
        suite::qtforms::widget_of(m.form().button("action", 4))->grab();  // realised
        m.form().button("action", 4).user_click();
        QImage sav = m.QRsav().image();
        // The mask drops the alpha byte, so only pure black pixels count; more than 100 shows a
        // code was drawn rather than a blank square.
        int noirs = 0;
        for (int y = 0; y < sav.height(); ++y)
            for (int x = 0; x < sav.width(); ++x) noirs += (sav.pixel(x, y) & 0xFFFFFF) == 0;
        EXPECT_GT(noirs, 100);
        EXPECT_FALSE(win->grab().isNull());
        m.form().unload();
    }
    suite::qtforms::uninstall();
    suite::set_program_dir({});
    fs::remove_all(dir);
}
