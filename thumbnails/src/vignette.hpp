// VakorViewer's thumbnail object, its point list, its file helpers and the time
// budget of an extraction, which each object keeps for itself.
#pragma once
#include <QImage>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "vakorviewer/shell.hpp"

namespace vakor {

// ---------------------------------------------------------------- point list

struct PointVignette {
    float X = 0, Y = 0, Z = 0;
    uint32_t Premier = 0;  // non-zero: the pen is lifted before this point
    int32_t Rang = 1;
    int32_t Couleur = 1;
};

// The extent of points; a point with a coordinate that is no finite number is left out.
struct Etendue {
    float minX = 1e8f, minY = 1e8f, minZ = 1e8f;
    float maxX = -1e8f, maxY = -1e8f, maxZ = -1e8f;
    void Ajouter(const PointVignette& p) {
        if (!(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z))) return;
        minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
        minZ = std::min(minZ, p.Z), maxZ = std::max(maxZ, p.Z);
    }
};

class CCheminVignette {
public:
    static constexpr int32_t Bloc = 4096;

    CCheminVignette() = default;
    virtual ~CCheminVignette();
    CCheminVignette(const CCheminVignette&) = delete;
    CCheminVignette& operator=(const CCheminVignette&) = delete;

    // Throws std::bad_alloc when the list cannot grow (32-bit counts or memory).
    void Ajouter(const PointVignette& p) {
        if ((Nombre >= Capacite || Nombre >= Limite) && !Agrandir(p)) return;
        Points[Nombre++] = p;
    }
    void Ajouter(float x, float y, float z, bool premier) {
        Ajouter(PointVignette{x, y, z, premier ? 1u : 0u, 1, 1});
    }
    void Reserver(int32_t n);
    void Vider();

    PointVignette* Points = nullptr;
    int32_t Nombre = 0;
    int32_t Capacite = 0;

    // Points beyond `Limite` are not kept, only their extent: the picture, framed on the
    // whole model, shows the part kept, and memory stays bounded whatever the file holds.
    int32_t Limite = INT32_MAX;
    int64_t Ecartes = 0;
    Etendue EtendueEcartes;

    // Points given to Ajouter since the list was made, kept or not, emptyings included: the
    // work of the readers that filled it.
    int64_t Ajoutes() const { return AjoutesAvant + Nombre + Ecartes; }

private:
    bool Agrandir(const PointVignette& p);
    void Changer(int64_t reel);
    // Capacite moves by blocks of 4096 as it always did; the block underneath grows
    // geometrically so that appending millions of points stays linear.
    int32_t CapaciteBloc = 0;
    int64_t AjoutesAvant = 0;  // points given before the last emptying
};

// The points a thumbnail keeps: a multiple of 3 (whole triangles), 150 MB at most.
inline constexpr int32_t kPointsMax = 3 << 21;

// Where the path renderer (DrawPaths) draws each point of a list whose extent, with the points
// it left out, is `e`, in a picture of W x H pixels: its pixel and grey level. A reader may leave
// out a point that falls on the pixel, at the level, of the drawn point before it: the picture
// stays the same.
class Trame {
public:
    Trame(const Etendue& e, int W, int H);
    // False for a point the renderer does not draw (it lifts the pen there).
    bool placer(const PointVignette& p, int& x, int& y, int& niveau) const;
    bool Plan = true;  // all points at one height: every level is 0

private:
    Etendue E;
    float S = 0;
    int DecalageX = 3, DecalageY = 3, H = 0;
};

// ---------------------------------------------------------------- whole files

// A whole file as one run of bytes, followed by zero bytes: `Donnees[Taille]` is 0. Only the
// stretches near what a reader looks at are read (preparer); the others read as zeros.
struct FichierCharge {
    char* Donnees = nullptr;
    int64_t Taille = 0;
    void* Base = nullptr;  // the reserved space: the file, then a page of zeros
    size_t Longueur = 0;
    int Fd = -1;
    std::vector<uint64_t> Lus;  // the stretches read, a bit each
    bool Tronque = false;       // the file was found shorter than at its opening
    char* Libere = nullptr;     // the stretches before it were given back
};

