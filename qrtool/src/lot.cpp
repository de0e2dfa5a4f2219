#include "lot.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "decodeur.hpp"
#include "presse_papier.hpp"
#include "suite/paths.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;

namespace mosaik {

fs::path piece(const fs::path& dossier, const fs::path& relatif) {
    std::error_code ec;
    if (fs::exists(dossier / relatif, ec)) return dossier / relatif;
    const fs::path programme = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::exists(programme.parent_path() / relatif, ec))
        return programme.parent_path() / relatif;
    return dossier / relatif;
}

Encodeur::~Encodeur() {
    if (bibliotheque_) dlclose(bibliotheque_);
}

Encodeur::Codage Encodeur::encoder(const std::string& texte, const fs::path& bmp) {
    if (!fonction_) {
        if (!bibliotheque_)
            bibliotheque_ = dlopen(piece(dossier_, kBibliothequeEncodeur).c_str(), RTLD_NOW);
        if (bibliotheque_)
            fonction_ = reinterpret_cast<int (*)(const char*, const char*)>(
                dlsym(bibliotheque_, "QR_ENCODE_BMP"));
    }
    if (!fonction_) return Codage::Echec;
    const int n = fonction_(texte.c_str(), bmp.c_str());
    return n == 1 ? Codage::Fait : n < 0 ? Codage::TropLong : Codage::Echec;
}

namespace {

uint32_t lire32(std::string_view o, std::size_t i) {
    return uint32_t(uint8_t(o[i])) | uint32_t(uint8_t(o[i + 1])) << 8 |
           uint32_t(uint8_t(o[i + 2])) << 16 | uint32_t(uint8_t(o[i + 3])) << 24;
}
uint16_t lire16(std::string_view o, std::size_t i) {
    return uint16_t(uint8_t(o[i]) | uint8_t(o[i + 1]) << 8);
}
void ecrire32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}
void ecrire16(std::string& b, uint16_t v) {
    b += char(v & 0xFF);
    b += char(v >> 8);
}

}  // namespace

std::optional<Image> lire_bmp(std::string_view o) {
    if (o.size() < 54 || o[0] != 'B' || o[1] != 'M') return std::nullopt;
    const uint32_t donnees = lire32(o, 10);
    const uint32_t entete = lire32(o, 14);
    const auto largeur = int32_t(lire32(o, 18));
    const auto hauteur = int32_t(lire32(o, 22));
    const uint16_t bits = lire16(o, 28);
    const uint32_t compression = lire32(o, 30);
    // The pictures of a QR code are a few hundred pixels across; this bounds the work.
    constexpr int32_t kMax = 8192;
    if (entete < 40 || (bits != 24 && bits != 32) || compression != 0 || largeur <= 0 ||
        largeur > kMax || hauteur == 0 || hauteur < -kMax || hauteur > kMax)
        return std::nullopt;
    const bool descendante = hauteur < 0;
    Image image;
    image.largeur = largeur;
    image.hauteur = descendante ? -hauteur : hauteur;
    const std::size_t octets = bits / 8;
    const std::size_t ligne = (std::size_t(largeur) * octets + 3) & ~std::size_t(3);
    if (donnees > o.size() || (o.size() - donnees) / ligne < std::size_t(image.hauteur))
        return std::nullopt;
    image.rgb.resize(std::size_t(image.largeur) * std::size_t(image.hauteur) * 3);
    for (int y = 0; y < image.hauteur; ++y) {
        const std::size_t source =
            donnees + ligne * std::size_t(descendante ? y : image.hauteur - 1 - y);
        uint8_t* vers = image.rgb.data() + std::size_t(y) * std::size_t(largeur) * 3;
        for (int x = 0; x < largeur; ++x) {
            const std::size_t p = source + std::size_t(x) * octets;
            vers[3 * x] = uint8_t(o[p + 2]);
            vers[3 * x + 1] = uint8_t(o[p + 1]);
            vers[3 * x + 2] = uint8_t(o[p]);
        }
    }
    return image;
}

std::string ecrire_bmp(const Image& image) {
    const std::size_t ligne = (std::size_t(image.largeur) * 3 + 3) & ~std::size_t(3);
    const auto taille = uint32_t(ligne * std::size_t(image.hauteur));
    std::string b;
    b.reserve(54 + taille);
    b += "BM";
    ecrire32(b, 54 + taille);
    ecrire32(b, 0);
    ecrire32(b, 54);
    ecrire32(b, 40);
    ecrire32(b, uint32_t(image.largeur));
    ecrire32(b, uint32_t(image.hauteur));
    ecrire16(b, 1);
    ecrire16(b, 24);
    ecrire32(b, 0);
    ecrire32(b, taille);
    ecrire32(b, 3780);  // 96 dpi
    ecrire32(b, 3780);
    ecrire32(b, 0);
    ecrire32(b, 0);
    for (int y = image.hauteur - 1; y >= 0; --y) {
        const uint8_t* p = image.rgb.data() + std::size_t(y) * std::size_t(image.largeur) * 3;
        for (int x = 0; x < image.largeur; ++x) {
            b += char(p[3 * x + 2]);
            b += char(p[3 * x + 1]);
            b += char(p[3 * x]);
        }
        b.append(ligne - std::size_t(image.largeur) * 3, '\0');
    }
    return b;
}

