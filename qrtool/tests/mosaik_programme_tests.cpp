// Mosaik started as it runs: the real program for the batch mode, its own start-up
// function for the window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "decodeur.hpp"
#include "mosaik.hpp"
#include "suite/paths.hpp"
#include "suite/qtforms/qtforms.hpp"
#include "suite/textfile.hpp"

namespace fs = std::filesystem;

namespace {

// A program folder as the build lays it: the encoder library and the decoder link.
struct DossierProgramme {
    DossierProgramme() {
        dir = fs::temp_directory_path() / ("mosaik_prog_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "ZBAR");
        fs::copy_file(fs::path(SUITE_BIN_DIR) / mosaik::kBibliothequeEncodeur,
                      dir / mosaik::kBibliothequeEncodeur);
        fs::create_symlink(fs::read_symlink(fs::path(SUITE_BIN_DIR) / "ZBAR" / "zbarimg"),
                           dir / "ZBAR" / "zbarimg");
    }
    ~DossierProgramme() { fs::remove_all(dir); }
    fs::path dir;
};

struct Fin {
    int statut = -1;
    std::string erreurs;
};

// Runs build/bin/mosaik with these arguments, as a calling program would, with no
// display; the folder is its program folder. A run that hangs is killed (status -1).
Fin lancer(const fs::path& dossier, const std::vector<std::string>& arguments) {
    const std::string programme = std::string(SUITE_BIN_DIR) + "/mosaik";
    const fs::path err = dossier / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
        setenv("SUITE_PROGRAM_DIR", dossier.c_str(), 1);
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        std::vector<char*> argv{const_cast<char*>(programme.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(programme.c_str(), argv.data());
        _exit(127);
    }
    Fin fin;
    int statut = 0;
    for (int i = 0; i < 600; ++i) {
        if (waitpid(pid, &statut, WNOHANG) == pid) {
            fin.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (fin.statut == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &statut, 0);
    }
    fin.erreurs = suite::read_file(err).value_or("");
    return fin;
}

// The bytes the code of a picture holds.
std::string relire(const fs::path& image) {
    const mosaik::Lecture l =
        mosaik::LIRE_CODES((fs::path(SUITE_BIN_DIR) / "ZBAR" / "zbarimg").string(), image.string());
    return l.octets.size() == 1 ? l.octets[0] : "(" + l.texte() + ")";
}

std::string longue(size_t n) {
    std::string t;
    for (size_t i = 0; t.size() < n; ++i) t += "Pièce " + std::to_string(i) + "; ";
    t.resize(n);
    return t;
}

}  // namespace

TEST(MosaikProgramme, BatchModeEndsWithACodeThatReadsBackOrWithNothing) {
    DossierProgramme d;
    struct Cas {
        std::vector<std::string> arguments;
        std::string texte;        // empty: no code can be made
        std::string raison = {};  // then what standard error says
    };
    std::string chiffres;
    for (int i = 0; i < 100; ++i) chiffres += "0123456789";
    const Cas cas[] = {
        {{""}, "", "Le QR-code n'a pas pu être créé."},
        {{std::string(2400, 'a')}, "", "Texte trop long pour le QR-code (2400 octets)"},
        {{"-reverse"}, "-reverse"},
        {{"-style", "fusion", "text"}, "-style fusion text"},
        {{"-platform", "xcb", "hello"}, "-platform xcb hello"},
        {{"\"C:\\Pièces\\a b.dxf\""}, "\"C:\\Pièces\\a b.dxf\""},
        {{longue(600)}, longue(600)},
        {{chiffres}, chiffres},
        // A caller's code page: the bytes as given.
        {{"C:\\Pi\xe8"
          "ces\\caf\xe9.dxf",
          "\x80"},
         "C:\\Pi\xe8"
         "ces\\caf\xe9.dxf \x80"},
        // Fits a symbol whose modules would be under 2 pixels: refused, not cut.
        {{std::string(1000, 'z')}, "", "Texte trop long pour le QR-code (1000 octets)"},
    };
    for (const Cas& c : cas) {
        const std::string nom = c.arguments[0].substr(0, 20);
        // Files of an earlier run never pass for this one's.
        suite::write_file_atomic(d.dir / "QR-CODE.OK", "\r\n");
        suite::write_file_atomic(d.dir / "QR-CODE.BMP", "ancien");
        const Fin fin = lancer(d.dir, c.arguments);
        if (c.texte.empty()) {
            EXPECT_EQ(fin.statut, 1) << nom;
            EXPECT_NE(fin.erreurs.find("mosaik: " + c.raison), std::string::npos)
                << nom << fin.erreurs;
            EXPECT_FALSE(fs::exists(d.dir / "QR-CODE.BMP")) << nom;
            EXPECT_FALSE(fs::exists(d.dir / "QR-CODE.OK")) << nom;
        } else {
            EXPECT_EQ(fin.statut, 0) << nom << fin.erreurs;
            EXPECT_EQ(suite::read_file(d.dir / "QR-CODE.OK").value_or("none"), "\r\n") << nom;
            EXPECT_EQ(relire(d.dir / "QR-CODE.BMP"), c.texte) << nom;
        }
        EXPECT_FALSE(fs::exists(d.dir / "QR-CODE_TMP.bmp")) << nom;
    }
}

TEST(MosaikProgramme, AProgramFolderOfDataOnlyTakesTheEncoderAndDecoderBesideTheProgram) {
    const fs::path dir = fs::temp_directory_path() / ("mosaik_donnees_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const Fin fin = lancer(dir, {"Atelier 3"});
    EXPECT_EQ(fin.statut, 0) << fin.erreurs;
    EXPECT_EQ(relire(dir / "QR-CODE.BMP"), "Atelier 3");
    EXPECT_TRUE(fs::exists(dir / "QR-CODE.OK"));
    fs::remove_all(dir);
}

TEST(MosaikProgramme, ClosingTheWindowEndsTheProgram) {
    DossierProgramme d;
    suite::set_program_dir(d.dir);
    static char nom[] = "mosaik";
    char* argv[] = {nom, nullptr};
    bool montre = false;
    const int statut = mosaik::programme(1, argv, [&](mosaik::Mosaik& m) {
        QWidget* fenetre = suite::qtforms::window_of(m.form());
        montre = fenetre && fenetre->isVisible();
        // Closed as a window manager closes it.
        QTimer::singleShot(0, fenetre, [fenetre] { fenetre->close(); });
        // Only a guard against a hang: a program still running fails the test.
        QTimer::singleShot(30000, [] { QCoreApplication::exit(99); });
    });
    suite::set_program_dir({});
    EXPECT_TRUE(montre);
    EXPECT_EQ(statut, 0);
}
