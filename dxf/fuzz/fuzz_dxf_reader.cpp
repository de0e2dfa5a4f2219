// Reads arbitrary bytes as a DXF file, walks the drawing and writes it back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dxf/dxf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // fmemopen exposes the input bytes as a read-only stream; the cast only satisfies its
    // signature, and mode "rb" never writes through it.
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!f) return 0;
    dxfReader lecteur;
    dxfDrawing dessin;
    if (lecteur.Attacher(f) && dessin.Lire(lecteur)) {
        uint64_t n = 0;
        // Lowers the walk's base work budget from the library default, so expanding nested or
        // arrayed INSERTs stays short for each input.
        dessin.TravailDeBase = 100000;
        // Each delivered entity has a point transformed and its colour computed; returning true
        // lets the walk continue.
        dxfVisiteurDe compter([&n](dxfTraversal& parcours, dxfEntity* entite) {
            dxfXYZ p = parcours.Transformation.TransformerPoint(dxfXYZ(1, 2, 3));
            (void)p;
            (void)entite->CouleurRGB();
            ++n;
            return true;
        });
        dessin.ParcourirEntites(compter);
        char* texte = nullptr;
        size_t longueur = 0;
        // open_memstream grows a heap buffer as the writer writes; once it is closed, texte must
        // be released with free.
        if (FILE* sortie = open_memstream(&texte, &longueur)) {
            dxfWriter ecrivain;
            ecrivain.Attacher(sortie);
            dessin.Ecrire(ecrivain);
            std::fclose(sortie);
        }
        std::free(texte);
    }
    // The input stream is closed whether reading succeeded or not.
    std::fclose(f);
    return 0;
}
