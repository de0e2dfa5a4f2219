#include "dxf/io.hpp"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "reserve.hpp"
#include "suite/large_pages.hpp"
#include "suite/textfile.hpp"

// ---------------------------------------------------------------- reader

dxfReader::dxfReader() {
    // Room for the usual texts (binary data of a group reads as up to 254 digits), taken
    // once rather than as they grow.
    Ligne.reserve(256);
    Reinitialiser();
}

dxfReader::~dxfReader() {
    if (DescripteurPropre >= 0) ::close(DescripteurPropre);
}

bool dxfReader::Reinitialiser() {
    Binaire = false;
    CodesSur16Bits = false;
    CodeEstRemis = false;
    CodeRemis = 0;
    CodeCourant = 0;
    TypeBinaire = dxfTypeBinaire::Chaine;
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
    DebutPassage = 0;
    EnPassage = false;
    NumeroLigne = 0;
    HandleEnAttente = false;
    Profondeur = 0;
    LigneLue = 0;
    DernierOctet = 0;
    CrSeuls = false;
    return true;
}

bool dxfReader::Attacher(FILE* flux) {
    if (!Reinitialiser() || !flux) return false;
    Flux = flux;
    charger(::fileno(flux), ::ftello(flux));
    Binaire = DetecterBinaire();
    return true;
}

// The file is read with the system's reads straight into the reader's buffers: a stream
// would only copy the bytes once more, and a tool started for one drawing (dxfpoints) pays
// for each piece of code and memory it first touches.
bool dxfReader::Ouvrir(const std::string& chemin) {
    Reinitialiser();
    const int fd = suite::open_regular(chemin.c_str());
    if (fd < 0) return false;
    DescripteurPropre = Descripteur = fd;
    charger(fd, 0);
    Binaire = DetecterBinaire();
    return true;
}

