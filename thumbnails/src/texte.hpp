// Small text-scanning helpers of the readers. Every scan stays inside [debut, fin).
#pragma once
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "vignette.hpp"

namespace vakor {

// Walks the lines of a text forward: line 1 starts the text, line k follows the
// (k - 1)-th line feed.
class Lignes {
public:
    Lignes(const char* debut, const char* fin) : fin_(fin), courant_(debut) {}
    // Start of line k (k never decreasing between calls), or null past the last line.
    const char* aller(int64_t k) {
        while (courant_ && numero_ < k) {
            const void* lf = std::memchr(courant_, '\n', static_cast<size_t>(fin_ - courant_));
            courant_ = lf ? static_cast<const char*>(lf) + 1 : nullptr;
            ++numero_;
        }
        return numero_ == k ? courant_ : nullptr;
    }

private:
    const char* fin_;
    const char* courant_;
    int64_t numero_ = 1;
};

// A decimal integer (blanks and tabs skipped, optional sign); saturates instead of
// overflowing. `fin` receives the end of the token.
inline int64_t parse_entier(const char* p, const char** fin = nullptr) {
    while (*p == ' ' || *p == '\t') ++p;
    bool negatif = false;
    if (*p == '-' || *p == '+') negatif = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v < INT64_C(100000000000000000)) v = v * 10 + (*p - '0');
    if (fin) *fin = p;
    return negatif ? -v : v;
}

inline bool CommencePar(const char* p, const char* fin, const char* mot) {
    const size_t n = std::strlen(mot);
    return static_cast<size_t>(fin - p) >= n && std::memcmp(p, mot, n) == 0;
}

// Frees the loaded file on every way out.
struct Fichier {
    explicit Fichier(const std::string& chemin) : f(LoadFile(chemin)) {}
    ~Fichier() { FreeFile(f); }
    Fichier(const Fichier&) = delete;
    Fichier& operator=(const Fichier&) = delete;
    const char* debut() const { return f->Donnees; }
    const char* fin() const { return f->Donnees + f->Taille; }
    char* donnees() { return f->Donnees; }
    FichierCharge* f;
};

}  // namespace vakor

namespace vakor {

// A number as the C library reads one, whatever the process's locale: white space
// skipped, an optional sign, decimal or exponent form. False when no number starts there.
inline bool lire_reel_c(const char*& p, const char* fin, float& v) {
    while (p < fin && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    const char* q = p;
    if (q < fin && *q == '+') ++q;
    const auto r = std::from_chars(q, fin, v);
    if (r.ec == std::errc::invalid_argument) return false;
    p = r.ptr;  // a value out of range still ends where its text ends
    return true;
}

}  // namespace vakor
