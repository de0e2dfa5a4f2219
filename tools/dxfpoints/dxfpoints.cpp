// dxfpoints FILE PRECISION
// Reads a DXF drawing, converts it as the control's DXF import does (the
// precision is in millimetres, divided by the drawing's unit factor) and prints
// one point per line: X Y Z Premier Rang Couleur, in drawing units, then the
// drawing's unit factor (millimetres per drawing unit, single precision) on a
// line of its own. Numbers are the shortest text that reads back exactly. Exits 1 when the
// drawing could not be converted whole (what was left out is said on standard error).

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "dxf/dxf.hpp"
#include "dxfpath/convertisseur.hpp"
#include "nombres.hpp"

namespace {

// Room for one number's shortest text.
constexpr size_t NombreMax = dxfpoints::ReelMax;
// Room for one point's line: six numbers, their separators and the line end.
constexpr size_t LigneMax = 6 * NombreMax + 6;
// Room a field copied from the line before may take: a number and its separator, or the
// three integers, their separators and the line end (at most 36 characters).
constexpr size_t ChampMax = 48;
static_assert(ChampMax >= NombreMax + 1 && ChampMax <= LigneMax);

// Writes the shortest text of a number that reads back exactly.
template <typename T>
char* Nombre(char* s, T v) {
    if constexpr (std::is_same_v<T, double>)
        return dxfpoints::ecrire_reel(s, v);
    else
        return std::to_chars(s, s + NombreMax, v).ptr;
}

// A batch of points as text: X Y Z Premier Rang Couleur a line. Neighbouring points
// often share a number (Z, the run flag, layer and colour nearly always): a field equal
// to the previous point's, bit for bit, takes its text again. Returns the text's length.
size_t ecrire_lot(const std::vector<PointChemin>& Points, char* Texte) {
    char* s = Texte;
    const char* champs[5] = {};  // X, Y, Z, the rest and the end of the previous line
    for (size_t i = 0; i < Points.size(); ++i) {
        const PointChemin& p = Points[i];
        const PointChemin* q = i > 0 ? &Points[i - 1] : nullptr;
        const char* debuts[4];
        auto champ = [&](int k, bool pareil, auto&& ecrire) {
            debuts[k] = s;
            if (pareil) {
                // A fixed-size copy through locals: the line's room holds it, what lies beyond
                // the field is written over next, and source and target may overlap.
                char champ[ChampMax];
                std::memcpy(champ, champs[k], ChampMax);
                std::memcpy(s, champ, ChampMax);
                s += champs[k + 1] - champs[k];
            } else {
                s = ecrire(s);
            }
        };
        auto reel = [](double v) {
            return [v](char* e) {
                e = Nombre(e, v);
                *e++ = ' ';
                return e;
            };
        };
        auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
        champ(0, q && bits(q->X) == bits(p.X), reel(p.X));
        champ(1, q && bits(q->Y) == bits(p.Y), reel(p.Y));
        champ(2, q && bits(q->Z) == bits(p.Z), reel(p.Z));
        champ(3, q && q->Premier == p.Premier && q->Rang == p.Rang && q->Couleur == p.Couleur,
              [&p](char* e) {
                  e = Nombre(e, static_cast<int32_t>(p.Premier));
                  *e++ = ' ';
                  e = Nombre(e, p.Rang);
                  *e++ = ' ';
                  e = Nombre(e, p.Couleur);
                  *e++ = '\n';
                  return e;
              });
        std::copy(debuts, debuts + 4, champs);
        champs[4] = s;
    }
    return static_cast<size_t>(s - Texte);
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
    // The reader opens regular files only: a FIFO or a device is refused at once.
    dxfReader lecteur;
    if (!lecteur.Ouvrir(argv[1])) {
        std::fprintf(stderr, "Erreur d'ouverture fichier\n");
        return 1;
    }
    dxfDrawing dessin;
    const bool lu = dessin.Lire(lecteur);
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
    // The layers' points are printed in the order RemplirChemin gives, each layer's memory
    // given back as it goes, without gathering every point first: a drawing may give
    // millions of them.
    // Points go out by batches, whose room is used again batch after batch: fresh
    // memory for every batch cost more than writing the numbers.
    bool ecrit = true;
    auto vider = [&](const char* texte, size_t taille) {
        ecrit = ecrit && std::fwrite(texte, 1, taille, stdout) == taille;
    };
    constexpr size_t TailleLot = size_t{1} << 14;
    std::vector<PointChemin> lot;
    lot.reserve(TailleLot);
    const std::unique_ptr<char[]> texteLot(new char[TailleLot * LigneMax]);
    auto envoyer = [&] {
        if (lot.empty()) return;
        vider(texteLot.get(), ecrire_lot(lot, texteLot.get()));
        lot.clear();
    };
    convertisseur.ViderCalques([&](const PointChemin& p) {
        lot.push_back(p);
        if (lot.size() >= TailleLot) envoyer();
    });
    envoyer();
    char facteurTexte[NombreMax + 1];
    char* fin = Nombre(facteurTexte, facteur);
    *fin++ = '\n';
    vider(facteurTexte, static_cast<size_t>(fin - facteurTexte));
    // A drawing drawn in part (work or points spent, blocks nested too deeply, a SPLINE whose
    // knots are out of order) gives the points it made, and a failure: it was not read whole.
    return ecrit && std::fflush(stdout) == 0 && !convertisseur.Partiel() ? 0 : 1;
}
