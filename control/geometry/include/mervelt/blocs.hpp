#pragma once
// Large working blocks of the generators and of the simplification.

#include <cstddef>

// A block of memory that the system may back with huge pages. A dense ring's buffers are
// written once each: on small pages, taking each page the first time cost more than the
// work done in it.
class BlocMemoire {
public:
    BlocMemoire() = default;
    explicit BlocMemoire(std::size_t octets);
    ~BlocMemoire();
    BlocMemoire(BlocMemoire&& autre) noexcept;
    BlocMemoire& operator=(BlocMemoire&& autre) noexcept;
    BlocMemoire(const BlocMemoire&) = delete;
    BlocMemoire& operator=(const BlocMemoire&) = delete;

    std::byte* octets() const { return Debut; }

private:
    void liberer() noexcept;

    std::byte* Debut = nullptr;
    std::size_t Taille = 0;
};

// Asks that the whole pages inside [debut, debut + octets) be backed by huge pages where
// the system can; nothing else changes.
void conseiller_grandes_pages(void* debut, std::size_t octets);
