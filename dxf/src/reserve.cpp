#include "reserve.hpp"

#include <atomic>
#include <cstdint>
#include <new>

#include "dxf/entities.hpp"
#include "suite/large_pages.hpp"

namespace dxfdetail {

namespace {

// Blocks of 2 MB aligned on 2 MB, so that an object finds its block from its address, on
// huge pages: a block costs one fault, where small pages cost one every 4 KB, and more
// again when they are given back. Each thread carves its own block; a block counts its
// live objects, plus one while a thread carves it, and goes back to the system when that
// count falls to zero. A block whose objects have all gone is carved again from its start.
constexpr std::size_t kBloc = suite::kLargePageBytes;
constexpr std::size_t kEntete = 64;  // the block's count, then the objects

struct Entete {
    std::atomic<std::size_t> Vivants;
};

Entete& entete(char* bloc) { return *reinterpret_cast<Entete*>(bloc); }

void lacher(char* bloc, std::size_t n = 1) noexcept {
    if (bloc && entete(bloc).Vivants.fetch_sub(n, std::memory_order_acq_rel) == n)
        suite::large_pages_free(bloc, kBloc);
}

// The carving thread adds to its block's count once, when it takes the block, as many
// objects as the block can hold, and spends them one by one without touching the shared
// count; what it has not spent goes back when it lets go of the block.
constexpr std::size_t kObjetsParBloc = kBloc / 16;

struct Decoupe {
    char* Bloc = nullptr;  // being carved by this thread
    std::size_t Position = 0;
    std::size_t Restants = 0;  // objects counted in advance, not carved yet
    ~Decoupe() { lacher(Bloc, 1 + Restants); }

    void nouveau_bloc() {
        char* bloc = static_cast<char*>(suite::large_pages_allocate(kBloc));
        new (bloc) Entete{{1 + kObjetsParBloc}};  // the carving thread's own count
        lacher(Bloc, 1 + Restants);
        Bloc = bloc;
        Position = kEntete;
        Restants = kObjetsParBloc;
    }
};

thread_local Decoupe decoupe;

}  // namespace

// Under the address sanitizer every object keeps its own allocation, so that a use after
// free or an overrun is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEnBlocs = false;
#else
constexpr bool kEnBlocs = true;
#endif

void* reserve_allouer(std::size_t taille) {
    if (!kEnBlocs || taille > kObjetReserveMax) return ::operator new(taille);
    // At least 16 bytes an object, so that a block never holds more than it counted ahead.
    const std::size_t place = taille ? (taille + 15) & ~std::size_t{15} : 16;
    Decoupe& d = decoupe;
    if (d.Bloc) {
        Entete& e = entete(d.Bloc);
        // Only this thread adds to its block: with no object left in it, it starts over,
        // with its full count of objects ahead again.
        if (e.Vivants.load(std::memory_order_acquire) == 1 + d.Restants) {
            d.Position = kEntete;
            e.Vivants.fetch_add(kObjetsParBloc - d.Restants, std::memory_order_relaxed);
            d.Restants = kObjetsParBloc;
        }
        if (d.Position + place > kBloc) d.nouveau_bloc();
    } else {
        d.nouveau_bloc();
    }
    --d.Restants;
    void* p = d.Bloc + d.Position;
    d.Position += place;
    return p;
}

void reserve_liberer(void* p, std::size_t taille) noexcept {
    if (!p) return;
    if (!kEnBlocs || taille > kObjetReserveMax) {
        ::operator delete(p);
        return;
    }
    lacher(reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBloc - 1)));
}

}  // namespace dxfdetail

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
