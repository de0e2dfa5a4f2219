// Point list, whole-file reads, the lenient decimal parse, the descrambler and the clock.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "suite/upa_code.hpp"
#include "vignette.hpp"

namespace vakor {

// ---------------------------------------------------------------- point list

CCheminVignette::~CCheminVignette() { std::free(Points); }

void CCheminVignette::Vider() {
    std::free(Points);
    Points = nullptr;
    Nombre = Capacite = CapaciteBloc = 0;
}

void CCheminVignette::Changer(int64_t reel) {
    if (reel > INT32_MAX || reel < Nombre) throw std::bad_alloc();
    auto* p = static_cast<PointVignette*>(
        std::realloc(Points, static_cast<size_t>(reel) * sizeof(PointVignette)));
    if (!p) throw std::bad_alloc();
    Points = p;
    CapaciteBloc = static_cast<int32_t>(reel);
}

void CCheminVignette::Agrandir() {
    const int64_t voulu = int64_t(Capacite) + Bloc;
    if (voulu > INT32_MAX) throw std::bad_alloc();
    if (voulu > CapaciteBloc)
        Changer(std::min<int64_t>(std::max<int64_t>(voulu, int64_t(CapaciteBloc) * 2), INT32_MAX));
    Capacite = static_cast<int32_t>(voulu);
}

void CCheminVignette::Ajouter(const PointVignette& p) {
    if (Nombre >= Capacite) Agrandir();
    Points[Nombre++] = p;
}

void CCheminVignette::Reserver(int32_t n) {
    if (n <= Capacite) return;
    if (n > CapaciteBloc) Changer(n);
    Capacite = n;
}

// ---------------------------------------------------------------- whole-file reads

FichierCharge* LoadFile(const std::string& chemin) {
    FILE* f = std::fopen(chemin.c_str(), "rb");
    if (!f) return nullptr;
    FichierCharge* r = nullptr;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long taille = std::ftell(f);
        if (taille > 0 && taille <= kTailleMaxFichier && std::fseek(f, 0, SEEK_SET) == 0) {
            void* bloc = std::malloc(sizeof(FichierCharge) + static_cast<size_t>(taille) + 1);
            if (bloc) {
                r = static_cast<FichierCharge*>(bloc);
                r->Donnees = static_cast<char*>(bloc) + sizeof(FichierCharge);
                // A file that shrank while being read keeps only what was read.
                const size_t lu = std::fread(r->Donnees, 1, static_cast<size_t>(taille), f);
                r->Donnees[lu] = '\0';
                r->Curseur = r->Donnees;
                r->Taille = r->Reste = static_cast<int64_t>(lu);
                if (lu == 0) {
                    std::free(bloc);
                    r = nullptr;
                }
            }
        }
    }
    std::fclose(f);
    return r;
}

void FreeFile(FichierCharge* f) { std::free(f); }

// ---------------------------------------------------------------- numbers

float ParseDecimal(const char* t, const char** fin) {
    while (*t == ' ' || *t == '\t') ++t;
    char tampon[200];
    int n = 0;
    bool negatif = false, chiffre = false, tropLong = false;
    for (;; ++t) {
        const char c = *t;
        if (c >= '0' && c <= '9') {
            if (n < 199)
                tampon[n++] = c;
            else
                tropLong = true;
            chiffre = true;
        } else if (c == '.') {
            if (!chiffre) {
                if (n < 199)
                    tampon[n++] = '0';
                else
                    tropLong = true;
                chiffre = true;
            }
            if (n < 199)
                tampon[n++] = '.';
            else
                tropLong = true;
        } else if (c == '-') {
            negatif = true;
        } else {
            break;
        }
    }
    if (fin) *fin = t;
    // A token longer than the buffer would lose digits: it is no number.
    if (tropLong) return -999.0f;
    float v = 0;
    const auto r = std::from_chars(tampon, tampon + n, v);
    if (r.ec != std::errc()) return -999.0f;
    return negatif ? -v : v;
}

std::optional<float> decoder_nombre(const char* t) {
    while (*t == ' ') ++t;
    size_t n = 0;
    while (n < 12 && t[n] != '\0' && t[n] != '\r' && t[n] != '\n') ++n;
    try {
        return static_cast<float>(suite::decode_upa_number(std::string_view(t, n)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- clock

std::atomic<int64_t> DebutExtraction{0};

int64_t Tick() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vakor
