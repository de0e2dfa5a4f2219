// dxfpoints FILE PRECISION
// Reads a DXF drawing, converts it as the control's DXF import does (the
// precision is in millimetres, divided by the drawing's unit factor) and prints
// one point per line: X Y Z Premier Rang Couleur, in drawing units, then the
// drawing's unit factor (millimetres per drawing unit, single precision) on a
// line of its own. Numbers are the shortest text that reads back exactly.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dxf/dxf.hpp"
#include "dxfpath/chemin.hpp"
#include "dxfpath/convertisseur.hpp"

namespace {

template <typename T>
std::string Nombre(T v) {
  char tampon[64];
  const auto r = std::to_chars(tampon, tampon + sizeof tampon, v);
  return std::string(tampon, r.ptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: dxfpoints FILE PRECISION\n");
    return 2;
  }
  char* fin = nullptr;
  const double precision = std::strtod(argv[2], &fin);
  if (fin == argv[2] || *fin != '\0') {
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
  CChemin chemin;
  convertisseur.RemplirChemin(chemin);
  std::string ligne;
  for (int32_t i = 0; i < chemin.Nombre; ++i) {
    const PointChemin& p = chemin.Points[i];
    ligne = Nombre(p.X) + ' ' + Nombre(p.Y) + ' ' + Nombre(p.Z) + ' ' + std::to_string(p.Premier) + ' ' +
            std::to_string(p.Rang) + ' ' + std::to_string(p.Couleur) + '\n';
    std::fputs(ligne.c_str(), stdout);
  }
  std::printf("%s\n", Nombre(facteur).c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
