// Memory of the model's many small objects: entities, records, the texts of records and
// the arrays that list them. A drawing holds tens or hundreds of thousands of them, and
// taking each one's memory from the system a small page at a time costs more than reading
// them: they are carved from blocks of huge pages instead.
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
// again when they are given back. Each thread carves its own block; a block counts its
// live objects, plus one while a thread carves it, and goes back to the system when that
// count falls to zero. A block whose objects have all gone is carved again from its start.
inline constexpr std::size_t kBloc = std::size_t(2) << 20;

// Under the address sanitizer every object keeps its own allocation, so that a use after
// free or an overrun is still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kEnBlocs = false;
#else
inline constexpr bool kEnBlocs = true;
#endif

// The block a thread carves. The thread adds to the block's count once, when it takes the
// block, as many objects as the block can hold, and spends them one by one without touching
// the shared count; what it has not spent goes back when it lets go of the block. An object
// of that block that this thread gives back returns to what it holds ahead, again without
// touching the shared count. Plain data, reached on every object without a check that it
// was constructed.
struct Decoupe {
    char* Bloc = nullptr;  // being carved by this thread
    std::size_t Position = 0;
    std::size_t Restants = 0;  // objects counted in advance, not carved yet
};
extern constinit thread_local Decoupe decoupe;

// The count of live objects at the start of each block.
inline std::atomic<std::size_t>& vivants(char* bloc) {
    return *reinterpret_cast<std::atomic<std::size_t>*>(bloc);
}

// What the usual ways below do not: a first or a new block, one to carve again from its
// start; an object of another block.
void* allouer_autrement(std::size_t place);
void rendre_ailleurs(char* bloc) noexcept;

// `taille` bytes aligned on 16; give them back with reserve_liberer and the same size.
// Throws std::bad_alloc. Inline, as the model takes one for most groups it reads.
inline void* reserve_allouer(std::size_t taille) {
    if (!kEnBlocs || taille > kObjetReserveMax) return ::operator new(taille);
    // At least 16 bytes an object, so that a block never holds more than it counted ahead.
    const std::size_t place = taille ? (taille + 15) & ~std::size_t{15} : 16;
    Decoupe& d = decoupe;
    char* const bloc = d.Bloc;
    const std::size_t position = d.Position, restants = d.Restants;
    // The usual way: the block has room, and objects in it.
    if (bloc && position + place <= kBloc &&
        vivants(bloc).load(std::memory_order_acquire) != 1 + restants) [[likely]] {
        d.Restants = restants - 1;
        d.Position = position + place;
        return bloc + position;
    }
    return allouer_autrement(place);
}

inline void reserve_liberer(void* p, std::size_t taille) noexcept {
    if (!p) return;
    if (!kEnBlocs || taille > kObjetReserveMax) {
        ::operator delete(p);
        return;
    }
    char* bloc = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBloc - 1));
    Decoupe& d = decoupe;
    if (bloc == d.Bloc) [[likely]]
        ++d.Restants;
    else
        rendre_ailleurs(bloc);
}

// `taille` bytes, of any size, from what is left of the block this thread carves, or null
// when they do not fit there: a large piece that shares the huge page of the objects read
// with it rather than clearing one of its own. Give them back with reserve_liberer_reste.
void* reserve_allouer_reste(std::size_t taille) noexcept;
void reserve_liberer_reste(void* p) noexcept;

}  // namespace dxfdetail
