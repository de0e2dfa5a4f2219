// The desktop services of Mosaik on Qt: clipboard and printer.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "mosaik.hpp"
#include "suite/paths.hpp"

namespace mosaik {

Bureau bureau_qt() {
    Bureau b;
    b.copier_image = [](const QImage& img) {
        QClipboard* c = QGuiApplication::clipboard();
        c->clear();
        c->setImage(img);
    };
    b.image_presse_papier = []() -> std::optional<QImage> {
        const QMimeData* m = QGuiApplication::clipboard()->mimeData();
        if (!m || !m->hasImage()) return std::nullopt;
        return QGuiApplication::clipboard()->image();
    };
    b.imprimer = [](const QImage& img) {
        QPrinter printer(QPrinter::HighResolution);
        // With no printer installed, the page goes to a PDF file in the user's folder.
        if (QPrinterInfo::defaultPrinter().isNull()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QFile::decodeName(suite::user_path("QR-CODE.pdf").c_str()));
        }
        QPainter p;
        if (!p.begin(&printer)) return false;
        // The picture at its own size (96 pixels an inch), 2 inches across from the page's corner.
        const double dpi = printer.resolution();
        const double echelle = dpi / 96.0;
        QRectF cible(2 * dpi, 0, img.width() * echelle, img.height() * echelle);
        p.drawImage(cible, img);
        return p.end();
    };
    return b;
}

}  // namespace mosaik
