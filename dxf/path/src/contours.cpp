/*
 * Builds vector paths as parallel lists of points and one-byte point kinds, and turns text into
 * such paths through fontconfig and FreeType. Figures are opened with debuter_figure, extended by
 * lines and cubic Béziers, and closed by flagging their last point; Bornes measures the result,
 * curve bulges included. For text, a family name is resolved to a font file, one face per family
 * stays in a process-wide cache under its mutex, and each glyph's outline walk is recorded once in
 * font units. ajouter_chaine then replays those steps into the path, scaled, with Y flipped and
 * quadratic pieces raised to cubics.
 */
#include "dxfpath/contours.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include <suite/textfile.hpp>

void CheminGraphique::Vider() {
    Points.clear();
    Types.clear();
    DernierStatut = Ok;
}

void CheminGraphique::debuter_figure(float x, float y) {
    Points.push_back({x, y});
    Types.push_back(DEBUT);
}

void CheminGraphique::AjouterLigne(float x, float y) {
    Points.push_back({x, y});
    Types.push_back(LIGNE);
}

void CheminGraphique::AjouterBezier(float x1, float y1, float x2, float y2, float x3, float y3) {
    Points.push_back({x1, y1});
    Types.push_back(BEZIER);
    Points.push_back({x2, y2});
    Types.push_back(BEZIER);
    Points.push_back({x3, y3});
    Types.push_back(BEZIER);
}

void CheminGraphique::fermer_figure() {
    // Only the last point is flagged. A path that is empty, or whose figure is still just its
    // start point, is left as it is.
    if (!Types.empty() && Types.back() != DEBUT) Types.back() |= FERMETURE;
}

int32_t CheminGraphique::nombre_points() const {
    // On a size mismatch the status is recorded, but the shorter count is still returned, so
    // callers indexing both vectors stay inside each; counts past INT32_MAX are clamped.
    if (Points.size() != Types.size()) DernierStatut = ParametreInvalide;
    const size_t n = std::min(Points.size(), Types.size());
    return n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
}

// Only Points move; Types are untouched, so Bézier control points are carried along with their
// ends.
void CheminGraphique::Transformer(float a, float b, float c, float d, float e, float f) {
    const Affinite m{a, b, c, d, e, f};
    for (Sommet& p : Points) m.Appliquer(p);
}

Affinite Affinite::Rotation(float degres) {
    // Degrees become radians in double before the float cosine and sine; 90 degrees gives about
    // {0, 1, -1, 0, 0, 0}.
    const double r = static_cast<double>(degres) * 3.141592653589793 / 180.0;
    const float co = static_cast<float>(std::cos(r)), si = static_cast<float>(std::sin(r));
    return {co, si, -si, co, 0, 0};
}

void CheminGraphique::tourner(float degres) {
    const Affinite m = Affinite::Rotation(degres);
    Transformer(m.a, m.b, m.c, m.d, m.e, m.f);
}

namespace {

// Extremes of one coordinate of a cubic piece, added to [mini, maxi].
void etendre_cubique(double p0, double p1, double p2, double p3, double& mini, double& maxi) {
    // Only roots strictly inside (0, 1) are evaluated; the piece's end points reach the bounds as
    // ordinary points in Bornes. A NaN t fails the test and is skipped.
    auto inclure = [&](double t) {
        if (!(t > 0.0 && t < 1.0)) return;
        const double u = 1.0 - t;
        const double v = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
        mini = std::min(mini, v);
        maxi = std::max(maxi, v);
    };
    // Derivative / 3: a t^2 + b t + c.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    // With a near zero the derivative is linear and has its one root at -c/b. For coordinates 0,
    // 1, 1, 0: a = 0, b = -2, c = 1, so t = 0.5 and the value 0.75 widens the range. If b is near
    // zero too, the slope is constant and there is no interior extreme.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) inclure(-c / b);
        return;
    }
    const double delta = b * b - 4 * a * c;
    // A negative discriminant means the coordinate is monotone over the piece. Otherwise both
    // roots are tried, and inclure drops any that fall outside (0, 1).
    if (delta < 0) return;
    const double r = std::sqrt(delta);
    inclure((-b + r) / (2 * a));
    inclure((-b - r) / (2 * a));
}

}  // namespace

