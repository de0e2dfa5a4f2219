// Mosaik: the QR-code maker and reader. With a command line it runs in batch mode, which
// loads no window toolkit; the window lives in a library of the program folder.
#include <dlfcn.h>

#include <cstdio>

#include "lot.hpp"
#include "suite/paths.hpp"

int main(int argc, char** argv) {
    if (argc > 1) mosaik::lot_en_ligne(argc, argv);
    const auto chemin = mosaik::piece(suite::program_dir(), mosaik::kBibliothequeFenetre);
    void* h = dlopen(chemin.c_str(), RTLD_NOW);
    auto* fenetre =
        h ? reinterpret_cast<int (*)(int, char**)>(dlsym(h, "mosaik_fenetre")) : nullptr;
    if (!fenetre) {
        const char* e = dlerror();
        std::fprintf(stderr, "mosaik: %s\n", e ? e : chemin.c_str());
        return 1;
    }
    return fenetre(argc, argv);
}
