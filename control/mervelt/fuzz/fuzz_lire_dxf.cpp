// Arbitrary bytes as a drawing given to the control's LireDxf: read, converted to paths at
// the import's own precision, scaled to millimetres.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <suite/host.hpp>

#include "mervelt/controle.hpp"

namespace {
std::filesystem::path g_fichier;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_fichier = std::filesystem::temp_directory_path() /
                ("fuzz_lire_dxf_" + std::to_string(::getpid()) + ".dxf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_fichier.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    std::ofstream(g_fichier, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    suite::SilentHost hote;
    suite::ScopedHost portee(hote);
    CMerveltCtrl c;
    const int32_t n = c.LireDxf(g_fichier.string(), 0.1f);
    if (n < -1) std::abort();
    return 0;
}
