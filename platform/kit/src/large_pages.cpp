#include "suite/large_pages.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace suite {

namespace {
// Under the address sanitizer (gcc says so with a macro, clang through __has_feature) large
// blocks come from the heap, which the sanitizer watches.
#if defined(__SANITIZE_ADDRESS__)
#define KIT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_ASAN 1
#endif
#endif
#if defined(KIT_ASAN)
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
void* map_aligned(std::size_t bytes, int extra_flags, bool advise = true) {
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
    if (advise) advise_large_pages(reinterpret_cast<void*>(aligned), bytes);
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

void* reserve_address_space(std::size_t bytes, bool advise) {
    return map_aligned(whole_large_pages(bytes), MAP_NORESERVE, advise);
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

void* large_pages_resize(void* p, std::size_t old_bytes, std::size_t new_bytes) {
    if (!p) return large_pages_allocate(new_bytes);
    if (!mapped(old_bytes) || !mapped(new_bytes)) {
        void* q = large_pages_allocate(new_bytes);
        std::memcpy(q, p, old_bytes < new_bytes ? old_bytes : new_bytes);
        large_pages_free(p, old_bytes);
        return q;
    }
    const std::size_t a = whole_large_pages(old_bytes), b = whole_large_pages(new_bytes);
    if (b == a) return p;
    if (b < a) {
        ::munmap(static_cast<char*>(p) + b, a - b);
        return p;
    }
    // The pages held so far move to the start of a larger stretch on a huge-page boundary.
    void* q = map_aligned(b, 0);
    if (::mremap(p, a, a, MREMAP_MAYMOVE | MREMAP_FIXED, q) == MAP_FAILED) {
        ::munmap(q, b);
        throw std::bad_alloc();
    }
    return q;
}

void advise_large_pages(void* p, std::size_t bytes) noexcept {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = round_up(a, kLargePageBytes);
    const std::uintptr_t end = round_down(a + bytes, kLargePageBytes);
    // Only a hint: where the system has no huge pages the memory stays in small ones.
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace suite
