// Arbitrary bytes given to every thumbnail reader, then drawn as each reader's picture would
// be. The bytes go through a file in memory, since the readers open a path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "vignette.hpp"

using namespace vakor;

namespace {

// Each reader gets a short budget of its own (50 ms), so that the budget's ends are met as
// well and drawings that unfold without end do not hold the fuzzer up.
void debut(CVakorViewerExt* o) { o->Budget.Debut = Tick() - (kBudgetMs - 50); }

template <class F>
void essayer(F f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        // A model larger than memory: a failed request, as the object reports it.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int fd = ::memfd_create("vakorviewer", MFD_CLOEXEC);
    static const std::string chemin = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ::ftruncate(fd, 0) != 0) return 0;
    if (size > 0 && ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;

    auto* o = new CVakorViewerExt();
    o->TailleDemandee = {24, 20};
    o->PointsVignette.Limite = kPointsMax;
    auto chemins = [&](bool lu, bool plat = false) {
        if (lu) (void)o->DrawPaths(plat);
    };
    essayer([&] { debut(o), chemins(o->ReadIlo(chemin)); });
    essayer([&] { debut(o), chemins(o->ReadGrv(chemin, false, false)); });
    essayer([&] { debut(o), chemins(o->ReadGrv(chemin, true, true)); });
    essayer([&] { debut(o), chemins(o->ReadClp(chemin)); });
    essayer([&] { debut(o), chemins(o->ReadTur(chemin)); });
    essayer([&] { debut(o), chemins(o->ReadVc3(chemin)); });
    essayer([&] { debut(o), chemins(o->ReadPlt(chemin)); });
    essayer([&] { debut(o), chemins(o->ReadProfile(chemin)); });
    essayer([&] {
        debut(o);
        bool texte = false;
        chemins(o->ReadUpa(chemin, texte), texte);
    });
    essayer([&] { debut(o), chemins(o->ReadDxf(chemin)); });
    essayer([&] {
        debut(o);
        if (o->ReadStl(chemin)) (void)o->DrawTriangles();
    });
    essayer([&] {
        debut(o);
        if (o->ReadC3d(chemin)) (void)o->DrawTriangles();
    });
    essayer([&] {
        debut(o);
        std::optional<QImage> dib;
        (void)o->dessiner_stl(chemin, dib);
        debut(o);
        (void)o->dessiner_stl_ascii(chemin, dib);
        debut(o);
        (void)o->dessiner_c3d(chemin, dib);
    });
    o->Release();
    return 0;
}
