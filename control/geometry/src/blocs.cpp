#include "mervelt/blocs.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <utility>

#include "suite/large_pages.hpp"

namespace {

// Huge pages are 2 MiB.
constexpr std::size_t GrandePage = suite::kLargePageBytes;

}  // namespace

// Aligned on a huge page, so that the system can back all of it with huge pages.
BlocMemoire::BlocMemoire(std::size_t octets)
    : Debut(static_cast<std::byte*>(suite::large_pages_allocate(octets))), Taille(octets) {}

BlocMemoire::~BlocMemoire() { liberer(); }

BlocMemoire::BlocMemoire(BlocMemoire&& autre) noexcept
    : Debut(std::exchange(autre.Debut, nullptr)), Taille(std::exchange(autre.Taille, 0)) {}

BlocMemoire& BlocMemoire::operator=(BlocMemoire&& autre) noexcept {
    if (this != &autre) {
        liberer();
        Debut = std::exchange(autre.Debut, nullptr);
        Taille = std::exchange(autre.Taille, 0);
    }
    return *this;
}

void BlocMemoire::liberer() noexcept {
    suite::large_pages_free(Debut, Taille);
    Debut = nullptr;
    Taille = 0;
}

void conseiller_grandes_pages(void* debut, std::size_t octets) {
    const auto a = reinterpret_cast<std::uintptr_t>(debut);
    const std::uintptr_t premier = (a + GrandePage - 1) / GrandePage * GrandePage;
    const std::uintptr_t fin = (a + octets) / GrandePage * GrandePage;
    // Only a hint: where the system has no huge pages the block stays as it is.
    if (fin > premier) madvise(reinterpret_cast<void*>(premier), fin - premier, MADV_HUGEPAGE);
}