namespace {

// Bytes read from the stream at a time: into the small buffer, and into the storage of a
// kept section.
constexpr size_t kLecture = size_t(16) << 10;
constexpr size_t kLectureStockage = size_t(64) << 10;
// Bytes kept before the read position when the small buffer lets go of what was read:
// the reader puts back at most a few of them.
constexpr size_t kGarde = 256;
// The small buffer: a read, what is left of the last one (a token is read whole, up to
// TailleJeton characters), and the bytes kept before it. It has room for what a read into
// a storage brought beyond its section; that room is only touched then.
constexpr size_t kRemplissage = kLecture + 2048;
constexpr size_t kPetit = kLectureStockage + 2048;
static_assert(2048 >= kGarde + dxfReader::TailleJeton + 16);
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
struct dxfReader::Stockage {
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

void dxfReader::RendrePetit::operator()(unsigned char* p) const { dxfMemoire::liberer(p); }

const std::shared_ptr<dxfMemoire>& dxfReader::memoire_partagee() {
    if (!Memoire) Memoire = std::make_shared<dxfMemoire>();
    return Memoire;
}

void dxfReader::rendre_memoire() noexcept {
    Reserve.reset();
    DansReserve = false;
    EnPassage = false;
    Petit.reset();
    RecordsLus = dxfList<dxfRecord*>(nullptr, 0);
    Tampon = nullptr;
    Position = Remplissage = 0;
    Flux = nullptr;
    Descripteur = -1;
    Memoire.reset();
}

void dxfReader::charger(int fd, int64_t ici) {
    if (!Petit) {
        dxfMemoire* memoire = memoire_partagee().get();
        Petit.reset(static_cast<unsigned char*>(memoire->allouer(kPetit)));
        RecordsLus = dxfList<dxfRecord*>(memoire, 64);
    }
    Tampon = Petit.get();
    Position = 0;
    Remplissage = 0;
    // What is left of a regular file sizes the storage of a kept section once.
    Restant = -1;
    struct stat etat;
    if (fd >= 0 && ici >= 0 && ::fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode) &&
        ici <= etat.st_size)
        Restant = etat.st_size - ici;
}

size_t dxfReader::lire_flux(unsigned char* cible, size_t n) {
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
    DernierOctet = cible[lus - 1];
    return lus;
}

// The small buffer: what was read goes (but the few bytes before the read position, and
// those of a passage begun), and the next bytes come after what is left. A passage that
// would not leave room for a whole read goes to its own storage.
bool dxfReader::remplir_petit() {
    size_t debut = Position - std::min(Position, kGarde);
    if (EnPassage) debut = std::min(debut, DebutPassage);
    unsigned char* b = Petit.get();
    if (debut > 0) std::memmove(b, Tampon + debut, Remplissage - debut);
    Position -= debut;
    Remplissage -= debut;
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
void dxfReader::passer_au_stockage() {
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
    DebutPassage = 0;
    Tampon = cible;
    DansReserve = true;
}

bool dxfReader::remplir_stockage() {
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

bool dxfReader::Remplir() {
    if (!Flux && Descripteur < 0) return false;
    return DansReserve ? remplir_stockage() : remplir_petit();
}

bool dxfReader::assurer(size_t n) {
    while (Remplissage - Position < n)
        if (!Remplir()) return false;
    return true;
}

void dxfReader::CommencerPassage() {
    DebutPassage = Position;
    EnPassage = Petit && Tampon == Petit.get();
    PassageBinaire = Binaire;
    PassageCodes16 = CodesSur16Bits;
    PassageCrSeuls = CrSeuls;
}

dxfReader::Passage dxfReader::FinirPassage() {
    Passage p;
    p.Taille = Position > DebutPassage ? Position - DebutPassage : 0;
    p.Binaire = PassageBinaire;
    p.CodesSur16Bits = PassageCodes16;
    p.CrSeuls = PassageCrSeuls;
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
    Tampon = Petit.get();
    Position = garde;
    Remplissage = reste;
    return p;
}

void dxfReader::Relire(const Passage& passage) {
    Reinitialiser();
    Contenu = passage.Proprietaire;
    Tampon = passage.Debut;
    Remplissage = passage.Taille;
    if (Remplissage) DernierOctet = Tampon[Remplissage - 1];
    Binaire = passage.Binaire;
    CodesSur16Bits = passage.CodesSur16Bits;
    CrSeuls = passage.CrSeuls;
    Noms = nullptr;
}

bool dxfReader::DetecterBinaire() {
    static const char signature[] = "AutoCAD Binary DXF";
    for (int i = 0; i < 18; ++i) {
        unsigned char c;
        if (!lire_octet(c) || c != static_cast<unsigned char>(signature[i])) {
            Position = 0;
            NumeroLigne = 0;
            // An ASCII drawing saved with a UTF-8 byte-order mark: the mark is no group code.
            if (Remplissage >= 3 && Tampon[0] == 0xEF && Tampon[1] == 0xBB && Tampon[2] == 0xBF)
                Position = 3;
            return false;
        }
    }
    unsigned char c;
    for (int i = 0; i < 4; ++i)
        if (!lire_octet(c)) break;
    NumeroLigne = 22;
    unsigned char a, b;
    if (lire_octet(a)) {
        if (lire_octet(b)) {
            // 2-byte codes: the first code is 0 (00 00) or a comment, 999 (E7 03).
            CodesSur16Bits = (b == 0) || (a == 0xE7 && b == 0x03);
            remettre_octet();
        }
        remettre_octet();
    }
    return true;
}

bool dxfReader::lire_code_groupe(int32_t& code) {
    if (CodeEstRemis) {
        CodeEstRemis = false;
        code = CodeRemis;
    } else if (Binaire) {
        unsigned char a, b;
        if (!lire_octet(a)) return false;
        int32_t valeur = a;
        if (CodesSur16Bits) {
            if (!lire_octet(b)) return false;
            valeur = a | (b << 8);
        }
        if (valeur == 255) {
            if (!lire_octet(a) || !lire_octet(b)) return false;
            valeur = static_cast<int16_t>(static_cast<uint16_t>(a | (b << 8)));
        }
        code = valeur;
    } else {
        for (;;) {
            int64_t valeur;
            debut_lecture();
            if (code_court(valeur)) {
                // read where it lies
            } else if (!lire_entier_ascii(valeur) || valeur < INT32_MIN || valeur > INT32_MAX) {
                return false;
            }
            if (valeur != 999) {
                code = static_cast<int32_t>(valeur);
                break;
            }
            // Comments are dropped wherever they stand in ASCII files.
            if (!lire_chaine_ascii(false)) return false;
        }
    }
    CodeCourant = code;
    TypeBinaire = type_binaire(code);
    HandleEnAttente = (code == 5);
    return true;
}

// The usual group code line, read where it lies: up to three blanks, one to four decimal
// digits (no leading zero but a lone 0) and a LF or CR LF. Anything else takes the general
// way, which gives the same value.
bool dxfReader::code_court(int64_t& valeur) {
    if (Remplissage - Position < 10 || CrSeuls) return false;
    const unsigned char* p = Tampon + Position;
    const unsigned char* debut = p;
    while (*p == ' ' && p - debut < 3) ++p;
    if (*p < '0' || *p > '9' || (*p == '0' && p[1] >= '0' && p[1] <= '9')) return false;
    int32_t v = 0;
    const unsigned char* chiffres = p;
    while (*p >= '0' && *p <= '9' && p - chiffres < 4) v = v * 10 + (*p++ - '0');
    if (*p == '\n') {
        ++p;
    } else if (*p == '\r' && p[1] == '\n') {
        p += 2;
    } else {
        return false;
    }
    Position = static_cast<size_t>(p - Tampon);
    ++NumeroLigne;
    valeur = v;
    return true;
}

int64_t dxfReader::LigneErreur() const { return Binaire ? NumeroLigne : LigneLue; }

// Nothing left: a read that fails here fails at the end of the file's last line.
void dxfReader::debut_lecture_en_fin() {
    if (Remplir()) {
        LigneLue = NumeroLigne + 1;
        return;
    }
    const bool finie = DernierOctet == '\n' || DernierOctet == '\r';
    LigneLue = finie ? NumeroLigne : NumeroLigne + 1;
    if (LigneLue < 1) LigneLue = 1;
}

void dxfReader::RemettreCodeGroupe(int32_t code) {
    CodeRemis = code;
    CodeEstRemis = true;
}

static bool est_blanc(unsigned char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

void dxfReader::sauter_blancs() {
    for (;;) {
        const unsigned char* p = Tampon + Position;
        const unsigned char* fin = Tampon + Remplissage;
        while (p < fin && est_blanc(*p)) ++p;
        Position = static_cast<size_t>(p - Tampon);
        if (p < fin || !Remplir()) return;
    }
}

// The first LF or CR in [p, fin), and NUL too when `nul`; fin when there is none. Sixteen
// bytes are looked at a time: most of a drawing's bytes lie in long lines of hex digits.
static const unsigned char* fin_de_ligne(const unsigned char* p, const unsigned char* fin,
                                         bool nul) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    const __m128i zero = nul ? _mm_setzero_si128() : lf;
    for (; fin - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                       _mm_cmpeq_epi8(v, zero));
        if (const int bits = _mm_movemask_epi8(m)) return p + __builtin_ctz(bits);
    }
#endif
    while (p < fin && *p != '\n' && *p != '\r' && !(nul && *p == 0)) ++p;
    return p;
}

bool dxfReader::FinDeLigne() {
    // The rest of the line is skipped, whatever it holds, up to a bound no drawing
    // comes near: an input with no line end is refused rather than read to its end.
    unsigned char c;
    size_t saute = 0;
    for (;;) {
        const unsigned char* fin = Tampon + Remplissage;
        const unsigned char* q = fin_de_ligne(Tampon + Position, fin, false);
        if (q < fin) {
            Position = static_cast<size_t>(q - Tampon);
            break;
        }
        const size_t n = Remplissage - Position;
        saute += n;
        Position = Remplissage;
        if (saute > static_cast<size_t>(SautMax)) return false;
        if (!Remplir()) return true;  // last line without a line end
    }
    c = Tampon[Position++];
    if (c == '\r') {
        // CR LF, and CR CR LF as some programs write it, end one line. Without a LF
        // after them each CR ends a line of its own: a file with CR line ends keeps
        // its empty lines (an empty value).
        unsigned char suivant;
        if (CrSeuls) {
            // Inside a run of CRs already seen not to end in CR CR LF: one byte ahead is
            // enough (the run is not scanned again at each of its lines).
            const bool lu = voir_octet(suivant);
            CrSeuls = lu && suivant == '\r';
            if (lu && suivant == '\n') prendre_octet();
        } else {
            // The CRs ahead are looked at up to a few (so that a hostile run of them
            // costs neither time nor memory), then put back unless a LF follows them.
            constexpr int32_t CrMax = 64;
            int32_t suivants = 0;
            bool lu;
            while ((lu = voir_octet(suivant)) && suivant == '\r' && suivants < CrMax) {
                prendre_octet();
                ++suivants;
            }
            if (lu && suivant == '\n') {
                prendre_octet();
            } else {
                for (int32_t i = 0; i < suivants; ++i) remettre_octet();
                CrSeuls = suivants > 0;
            }
        }
    }
    ++NumeroLigne;
    return true;
}

static bool est_chiffre_hexa(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool dxfReader::jeton_entier(int64_t& valeur) {
    sauter_blancs();
    // The whole token is in the buffer (it is refused beyond TailleJeton digits), unless
    // the input ends first: it is read where it lies.
    assurer(static_cast<size_t>(TailleJeton) + 4);
    const unsigned char* p = Tampon + Position;
    const unsigned char* const fin = Tampon + Remplissage;
    bool negatif = false;
    if (p < fin && (*p == '-' || *p == '+')) negatif = *p++ == '-';
    if (p >= fin || *p < '0' || *p > '9') return false;
    int base = 10;
    uint64_t v = 0;
    int32_t chiffres = 1;
    if (*p == '0' && p + 1 < fin && p[1] == 'x') {
        p += 2;
        base = 16;
        chiffres = 0;
    } else {
        v = *p++ - '0';
    }
    // Leading zeros are decimal: a 0 prefix does not make the number octal.
    bool depasse = false;
    for (; p < fin; ++p) {
        const unsigned char c = *p;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && est_chiffre_hexa(c))
            d = (c | 0x20) - 'a' + 10;
        else
            break;
        if (++chiffres > TailleJeton) return false;
        if (v > (UINT64_C(1) << 40))
            depasse = true;
        else
            v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    Position = static_cast<size_t>(p - Tampon);
    if (chiffres == 0 || depasse) return false;
    valeur = negatif ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

bool dxfReader::lire_entier_ascii(int64_t& valeur) {
    if (!jeton_entier(valeur)) return false;
    return FinDeLigne();
}

bool dxfReader::jeton_reel(double& valeur, bool convertir) {
    sauter_blancs();
    // Read where it lies, as the integers are: the token's syntax is checked here, and its
    // text converted without a copy.
    assurer(static_cast<size_t>(TailleJeton) + 4);
    const unsigned char* p = Tampon + Position;
    const unsigned char* const fin = Tampon + Remplissage;
    auto chiffres = [&] {
        const unsigned char* d = p;
        while (p < fin && *p >= '0' && *p <= '9') ++p;
        return p - d;
    };
    const unsigned char* debut = p;
    if (p < fin && *p == '+')
        debut = ++p;  // a plus sign is no part of the number's text
    else if (p < fin && *p == '-')
        ++p;
    const auto entiers = chiffres();
    std::ptrdiff_t decimales = 0;
    if (p < fin && *p == '.') {
        ++p;
        decimales = chiffres();
    }
    if (entiers == 0 && decimales == 0) return false;
    bool exposant = false;
    if (p < fin && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < fin && (*p == '-' || *p == '+')) ++p;
        if (chiffres() == 0) return false;
        exposant = true;
    }
    const int32_t n = static_cast<int32_t>(p - debut);
    Position = static_cast<size_t>(p - Tampon);
    if (n > TailleJeton) return false;
    // Only checked: a number without exponent and of fewer digits than a double's range
    // holds is a finite value whatever they are.
    if (!convertir && !exposant && entiers < 300) {
        valeur = 0;
        return true;
    }
    char jeton[TailleJeton + 2];
    const char* texte = reinterpret_cast<const char*>(debut);
    // Single precision is the destination: parsed as a float, one rounding only. Only
    // a value beyond a float's range goes through a double (clamped or refused later).
    float f;
    auto rf = std::from_chars(texte, texte + n, f);
    if (rf.ec == std::errc()) {
        valeur = f;
        return true;
    }
    auto r = std::from_chars(texte, texte + n, valeur);
    if (r.ec == std::errc::result_out_of_range) {
        std::memcpy(jeton, texte, static_cast<size_t>(n));
        jeton[n] = 0;
        for (int32_t i = 0; i < n; ++i)
            if (jeton[i] == 'E') jeton[i] = 'e';
        // Beyond a double: the decimal magnitude tells an overflow (refused later)
        // from an underflow (zero).
        int64_t magnitude = 0;
        bool significatif = false;
        const char* p = jeton + (jeton[0] == '-' ? 1 : 0);
        for (; *p >= '0' && *p <= '9'; ++p) {
            if (*p != '0') significatif = true;
            if (significatif) ++magnitude;
        }
        if (*p == '.') {
            for (++p; *p >= '0' && *p <= '9'; ++p) {
                if (significatif) break;
                if (*p != '0')
                    significatif = true;
                else
                    --magnitude;
            }
            while (*p >= '0' && *p <= '9') ++p;
        }
        if (*p == 'e') {
            ++p;
            bool moins = (*p == '-');
            if (*p == '-' || *p == '+') ++p;
            int64_t e = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
                if (e < 100000) e = e * 10 + (*p - '0');
            magnitude += moins ? -e : e;
        }
        valeur = (significatif && magnitude > 0) ? HUGE_VAL : 0.0;
        if (jeton[0] == '-') valeur = -valeur;
        return true;
    }
    return r.ec == std::errc();
}

bool dxfReader::lire_reel_ascii(double& valeur) {
    if (!jeton_reel(valeur, true)) return false;
    return FinDeLigne();
}

void dxfReader::noter_chaine() {
    // Group 0 names the structure (SECTION, ENDSEC, EOF, entity names): some CAD
    // programs write it with trailing blanks, which are no part of the name.
    if (CodeCourant == 0)
        while (!Ligne.empty() && (Ligne.back() == ' ' || Ligne.back() == '\t')) Ligne.pop_back();
    if (HandleEnAttente) {
        HandleEnAttente = false;
        if (Noms) noter_handle(Ligne.data(), Ligne.size());
    }
}

// A handle's hexadecimal digits (after blanks and a 0x); a text that is none, or beyond 32
// bits, is no handle.
void dxfReader::noter_handle(const char* texte, size_t n) {
    const char* const fin = texte + n;
    while (texte < fin && (*texte == ' ' || *texte == '\t')) ++texte;
    if (fin - texte >= 2 && texte[0] == '0' && (texte[1] == 'x' || texte[1] == 'X')) texte += 2;
    uint64_t valeur = 0;
    auto r = std::from_chars(texte, fin, valeur, 16);
    if (r.ec != std::errc() || valeur > 0xFFFFFFFFu) return;
    const int32_t handle = static_cast<int32_t>(static_cast<uint32_t>(valeur));
    if (handle >= DernierHandle) DernierHandle = handle;
}

const char* dxfReader::lire_chaine_ascii(bool sauterBlancs) {
    bool lu = false;
    unsigned char c;
    if (sauterBlancs) {
        while (voir_octet(c)) {
            lu = true;
            if (!est_blanc(c)) break;
            prendre_octet();
        }
    }
    Ligne.clear();
    // The text is taken from the input a run at a time, whole, up to the bound on a line:
    // a text comes back as long as it was written.
    while (Position < Remplissage || Remplir()) {
        const unsigned char* debut = Tampon + Position;
        const unsigned char* fin = Tampon + Remplissage;
        // The text ends at a LF, a CR or a NUL, whichever comes first.
        const unsigned char* p = fin_de_ligne(debut, fin, true);
        Ligne.append(reinterpret_cast<const char*>(debut), static_cast<size_t>(p - debut));
        Position += static_cast<size_t>(p - debut);
        lu = true;
        if (Ligne.size() > static_cast<size_t>(SautMax)) return nullptr;
        if (p < fin) {
            if (*p == 0) ++Position;  // a NUL ends the text; a line end is read below
            break;
        }
    }
    if (!lu) return nullptr;  // end of input: no value
    if (!FinDeLigne()) return nullptr;
    return Ligne.c_str();
}

// The first byte in [p, fin) that a binary drawing's text cannot hold as it is: the NUL that
// ends it, another control character or a caret (the model holds texts in the caret
// notation of ASCII drawings); fin when there is none.
[[gnu::always_inline]] static inline const unsigned char* premier_a_encoder(
    const unsigned char* p, const unsigned char* fin) {
#if defined(__SSE2__)
    const __m128i controle = _mm_set1_epi8(0x1F), caret = _mm_set1_epi8('^');
    for (; fin - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i m =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, controle), v), _mm_cmpeq_epi8(v, caret));
        if (const int bits = _mm_movemask_epi8(m)) return p + __builtin_ctz(bits);
    }
#endif
    while (p < fin && *p >= 0x20 && *p != '^') ++p;
    return p;
}

