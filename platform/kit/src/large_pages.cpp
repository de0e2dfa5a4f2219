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

std::size_t rounded(std::size_t bytes) {
    return (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
}
}  // namespace

void* large_pages_allocate(std::size_t bytes) {
    if (!mapped(bytes)) return ::operator new(bytes);
    const std::size_t size = rounded(bytes);
    if (size < bytes) throw std::bad_alloc();
    // One huge page more than needed is mapped, and what lies outside the aligned
    // stretch is given back at once.
    void* p = ::mmap(nullptr, size + kLargePageBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    if (aligned > start) ::munmap(p, aligned - start);
    const std::uintptr_t end = start + size + kLargePageBytes;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    // Only a hint: where the system has no huge pages the memory stays in small ones.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void large_pages_free(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (!mapped(bytes)) {
        ::operator delete(p);
        return;
    }
    ::munmap(p, rounded(bytes));
}

}  // namespace suite
