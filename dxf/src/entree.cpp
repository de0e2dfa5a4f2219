#include "dxf/entree.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

#include "reserve.hpp"
#include "suite/large_pages.hpp"
#include "suite/textfile.hpp"

namespace {

// Bytes read from the stream at a time: into the small buffer, and into the storage of a
// kept section.
constexpr size_t kLecture = size_t(16) << 10;
constexpr size_t kLectureStockage = size_t(64) << 10;
constexpr size_t kGarde = dxfEntree::Garde;
// The small buffer: a read, what is left of the last one (a token is read whole, up to
// AssurerMax bytes), and the bytes kept before it. It has room for what a read into a
// storage brought beyond its section; that room is only touched then.
constexpr size_t kRemplissage = kLecture + 2048;
constexpr size_t kPetit = kLectureStockage + 2048;
static_assert(2048 >= kGarde + dxfEntree::AssurerMax + 16);
static_assert(kPetit <= dxfdetail::kObjetReserveMax);
// Reads of whole blocks: the stream's own buffer then stays out of the way.
constexpr size_t kBlocFichier = 4096;

}  // namespace

// The storage of the sections kept as read: memory mapped once for a read, sized to what is
// left of the file when the first kept section outgrows the small buffer (only what is
// written takes memory), the sections laid one after the other. It is on huge pages: a
// fresh small page costs a fault on its first write and more again when it is given back,
// more than reading its bytes. A stream whose length is not known starts with a few
// megabytes; a section that outgrows the storage goes on in one twice as large.
struct dxfEntree::Stockage {
    // A small drawing's storage is carved from the memory of the drawing's objects: a huge
    // page of its own would cost more to clear and give back than its bytes.
    static constexpr size_t kEnBlocMax = size_t(512) << 10;
    static_assert(kEnBlocMax <= dxfdetail::kObjetReserveMax);
    Stockage(size_t n, dxfMemoire& memoire) {
        if (n <= kEnBlocMax) {
            n = (n + 15) & ~size_t{15};
            Octets = static_cast<unsigned char*>(memoire.allouer(n));
            Capacite = n;
            EnBloc = true;
            return;
        }
        // A larger one still takes what is left of that memory's block when it fits there:
        // the huge page is cleared once for both.
        if (void* reste = memoire.allouer_reste(n)) {
            Octets = static_cast<unsigned char*>(reste);
            Capacite = n;
            EnBloc = true;
            return;
        }
        // Huge pages only where the sections are sure to fill them: the last, partly
        // filled one would take its whole 2 MB, more than its small pages' faults cost.
        const size_t attendu = n;
        n = (n + suite::kLargePageBytes - 1) / suite::kLargePageBytes * suite::kLargePageBytes;
        if (n == 0) throw std::bad_alloc();
        Octets = static_cast<unsigned char*>(suite::reserve_address_space(n, false));
        Capacite = n;
        suite::advise_large_pages(Octets, attendu);
    }
    Stockage(const Stockage&) = delete;
    Stockage& operator=(const Stockage&) = delete;
    ~Stockage() {
        if (EnBloc)
            dxfMemoire::liberer(Octets);
        else
            suite::release_reserved(Octets, Capacite);
    }
    unsigned char* Octets = nullptr;
    size_t Capacite = 0;
    bool EnBloc = false;  // in the memory's block, or address space of its own
    size_t Utilise = 0;   // by the sections kept so far
};

void dxfEntree::RendrePetit::operator()(unsigned char* p) const { dxfMemoire::liberer(p); }

dxfEntree::~dxfEntree() {
    if (DescripteurPropre >= 0) ::close(DescripteurPropre);
}

void dxfEntree::Vider() {
    if (DescripteurPropre >= 0) ::close(DescripteurPropre);
    DescripteurPropre = -1;
    Descripteur = -1;
    Flux = nullptr;
    Restant = -1;
    Lus = 0;
    Reserve.reset();
    DansReserve = false;
    Contenu.reset();
    Tampon = nullptr;
    Position = 0;
    Remplissage = 0;
    Base = 0;
    DebutPassage = 0;
    EnPassage = false;
    Dernier = 0;
}

