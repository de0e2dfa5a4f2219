// Ombrix as a program: the one assembly of the main window with its platform (the Qt
// view of the forms, the host, the stock, settings and port dialogs, the wheel watch,
// the command link and the GL canvas of the 3D view). `main` runs it, and so do the tests.
#pragma once
#include <memory>
#include <string>

#include "suite/gl/surface.hpp"

class QWidget;

namespace ombrix {

class FenetreOmbrix;

struct OptionsProgramme {
    // The 3D view's GL surface in place of the canvas's own context (tests without a
    // display give an offscreen one). Either reaches the window from the event loop,
    // once the window is loaded and shown, as a canvas's context does under Qt.
    suite::gl::Surface* surface = nullptr;
    // Name of the command link; empty: the program's own ("OMBRIX", topic "DDE").
    std::string nom_lien;
};

// One running Ombrix. Needs the QApplication; one at a time: the services it gives stay
// in use until it ends.
class Programme {
public:
    // Installs the forms' Qt view and the program's host, gives the window, the core and
    // the dialogs the services it owns (the window's platform, the main window's services,
    // the interpreter's dialogs, the settings dialog's neighbours), loads and shows the main window (its first activation runs the start-up
    // with `ligne`, the command line), lays the 3D canvas over `vue`, starts the wheel
    // watch and opens the command link.
    explicit Programme(const std::string& ligne, OptionsProgramme options = {});
    ~Programme();
    Programme(const Programme&) = delete;
    Programme& operator=(const Programme&) = delete;

    // Runs the event loop until the window has closed; at once when it has already.
    int executer();
    // The main window has closed (the settings were written).
    bool termine() const;
    // A session manager's request to save: the settings written as closing writes them, and
    // the program goes on. Nobody is there to answer: a failure goes to standard error.
    void enregistrer_pour_la_session();
    // The canvas's QOpenGLWidget (nullptr when the options gave a surface).
    QWidget* canevas() const;
    // The main window's services, with the job it shows.
    FenetreOmbrix& fenetre_principale();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The command line as one path: the arguments joined by blanks, as the system hands
// it over in one piece; a relative path that exists is made whole first.
std::string ligne_de_commande(int argc, char** argv);

// The whole program: the Qt application, then Programme until the window closes.
int lancer_ombrix(int argc, char** argv);

}  // namespace ombrix