// Files beyond this size are refused: counts and offsets of the formats are 32-bit.
inline constexpr int64_t kTailleMaxFichier = INT32_MAX - 1;

// Null when the file is no regular file, cannot be opened, is empty or too large.
FichierCharge* LoadFile(const std::string& chemin);
void FreeFile(FichierCharge* f);
// Reads the bytes [p, p + n) of the file where they are not read yet.
void preparer(FichierCharge* f, const char* p, int64_t n);
// Reads `n` bytes from `position` of the file `fd` into `d`: false when they are not all there
// (a file shortened by another program meanwhile) or cannot be read.
bool lire_octets(int fd, char* d, int64_t n, int64_t position);
// A file is read and given back by whole stretches of this size.
inline constexpr int64_t kTrancheFichier = int64_t(1) << 18;
// What is read ahead of the place a reader reported last: more than any reader looks ahead
// of it.
inline constexpr int64_t kLectureAvance = int64_t(2) << 20;
// False once the file was found shorter than at its opening: what was gone reads as zeros,
// and a read that met them is a failed read.
bool fichier_intact(const FichierCharge* f);
// Gives back the memory of the stretches before `p` (a reader that has moved on).
void liberer_avant(FichierCharge* f, const char* p);

// The longest token the text readers take: a number, or the blanks before it.
inline constexpr int64_t kLongueurJeton = 4096;

// The lenient decimal parse of the text readers; `virgule`: a comma is a decimal point.
float ParseDecimal(const char* texte, bool virgule = false);

// The suite's scrambled 12-character field at `texte` (leading blanks skipped, the
// field ends at a line end); nullopt when it does not decode.
std::optional<float> decoder_nombre(const char* texte);

// ---------------------------------------------------------------- time budget

inline constexpr int64_t kBudgetMs = 2000;
// Work and points that the walk of a drawing may spend in a thumbnail (dxfTravail): the work
// from a base, more with every byte of the drawing's file, up to a ceiling; the points up to a
// ceiling of their own, which every legitimate drawing a file manager shows fits (30,000
// inserted parts give 12.8 million at the thumbnail's millimetre). Both end a drawing's
// conversion and picture within about a second of processor time on this machine class, half
// the time budget, so that a drawing gives the same picture on every run, beside other work.
inline constexpr int64_t kTravailVignette = 500'000'000;
inline constexpr int64_t kTravailVignetteMax = 500'000'000;
inline constexpr int64_t kPointsVignetteMax = 14'000'000;
// Milliseconds of processor time the thread has spent: the budget counts the extraction's own
// work, the same whatever else the machine runs.
int64_t Tick();
// Milliseconds of the monotonic clock, which costs no call to the system; and whether Tick is
// the thread's own processor time (not a test's clock).
int64_t Mur();
bool horloge_du_fil();
// Tests put a clock of their own in its place (null: the thread's processor time again), so that
// the budget runs out at a known point of the work.
void remplacer_horloge(int64_t (*horloge)());

// The work of one extraction, counted in units that each cost no more than about a nanosecond
// of this machine class's processor, even under load: each reader and renderer charges what it
// reads, keeps and draws, at the cost of its costliest legitimate content, and stops where the
// work runs out. The picture of
// a file that cannot be drawn whole in time therefore ends at the same point on every run,
// whatever the machine's load. kTravailExtraction leaves room within the time budget for
// starting, shrinking the picture and writing it; the time budget stays behind the work, for a
// machine much slower than this one.
inline constexpr int64_t kTravailExtraction = 1'500'000'000;
// What each kind of work costs, in those units: the cost on this machine class of the
// costliest legitimate content of that kind (bench/thumbnails_bench.cpp measures each).
struct Couts {
    static constexpr int64_t Point = 12;        // a point given to a point list (kept or not)
    static constexpr int64_t OctetTexte = 5;    // a byte of a file a reader goes through
    static constexpr int64_t OctetLigne = 7;    // ... a short line at a time
    static constexpr int64_t OctetPas = 10;     // ... a byte at a time
    static constexpr int64_t OctetBinaire = 1;  // a byte of records, or of fixed fields
    static constexpr int64_t Segment = 50;      // a segment of a binary engraving read
    static constexpr int64_t Trace = 35;        // a point of a path drawn
    static constexpr int64_t Ligne = 40;        // a line of a path drawn
    static constexpr int64_t TracePixel = 3;    // a pixel along it
    static constexpr int64_t Triangle = 60;     // a triangle filled
    static constexpr int64_t Colonne = 8;       // a column of a triangle's samples
    static constexpr int64_t Echantillon = 7;   // a sample of a triangle
    static constexpr int64_t Borne = 6;         // a triangle's corners in the model's extent
};

