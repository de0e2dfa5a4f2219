// Memory for large arrays filled from start to end, on huge pages where the system
// offers them: a 4 KB page costs a fault on its first write, a huge page spares 511 of
// them, but only where it lies whole, aligned, inside the mapping.
#pragma once
#include <cstddef>
#include <new>

namespace suite {

// Below this, memory comes from the usual allocator.
inline constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;

// `bytes` of zeroed memory starting on a huge-page boundary, or the usual allocation for
// small sizes (and always under the address sanitizer, which watches those). Throws
// std::bad_alloc. Give it back with large_pages_free and the same size.
void* large_pages_allocate(std::size_t bytes);
void large_pages_free(void* p, std::size_t bytes) noexcept;

template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(large_pages_allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { large_pages_free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace suite
