#pragma once
// Plane point, segment and circle of the gear and rack generators.

#include <algorithm>
#include <cstddef>
#include <list>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>

#include "mervelt/blocs.hpp"

class CVecteur {
public:
    CVecteur() = default;
    CVecteur(double x, double y) : X(x), Y(y) {}
    virtual ~CVecteur() = default;
    CVecteur(const CVecteur&) = default;
    CVecteur& operator=(const CVecteur&) = default;

    // Polar angle in degrees, in [0, 360).
    double Angle() const;

    double X = 0;
    double Y = 0;
};

// Node storage of one list: nodes are cut in order from blocks that grow geometrically.
// Once the list holds no node the blocks are cut again from the first, so that a list
// emptied and filled anew reuses the memory it already touched; they are freed with the
// list. A ring of ten million points is a few hundred allocations instead of ten million.
class ReserveNoeuds {
public:
    ReserveNoeuds() = default;
    ReserveNoeuds(const ReserveNoeuds&) = delete;
    ReserveNoeuds& operator=(const ReserveNoeuds&) = delete;

    // Whether nodes of `taille` bytes come from here: the first size asked is the one served.
    bool sert(std::size_t taille) {
        if (Taille == 0) {
            Taille = taille;
            const std::size_t plus = std::max<std::size_t>(1, OctetsParBlocMax / Taille);
            Blocs.emplace(NoeudsParBloc * Taille, plus * Taille);
        }
        return taille == Taille;
    }
    bool fournit(std::size_t taille) const { return taille == Taille; }

    void* prendre() {
        ++Vivants;
        if (Libres) {
            Libre* l = Libres;
            Libres = l->suivant;
            return l;
        }
        if (Reste == 0) {
            const std::span<std::byte> bloc = Blocs->next();
            Courant = bloc.data();
            Reste = bloc.size() / Taille;
        }
        void* p = Courant;
        Courant += Taille;
        --Reste;
        return p;
    }
    void rendre(void* p) {
        if (--Vivants == 0) {
            Libres = nullptr;
            Reste = 0;
            Blocs->rewind();
            return;
        }
        Libres = new (p) Libre{Libres};
    }

private:
    static constexpr std::size_t NoeudsParBloc = 16, OctetsParBlocMax = std::size_t(4) << 20;
    struct Libre {
        Libre* suivant;
    };
    std::size_t Taille = 0;
    std::optional<suite::BlockArena> Blocs;  // once the size is known
    std::byte* Courant = nullptr;
    std::size_t Reste = 0, Vivants = 0;
    Libre* Libres = nullptr;
};

// Each list has a store of its own; a moved list takes its store along, a copied one
// gets a new store.
template <class T>
class AllocateurNoeuds {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    AllocateurNoeuds() : Reserve(std::make_shared<ReserveNoeuds>()) {}
    AllocateurNoeuds(const AllocateurNoeuds&) = default;
    AllocateurNoeuds& operator=(const AllocateurNoeuds&) = default;
    template <class U>
    AllocateurNoeuds(const AllocateurNoeuds<U>& autre) : Reserve(autre.Reserve) {}
    AllocateurNoeuds select_on_container_copy_construction() const { return {}; }

    T* allocate(std::size_t n) {
        if (n == 1 && Groupable && Reserve->sert(sizeof(T)))
            return static_cast<T*>(Reserve->prendre());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) {
        if (n == 1 && Groupable && Reserve->fournit(sizeof(T)))
            Reserve->rendre(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    friend bool operator==(const AllocateurNoeuds& a, const AllocateurNoeuds& b) {
        return a.Reserve == b.Reserve;
    }

    std::shared_ptr<ReserveNoeuds> Reserve;

private:
    // Nodes laid end to end in a block keep their alignment, and a free one holds a link.
    static constexpr bool Groupable = alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                                      alignof(T) >= alignof(void*) && sizeof(T) >= sizeof(void*);
};

// The generators' ordered point list.
class CListeVecteurs : public std::list<CVecteur, AllocateurNoeuds<CVecteur>> {};

class CCercle {
public:
    virtual ~CCercle() = default;
    CVecteur Centre;
    double Rayon = 0;
};

class CLigne {
public:
    CLigne() = default;
    CLigne(const CVecteur& a, const CVecteur& b) : A(a.X, a.Y), B(b.X, b.Y) {}
    virtual ~CLigne() = default;

    // Crossings of the infinite line AB with the circle, farther along A->B first.
    void IntersectionsDroiteCercle(const CCercle& cercle, CListeVecteurs& liste) const;
    // Empties `liste`, then keeps the crossings that lie on the segment.
    void IntersectionsCercle(const CCercle& cercle, CListeVecteurs& liste) const;
    // Removes every point that does not lie on the segment.
    void GarderSurSegment(CListeVecteurs& liste) const;

    CVecteur A;
    CVecteur B;
};

// Whether segment AB crosses segment CD, and where.
bool CroisementSegments(const CVecteur& A, const CVecteur& B, const CVecteur& C, const CVecteur& D,
                        double& x, double& y);
