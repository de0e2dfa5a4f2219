// Opening a program in Ombrix's main window the way a user does ("Ouvrir", the file chosen
// in the dialog, the stock height answered), headless on the software GL renderer, in a
// view of the main window's size. Prints the wall time from the choice until the program
// is idle again, then the time and count of each stage of that open (inclusive: a stage
// run inside another counts in both).
//
//   bench_ouverture PROGRAM
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "etat_propre.hpp"
#include "guichet.hpp"
#include "ombrix/etat_fenetre.hpp"
#include "ombrix/fiche_reglages.hpp"
#include "ombrix/fenetre_principale.hpp"
#include "ombrix/programme.hpp"
#include "suite/etapes.hpp"
#include "suite/gl/osmesa_context.hpp"

namespace fs = std::filesystem;
using namespace ombrix;

namespace {

void laisser_passer() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ouverture PROGRAM\n");
        return 2;
    }
    const std::string programme = fs::absolute(argv[1]).string();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qt_argc = 1;
    char nom[] = "ombrix";
    char* qt_argv[] = {nom, nullptr};
    QApplication app(qt_argc, qt_argv);

    test::DossierProgramme dossier{test::DossierProgramme::Catalogue::construit};
    setenv("SUITE_WINDOWS_DIR", dossier.chemin().c_str(), 1);
    test::etat_propre();
    test::Guichet guichet;
    suite::gl::OffscreenContext gl(794, 560);  // the 3D view of a window at its first size
    OptionsProgramme o;
    o.surface = &gl;
    o.nom_lien = "bench-ouverture-" + std::to_string(getpid());
    auto p = std::make_unique<Programme>("", o);
    for (int k = 0; k < 20; ++k) laisser_passer();
    p->fenetre_principale().forme().timer("tim").tick();

    guichet.files.push_back(programme);
    guichet.inputs.push_back(std::nullopt);  // the stock height kept as proposed
    suite::ChronoEtapes chrono;
    p->fenetre_principale().travail().chrono = &chrono;
    const auto t0 = std::chrono::steady_clock::now();
    p->fenetre_principale().menu().mnu_ouvrir_Click();
    // Until the queue is empty for a few ticks in a row: the redraws it asked for are done.
    for (int calme = 0; calme < 5;) {
        laisser_passer();
        const bool vide = p->fenetre_principale().etat().FILE_COMMANDES.empty();
        p->fenetre_principale().forme().timer("tim").tick();
        calme = vide ? calme + 1 : 0;
    }
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    p->fenetre_principale().travail().chrono = nullptr;

    std::printf("%s: %d moves, %.3f s from the choice to idle\n",
                fs::path(programme).filename().c_str(),
                int(p->fenetre_principale().travail().NB_MVT), total);
    std::printf("%-24s %9s %6s\n", "stage", "seconds", "runs");
    for (const suite::EtapeMesuree& e : chrono.mesurees())
        std::printf("%-24s %9.3f %6ld\n", e.nom.c_str(), e.secondes, e.fois);
    p.reset();
    return 0;
}
