// Files seen through a read-only mapping. Nothing is read before a reader looks at it, so
// that a file whose first bytes or size cannot be its kind costs nothing, and the pages a
// reader has left behind are given back as it moves on: memory stays bounded whatever the
// file's size.
//
// A file that another program shortens while it is mapped would fault on its missing pages
// (SIGBUS), which would end the host. One handler, installed at the first mapping and
// passing on every fault that is not ours, puts pages of zeros over what is gone and notes
// the loss; the reader then ends on zeros and its read is a failure. The module stays loaded
// from then on, so that the handler never points into code that is gone.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "suite/textfile.hpp"
#include "vignette.hpp"

namespace vakor {

namespace {

struct Zone {
    std::atomic<bool> prise{false};
    std::atomic<uintptr_t> debut{0}, fin{0};
    std::atomic<bool> tronquee{false};
};

// One zone per mapping alive at once: readers map one file at a time, on any thread.
constexpr int kZones = 64;
Zone g_zones[kZones];
uintptr_t g_page = 4096;
struct sigaction g_ancien {};

void sur_sigbus(int signal, siginfo_t* info, void* contexte) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Zone& z : g_zones) {
        const uintptr_t d = z.debut.load(std::memory_order_acquire);
        const uintptr_t f = z.fin.load(std::memory_order_acquire);
        if (d == 0 || a < d || a >= f) continue;
        // The rest of the file is gone or going: zeros from the faulting page to the end.
        const uintptr_t page = a & ~(g_page - 1);
        if (::mmap(reinterpret_cast<void*>(page), f - page, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            z.tronquee.store(true, std::memory_order_release);
            return;
        }
    }
    // Not a mapped file of ours: what was there before decides.
    if (g_ancien.sa_flags & SA_SIGINFO) {
        if (g_ancien.sa_sigaction) return g_ancien.sa_sigaction(signal, info, contexte);
    } else if (g_ancien.sa_handler != SIG_DFL && g_ancien.sa_handler != SIG_IGN) {
        return g_ancien.sa_handler(signal);
    }
    // The default action: the faulting access runs again and ends the process as it would have.
    struct sigaction defaut {};
    defaut.sa_handler = SIG_DFL;
    sigemptyset(&defaut.sa_mask);
    ::sigaction(SIGBUS, &defaut, nullptr);
}

void installer_garde() {
    static std::once_flag fait;
    std::call_once(fait, [] {
        // The handler stays for the life of the process: the module that holds it must stay
        // loaded too, whatever the host unloads.
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&sur_sigbus), &info) && info.dli_fname)
            ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        g_page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = sur_sigbus;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_ancien);
    });
}

int prendre_zone(uintptr_t debut, uintptr_t fin) {
    for (int i = 0; i < kZones; ++i) {
        bool libre = false;
        if (!g_zones[i].prise.compare_exchange_strong(libre, true)) continue;
        g_zones[i].tronquee.store(false);
        g_zones[i].fin.store(fin, std::memory_order_release);
        g_zones[i].debut.store(debut, std::memory_order_release);
        return i;
    }
    return -1;
}

void rendre_zone(int i) {
    g_zones[i].debut.store(0, std::memory_order_release);
    g_zones[i].fin.store(0, std::memory_order_release);
    g_zones[i].prise.store(false, std::memory_order_release);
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
    installer_garde();
    const size_t taille = static_cast<size_t>(etat.st_size);
    const size_t couvert = (taille + g_page - 1) & ~(g_page - 1);
    // The file, then a page of zeros: the text always ends with a zero byte.
    const size_t longueur = couvert + g_page;
    void* base =
        ::mmap(nullptr, longueur, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    const bool mappe =
        ::mmap(base, taille, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) != MAP_FAILED;
    ::close(fd);
    const uintptr_t debut = reinterpret_cast<uintptr_t>(base);
    const int zone = mappe ? prendre_zone(debut, debut + couvert) : -1;
    if (zone < 0) {
        ::munmap(base, longueur);
        return nullptr;
    }
    ::madvise(base, taille, MADV_SEQUENTIAL);
    auto* r = new (std::nothrow) FichierCharge;
    if (!r) {
        rendre_zone(zone);
        ::munmap(base, longueur);
        return nullptr;
    }
    r->Donnees = r->Curseur = r->Libere = static_cast<char*>(base);
    r->Taille = r->Reste = static_cast<int64_t>(taille);
    r->Base = base;
    r->Longueur = longueur;
    r->Zone = zone;
    return r;
}

void FreeFile(FichierCharge* f) {
    if (!f) return;
    rendre_zone(f->Zone);
    ::munmap(f->Base, f->Longueur);
    delete f;
}

bool fichier_intact(const FichierCharge* f) {
    return f && !g_zones[f->Zone].tronquee.load(std::memory_order_acquire);
}

void liberer_avant(FichierCharge* f, const char* p) {
    const uintptr_t debut = reinterpret_cast<uintptr_t>(f->Libere);
    const uintptr_t fin = std::min(reinterpret_cast<uintptr_t>(p),
                                   reinterpret_cast<uintptr_t>(f->Donnees) + uintptr_t(f->Taille)) &
                          ~(g_page - 1);
    if (fin <= debut) return;
    // The pages stay in the file's cache; a reader going back reads them again.
    ::madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_DONTNEED);
    f->Libere = reinterpret_cast<char*>(fin);
}

}  // namespace vakor
