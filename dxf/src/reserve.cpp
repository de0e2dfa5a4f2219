#include "reserve.hpp"

#include <atomic>
#include <cstdint>
#include <new>

#include <pthread.h>

#include "dxf/entities.hpp"
#include "suite/large_pages.hpp"

namespace dxfdetail {

static_assert(kBloc == suite::kLargePageBytes);

constinit thread_local Decoupe decoupe;

namespace {

constexpr std::size_t kEntete = 64;  // the block's count, then the objects
constexpr std::size_t kObjetsParBloc = kBloc / 16;

void lacher(char* bloc, std::size_t n = 1) noexcept {
    if (bloc && vivants(bloc).fetch_sub(n, std::memory_order_acq_rel) == n)
        suite::large_pages_free(bloc, kBloc);
}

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

void nouveau_bloc(Decoupe& d) {
    if (!d.Bloc) inscrire_fin();  // the thread's first block
    char* bloc = static_cast<char*>(suite::large_pages_allocate(kBloc));
    new (bloc) std::atomic<std::size_t>(1 + kObjetsParBloc);  // the carving thread's own count
    lacher(d.Bloc, 1 + d.Restants);
    d.Bloc = bloc;
    d.Position = kEntete;
    d.Restants = kObjetsParBloc;
}

// Only this thread adds to its block: with no object left in it, it starts over, with its
// full count of objects ahead again.
void recommencer_si_vide(Decoupe& d) {
    std::atomic<std::size_t>& v = vivants(d.Bloc);
    if (v.load(std::memory_order_acquire) == 1 + d.Restants) {
        d.Position = kEntete;
        v.fetch_add(kObjetsParBloc - d.Restants, std::memory_order_relaxed);
        d.Restants = kObjetsParBloc;
    }
}

void* decouper(Decoupe& d, std::size_t place) {
    --d.Restants;
    void* p = d.Bloc + d.Position;
    d.Position += place;
    return p;
}

}  // namespace

void* allouer_autrement(std::size_t place) {
    Decoupe& d = decoupe;
    if (d.Bloc) recommencer_si_vide(d);
    if (!d.Bloc || d.Position + place > kBloc) nouveau_bloc(d);
    return decouper(d, place);
}

void rendre_ailleurs(char* bloc) noexcept { lacher(bloc); }

void* reserve_allouer_reste(std::size_t taille) noexcept {
    Decoupe& d = decoupe;
    if (!kEnBlocs || !d.Bloc) return nullptr;
    recommencer_si_vide(d);
    const std::size_t place = (taille + 15) & ~std::size_t{15};
    if (place < taille || place == 0 || place > kBloc - d.Position) return nullptr;
    return decouper(d, place);
}

// Given back as any object of its block.
void reserve_liberer_reste(void* p) noexcept { reserve_liberer(p, 16); }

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
