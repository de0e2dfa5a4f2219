// TrueType text outlined into closed polylines through the glyph-outline layer.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cctype>
#include <cmath>
#include <mutex>

#include "dxfpath/contours.hpp"
#include "mervelt/importateur.hpp"

namespace {

bool meme_nom(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

// Whether `famille` names a font of the system (or one that the font configuration
// treats as the same, such as Arial met by Liberation Sans): an unknown family must
// give no outline rather than the configuration's last-resort font.
bool police_connue(const std::string& famille) {
    if (famille.empty()) return false;
    const std::string fichier = fichier_police(famille.c_str());
    if (fichier.empty()) return false;
    if (fichier != fichier_police("\x01\x02 famille absente")) return true;
    // The fallback font itself is known by its own names.
    int nombre = 0;
    FcPattern* motif =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(fichier.c_str()), 0, nullptr, &nombre);
    if (!motif) return false;
    bool connue = false;
    FcChar8* nom = nullptr;
    for (int k = 0; !connue && FcPatternGetString(motif, FC_FAMILY, k, &nom) == FcResultMatch; ++k)
        connue = nom && meme_nom(famille, reinterpret_cast<const char*>(nom));
    FcPatternDestroy(motif);
    return connue;
}

// Styles of the text method, as the host gives them.
constexpr int32_t kGras = 1, kItalique = 2, kSouligne = 4, kBarre = 8;

// The face fontconfig picks for a family at the style's weight and slant, with the
// emboldening and slant it asks for when the family has no such face.
struct FaceStylee {
    std::string fichier;
    int index = 0;
    bool enGras = false;
    FcMatrix matrice{1, 0, 0, 1};
};

FaceStylee choisir_face(const std::string& famille, int32_t style) {
    FaceStylee face;
    FcPattern* motif = FcPatternCreate();
    if (!motif) return face;
    FcPatternAddString(motif, FC_FAMILY, reinterpret_cast<const FcChar8*>(famille.c_str()));
    FcPatternAddInteger(motif, FC_WEIGHT, style & kGras ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(motif, FC_SLANT, style & kItalique ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(motif, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, motif, FcMatchPattern);
    FcDefaultSubstitute(motif);
    FcResult resultat;
    if (FcPattern* trouve = FcFontMatch(nullptr, motif, &resultat)) {
        FcChar8* chemin = nullptr;
        if (FcPatternGetString(trouve, FC_FILE, 0, &chemin) == FcResultMatch && chemin)
            face.fichier = reinterpret_cast<const char*>(chemin);
        FcPatternGetInteger(trouve, FC_INDEX, 0, &face.index);
        FcBool gras = FcFalse;
        if (FcPatternGetBool(trouve, FC_EMBOLDEN, 0, &gras) == FcResultMatch)
            face.enGras = gras == FcTrue;
        FcMatrix* m = nullptr;
        if (FcPatternGetMatrix(trouve, FC_MATRIX, 0, &m) == FcResultMatch && m) face.matrice = *m;
        FcPatternDestroy(trouve);
    }
    FcPatternDestroy(motif);
    return face;
}

// FreeType's outline walk into figures of the path, quadratic pieces raised to cubic.
struct Decomposition {
    CheminGraphique* Chemin;
    double Echelle, OrigineX, OrigineY;  // path = (origin.x + s fx, origin.y - s fy)
    double CourantX = 0, CourantY = 0;   // font units
    bool Ouverte = false;
    float X(double fx) const { return static_cast<float>(OrigineX + Echelle * fx); }
    float Y(double fy) const { return static_cast<float>(OrigineY - Echelle * fy); }
    void Fermer() {
        if (Ouverte) Chemin->fermer_figure();
        Ouverte = false;
    }
    void Aller(double x, double y) {
        CourantX = x;
        CourantY = y;
    }
};

int deplacer_vers(const FT_Vector* p, void* u) {
    auto* d = static_cast<Decomposition*>(u);
    d->Fermer();
    d->Chemin->debuter_figure(d->X(p->x), d->Y(p->y));
    d->Aller(p->x, p->y);
    d->Ouverte = true;
    return 0;
}
int ligne_vers(const FT_Vector* p, void* u) {
    auto* d = static_cast<Decomposition*>(u);
    d->Chemin->AjouterLigne(d->X(p->x), d->Y(p->y));
    d->Aller(p->x, p->y);
    return 0;
}
int conique_vers(const FT_Vector* c, const FT_Vector* p, void* u) {
    auto* d = static_cast<Decomposition*>(u);
    const double c1x = d->CourantX + 2.0 / 3.0 * (c->x - d->CourantX),
                 c1y = d->CourantY + 2.0 / 3.0 * (c->y - d->CourantY);
    const double c2x = p->x + 2.0 / 3.0 * (c->x - p->x), c2y = p->y + 2.0 / 3.0 * (c->y - p->y);
    d->Chemin->AjouterBezier(d->X(c1x), d->Y(c1y), d->X(c2x), d->Y(c2y), d->X(p->x), d->Y(p->y));
    d->Aller(p->x, p->y);
    return 0;
}
int cubique_vers(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* p, void* u) {
    auto* d = static_cast<Decomposition*>(u);
    d->Chemin->AjouterBezier(d->X(c1->x), d->Y(c1->y), d->X(c2->x), d->Y(c2->y), d->X(p->x),
                             d->Y(p->y));
    d->Aller(p->x, p->y);
    return 0;
}

// A bar across the whole line, from `bas` to `haut` above the baseline (font units).
void Barre(Decomposition& d, double longueur, double bas, double haut) {
    if (!(haut > bas) || !(longueur > 0)) return;
    CheminGraphique& c = *d.Chemin;
    c.debuter_figure(static_cast<float>(d.OrigineX), d.Y(bas));
    c.AjouterLigne(static_cast<float>(d.OrigineX + longueur), d.Y(bas));
    c.AjouterLigne(static_cast<float>(d.OrigineX + longueur), d.Y(haut));
    c.AjouterLigne(static_cast<float>(d.OrigineX), d.Y(haut));
    c.fermer_figure();
}

// The text in the face of its style, laid out as the regular outline is (em size
// `taille`, the top of the line box at 0, Y down), with the font's own underline and
// strikeout bars. False when no face could be loaded.
bool ajouter_chaine_stylee(CheminGraphique& chemin, std::u32string_view texte,
                           const std::string& famille, int32_t style, float taille) {
    static std::mutex verrou;  // one FreeType library for the process, used by one call at a time
    std::lock_guard<std::mutex> garde(verrou);
    static FT_Library bibliotheque = [] {
        FT_Library b = nullptr;
        return FT_Init_FreeType(&b) == 0 ? b : nullptr;
    }();
    if (!bibliotheque) return false;
    const FaceStylee choix = choisir_face(famille, style);
    FT_Face face = nullptr;
    if (choix.fichier.empty() ||
        FT_New_Face(bibliotheque, choix.fichier.c_str(), choix.index, &face) != 0)
        return false;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return false;
    }
    Decomposition d{&chemin, double(taille) / face->units_per_EM, 0, 0};
    d.OrigineY = d.Echelle * face->ascender;
    FT_Outline_Funcs fonctions{};
    fonctions.move_to = deplacer_vers;
    fonctions.line_to = ligne_vers;
    fonctions.conic_to = conique_vers;
    fonctions.cubic_to = cubique_vers;
    FT_Matrix inclinaison{FT_Fixed(choix.matrice.xx * 65536), FT_Fixed(choix.matrice.xy * 65536),
                          FT_Fixed(choix.matrice.yx * 65536), FT_Fixed(choix.matrice.yy * 65536)};
    const bool incliner = inclinaison.xx != 65536 || inclinaison.xy != 0 || inclinaison.yx != 0 ||
                          inclinaison.yy != 65536;
    double plume = 0;  // along the baseline, path units
    for (char32_t c : texte) {
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c),
                          FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            continue;
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline& contour = face->glyph->outline;
            if (choix.enGras)
                FT_Outline_EmboldenXY(&contour, face->units_per_EM / 24, face->units_per_EM / 24);
            if (incliner) FT_Outline_Transform(&contour, &inclinaison);
            d.OrigineX = plume;
            d.Ouverte = false;
            FT_Outline_Decompose(&contour, &fonctions, &d);
            d.Fermer();
        }
        plume += d.Echelle * static_cast<double>(face->glyph->advance.x);
    }
    d.OrigineX = 0;
    if (style & kSouligne) {
        const double epaisseur = std::max<double>(face->underline_thickness, 1);
        Barre(d, plume, face->underline_position - epaisseur / 2,
              face->underline_position + epaisseur / 2);
    }
    if (style & kBarre) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0)
            Barre(d, plume, os2->yStrikeoutPosition - os2->yStrikeoutSize, os2->yStrikeoutPosition);
    }
    FT_Done_Face(face);
    return true;
}

}  // namespace

