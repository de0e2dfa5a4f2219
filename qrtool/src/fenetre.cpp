// The window's library: the part of Mosaik that loads the window toolkit, loaded by the
// program for its window and by the batch's clipboard keeper.
#include "mosaik.hpp"
#include "presse_papier.hpp"

extern "C" __attribute__((visibility("default"))) int mosaik_fenetre(int argc, char** argv) {
    return mosaik::programme(argc, argv);
}

extern "C" __attribute__((visibility("default"))) int mosaik_garder_presse_papier(int fd) {
    return mosaik::garder_presse_papier(fd);
}