// A BEZIER point at i starts a piece whose start is the point before it and whose second control
// and end are the next two. Control points themselves never enter the box; only the curve's
// extremes and its end do. A BEZIER at index 0, or one without two points after it, is measured as
// a plain point.
bool CheminGraphique::Bornes(float& x, float& y, float& largeur, float& hauteur) const {
    const int32_t n = nombre_points();
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    auto point = [&](const Sommet& p) {
        minX = std::min(minX, static_cast<double>(p.X));
        maxX = std::max(maxX, static_cast<double>(p.X));
        minY = std::min(minY, static_cast<double>(p.Y));
        maxY = std::max(maxY, static_cast<double>(p.Y));
    };
    for (int32_t i = 0; i < n; ++i) {
        // Only the low three bits are taken as the point's kind.
        const uint8_t type = Types[i] & 0x07;
        if (type == BEZIER && i > 0 && i + 2 < n) {
            const Sommet& p0 = Points[i - 1];
            const Sommet &p1 = Points[i], &p2 = Points[i + 1], &p3 = Points[i + 2];
            etendre_cubique(p0.X, p1.X, p2.X, p3.X, minX, maxX);
            etendre_cubique(p0.Y, p1.Y, p2.Y, p3.Y, minY, maxY);
            point(p3);
            i += 2;
        } else {
            point(Points[i]);
        }
    }
    // With no point seen, minX is still HUGE_VAL and so exceeds maxX; the empty path yields zeros
    // and false.
    if (minX > maxX) {
        x = y = largeur = hauteur = 0;
        return false;
    }
    x = static_cast<float>(minX);
    y = static_cast<float>(minY);
    largeur = static_cast<float>(maxX - minX);
    hauteur = static_cast<float>(maxY - minY);
    return true;
}

// The text is first decoded as strict UTF-8. Truncated sequences, stray continuation bytes,
// overlong forms, surrogates and values past U+10FFFF all reject the whole text.
std::u32string points_code_texte(std::string_view texte) {
    std::u32string resultat;
    auto utf8 = [&](std::string_view s) -> bool {
        resultat.clear();
        size_t i = 0;
        while (i < s.size()) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            int longueur;
            char32_t cp;
            if (c < 0x80) {
                longueur = 1;
                cp = c;
            } else if ((c & 0xE0) == 0xC0) {
                longueur = 2;
                cp = c & 0x1F;
            } else if ((c & 0xF0) == 0xE0) {
                longueur = 3;
                cp = c & 0x0F;
            } else if ((c & 0xF8) == 0xF0) {
                longueur = 4;
                cp = c & 0x07;
            } else {
                return false;
            }
            if (i + longueur > s.size()) return false;
            for (int k = 1; k < longueur; ++k) {
                const unsigned char d = static_cast<unsigned char>(s[i + k]);
                if ((d & 0xC0) != 0x80) return false;
                cp = (cp << 6) | (d & 0x3F);
            }
            // Smallest value each length may carry. For example, C0 80 decodes to 0 with length 2,
            // which is below 0x80, so it is rejected as overlong.
            static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (cp < minimum[longueur] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            resultat.push_back(cp);
            i += longueur;
        }
        return true;
    };
    // Text that is not valid UTF-8 is reread as cp1252, converted to UTF-8 first.
    if (!utf8(texte)) utf8(suite::cp1252_to_utf8(texte));
    return resultat;
}

