#include "mervelt/blocs.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace {

// Below this a block is an ordinary allocation: huge pages are 2 MiB.
constexpr std::size_t GrandePage = std::size_t(2) << 20;

}  // namespace

BlocMemoire::BlocMemoire(std::size_t octets) {
    if (octets < GrandePage) {
        Debut = new std::byte[octets];
        return;
    }
    const std::size_t taille = (octets + GrandePage - 1) / GrandePage * GrandePage;
    void* p = mmap(nullptr, taille, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    conseiller_grandes_pages(p, taille);
    Debut = static_cast<std::byte*>(p);
    Taille = taille;
}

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
    if (Taille > 0)
        munmap(Debut, Taille);
    else
        delete[] Debut;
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
