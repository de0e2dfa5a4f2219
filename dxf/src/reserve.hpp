// Memory of the model's many small objects: entities, records, the texts of records and
// the arrays that list them. A drawing holds tens or hundreds of thousands of them, and
// taking each one's memory from the system a small page at a time costs more than reading
// them: they are carved from blocks of huge pages instead.
#pragma once
#include <cstddef>

namespace dxfdetail {

// Objects larger than this come from the usual allocator.
inline constexpr std::size_t kObjetReserveMax = std::size_t(1) << 20;

// `taille` bytes aligned on 16; give them back with reserve_liberer and the same size.
// Throws std::bad_alloc.
void* reserve_allouer(std::size_t taille);
void reserve_liberer(void* p, std::size_t taille) noexcept;

// `taille` bytes, of any size, from what is left of the block this thread carves, or null
// when they do not fit there: a large piece that shares the huge page of the objects read
// with it rather than clearing one of its own. Give them back with reserve_liberer_reste.
void* reserve_allouer_reste(std::size_t taille) noexcept;
void reserve_liberer_reste(void* p) noexcept;

}  // namespace dxfdetail
