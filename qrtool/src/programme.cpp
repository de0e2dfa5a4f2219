// Mosaik as it runs: the application, the desktop's services, then the window or the batch mode.
#include <QApplication>
#include <QMetaObject>
#include <QStyle>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "mosaik.hpp"
#include "lot.hpp"
#include "suite/paths.hpp"
#include "suite/qtforms/qtforms.hpp"

namespace mosaik {

int programme(int argc, char** argv, const std::function<void(Mosaik&)>& pret) {
    // The text is the command line as the calling program wrote it: Qt would take its own
    // options (-style, -platform, -reverse...) out of it, so Qt sees none of the arguments.
    if (argc > 1) lot_en_ligne(argc, argv);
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