std::string dxfDecoderCarets(std::string_view t) {
    std::string r;
    r.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '^' && i + 1 < t.size()) {
            const unsigned char s = static_cast<unsigned char>(t[i + 1]);
            if (s == ' ') {
                r += '^';
                ++i;
                continue;
            }
            if (s >= '@' && s <= '_') {
                r += static_cast<char>(s - '@');
                ++i;
                continue;
            }
        }
        r += c;
    }
    return r;
}

// A binary string up to its NUL, added to `texte` when given, in the caret notation: its
// control characters as "^J" (a line feed), its carets as "^ ", in the one pass that finds
// its end. It is read whole, whatever its length, up to the bound on what is skipped: an
// input with no NUL is refused rather than read to its end.
bool dxfReader::chaine_binaire(std::string* texte) {
    for (size_t lus = 0;;) {
        if (Position >= Remplissage && !Remplir()) return false;
        const unsigned char* const debut = Tampon + Position;
        const unsigned char* const fin = Tampon + Remplissage;
        const unsigned char* nul = nullptr;
        if (!texte) {
            nul = static_cast<const unsigned char*>(std::memchr(debut, 0, size_t(fin - debut)));
        } else {
            for (const unsigned char* p = debut;;) {
                const unsigned char* q = premier_a_encoder(p, fin);
                texte->append(reinterpret_cast<const char*>(p), static_cast<size_t>(q - p));
                if (q == fin) break;
                if (*q == 0) {
                    nul = q;
                    break;
                }
                const char code[2] = {'^', *q == '^' ? ' ' : static_cast<char>(*q + '@')};
                texte->append(code, 2);
                p = q + 1;
            }
        }
        if (nul) {
            const size_t pris = static_cast<size_t>(nul - debut) + 1;
            Position += pris;
            NumeroLigne += static_cast<int64_t>(pris);
            return true;
        }
        const size_t pris = static_cast<size_t>(fin - debut);
        Position += pris;
        NumeroLigne += static_cast<int64_t>(pris);
        lus += pris;
        if (lus > static_cast<size_t>(SautMax)) return false;
    }
}

