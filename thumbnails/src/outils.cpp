// Point list, the lenient decimal parse, the descrambler and the clock.
#include <algorithm>
#include <charconv>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <new>

#include "suite/large_pages.hpp"
#include "suite/upa_code.hpp"
#include "vignette.hpp"

namespace vakor {

// ---------------------------------------------------------------- point list

// The block comes in huge pages once it is large: a list of millions of points costs a few
// hundred faults, not hundreds of thousands.
CCheminVignette::~CCheminVignette() {
    suite::large_pages_free(Points, static_cast<size_t>(CapaciteBloc) * sizeof(PointVignette));
}

void CCheminVignette::Vider() {
    AjoutesAvant += Nombre + Ecartes;
    suite::large_pages_free(Points, static_cast<size_t>(CapaciteBloc) * sizeof(PointVignette));
    Points = nullptr;
    Nombre = Capacite = CapaciteBloc = 0;
    Ecartes = 0;
    EtendueEcartes = Etendue{};
}

void CCheminVignette::Changer(int64_t reel) {
    if (reel > INT32_MAX || reel < Nombre) throw std::bad_alloc();
    Points = static_cast<PointVignette*>(
        suite::large_pages_resize(Points, static_cast<size_t>(CapaciteBloc) * sizeof(PointVignette),
                                  static_cast<size_t>(reel) * sizeof(PointVignette)));
    CapaciteBloc = static_cast<int32_t>(reel);
}

bool CCheminVignette::Agrandir(const PointVignette& p) {
    if (Nombre >= Limite) {
        ++Ecartes;
        EtendueEcartes.Ajouter(p);
        return false;
    }
    if (Nombre < Capacite) return true;
    const int64_t voulu = int64_t(Capacite) + Bloc;
    if (voulu > INT32_MAX) throw std::bad_alloc();
    if (voulu > CapaciteBloc) {
        // Never far beyond the limit: the block would stay mostly empty.
        int64_t reel = std::max<int64_t>(voulu, int64_t(CapaciteBloc) * 2);
        reel = std::min<int64_t>(reel, std::max<int64_t>(voulu, Limite));
        Changer(std::min<int64_t>(reel, INT32_MAX));
    }
    Capacite = static_cast<int32_t>(voulu);
    return true;
}

void CCheminVignette::Reserver(int32_t n) {
    n = std::min(n, Limite);
    if (n <= Capacite) return;
    if (n > CapaciteBloc) Changer(n);
    Capacite = n;
}

// ---------------------------------------------------------------- numbers

float ParseDecimal(const char* t, bool virgule) {
    // A token runs at most this far: past it, it is no number (and a run of blanks or signs
    // through a whole file costs no more than this).
    const char* const limite = t + kLongueurJeton;
    while ((*t == ' ' || *t == '\t') && t < limite) ++t;
    char tampon[200];
    int n = 0;
    bool negatif = false, chiffre = false;
    for (;; ++t) {
        if (t >= limite) return -999.0f;
        const char c = *t;
        if (c >= '0' && c <= '9') {
            if (n >= 199) return -999.0f;  // beyond the buffer, digits would be lost
            tampon[n++] = c;
            chiffre = true;
        } else if (c == '.' || (virgule && c == ',')) {
            if (n + (chiffre ? 1 : 2) > 199) return -999.0f;
            if (!chiffre) {
                tampon[n++] = '0';
                chiffre = true;
            }
            tampon[n++] = '.';
        } else if (c == '-') {
            negatif = true;
        } else {
            break;
        }
    }
    float v = 0;
    const auto r = std::from_chars(tampon, tampon + n, v);
    if (r.ec != std::errc()) return -999.0f;
    return negatif ? -v : v;
}

std::optional<float> decoder_nombre(const char* t) {
    const char* const limite = t + kLongueurJeton;
    while (*t == ' ') {
        if (++t >= limite) return std::nullopt;
    }
    size_t n = 0;
    while (n < 12 && t[n] != '\0' && t[n] != '\r' && t[n] != '\n') ++n;
    try {
        return static_cast<float>(suite::decode_upa_number(std::string_view(t, n)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- clock

namespace {
std::atomic<int64_t (*)()> g_horloge{nullptr};
}

int64_t Tick() {
    if (auto horloge = g_horloge.load(std::memory_order_relaxed)) return horloge();
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

int64_t Mur() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

bool horloge_du_fil() { return g_horloge.load(std::memory_order_relaxed) == nullptr; }

void remplacer_horloge(int64_t (*horloge)()) { g_horloge.store(horloge); }

}  // namespace vakor