Image image_du_code(const Image& encodee) {
    Image image;
    image.largeur = image.hauteur = kCote;
    image.rgb.assign(std::size_t(kCote) * kCote * 3, 0xFF);
    for (int y = 0; y < std::min(kCote, encodee.hauteur); ++y)
        for (int x = 0; x < std::min(kCote, encodee.largeur); ++x)
            if (encodee.noir(x, y)) {
                uint8_t* p = image.rgb.data() + (std::size_t(y) * kCote + std::size_t(x)) * 3;
                p[0] = p[1] = p[2] = 0;
            }
    return image;
}

namespace {

void signaler(const std::string& texte) { std::cerr << "mosaik: " << texte << '\n'; }

bool existe(const fs::path& chemin) {
    std::error_code ec;
    return fs::is_regular_file(chemin, ec);
}

// The picture of `texte`'s code, or nullopt (the reason told).
std::optional<Image> faire_image(const std::string& texte) {
    // The encoder's picture goes to a private file of this run, gone with it.
    std::string modele = (fs::temp_directory_path() / "mosaik-XXXXXX.bmp").string();
    const int fd = mkstemps(modele.data(), 4);
    Encodeur::Codage r = Encodeur::Codage::Echec;
    std::optional<Image> encodee;
    if (fd >= 0) {
        close(fd);
        Encodeur encodeur(suite::program_dir());
        r = encodeur.encoder(texte, modele);
        if (r == Encodeur::Codage::Fait)
            if (const auto octets = suite::read_file(modele)) encodee = lire_bmp(*octets);
        fs::remove(modele);
    }
    if (encodee) return image_du_code(*encodee);
    if (r == Encodeur::Codage::TropLong)
        signaler("Texte trop long pour le QR-code (" + std::to_string(texte.size()) + " octets)");
    else
        signaler("Le QR-code n'a pas pu être créé.");
    return std::nullopt;
}

}  // namespace

bool lot(const std::string& texte, const std::function<void(const std::string&)>& copier) {
    const fs::path bmp = suite::user_path("QR-CODE.BMP");
    const fs::path marque = suite::user_path("QR-CODE.OK");
    std::error_code ec;
    for (const fs::path& f : {bmp, marque})
        if (existe(f)) fs::remove(f, ec);
    const std::optional<Image> image = faire_image(texte);
    std::string octets;
    bool ok = image.has_value();
    if (ok) {
        octets = ecrire_bmp(*image);
        ok = suite::write_file_atomic(bmp, octets);
        if (!ok) signaler("QR-CODE.BMP n'a pas pu être écrit.");
    }
    if (ok) {
        // The caller trusts the marker: it only comes with a picture whose code holds the
        // very bytes it was given. The picture holds one code, made here: its bytes are all
        // there is to read back, in one run of the decoder.
        const std::string decodeur = piece(suite::program_dir(), fs::path("ZBAR") / "zbarimg");
        const Sortie lu = lire_octets_qr(decodeur, bmp.string());
        ok = lu.erreur.empty() && lu.texte == texte;
        if (!ok)
            signaler("Le QR-code ne se relit pas" +
                     (lu.erreur.empty() ? std::string(".") : " : " + lu.erreur));
    }
    if (ok) {
        if (copier) copier(octets);
        // The marker is written last, and only after a complete picture.
        ok = suite::write_file_atomic(marque, "\r\n");
        if (!ok) signaler("QR-CODE.OK n'a pas pu être écrit.");
    }
    if (!ok && existe(bmp)) fs::remove(bmp, ec);
    return ok;
}

void lot_en_ligne(int argc, char** argv) {
    // The text is the command line as the calling program wrote it.
    std::string texte;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) texte += ' ';
        texte += argv[i];
    }
    // The clipboard's keeper is forked while this process has a single thread, and reaches
    // the display while the picture is made.
    std::unique_ptr<PressePapierDetache> presse = PressePapierDetache::preparer();
    const bool ok = lot(texte, [&presse](const std::string& bmp) {
        if (presse && !presse->servir(bmp))
            signaler("l'image n'a pas pu être laissée dans le presse-papier.");
    });
    // The picture and the marker are written whole and synced, and the keeper is settled:
    // nothing is left to tear down that the calling program should wait for.
    presse.reset();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(ok ? 0 : 1);
}

}  // namespace mosaik
