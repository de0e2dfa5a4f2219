// Arbitrary bytes as the host's picture given to VectoriserImage: decoded by whatever
// format the content names, checked against the import's own bounds, traced by potrace.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QtGlobal>

#include <suite/host.hpp>

#include "mervelt/importateur.hpp"

namespace {
// One working folder per process, created once and reused for every input.
std::filesystem::path g_dossier;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The process id in the name keeps parallel fuzzing processes from overwriting each other's
    // picture.
    g_dossier =
        std::filesystem::temp_directory_path() / ("fuzz_vectoriser_" + std::to_string(::getpid()));
    std::filesystem::create_directories(g_dossier);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Covers harnesses that run inputs without calling the initialiser.
    if (g_dossier.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    // The input becomes the picture file the host would leave. trunc drops a longer earlier input,
    // and the temporary stream is closed at the end of the statement, before the tracing reads the
    // file.
    std::ofstream(g_dossier / "quelmar_import.bmp", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CChemin segments;
    bool exterieur = false;
    Importateur imp(segments, exterieur);
    imp.DossierHote = g_dossier;
    // Points the fallback at a file that is never written, so only the input is traced.
    imp.ImageSecours = g_dossier / "absent.bmp";
    // Swallows the messages shown for refused or unreadable pictures.
    suite::SilentHost hote;
    suite::ScopedHost portee(hote);
    const int32_t n = imp.VectoriserImage(0.1f, 0, 20);
    // Aborting lets the fuzzer record a count that disagrees with the segments, or any non-finite
    // point.
    if (n != segments.Nombre) std::abort();
    for (int32_t i = 0; i < segments.Nombre; ++i)
        if (!std::isfinite(segments.Points[i].X) || !std::isfinite(segments.Points[i].Y))
            std::abort();
    return 0;
}
