// The suite's one memory helper for large arrays and blocks filled from start to end:
// huge pages where the system offers them, and blocks that grow without ever moving
// what they hold.
//
// A 4 KB page costs a fault on its first write; a huge page spares 511 of them, but only
// where it lies whole, aligned, inside the mapping.
#pragma once
#include <cstddef>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace suite {

// Below this, memory comes from the usual allocator.
inline constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;

// `bytes` of memory starting on a huge-page boundary, or the usual allocation for small
// sizes (and always under the address sanitizer, which watches those); not cleared.
// Throws std::bad_alloc. Give it back with large_pages_free and the same size.
void* large_pages_allocate(std::size_t bytes);
void large_pages_free(void* p, std::size_t bytes) noexcept;

// The block `p` of large_pages_allocate, of `old_bytes`, made `new_bytes` long with the first
// bytes kept: mapped memory shrinks in place and grows by moving its pages, never by copying
// them; the usual allocation is copied. Throws std::bad_alloc, the block then left as it was.
void* large_pages_resize(void* p, std::size_t old_bytes, std::size_t new_bytes);

// Asks that the whole huge pages inside [p, p + bytes) be backed by huge pages where the
// system can; nothing else changes.
void advise_large_pages(void* p, std::size_t bytes) noexcept;

// Address space for up to `bytes`, of which only what is written takes memory (nothing is
// committed for the rest): for data of unknown length that must never move. It starts on a
// huge-page boundary, with huge pages advised unless `advise` is false (the caller then
// advises the part it knows it will fill: a huge page only partly written takes its whole
// 2 MB). Throws std::bad_alloc; give it back with release_reserved and the same size.
void* reserve_address_space(std::size_t bytes, bool advise = true);
void release_reserved(void* p, std::size_t bytes) noexcept;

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

// One block from large_pages_allocate, given back when the block goes.
class LargeBlock {
public:
    LargeBlock() = default;
    explicit LargeBlock(std::size_t bytes)
        : data_(static_cast<std::byte*>(large_pages_allocate(bytes))), size_(bytes) {}
    ~LargeBlock() { large_pages_free(data_, size_); }
    LargeBlock(LargeBlock&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    LargeBlock& operator=(LargeBlock&& other) noexcept {
        if (this != &other) {
            large_pages_free(data_, size_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    LargeBlock(const LargeBlock&) = delete;
    LargeBlock& operator=(const LargeBlock&) = delete;

    std::byte* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
};

// Blocks handed out one after the other, each twice the size of the one before, from
// `first` bytes up to `largest`; a block never moves while the arena lives. rewind()
// hands out the same blocks again from the first (what they held is left there).
class BlockArena {
public:
    BlockArena(std::size_t first, std::size_t largest)
        : first_(first), largest_(largest < first ? first : largest) {}

    // The next block, the caller's until the next rewind(). Throws std::bad_alloc.
    std::span<std::byte> next() {
        if (next_ == blocks_.size()) {
            const std::size_t bytes =
                blocks_.empty()
                    ? first_
                    : (blocks_.back().size() > largest_ / 2 ? largest_ : 2 * blocks_.back().size());
            blocks_.emplace_back(bytes);
        }
        return block(next_++);
    }
    void rewind() { next_ = 0; }
    // The blocks handed out so far, in their order.
    std::size_t blocks() const { return next_; }
    std::span<std::byte> block(std::size_t i) const {
        return {blocks_[i].data(), blocks_[i].size()};
    }

private:
    std::size_t first_, largest_;
    std::vector<LargeBlock> blocks_;
    std::size_t next_ = 0;  // the next block to hand out
};

}  // namespace suite
