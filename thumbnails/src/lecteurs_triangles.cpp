// C3D and STL: surfaces as triangles, one point triple per triangle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstring>
#include <strings.h>
#include <vector>

#include "texte.hpp"
#include "vignette.hpp"

namespace vakor {

namespace {

struct VersionC3d {
    const char* nom;
    int32_t entete;
    bool indexee;
};

constexpr VersionC3d kVersions[] = {
    {"V1.0 ", 417, false},  {"V1.1 ", 446, false},  {"V1.2 ", 454, false},  {"V1.3 ", 542, false},
    {"V1.4 ", 1808, false}, {"V1.5 ", 1809, false}, {"V1.6 ", 1825, false}, {"V1.7 ", 1861, false},
    {"V1.8 ", 1906, false}, {"V1.9 ", 1926, false}, {"V2.0 ", 1950, false}, {"V2.1 ", 1958, false},
    {"V2.2 ", 1962, false}, {"V2.3 ", 1962, false}, {"V2.4 ", 1986, false}, {"V2.5 ", 1990, false},
    {"V2.6 ", 1998, false}, {"V2.7 ", 2014, false}, {"V2.8 ", 2019, true},  {"V2.9 ", 2022, true},
    {"V3.0 ", 2026, true},  {"V3.1 ", 2027, true},  {"V3.2 ", 2239, true},  {"V3.3 ", 3127, true},
};

uint32_t U32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

PointVignette Sommet(const char* p) {
    PointVignette s;
    std::memcpy(&s.X, p, 4);
    std::memcpy(&s.Y, p + 4, 4);
    std::memcpy(&s.Z, p + 8, 4);
    s.Premier = 0;
    return s;
}

}  // namespace

bool CVakorViewerExt::ReadC3d(const std::string& chemin) {
    PointsVignette.Vider();
    Fichier f(chemin);
    if (!f.f) return false;
    const int64_t taille = f.f->Taille;
    const char* d = f.debut();
    if (taille < 13 || std::memcmp(d, "Voduv3I ", 8) != 0) return false;
    const VersionC3d* v = nullptr;
    for (const VersionC3d& x : kVersions)
        if (std::memcmp(d + 8, x.nom, 5) == 0) v = &x;
    if (!v || taille < v->entete) return false;
    const int64_t h = v->entete;
    if (!v->indexee) {
        const int64_t c = U32(d + h - 4);
        if (taille != h + 12 * c) return false;
        PointsVignette.Reserver(static_cast<int32_t>(c));
        for (int64_t i = 0; i < c; ++i) {
            if (budget_epuise()) return false;
            PointsVignette.Ajouter(Sommet(d + h + 12 * i));
        }
        return true;
    }
    const int64_t nv = U32(d + h - 8), nt = U32(d + h - 4);
    if (taille != h + 12 * (nv + nt)) return false;
    std::vector<PointVignette> sommets;
    sommets.reserve(static_cast<size_t>(nv));
    for (int64_t i = 0; i < nv; ++i) {
        if (budget_epuise()) return false;
        sommets.push_back(Sommet(d + h + 12 * i));
    }
    if (3 * nt > INT32_MAX) return false;
    PointsVignette.Reserver(static_cast<int32_t>(3 * nt));
    const char* indices = d + h + 12 * nv;
    for (int64_t t = 0; t < nt; ++t) {
        if (budget_epuise()) return false;
        const uint32_t a = U32(indices + 12 * t), b = U32(indices + 12 * t + 4),
                       c = U32(indices + 12 * t + 8);
        // A triangle naming a vertex that does not exist is left out.
        if (a >= nv || b >= nv || c >= nv) continue;
        PointsVignette.Ajouter(sommets[a]);
        PointsVignette.Ajouter(sommets[b]);
        PointsVignette.Ajouter(sommets[c]);
    }
    return true;
}

bool CVakorViewerExt::ReadStl(const std::string& chemin) {
    PointsVignette.Vider();
    Fichier f(chemin);
    if (!f.f) return false;
    const int64_t taille = f.f->Taille;
    char* d = f.donnees();
    const bool ascii = taille <= 83 || contient_vertex(d, taille);
    if (!ascii) {
        int32_t t;
        std::memcpy(&t, d + 80, 4);
        if (t < 1) return true;
        const int64_t reste = taille - 84;
        if (reste % t != 0) return false;
        const int64_t enregistrement = reste / t;
        // A record too short for a normal and three vertices would be read across its neighbours.
        if (enregistrement < 48) return false;
        if (3 * int64_t(t) > INT32_MAX) return false;
        PointsVignette.Reserver(3 * t);
        for (int64_t i = 0; i < t; ++i) {
            if (budget_epuise()) return false;
            const char* r = d + 84 + i * enregistrement + 12;
            for (int k = 0; k < 3; ++k) PointsVignette.Ajouter(Sommet(r + 12 * k));
        }
        return true;
    }
    // The text ends at its last byte; control characters are blanks.
    const int64_t n = taille - 1;
    for (int64_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(d[i]) < ' ') d[i] = ' ';
    const char* fin = d + n;
    const char* p = d;
    int64_t compteur = 0;
    while (p + 7 <= fin) {
        if ((++compteur & 4095) == 0 && budget_epuise()) return false;
        if (strncasecmp(p, "vertex ", 7) != 0) {
            ++p;
            continue;
        }
        p += 7;
        float v[3];
        for (float& x : v)
            if (!lire_reel_c(p, fin, x)) return true;
        PointVignette s;
        s.X = v[0];
        s.Y = v[1];
        s.Z = v[2];
        s.Premier = 0;
        PointsVignette.Ajouter(s);
    }
    return true;
}

namespace {
// The six bytes at `p` spell "vertex" in any letter case (a letter's case is its 0x20 bit).
bool Vertex(const char* p) {
    return (p[0] | 0x20) == 'v' && (p[1] | 0x20) == 'e' && (p[2] | 0x20) == 'r' &&
           (p[3] | 0x20) == 't' && (p[4] | 0x20) == 'e' && (p[5] | 0x20) == 'x';
}
}  // namespace

bool contient_vertex(const char* d, int64_t taille) {
    // Sixteen places at a time: a place is looked at only when its byte is 'v' and the next
    // one 'e', in any case; in a binary file that is rare, so the scan runs at memory speed.
    using Octets = unsigned char __attribute__((vector_size(16)));
    const int64_t fin = taille - 5;  // the last place where six bytes fit, plus one
    int64_t i = 0;
    for (; i + 16 <= fin; i += 16) {
        Octets a, b;
        std::memcpy(&a, d + i, 16);
        std::memcpy(&b, d + i + 1, 16);
        const auto m = ((a | 0x20) == 'v') & ((b | 0x20) == 'e');
        uint64_t moities[2];
        std::memcpy(moities, &m, 16);
        if ((moities[0] | moities[1]) == 0) continue;
        for (int j = 0; j < 16; ++j)
            if (m[j] && Vertex(d + i + j)) return true;
    }
    for (; i < fin; ++i)
        if (Vertex(d + i)) return true;
    return false;
}

namespace {

// A binary STL read a slice of records at a time through one buffer, with no mapping: the
// first touch of a whole file's pages costs more than reading it twice, and a file cut short
// by another program meanwhile gives a short read, not a fault.
class TranchesFichier final : public TranchesStl {
public:
    explicit TranchesFichier(const std::string& chemin)
        : fd_(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat etat {};
        if (fd_ < 0 || ::fstat(fd_, &etat) != 0 || !S_ISREG(etat.st_mode) || etat.st_size <= 0 ||
            etat.st_size > kTailleMaxFichier)
            return;
        taille_ = etat.st_size;
        if (taille_ >= 84 && !lire_tout(entete_, 84, 0)) taille_ = 0;
    }
    ~TranchesFichier() override {
        if (fd_ >= 0) ::close(fd_);
    }
    TranchesFichier(const TranchesFichier&) = delete;
    TranchesFichier& operator=(const TranchesFichier&) = delete;

