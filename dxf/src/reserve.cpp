#include "reserve.hpp"

#include <new>

#include "suite/large_pages.hpp"

#if defined(DXF_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

using namespace dxfdetail;

static_assert(kBloc == suite::kLargePageBytes);

// A block is address space of the kit's on a huge-page boundary, mapped so in every build:
// the usual allocator, which the kit uses under the address sanitizer, would not align it.
void dxfMemoire::nouveau_bloc() {
    char* bloc = static_cast<char*>(suite::reserve_address_space(kBloc));
#if defined(DXF_ASAN)
    ASAN_POISON_MEMORY_REGION(bloc + kEntete, kBloc - kEntete);
    // The objects carved there point at memory of the heap: the leak checker looks there.
    __lsan_register_root_region(bloc, kBloc);
#endif
    vivants(bloc) = 1;  // carved
    if (Bloc && --vivants(Bloc) == 0) lacher(Bloc);
    Bloc = bloc;
    Position = kEntete;
}

void dxfdetail::lacher(char* bloc) noexcept {
#if defined(DXF_ASAN)
    __lsan_unregister_root_region(bloc, kBloc);
    ASAN_UNPOISON_MEMORY_REGION(bloc, kBloc);
#endif
    suite::release_reserved(bloc, kBloc);
}

#if defined(DXF_ASAN)
void dxfdetail::fermer(void* objet) noexcept {
    char* p = static_cast<char*>(objet);
    if (__asan_address_is_poisoned(p)) {
        [[maybe_unused]] const char lu = *static_cast<volatile char*>(objet);
    }
    const char* fin = bloc_de(p) + kBloc;
    void* marge = __asan_region_is_poisoned(p, static_cast<std::size_t>(fin - p));
    ASAN_POISON_MEMORY_REGION(
        p, static_cast<std::size_t>((marge ? static_cast<char*>(marge) : fin) - p));
}
#endif

dxfMemoire::~dxfMemoire() {
    if (Bloc && --vivants(Bloc) == 0) lacher(Bloc);
}

void* dxfMemoire::decouper(std::size_t n, std::size_t taille) noexcept {
    ++vivants(Bloc);
    void* p = Bloc + Position;
    Position += n;
    ouvrir(p, taille);
    return p;
}

void* dxfMemoire::allouer_autrement(std::size_t n, std::size_t taille) {
    // The block carved, with no object left in it, starts over.
    if (Bloc && vivants(Bloc) == 1) Position = kEntete;
    if (!Bloc || Position + n > kBloc) nouveau_bloc();
    return decouper(n, taille);
}

void* dxfMemoire::allouer_reste(std::size_t taille) noexcept {
    if (!Bloc) return nullptr;
    if (vivants(Bloc) == 1) Position = kEntete;
    const std::size_t n = place(taille);
    if (n < taille || n > kBloc - Position) return nullptr;
    return decouper(n, taille);
}

void dxfMemoire::liberer_tous(void* const* objets, std::size_t n) noexcept {
    char* bloc = nullptr;
    std::size_t rendus = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char* b = bloc_de(objets[i]);
        fermer(objets[i]);
        if (b != bloc) {
            if (bloc && (vivants(bloc) -= rendus) == 0) lacher(bloc);
            bloc = b;
            rendus = 0;
        }
        ++rendus;
    }
    if (bloc && (vivants(bloc) -= rendus) == 0) lacher(bloc);
}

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

void* dxfAllouerObjet(dxfMemoire* memoire, std::size_t octets) {
    if (octets >= dxfTailleGrandTableau) return dxfGrandTableau(octets);
    return memoire ? memoire->allouer(octets) : ::operator new(octets);
}

void dxfLibererObjet(dxfMemoire* memoire, void* p, std::size_t octets) noexcept {
    if (!p) return;
    if (octets >= dxfTailleGrandTableau)
        dxfGrandTableauLiberer(p, octets);
    else if (memoire)
        dxfMemoire::liberer(p);
    else
        ::operator delete(p);
}
