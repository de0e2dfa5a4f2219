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

#include "suite/large_pages.hpp"
#include "suite/textfile.hpp"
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

// The header of a C3D file: its version, its form and its counts, checked against the size
// before anything else is read.
struct EnteteC3d {
    int64_t entete;
    bool indexee;
    int64_t sommets;  // indexed form: vertices
    int64_t nombre;   // points (triangle list) or triangles (indexed)
};

std::optional<EnteteC3d> entete_c3d(const char* d, int64_t taille) {
    if (taille < 13 || std::memcmp(d, "Voduv3I ", 8) != 0) return std::nullopt;
    const VersionC3d* v = nullptr;
    for (const VersionC3d& x : kVersions)
        if (std::memcmp(d + 8, x.nom, 5) == 0) v = &x;
    if (!v || taille < v->entete) return std::nullopt;
    const int64_t h = v->entete;
    if (!v->indexee) {
        const int64_t c = U32(d + h - 4);
        if (taille != h + 12 * c) return std::nullopt;
        return EnteteC3d{h, false, 0, c};
    }
    const int64_t nv = U32(d + h - 8), nt = U32(d + h - 4);
    if (taille != h + 12 * (nv + nt)) return std::nullopt;
    return EnteteC3d{h, true, nv, nt};
}

bool lire_c3d(CCheminVignette& points, Fichier& f) {
    const auto e = entete_c3d(f.debut(), f.taille());
    if (!e) return false;
    const char* d = f.debut() + e->entete;
    if (!e->indexee) {
        points.Reserver(static_cast<int32_t>(std::min<int64_t>(e->nombre, INT32_MAX)));
        for (int64_t i = 0; i < e->nombre; ++i) {
            if (!f.suivre(d + 12 * i)) return false;
            points.Ajouter(Sommet(d + 12 * i));
        }
        return true;
    }
    const int64_t nv = e->sommets, nt = e->nombre;
    if (3 * nt > INT32_MAX) return false;
    points.Reserver(static_cast<int32_t>(3 * nt));
    const char* indices = d + 12 * nv;
    f.lire_a(d, 12 * nv);  // the vertices are read anywhere
    for (int64_t t = 0; t < nt; ++t) {
        // The vertices are read where they lie: the clock is read as the indices go by.
        if (!f.suivre(indices + 12 * t)) return false;
        const uint32_t a = U32(indices + 12 * t), b = U32(indices + 12 * t + 4),
                       c = U32(indices + 12 * t + 8);
        // A triangle naming a vertex that does not exist is left out.
        if (a >= nv || b >= nv || c >= nv) continue;
        points.Ajouter(Sommet(d + 12 * int64_t(a)));
        points.Ajouter(Sommet(d + 12 * int64_t(b)));
        points.Ajouter(Sommet(d + 12 * int64_t(c)));
    }
    return true;
}

// Blanks of the ASCII form: every byte up to the blank.
const char* apres_blancs(Fichier& f, const char* p, const char* fin) {
    while (p < fin && static_cast<unsigned char>(*p) <= ' ' && f.suivre(p)) ++p;
    return p;
}

// The next place of "vertex" in [p, fin), looked for a slice at a time; null when there is
// none, or when the budget is spent (`f.suivre` tells).
const char* vertex_suivant(Fichier& f, const char* p, const char* fin) {
    constexpr int64_t kTranche = 1 << 20;
    while (fin - p >= 6) {
        if (!f.suivre(p)) return nullptr;
        const int64_t n = std::min<int64_t>(kTranche, fin - p);
        if (const char* v = chercher_vertex(p, n)) return v;
        if (n == fin - p) break;
        p += n - 5;  // a word cut by the end of the slice is found in the next one
    }
    return nullptr;
}

// The vertices of the ASCII form, one after the other. The text ends before the file's last
// byte. Every byte below the blank counts as a blank; a vertex is the word, a blank, then three
// numbers as the C library reads them; a number that cannot be read ends the text.
class SommetsAscii {
public:
    explicit SommetsAscii(Fichier& f) : f_(f), fin_(f.debut() + f.taille() - 1) {}
    void recommencer() {
        f_.reprendre();
        p_ = f_.debut();
    }
    // The next vertex; false at the end (or once the budget is spent: `f.epuise()` tells).
    bool suivant(float (&v)[3]) {
        while (fin_ - p_ >= 7) {
            const char* w = vertex_suivant(f_, p_, fin_);
            if (!w) break;
            if (fin_ - w < 7 || static_cast<unsigned char>(w[6]) > ' ') {
                p_ = w + 1;
                continue;
            }
            p_ = w + 6;
            for (float& x : v) {
                p_ = apres_blancs(f_, p_, fin_);
                const char* q = p_;
                if (!lire_reel_c(q, fin_, x) || q == p_) {
                    p_ = fin_;
                    return false;
                }
                p_ = q;
            }
            return true;
        }
        p_ = fin_;
        return false;
    }

private:
    Fichier& f_;
    const char* const fin_;
    const char* p_ = f_.debut();
};