// The time and work budget of one extraction, from the moment it began: each object keeps its
// own, so that extractions running side by side in one host do not share a deadline.
struct BudgetExtraction {
    int64_t Debut = 0;    // Tick() when the extraction began
    int64_t Travail = 0;  // work charged by the readers and renderers
    int64_t TravailMax = kTravailExtraction;
    // The point list the readers fill: its points are charged as they are given.
    const CCheminVignette* Points = nullptr;

    void commencer() {
        Debut = Tick();
        Travail = 0;
        PointsAvant = Points ? Points->Ajoutes() : 0;
    }
    void depenser(int64_t n) { Travail += n; }
    // The work spent since the extraction began.
    int64_t travail() const {
        return Travail + (Points ? (Points->Ajoutes() - PointsAvant) * Couts::Point : 0);
    }
    // The work left (negative once it ran out): the same point of the work on every run.
    int64_t reste() const { return TravailMax - travail(); }
    int64_t ecoule() const { return Tick() - Debut; }
    bool epuise() const { return reste() < 0 || temps_epuise(); }
    // Only the time: a machine much slower than this one.
    bool temps_epuise() const {
        // The thread's processor time goes no faster than the monotonic clock: it is read (a
        // call to the system) only once that clock says the budget may be spent.
        const bool reel = horloge_du_fil();
        if (reel && Debut == DebutVu && Mur() < Revoir) return false;
        const int64_t e = ecoule();
        if (e > kBudgetMs) return true;
        if (reel) {
            DebutVu = Debut;
            Revoir = Mur() + (kBudgetMs - e);
        }
        return false;
    }

private:
    int64_t PointsAvant = 0;
    mutable int64_t DebutVu = -1;  // the start Revoir was reckoned from
    mutable int64_t Revoir = 0;    // monotonic time before which the budget cannot be spent
};

// ---------------------------------------------------------------- triangles drawn in place

// True when the text holds the word "vertex" in any letter case (the ASCII form of STL).
bool contient_vertex(const char* d, int64_t taille);
// The first place of that word in [d, d + taille), or null.
const char* chercher_vertex(const char* d, int64_t taille);

// Triangles of a file (binary STL, C3D, ASCII STL) read a slice at a time, first for the
// bounds, then for the fill, with no point list. `Lire(debut, n, r)` reads up to n triangles
// from triangle `debut` on (0 starts a pass again; each call goes on where the last ended):
// it gives their count, their records at `r`, `Pas` bytes apart, 0 at the end, and -1 when
// they cannot be read. `Sommets` gives a triangle's corners (x0 y0 z0 x1 ... z2) from its
// record; false when it has none (it is then left out).
class SourceTriangles {
public:
    virtual ~SourceTriangles() = default;
    virtual int64_t Lire(int64_t debut, int64_t n, const char*& r) = 0;
    virtual bool Sommets(const char* r, float (&c)[9]) const {
        std::memcpy(c, r + Decalage, 36);
        return true;
    }
    int64_t Nombre = 0;  // when known beforehand
    int64_t Pas = 0;
    int64_t Decalage = 0;  // the first corner's place in a record
    int64_t Tranche = 1;
    // Points read after the last whole triangle (known once a pass has ended): part of the
    // extent, never drawn.
    const char* Reste = nullptr;
    int64_t NombreReste = 0;
};