    int64_t Taille() const { return taille_; }
    const char* Entete() const { return entete_; }

    // Records of `pas` bytes from offset 84. While `cherche` is set, each slice is also searched
    // for the word "vertex" (with the last bytes of the one before, the header first), which
    // makes the file ASCII: reading then stops.
    void preparer(int64_t nombre, int64_t pas, bool cherche) {
        Nombre = nombre;
        Pas = pas;
        Tranche = pas <= kOctetsTranche ? kOctetsTranche / pas : 1;
        tampon_.resize(static_cast<size_t>(kReport + (pas <= kOctetsTranche ? Tranche * pas : 48)));
        cherche_ = cherche;
        std::memcpy(tampon_.data(), entete_ + 84 - kReport, kReport);
    }

    const char* Lire(int64_t debut, int64_t n) override {
        char* d = tampon_.data() + kReport;
        const int64_t position = 84 + debut * Pas;
        if (Pas > kOctetsTranche) return lire_tout(d, 48, position) ? d : nullptr;
        if (!lire_tout(d, n * Pas, position)) return nullptr;
        if (cherche_) {
            // The first pass reads the records in order: the bytes kept from the slice before
            // close a word cut between the two.
            if (contient_vertex(d - kReport, kReport + n * Pas)) {
                vertex_ = true;
                return nullptr;
            }
            if (debut + n >= Nombre) cherche_ = false;
            std::memmove(d - kReport, d + n * Pas - kReport, kReport);
        }
        return d;
    }

