#pragma once
// Mervelt's imports from sources other than DXF: TrueType text, Windows metafiles,
// SVG files and raster images (outline and centre-line tracing). They fill the
// control's current segments; the control object owns the lists and forwards its
// automation methods here.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QMimeData>

#include "dxfpath/chemin.hpp"

class CheminGraphique;
class MagasinReglages;

// Length estimate of a cubic piece: the root of the sum of the squared steps between
// 100 samples (t = 0, 0.01, ..., 0.99), in single precision.
float LongueurBezier(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                     float y3);

// Metafile record callback: `type` is 0x10000 | the record's function, `donnees` its
// parameter block of `taille` bytes (16-bit little-endian values). Rectangles and
// polygons go into `chemin`; some drawing records show a message. Always true.
bool EnumererEnregistrementWmf(uint32_t type, uint32_t drapeaux, uint32_t taille,
                               const uint8_t* donnees, CheminGraphique& chemin);

// Thins the selected cells (1) of a centre-line grid in place; cell (x, r) is at x * h + r.
void Amincir(uint8_t* grille, int32_t w, int32_t h);

// What the tracing selects of an image (shared by both tracings and the dialog's preview).
struct SelectionPixels {
    bool contraste = true;
    bool gris = false;
    int32_t min = 0, max = 1000;
    int32_t nombreCouleurs = 0;    // entries of `palette` used, at most 16
    uint8_t palette[16 * 3] = {};  // red, green, blue
    uint8_t selection[16] = {};    // 1: that palette colour is traced
    int32_t facteurR = 1000, facteurV = 1000, facteurB = 1000;  // thousandths

    // Index of the palette colour nearest to (r, g, b): a later colour wins only when
    // strictly nearer. -1 with no palette.
    int32_t plus_proche(int64_t r, int64_t g, int64_t b) const;
    // Whether the pixel (bytes R, G, B) is traced.
    bool selectionne(uint8_t R, uint8_t G, uint8_t B) const;
};

class Importateur {
public:
    // Pictures larger than this many pixels are refused by both tracings as a memory shortage.
    static constexpr int64_t PixelsMax = 100'000'000;
    // Outline tracing refuses, with a message, a picture whose outlines would cost potrace
    // more than this much work (about nanoseconds of one core, counted from the outlines'
    // paths, points, staircases and the shapes side by side; see trace_travail.cpp): well over
    // twice the 20 seconds that the longest pictures potrace is given in practice take.
    static constexpr int64_t TravailMax = 50'000'000'000;
    // Outline tracing hands potrace pieces of about this many outline edges, cut along
    // blank rows and columns, rather than a picture of many separate shapes whole.
    static constexpr int64_t MorceauBords = 100'000;
    // One import appends at most this many points; the rest of a hostile file is dropped (the
    // SVG import says so).
    static constexpr int32_t PointsMax = 20'000'000;

    Importateur(CChemin& segments, bool& contourExterieur);

    // Automation methods; each returns the count of the current segments afterwards.
    int32_t VectoriserTexte(float Precision, const std::string& Texte, const std::string& Police,
                            int32_t Style, float Taille);
    int32_t LireWmf(const std::string& NomDeFichier, float Precision);
    int32_t LireSvg(const std::string& NomFichier, float Precision);
    // The same on a document's bytes, already read.
    int32_t LireSvgDonnees(const QByteArray& contenu);
    int32_t VectoriserImage(float RV, float RF, float X);
    int32_t VectoriserPressePapiers(float RV, float RF, float X);

    // Point appending shared by the text outlines and the tracing.
    void AjouterPointContour(uint8_t premier, float x, float y);
    void AjouterCourbeBezier(float x1, float y1, float x2, float y2, float x3, float y3, float pas,
                             float x0, float y0);
    // One SVG path: a start point then cubic pieces of three points, as x, y pairs.
    void AjouterCheminSvg(const float* points, int32_t nombre, bool ferme, float tolerance,
                          int32_t couleur);
    void AplatirBezierSvg(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                          float y4, float tolerance, int32_t niveau, int32_t couleur);

    // Tracings; the image is consumed. largeur and hauteur are the result's size in
    // millimetres; X (centre-line tracing) is unused beyond the call.
    void TracerContours(QImage image, int32_t largeur, int32_t hauteur,
                        const SelectionPixels& selection, float RV, float RF);
    void TracerFibreNeutre(QImage image, int32_t X, int32_t largeur, int32_t hauteur,
                           const SelectionPixels& selection, float RF);

    // --- what the control's surroundings supply ------------------------------------------
    // The clipboard's picture (nullopt when it holds none). By default Qt's clipboard when
    // a GUI application runs.
    std::function<std::optional<QImage>()> PressePapiers;
    // Settings store of the vectorisation dialog; null: the process-wide in-memory store.
    MagasinReglages* Reglages = nullptr;
    // Folder of the host program, where it leaves "quelmar_import.bmp"; empty: the
    // program folder.
    std::filesystem::path DossierHote;
    // Second place looked at when the host's folder holds no picture.
    std::filesystem::path ImageSecours;

    // The tracings' last step: keeps the points at least RF apart, and every polyline's
    // first and last point.
    void espacer(float RF);

private:
    // False, with the message that says why, for a picture of w x h pixels that the
    // tracings refuse: more pixels than PixelsMax, or a result of no width or no height.
    static bool taille_tracable(int64_t w, int64_t h, int32_t largeur, int32_t hauteur);
    void Ajouter(double x, double y, double z, uint8_t premier, int32_t rang, int32_t couleur);
    void echelonner(float fx, float fy);
    void Simplifier(double tolerance);

    CChemin& m_Segments;
    bool& m_ContourExterieur;
    int32_t m_Limite = PointsMax;  // points this import may still append
    bool m_PointsLaisses = false;  // some were not, past the limit
};

// Outside files are read only when they are regular files: a FIFO would block the read and
// a device such as /dev/zero never ends. The file's bytes, at most `maximum` of them;
// nullopt for anything else (missing, not a regular file, larger, unreadable).
std::optional<QByteArray> lire_fichier(const std::string& nom, qint64 maximum);
// A picture file decoded; a null image when it cannot be read as one.
QImage lire_image(const std::string& nom);
// The size a picture file announces, read from its header alone; an empty size when it
// cannot tell.
QSize taille_image(const std::string& nom);
// True for an uncompressed BMP shorter than the rows its header announces (`entete`: its
// first 54 bytes, `taille`: its whole size): it is refused rather than decoded.
bool bmp_tronque(const QByteArray& entete, qint64 taille);
// The picture a clipboard's data hold (nullopt when none); a null image for a bitmap that
// holds fewer rows than it announces.
std::optional<QImage> image_des_donnees(const QMimeData& donnees);

// Truncates toward zero into 32 bits; NaN and values out of range give 0 (as the
// tracing sizes must never become undefined).
int32_t tronquer(double v);
