// The palette editor, headless: the chart's cells, the palette layout, the marker search,
// picks with either button, the sliders and the preview, the sample's colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/palette_editeur.hpp"
#include "suite/forms.hpp"
#include "suite/test_locale.hpp"
#include "voisins_factices.hpp"

namespace {

using namespace ombrix;
using namespace suite::forms;

// Packs red, green and blue into the low, middle and high bytes: rvb(1, 2, 3) = 1 + 512 + 196608 =
// 197121.
constexpr int32_t rvb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Loads the settings windows and the settings dialog's model around each test, with a scripted
// modal host so that the editor opens without blocking.
class Palette : public ::testing::Test {
protected:
    void SetUp() override {
        prev_ = set_modal_host(&modal_);
        fenetres::charger_fenetres_reglages(ombrix::test::voisins_factices().formes());
        config_ = std::make_unique<fenetres::ModeleConfig>(ombrix::test::voisins_factices());
        // Each test starts from 0 in the edited colour.
        reglages.COULEUR_EDITEE = 0;
    }
    void TearDown() override {
        // Each failed step must be one the test declared in echecs_attendus_.
        EXPECT_EQ(suite::testing::failed_steps(), echecs_attendus_) << "failed steps";
        config_.reset();
        fenetres::liberer_fenetres_reglages(ombrix::test::voisins_factices().formes());
        set_modal_host(prev_);
    }
    // Colours the settings dialog's button bt_fond(n): button 2 by its text colour, every other
    // button by its background; the editor's sample reads these.
    static void couleur_bouton(int n, int32_t c) {
        CommandButton& b = ombrix::test::config_fenetre().button("bt_fond", n);
        if (n == 2)
            b.set_fore_color(Color(c));
        else
            b.set_back_color(Color(c));
    }
    // Opens the editor for button k; `script` runs while it is shown.
    void ouvrir(int16_t k, std::function<void(Form&)> script) {
        // Queued before MONTRER_PALETTE so that the modal host plays it while the editor is shown.
        modal_.scripts.push_back(std::move(script));
        MONTRER_PALETTE(rendu_, ombrix::test::voisins_factices().formes(), k);
        // Checked after the modal session returns.
        EXPECT_FALSE(palette_chargee()) << "unloaded once closed";
    }
    static PictureBox& fond(Form& f) { return f.picture("fond"); }
    Rendu rendu_{ombrix::test::voisins_factices()
                     .formes()};  // the main window the editor is centred on: a stand-in
    // The marker shape's rectangle as left, top, width, height.
    static std::array<double, 4> tem(Form& f) {
        Shape& s = f.shape("TEM");
        return {s.left(), s.top(), s.width(), s.height()};
    }
    ScriptedModalHost modal_;
    ModalHost* prev_ = nullptr;
    std::unique_ptr<fenetres::ModeleConfig>
        config_;  // the settings dialog's model, as the window holds it
    // The steps a test expects to fail, as "file: what" (usually none).
    std::vector<std::string> echecs_attendus_;
};

// With k = 0 the editor shows the chart: 16-pixel cells sampled at their centres, 16x + 8 and 16y
// + 8, plus the colour strips to the right of x = 512.
TEST_F(Palette, ChartCellsAndStrips) {
    struct Cellule {
        int x, y;
        int32_t couleur;
    };
    const Cellule cellules[] = {{0, 0, rvb(8, 4, 4)},        {16, 0, rvb(254, 30, 1)},
                                {31, 0, rvb(249, 236, 235)}, {16, 5, rvb(251, 254, 1)},
                                {16, 11, rvb(1, 254, 19)},   {16, 22, rvb(1, 1, 254)},
                                {8, 22, rvb(8, 8, 123)},     {16, 28, rvb(254, 1, 238)},
                                {16, 31, rvb(254, 1, 102)},  {24, 22, rvb(132, 132, 245)}};
    ouvrir(0, [&](Form& f) {
        for (const Cellule& c : cellules)
            EXPECT_EQ(fond(f).point(16 * c.x + 8, 16 * c.y + 8), c.couleur) << c.x << "," << c.y;
        // Strips: cell 3 of A (rows 94 to 124) is green, its first row included; B ends black.
        EXPECT_EQ(fond(f).point(520, 94), rvb(0, 255, 0));
        // One row above, at 93, the strip is yellow, so cell 3 starts exactly at row 94.
        EXPECT_EQ(fond(f).point(520, 93), rvb(255, 255, 0));
        EXPECT_EQ(fond(f).point(560, 511), rvb(0, 0, 0));
        EXPECT_EQ(fond(f).point(560, 0), rvb(240, 240, 240));
        EXPECT_TRUE(f.panel("PAN", 1).visible());
        // The editor's outer size in pixels with the chart layout.
        EXPECT_EQ(f.pixel_rect().w, 572);
        EXPECT_EQ(f.pixel_rect().h, 597);
    });
}

// With k = 9 the editor shows the palette: 53 by 46 swatches, four per column, so index = 4 ×
// column + row.
TEST_F(Palette, PaletteLayoutPicksAndCloses) {
    reglages.COULEUR_EDITEE = rvb(1, 2, 3);
    ouvrir(9, [](Form& f) {
        EXPECT_FALSE(f.panel("PAN", 1).visible());
        EXPECT_EQ(fond(f).point(5, 5), rvb(0, 0, 0));
        EXPECT_EQ(fond(f).point(5, 60), rvb(0, 0, 128)) << "index 1 under index 0";
        EXPECT_EQ(fond(f).point(4 * 53 + 5, 5), rvb(255, 127, 0))
            << "index 16 heads the fifth column";
        // A left click at column 2, row 0 picks index 8 and closes the editor, storing its colour.
        fond(f).user_mouse_down(button::Left, 0, 2 * 53 + 10, 10);
    });
    EXPECT_EQ(reglages.COULEUR_EDITEE, rvb(128, 128, 128));
}

TEST_F(Palette, SettingsDialogsNeighbourOpensIt) {
    // The settings dialog's neighbour opens the editor itself, with the index given as the form's
    // tag.
    VoisinageAvecPalette voisinage{rendu_, ombrix::test::voisins_factices().formes()};
    modal_.scripts.push_back([](Form& f) {
        EXPECT_EQ(f.tag(), "12");
        // Column 7, row 3: 4 × 7 + 3 = 31.
        fond(f).user_mouse_down(button::Left, 0, 7 * 53 + 5, 3 * 46 + 5);
    });
    voisinage.editer_palette(12);
    EXPECT_EQ(reglages.COULEUR_EDITEE, rvb(0, 0, 64)) << "index 31 at the bottom right";
    EXPECT_FALSE(palette_chargee());
}

// The marker goes to the nearest cell: exact grid cells get an 18-square one pixel outside the
// 16-pixel cell, e.g. (16, 0) gives left 16 × 16 - 1 = 255 and top -1.
TEST_F(Palette, MarkerFindsTheNearestCell) {
    struct Cas {
        int32_t couleur;
        std::array<double, 4> attendu;
    };
    const Cas cas[] = {
        {rvb(254, 30, 1), {255, -1, 18, 18}},
        {rvb(255, 0, 0), {512, 0, 30, 31.25}},     // the strip's exact match wins
        {rvb(128, 128, 128), {383, 351, 18, 18}},  // grid cell (24, 22), distance 125
    };
    for (const Cas& c : cas) {
        reglages.COULEUR_EDITEE = c.couleur;
        ouvrir(6, [&](Form& f) {
            EXPECT_EQ(tem(f), c.attendu) << c.couleur;
            // Sliders 0 and 1 take the low and middle bytes, red and green.
            EXPECT_EQ(f.slider("SL", 0).value(), c.couleur & 255);
            EXPECT_EQ(f.slider("SL", 1).value(), (c.couleur >> 8) & 255);
            EXPECT_EQ(f.picture("TEM_RVB").back_color(), Color(c.couleur)) << "the preview follows";
            f.user_close();
        });
        // The close box keeps the colour as it was when the editor opened.
        EXPECT_EQ(reglages.COULEUR_EDITEE, c.couleur);
    }
}

// A right click loads the cell's colour into the sliders but leaves the form open and the marker
// on its exact strip match at 512; the colour is stored on closing.
TEST_F(Palette, RightClickPicksWithoutClosing) {
    reglages.COULEUR_EDITEE = rvb(255, 0, 0);
    ouvrir(0, [](Form& f) {
        fond(f).user_mouse_down(button::Right, 0, 16 * 16 + 8, 8);
        EXPECT_TRUE(f.visible());
        EXPECT_EQ(f.slider("SL", 0).value(), 254);
        EXPECT_EQ(f.slider("SL", 1).value(), 30);
        EXPECT_EQ(tem(f)[0], 512) << "the marker does not move";
        f.user_close();
    });
    EXPECT_EQ(reglages.COULEUR_EDITEE, rvb(254, 30, 1));
}

// Sliders change the preview alone; only a left click on the preview stores it, here rvb(10, 20,
// 99).
TEST_F(Palette, SlidersChangeThePreviewOnly) {
    reglages.COULEUR_EDITEE = rvb(10, 20, 30);
    ouvrir(1, [](Form& f) {
        f.slider("SL", 0).user_scroll(200);
        EXPECT_EQ(f.picture("TEM_RVB").back_color(), Color(rvb(200, 20, 30)));
        f.user_close();
    });
    EXPECT_EQ(reglages.COULEUR_EDITEE, rvb(10, 20, 30));
    ouvrir(1, [](Form& f) {
        f.slider("SL", 2).user_scroll(99);
        f.picture("TEM_RVB").user_mouse_down(button::Left, 0, 1, 1);
    });
    EXPECT_EQ(reglages.COULEUR_EDITEE, rvb(10, 20, 99));
}

TEST_F(Palette, SampleTakesTheButtonsColoursAndLiveColours) {
    // Button n gets red 10 × n, so each sample colour shows which button it came from.
    for (int n = 0; n <= 6; ++n) couleur_bouton(n, rvb(10 * n, 0, 0));
    struct Cas {
        int16_t k;
        int32_t fond, texte;
        bool remplace_fond, remplace_texte;
    };
    // k picks the buttons feeding the sample's background and text and which of the two live
    // colours replace; e.g. k = 2 takes background 30 from button 3 and text 20 from button 2, and
    // replaces the text.
    const Cas cas[] = {{0, 0, 10, true, false},  {1, 0, 10, false, true}, {2, 30, 20, false, true},
                       {3, 30, 20, true, false}, {4, 40, 40, true, true}, {5, 50, 60, true, false},
                       {6, 50, 60, false, true}};
    for (const Cas& c : cas) {
        ouvrir(c.k, [&](Form& f) {
            Panel& pan = f.panel("PAN", 1);
            EXPECT_EQ(pan.back_color(), Color(rvb(c.fond, 0, 0))) << c.k;
            EXPECT_EQ(pan.fore_color(), Color(rvb(c.texte, 0, 0))) << c.k;
            fond(f).user_mouse_move(0, 0, 16 * 16 + 8, 8);  // over (254, 30, 1)
            Color vu = rgb(254, 30, 1);
            EXPECT_EQ(pan.back_color() == vu, c.remplace_fond) << c.k;
            EXPECT_EQ(pan.fore_color() == vu, c.remplace_texte) << c.k;
            // The preview goes into the sample when the pointer crosses it or a slider.
            f.slider("SL", 2).user_scroll(255);
            // Crossing the preview puts its colour, with blue now 255, into the sample.
            f.picture("TEM_RVB").user_mouse_move(0, 0, 1, 1);
            Color apercu = f.picture("TEM_RVB").back_color();
            EXPECT_EQ(pan.back_color() == apercu, c.remplace_fond) << c.k;
            // Coming back to the window puts the settings' colours back.
            f.on.activate();
            EXPECT_EQ(pan.back_color(), Color(rvb(c.fond, 0, 0))) << c.k;
            EXPECT_EQ(f.slider("SL", 2).value(), 0);
            f.user_close();
        });
    }
    // Outside the window no colour is taken.
    ouvrir(0, [](Form& f) {
        Color avant = f.panel("PAN", 1).back_color();
        // Button flag 1 at (-5, 700), outside the window: the sample keeps its colour.
        fond(f).user_mouse_move(1, 0, -5, 700);
        EXPECT_EQ(f.panel("PAN", 1).back_color(), avant);
        f.user_close();
    });
}

// Colours held by the settings are outlined on the chart: black around white, grey around the
// others.
TEST_F(Palette, SettingColoursAreOutlined) {
    couleur_bouton(0, rvb(255, 255, 255));  // strip A's last cell
    couleur_bouton(1, rvb(254, 30, 1));     // grid cell (16, 0)
    ouvrir(2, [](Form& f) {
        PictureBox& d = fond(f);
        bool noir = false, gris = false;
        // Looks for black on rows 469 and 472 across strip A's cell, from 512 to 542.
        for (int x = 512; x <= 542; ++x)
            noir = noir || d.point(x, 469) == rvb(0, 0, 0) || d.point(x, 472) == rvb(0, 0, 0);
        // Looks for grey on the top row over cell (16, 0), from 256 to 272.
        for (int x = 256; x <= 272; ++x) gris = gris || d.point(x, 0) == rvb(128, 128, 128);
        EXPECT_TRUE(noir) << "white gets its complement";
        EXPECT_TRUE(gris);
        // A pick reads the drawing, outlines included.
        f.user_close();
    });
}

}  // namespace