bool lire_stl(CCheminVignette& points, Fichier& f) {
    const int64_t taille = f.taille();
    const char* d = f.debut();
    const bool ascii = taille <= 83 || vertex_suivant(f, d, d + taille) != nullptr;
    if (f.epuise()) return false;
    if (!ascii) {
        f.reprendre();  // the search for the word went through the whole file
        int32_t t;
        std::memcpy(&t, d + 80, 4);
        if (t < 1) return true;
        const int64_t reste = taille - 84;
        if (reste % t != 0) return false;
        const int64_t enregistrement = reste / t;
        // A record too short for a normal and three vertices would be read across its neighbours.
        if (enregistrement < 48) return false;
        if (3 * int64_t(t) > INT32_MAX) return false;
        points.Reserver(3 * t);
        for (int64_t i = 0; i < t; ++i) {
            const char* r = d + 84 + i * enregistrement + 12;
            if (!f.suivre(r)) return false;
            for (int k = 0; k < 3; ++k) points.Ajouter(Sommet(r + 12 * k));
        }
        return true;
    }
    SommetsAscii sommets(f);
    for (float v[3]; sommets.suivant(v);) points.Ajouter(PointVignette{v[0], v[1], v[2], 0});
    return !f.epuise();
}

// The triangles of an ASCII STL. The first pass keeps what it reads, up to kGarde triangles:
// a model that fits is drawn from them, parsed once; a larger one is read again.
class TrianglesAscii final : public SourceTriangles {
public:
    // 2 million triangles, 72 MB: the large models written as text.
    static constexpr int64_t kGarde = 2'000'000;

    TrianglesAscii(Fichier& f, BudgetExtraction& budget) : f_(f), budget_(budget), sommets_(f) {
        Pas = 36;
        Tranche = 4096;
        tampon_.resize(static_cast<size_t>(9 * Tranche));
    }

    int64_t Lire(int64_t debut, int64_t n, const char*& r) override {
        if (debut == 0) ++passe_;
        n = std::min(n, Tranche);
        if (passe_ > 1 && garde_) {
            n = std::max<int64_t>(0, std::min(n, gardes_ - debut));
            budget_.depenser(n * Pas * Couts::OctetBinaire);
            r = reinterpret_cast<const char*>(garde(debut));
            return n;
        }
        if (debut == 0) {
            sommets_.recommencer();
            NombreReste = 0;
        }
        int64_t k = 0;
        for (; k < n; ++k) {
            float* t = tampon_.data() + 9 * k;
            int m = 0;
            while (m < 3 && sommets_.suivant(*reinterpret_cast<float(*)[3]>(t + 3 * m))) ++m;
            if (m < 3) {
                // Vertices after the last whole triangle: part of the extent only.
                if (m > 0) {
                    std::memcpy(reste_, t, static_cast<size_t>(12 * m));
                    Reste = reinterpret_cast<const char*>(reste_);
                    NombreReste = m;
                }
                break;
            }
        }
        if (f_.epuise()) return -1;
        if (passe_ == 1 && garde_) garder(k);
        r = reinterpret_cast<const char*>(tampon_.data());
        return k;
    }

