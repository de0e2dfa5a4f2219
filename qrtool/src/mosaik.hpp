// Mosaik's window: makes QR-code pictures from a text or a path and reads codes back
// from pictures, by hand or in batch mode.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lot.hpp"
#include "suite/forms/form.hpp"
#include "suite/host.hpp"

class QImage;

namespace mosaik {

class Mosaik;

constexpr const char* kTitre = "Mosaik MAKER V1.20";
constexpr const char* kPasDeCode = "Pas de QR-code trouvé...";

// What the window needs from the desktop: the clipboard and the printer. The program
// uses Qt's; tests may replace them.
struct Bureau {
    std::function<void(const QImage&)> copier_image;
    std::function<std::optional<QImage>()> image_presse_papier;  // nullopt: no picture there
    // Prints the picture at 2 inches across, 0 down; false when it could not be printed.
    std::function<bool(const QImage&)> imprimer;
};
Bureau bureau_qt();

// The program as it runs: its window or, with arguments, its batch mode. `main` and the
// tests start it here; `pret` (when given) runs once the window is shown, before the
// event loop. Returns the exit status.
int programme(int argc, char** argv, const std::function<void(Mosaik&)>& pret = {});

class Mosaik {
public:
    // The program folder F (suite::program_dir()) holds the encoder library and the
    // decoder (else they are taken beside the program); the files Mosaik writes go to the
    // user's place (suite::user_path()).
    explicit Mosaik(Bureau bureau);
    ~Mosaik();

    suite::forms::Form& form() { return *form_; }
    suite::forms::TextBox& CHEMIN();
    suite::forms::PictureBox& IMA_QR();
    suite::forms::PictureBox& QRsav();

    // What the encoder made of a text.
    using Codage = Encodeur::Codage;

    void EFFACER();
    // Encodes CHEMIN's text into IMA_QR (left as it was when no code was made).
    Codage CREER_QR();
    // Makes the code picture into QRsav; false (both pictures cleared, the reason told)
    // when no code was made.
    bool DESS_QR();
    void LIRE_QR(const std::string& chemin);
    bool EXISTE(const std::string& chemin) const;
    void KILLER(const std::string& chemin) const;

    // The seven commands, by the member index of `action`.
    void commande(int index);

    const std::filesystem::path& dossier() const { return dossier_; }
    // Decoder program; by default ZBAR/zbarimg in F.
    std::filesystem::path decodeur;

private:
    void construire();
    void vider_images();
    void signaler(const std::string& texte, suite::MsgIcon icone);

    std::filesystem::path dossier_;
    Bureau bureau_;
    std::unique_ptr<suite::forms::Form> form_;
    Encodeur encodeur_;
};

}  // namespace mosaik
