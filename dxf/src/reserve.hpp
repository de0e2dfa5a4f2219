// Memory of the model's many small objects: entities, records, the texts of records and
// the arrays that list them. A drawing holds tens or hundreds of thousands of them, and
// taking each one's memory from the system a small page at a time costs more than reading
// them: they are carved from blocks of huge pages instead, which the kit's memory helper
// gives (suite/large_pages.hpp).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

namespace dxfdetail {

// Objects larger than this come from the usual allocator.
inline constexpr std::size_t kObjetReserveMax = std::size_t(1) << 20;

// Blocks of 2 MB aligned on 2 MB, so that an object finds its block from its address, on
// huge pages: a block costs one fault, where small pages cost one every 4 KB, and more
// again when they are given back. One block is carved at a time, from start to end; a block
// counts its live objects, plus one while it is carved, and goes back when that count falls
// to zero. The block carved, once its objects have all gone, is carved again from its start.
inline constexpr std::size_t kBloc = std::size_t(2) << 20;

// Under the address sanitizer every object keeps its own allocation, so that a use after
// free or an overrun is still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kEnBlocs = false;
#else
inline constexpr bool kEnBlocs = true;
#endif

// The block being carved. One thread reads a drawing; a short lock keeps the carving whole
// where a program makes or frees model objects on more than one thread.
struct Decoupe {
    char* Bloc = nullptr;
    std::size_t Position = 0;
    std::atomic_flag Verrou;
    void prendre() noexcept {
        while (Verrou.test_and_set(std::memory_order_acquire)) {}
    }
    void rendre() noexcept { Verrou.clear(std::memory_order_release); }
};
extern constinit Decoupe decoupe;

// The count of live objects at the start of each block (changed under the lock only).
inline std::size_t& vivants(char* bloc) { return *reinterpret_cast<std::size_t*>(bloc); }

// What the usual ways below do not, the lock held: a first or a new block, one to carve again
// from its start; a block whose last object went.
void* allouer_autrement(Decoupe& d, std::size_t place);
void lacher(char* bloc) noexcept;

// `taille` bytes aligned on 16; give them back with reserve_liberer and the same size.
// Throws std::bad_alloc. Inline, as the model takes one for most groups it reads.
inline void* reserve_allouer(std::size_t taille) {
    if (!kEnBlocs || taille > kObjetReserveMax) return ::operator new(taille);
    // At least 16 bytes an object.
    const std::size_t place = taille ? (taille + 15) & ~std::size_t{15} : 16;
    Decoupe& d = decoupe;
    d.prendre();
    char* const bloc = d.Bloc;
    const std::size_t position = d.Position;
    // The usual way: the block has room, and objects in it.
    if (bloc && position + place <= kBloc && vivants(bloc) != 1) [[likely]] {
        ++vivants(bloc);
        d.Position = position + place;
        d.rendre();
        return bloc + position;
    }
    void* p = nullptr;
    try {
        p = allouer_autrement(d, place);
    } catch (...) {
        d.rendre();
        throw;
    }
    d.rendre();
    return p;
}

inline void reserve_liberer(void* p, std::size_t taille) noexcept {
    if (!p) return;
    if (!kEnBlocs || taille > kObjetReserveMax) {
        ::operator delete(p);
        return;
    }
    char* bloc = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBloc - 1));
    Decoupe& d = decoupe;
    d.prendre();
    if (--vivants(bloc) == 0) [[unlikely]]
        lacher(bloc);
    d.rendre();
}

// Objects of reserve_allouer, none larger than kObjetReserveMax, given back together: the
// objects of one block (a holder's records, carved one after the other) under one lock.
inline void reserve_liberer_tous(void* const* objets, std::size_t n) noexcept {
    if (!kEnBlocs) {
        for (std::size_t i = 0; i < n; ++i) ::operator delete(objets[i]);
        return;
    }
    Decoupe& d = decoupe;
    d.prendre();
    char* bloc = nullptr;
    std::size_t rendus = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char* b =
            reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(objets[i]) & ~(kBloc - 1));
        if (b != bloc) {
            if (bloc && (vivants(bloc) -= rendus) == 0) lacher(bloc);
            bloc = b;
            rendus = 0;
        }
        ++rendus;
    }
    if (bloc && (vivants(bloc) -= rendus) == 0) lacher(bloc);
    d.rendre();
}

// `taille` bytes, of any size, from what is left of the block being carved, or null when
// they do not fit there: a large piece that shares the huge page of the objects read with
// it rather than clearing one of its own. Give them back with reserve_liberer_reste.
void* reserve_allouer_reste(std::size_t taille) noexcept;
void reserve_liberer_reste(void* p) noexcept;

// Carving stops in the block being carved, which goes back once its last object has gone:
// called when a drawing goes, so that a program keeps no huge page of a drawing it has let
// go (a process forked then would copy that page bit by bit as it carved on).
void reserve_lacher_bloc() noexcept;

}  // namespace dxfdetail