    bool Vertex() const { return vertex_; }

    // The whole file searched for the word, through the same buffer.
    bool chercher_vertex() {
        std::vector<char> t(static_cast<size_t>(kReport + kOctetsTranche));
        std::memcpy(t.data(), entete_ + 84 - kReport, kReport);
        if (contient_vertex(entete_, 84)) return true;
        for (int64_t p = 84; p < taille_; p += kOctetsTranche) {
            const int64_t n = std::min<int64_t>(kOctetsTranche, taille_ - p);
            if (!lire_tout(t.data() + kReport, n, p)) return false;
            if (contient_vertex(t.data(), kReport + n)) return true;
            std::memmove(t.data(), t.data() + n,
                         kReport);  // a last slice can be shorter than the carry
        }
        return false;
    }

private:
    // Bytes of a slice: small enough to stay in the processor's cache between the read and the use.
    static constexpr int64_t kOctetsTranche = 128 * 1024;
    // The word has six letters: five bytes of one slice may begin it.
    static constexpr int64_t kReport = 5;

    bool lire_tout(char* d, int64_t n, int64_t position) {
        while (n > 0) {
            const ssize_t r = ::pread(fd_, d, static_cast<size_t>(n), position);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            d += r, n -= r, position += r;
        }
        return true;
    }

    int fd_;
    int64_t taille_ = 0;
    char entete_[84] = {};
    std::vector<char> tampon_;
    bool cherche_ = false, vertex_ = false;
};

}  // namespace

CVakorViewerExt::ResultatStl CVakorViewerExt::dessiner_stl(const std::string& chemin,
                                                           std::optional<QImage>& dib) {
    PointsVignette.Vider();
    TranchesFichier f(chemin);
    // The same checks as ReadStl, on the file as it is read.
    if (f.Taille() <= 83 || contient_vertex(f.Entete(), 84)) return ResultatStl::Lecteur;
    int32_t t;
    std::memcpy(&t, f.Entete() + 80, 4);
    if (t < 1) return ResultatStl::Lecteur;
    const int64_t reste = f.Taille() - 84;
    if (reste % t != 0 || reste / t < 48 || 3 * int64_t(t) > INT32_MAX)
        return f.chercher_vertex() ? ResultatStl::Lecteur : ResultatStl::Echec;
    const int64_t pas = reste / t;
    // Records too long to be read whole are searched for the word on their own.
    const bool enTranches = pas <= 128 * 1024;
    if (!enTranches && f.chercher_vertex()) return ResultatStl::Lecteur;
    f.preparer(t, pas, enTranches);
    bool lu = false;
    dib = dessiner_triangles_stl(f, 2 * TailleDemandee.cx, 2 * TailleDemandee.cy, lu);
    if (f.Vertex()) {
        dib.reset();
        return ResultatStl::Lecteur;
    }
    return lu && dib ? ResultatStl::Dessin : ResultatStl::Echec;
}

}  // namespace vakor