namespace {
// The two hexadecimal digits of each byte.
struct HexaPaires {
    char paire[256][2];
    constexpr HexaPaires() : paire() {
        constexpr char chiffres[] = "0123456789ABCDEF";
        for (int o = 0; o < 256; ++o) {
            paire[o][0] = chiffres[o >> 4];
            paire[o][1] = chiffres[o & 15];
        }
    }
};
constexpr HexaPaires kHexaPaires;
}  // namespace

namespace {
// The text of a binary number where a group holds a text: the shortest that reads back as its
// value, written from `texte` (room for 63 characters); gives its end.
char* texte_nombre(char* texte, dxfTypeBinaire type, int64_t entier, double reel) {
    return (type == dxfTypeBinaire::Double ? std::to_chars(texte, texte + 63, reel)
                                           : std::to_chars(texte, texte + 63, entier))
        .ptr;
}
}  // namespace

const char* dxfReader::lire_chaine_binaire() {
    switch (TypeBinaire) {
        case dxfTypeBinaire::Chaine: {
            // The usual text, its NUL at hand and nothing in it to put into the caret
            // notation: taken at once.
            const unsigned char* debut = Tampon + Position;
            const unsigned char* fin = Tampon + Remplissage;
            const unsigned char* q = Position < Remplissage ? premier_a_encoder(debut, fin) : fin;
            if (q < fin && *q == 0) {
                const size_t n = static_cast<size_t>(q - debut);
                Ligne.clear();
                Ligne.append(reinterpret_cast<const char*>(debut), n);
                Position += n + 1;
                NumeroLigne += static_cast<int64_t>(n + 1);
                break;
            }
            Ligne.clear();
            if (!chaine_binaire(&Ligne)) return nullptr;
            break;
        }
        case dxfTypeBinaire::Octets: {
            Ligne.clear();
            unsigned char longueur;
            if (!lire_octet(longueur)) return nullptr;
            if (!assurer(longueur)) return nullptr;
            Ligne.resize(2 * static_cast<size_t>(longueur));
            // Written a byte's two digits at a time: a drawing's binary data (its preview,
            // proxy graphics) runs to many kilobytes.
            char* d = Ligne.data();
            const unsigned char* o = Tampon + Position;
            size_t i = 0;
#if defined(__SSE2__)
            // Sixteen bytes at a time: each nibble becomes '0' + n, and 7 more past 9.
            const __m128i quinze = _mm_set1_epi8(0x0F), neuf = _mm_set1_epi8(9),
                          zero = _mm_set1_epi8('0'), sept = _mm_set1_epi8(7);
            auto chiffres = [&](__m128i n) {
                return _mm_add_epi8(_mm_add_epi8(n, zero),
                                    _mm_and_si128(_mm_cmpgt_epi8(n, neuf), sept));
            };
            for (; i + 16 <= longueur; i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + i));
                const __m128i hauts = _mm_and_si128(_mm_srli_epi16(v, 4), quinze);
                const __m128i bas = _mm_and_si128(v, quinze);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i),
                                 chiffres(_mm_unpacklo_epi8(hauts, bas)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i + 16),
                                 chiffres(_mm_unpackhi_epi8(hauts, bas)));
            }
