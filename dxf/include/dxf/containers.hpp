#pragma once
// Small tools shared by the DXF model and its users: growable array, hashed
// name table with pooled keys, 3D vector, 4x4 transform, bounding box and a
// point tree that finds identical vertices.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

// Memory of a large array, mapped on huge pages: it grows and shrinks in place or by moving
// its pages, never by copying them, and its fresh pages cost a fault every 2 MB.
inline constexpr std::size_t dxfTailleGrandTableau = std::size_t(1) << 20;
void* dxfGrandTableau(std::size_t octets);
void* dxfGrandTableauRetaille(void* p, std::size_t avant, std::size_t apres);
void dxfGrandTableauLiberer(void* p, std::size_t octets) noexcept;

// A drawing's memory: the blocks its many small objects are carved from (the floor above
// defines it, and these functions). An array, record or entity made with one takes its
// memory there; made without one (null), from the usual heap. What lets it go names the same
// memory.
class dxfMemoire;

// Memory of what the model holds in arrays: carved from a drawing's memory, from the heap
// without one, or a large array of its own (dxfGrandTableau) either way.
void* dxfAllouerObjet(dxfMemoire* memoire, std::size_t octets);
void dxfLibererObjet(dxfMemoire* memoire, void* p, std::size_t octets) noexcept;

// Growable array. Elements must be default-constructible and copyable;
// the model stores pointers, bytes and points in it. An array of such plain values takes
// its memory from dxfAllouerObjet, in the memory it was made with: a large one (the entities
// of a large drawing) grows by moving its pages.
template <typename T>
class dxfList {
public:
    explicit dxfList(int32_t capacite = 4) { Allouer(capacite); }
    // In `memoire` (null: the heap); a capacity of 0 takes no room before the first element.
    dxfList(dxfMemoire* memoire, int32_t capacite) : Memoire(memoire) {
        if (capacite > 0) Allouer(capacite);
    }
    ~dxfList() { liberer(Donnees, Capacite); }
    dxfList(const dxfList&) = delete;
    dxfList& operator=(const dxfList&) = delete;
    dxfList(dxfList&& autre) noexcept
        : Donnees(autre.Donnees),
          Compte(autre.Compte),
          Capacite(autre.Capacite),
          Memoire(autre.Memoire) {
        autre.Donnees = nullptr;
        autre.Compte = 0;
        autre.Capacite = 0;
    }
    dxfList& operator=(dxfList&& autre) noexcept {
        if (this != &autre) {
            liberer(Donnees, Capacite);
            Donnees = autre.Donnees;
            Compte = autre.Compte;
            Capacite = autre.Capacite;
            Memoire = autre.Memoire;
            autre.Donnees = nullptr;
            autre.Compte = 0;
            autre.Capacite = 0;
        }
        return *this;
    }

    int32_t Nombre() const { return Compte; }
    int32_t capacite_actuelle() const { return Capacite; }
    bool est_vide() const { return Compte == 0; }
    dxfMemoire* memoire() const { return Memoire; }

    // Unchecked access: callers index below Nombre().
    T& operator[](int32_t i) { return Donnees[i]; }
    const T& operator[](int32_t i) const { return Donnees[i]; }
    T* begin() { return Donnees; }
    T* end() { return Donnees + Compte; }
    const T* begin() const { return Donnees; }
    const T* end() const { return Donnees + Compte; }
    T& Dernier() { return Donnees[Compte - 1]; }

    void Ajouter(const T& element) {
        if (Compte >= Capacite) Agrandir();
        Donnees[Compte++] = element;
    }

    // Doubles the capacity.
    void Agrandir() {
        if (Capacite > INT32_MAX / 2) throw std::bad_alloc();
        Changer(Capacite < 1 ? 1 : Capacite * 2);
    }

    // Reference to element `index`, growing the array and the count to reach it.
    T& Element(int32_t index) {
        if (index < 0) throw std::out_of_range("dxfList::Element");
        while (index >= Capacite) Agrandir();
        for (; Compte <= index; ++Compte) Donnees[Compte] = T();
        return Donnees[index];
    }

    // Drops the elements and allocates room for n.
    void Reallouer(int32_t n) {
        liberer(Donnees, Capacite);
        Donnees = nullptr;
        Allouer(n);
    }