void dxfEntree::Attacher(FILE* flux) {
    Flux = flux;
    charger(::fileno(flux), ::ftello(flux));
}

// The file is read with the system's reads straight into the buffers: a stream would only
// copy the bytes once more, and a tool started for one drawing (dxfpoints) pays for each
// piece of code and memory it first touches.
bool dxfEntree::Ouvrir(const std::string& chemin) {
    const int fd = suite::open_regular(chemin.c_str());
    if (fd < 0) return false;
    DescripteurPropre = Descripteur = fd;
    charger(fd, 0);
    return true;
}

const std::shared_ptr<dxfMemoire>& dxfEntree::memoire_partagee() {
    if (!Memoire) Memoire = std::make_shared<dxfMemoire>();
    return Memoire;
}

void dxfEntree::rendre_memoire() noexcept {
    Reserve.reset();
    DansReserve = false;
    EnPassage = false;
    Petit.reset();
    Tampon = nullptr;
    Position = Remplissage = 0;
    Base = 0;
    Flux = nullptr;
    Descripteur = -1;
    Memoire.reset();
}

void dxfEntree::charger(int fd, int64_t ici) {
    if (!Petit) Petit.reset(static_cast<unsigned char*>(memoire_partagee()->allouer(kPetit)));
    Tampon = Petit.get();
    Position = 0;
    Remplissage = 0;
    Base = 0;
    // What is left of a regular file sizes the storage of a kept section once.
    Restant = -1;
    struct stat etat;
    if (fd >= 0 && ici >= 0 && ::fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode) &&
        ici <= etat.st_size)
        Restant = etat.st_size - ici;
}

size_t dxfEntree::lire_flux(unsigned char* cible, size_t n) {
    size_t lus = 0;
    if (Flux) {
        lus = std::fread(cible, 1, n, Flux);
    } else if (Descripteur >= 0) {
        ssize_t r;
        do r = ::read(Descripteur, cible, n);
        while (r < 0 && errno == EINTR);
        lus = r > 0 ? static_cast<size_t>(r) : 0;
    }
    if (lus == 0) {
        // The end (or an error): what was read is all there is.
        Flux = nullptr;
        Descripteur = -1;
        return 0;
    }
    Lus += static_cast<int64_t>(lus);
    if (Restant >= 0) Restant = Restant > static_cast<int64_t>(lus) ? Restant - int64_t(lus) : 0;
    Dernier = cible[lus - 1];
    return lus;
}

// The small buffer: what was read goes (but the few bytes before the read position, and
// those of a passage begun), and the next bytes come after what is left. A passage that
// would not leave room for a whole read goes to its own storage.
bool dxfEntree::remplir_petit() {
    size_t debut = Position - std::min(Position, kGarde);
    if (EnPassage) debut = std::min(debut, DebutPassage);
    unsigned char* b = Petit.get();
    if (debut > 0) std::memmove(b, Tampon + debut, Remplissage - debut);
    Position -= debut;
    Remplissage -= debut;
    Base += static_cast<int64_t>(debut);
    if (EnPassage) DebutPassage -= debut;
    if (EnPassage && Remplissage + kLecture > kRemplissage) {
        passer_au_stockage();
        return remplir_stockage();
    }
    // What is left is a token's bytes at most, unless the last read into a storage brought
    // more: then this read is what room is left.
    size_t place =
        Remplissage + kLecture <= kRemplissage ? kRemplissage - Remplissage : kPetit - Remplissage;
    if (place >= kBlocFichier) place -= place % kBlocFichier;
    const size_t n = lire_flux(b + Remplissage, place);
    Remplissage += n;
    return n > 0;
}

