// Mosaik as it runs: the application, the desktop's services, then the window or the batch mode.
#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QStyle>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "mosaik.hpp"
#include "presse_papier.hpp"
#include "suite/paths.hpp"
#include "suite/qtforms/qtforms.hpp"

namespace mosaik {

namespace {

// Batch mode never shows a window, and runs where there is no display as well: no window
// toolkit is started, only what makes, checks and hands over the picture.
[[noreturn]] void lot(const std::string& texte) {
    // The clipboard's keeper is forked while this process has a single thread.
    std::unique_ptr<PressePapierDetache> presse = PressePapierDetache::preparer();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static char nom[] = "mosaik";
    int qt_argc = 1;
    char* qt_argv[] = {nom, nullptr};
    QGuiApplication app(qt_argc, qt_argv);
    Bureau bureau;
    bureau.copier_image = [&presse](const QImage& image) {
        if (presse && !presse->servir(image))
            std::cerr << "mosaik: l'image n'a pas pu être laissée dans le presse-papier.\n";
    };
    Mosaik m(std::move(bureau));
    const int statut = m.lot(texte) ? 0 : 1;
    // The picture and the marker are written whole and synced, and the keeper is settled:
    // tearing Qt down (its fonts, its plugins) would only keep the calling program waiting.
    presse.reset();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(statut);
}

}  // namespace

int programme(int argc, char** argv, const std::function<void(Mosaik&)>& pret) {
    // The text is the command line as the calling program wrote it: Qt would take its own
    // options (-style, -platform, -reverse...) out of it, so Qt sees none of the arguments.
    if (argc > 1) {
        std::string texte;
        for (int i = 1; i < argc; ++i) {
            if (i > 1) texte += ' ';
            texte += argv[i];
        }
        lot(texte);
    }
    static char nom[] = "mosaik";
    int qt_argc = 1;
    char* qt_argv[] = {argc > 0 && argv[0] ? argv[0] : nom, nullptr};
    QApplication app(qt_argc, qt_argv);
    suite::qtforms::install();
    struct Desinstaller {
        ~Desinstaller() { suite::qtforms::uninstall(); }
    } desinstaller;
    Mosaik m(bureau_qt());

    // The buttons' pictures: the desktop's standard icons.
    struct Icone {
        int membre;
        QStyle::StandardPixmap pixmap;
    };
    const Icone icones[] = {
        {1, QStyle::SP_DialogOpenButton},       {2, QStyle::SP_DialogSaveButton},
        {3, QStyle::SP_FileDialogDetailedView}, {5, QStyle::SP_ArrowDown},
        {7, QStyle::SP_DialogDiscardButton},    {0, QStyle::SP_FileIcon},
        {4, QStyle::SP_DialogApplyButton}};
    for (const Icone& i : icones)
        m.form()
            .button("action", i.membre)
            .set_picture(app.style()->standardIcon(i.pixmap).pixmap(24, 24).toImage());

    // Closing the window unloads the form, which hides the window without closing it in
    // Qt's sense: the program ends there, once the unload is through.
    m.form().on.unload = [](int16_t&) {
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    };
    m.form().show();
    if (pret) pret(m);
    return app.exec();
}

}  // namespace mosaik