    // Capacity becomes the count (at least 1).
    void Ajuster() {
        if (Capacite != (Compte < 1 ? 1 : Compte)) Changer(Compte < 1 ? 1 : Compte);
    }

    void Vider() { Compte = 0; }
    void retirer_dernier() {
        if (Compte > 0) --Compte;
    }

protected:
    // The capacity becomes n (at least 1), the first elements kept.
    void Changer(int32_t n) {
        if (grand(n) && grand(Capacite)) {
            Donnees = static_cast<T*>(
                dxfGrandTableauRetaille(Donnees, static_cast<std::size_t>(Capacite) * sizeof(T),
                                        static_cast<std::size_t>(n) * sizeof(T)));
        } else {
            T* nouveau = allouer(n);
            for (int32_t i = 0; i < Compte && i < n; ++i) nouveau[i] = std::move(Donnees[i]);
            liberer(Donnees, Capacite);
            Donnees = nouveau;
        }
        Capacite = n;
        if (Compte > n) Compte = n;
    }
    // The array goes, none until the next element.
    void Lacher() {
        liberer(Donnees, Capacite);
        Donnees = nullptr;
        Compte = Capacite = 0;
    }

private:
    // The room past the count is left as it is: memory not written is not taken.
    static constexpr bool kSimple = std::is_trivially_copyable_v<T>;
    static bool grand(int32_t n) {
        return kSimple && static_cast<std::size_t>(n) * sizeof(T) >= dxfTailleGrandTableau;
    }
    T* allouer(int32_t n) const {
        if constexpr (kSimple)
            return static_cast<T*>(
                dxfAllouerObjet(Memoire, static_cast<std::size_t>(n) * sizeof(T)));
        else
            return new T[n];
    }
    void liberer(T* p, int32_t n) const {
        if (!p) return;
        if constexpr (kSimple)
            dxfLibererObjet(Memoire, p, static_cast<std::size_t>(n) * sizeof(T));
        else
            delete[] p;
    }
    void Allouer(int32_t n) {
        if (n < 1) n = 1;
        Donnees = allouer(n);
        Capacite = n;
        Compte = 0;
    }

    T* Donnees = nullptr;
    int32_t Compte = 0;
    int32_t Capacite = 0;
    dxfMemoire* Memoire = nullptr;
};

// An array with the standard library's names (size, resize, reserve...), on dxfList: no
// room is taken before the first element, as most of a drawing's arrays of this kind (the
// widths and bulges of its polylines) stay empty. A copy is made in the memory of what it
// copies.
template <typename T>
class dxfTableau : public dxfList<T> {
    using Base = dxfList<T>;

public:
    explicit dxfTableau(dxfMemoire* memoire = nullptr) : Base(memoire, 0) {}
    dxfTableau(const dxfTableau& autre) : dxfTableau(autre.memoire()) {
        if (autre.empty()) return;
        Base::Changer(autre.Nombre());
        for (const T& v : autre) Base::Ajouter(v);
    }
    dxfTableau& operator=(const dxfTableau&) = delete;

    std::size_t size() const { return static_cast<std::size_t>(Base::Nombre()); }
    std::size_t capacity() const { return static_cast<std::size_t>(Base::capacite_actuelle()); }
    bool empty() const { return Base::est_vide(); }
    T& operator[](std::size_t i) { return Base::operator[](static_cast<int32_t>(i)); }
    const T& operator[](std::size_t i) const { return Base::operator[](static_cast<int32_t>(i)); }

    void reserve(std::size_t n) {
        if (n > capacity()) Base::Changer(entier(n));
    }
    // New elements take `valeur`; the room at least doubles, as elements come one by one.
    void resize(std::size_t n, const T& valeur) {
        if (n > capacity()) Base::Changer(entier(std::max(n, 2 * capacity())));
        while (size() < n) Base::Ajouter(valeur);
        while (size() > n) Base::retirer_dernier();
    }
    void shrink_to_fit() {
        if (empty())
            Base::Lacher();
        else
            Base::Ajuster();
    }

private:
    static int32_t entier(std::size_t n) {
        if (n > static_cast<std::size_t>(INT32_MAX / 2)) throw std::bad_alloc();
        return static_cast<int32_t>(n);
    }
};

