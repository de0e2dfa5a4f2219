// Mosaik: the QR-code maker and reader. With a command line it runs in batch mode.
#include <QApplication>
#include <QStyle>

#include "mosaik.hpp"
#include "suite/paths.hpp"
#include "suite/qtforms/qtforms.hpp"

int main(int argc, char** argv) {
    // Batch mode never shows a window: it must also run where there is no display.
    const bool lot = argc > 1;
    if (lot && !qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    suite::qtforms::install();
    mosaik::Mosaik m(suite::program_dir(), mosaik::bureau_qt());

    if (lot) {
        // The calling program's whole command line is the text.
        std::string texte;
        for (int i = 1; i < argc; ++i) {
            if (i > 1) texte += ' ';
            texte += argv[i];
        }
        return m.lot(texte) ? 0 : 1;
    }

    // The buttons' pictures: the desktop's standard icons.
    struct Icone {
        int membre;
        QStyle::StandardPixmap pixmap;
    };
    const Icone icones[] = {{1, QStyle::SP_DialogOpenButton}, {2, QStyle::SP_DialogSaveButton},
                            {3, QStyle::SP_FileDialogDetailedView}, {5, QStyle::SP_ArrowDown},
                            {7, QStyle::SP_DialogDiscardButton}, {0, QStyle::SP_FileIcon},
                            {4, QStyle::SP_DialogApplyButton}};
    for (const Icone& i : icones)
        m.form().button("action", i.membre).set_picture(app.style()->standardIcon(i.pixmap).pixmap(24, 24).toImage());

    m.form().show();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}