    ~TrianglesAscii() override { suite::large_pages_free(bloc_, octets(capacite_)); }
    TrianglesAscii(const TrianglesAscii&) = delete;
    TrianglesAscii& operator=(const TrianglesAscii&) = delete;

private:
    static size_t octets(int64_t triangles) { return static_cast<size_t>(triangles) * 36; }
    const float* garde(int64_t t) const { return bloc_ + 9 * t; }
    // The `k` triangles just read join those kept; the block grows by moving its pages, never
    // by copying them, so that it never takes twice its room.
    void garder(int64_t k) {
        if (k == 0) return;
        if (gardes_ + k > kGarde) {
            suite::large_pages_free(bloc_, octets(capacite_));
            bloc_ = nullptr, capacite_ = gardes_ = 0, garde_ = false;
            return;
        }
        if (gardes_ + k > capacite_) {
            const int64_t voulu = std::min(kGarde, std::max(2 * capacite_, int64_t(1) << 16));
            bloc_ = static_cast<float*>(
                suite::large_pages_resize(bloc_, octets(capacite_), octets(voulu)));
            capacite_ = voulu;
        }
        std::memcpy(bloc_ + 9 * gardes_, tampon_.data(), octets(k));
        gardes_ += k;
    }

    Fichier& f_;
    BudgetExtraction& budget_;
    SommetsAscii sommets_;
    std::vector<float> tampon_;
    float* bloc_ = nullptr;  // the triangles of the first pass, while they fit
    int64_t gardes_ = 0, capacite_ = 0;
    bool garde_ = true;
    int passe_ = 0;
    float reste_[6] = {};
};

}  // namespace

bool CVakorViewerExt::ReadC3d(const std::string& chemin) {
    return lire_fichier(PointsVignette, chemin, Budget,
                        [&](Fichier& f) { return lire_c3d(PointsVignette, f); });
}

bool CVakorViewerExt::ReadStl(const std::string& chemin) {
    return lire_fichier(PointsVignette, chemin, Budget,
                        [&](Fichier& f) { return lire_stl(PointsVignette, f); });
}

namespace {
// The six bytes at `p` spell "vertex" in any letter case (a letter's case is its 0x20 bit).
bool Vertex(const char* p) {
    return (p[0] | 0x20) == 'v' && (p[1] | 0x20) == 'e' && (p[2] | 0x20) == 'r' &&
           (p[3] | 0x20) == 't' && (p[4] | 0x20) == 'e' && (p[5] | 0x20) == 'x';
}
}  // namespace

const char* chercher_vertex(const char* d, int64_t taille) {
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
            if (m[j] && Vertex(d + i + j)) return d + i + j;
    }
    for (; i < fin; ++i)
        if (Vertex(d + i)) return d + i;
    return nullptr;
}

bool contient_vertex(const char* d, int64_t taille) {
    return chercher_vertex(d, taille) != nullptr;
}

namespace {

// Triangle records (binary STL, C3D in its list form) read a slice at a time through one
// buffer, with no mapping: on a virtual machine the first touch of a mapped page costs several
// times more than reading it, and a file cut short by another program meanwhile gives a short
// read, not a fault.
class TranchesFichier final : public SourceTriangles {
public:
    // Only a regular file: a FIFO would block, a device would never end. The header is read
    // at once, `octetsEntete` bytes at most.
    TranchesFichier(const std::string& chemin, int64_t octetsEntete, BudgetExtraction& budget)
        : budget_(budget),
          fd_(suite::open_regular(chemin)),
          entete_(static_cast<size_t>(octetsEntete), '\0') {
        struct stat etat {};
        if (fd_ < 0 || ::fstat(fd_, &etat) != 0 || etat.st_size <= 0 ||
            etat.st_size > kTailleMaxFichier)
            return;
        taille_ = etat.st_size;
        if (!lire_tout(entete_.data(), std::min(taille_, octetsEntete), 0)) taille_ = 0;
    }
    ~TranchesFichier() override {
        if (fd_ >= 0) ::close(fd_);
    }
    TranchesFichier(const TranchesFichier&) = delete;
    TranchesFichier& operator=(const TranchesFichier&) = delete;

    int64_t Taille() const { return taille_; }
    const char* Entete() const { return entete_.data(); }

    // Records of `pas` bytes from offset `base` (at least 5). While `cherche` is set, each slice
    // is also searched for the word "vertex" (with the last bytes of the one before, the header
    // first), which makes the file ASCII: reading then stops.
    void preparer(int64_t nombre, int64_t pas, bool cherche, int64_t base) {
        Nombre = nombre;
        Pas = pas;
        Tranche = pas <= kOctetsTranche ? kOctetsTranche / pas : 1;
        tampon_.resize(static_cast<size_t>(kReport + (pas <= kOctetsTranche ? Tranche * pas : 48)));
        cherche_ = cherche;
        base_ = base;
        std::memcpy(tampon_.data(), entete_.data() + base - kReport, kReport);
    }

