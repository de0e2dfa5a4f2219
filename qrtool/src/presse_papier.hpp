// The batch mode's picture on the desktop's clipboard after the batch process has ended.
// On X11 a clipboard is served by the program that owns it, so the picture would vanish
// with the process: a detached child keeps serving it until another program takes the
// clipboard, as command-line clipboard tools do.
#pragma once
#include <memory>
#include <sys/types.h>

class QImage;

namespace mosaik {

class PressePapierDetache {
public:
    // Forks the child now, before the application starts its threads; nullptr where there
    // is no X clipboard to serve (no display, or Qt told to draw elsewhere).
    static std::unique_ptr<PressePapierDetache> preparer();
    ~PressePapierDetache();  // a child that received nothing ends

    // Hands the picture to the child; true once the child owns the clipboard.
    bool servir(const QImage& image);

private:
    PressePapierDetache(pid_t enfant, int fd);
    pid_t enfant_;
    int fd_;  // our end of the socket pair to the child
    bool servi_ = false;
};

}  // namespace mosaik
