#include "reserve.hpp"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>

#include "suite/large_pages.hpp"

namespace dxfdetail {

namespace {

// Blocks of 2 MB aligned on 2 MB, so that an object finds its block from its address.
// Each thread carves its own block; a block counts its live objects, plus one while a
// thread carves it, and goes back to the system when that count falls to zero. A block
// whose objects have all gone is carved again from its start.
constexpr std::size_t kBloc = suite::kLargePageBytes;
constexpr std::size_t kEntete = 64;  // the block's count and end, then the objects
// The first block of a thread serves its first 64 KB of objects on small pages: a small
// drawing takes a few pages rather than a whole huge page. What goes beyond goes to
// blocks of huge pages, which cost one fault each instead of one every 4 KB.
constexpr std::size_t kPremierBloc = std::size_t(64) << 10;

struct Entete {
    std::atomic<std::size_t> Vivants;
    std::size_t Fin;
};

Entete& entete(char* bloc) { return *reinterpret_cast<Entete*>(bloc); }

void lacher(char* bloc) noexcept {
    if (bloc && entete(bloc).Vivants.fetch_sub(1, std::memory_order_acq_rel) == 1)
        suite::large_pages_free(bloc, kBloc);
}

struct Decoupe {
    char* Bloc = nullptr;  // being carved by this thread
    std::size_t Position = 0;
    bool Premier = true;  // the thread has carved no block yet
    ~Decoupe() { lacher(Bloc); }

    void nouveau_bloc() {
        char* bloc = static_cast<char*>(suite::large_pages_allocate(kBloc));
        const std::size_t fin = Premier ? kPremierBloc : kBloc;
        if (Premier) ::madvise(bloc, kBloc, MADV_NOHUGEPAGE);
        Premier = false;
        new (bloc) Entete{{1}, fin};  // the carving thread's own count
        lacher(Bloc);
        Bloc = bloc;
        Position = kEntete;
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
    const std::size_t place = (taille + 15) & ~std::size_t{15};
    Decoupe& d = decoupe;
    if (d.Bloc) {
        Entete& e = entete(d.Bloc);
        // Only this thread adds to its block: with no object left in it, it starts over.
        if (e.Vivants.load(std::memory_order_acquire) == 1) d.Position = kEntete;
        if (d.Position + place > e.Fin) d.nouveau_bloc();
    } else {
        d.nouveau_bloc();
    }
    entete(d.Bloc).Vivants.fetch_add(1, std::memory_order_relaxed);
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
