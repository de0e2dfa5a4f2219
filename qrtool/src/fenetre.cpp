// The window's library: the part of Mosaik that loads the window toolkit, loaded by the
// program for its window only.
#include "mosaik.hpp"

extern "C" __attribute__((visibility("default"))) int mosaik_fenetre(int argc, char** argv) {
    return mosaik::programme(argc, argv);
}