#endif
            for (; i < longueur; ++i) std::memcpy(d + 2 * i, kHexaPaires.paire[o[i]], 2);
            Position += longueur;
            NumeroLigne += longueur;
            break;
        }
        default: {
            Ligne.clear();
            int64_t entier = 0;
            double reel = 0;
            if (!lire_binaire_numerique(&entier, &reel)) return nullptr;
            char texte[64];
            Ligne.assign(texte, texte_nombre(texte, TypeBinaire, entier, reel));
            break;
        }
    }
    return Ligne.c_str();
}

const char* dxfReader::TexteEnPlace(size_t& n) {
    if (!Binaire || CodeEstRemis || TypeBinaire != dxfTypeBinaire::Chaine || CodeCourant == 0 ||
        Position >= Remplissage)
        return nullptr;
    const unsigned char* debut = Tampon + Position;
    const unsigned char* fin = Tampon + Remplissage;
    const unsigned char* q = premier_a_encoder(debut, fin);
    if (q == fin || *q != 0) return nullptr;
    n = static_cast<size_t>(q - debut);
    Position += n + 1;
    NumeroLigne += static_cast<int64_t>(n + 1);
    if (HandleEnAttente) {
        HandleEnAttente = false;
        if (Noms) noter_handle(reinterpret_cast<const char*>(debut), n);
    }
    return reinterpret_cast<const char*>(debut);
}