namespace {

// One step of a glyph's outline walk as FreeType gives it, in font units.
struct PasContour {
    enum Genre : uint8_t { Deplacer, Ligne, Conique, Cubique } Quoi;
    // Deplacer and Ligne use P[0]; Conique holds its control, then its end; Cubique holds both
    // controls, then its end.
    FT_Vector P[3];  // the step's points in FreeType's argument order
};

// A glyph as loaded once: its outline walk and its advance. Texts repeat the
// same few characters thousands of times; loading each from the font file again
// was most of a text's conversion.
struct GlypheCharge {
    // Inconnu means not tried yet, Refuse means the load failed, and Pret means loaded.
    enum Etat : uint8_t { Inconnu, Refuse, Pret } Etat = Inconnu;
    bool Contour = false;  // an outline glyph (others only advance the pen)
    FT_Pos Avance = 0;
    std::vector<PasContour> Pas;
};

struct Police {
    FT_Face Face = nullptr;
    double Ascendante = 0;              // font units, top of the line box to the baseline
    std::vector<GlypheCharge> Glyphes;  // by glyph index
};

// Process-wide font cache: FreeType library and one face per family name.
class Polices {
public:
    // Built once on first use; its destructor frees every cached face and then the library.
    static Polices& Instance() {
        static Polices instance;
        return instance;
    }
    // Charger and glyphe_charge change the cache without locking it themselves, so callers hold
    // this lock around them.
    std::mutex Verrou;

    // The cache entry is created before any attempt, so a family that fails keeps a null Face and
    // returns nullptr later without asking fontconfig again. Faces that are not scalable, or that
    // have zero units per em, are refused, since ajouter_chaine divides by units_per_EM.
    Police* Charger(const std::string& famille) {
        auto it = Cache.find(famille);
        if (it != Cache.end()) return it->second.Face ? &it->second : nullptr;
        Police& police = Cache[famille];
        if (!Bibliotheque) return nullptr;
        const std::string fichier = fichier_police(famille.c_str());
        if (fichier.empty()) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(Bibliotheque, fichier.c_str(), 0, &face) != 0) return nullptr;
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        police.Face = face;
        police.Ascendante = face->ascender;
        return &police;
    }

private:
    // If FreeType fails to start, Bibliotheque stays null and every Charger of a new family
    // returns nullptr.
    Polices() {
        if (FT_Init_FreeType(&Bibliotheque) != 0) Bibliotheque = nullptr;
    }
    ~Polices() {
        for (auto& [nom, police] : Cache)
            if (police.Face) FT_Done_Face(police.Face);
        if (Bibliotheque) FT_Done_FreeType(Bibliotheque);
    }
    FT_Library Bibliotheque = nullptr;
    std::map<std::string, Police> Cache;
};

// Receives FreeType's outline walk and writes figures into the path, with
// quadratic pieces raised to cubic ones.
struct Decomposition {
    CheminGraphique* Chemin;
    // Font units grow upward, so Y is subtracted. With s = 0.01 and an origin of (100, 50), the
    // font point (200, 700) lands at (102, 43).
    double Echelle, OrigineX, OrigineY;  // path = (origin.x + s fx, origin.y - s fy)
    double CourantX = 0, CourantY = 0;   // font units
    double DebutX = 0, DebutY = 0;
    bool Ouverte = false;

    float X(double fx) const { return static_cast<float>(OrigineX + Echelle * fx); }
    float Y(double fy) const { return static_cast<float>(OrigineY - Echelle * fy); }
    // A final line landing exactly on the start point, both passed through the same float
    // conversion, is dropped so that the closing flag supplies that edge. The flag is then set on
    // the point before it.
    void Fermer() {
        if (!Ouverte) return;
        // A last line back onto the start is the figure's own closing edge.
        if (Chemin->Types.size() >= 2 && (Chemin->Types.back() & 0x07) == CheminGraphique::LIGNE &&
            Chemin->Points.back().X == X(DebutX) && Chemin->Points.back().Y == Y(DebutY)) {
            Chemin->Points.pop_back();
            Chemin->Types.pop_back();
        }
        Chemin->fermer_figure();
        Ouverte = false;
    }
};

// Records the outline walk of a glyph being loaded.
int NoterDeplacer(const FT_Vector* p, void* u) {
    // The user pointer is the GlypheCharge being loaded. Returning 0 lets FreeType continue the
    // walk.
    static_cast<GlypheCharge*>(u)->Pas.push_back({PasContour::Deplacer, {*p, {}, {}}});
    return 0;
}
int NoterLigne(const FT_Vector* p, void* u) {
    static_cast<GlypheCharge*>(u)->Pas.push_back({PasContour::Ligne, {*p, {}, {}}});
    return 0;
}
int NoterConique(const FT_Vector* c, const FT_Vector* p, void* u) {
    static_cast<GlypheCharge*>(u)->Pas.push_back({PasContour::Conique, {*c, *p, {}}});
    return 0;
}
int NoterCubique(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* p, void* u) {
    static_cast<GlypheCharge*>(u)->Pas.push_back({PasContour::Cubique, {*c1, *c2, *p}});
    return 0;
}