// A line of the painter's one-pixel pen (no antialiasing, square ends) between two points inside
// a W x H picture of 32-bit pixels, set pixel by pixel as the painter sets them: the painter's own
// way costs several times more a pixel.
void tracer_ligne(uchar* pixels, qsizetype parLigne, int W, int H, QPoint a, QPoint b,
                  QRgb couleur);

// The triangles of `source` drawn into a W x H picture as DrawTriangles draws the same
// triangles from the point list. `lu` is false when the bounds could not be taken (budget
// spent or records unreadable: a failed read, no picture).
std::optional<QImage> dessiner_triangles(SourceTriangles& source, int W, int H, bool& lu,
                                         BudgetExtraction& budget);

// ---------------------------------------------------------------- the object

class CVakorViewerExt final : public suite::com::Object<IPersistFile, IExtractImage2> {
public:
    // A Linux path of up to 4095 bytes and its terminator.
    static constexpr int32_t kLongueurChemin = 4096;
    // Thumbnails larger than this are refused (the picture is drawn at twice the size).
    static constexpr int32_t kTailleMax = 2048;

    CVakorViewerExt();

    // IPersist / IPersistFile
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT Load(const char16_t* file_name, uint32_t mode) override;
    HRESULT Save(const char16_t* file_name, bool remember) override;
    HRESULT SaveCompleted(const char16_t* file_name) override;
    HRESULT GetCurFile(char16_t** file_name) override;
    // IExtractImage / IExtractImage2
    HRESULT GetLocation(char16_t* path, uint32_t path_length, uint32_t* priority, const SIZE* size,
                        uint32_t colour_depth, uint32_t* flags) override;
    HRESULT Extract(HBITMAP* bitmap) override;
    HRESULT GetDateStamp(FILETIME* date) override;

    // Readers: each empties the point list first.
    bool ReadDxf(const std::string& chemin);
    bool ReadGrv(const std::string& chemin, bool brouille, bool enteteCourt);
    bool ReadIlo(const std::string& chemin);
    bool ReadClp(const std::string& chemin);
    bool ReadTur(const std::string& chemin);
    bool ReadVc3(const std::string& chemin);
    bool ReadC3d(const std::string& chemin);
    bool ReadStl(const std::string& chemin);
    bool ReadPlt(const std::string& chemin);
    bool ReadProfile(const std::string& chemin);
    bool ReadUpa(const std::string& chemin, bool& texte);

    // A binary STL drawn straight from the file, read a slice at a time, with no point
    // list: the large models a file manager meets draw within the budget. Lecteur: the
    // file is for ReadStl and DrawTriangles (ASCII, or too short to tell); Vide: a binary
    // model with no triangle (a white picture); Echec: a failed read or no picture.
    enum class ResultatStl { Lecteur, Vide, Echec, Dessin };
    ResultatStl dessiner_stl(const std::string& chemin, std::optional<QImage>& dib);
    // An ASCII STL (dessiner_stl gave Lecteur) and a C3D file drawn straight from the file in
    // the same way, read twice; false when the file is not of the kind (no C3D version of the
    // table), or the budget ran out before the bounds were known.
    bool dessiner_stl_ascii(const std::string& chemin, std::optional<QImage>& dib);
    bool dessiner_c3d(const std::string& chemin, std::optional<QImage>& dib);

    // Renderers: a picture of twice TailleDemandee, or nothing.
    std::optional<QImage> DrawPaths(bool plat);
    std::optional<QImage> DrawTriangles();

    std::string Chemin() const;  // CheminFichier as the file name's bytes

    SIZE TailleDemandee;
    char16_t CheminFichier[kLongueurChemin] = {};
    CCheminVignette PointsVignette;
    BudgetExtraction Budget;  // set by Extract; the readers and renderers stop when it is spent

protected:
    void* find_interface(const IID& iid) override;
};

}  // namespace vakor