const char* dxfReader::NombreEnTexte(char* texte, size_t& n) {
    if (!Binaire || CodeEstRemis) return nullptr;
    size_t taille;
    switch (TypeBinaire) {
        case dxfTypeBinaire::Booleen: taille = 1; break;
        case dxfTypeBinaire::Entier16: taille = 2; break;
        case dxfTypeBinaire::Entier32: taille = 4; break;
        case dxfTypeBinaire::Entier64:
        case dxfTypeBinaire::Double: taille = 8; break;
        default: return nullptr;
    }
    if (Remplissage - Position < taille) return nullptr;
    // Its bytes are at hand: they are taken at once.
    int64_t entier = 0;
    double reel = 0;
    lire_binaire_numerique(&entier, &reel);
    char* fin = texte_nombre(texte, TypeBinaire, entier, reel);
    *fin = 0;
    n = static_cast<size_t>(fin - texte);
    return texte;
}

const char* dxfReader::LireChaine() {
    if (!Binaire) debut_lecture();
    const char* s = Binaire ? lire_chaine_binaire() : lire_chaine_ascii(true);
    if (!s) return nullptr;
    noter_chaine();
    return Ligne.c_str();
}

const char* dxfReader::LireTexte() {
    if (!Binaire) debut_lecture();
    const char* s = Binaire ? lire_chaine_binaire() : lire_chaine_ascii(false);
    if (!s) return nullptr;
    noter_chaine();
    return Ligne.c_str();
}

