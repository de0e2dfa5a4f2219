// Shared by the window and FTP tests: a scratch installation (program folder, desktop,
// Windows folder) and a wait that keeps the event loop running.
#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "ruvo.hpp"
#include "suite/forms/app.hpp"
#include "suite/paths.hpp"

namespace fs = std::filesystem;

struct Installation {
    Installation() {
        suite::forms::ensure_gui();
        racine = fs::temp_directory_path() /
                 ("ruvo_t_" + std::to_string(getpid()) + "_" + std::to_string(++n));
        fs::remove_all(racine);
        fs::create_directories(racine / "prog");
        fs::create_directories(racine / "Bureau");
        fs::create_directories(racine / "win");
        lieux.programme = racine / "prog";
        lieux.bureau = racine / "Bureau";
        lieux.windows = racine / "win";
        lieux.utilisateur = "atelier";
        lieux.ecran_largeur = 1280 * 15;
        lieux.ecran_hauteur = 1024 * 15;
        // The suite's own helpers decide where it writes: from this program folder.
        suite::set_program_dir(lieux.programme);
        // Nothing listens there: the start's connection fails at once.
        serveur("127.0.0.1", 1);
    }
    ~Installation() {
        suite::set_program_dir({});
        fs::remove_all(racine);
    }
    void serveur(const std::string& hote, int port) {
        ecrire(lieux.programme / "RUVO_FTP.SET",
               "host=" + hote + "\r\nport=" + std::to_string(port) +
                   "\r\nuser=kretmol-vasenil\r\npassword=Gv8rTn3xLp6K\r\nowner_id=1004\r\n");
    }
    void expert() { ecrire(lieux.windows / "QUELMAR.INI", "[x]\r\n"); }
    static void ecrire(const fs::path& p, const std::string& octets) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << octets;
    }
    fs::path racine;
    ruvo::Lieux lieux;
    static inline int n = 0;
};

// Runs events until the condition holds or the time is up.
inline bool attendre(const std::function<bool()>& condition, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Lets events run for a while (replies still on their way).
inline void laisser(int ms) {
    attendre([] { return false; }, ms);
}

// A zip archive of one entry of `mio` MiB of zeros, written by hand in a few MB: the
// deflate stream of one MiB of zeros, cut by full flushes, repeats as it is. `declare`
// is the uncompressed size written in the headers (the true one when 0).
bool bombe_zip(const std::filesystem::path& p, uint32_t mio, uint32_t declare = 0);
// Spoils the stored data of one entry of a zip archive (its bytes past the local header),
// so that unpacking it fails.
bool abimer_zip(const std::filesystem::path& p, const std::string& entree);
