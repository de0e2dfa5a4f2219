// The palette editor: a chart of colours with a sample, three sliders and a preview for
// the free colours (buttons 0 to 6), the 32 palette colours for the element colours
// (buttons 7 to 12). The colour travels in COULEUR_EDITEE; the window has no cancel.
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/palette_editeur.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <QImage>

#include "ombrix/config_dialogue.hpp"
#include "ombrix/controles.hpp"
#include "ombrix/demandes_config.hpp"
#include "ombrix/disposition.hpp"
#include "ombrix/fenetres_reglages.hpp"
#include "ombrix/palette.hpp"
#include "suite/guard.hpp"
#include "suite/numbers.hpp"

namespace ombrix {

using namespace suite::forms;

namespace {

// The frame around the client area of the editor's window, in pixels.
constexpr int kCadreLargeur = 6, kCadreHauteur = 31;
// Width: 32 cells of 16 px give 512, plus two 30 px strips, for 572. Height: 32 cells of 16 px.
constexpr int kLargeurCarte = 572, kHauteurCarte = 512;

// The 32 colours of the palette layout, drawn by the window itself.
std::array<int32_t, 32> couleurs_palette() {
    // Index i is drawn at column i / 4 and row i % 4 in disposition_palette, so column 0 holds
    // colours 0 to 3.
    static const int16_t rvb[32][3] = {
        {0, 0, 0},       {0, 0, 128},   {0, 128, 0},     {0, 128, 128},   {128, 0, 0},
        {128, 0, 128},   {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255},
        {0, 255, 0},     {0, 255, 255}, {255, 0, 0},     {255, 0, 255},   {255, 255, 0},
        {255, 255, 255}, {255, 127, 0}, {255, 0, 127},   {127, 255, 0},   {0, 255, 127},
        {127, 0, 255},   {0, 127, 255}, {255, 127, 127}, {127, 255, 127}, {127, 127, 255},
        {0, 127, 127},   {127, 0, 127}, {127, 127, 0},   {196, 196, 0},   {196, 0, 196},
        {0, 196, 196},   {0, 0, 64}};
    std::array<int32_t, 32> c{};
    for (int i = 0; i < 32; ++i)
        c[std::size_t(i)] = RVB_BORNE(int16_t(rvb[i][0]), int16_t(rvb[i][1]), int16_t(rvb[i][2]));
    return c;
}

// First pixel row of each of the 16 cells of the two strips (the last runs to the bottom).
constexpr int kDebutBande[17] = {0,   31,  62,  94,  125, 157, 188, 220, 251,
                                 282, 314, 345, 377, 408, 440, 472, 512};

// The colour chart: 32 x 32 cells of hue by lightness, a strip of pure colours and a
// strip of greys.
QImage faire_carte() {
    static const int hi[32] = {8,   19,  32,  46,  62,  75,  92,  109, 123, 142, 157,
                               174, 191, 208, 221, 241, 254, 255, 254, 253, 252, 250,
                               248, 247, 245, 244, 243, 244, 243, 244, 246, 249};
    static const int lo[32] = {4,  6,   8,   10,  11,  11,  10,  9,   8,   6,  5,
                               4,  2,   1,   1,   0,   1,   13,  32,  46,  63, 81,
                               98, 113, 132, 147, 162, 179, 192, 208, 221, 235};
    static const int part[32][3] = {
        {253, 29, 0},  {253, 76, 0},  {253, 119, 0}, {253, 167, 0}, {253, 208, 0}, {250, 253, 0},
        {208, 253, 0}, {161, 253, 0}, {119, 253, 0}, {72, 253, 0},  {29, 253, 0},  {0, 253, 18},
        {0, 253, 59},  {0, 253, 107}, {0, 253, 148}, {0, 253, 196}, {0, 253, 237}, {0, 220, 253},
        {0, 179, 253}, {0, 130, 253}, {0, 89, 253},  {0, 41, 253},  {0, 0, 253},   {47, 0, 253},
        {89, 0, 253},  {136, 0, 253}, {178, 0, 253}, {226, 0, 253}, {253, 0, 237}, {253, 0, 190},
        {253, 0, 148}, {253, 0, 101}};
    static const int pures[16][3] = {
        {255, 0, 0},     {255, 0, 255},   {255, 255, 0},   {0, 255, 0},
        {0, 0, 255},     {0, 255, 255},   {255, 127, 0},   {255, 0, 127},
        {127, 255, 0},   {0, 255, 127},   {127, 0, 255},   {0, 127, 255},
        {255, 127, 127}, {127, 255, 127}, {127, 127, 255}, {255, 255, 255}};
    static const int gris[16] = {240, 231, 215, 198, 182, 166, 150, 134,
                                 118, 102, 86,  70,  54,  38,  22,  0};
    QImage img(kLargeurCarte, kHauteurCarte, QImage::Format_RGB32);
    for (int c = 0; c < 32; ++c)
        for (int r = 0; r < 32; ++r) {
            int v[3];
            // Integer arithmetic: a part of 253 gives hi[c] and a part of 0 gives lo[c]. Column c
            // picks the range and row r the mix, and each cell is 16 by 16 pixels.
            for (int k = 0; k < 3; ++k) v[k] = lo[c] + (hi[c] - lo[c]) * part[r][k] / 253;
            QRgb q = qRgb(v[0], v[1], v[2]);
            for (int y = 16 * r; y < 16 * r + 16; ++y)
                for (int x = 16 * c; x < 16 * c + 16; ++x) img.setPixel(x, y, q);
        }
    // Pure colours fill x 512 to 541 and greys x 542 to 571, one band per kDebutBande cell.
    for (int r = 0; r < 16; ++r)
        for (int y = kDebutBande[r]; y < kDebutBande[r + 1]; ++y) {
            for (int x = 512; x < 542; ++x)
                img.setPixel(x, y, qRgb(pures[r][0], pures[r][1], pures[r][2]));
            for (int x = 542; x < 572; ++x) img.setPixel(x, y, qRgb(gris[r], gris[r], gris[r]));
        }
    return img;
}

// Built on first use and kept for the program's life; every new editor form shares it.
const QImage& carte() {
    static const QImage img = faire_carte();
    return img;
}

Form& palet();

PictureBox& fond() { return palet().picture("fond"); }

// The settings dialog's colour buttons the editor was opened from.
int32_t bt_fond(controles::Source& c, int n) {
    return int32_t(controles::valeur(c, "config", "bt_fond", n));
}

// The sample's colours at activation, and which of them a live colour replaces, for the
// tags "0" to "6".
struct Echantillon {
    int fond, texte;
    bool remplace_fond, remplace_texte;
};
// The tag must be exactly one character from '0' to '6'. Anything else, including "10" or an empty
// tag, yields null, and then the sample is left alone.
const Echantillon* echantillon() {
    static const Echantillon table[7] = {
        {0, 1, true, false}, {0, 1, false, true}, {3, 2, false, true}, {3, 2, true, false},
        {4, 4, true, true},  {5, 6, true, false}, {5, 6, false, true}};
    const std::string& tag = palet().tag();
    if (tag.size() != 1 || tag[0] < '0' || tag[0] > '6') return nullptr;
    return &table[tag[0] - '0'];
}

// A live colour goes into the sample as the table says.
void dans_echantillon(int32_t v) {
    const Echantillon* e = echantillon();
    if (!e) return;
    Panel& pan = palet().panel("PAN", 1);
    if (e->remplace_fond) pan.set_back_color(Color(v));
    if (e->remplace_texte) pan.set_fore_color(Color(v));
}

void fermer() {
    suite::step([] { palet().unload(); });
}

void placer_tem(double l, double t, double w, double h) {
    Shape& tem = palet().shape("TEM");
    tem.move(l, t, w, h);
}

// The frame is subtracted from the twip size. The 32 colours are drawn 8 across and 4 down, cell
// size rounded to whole pixels: a 400 px client area gives 50 px columns.
void disposition_palette() {
    Form& f = palet();
    suite::step([&] { f.panel("PAN", 1).set_visible(false); });
    suite::step([&] {
        f.set_width(6400 - kCadreLargeur * kTwipsPerPixel);
        f.set_height(3200 - kCadreHauteur * kTwipsPerPixel);
    });
    suite::step([&] {
        PixelRect r = f.pixel_rect();
        PictureBox& d = fond();
        d.move(0, 0, r.w, r.h);
        const double cw = std::nearbyint(r.w / 8.0), ch = std::nearbyint(r.h / 4.0);
        const auto couleurs = couleurs_palette();
        for (int col = 0; col <= 7; ++col)
            for (int row = 0; row <= 3; ++row) {
                int i = 4 * col + row;
                d.box(col * cw, row * ch, (col + 1) * cw, (row + 1) * ch,
                      Color(couleurs[std::size_t(i)]), true);
            }
        d.refresh();
    });
}

void contour(PictureBox& d, double x1, double y1, double x2, double y2, Color c) {
    d.box(x1, y1, x2, y2, c, false);
}

// The edited colour is split into r, g and b. The chart cell nearest by summed channel difference
// gets the TEM marker; starting at 200 means a colour further than 199 from every cell leaves TEM
// where it was. Cells equal to one of the settings dialog's colours 0 to 4 are outlined in grey.
void disposition_carte(controles::Source& c) {
    Form& f = palet();
    suite::step([&] { f.panel("PAN", 1).set_visible(true); });
    suite::step([&] {
        f.set_width(8670 - kCadreLargeur * kTwipsPerPixel);
        f.set_height(9420 - kCadreHauteur * kTwipsPerPixel);
        fond().move(0, 0, kLargeurCarte, kHauteurCarte);
    });
    suite::step([&] {
        if (const Echantillon* e = echantillon()) {
            Panel& pan = f.panel("PAN", 1);
            pan.set_back_color(Color(bt_fond(c, e->fond)));
            pan.set_fore_color(Color(bt_fond(c, e->texte)));
        }
    });
    int16_t r = 0, g = 0, b = 0;
    RVB_DECOMPOSER(reglages.COULEUR_EDITEE, r, g, b);
    suite::step(palet_ops::SET_SL);
    PictureBox& d = fond();
    std::array<int32_t, 5> fonds{};
    for (int n = 0; n <= 4; ++n) suite::step([&] { fonds[std::size_t(n)] = bt_fond(c, n); });
    const Color gris = rgb(128, 128, 128);
    int meilleur = 200;
    // fonds was filled before this loop, whose c is a chart column and hides the Source parameter.
    for (int c = 0; c <= 31; ++c)
        for (int rg = 0; rg <= 31; ++rg) {
            suite::step([&] {
                int64_t v = d.point(16 * c + 10, 16 * rg + 10);
                if (v < 0) return;
                int16_t r2 = 0, g2 = 0, b2 = 0;
                RVB_DECOMPOSER(int32_t(v), r2, g2, b2);
                int dist = std::abs(r2 - r) + std::abs(g2 - g) + std::abs(b2 - b);
                if (dist < meilleur) {
                    meilleur = dist;
                    placer_tem(16 * c - 1, 16 * rg - 1, 18, 18);
                }
                for (int32_t regle : fonds)
                    if (int32_t(v) == regle)
                        contour(d, 16 * c, 16 * rg, 16 * c + 16, 16 * rg + 16, gris);
            });
        }
    // Strips are tested at their band's left plus 15. Only an exact match moves TEM there.
    // Outlines use the band's inverse colour so they show against it.
    for (int rg = 0; rg <= 15; ++rg) {
        const double y0 = 31.25 * rg, y1 = 31.25 * (rg + 1);
        for (double x : {512.0, 542.0}) {
            suite::step([&] {
                int64_t v = d.point(x + 15, y0 + 10);
                if (v < 0) return;
                if (int32_t(v) == reglages.COULEUR_EDITEE) placer_tem(x, y0, 30, 31.25);
                Color inverse =
                    rgb(255 - red_of(Color(v)), 255 - green_of(Color(v)), 255 - blue_of(Color(v)));
                for (int32_t regle : fonds)
                    if (int32_t(v) == regle) contour(d, x, y0, x + 30, y1, inverse);
            });
        }
    }
    d.refresh();
}

// The chart is cleared and the outline style set before either layout draws. Tags 7 to 12 give the
// 32-colour layout and any other value gives the chart.
void activer(controles::Source& c) {
    suite::step([] {
        PictureBox& d = fond();
        d.draw_style = 1;  // dashed outlines
        d.draw_width = 1;
        d.cls();
    });
    int k = 0;
    suite::step([&] { k = suite::to_int16(suite::val(palet().tag())); });
    if (k >= 7 && k <= 12)
        disposition_palette();
    else
        disposition_carte(c);
}

// A negative point is off the picture and is ignored. The left button picks the colour and closes
// the editor; other buttons pick it, move the sliders to it and keep the editor open.
void pointer(int16_t bouton, float x, float y) {
    int64_t v = fond().point(x, y);
    if (v < 0) return;
    demandes::couleur_editee(int32_t(v));
    if (bouton == button::Left)
        fermer();
    else
        suite::step(palet_ops::SET_SL);
}

// Hovering only previews in the sample; COULEUR_EDITEE is unchanged.
void survoler(float x, float y) {
    int64_t v = fond().point(x, y);
    if (v < 0) return;
    dans_echantillon(int32_t(v));
}

// 597 px tall: the 512 px chart plus the 85 px sample panel. The three sliders span 0 to 255, one
// per channel, and the preview starts black.
std::unique_ptr<Form> faire_palet() {
    auto f = std::make_unique<Form>("PALET");
    f->set_caption("Palette");
    f->set_scale_mode(ScaleMode::Pixels);
    f->border_style = 3;
    f->min_button = f->max_button = false;
    f->set_width(kLargeurCarte * kTwipsPerPixel);
    f->set_height(597 * kTwipsPerPixel);
    auto& d = f->add<PictureBox>("fond");
    d.set_scale_mode(ScaleMode::Pixels);
    d.border_style = 0;
    d.move(0, 0, kLargeurCarte, kHauteurCarte);
    d.set_picture(carte());
    auto& pan = f->add<Panel>("PAN", 1);
    pan.move(0, kHauteurCarte, kLargeurCarte, 85);
    Font police;
    police.name = "Times New Roman";
    police.bold = true;
    police.size = 15.75f;
    pan.set_font(police);
    pan.set_caption("Aperçu des couleurs choisies   Exemple   ABCD   1234.56    ");
    for (int i = 0; i <= 2; ++i) {
        auto& sl = pan.add<Slider>("SL", i);
        sl.move(8, 8 + 24 * i, 145, 17);
        sl.set_min(0);
        sl.set_max(255);
        sl.set_value(0);
    }
    auto& tem_rvb = pan.add<PictureBox>("TEM_RVB");
    tem_rvb.move(176, 8, 49, 65);
    tem_rvb.set_back_color(0);
    auto& tem = f->add<Shape>("TEM");
    tem.move(524, 508, 20, 20);
    tem.fill_style = 1;
    tem.border_color = rgb(0, 0, 0);
    tem.border_width = 2;

    Form& F = *f;
    d.on.mouse_down = [](int16_t b, int16_t, float x, float y) { pointer(b, x, y); };
    d.on.mouse_move = [](int16_t, int16_t, float x, float y) { survoler(x, y); };
    // Any slider's change repaints the preview from all three sliders.
    F.array("SL").on.change = [&F](int) {
        suite::step([&] {
            F.picture("TEM_RVB").set_back_color(rgb(
                F.slider("SL", 0).value(), F.slider("SL", 1).value(), F.slider("SL", 2).value()));
        });
    };
    F.array("SL").on.mouse_move = [](int, int16_t, int16_t, float, float) { palet_ops::PERSO(); };
    // Clicking the preview commits its colour and closes the editor.
    tem_rvb.on.mouse_down = [&F](int16_t, int16_t, float, float) {
        demandes::couleur_editee(int32_t(F.picture("TEM_RVB").back_color()));
        fermer();
    };
    tem_rvb.on.mouse_move = [](int16_t, int16_t, float, float) { palet_ops::PERSO(); };
    return f;
}

// The form is built by faire_palet when first asked for, so handlers capturing F refer to
// whichever form is current.
FormSlot<Form> g_palet(faire_palet);

Form& palet() { return g_palet.get(); }

}  // namespace

Form& PALET() { return palet(); }
bool palette_chargee() { return g_palet.loaded(); }

void palet_ops::SET_SL() {
    int16_t r = 0, g = 0, b = 0;
    RVB_DECOMPOSER(reglages.COULEUR_EDITEE, r, g, b);
    Form& f = palet();
    suite::step([&] { f.slider("SL", 0).set_value(r); });
    suite::step([&] { f.slider("SL", 1).set_value(g); });
    suite::step([&] { f.slider("SL", 2).set_value(b); });
}

void palet_ops::PERSO() {
    suite::step([] { dans_echantillon(int32_t(palet().picture("TEM_RVB").back_color())); });
}

// The tag is set before show_modal so activation reads the right button. Centring is clamped at 0:
// an owner at left 1000 and width 4000 with a palette 2000 wide gives left 2000. After the modal
// loop, the form is unloaded if fermer has not already done so.
void MONTRER_PALETTE(Rendu& r, fenetres::FormesReglages& formes, int16_t indice_bouton) {
    Form& f = palet();
    f.set_tag(std::to_string(indice_bouton));
    f.on.activate = [&formes] { activer(formes); };
    // Over the dialog it was opened from (the settings dialog), not at the screen's corner.
    suite::step([&] {
        Form& proprietaire = formes.config();
        if (!proprietaire.visible()) return CENTRER_SUR_PRES(r, f);
        f.set_left(std::max(0.0, proprietaire.left() + proprietaire.width() / 2 - f.width() / 2));
        f.set_top(std::max(0.0, proprietaire.top() + proprietaire.height() / 2 - f.height() / 2));
    });
    f.show_modal();
    if (g_palet.loaded()) g_palet->unload();
}

}  // namespace ombrix
