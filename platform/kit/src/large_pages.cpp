#include "suite/large_pages.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace suite {

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapped = false;
#else
constexpr bool kMapped = true;
#endif

bool mapped(std::size_t bytes) { return kMapped && bytes >= kLargePageBytes; }

std::uintptr_t round_up(std::uintptr_t v, std::uintptr_t step) {
    return (v + step - 1) & ~(step - 1);
}
std::uintptr_t round_down(std::uintptr_t v, std::uintptr_t step) { return v & ~(step - 1); }
}  // namespace

namespace {
// `bytes` (a multiple of the huge page) of fresh memory on a huge-page boundary: one huge
// page more than needed is mapped, and what lies outside the aligned stretch is given back
// at once.
void* map_aligned(std::size_t bytes, int extra_flags) {
    if (bytes + kLargePageBytes < bytes) throw std::bad_alloc();
    void* p = ::mmap(nullptr, bytes + kLargePageBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | extra_flags, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = round_up(start, kLargePageBytes);
    if (aligned > start) ::munmap(p, aligned - start);
    const std::uintptr_t end = start + bytes + kLargePageBytes;
    if (end > aligned + bytes)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
    advise_large_pages(reinterpret_cast<void*>(aligned), bytes);
    return reinterpret_cast<void*>(aligned);
}

std::size_t whole_large_pages(std::size_t bytes) {
    const std::size_t size = round_up(bytes ? bytes : 1, kLargePageBytes);
    if (size < bytes) throw std::bad_alloc();
    return size;
}
}  // namespace

void* large_pages_allocate(std::size_t bytes) {
    if (!mapped(bytes)) return ::operator new(bytes);
    return map_aligned(whole_large_pages(bytes), 0);
}

void* reserve_address_space(std::size_t bytes) {
    return map_aligned(whole_large_pages(bytes), MAP_NORESERVE);
}

void release_reserved(void* p, std::size_t bytes) noexcept {
    if (p) ::munmap(p, round_up(bytes ? bytes : 1, kLargePageBytes));
}

void large_pages_free(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (!mapped(bytes)) {
        ::operator delete(p);
        return;
    }
    ::munmap(p, round_up(bytes, kLargePageBytes));
}

void advise_large_pages(void* p, std::size_t bytes) noexcept {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = round_up(a, kLargePageBytes);
    const std::uintptr_t end = round_down(a + bytes, kLargePageBytes);
    // Only a hint: where the system has no huge pages the memory stays in small ones.
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace suite
