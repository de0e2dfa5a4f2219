// Arbitrary bytes as an SVG document given to LireSvg: parsed, drawn into the recording
// device, flattened and simplified into the current segments.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QtGlobal>

#include "mervelt/importateur.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The parser's warnings about broken documents would be most of the run's time.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CChemin segments;
    bool exterieur = false;
    Importateur imp(segments, exterieur);
    const int32_t n = imp.LireSvgDonnees(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (n != segments.Nombre) std::abort();
    for (int32_t i = 0; i < segments.Nombre; ++i)
        if (!std::isfinite(segments.Points[i].X) || !std::isfinite(segments.Points[i].Y))
            std::abort();
    return 0;
}
