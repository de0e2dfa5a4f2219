// The batch mode's picture on the desktop's clipboard after the batch process has ended.
// On X11 a clipboard is served by the program that owns it, so the picture would vanish
// with the process: a detached child keeps serving it until another program takes the
// clipboard, as command-line clipboard tools do. Neither loads a window toolkit: the child
// speaks to the X server itself, reaching it while the batch makes its picture.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

namespace mosaik {

class PressePapierDetache {
public:
    // Forks the child now, while the process has a single thread; nullptr where there is
    // no X clipboard to serve (no display, or Qt told to draw elsewhere).
    static std::unique_ptr<PressePapierDetache> preparer();
    ~PressePapierDetache();  // a child that received nothing ends

    // Hands the picture (a bitmap file's bytes) to the child; true once the child owns
    // the clipboard.
    bool servir(const std::string& image);

private:
    PressePapierDetache(pid_t enfant, int fd);
    pid_t enfant_;
    int fd_;  // our end of the socket pair to the child
    bool servi_ = false;
};

// The keeper's side: reaches the display, takes the picture from the socket `fd`, takes the
// clipboard, says so, and serves it (PNG and BMP) until another program takes it. Returns
// the child's exit status.
int garder_presse_papier(int fd);

// One keeper at a time for a user on a display: takes the lock (ending the keeper that
// holds it); the returned descriptor keeps it for the process's life (-1 if none).
int prendre_la_place();

}  // namespace mosaik
