// VakorViewer's thumbnail object, its point list, its file helpers and the time
// budget shared by every object of the process.
#pragma once
#include <QImage>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "vakorviewer/shell.hpp"

namespace vakor {

// ---------------------------------------------------------------- point list

struct PointVignette {
    float X = 0, Y = 0, Z = 0;
    uint32_t Premier = 0;  // non-zero: the pen is lifted before this point
    int32_t Rang = 1;
    int32_t Couleur = 1;
};

class CCheminVignette {
public:
    static constexpr int32_t Bloc = 4096;

    CCheminVignette() = default;
    virtual ~CCheminVignette();
    CCheminVignette(const CCheminVignette&) = delete;
    CCheminVignette& operator=(const CCheminVignette&) = delete;

    // Throws std::bad_alloc when the list cannot grow (32-bit counts or memory).
    void Ajouter(const PointVignette& p);
    void Ajouter(float x, float y, float z, bool premier) {
        Ajouter(PointVignette{x, y, z, premier ? 1u : 0u, 1, 1});
    }
    void Reserver(int32_t n);
    void Vider();

    PointVignette* Points = nullptr;
    int32_t Nombre = 0;
    int32_t Capacite = 0;

private:
    void Agrandir();
    void Changer(int64_t reel);
    // Capacite moves by blocks of 4096 as it always did; the block underneath grows
    // geometrically so that appending millions of points stays linear.
    int32_t CapaciteBloc = 0;
};

// ---------------------------------------------------------------- whole-file reads

// A whole file in one heap block, followed by a terminating zero byte.
struct FichierCharge {
    char* Donnees = nullptr;
    char* Curseur = nullptr;
    int64_t Taille = 0;
    int64_t Reste = 0;
};

// Files beyond this size are refused: counts and offsets of the formats are 32-bit.
inline constexpr int64_t kTailleMaxFichier = INT32_MAX - 1;

// Null when the file cannot be opened, is empty, too large or cannot be read.
FichierCharge* LoadFile(const std::string& chemin);
void FreeFile(FichierCharge* f);

// The lenient decimal parse of the text readers; `fin` (optional) receives the end
// of the token.
float ParseDecimal(const char* texte, const char** fin = nullptr);

// The suite's scrambled 12-character field at `texte` (leading blanks skipped, the
// field ends at a line end); nullopt when it does not decode.
std::optional<float> decoder_nombre(const char* texte);

// ---------------------------------------------------------------- time budget

inline constexpr int64_t kBudgetMs = 2000;
int64_t Tick();  // milliseconds of a monotonic clock
extern std::atomic<int64_t> DebutExtraction;
inline bool budget_epuise() {
    return Tick() - DebutExtraction.load(std::memory_order_relaxed) > kBudgetMs;
}

// ---------------------------------------------------------------- binary STL drawn in place

// True when the text holds the word "vertex" in any letter case (the ASCII form of STL).
bool contient_vertex(const char* d, int64_t taille);

// Binary STL records read a slice at a time, first for the bounds, then for the fill.
// `Lire(debut, n)` (n at most `Tranche`) gives the address of record `debut`, the next n - 1
// following `Pas` bytes apart (a normal, then three vertices), or null when they cannot be read.
class TranchesStl {
public:
    virtual ~TranchesStl() = default;
    virtual const char* Lire(int64_t debut, int64_t n) = 0;
    int64_t Nombre = 0;
    int64_t Pas = 0;
    int64_t Tranche = 1;
};

// The triangles of `tranches` drawn into a W x H picture as DrawTriangles draws the same
// triangles from the point list. `lu` is false when the bounds could not be taken (budget
// spent or records unreadable: a failed read, no picture).
std::optional<QImage> dessiner_triangles_stl(TranchesStl& tranches, int W, int H, bool& lu);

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
    // file is for ReadStl and DrawTriangles (ASCII, no triangle, or not readable).
    enum class ResultatStl { Lecteur, Echec, Dessin };
    ResultatStl dessiner_stl(const std::string& chemin, std::optional<QImage>& dib);

    // Renderers: a picture of twice TailleDemandee, or nothing.
    std::optional<QImage> DrawPaths(bool plat);
    std::optional<QImage> DrawTriangles();

    std::string Chemin() const;  // CheminFichier as the file name's bytes

    SIZE TailleDemandee;
    char16_t CheminFichier[kLongueurChemin] = {};
    CCheminVignette PointsVignette;

protected:
    void* find_interface(const IID& iid) override;
};

}  // namespace vakor
