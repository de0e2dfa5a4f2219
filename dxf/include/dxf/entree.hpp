#pragma once
// The bytes of a drawing as the reader takes them: read from a stream or a file into one
// small buffer used again and again, the spans of the sections kept as read going into a
// storage of their own.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class dxfMemoire;

class dxfEntree {
public:
    // Bytes the small buffer keeps before the read position when it lets go of what was
    // read: at most a few are put back.
    static constexpr size_t Garde = 256;
    // The most bytes Assurer is asked for: the small buffer has room for them beyond a read.
    static constexpr size_t AssurerMax = 1024;

    dxfEntree() = default;
    ~dxfEntree();
    dxfEntree(const dxfEntree&) = delete;
    dxfEntree& operator=(const dxfEntree&) = delete;

    // Nothing to read (what Ouvrir opened is closed); the buffers and the memory stay.
    void Vider();
    // The rest of a stream, which its owner keeps open while it is read.
    void Attacher(FILE* flux);
    // A file opened here, read with the system's reads straight into the buffers; only a
    // regular file is opened (a FIFO cannot block the opening, a device that never ends is
    // refused). False when it cannot be.
    bool Ouvrir(const std::string& chemin);

    // A span of the input kept so that it can be read again: its bytes and what keeps them
    // alive.
    struct Octets {
        std::shared_ptr<const void> Proprietaire;
        const unsigned char* Debut = nullptr;
        size_t Taille = 0;
    };
    // The bytes from the read position on are kept, up to FinirPassage.
    void CommencerPassage();
    Octets FinirPassage();
    // Reads a kept span again, from its start.
    void Relire(const Octets& octets);

    // The bytes at hand: from the read position (Ici) to the end of what was read (Fin).
    const unsigned char* Ici() const { return Tampon + Position; }
    const unsigned char* Fin() const { return Tampon + Remplissage; }
    size_t Disponibles() const { return Remplissage - Position; }
    bool AuBout() const { return Position >= Remplissage; }
    void Avancer(size_t n) { Position += n; }
    // The read position moved to p, a byte at hand.
    void AllerA(const unsigned char* p) { Position = static_cast<size_t>(p - Tampon); }
    // The read position back to the n-th byte of the input (its first bytes, still at hand).
    void Rembobiner(size_t n) { Position = n; }
    // The input's first bytes, while they are at hand (n of them).
    const unsigned char* Premiers(size_t& n) const {
        n = Remplissage;
        return Tampon;
    }
    // The next byte, not taken (false at the end of the input); Lire takes it.
    bool Voir(unsigned char& octet) {
        if (AuBout() && !Remplir()) return false;
        octet = Tampon[Position];
        return true;
    }
    bool Lire(unsigned char& octet) {
        if (AuBout() && !Remplir()) return false;
        octet = Tampon[Position++];
        return true;
    }
    // Puts back the byte last taken (false when there is none at hand).
    bool Reculer() {
        if (Position == 0) return false;
        --Position;
        return true;
    }
    // More bytes at hand after those there are (false at the end of the input).
    bool Remplir();
    // At least n bytes at hand, unless the input ends first.
    bool Assurer(size_t n) {
        while (Disponibles() < n)
            if (!Remplir()) return false;
        return true;
    }

    // Bytes taken since the input (or the span read again) began.
    int64_t Pris() const { return Base + static_cast<int64_t>(Position); }
    // Bytes read from the stream or file so far, and the last of them.
    int64_t OctetsLus() const { return Lus; }
    unsigned char DernierOctet() const { return Dernier; }

    // The memory the buffers come from (one is made if there is none); and, a read over,
    // the buffers and the memory let go, so that the memory is its drawing's alone. Nothing
    // more is read until an input is given.
    const std::shared_ptr<dxfMemoire>& memoire_partagee();
    void rendre_memoire() noexcept;
    // Whether the buffers are made (an input was given since the memory was let go).
    bool Pret() const { return Petit != nullptr; }

private:
    void charger(int fd, int64_t ici);  // the buffers, and what is left of a regular file
    size_t lire_flux(unsigned char* cible, size_t n);
    // The input is read into one small buffer, used again and again: what has been read
    // goes. The span of a section kept as read (a passage) goes straight into the storage
    // that keeps it, once it outgrows what the small buffer holds: one storage for all the
    // sections a read keeps, sized once. Positions count from the first byte of the buffer
    // read from (Tampon).
    struct Stockage;
    bool remplir_petit();
    bool remplir_stockage();
    void passer_au_stockage();

    // Where the rest comes from: the stream attached, or the file Ouvrir opened, read
    // without a stream of its own; null, -1 once ended.
    FILE* Flux = nullptr;
    int Descripteur = -1;
    int DescripteurPropre = -1;  // opened by Ouvrir, closed here
    int64_t Restant = -1;        // bytes of the file not read yet; -1: not known
    int64_t Lus = 0;             // bytes taken from the stream
    std::shared_ptr<dxfMemoire> Memoire;
    struct RendrePetit {
        void operator()(unsigned char* p) const;
    };
    std::unique_ptr<unsigned char, RendrePetit> Petit;  // in Memoire
    std::shared_ptr<Stockage> Reserve;    // the storage of the sections kept, once needed
    bool DansReserve = false;             // the passage being read is in it
    std::shared_ptr<const void> Contenu;  // the span read again (Relire)
    const unsigned char* Tampon = nullptr;
    size_t Position = 0;
    size_t Remplissage = 0;  // bytes in the buffer
    int64_t Base = 0;        // bytes taken before the buffer's first one
    size_t DebutPassage = 0;
    bool EnPassage = false;     // the bytes from DebutPassage on are kept
    unsigned char Dernier = 0;  // the stream's last byte read into the buffer
};
