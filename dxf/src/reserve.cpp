#include "reserve.hpp"

#include <new>

#include "dxf/containers.hpp"
#include "suite/large_pages.hpp"

namespace dxfdetail {

static_assert(kBloc == suite::kLargePageBytes);

constinit Decoupe decoupe;

namespace {

constexpr std::size_t kEntete = 64;  // the block's count, then the objects

void nouveau_bloc(Decoupe& d) {
    char* bloc = static_cast<char*>(suite::large_pages_allocate(kBloc));
    vivants(bloc) = 1;  // carved
    if (d.Bloc && --vivants(d.Bloc) == 0) lacher(d.Bloc);
    d.Bloc = bloc;
    d.Position = kEntete;
}

// The block carved, with no object left in it, starts over.
void recommencer_si_vide(Decoupe& d) {
    if (vivants(d.Bloc) == 1) d.Position = kEntete;
}

void* decouper(Decoupe& d, std::size_t place) {
    ++vivants(d.Bloc);
    void* p = d.Bloc + d.Position;
    d.Position += place;
    return p;
}

}  // namespace

void lacher(char* bloc) noexcept { suite::large_pages_free(bloc, kBloc); }

void* allouer_autrement(Decoupe& d, std::size_t place) {
    if (d.Bloc) recommencer_si_vide(d);
    if (!d.Bloc || d.Position + place > kBloc) nouveau_bloc(d);
    return decouper(d, place);
}

void* reserve_allouer_reste(std::size_t taille) noexcept {
    if (!kEnBlocs) return nullptr;
    Decoupe& d = decoupe;
    d.prendre();
    void* p = nullptr;
    if (d.Bloc) {
        recommencer_si_vide(d);
        const std::size_t place = (taille + 15) & ~std::size_t{15};
        if (place >= taille && place != 0 && place <= kBloc - d.Position) p = decouper(d, place);
    }
    d.rendre();
    return p;
}

void reserve_lacher_bloc() noexcept {
    Decoupe& d = decoupe;
    d.prendre();
    if (d.Bloc && --vivants(d.Bloc) == 0) lacher(d.Bloc);
    d.Bloc = nullptr;
    d.Position = 0;
    d.rendre();
}

// Given back as any object of its block.
void reserve_liberer_reste(void* p) noexcept { reserve_liberer(p, 16); }

}  // namespace dxfdetail

// ---------------------------------------------------------------- arrays of the model

namespace {
// A large array takes whole huge pages on a huge-page boundary: memory not so placed is
// taken a small page at a time, a fault every 4 KB.
std::size_t pages(std::size_t octets) {
    const std::size_t n = (octets + suite::kLargePageBytes - 1) & ~(suite::kLargePageBytes - 1);
    if (n < octets) throw std::bad_alloc();
    return n;
}
}  // namespace

void* dxfGrandTableau(std::size_t octets) { return suite::large_pages_allocate(pages(octets)); }

void* dxfGrandTableauRetaille(void* p, std::size_t avant, std::size_t apres) {
    return suite::large_pages_resize(p, pages(avant), pages(apres));
}

void dxfGrandTableauLiberer(void* p, std::size_t octets) noexcept {
    // The size was rounded without overflow when the array was made.
    if (p)
        suite::large_pages_free(
            p, (octets + suite::kLargePageBytes - 1) & ~(suite::kLargePageBytes - 1));
}

void* dxfAllouerObjet(std::size_t octets) {
    if (octets >= dxfTailleGrandTableau) return dxfGrandTableau(octets);
    return dxfdetail::reserve_allouer(octets);
}

void dxfLibererObjet(void* p, std::size_t octets) noexcept {
    if (octets >= dxfTailleGrandTableau)
        dxfGrandTableauLiberer(p, octets);
    else
        dxfdetail::reserve_liberer(p, octets);
}
