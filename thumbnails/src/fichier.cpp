// Files read into memory of our own, a stretch at a time (pread), into address space
// reserved for the whole file: a reader sees the file as one run of bytes, nothing is read
// before it is near what a reader looks at, so that a file whose first bytes or size cannot
// be its kind costs little, and the stretches a reader has left behind are given back as it
// moves on: memory stays bounded whatever the file's size. A file that another program
// shortens meanwhile gives a short read: what is missing reads as zeros, and the reading
// is then a failure. The host's signal handling is never touched.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "suite/large_pages.hpp"
#include "suite/textfile.hpp"
#include "vignette.hpp"

namespace vakor {

namespace {

size_t page() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

bool lu(const FichierCharge* f, int64_t k) {
    return (f->Lus[static_cast<size_t>(k >> 6)] >> (k & 63)) & 1;
}

// Reads stretches [premier, dernier] of the file where they are not read yet.
void lire_tranches(FichierCharge* f, int64_t premier, int64_t dernier) {
    for (int64_t k = premier; k <= dernier;) {
        if (lu(f, k)) {
            ++k;
            continue;
        }
        int64_t fin = k;
        while (fin < dernier && !lu(f, fin + 1)) ++fin;
        const int64_t debut = k * kTrancheFichier;
        const int64_t longueur = std::min(f->Taille, (fin + 1) * kTrancheFichier) - debut;
        int64_t fait = 0;
        while (fait < longueur) {
            const ssize_t n = ::pread(f->Fd, f->Donnees + debut + fait,
                                      static_cast<size_t>(longueur - fait), debut + fait);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                f->Tronque = true;  // shortened meanwhile: the rest reads as zeros
                break;
            }
            fait += n;
        }
        for (; k <= fin; ++k) f->Lus[static_cast<size_t>(k >> 6)] |= uint64_t(1) << (k & 63);
    }
}

}  // namespace

FichierCharge* LoadFile(const std::string& chemin) {
    // Only a regular file: a FIFO would block, a device would never end.
    const int fd = suite::open_regular(chemin);
    if (fd < 0) return nullptr;
    struct stat etat {};
    if (::fstat(fd, &etat) != 0 || etat.st_size <= 0 || etat.st_size > kTailleMaxFichier) {
        ::close(fd);
        return nullptr;
    }
    const size_t taille = static_cast<size_t>(etat.st_size);
    // The file, then a page of zeros: the text always ends with a zero byte.
    const size_t longueur = taille + page();
    auto* r = new (std::nothrow) FichierCharge;
    void* base = nullptr;
    try {
        if (r) {
            base = suite::reserve_address_space(longueur);
            r->Lus.assign(static_cast<size_t>((int64_t(taille) / kTrancheFichier + 64) / 64), 0);
        }
    } catch (const std::bad_alloc&) {
        if (base) suite::release_reserved(base, longueur);
        base = nullptr;
    }
    if (!base) {
        delete r;
        ::close(fd);
        return nullptr;
    }
    r->Donnees = r->Libere = static_cast<char*>(base);
    r->Taille = static_cast<int64_t>(taille);
    r->Base = base;
    r->Longueur = longueur;
    r->Fd = fd;
    preparer(r, r->Donnees, kLectureAvance);
    return r;
}

void FreeFile(FichierCharge* f) {
    if (!f) return;
    ::close(f->Fd);
    suite::release_reserved(f->Base, f->Longueur);
    delete f;
}

bool fichier_intact(const FichierCharge* f) { return f && !f->Tronque; }

void preparer(FichierCharge* f, const char* p, int64_t n) {
    const int64_t debut = std::max<int64_t>(0, p - f->Donnees);
    const int64_t fin = std::min(f->Taille, debut + n);
    if (fin <= debut) return;
    lire_tranches(f, debut / kTrancheFichier, (fin - 1) / kTrancheFichier);
}

bool lire_octets(int fd, char* d, int64_t n, int64_t position) {
    while (n > 0) {
        const ssize_t r = ::pread(fd, d, static_cast<size_t>(n), position);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        d += r, n -= r, position += r;
    }
    return true;
}

void liberer_avant(FichierCharge* f, const char* p) {
    // Whole stretches only: one given back is read again if a reader goes back to it.
    const int64_t debut = f->Libere - f->Donnees;
    const int64_t fin =
        std::min<int64_t>(p - f->Donnees, f->Taille) / kTrancheFichier * kTrancheFichier;
    if (fin <= debut) return;
    ::madvise(f->Donnees + debut, static_cast<size_t>(fin - debut), MADV_DONTNEED);
    for (int64_t k = debut / kTrancheFichier; k < fin / kTrancheFichier; ++k)
        f->Lus[static_cast<size_t>(k >> 6)] &= ~(uint64_t(1) << (k & 63));
    f->Libere = f->Donnees + fin;
}

}  // namespace vakor