int32_t Importateur::VectoriserTexte(float Precision, const std::string& Texte,
                                     const std::string& Police, int32_t Style, float Taille) {
    m_Limite = PointsMax;
    const float h = std::fabs(Taille);
    const bool redresser = !(Taille < 0);
    m_Segments.Vider();
    m_ContourExterieur = true;
    // No size, or no number at all, lays out nothing.
    if (!(h > 0) || !std::isfinite(h) || Texte.empty() || !police_connue(Police))
        return m_Segments.Nombre;

    CheminGraphique chemin;
    const bool style = (Style & (kGras | kItalique | kSouligne | kBarre)) != 0;
    if (style ? !ajouter_chaine_stylee(chemin, points_code_texte(Texte), Police, Style, h)
              : !chemin.ajouter_chaine(points_code_texte(Texte), Police.c_str(), h, 0, 0))
        return m_Segments.Nombre;

    const int32_t n = chemin.nombre_points();
    bool ouverte = false;
    CheminGraphique::Sommet premier, courant;
    for (int32_t i = 0; i < n; ++i) {
        const CheminGraphique::Sommet p = chemin.Points[i];
        const uint8_t type = chemin.Types[i] & 0xCF;
        switch (type) {
            case CheminGraphique::DEBUT:
                if (ouverte && i > 0) AjouterPointContour(0, premier.X, premier.Y);
                AjouterPointContour(1, p.X, p.Y);
                premier = courant = p;
                ouverte = true;
                break;
            case CheminGraphique::LIGNE:
                AjouterPointContour(0, p.X, p.Y);
                courant = p;
                break;
            case CheminGraphique::LIGNE | CheminGraphique::FERMETURE:
                AjouterPointContour(0, p.X, p.Y);
                courant = p;
                if (ouverte) {
                    AjouterPointContour(0, premier.X, premier.Y);
                    courant = premier;
                }
                ouverte = false;
                break;
            case CheminGraphique::BEZIER:
            case CheminGraphique::BEZIER | CheminGraphique::FERMETURE: {
                if (i + 2 >= n) {  // a piece cut short ends the walk
                    i = n;
                    break;
                }
                const CheminGraphique::Sommet q = chemin.Points[i + 1], r = chemin.Points[i + 2];
                AjouterCourbeBezier(p.X, p.Y, q.X, q.Y, r.X, r.Y, Precision, courant.X, courant.Y);
                courant = r;
                // The closing flag sits on the piece's last point.
                const bool ferme =
                    ((chemin.Types[i] | chemin.Types[i + 2]) & CheminGraphique::FERMETURE) != 0;
                i += 2;
                if (ferme) {
                    if (ouverte) {
                        AjouterPointContour(0, premier.X, premier.Y);
                        courant = premier;
                    }
                    ouverte = false;
                }
                break;
            }
            default: break;
        }
    }
    if (ouverte && n >= 2) AjouterPointContour(0, premier.X, premier.Y);

    // Upright and to size: the lowest point goes to 0, the top of the em box to h.
    float maxY = -999999.0f;
    for (int32_t i = 0; i < m_Segments.Nombre; ++i) {
        const float y = static_cast<float>(m_Segments.Points[i].Y);
        if (y > maxY) maxY = y;
    }
    // Glyphs lying wholly above the line box would divide by zero or turn the text over.
    const float k = maxY > 0 ? h / maxY : 1.0f;
    for (int32_t i = 0; i < m_Segments.Nombre; ++i) {
        PointChemin& p = m_Segments.Points[i];
        if (redresser) p.Y = maxY - p.Y;
        p.X = p.X * k;
        p.Y = p.Y * k;
    }
    // A size so large that the outlines leave single precision on their way lays out
    // nothing, as a size that is no number does: no point of an import is infinite.
    for (int32_t i = 0; i < m_Segments.Nombre; ++i)
        if (!std::isfinite(m_Segments.Points[i].X) || !std::isfinite(m_Segments.Points[i].Y)) {
            m_Segments.Vider();
            return m_Segments.Nombre;
        }
    Simplifier(Precision);
    return m_Segments.Nombre;
}