    int64_t Lire(int64_t debut, int64_t n, const char*& r) override {
        n = std::min(n, Nombre - debut);
        if (n <= 0) return 0;
        char* d = tampon_.data() + kReport;
        r = d;
        const int64_t position = base_ + debut * Pas;
        if (Pas > kOctetsTranche) {
            budget_.depenser(48 * Couts::OctetBinaire);
            return lire_tout(d, 48, position) ? 1 : -1;
        }
        budget_.depenser(n * Pas * Couts::OctetBinaire);
        if (!lire_tout(d, n * Pas, position)) return -1;
        if (cherche_) {
            // The first pass reads the records in order: the bytes kept from the slice before
            // close a word cut between the two.
            if (contient_vertex(d - kReport, kReport + n * Pas)) {
                vertex_ = true;
                return -1;
            }
            if (debut + n >= Nombre) cherche_ = false;
            std::memmove(d - kReport, d + n * Pas - kReport, kReport);
        }
        return n;
    }

    bool Vertex() const { return vertex_; }

    // The whole file searched for the word, through the same buffer, within the budget.
    enum class Mot { Present, Absent, Inconnu };
    Mot chercher_mot() {
        if (contient_vertex(entete_.data(), 84)) return Mot::Present;
        std::vector<char> t(static_cast<size_t>(kReport + kOctetsTranche));
        std::memcpy(t.data(), entete_.data() + 84 - kReport, kReport);
        for (int64_t p = 84; p < taille_;) {
            if (budget_.epuise()) return Mot::Inconnu;
            // A hole of a sparse file holds zeros, and no word: reading goes on after it.
            const off_t donnees = ::lseek(fd_, p, SEEK_DATA);
            if (donnees < 0 && errno == ENXIO) return Mot::Absent;
            if (donnees > p) {
                p = donnees;
                std::memset(t.data(), 0, kReport);
                continue;
            }
            const int64_t n = std::min<int64_t>(kOctetsTranche, taille_ - p);
            budget_.depenser(n * Couts::OctetBinaire);
            if (!lire_tout(t.data() + kReport, n, p)) return Mot::Inconnu;
            if (contient_vertex(t.data(), kReport + n)) return Mot::Present;
            std::memmove(t.data(), t.data() + n,
                         kReport);  // a last slice can be shorter than the carry
            p += n;
        }
        return Mot::Absent;
    }

    bool lire_tout(char* d, int64_t n, int64_t position) {
        return lire_octets(fd_, d, n, position);
    }

private:
    // Bytes of a slice: small enough to stay in the processor's cache between the read and the use.
    static constexpr int64_t kOctetsTranche = 128 * 1024;
    // The word has six letters: five bytes of one slice may begin it.
    static constexpr int64_t kReport = 5;

    BudgetExtraction& budget_;
    int fd_;
    int64_t taille_ = 0, base_ = 84;
    std::vector<char> entete_;
    std::vector<char> tampon_;
    bool cherche_ = false, vertex_ = false;
};

// The indices of an indexed C3D file read in place: its vertices are read anywhere, and are
// read in whole first.
class IndicesC3d final : public SourceTriangles {
public:
    IndicesC3d(Fichier& f, const EnteteC3d& e, BudgetExtraction& budget) : f_(f), budget_(budget) {
        sommets_ = f.debut() + e.entete;
        f.lire_a(sommets_, 12 * e.sommets);
        budget.depenser(12 * e.sommets * Couts::OctetBinaire);
        nombreSommets_ = e.sommets;
        premier_ = sommets_ + 12 * e.sommets;
        Nombre = e.nombre;
        Pas = 12;
        Tranche = (128 * 1024) / Pas;
    }

    int64_t Lire(int64_t debut, int64_t n, const char*& r) override {
        r = premier_ + debut * Pas;
        n = std::max<int64_t>(0, std::min(n, Nombre - debut));
        f_.lire_a(r, n * Pas);
        budget_.depenser(n * Pas * Couts::OctetBinaire);
        return n;
    }

    bool Sommets(const char* r, float (&c)[9]) const override {
        for (int k = 0; k < 3; ++k) {
            const uint32_t i = U32(r + 4 * k);
            // A triangle naming a vertex that does not exist is left out.
            if (i >= nombreSommets_) return false;
            std::memcpy(c + 3 * k, sommets_ + 12 * int64_t(i), 12);
        }
        return true;
    }

private:
    Fichier& f_;
    BudgetExtraction& budget_;
    const char* premier_ = nullptr;
    const char* sommets_ = nullptr;
    int64_t nombreSommets_ = 0;
};

}  // namespace