// Hashed table of names; the keys are pooled (one owned copy per name) so that
// the model's objects can point at them for the life of the table.
class dxfNameTable {
public:
    explicit dxfNameTable(int32_t seaux);
    ~dxfNameTable();
    dxfNameTable(const dxfNameTable&) = delete;
    dxfNameTable& operator=(const dxfNameTable&) = delete;

    // Adds the key or replaces its value; returns whether it was added and the pooled key.
    std::pair<bool, const char*> Inserer(const char* cle, void* valeur);
    // Value of the key; false (and null) when absent.
    bool Chercher(const char* cle, void*& valeur) const;
    // Pooled key equal to `cle` (and its value), or null when absent.
    const char* chercher_cle(const char* cle, void*& valeur) const;
    uint32_t Localiser(const char* cle) const;
    int32_t nombre_seaux() const { return Seaux; }
    bool vide() const { return Cles == 0; }

private:
    struct Noeud {
        Noeud* Suivant;
        char* Cle;
        void* Valeur;
    };
    // The buckets held grow with the keys (a bucket of Localiser's goes to the one held at
    // its number modulo their count): a drawing with few names touches few pages.
    Noeud*& tete(const char* cle) const { return Tetes[Localiser(cle) & (Tenus - 1)]; }
    void doubler();
    int32_t Seaux;
    uint32_t Tenus = 0;  // a power of two
    Noeud** Tetes = nullptr;
    int64_t Cles = 0;  // keys inserted
};

struct dxfXYZ {
    float x = 0, y = 0, z = 0;
    dxfXYZ() = default;
    dxfXYZ(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    void Normaliser();
    float Angle(const dxfXYZ& autre) const;
    bool operator==(const dxfXYZ& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const dxfXYZ& p) const { return !(*this == p); }
    bool est_axe_z() const { return x == 0.0f && y == 0.0f && z == 1.0f; }
};

// Row-major 4x4 transform (m[4*row+column]); points are column vectors.
struct dxfTransform {
    float m[16];
    dxfTransform() { Identite(); }
    // Here, not out of line: a walk makes transforms for every copy it expands.
    void Identite() {
        static constexpr float identite[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(m, identite, sizeof m);
    }
    void Multiplier(const dxfTransform& autre);  // this = this x other
    dxfXYZ TransformerPoint(const dxfXYZ& p) const;
    static dxfTransform translation(float x, float y, float z);
    static dxfTransform rotation_z(double radians);
    static dxfTransform Echelle(float x, float y, float z);
};

// Arbitrary-axis matrix of an extrusion direction: object to world coordinates.
dxfTransform CalculerMatriceOcs(const dxfXYZ& normale);

struct dxfBox {
    dxfXYZ Min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    dxfXYZ Max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    void Ajouter(const dxfXYZ& p);
    bool est_vide() const { return Min.x > Max.x; }
};

class dxfPointTree;

struct dxfPointTreeNode {
    explicit dxfPointTreeNode(dxfPointTree* arbre) : Arbre(arbre) {}
    ~dxfPointTreeNode();
    dxfPointTreeNode(const dxfPointTreeNode&) = delete;
    dxfPointTreeNode& operator=(const dxfPointTreeNode&) = delete;

    dxfPointTreeNode* Gauche = nullptr;
    dxfPointTreeNode* Droite = nullptr;
    int32_t Axe = 3;         // 0 x, 1 y, 2 z; 3 in a leaf
    double Valeur = 0;       // split value
    bool Insecable = false;  // a leaf whose points cannot be separated (NaN, infinities)
    dxfList<int32_t> Indices{4};
    dxfPointTree* Arbre;
};

// Pool of distinct points: equal points (==, component by component) share one index.
class dxfPointTree {
public:
    static constexpr int32_t LimiteFeuille = 64;
    dxfPointTree();
    ~dxfPointTree();
    dxfPointTree(const dxfPointTree&) = delete;
    dxfPointTree& operator=(const dxfPointTree&) = delete;

    int32_t AjouterPoint(const dxfXYZ& p);
    int32_t Nombre() const { return Points.Nombre(); }
    const dxfXYZ& Point(int32_t i) const { return Points[i]; }

    dxfList<dxfXYZ> Points{4};
    dxfPointTreeNode* Racine;

private:
    int32_t Inserer(dxfPointTreeNode* noeud, const dxfXYZ& p);
    bool Partager(dxfPointTreeNode* feuille);
};