// Reads a binary value of the current group code's type as a number; strings
// are parsed as ASCII numbers. `reel` receives doubles (and integers, widened).
bool dxfReader::lire_binaire_numerique(int64_t* entier, double* reel) {
    unsigned char o[8];
    auto lire = [&](int n) {
        // Taken at once where they lie, or byte by byte across the end of what was read.
        if (Remplissage - Position >= static_cast<size_t>(n)) {
            std::memcpy(o, Tampon + Position, static_cast<size_t>(n));
            Position += static_cast<size_t>(n);
            if (Binaire) NumeroLigne += n;
            return true;
        }
        for (int i = 0; i < n; ++i)
            if (!lire_octet(o[i])) return false;
        return true;
    };
    uint64_t brut = 0;
    switch (TypeBinaire) {
        case dxfTypeBinaire::Booleen:
            if (!lire(1)) return false;
            if (entier) *entier = o[0];
            if (reel) *reel = o[0];
            return true;
        case dxfTypeBinaire::Entier16:
            if (!lire(2)) return false;
            if (entier) *entier = static_cast<int16_t>(static_cast<uint16_t>(o[0] | (o[1] << 8)));
            if (reel) *reel = static_cast<int16_t>(static_cast<uint16_t>(o[0] | (o[1] << 8)));
            return true;
        case dxfTypeBinaire::Entier32:
            if (!lire(4)) return false;
            for (int i = 3; i >= 0; --i) brut = (brut << 8) | o[i];
            if (entier) *entier = static_cast<int32_t>(static_cast<uint32_t>(brut));
            if (reel) *reel = static_cast<int32_t>(static_cast<uint32_t>(brut));
            return true;
        case dxfTypeBinaire::Entier64:
            if (!lire(8)) return false;
            for (int i = 7; i >= 0; --i) brut = (brut << 8) | o[i];
            if (entier) *entier = static_cast<int64_t>(brut);
            if (reel) *reel = static_cast<double>(static_cast<int64_t>(brut));
            return true;
        case dxfTypeBinaire::Double: {
            if (!lire(8)) return false;
            const double d = dxfdetail::reel_binaire(o);
            if (!reel) return false;  // a real where an integer is expected
            *reel = d;
            return true;
        }
        case dxfTypeBinaire::Octets: return false;
        case dxfTypeBinaire::Chaine:
        default: {
            const char* s = lire_chaine_binaire();
            if (!s) return false;
            const char* fin = s + std::strlen(s);
            while (*s == ' ' || *s == '\t') ++s;
            if (*s == '+') ++s;
            if (entier) {
                auto r = std::from_chars(s, fin, *entier);
                if (r.ec == std::errc() && r.ptr != s) {
                    if (reel) *reel = static_cast<double>(*entier);
                    return true;
                }
                if (!reel) return false;
            }
            auto r = std::from_chars(s, fin, *reel);
            return r.ec == std::errc() && r.ptr != s;
        }
    }
}

bool dxfReader::LireEntier(int64_t& valeur, int64_t min, int64_t max) {
    if (Binaire) {
        // The usual 16- or 32-bit integer, its bytes at hand: taken where it lies.
        const unsigned char* p = Tampon + Position;
        if (TypeBinaire == dxfTypeBinaire::Entier16 && Remplissage - Position >= 2) {
            valeur = dxfdetail::entier16_binaire(p);
            Position += 2;
            NumeroLigne += 2;
        } else if (TypeBinaire == dxfTypeBinaire::Entier32 && Remplissage - Position >= 4) {
            valeur = dxfdetail::entier32_binaire(p);
            Position += 4;
            NumeroLigne += 4;
        } else if (!lire_binaire_numerique(&valeur, nullptr)) {
            return false;
        }
    } else {
        debut_lecture();
        if (!lire_entier_ascii(valeur)) return false;
    }
    return valeur >= min && valeur <= max;
}

bool dxfReader::LireEntier8(int8_t& valeur) {
    int64_t v;
    if (!LireEntier(v, -128, 127)) return false;
    valeur = static_cast<int8_t>(v);
    return true;
}

bool dxfReader::LireEntier16(int16_t& valeur) {
    int64_t v;
    if (!LireEntier(v, -32768, 32767)) return false;
    valeur = static_cast<int16_t>(v);
    return true;
}

