/*
 * Builds the pieces shared by the gear and rack dialogs and works on their saved settings and
 * preview. Fenetre makes a fixed window that holds a "Apercu" picture box. The box is 20 pixels
 * larger than the drawing area, so Apercu can draw that area at (10, 10) inside a two-pixel frame.
 * lire_reglages and ecrire_reglages go through one list of named members under kCleReglages on the
 * local machine root. Reading never creates the key, while writing does. borner and texte_mm clamp
 * and format the dialogs' numeric fields.
 */
#include "echange.hpp"

#include <charconv>
#include <cmath>

#include "dxfpath/chemin.hpp"
#include "mervelt/registre.hpp"
#include "mervelt/reglages.hpp"

namespace mervelt::dialogue {

using namespace suite::forms;

std::unique_ptr<Form> Fenetre(const char* nom, const char* titre, int largeur, int hauteur,
                              int apercuLargeur, int apercuHauteur) {
    auto f = std::make_unique<Form>(nom);
    f->set_scale_mode(ScaleMode::Pixels);
    f->set_caption(titre);
    f->border_style = 3;
    f->min_button = f->max_button = false;
    f->set_width(largeur * kTwipsPerPixel);
    f->set_height(hauteur * kTwipsPerPixel);

    PictureBox& apercu = f->add<PictureBox>("Apercu");
    apercu.border_style = 0;
    apercu.set_scale_mode(ScaleMode::Pixels);
    // The 20 extra pixels leave a 10-pixel margin on each side of the area that Apercu draws at
    // (10, 10). That margin holds the frame lines at offsets 8 and 9.
    apercu.move(0, 0, apercuLargeur + 20, apercuHauteur + 20);
    apercu.set_back_color(syscolor::ButtonFace);
    return f;
}

void lire_reglages(const std::vector<Reglage>& reglages) {
    CRegistre r;
    r.m_Racine = RacineRegistre::HKEY_LOCAL_MACHINE;
    // The key is opened without being created. When it is missing, every member keeps the value it
    // already had.
    if (!r.OuvrirCle(kCleReglages, false)) return;
    for (const Reglage& g : reglages) {
        // Each member is dispatched on the pointer type the variant holds. A float member goes
        // through the double reader and is narrowed back to float.
        if (auto* e = std::get_if<int32_t*>(&g.membre))
            **e = r.LireEntier(g.nom, **e);
        else if (auto* d = std::get_if<double*>(&g.membre))
            **d = r.LireReel(g.nom, **d);
        else {
            // Two alternatives have been ruled out, so this is the only one left.
            float* s = std::get<float*>(g.membre);
            *s = static_cast<float>(r.LireReel(g.nom, *s));
        }
    }
}

void ecrire_reglages(const std::vector<Reglage>& reglages) {
    CRegistre r;
    r.m_Racine = RacineRegistre::HKEY_LOCAL_MACHINE;
    // Opening with creation may need a save. If it fails, nothing in the list is written.
    if (!r.OuvrirCle(kCleReglages, true)) return;
    for (const Reglage& g : reglages) {
        if (auto* e = std::get_if<int32_t*>(&g.membre))
            r.EcrireEntier(g.nom, **e);
        else if (auto* d = std::get_if<double*>(&g.membre))
            r.EcrireReel(g.nom, **d);
        else
            r.EcrireReel(g.nom, *std::get<float*>(g.membre));
    }
}

double borner(double v, double bas, double haut) {
    // The test is negated so that NaN, for which every comparison is false, also gives bas. For
    // example, borner(NaN, 0, 5) gives 0 and borner(7, 0, 5) gives 5.
    if (!(v >= bas)) return bas;
    return v > haut ? haut : v;
}

int32_t borner_entier(int32_t v, int32_t bas, int32_t haut) {
    // For example, borner_entier(-3, 0, 10) gives 0 and borner_entier(12, 0, 10) gives 10.
    return v < bas ? bas : (v > haut ? haut : v);
}

std::string texte_mm(double v) {
    // The largest double in fixed notation with 2 decimals has about 313 characters, so 400 is
    // always enough. For example, 3.14159 becomes "3.14 mm".
    char tampon[400];
    return std::string(
               tampon,
               std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::fixed, 2).ptr) +
           " mm";
}

void Apercu(PictureBox& boite, const CChemin& contour, int largeur, int hauteur) {
    const Color blanc = rgb(255, 255, 255), noir = 0, gris = rgb(128, 128, 128),
                clair = rgb(192, 192, 192);
    boite.cls();
    boite.box(10, 10, 10 + largeur - 1, 10 + hauteur - 1, blanc, true);
    // Sunken double frame: dark on the top and left sides, light on the bottom and right.
    auto cadre = [&](int x, int y, int w, int h, Color hautGauche, Color basDroite) {
        boite.line(x, y, x + w - 1, y, hautGauche);
        boite.line(x, y, x, y + h - 1, hautGauche);
        boite.line(x, y + h - 1, x + w - 1, y + h - 1, basDroite);
        boite.line(x + w - 1, y, x + w - 1, y + h - 1, basDroite);
    };
    // The outer ring (grey over white) and the inner ring (black over light grey) together form a
    // two-pixel sunken border just outside the white area.
    cadre(8, 8, largeur + 4, hauteur + 4, gris, blanc);
    cadre(9, 9, largeur + 2, hauteur + 2, noir, clair);
    if (contour.Nombre < 1) return;
    // The bounding box is seeded from the first point, so the empty-outline check above must come
    // first.
    double xmin = contour.Points[0].X, xmax = xmin, ymin = contour.Points[0].Y, ymax = ymin;
    for (int32_t i = 0; i < contour.Nombre; ++i) {
        xmin = std::min(xmin, contour.Points[i].X);
        xmax = std::max(xmax, contour.Points[i].X);
        ymin = std::min(ymin, contour.Points[i].Y);
        ymax = std::max(ymax, contour.Points[i].Y);
    }
    const double cote = hauteur - 20, longueur = largeur - 20;
    // The scale is the smaller of the two ratios, so the outline fits both ways and keeps its
    // aspect. Example: a 200 x 100 area gives cote = 80 and longueur = 180. An outline 50 wide and
    // 20 high then gives min(4, 3.6) = 3.6. A flat outline gives a division by zero, and the
    // infinite ratio loses to the finite one.
    const double f = std::min(cote / (ymax - ymin), longueur / (xmax - xmin));
    // A single point, or coordinates that are not numbers, give nothing to scale.
    if (!std::isfinite(f)) return;
    double px = 0, py = 0;
    for (int32_t i = 0; i < contour.Nombre; ++i) {
        // Y is flipped because screen rows grow downward. With f = 3.6 and cote = 80, point (0, 0)
        // maps to (20, 100) and point (50, 20) maps to (200, 28).
        const double x = std::trunc(contour.Points[i].X * f + 20),
                     y = std::trunc(cote - contour.Points[i].Y * f + 20);
        // A skipped point leaves px and py unchanged, so the next kept point joins the last kept
        // one.
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
            continue;
        // A flag of 1 starts a new polyline and is only moved to, never joined. The first point is
        // never joined either.
        if (contour.Points[i].Premier != 1 && i > 0) boite.line(px, py, x, y, noir);
        px = x;
        py = y;
    }
}

}  // namespace mervelt::dialogue