// The glyph's outline walk and advance, loaded from the font on first use.
const GlypheCharge& glyphe_charge(Police& police, FT_UInt index) {
    // The caller holds Polices::Verrou. The table is sized once, to num_glyphs (at least 1), and
    // never resized, so references to its records stay valid after the lock is released.
    FT_Face face = police.Face;
    if (police.Glyphes.empty())
        police.Glyphes.resize(static_cast<size_t>(std::max<FT_Long>(face->num_glyphs, 1)));
    // Shared record returned for indices past the table.
    static const GlypheCharge refuse = [] {
        GlypheCharge g;
        g.Etat = GlypheCharge::Refuse;
        return g;
    }();
    if (index >= police.Glyphes.size()) return refuse;
    GlypheCharge& g = police.Glyphes[index];
    if (g.Etat != GlypheCharge::Inconnu) return g;
    // The glyph is marked refused before loading, so a failed load is not retried.
    g.Etat = GlypheCharge::Refuse;
    // NO_SCALE keeps font units, so one record serves every text size.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return g;
    g.Etat = GlypheCharge::Pret;
    g.Avance = face->glyph->advance.x;
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        g.Contour = true;
        FT_Outline_Funcs fonctions{};
        fonctions.move_to = NoterDeplacer;
        fonctions.line_to = NoterLigne;
        fonctions.conic_to = NoterConique;
        fonctions.cubic_to = NoterCubique;
        // FreeType calls the Noter functions with &g as user data, each appending one step. The
        // list is trimmed afterwards because it is kept as long as the cache.
        FT_Outline_Decompose(&face->glyph->outline, &fonctions, &g);
        g.Pas.shrink_to_fit();
    }
    return g;
}

// Any figure still open is closed before the new one starts. The start point is kept for Fermer's
// comparison.
int deplacer_vers(const FT_Vector* p, void* u) {
    auto* d = static_cast<Decomposition*>(u);
    d->Fermer();
    d->Chemin->debuter_figure(d->X(p->x), d->Y(p->y));
    d->CourantX = d->DebutX = p->x;
    d->CourantY = d->DebutY = p->y;
    d->Ouverte = true;
    return 0;
}

int ligne_vers(const FT_Vector* p, void* u) {
    auto* d = static_cast<Decomposition*>(u);
    d->Chemin->AjouterLigne(d->X(p->x), d->Y(p->y));
    d->CourantX = p->x;
    d->CourantY = p->y;
    return 0;
}

// A quadratic is raised to a cubic by placing each cubic control two thirds of the way from its
// end toward the quadratic control. The current point is kept because FreeType passes only the
// control and the end. With current (0, 0), control (300, 0) and end (300, 300), the controls are
// (200, 0) and (300, 100).
int conique_vers(const FT_Vector* c, const FT_Vector* p, void* u) {
    auto* d = static_cast<Decomposition*>(u);
    const double c1x = d->CourantX + 2.0 / 3.0 * (c->x - d->CourantX);
    const double c1y = d->CourantY + 2.0 / 3.0 * (c->y - d->CourantY);
    const double c2x = p->x + 2.0 / 3.0 * (c->x - p->x);
    const double c2y = p->y + 2.0 / 3.0 * (c->y - p->y);
    d->Chemin->AjouterBezier(d->X(c1x), d->Y(c1y), d->X(c2x), d->Y(c2y), d->X(p->x), d->Y(p->y));
    d->CourantX = p->x;
    d->CourantY = p->y;
    return 0;
}

int cubique_vers(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* p, void* u) {
    auto* d = static_cast<Decomposition*>(u);
    d->Chemin->AjouterBezier(d->X(c1->x), d->Y(c1->y), d->X(c2->x), d->Y(c2->y), d->X(p->x),
                             d->Y(p->y));
    d->CourantX = p->x;
    d->CourantY = p->y;
    return 0;
}

}  // namespace

