#pragma once
// Large working blocks of the generators and of the simplification, from the kit's
// memory helper.

#include <cstddef>

#include "suite/large_pages.hpp"

// A block of memory that the system may back with huge pages. A dense ring's buffers are
// written once each: on small pages, taking each page the first time cost more than the
// work done in it.
class BlocMemoire : public suite::LargeBlock {
public:
    BlocMemoire() = default;
    explicit BlocMemoire(std::size_t octets) : suite::LargeBlock(octets) {}
    std::byte* octets() const { return data(); }
};

// Asks that the whole pages inside [debut, debut + octets) be backed by huge pages where
// the system can; nothing else changes.
inline void conseiller_grandes_pages(void* debut, std::size_t octets) {
    suite::advise_large_pages(debut, octets);
}
