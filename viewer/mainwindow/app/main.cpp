// Ombrix: the program starts by loading its main window; everything else happens in
// the window's event handlers on this one thread.
#include "ombrix/programme.hpp"

int main(int argc, char** argv) { return ombrix::lancer_ombrix(argc, argv); }