// Fontconfig calls here are serialized by their own mutex, and FcInit runs once. A null family is
// looked up as an empty string, asking for regular, roman, scalable faces. After substitution,
// FcFontMatch returns its best match, which may be another family; an empty string means no file
// was found.
std::string fichier_police(const char* famille) {
    static std::mutex verrou;
    std::lock_guard<std::mutex> garde(verrou);
    static const bool initialise = [] {
        if (!FcInit()) return false;
        std::atexit(FcFini);  // give fontconfig's configuration back when the process ends
        return true;
    }();
    if (!initialise) return {};
    FcPattern* motif = FcPatternCreate();
    if (!motif) return {};
    FcPatternAddString(motif, FC_FAMILY, reinterpret_cast<const FcChar8*>(famille ? famille : ""));
    FcPatternAddInteger(motif, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(motif, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(motif, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, motif, FcMatchPattern);
    FcDefaultSubstitute(motif);
    FcResult resultat;
    FcPattern* trouve = FcFontMatch(nullptr, motif, &resultat);
    std::string fichier;
    if (trouve) {
        FcChar8* chemin = nullptr;
        if (FcPatternGetString(trouve, FC_FILE, 0, &chemin) == FcResultMatch && chemin)
            fichier = reinterpret_cast<const char*>(chemin);
        FcPatternDestroy(trouve);
    }
    FcPatternDestroy(motif);
    return fichier;
}

// There are two phases: the glyph records are gathered under the cache lock, then laid out without
// it. The pointer list is thread_local, so it is reused between calls on the same thread.
// Characters the font lacks get glyph index 0, which is drawn like any other.
bool CheminGraphique::ajouter_chaine(std::u32string_view texte, const char* famille, float tailleEm,
                                     float x, float y, double* avance) {
    // The font and its glyphs are looked up under the lock; a glyph once loaded
    // never changes, so the outlines are laid out after it is released.
    thread_local std::vector<const GlypheCharge*> glyphes;
    glyphes.clear();
    const Police* police;
    {
        Polices& polices = Polices::Instance();
        std::lock_guard<std::mutex> garde(polices.Verrou);
        Police* chargee = polices.Charger(famille ? famille : "");
        if (!chargee) {
            DernierStatut = PoliceIntrouvable;
            return false;
        }
        for (char32_t c : texte)
            glyphes.push_back(&glyphe_charge(*chargee, FT_Get_Char_Index(chargee->Face, c)));
        police = chargee;
    }
    const FT_Face face = police->Face;
    Decomposition d;
    d.Chemin = this;
    // Echelle is the em size over the units per em. With tailleEm 10, 1000 units and an ascender
    // of 800, one unit is 0.01 and the baseline lies 8 below y.
    d.Echelle = static_cast<double>(tailleEm) / face->units_per_EM;
    d.OrigineY = y + d.Echelle * police->Ascendante;
    double plume = x;  // pen position along the baseline
    for (const GlypheCharge* glyphe : glyphes) {
        const GlypheCharge& g = *glyphe;
        // A refused glyph adds neither outline nor advance. A glyph without an outline still moves
        // the pen.
        if (g.Etat != GlypheCharge::Pret) continue;
        if (g.Contour) {
            d.OrigineX = plume;
            // Resetting Ouverte means the glyph's first Deplacer closes nothing of the previous
            // glyph. The Fermer after the loop closes its last figure.
            d.Ouverte = false;
            for (const PasContour& pas : g.Pas) {
                switch (pas.Quoi) {
                    case PasContour::Deplacer: deplacer_vers(&pas.P[0], &d); break;
                    case PasContour::Ligne: ligne_vers(&pas.P[0], &d); break;
                    case PasContour::Conique: conique_vers(&pas.P[0], &pas.P[1], &d); break;
                    case PasContour::Cubique:
                        cubique_vers(&pas.P[0], &pas.P[1], &pas.P[2], &d);
                        break;
                }
            }
            d.Fermer();
        }
        plume += d.Echelle * static_cast<double>(g.Avance);
    }
    // This is the absolute pen position after the last glyph, x plus the scaled advances, not a
    // width.
    if (avance) *avance = plume;
    return true;
}