CVakorViewerExt::ResultatStl CVakorViewerExt::dessiner_stl(const std::string& chemin,
                                                           std::optional<QImage>& dib) {
    PointsVignette.Vider();
    TranchesFichier f(chemin, 84, Budget);
    f.Decalage = 12;  // after the normal
    // The same checks as ReadStl, on the file as it is read.
    if (f.Taille() <= 0) return ResultatStl::Echec;
    if (f.Taille() <= 83 || contient_vertex(f.Entete(), 84)) return ResultatStl::Lecteur;
    int32_t t;
    std::memcpy(&t, f.Entete() + 80, 4);
    auto selon_mot = [&](ResultatStl sinon) {
        switch (f.chercher_mot()) {
            case TranchesFichier::Mot::Present: return ResultatStl::Lecteur;
            case TranchesFichier::Mot::Absent: return sinon;
            case TranchesFichier::Mot::Inconnu: break;
        }
        return ResultatStl::Echec;
    };
    // No triangle counted: an empty model, unless the word makes the file ASCII.
    if (t < 1) return selon_mot(ResultatStl::Vide);
    const int64_t reste = f.Taille() - 84;
    if (reste % t != 0 || reste / t < 48 || 3 * int64_t(t) > INT32_MAX)
        return selon_mot(ResultatStl::Echec);
    const int64_t pas = reste / t;
    // Records too long to be read whole are searched for the word on their own.
    const bool enTranches = pas <= 128 * 1024;
    if (!enTranches) {
        const ResultatStl r = selon_mot(ResultatStl::Dessin);
        if (r != ResultatStl::Dessin) return r;
    }
    f.preparer(t, pas, enTranches, 84);
    bool lu = false;
    dib = dessiner_triangles(f, 2 * TailleDemandee.cx, 2 * TailleDemandee.cy, lu, Budget);
    if (f.Vertex()) {
        dib.reset();
        return ResultatStl::Lecteur;
    }
    return lu && dib ? ResultatStl::Dessin : ResultatStl::Echec;
}

bool CVakorViewerExt::dessiner_stl_ascii(const std::string& chemin, std::optional<QImage>& dib) {
    PointsVignette.Vider();
    dib.reset();
    Fichier f(chemin, Budget);
    if (!f.f) return false;
    TrianglesAscii source(f, Budget);
    bool lu = false;
    dib = dessiner_triangles(source, 2 * TailleDemandee.cx, 2 * TailleDemandee.cy, lu, Budget);
    // What was drawn from the zeros of a file shortened meanwhile is no picture of it.
    if (!f.intact()) dib.reset();
    return lu && f.intact();
}

bool CVakorViewerExt::dessiner_c3d(const std::string& chemin, std::optional<QImage>& dib) {
    PointsVignette.Vider();
    dib.reset();
    const int W = 2 * TailleDemandee.cx, H = 2 * TailleDemandee.cy;
    {
        // The list form: its points in slices, as binary STL records.
        TranchesFichier f(chemin, kVersions[std::size(kVersions) - 1].entete, Budget);
        if (f.Taille() <= 0) return false;
        const auto e = entete_c3d(f.Entete(), f.Taille());
        if (!e) return false;
        if (!e->indexee) {
            f.preparer(e->nombre / 3, 36, false, e->entete);
            // The points after the last whole triangle count in the extent.
            char reste[24];
            f.NombreReste = e->nombre % 3;
            f.Reste = reste;
            if (!f.lire_tout(reste, 12 * f.NombreReste, e->entete + 36 * f.Nombre)) return false;
            bool lu = false;
            dib = dessiner_triangles(f, W, H, lu, Budget);
            return lu;
        }
    }
    Fichier f(chemin, Budget);
    if (!f.f) return false;
    const auto e = entete_c3d(f.debut(), f.taille());
    if (!e || !e->indexee || 3 * e->nombre > INT32_MAX) return false;
    IndicesC3d source(f, *e, Budget);
    bool lu = false;
    dib = dessiner_triangles(source, W, H, lu, Budget);
    // What was drawn from the zeros of a file shortened meanwhile is no picture of it.
    if (!f.intact()) dib.reset();
    return lu && f.intact();
}

}  // namespace vakor
