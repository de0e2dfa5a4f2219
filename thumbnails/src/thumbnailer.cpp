// vakorviewer-thumbnailer: thumbnails for file managers, and the provider's registration.
#include "vakorviewer/programme.hpp"

int main(int argc, char** argv) { return vakor::programme(argc, argv); }
