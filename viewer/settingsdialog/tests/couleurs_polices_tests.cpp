// Colour buttons through the palette editor, the background style, the font buttons
// through the font dialog, and the counter and façade theme shortcuts.
#include "fixture.hpp"

#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/palette.hpp"
#include "ombrix/palette_editeur.hpp"

using namespace ombrix;
using namespace ombrix::test;
using namespace suite::forms;

namespace {

// Packs red into the low byte and blue into the high one: rvb(250, 3, 2) = 250 + 768 + 131072 =
// 132090.
constexpr uint32_t rvb(int r, int g, int b) { return uint32_t(r + 256 * g + 65536 * b); }

// Answers the font dialog and keeps the font it was opened on.
struct Polices : ScriptedDialogs {
    // Records the font each opening starts from, while the answers still come from the base
    // class's queue of fonts.
    std::vector<Font> ouvertes;
    std::optional<Font> font_dialog(const Font& initial, int32_t flags) override {
        ouvertes.push_back(initial);
        return ScriptedDialogs::font_dialog(initial, flags);
    }
};

class Couleurs : public ConfigTest {
protected:
    // The palette editor answers `couleur` for every button it is opened on.
    void editeur(int32_t couleur) {
        // Each opening records the button index and checks that RETOUR_PALETTE is -1 at that
        // moment, then hands the editor's pick back through COULEUR_EDITEE.
        voisinage_.sur_editer_palette = [this, couleur](int16_t n) {
            ouvertures.push_back(n);
            EXPECT_EQ(reglages.RETOUR_PALETTE, -1);
            reglages.COULEUR_EDITEE = couleur;
        };
    }
    std::vector<int> ouvertures;
};

// The background button bt_fond(4) leaves REDESSIN_CONFIG at 0, while bt_fond(0) sets it to -1.
// After both clicks RETOUR_PALETTE is back at 0 and the openings came in click order.
TEST_F(Couleurs, BackgroundButtonNeedsNoRedrawOthersDo) {
    editeur(0x00FF00);
    C().button("bt_fond", 4).user_click();
    EXPECT_EQ(etat_fenetre.REDESSIN_CONFIG, 0);
    EXPECT_EQ(reglages.COULEUR_FOND_VUES, 0x00FF00);
    C().button("bt_fond", 0).user_click();
    EXPECT_EQ(etat_fenetre.REDESSIN_CONFIG, -1);
    EXPECT_EQ(C().button("bt_fond", 0).back_color(), 0x00FF00u);
    EXPECT_EQ(ouvertures, (std::vector<int>{4, 0}));
    EXPECT_EQ(reglages.RETOUR_PALETTE, 0);
}

// Element colours are stored as palette indexes. A pick of rvb(250, 3, 2) is kept as
// INDICE_COULEUR of it, button 9 is painted with that palette entry rather than the pick, and
// button 8 is repainted from index 12.
TEST_F(Couleurs, ElementColoursSnapToThePalette) {
    reglages.COULEUR_BRUT_2D = 12;
    editeur(int32_t(rvb(250, 3, 2)));
    C().button("bt_fond", 9).user_click();
    int32_t indice = INDICE_COULEUR(int32_t(rvb(250, 3, 2)));
    EXPECT_EQ(reglages.COULEUR_FILAIRE_3D, indice);
    EXPECT_EQ(C().button("bt_fond", 9).back_color(), Color(uint32_t(COULEUR_INDICE(indice))));
    EXPECT_NE(C().button("bt_fond", 9).back_color(), rvb(250, 3, 2))
        << "the palette colour, not the pick";
    EXPECT_EQ(C().button("bt_fond", 8).back_color(), Color(uint32_t(COULEUR_INDICE(12))))
        << "the others repainted";
}

// For bt_fond(2) the pick becomes the text colour and the background stays 0x111111. Label3(74)
// also opens button 3 and Label3(70) opens nothing, which gives the openings 2, 3, 3.
TEST_F(Couleurs, LetteringColourIsTheTextColour) {
    C().button("bt_fond", 2).set_back_color(0x111111);
    editeur(0x0000FF);
    C().label("Label3", 72).user_click();  // forwards to bt_fond(2)
    EXPECT_EQ(C().button("bt_fond", 2).fore_color(), 0x0000FFu);
    EXPECT_EQ(C().button("bt_fond", 2).back_color(), 0x111111u);
    C().picture("Picture7").user_click();  // forwards to bt_fond(3)
    C().label("Label3", 74).user_click();
    C().label("Label3", 70).user_click();  // forwards nothing
    EXPECT_EQ(ouvertures, (std::vector<int>{2, 3, 3}));
}

// With the stock dialogs' own editor, closed without a pick: the button keeps its colour,
// snapped to the palette for an element colour.
TEST_F(Couleurs, RealEditorClosedWithoutAPick) {
    // The queued modal scripts answer the editor's two openings in order. The first checks that
    // the palette form opened with tag "11" and closes it without a pick.
    C().button("bt_fond", 11).set_back_color(rvb(250, 3, 2));
    C().button("bt_fond", 1).set_back_color(rvb(250, 3, 2));
    modal_.scripts.push_back([](Form& f) {
        EXPECT_EQ(f.name(), "PALET");
        EXPECT_EQ(f.tag(), "11");
        f.hide();
    });
    modal_.scripts.push_back([](Form& f) { f.hide(); });
    C().button("bt_fond", 11).user_click();
    C().button("bt_fond", 1).user_click();
    // With no pick, element button 11 is stored as the palette index nearest its colour, while
    // button 1 keeps the exact colour, and the palette ends up not loaded.
    EXPECT_EQ(reglages.COULEUR_SURFACE_USINEE, INDICE_COULEUR(int32_t(rvb(250, 3, 2))));
    EXPECT_EQ(C().button("bt_fond", 1).back_color(), rvb(250, 3, 2));
    EXPECT_FALSE(palette_chargee());
}

// Background style 2 shows the gradient slider param82 and its label, and style 0 hides them. The
// slider param81 and Label3(63) stay enabled in both cases.
TEST_F(Couleurs, BackgroundStyleShowsTheGradientSlider) {
    C().combo("ARR_PLAN").set_list_index(2);
    EXPECT_TRUE(C().slider("param82").visible());
    EXPECT_TRUE(C().label("Label3", 73).visible());
    C().combo("ARR_PLAN").set_list_index(0);
    EXPECT_FALSE(C().slider("param82").visible());
    EXPECT_FALSE(C().label("Label3", 73).visible());
    EXPECT_TRUE(C().slider("param81").enabled());
    EXPECT_TRUE(C().label("Label3", 63).enabled());
}

// Each preset sets the counter colours. Preset 1 also overrides a colour set by hand on
// bt_fond(5), bringing it to rvb(200, 200, 200).
TEST_F(Couleurs, CounterPresets) {
    C().show();
    C().picture("prep_digit", 6).user_click();
    EXPECT_EQ(C().button("bt_fond", 0).back_color(), rvb(0, 0, 0));
    EXPECT_EQ(C().button("bt_fond", 1).back_color(), rvb(255, 255, 255));
    EXPECT_EQ(C().button("bt_fond", 5).back_color(), rvb(0, 0, 0));
    EXPECT_EQ(C().button("bt_fond", 6).back_color(), rvb(255, 255, 255));
    C().picture("prep_digit", 11).user_click();
    EXPECT_EQ(C().button("bt_fond", 0).back_color(), rvb(245, 225, 132));
    EXPECT_EQ(C().button("bt_fond", 6).back_color(), rvb(32, 19, 8));
    C().button("bt_fond", 5).set_back_color(0x123456);
    C().picture("prep_digit", 1).user_click();
    EXPECT_EQ(C().button("bt_fond", 5).back_color(), rvb(200, 200, 200));
}

class Fontes : public ConfigTest {
protected:
    // Installs Polices as the dialogs, so every font chooser opening goes through it.
    void SetUp() override {
        ConfigTest::SetUp();
        set_dialogs(&polices_);
    }
    Polices polices_;
};

// The chooser opens on the button's size of 12 and applies all four fields of the answer. The tool
// tip is then rebuilt with the new name.
TEST_F(Fontes, ChooserOpensOnTheTargetAndTakesTheChoice) {
    auto& b = C().button("BTFT");
    b.set_font_size(12);
    Font choix{"Arial", 16, true, true};
    polices_.fonts.push_back(choix);
    b.user_click();
    ASSERT_EQ(polices_.ouvertes.size(), 1u);
    EXPECT_EQ(polices_.ouvertes[0].size, 12.0f) << "list position 5 of a list from 7 points";
    EXPECT_EQ(b.font().name, "Arial");
    EXPECT_EQ(b.font().size, 16.0f);
    EXPECT_TRUE(b.font().bold);
    EXPECT_TRUE(b.font().italic);
    EXPECT_EQ(b.tool_tip(), "Police GRANDS compteurs : Arial") << "refreshed";
}

// With nothing queued the chooser answers cancel: the font and the hand-set tip stay, and a direct
// OUVRIR_FONT reports false.
TEST_F(Fontes, CancelledChooserChangesNothing) {
    auto& b = C().button("BTFT2");
    const Font avant = b.font();
    C().button("BTFT2").set_tool_tip("avant");
    C().panel("SSPanel1").user_click();  // forwards to BTFT2; the queue answers cancel
    EXPECT_EQ(b.font(), avant);
    EXPECT_EQ(b.tool_tip(), "avant") << "no refresh";
    EXPECT_FALSE(D().OUVRIR_FONT(b));
}

// BTfont(9) lowers BTFT's size by 1 but not below 10, BTfont(8) raises it by 1, and BTfont(10)
// flips bold each time. BTfont(1) acts on BTFT2, which ends at 13.
TEST_F(Fontes, SizeAndBoldButtons) {
    auto& b = C().button("BTFT");
    b.set_font_size(11);
    C().button("BTfont", 9).user_click();
    EXPECT_EQ(b.font().size, 10.0f);
    C().button("BTfont", 9).user_click();
    EXPECT_EQ(b.font().size, 10.0f) << "never below 10 by the minus button";
    C().button("BTfont", 8).user_click();
    EXPECT_EQ(b.font().size, 11.0f);
    const bool gras = b.font().bold;
    C().button("BTfont", 10).user_click();
    EXPECT_NE(b.font().bold, gras);
    C().button("BTfont", 10).user_click();
    EXPECT_EQ(b.font().bold, gras);
    C().button("BTfont", 1).user_click();
    EXPECT_EQ(C().button("BTFT2").font().size, 13.0f);
}

// A mouse up on a preset copies its font name to BTFT2 for index 12 and to BTFT for index 3, and
// records the index. Between the two clicks BTFT still has "Courier New".
TEST_F(Fontes, PresetSamplesCopyTheirFontName) {
    C().button("bt_pol", 12).user_mouse_up(1, 0, 0, 0);
    EXPECT_EQ(C().button("BTFT2").font().name, C().button("bt_pol", 12).font().name);
    EXPECT_EQ(reglages.CHOIX_POLICE_2, 12);
    EXPECT_EQ(C().button("BTFT").font().name, "Courier New");
    C().button("bt_pol", 3).user_mouse_up(1, 0, 0, 0);
    EXPECT_EQ(C().button("BTFT").font().name, "MS Serif");
    EXPECT_EQ(reglages.POLICE_1_CHOISIE, 3);
}

// The lettering size is held between 8 and 16: 6 becomes 8, 20 becomes 16 and 12 stays. The final
// click finds an empty queue and cancels, which is expected to log "Annuler" and leave 12.
TEST_F(Fontes, LetteringFontSizeHeldBetween8And16) {
    echecs_attendus_ = {"config_couleurs_polices.cpp: Annuler"};
    struct Cas {
        float choisie, tenue;
    };
    for (Cas k : {Cas{6, 8}, Cas{20, 16}, Cas{12, 12}}) {
        polices_.fonts.push_back(Font{"Arial", k.choisie});
        C().button("POLIC").user_click();
        EXPECT_EQ(reglages.TAILLE_POLICE_SERIGRAPHIE, k.tenue);
        EXPECT_EQ(C().button("POLIC").font().size, k.tenue);
    }
    EXPECT_EQ(C().button("POLIC").caption(), "Police sérigraphie\nArial");
    // Cancelled: the dialog reports it as an error, nothing changes.
    C().button("POLIC").user_click();
    EXPECT_EQ(reglages.TAILLE_POLICE_SERIGRAPHIE, 12);
    EXPECT_TRUE(C().dialog("DIAL").cancel_error);
}

// A mouse down on MATRIX asks for the main window's images exactly once.
TEST_F(Fontes, MatrixAsksTheMainWindowForItsImages) {
    int n = 0;
    ombrix::test::voisins_factices().sur_load_images = [&] { ++n; };
    C().button("MATRIX").user_mouse_down(1, 0, 0, 0);
    EXPECT_EQ(n, 1);
}

}  // namespace
