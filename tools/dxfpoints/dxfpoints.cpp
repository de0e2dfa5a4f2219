// dxfpoints FILE PRECISION
// Reads a DXF drawing, converts it as the control's DXF import does (the
// precision is in millimetres, divided by the drawing's unit factor) and prints
// one point per line: X Y Z Premier Rang Couleur, in drawing units, then the
// drawing's unit factor (millimetres per drawing unit, single precision) on a
// line of its own. Numbers are the shortest text that reads back exactly.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dxf/dxf.hpp"
#include "dxfpath/convertisseur.hpp"

namespace {

// Appends the shortest text of a number that reads back exactly.
template <typename T>
void Nombre(std::string& sortie, T v) {
    char tampon[64];
    const auto r = std::to_chars(tampon, tampon + sizeof tampon, v);
    sortie.append(tampon, r.ptr);
}

// One point's line: X Y Z Premier Rang Couleur.
void Ligne(std::string& sortie, const PointChemin& p) {
    Nombre(sortie, p.X);
    sortie += ' ';
    Nombre(sortie, p.Y);
    sortie += ' ';
    Nombre(sortie, p.Z);
    sortie += ' ';
    Nombre(sortie, static_cast<int32_t>(p.Premier));
    sortie += ' ';
    Nombre(sortie, p.Rang);
    sortie += ' ';
    Nombre(sortie, p.Couleur);
    sortie += '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dxfpoints FILE PRECISION\n");
        return 2;
    }
    // The precision is read with a decimal point whatever the user's locale.
    double precision = 0;
    const char* texte = argv[2];
    const char* finTexte = texte + std::strlen(texte);
    const auto analyse = std::from_chars(texte + (*texte == '+' ? 1 : 0), finTexte, precision);
    if (analyse.ec != std::errc() || analyse.ptr != finTexte || texte == finTexte) {
        std::fprintf(stderr, "dxfpoints: bad precision: %s\n", argv[2]);
        return 2;
    }
    FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "Erreur d'ouverture fichier\n");
        return 1;
    }
    dxfReader lecteur;
    if (!lecteur.Attacher(f)) {
        std::fclose(f);
        std::fprintf(stderr, "Erreur de lecture fichier\n");
        return 1;
    }
    dxfDrawing dessin;
    const bool lu = dessin.Lire(lecteur);
    std::fclose(f);
    if (!lu) {
        std::fprintf(stderr, "Erreur de lecture dxf\n");
        return 1;
    }
    const float facteur = FacteurUnites(dessin);
    CConvertisseurDxf convertisseur;
    convertisseur.Precision = static_cast<float>(precision) / facteur;
    if (!convertisseur.Convertir(dessin)) {
        std::fprintf(stderr, "Erreur pendant la conversion\n");
        return 1;
    }
    // Each layer is printed and freed in turn, in the order RemplirChemin gives,
    // without gathering every point first: a drawing may give millions of them.
    // Writing numbers as text is most of the work: batches of points are written
    // by a few threads at once and the texts go out in order.
    std::string sortie;
    bool ecrit = true;
    auto vider = [&](const std::string& texte) {
        ecrit = ecrit && std::fwrite(texte.data(), 1, texte.size(), stdout) == texte.size();
    };
    constexpr size_t TailleLot = size_t{1} << 16;
    const size_t enVol = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::deque<std::future<std::string>> lots;
    std::vector<PointChemin> lot;
    auto envoyer = [&] {
        if (lot.empty()) return;
        if (lots.size() >= enVol) {
            vider(lots.front().get());
            lots.pop_front();
        }
        auto points = std::make_shared<const std::vector<PointChemin>>(std::move(lot));
        auto ecrire = [points] {
            std::string texte;
            texte.reserve(points->size() * 48);
            for (const PointChemin& p : *points) Ligne(texte, p);
            return texte;
        };
        try {
            lots.push_back(std::async(std::launch::async, ecrire));
        } catch (const std::system_error&) {
            // No thread to be had: this batch is written here.
            for (auto& l : lots) vider(l.get());
            lots.clear();
            vider(ecrire());
        }
        lot = {};
        lot.reserve(TailleLot);
    };
    lot.reserve(TailleLot);
    for (int32_t k = 1; k <= CConvertisseurDxf::NombreCalques; ++k) {
        CCollecteurCalque*& collecteur = convertisseur.Collecteurs[k - 1];
        if (!collecteur) continue;
        collecteur->Parcourir(k, [&](const PointChemin& p) {
            lot.push_back(p);
            if (lot.size() >= TailleLot) envoyer();
        });
        envoyer();
        delete collecteur;
        collecteur = nullptr;
    }
    for (auto& l : lots) vider(l.get());
    Nombre(sortie, facteur);
    sortie += '\n';
    vider(sortie);
    return ecrit && std::fflush(stdout) == 0 ? 0 : 1;
}