bool dxfReader::LireEntier32(int32_t& valeur) {
    int64_t v;
    // Values up to 0xFFFFFFFF are taken as their 32-bit pattern (colours written unsigned).
    if (!LireEntier(v, INT32_MIN, UINT32_MAX)) return false;
    valeur = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

bool dxfReader::lire_reel_flottant(float& valeur) {
    double d;
    if (Binaire) {
        // The usual real, its bytes at hand: taken where they lie.
        if (Remplissage - Position >= 8 && TypeBinaire == dxfTypeBinaire::Double) {
            d = dxfdetail::reel_binaire(Tampon + Position);
            Position += 8;
            NumeroLigne += 8;
        } else {
            int64_t entier;
            if (!lire_binaire_numerique(&entier, &d)) return false;
        }
    } else {
        debut_lecture();
        if (!lire_reel_ascii(d)) return false;
    }
    return dxfdetail::reel_en_flottant(d, valeur);
}

bool dxfReader::LireReel(float& valeur) { return lire_reel_flottant(valeur); }

bool dxfReader::SauterReel() {
    if (Binaire) {
        float f;
        return lire_reel_flottant(f);
    }
    double d;
    debut_lecture();
    return jeton_reel(d, false) && std::isfinite(d) && FinDeLigne();
}

bool dxfReader::SauterChaine() {
    // Group 0 names what follows and a handle is noted by the drawing: their texts are read.
    if (HandleEnAttente || CodeCourant == 0) return LireChaine() != nullptr;
    if (Binaire) {
        switch (TypeBinaire) {
            case dxfTypeBinaire::Chaine: return chaine_binaire(nullptr);
            case dxfTypeBinaire::Octets: return PasserOctetsBinaires();
            default: return lire_chaine_binaire() != nullptr;
        }
    }
    // As LireChaine takes it: no value at the end of the input; else the text (up to a
    // LF, a CR or a NUL) and the rest of its line go.
    debut_lecture();
    if (Position >= Remplissage && !Remplir()) return false;
    return FinDeLigne();
}

bool dxfReader::LireDouble(float& valeur) { return lire_reel_flottant(valeur); }

bool dxfReader::PasserOctetsBinaires() {
    unsigned char longueur;
    if (!lire_octet(longueur) || !assurer(longueur)) return false;
    Position += longueur;
    NumeroLigne += longueur;
    return true;
}

// ---------------------------------------------------------------- writer

bool dxfWriter::EcrireLigne(const char* texte, size_t longueur) {
    if (!Flux) return false;
    if (longueur && std::fwrite(texte, 1, longueur, Flux) != longueur) return false;
    return std::fputc('\n', Flux) != EOF;
}

bool dxfWriter::EcrireCodeGroupe(int32_t code) {
    char texte[32];
    int n = std::snprintf(texte, sizeof texte, "%3d", code);
    return EcrireLigne(texte, static_cast<size_t>(n));
}

bool dxfWriter::EcrireEntier8(int8_t valeur) { return EcrireEntier32(valeur); }

bool dxfWriter::EcrireEntier16(int16_t valeur) { return EcrireEntier32(valeur); }

bool dxfWriter::EcrireEntier32(int32_t valeur) {
    char texte[32];
    int n = std::snprintf(texte, sizeof texte, "%6d", valeur);
    return EcrireLigne(texte, static_cast<size_t>(n));
}

std::string dxfWriter::texte_reel(float valeur) {
    // Never write a value that cannot be read back.
    if (std::isnan(valeur)) valeur = 0;
    if (std::isinf(valeur)) valeur = valeur > 0 ? FLT_MAX : -FLT_MAX;
    char texte[64];
    double d = valeur;
    std::to_chars_result r;
    if (std::fabs(d) < 1000000 && d == std::floor(d))
        r = std::to_chars(texte, texte + sizeof texte, d, std::chars_format::fixed, 1);
    else
        r = std::to_chars(texte, texte + sizeof texte, valeur);  // shortest exact text
    return std::string(texte, r.ptr);
}

bool dxfWriter::EcrireReel(float valeur) {
    std::string t = texte_reel(valeur);
    return EcrireLigne(t.data(), t.size());
}

bool dxfWriter::EcrireChaine(const char* texte) {
    if (!texte) texte = "";
    const size_t n = std::strlen(texte);
    // Texts are written as they are held, in the caret notation of ASCII drawings; a line
    // end that a text was given would end its line, and takes that notation too.
    if (!std::memchr(texte, '\n', n) && !std::memchr(texte, '\r', n)) return EcrireLigne(texte, n);
    std::string t;
    t.reserve(n + 8);
    for (size_t i = 0; i < n; ++i) {
        if (texte[i] == '\n' || texte[i] == '\r')
            t += '^', t += static_cast<char>(texte[i] + '@');
        else
            t += texte[i];
    }
    return EcrireLigne(t.data(), t.size());
}
