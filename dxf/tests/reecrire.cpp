// reecrire DRAWING OUT: reads a drawing (ASCII or binary) and writes it back as ASCII DXF;
// exit 1 when it cannot be read or written.
#include <cstdio>

#include "dxf/dxf.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: reecrire DRAWING OUT\n");
        return 2;
    }
    dxfReader lecteur;
    dxfDrawing dessin;
    if (!lecteur.Ouvrir(argv[1]) || !dessin.Lire(lecteur)) return 1;
    FILE* sortie = std::fopen(argv[2], "wb");
    if (!sortie) return 1;
    dxfWriter ecrivain;
    ecrivain.Attacher(sortie);
    const bool ok = dessin.Ecrire(ecrivain);
    return std::fclose(sortie) == 0 && ok ? 0 : 1;
}
