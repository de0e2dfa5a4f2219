// Mosaik: the QR-code maker and reader. With a command line it runs in batch mode.
#include "mosaik.hpp"

int main(int argc, char** argv) { return mosaik::programme(argc, argv); }
