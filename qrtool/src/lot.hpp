// Mosaik's batch mode and what it shares with the window, with no window toolkit: the
// encoder library, the code picture as 24-bit bitmaps, the batch itself. A batch is
// started by other programs, often many times in a row: it loads nothing it does not use.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mosaik {

constexpr const char* kBibliothequeEncodeur = "libmosaikqr.so";
// The window (and the clipboard's keeper), which load the window toolkit.
constexpr const char* kBibliothequeFenetre = "libmosaik_fenetre.so";
constexpr int kCote = 200;  // the code picture, in pixels

// The program's own parts (encoder library, decoder, window library) in the program folder
// F, or beside the program when F is a folder chosen elsewhere (SUITE_PROGRAM_DIR) that
// holds only the suite's data.
std::filesystem::path piece(const std::filesystem::path& dossier,
                            const std::filesystem::path& relatif);

// The encoder library, loaded once from the program folder: writes the code picture of a
// text to a bitmap file.
class Encodeur {
public:
    enum class Codage { Fait, TropLong, Echec };
    explicit Encodeur(std::filesystem::path dossier) : dossier_(std::move(dossier)) {}
    ~Encodeur();
    Encodeur(const Encodeur&) = delete;
    Encodeur& operator=(const Encodeur&) = delete;
    // Echec when the library cannot be loaded.
    Codage encoder(const std::string& texte, const std::filesystem::path& bmp);

private:
    std::filesystem::path dossier_;
    void* bibliotheque_ = nullptr;
    int (*fonction_)(const char*, const char*) = nullptr;
};

// A picture of 8-bit red, green, blue pixels, top row first.
struct Image {
    int largeur = 0, hauteur = 0;
    std::vector<uint8_t> rgb;
    bool noir(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(largeur) + std::size_t(x)) * 3;
        return rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
    }
};

// An uncompressed 24- or 32-bit Windows bitmap; nullopt for anything else or a bitmap cut
// short.
std::optional<Image> lire_bmp(std::string_view octets);
// The 24-bit bottom-up bitmap of a picture (96 dpi).
std::string ecrire_bmp(const Image& image);

// The code picture the batch hands over: kCote pixels square, black where the encoder's
// picture (laid at the top left) is black, white elsewhere.
Image image_du_code(const Image& encodee);

// Batch mode: encodes `texte` (bytes as given), writes the picture to QR-CODE.BMP in the
// user's place, checks that it reads back as `texte` in one run of the decoder, hands its
// bitmap to `copier` (the clipboard), then writes QR-CODE.OK. Returns false, and leaves
// neither file, when no picture was made or when it does not read back. Failures go to
// the standard error stream.
bool lot(const std::string& texte, const std::function<void(const std::string& bmp)>& copier);

// The program's batch mode: the arguments joined by spaces are the text; the picture is
// left in the clipboard as well where there is a display. Ends the process.
[[noreturn]] void lot_en_ligne(int argc, char** argv);

}  // namespace mosaik
