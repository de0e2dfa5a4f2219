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

// Room for one number's shortest text (a double needs at most 24 characters).
constexpr size_t NombreMax = 32;
// Room for one point's line: six numbers, their separators and the line end.
constexpr size_t LigneMax = 6 * NombreMax + 6;

// Writes the shortest text of a number that reads back exactly.
template <typename T>
char* Nombre(char* s, T v) {
    return std::to_chars(s, s + NombreMax, v).ptr;
}

// One point's line: X Y Z Premier Rang Couleur.
char* Ligne(char* s, const PointChemin& p) {
    s = Nombre(s, p.X);
    *s++ = ' ';
    s = Nombre(s, p.Y);
    *s++ = ' ';
    s = Nombre(s, p.Z);
    *s++ = ' ';
    s = Nombre(s, static_cast<int32_t>(p.Premier));
    *s++ = ' ';
    s = Nombre(s, p.Rang);
    *s++ = ' ';
    s = Nombre(s, p.Couleur);
    *s++ = '\n';
    return s;
}

// A batch of points and the room for their text, used again batch after batch:
// fresh memory for every batch cost more than writing the numbers.
struct Lot {
    std::vector<PointChemin> Points;
    std::unique_ptr<char[]> Texte;
    size_t Taille = 0;  // characters written

    void Ecrire() {
        char* s = Texte.get();
        for (const PointChemin& p : Points) s = Ligne(s, p);
        Taille = static_cast<size_t>(s - Texte.get());
    }
};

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
    const float facteur = facteur_unites(dessin);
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
    bool ecrit = true;
    auto vider = [&](const char* texte, size_t taille) {
        ecrit = ecrit && std::fwrite(texte, 1, taille, stdout) == taille;
    };
    constexpr size_t TailleLot = size_t{1} << 14;
    const size_t enVol = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::unique_ptr<Lot>> libres;
    auto prendre = [&] {
        if (libres.empty()) {
            auto l = std::make_unique<Lot>();
            l->Points.reserve(TailleLot);
            l->Texte.reset(new char[TailleLot * LigneMax]);
            return l;
        }
        auto l = std::move(libres.back());
        libres.pop_back();
        return l;
    };
    auto rendre = [&](std::unique_ptr<Lot> l) {
        vider(l->Texte.get(), l->Taille);
        l->Points.clear();
        libres.push_back(std::move(l));
    };
    std::deque<std::pair<std::future<void>, std::unique_ptr<Lot>>> lots;
    auto terminer_premier = [&] {
        lots.front().first.get();
        rendre(std::move(lots.front().second));
        lots.pop_front();
    };
    std::unique_ptr<Lot> lot = prendre();
    auto envoyer = [&] {
        if (lot->Points.empty()) return;
        if (lots.size() >= enVol) terminer_premier();
        Lot* l = lot.get();
        try {
            lots.emplace_back(std::async(std::launch::async, [l] { l->Ecrire(); }), std::move(lot));
        } catch (const std::system_error&) {
            // No thread to be had: this batch is written here.
            while (!lots.empty()) terminer_premier();
            lot->Ecrire();
            rendre(std::move(lot));
        }
        lot = prendre();
    };
    for (int32_t k = 1; k <= CConvertisseurDxf::NombreCalques; ++k) {
        CCollecteurCalque*& collecteur = convertisseur.Collecteurs[k - 1];
        if (!collecteur) continue;
        collecteur->Parcourir(k, [&](const PointChemin& p) {
            lot->Points.push_back(p);
            if (lot->Points.size() >= TailleLot) envoyer();
        });
        envoyer();
        delete collecteur;
        collecteur = nullptr;
    }
    while (!lots.empty()) terminer_premier();
    char facteurTexte[NombreMax + 1];
    char* fin = Nombre(facteurTexte, facteur);
    *fin++ = '\n';
    vider(facteurTexte, static_cast<size_t>(fin - facteurTexte));
    return ecrit && std::fflush(stdout) == 0 ? 0 : 1;
}
