// Reads a generated drawing of about 50 MB (a grid of LINEs, LWPOLYLINEs,
// ARCs and TEXTs) and prints the reading speed in MB per second and the peak
// memory of the process.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dxf/dxf.hpp"

static void Ligne(std::string& s, int code, const std::string& valeur) {
  char t[16];
  std::snprintf(t, sizeof t, "%3d\n", code);
  s += t;
  s += valeur;
  s += '\n';
}

static std::string Nombre(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.4f", v);
  return t;
}

int main(int argc, char** argv) {
  size_t cible = (argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50) * 1000000ul;
  std::string dxf;
  dxf.reserve(cible + 4096);
  Ligne(dxf, 0, "SECTION");
  Ligne(dxf, 2, "ENTITIES");
  for (int i = 0; dxf.size() < cible; ++i) {
    double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
    Ligne(dxf, 0, "LINE");
    Ligne(dxf, 8, "GRILLE");
    Ligne(dxf, 10, Nombre(x));
    Ligne(dxf, 20, Nombre(y));
    Ligne(dxf, 30, "0.0");
    Ligne(dxf, 11, Nombre(x + 10));
    Ligne(dxf, 21, Nombre(y));
    Ligne(dxf, 31, "0.0");
    Ligne(dxf, 0, "LWPOLYLINE");
    Ligne(dxf, 8, "CONTOURS");
    Ligne(dxf, 90, "4");
    Ligne(dxf, 70, "1");
    for (int k = 0; k < 4; ++k) {
      Ligne(dxf, 10, Nombre(x + (k == 1 || k == 2 ? 5 : 1)));
      Ligne(dxf, 20, Nombre(y + (k >= 2 ? 5 : 1)));
    }
    Ligne(dxf, 0, "ARC");
    Ligne(dxf, 8, "ARCS");
    Ligne(dxf, 62, "3");
    Ligne(dxf, 10, Nombre(x + 5));
    Ligne(dxf, 20, Nombre(y + 5));
    Ligne(dxf, 30, "0.0");
    Ligne(dxf, 40, "2.5");
    Ligne(dxf, 50, "0.0");
    Ligne(dxf, 51, "180.0");
    Ligne(dxf, 0, "TEXT");
    Ligne(dxf, 8, "TEXTES");
    Ligne(dxf, 10, Nombre(x + 1));
    Ligne(dxf, 20, Nombre(y + 8));
    Ligne(dxf, 30, "0.0");
    Ligne(dxf, 40, "1.5");
    Ligne(dxf, 1, "Case " + std::to_string(i));
  }
  Ligne(dxf, 0, "ENDSEC");
  Ligne(dxf, 0, "EOF");

  FILE* f = fmemopen(dxf.data(), dxf.size(), "rb");
  auto debut = std::chrono::steady_clock::now();
  dxfReader lecteur;
  dxfDrawing dessin;
  bool ok = lecteur.Attacher(f) && dessin.Lire(lecteur);
  auto fin = std::chrono::steady_clock::now();
  std::fclose(f);
  double secondes = std::chrono::duration<double>(fin - debut).count();
  auto* entites = static_cast<dxfEntitiesSection*>(dessin.ChercherSection("ENTITIES"));
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  double mo = dxf.size() / 1e6;
  std::printf("read %s: %.1f MB, %d entities in %.3f s: %.1f MB/s; peak memory %.1f MB (text held in memory included)\n",
              ok ? "ok" : "FAILED", mo, entites ? entites->Entites.Nombre() : 0, secondes, mo / secondes,
              usage.ru_maxrss / 1024.0);
  return ok ? 0 : 1;
}
