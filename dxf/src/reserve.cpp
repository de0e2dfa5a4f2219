#include "reserve.hpp"

#include <atomic>
#include <cstdint>
#include <new>

#include <pthread.h>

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
// count; what it has not spent goes back when it lets go of the block. An object of that
// block that this thread gives back returns to what it holds ahead, again without touching
// the shared count.
constexpr std::size_t kObjetsParBloc = kBloc / 16;

// Plain data, reached on every object without a check that it was constructed; the thread
// lets go of its block when it ends (inscrire_fin).
struct Decoupe {
    char* Bloc = nullptr;  // being carved by this thread
    std::size_t Position = 0;
    std::size_t Restants = 0;  // objects counted in advance, not carved yet
};

constinit thread_local Decoupe decoupe;

// The thread's end lets go of its last block: through a key of the threads library, made
// once for the process, rather than an object of the thread's own whose destruction each
// thread would register with the C++ runtime (a fresh program faults in its pages for it).
void inscrire_fin() {
    static const pthread_key_t* const cle = [] {
        static pthread_key_t k;
        const auto fin = [](void*) {
            lacher(decoupe.Bloc, 1 + decoupe.Restants);
            decoupe = Decoupe{};
        };
        return pthread_key_create(&k, fin) == 0 ? &k : nullptr;
    }();
    if (cle) pthread_setspecific(*cle, &decoupe);
}

[[gnu::noinline]] void nouveau_bloc(Decoupe& d) {
    if (!d.Bloc) inscrire_fin();  // the thread's first block
    char* bloc = static_cast<char*>(suite::large_pages_allocate(kBloc));
    new (bloc) Entete{{1 + kObjetsParBloc}};  // the carving thread's own count
    lacher(d.Bloc, 1 + d.Restants);
    d.Bloc = bloc;
    d.Position = kEntete;
    d.Restants = kObjetsParBloc;
}

// Only this thread adds to its block: with no object left in it, it starts over, with its
// full count of objects ahead again.
void recommencer_si_vide(Decoupe& d) {
    Entete& e = entete(d.Bloc);
    if (e.Vivants.load(std::memory_order_acquire) == 1 + d.Restants) {
        d.Position = kEntete;
        e.Vivants.fetch_add(kObjetsParBloc - d.Restants, std::memory_order_relaxed);
        d.Restants = kObjetsParBloc;
    }
}

void* decouper(Decoupe& d, std::size_t place) {
    --d.Restants;
    void* p = d.Bloc + d.Position;
    d.Position += place;
    return p;
}

void rendre(void* p) noexcept {
    char* bloc = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBloc - 1));
    Decoupe& d = decoupe;
    if (bloc == d.Bloc)
        ++d.Restants;
    else
        lacher(bloc);
}

}  // namespace

// Under the address sanitizer every object keeps its own allocation, so that a use after
// free or an overrun is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEnBlocs = false;
#else
constexpr bool kEnBlocs = true;
#endif

namespace {
// What the usual way below does not: a first or a new block, or one to carve again from its
// start.
[[gnu::noinline]] void* allouer_autrement(std::size_t place) {
    Decoupe& d = decoupe;
    if (d.Bloc) recommencer_si_vide(d);
    if (!d.Bloc || d.Position + place > kBloc) nouveau_bloc(d);
    return decouper(d, place);
}
}  // namespace

void* reserve_allouer(std::size_t taille) {
    if (!kEnBlocs || taille > kObjetReserveMax) return ::operator new(taille);
    // At least 16 bytes an object, so that a block never holds more than it counted ahead.
    const std::size_t place = taille ? (taille + 15) & ~std::size_t{15} : 16;
    Decoupe& d = decoupe;
    char* const bloc = d.Bloc;
    const std::size_t position = d.Position, restants = d.Restants;
    // The usual way: the block has room, and objects in it.
    if (bloc && position + place <= kBloc &&
        entete(bloc).Vivants.load(std::memory_order_acquire) != 1 + restants) [[likely]] {
        d.Restants = restants - 1;
        d.Position = position + place;
        return bloc + position;
    }
    return allouer_autrement(place);
}

void reserve_liberer(void* p, std::size_t taille) noexcept {
    if (!p) return;
    if (!kEnBlocs || taille > kObjetReserveMax) {
        ::operator delete(p);
        return;
    }
    rendre(p);
}

void* reserve_allouer_reste(std::size_t taille) noexcept {
    Decoupe& d = decoupe;
    if (!kEnBlocs || !d.Bloc) return nullptr;
    recommencer_si_vide(d);
    const std::size_t place = (taille + 15) & ~std::size_t{15};
    if (place < taille || place == 0 || place > kBloc - d.Position) return nullptr;
    return decouper(d, place);
}

void reserve_liberer_reste(void* p) noexcept {
    if (p) rendre(p);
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
