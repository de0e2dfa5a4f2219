// A drawing's memory: its entities, records, the texts of records and the arrays that list
// them. A drawing holds tens or hundreds of thousands of them, and taking each one's memory
// from the system a small page at a time costs more than reading them: they are carved from
// blocks of huge pages instead, which the kit's memory helper gives (suite/large_pages.hpp).
//
// The memory is the drawing's alone: the drawing and the reader that fills it use it on one
// thread, and nothing in it is shared with another drawing's, so it takes no lock. Under the
// address sanitizer the blocks are carved all the same; what is not handed out is poisoned,
// and each object is followed by a poisoned gap, so that an overrun or a use after free of
// the model's objects is still caught.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "dxf/containers.hpp"

// Whether the address sanitizer is on: gcc says so with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define DXF_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DXF_ASAN 1
#endif
#endif

#if defined(DXF_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace dxfdetail {

// Objects larger than this come from the usual allocator or, arrays, from large arrays of
// their own (dxfTailleGrandTableau).
inline constexpr std::size_t kObjetReserveMax = std::size_t(1) << 20;
static_assert(kObjetReserveMax == dxfTailleGrandTableau);

// Blocks of 2 MB aligned on 2 MB, so that an object finds its block from its address, on
// huge pages: a block costs one fault, where small pages cost one every 4 KB, and more
// again when they are given back. One block is carved at a time, from start to end; a block
// counts its live objects, plus one while it is carved, and goes back when that count falls
// to zero. The block carved, once its objects have all gone, is carved again from its start.
inline constexpr std::size_t kBloc = std::size_t(2) << 20;
inline constexpr std::size_t kEntete = 64;  // the block's count, then the objects

inline char* bloc_de(const void* objet) {
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(objet) & ~(kBloc - 1));
}
// The count of live objects at the start of each block.
inline std::size_t& vivants(char* bloc) { return *reinterpret_cast<std::size_t*>(bloc); }
void lacher(char* bloc) noexcept;

#if defined(DXF_ASAN)
// The poisoned gap after each object.
inline constexpr std::size_t kMarge = 16;
inline void ouvrir(void* objet, std::size_t taille) {
    ASAN_UNPOISON_MEMORY_REGION(objet, taille ? taille : 1);
}
// The object at `objet` goes: poisoned up to the gap after it (a second time, or an address
// that is no object, is reported as the sanitizer reports a use of poisoned memory).
void fermer(void* objet) noexcept;
#else
inline constexpr std::size_t kMarge = 0;
inline void ouvrir(void*, std::size_t) {}
inline void fermer(void*) noexcept {}
#endif

// The room an object of `taille` bytes takes: 16-byte aligned, at least 16 bytes.
inline std::size_t place(std::size_t taille) {
    return (taille ? (taille + 15) & ~std::size_t{15} : 16) + kMarge;
}

}  // namespace dxfdetail

class dxfMemoire {
public:
    dxfMemoire() = default;
    // Carving stops in the block being carved, which goes back once its last object has
    // gone: a program keeps no huge page of a drawing it has let go (a process forked then
    // would copy that page bit by bit as it carved on).
    ~dxfMemoire();
    dxfMemoire(const dxfMemoire&) = delete;
    dxfMemoire& operator=(const dxfMemoire&) = delete;

    // `taille` bytes (at most kObjetReserveMax) aligned on 16. Throws std::bad_alloc. Inline,
    // as the model takes one for most groups it reads.
    void* allouer(std::size_t taille) {
        using namespace dxfdetail;
        const std::size_t n = place(taille);
        char* const bloc = Bloc;
        const std::size_t position = Position;
        // The usual way: the block has room, and objects in it.
        if (bloc && position + n <= kBloc && vivants(bloc) != 1) [[likely]] {
            ++vivants(bloc);
            Position = position + n;
            ouvrir(bloc + position, taille);
            return bloc + position;
        }
        return allouer_autrement(n, taille);
    }

    // `taille` bytes, of any size, from what is left of the block being carved, or null when
    // they do not fit there: a large piece that shares the huge page of the objects read with
    // it rather than clearing one of its own. Given back as any object (liberer).
    void* allouer_reste(std::size_t taille) noexcept;

    // An object of any memory's blocks given back: to its block, which its address names.
    static void liberer(void* objet) noexcept {
        using namespace dxfdetail;
        char* bloc = bloc_de(objet);
        fermer(objet);
        if (--vivants(bloc) == 0) [[unlikely]]
            lacher(bloc);
    }
    // Objects given back together: the objects of one block (a holder's records, carved one
    // after the other) count down their block once.
    static void liberer_tous(void* const* objets, std::size_t n) noexcept;

private:
    // What the usual way does not: a first or a new block, one to carve again from its start.
    void* allouer_autrement(std::size_t n, std::size_t taille);
    void nouveau_bloc();
    // `n` bytes carved where the block being carved is at, for an object of `taille` bytes.
    void* decouper(std::size_t n, std::size_t taille) noexcept;

    char* Bloc = nullptr;
    std::size_t Position = 0;
};