// A passage longer than the small buffer holds: its bytes so far go to the storage, after
// the sections it keeps already, and the reading goes on there.
void dxfEntree::passer_au_stockage() {
    const size_t deja = Remplissage - DebutPassage;
    if (!Reserve || Reserve->Capacite - Reserve->Utilise < deja + kLectureStockage)
        Reserve = std::make_shared<Stockage>(
            deja + kLectureStockage +
                (Restant >= 0 ? static_cast<size_t>(Restant) : size_t(4) << 20),
            *Memoire);
    unsigned char* cible = Reserve->Octets + Reserve->Utilise;
    std::memcpy(cible, Tampon + DebutPassage, deja);
    Position -= DebutPassage;
    Remplissage = deja;
    Base += static_cast<int64_t>(DebutPassage);
    DebutPassage = 0;
    Tampon = cible;
    DansReserve = true;
}

bool dxfEntree::remplir_stockage() {
    const size_t base = static_cast<size_t>(Tampon - Reserve->Octets);
    if (base + Remplissage == Reserve->Capacite) {
        // Full (a stream longer than said, or of unknown length): the passage goes on in a
        // storage twice as large; the sections kept before keep the old one.
        auto plus = std::make_shared<Stockage>(2 * Reserve->Capacite, *Memoire);
        std::memcpy(plus->Octets, Tampon, Remplissage);
        Reserve = std::move(plus);
        Tampon = Reserve->Octets;
    }
    const size_t fin = static_cast<size_t>(Tampon - Reserve->Octets) + Remplissage;
    const size_t n = lire_flux(const_cast<unsigned char*>(Tampon) + Remplissage,
                               std::min(kLectureStockage, Reserve->Capacite - fin));
    Remplissage += n;
    return n > 0;
}

bool dxfEntree::Remplir() {
    if (!Flux && Descripteur < 0) return false;
    return DansReserve ? remplir_stockage() : remplir_petit();
}

void dxfEntree::CommencerPassage() {
    DebutPassage = Position;
    EnPassage = Petit && Tampon == Petit.get();
}

dxfEntree::Octets dxfEntree::FinirPassage() {
    Octets p;
    p.Taille = Position > DebutPassage ? Position - DebutPassage : 0;
    if (!EnPassage) {  // bytes read again: they stay where they are
        p.Proprietaire = Contenu;
        p.Debut = Tampon + DebutPassage;
        return p;
    }
    EnPassage = false;
    if (!DansReserve) {
        // All in the small buffer: the passage keeps a copy of its bytes, in a storage of
        // its own (carved from the drawing's memory, as small ones are).
        if (p.Taille == 0) return p;
        auto copie = std::make_shared<Stockage>(p.Taille, *Memoire);
        std::memcpy(copie->Octets, Tampon + DebutPassage, p.Taille);
        copie->Utilise = p.Taille;
        p.Debut = copie->Octets;
        p.Proprietaire = std::move(copie);
        return p;
    }
    // The storage keeps the passage's bytes, and the next kept section starts where they
    // end; what was read beyond them goes back to the small buffer, with the few bytes
    // before, which may be put back.
    DansReserve = false;
    p.Debut = Tampon;
    p.Proprietaire = Reserve;
    Reserve->Utilise = static_cast<size_t>(Tampon - Reserve->Octets) + Position;
    const size_t garde = std::min(Position, kGarde);
    const size_t reste = Remplissage - Position + garde;
    std::memcpy(Petit.get(), Tampon + Position - garde, reste);
    Base += static_cast<int64_t>(Position - garde);
    Tampon = Petit.get();
    Position = garde;
    Remplissage = reste;
    return p;
}

void dxfEntree::Relire(const Octets& octets) {
    Vider();
    Contenu = octets.Proprietaire;
    Tampon = octets.Debut;
    Remplissage = octets.Taille;
    if (Remplissage) Dernier = Tampon[Remplissage - 1];
}
