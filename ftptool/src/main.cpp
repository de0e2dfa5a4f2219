// RUVO_: diagnostic reports to the vendor's FTP server, updates from it.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include "ruvo.hpp"
#include "suite/qtforms/qtforms.hpp"

namespace ruvo {
void brancher_glisser(Ruvo& r);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    suite::qtforms::install();
    ruvo::Lieux lieux = ruvo::lieux_systeme();
    if (QScreen* ecran = QGuiApplication::primaryScreen()) {
        lieux.ecran_largeur = ecran->geometry().width() * 15;
        lieux.ecran_hauteur = ecran->geometry().height() * 15;
    }
    ruvo::Ruvo r(lieux);
    r.pause = [](int ms) { QThread::msleep(ms); };
    r.form().show();
    ruvo::brancher_glisser(r);
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    // Closing the window unloads the form, which hides its window rather than closing it:
    // the program ends with its form.
    r.form().on.unload = [&app](int16_t& annuler) {
        if (!annuler) QMetaObject::invokeMethod(&app, &QApplication::quit, Qt::QueuedConnection);
    };
    return app.exec();
}
